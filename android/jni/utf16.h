#pragma once
// UTF-16 <-> UTF-8 conversions that never fail: invalid UTF-8 and unpaired UTF-16 surrogates
// become U+FFFD. Plain C++, so the desktop tests cover what the Java bridge relies on.

#include <cstddef>
#include <string>

namespace android_host {

std::string utf16ToUtf8(const char16_t* text, size_t length);
std::u16string utf8ToUtf16(const std::string& text);

} // namespace android_host
