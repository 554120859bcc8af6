// The string conversions of the Android bridge: Java hands us UTF-16 that may hold unpaired
// surrogates, and our UTF-8 may (from a file or a bug) be malformed; neither may crash or
// smuggle bytes through, every bad unit becomes U+FFFD.

#include "android/jni/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using android_host::utf16ToUtf8;
using android_host::utf8ToUtf16;

// Each table row names an input and the exact output expected of it, and a loop converts and
// compares. The first test turns UTF-16 into UTF-8, the second goes the other way with mostly
// broken bytes, and the last chains both directions on valid text. This constant is U+FFFD in
// UTF-8.
const std::string kReplacement = "\xEF\xBF\xBD";

struct Utf16Case {
    const char* name;
    std::u16string in;
    std::string out;
};

TEST(Utf16, JavaStringsBecomeValidUtf8) {
    const Utf16Case cases[] = {
        {"ascii", u"Snapleaf.png", "Snapleaf.png"},
        {"empty", u"", ""},
        {"two and three bytes", u"\u00e9\u20ac", "\xC3\xA9\xE2\x82\xAC"},
        {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high surrogate", std::u16string(1, char16_t(0xD83D)).append(u"a"),
         std::string(kReplacement).append("a")},
        {"lone low surrogate", std::u16string(1, char16_t(0xDE00)), kReplacement},
        {"high at the end", std::u16string(u"a").append(1, char16_t(0xD83D)),
         std::string("a").append(kReplacement)},
        {"embedded nul", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Utf16Case& c : cases)
        EXPECT_EQ(utf16ToUtf8(c.in.data(), c.in.size()), c.out) << c.name;
}

struct Utf8Case {
    const char* name;
    std::string in;
    std::u16string out;
};

TEST(Utf16, MalformedUtf8BecomesReplacementCharacters) {
    const std::u16string r(1, char16_t(0xFFFD));
    // One U+FFFD is expected for each rejected byte, not for each sequence: the cut-short E2 82
    // gives two. The stray row splits its literal because \x80b would be read as one hex escape.
    const Utf8Case cases[] = {
        {"ascii", "Yes", u"Yes"},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"stray continuation",
         "a\x80"
         "b",
         u"a" + r + u"b"},
        {"truncated sequence", "\xE2\x82", r + r},
        {"overlong slash", "\xC0\xAF", r + r},
        {"encoded surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"invalid lead byte", "\xFF", r},
    };
    for (const Utf8Case& c : cases)
        EXPECT_EQ(utf8ToUtf16(c.in), c.out) << c.name;
}

TEST(Utf16, ValidTextSurvivesARoundTrip) {
    const std::string text = "Are you sure? \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string wide = utf8ToUtf16(text);
    EXPECT_EQ(utf16ToUtf8(wide.data(), wide.size()), text);
}

} // namespace
