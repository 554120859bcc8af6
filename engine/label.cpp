/*
 * Draws text with FreeType into a white texture that the label shows. createWithTTF() and
 * setString() both end in rebuild(), which takes a picture prepared by renderAhead() if one
 * matches, and otherwise rasterises on the calling thread with a cached face. Prepared pictures
 * are shared through one mutex-guarded map, keyed by font path, pixel size and text. To be of use,
 * renderAhead() must be called before the label gets that text, with the same font and size.
 */
#include "engine/label.h"

#include "engine/files.h"
#include "engine/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <mutex>
#include <vector>

namespace engine {

namespace {

// Labels are rasterised at this many pixels per point.
constexpr float kLabelContentScale = 2.f;
// Largest font size in points (beyond it glyphs would need huge bitmaps).
constexpr float kMaxFontSize = 512.f;

// The lambda runs once, so a failed start is logged once and remembered as null.
FT_Library freetype() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            logError("Label: FreeType does not start");
            return FT_Library(nullptr);
        }
        return lib;
    }();
    return library;
}

// One face per font file and pixel size, kept for the life of the process.
FT_Face faceFor(const std::string& path, unsigned pixelSize) {
    // The size is part of the key because it is set on the face itself; sharing one face would
    // resize it under other labels. The map has no lock, so workers open faces of their own.
    static std::map<std::pair<std::string, unsigned>, FT_Face> faces;
    const auto key = std::make_pair(path, pixelSize);
    if (auto found = faces.find(key); found != faces.end()) return found->second;
    FT_Library library = freetype();
    if (!library) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, pixelSize) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    // Only a face that opened and took its size is stored, so a failed font is tried again on the
    // next request.
    faces[key] = face;
    return face;
}

// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte gives 0.
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + size_t(length) > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte. For C3 A9 the mask is 0x7F >> 2 = 0x1F, leaving
        // 3, and (3 << 6) | 0x29 gives 0xE9.
        char32_t cp = length == 1 ? c : c & (0x7F >> length);
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next >> 6) != 2) ok = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a malformed sequence only one byte is skipped, so valid characters right behind it
        // are kept.
        i += ok ? size_t(length) : 1;
    }
    return out;
}

// An absolute path is taken as it is if the file exists; other names go through the file search.
// Empty means not found.
std::string resolveFont(const std::string& fontFile) {
    if (!fontFile.empty() && fontFile[0] == '/')
        return FileUtils::getInstance()->isFileExist(fontFile) ? fontFile : std::string();
    return FileUtils::getInstance()->fullPathForFilename(fontFile);
}

unsigned pixelSizeOf(float fontSize);
bool isRenderedAhead(const std::string& path, unsigned pixelSize, const std::string& text);

} // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float size) {
    auto* label = autoreleased<Label>();
    label->text_ = text;
    label->fontFile_ = fontFile;
    label->fontSize_ = std::clamp(size, 1.f, kMaxFontSize);
    label->fontPath_ = resolveFont(fontFile);
    // A text rendered ahead has shown that its face opens; the main thread need not open it.
    if (label->fontPath_.empty() ||
        (!isRenderedAhead(label->fontPath_, pixelSizeOf(label->fontSize_), text) &&
         !faceFor(label->fontPath_, pixelSizeOf(label->fontSize_)))) {
        logWarning("Label: missing or unreadable font %s", fontFile.c_str());
        // The label is still returned and usable, but with an empty path rebuild() does nothing,
        // so later setString() calls only store the text.
        label->fontPath_.clear();
        return label;
    }
    label->rebuild();
    return label;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    rebuild();
}

// The texture is white, so a colour change is a tint and needs no new rasterising.
void Label::setTextColor(Color4B color) {
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
}

namespace {

// The text's pixels, white with premultiplied alpha; width 0 when there is nothing to show.
struct TextPixels {
    long width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Measures first and draws second, because the bitmap's size and the centring depend on the widest
// line. The face must already have its pixel size set.
TextPixels rasterise(FT_Face face, const std::string& text) {
    TextPixels out;
    const std::vector<char32_t> codepoints = decodeUtf8(text);
    // FreeType metrics are in 1/64 pixel, so >> 6 gives whole pixels: 1472 becomes 23.
    const long ascender = face->size->metrics.ascender >> 6;
    const long lineHeight = std::max<long>(1, face->size->metrics.height >> 6);
    const bool kerning = FT_HAS_KERNING(face);

    // Pass 1: the width of every line.
    std::vector<long> lineWidths(1, 0);
    FT_UInt previous = 0;
    for (char32_t cp : codepoints) {
        if (cp == '\n') {
            lineWidths.push_back(0);
            // Glyph 0 switches kerning off, so the first glyph of a line is not moved by the last
            // one of the line before.
            previous = 0;
            continue;
        }
        const FT_UInt glyph = FT_Get_Char_Index(face, cp);
        if (kerning && previous && glyph) {
            FT_Vector delta{};
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &delta);
            lineWidths.back() += delta.x >> 6;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0)
            lineWidths.back() += face->glyph->advance.x >> 6;
        previous = glyph;
    }
    const long width = *std::max_element(lineWidths.begin(), lineWidths.end());
    const long height = lineHeight * long(lineWidths.size());
    if (codepoints.empty() || width <= 0 || !isImageSizeAccepted(uint64_t(width), uint64_t(height)))
        return out;

    // Pass 2: draw the glyphs' coverage as white with premultiplied alpha.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    size_t line = 0;
    // Centres each line: with widths 100 and 60, the second starts at x = 20.
    long penX = (width - lineWidths[0]) / 2;
    long baseline = ascender;
    previous = 0;
    for (char32_t cp : codepoints) {
        if (cp == '\n') {
            ++line;
            penX = (width - lineWidths[line]) / 2;
            baseline += lineHeight;
            previous = 0;
            continue;
        }
        const FT_UInt glyph = FT_Get_Char_Index(face, cp);
        if (kerning && previous && glyph) {
            FT_Vector delta{};
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &delta);
            penX += delta.x >> 6;
        }
        // Set before the load can fail, as in pass 1, so both passes apply the same kerning and
        // the line keeps its measured width.
        previous = glyph;
        if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                // bitmap_top counts upwards from the baseline: with baseline 30 and top 20, the
                // bitmap's first row lands at y = 10.
                const long y = baseline - slot->bitmap_top + long(row);
                // Parts of a glyph that reach outside the measured box are cut off.
                if (y < 0 || y >= height) continue;
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    const long x = penX + slot->bitmap_left + long(col);
                    if (x < 0 || x >= width) continue;
                    const uint8_t coverage = bitmap.buffer[long(row) * bitmap.pitch + long(col)];
                    uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
                    // Neighbouring glyphs can overlap; taking the maximum keeps 200 where a second
                    // glyph adds only 90, instead of overwriting it.
                    const uint8_t value = std::max(p[3], coverage);
                    p[0] = p[1] = p[2] = p[3] = value;
                }
            }
        }
        penX += slot->advance.x >> 6;
    }
    out.width = width;
    out.height = height;
    out.rgba = std::move(pixels);
    return out;
}

// Texts rasterised ahead, by font path, pixel size and text. A face belongs to one thread, so
// each worker opens its own library and face.
struct Ahead {
    std::mutex mutex;
    // A shared_future can be read more than once, so isRenderedAhead() may look at a result that
    // rebuild() still needs.
    std::map<std::string, std::shared_future<TextPixels>> texts;
    // Counts the prepared pictures that rebuild() picked up, not the ones started.
    unsigned taken = 0;
};
Ahead& ahead() {
    static Ahead instance;
    return instance;
}

std::string aheadKey(const std::string& path, unsigned pixelSize, const std::string& text) {
    return path + '\n' + std::to_string(pixelSize) + '\n' + text;
}

// Any failure gives a width of 0. The face is released before the library that owns it.
TextPixels rasteriseOnWorker(const std::string& path, unsigned pixelSize, const std::string& text) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return {};
    TextPixels out;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        if (FT_Set_Pixel_Sizes(face, 0, pixelSize) == 0) out = rasterise(face, text);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return out;
}

unsigned pixelSizeOf(float fontSize) {
    // Rounds to the nearest pixel: 12.3 points x 2 = 24.6 becomes 25.
    return unsigned(std::lround(fontSize * kLabelContentScale));
}

} // namespace

namespace {
// Does not wait: a text still being drawn counts as rendered ahead. One that finished without
// pixels does not, so createWithTTF() goes on to open the face itself.
bool isRenderedAhead(const std::string& path, unsigned pixelSize, const std::string& text) {
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    auto found = a.texts.find(aheadKey(path, pixelSize, text));
    if (found == a.texts.end()) return false;
    // Finished with nothing: the face did not open (or the text is empty); the usual path says why.
    return found->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready ||
           found->second.get().width > 0;
}
} // namespace

void Label::renderAhead(const std::string& text, const std::string& fontFile, float size) {
    const std::string path = resolveFont(fontFile);
    if (path.empty()) return;
    // Clamped and rounded as in createWithTTF(), or the keys would not match.
    const unsigned pixelSize = pixelSizeOf(std::clamp(size, 1.f, kMaxFontSize));
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    std::string key = aheadKey(path, pixelSize, text);
    // A text already waiting in the map is not drawn twice.
    if (a.texts.count(key)) return;
    a.texts.emplace(std::move(key),
                    std::async(std::launch::async, rasteriseOnWorker, path, pixelSize, text).share());
}

unsigned Label::renderedAheadCount() {
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    return a.taken;
}

void Label::rebuild() {
    if (fontPath_.empty()) return;
    const unsigned pixelSize = pixelSizeOf(fontSize_);
    std::shared_future<TextPixels> ready;
    {
        Ahead& a = ahead();
        std::lock_guard lock(a.mutex);
        if (auto found = a.texts.find(aheadKey(fontPath_, pixelSize, text_)); found != a.texts.end()) {
            // Taken out of the map, so each prepared picture serves one rebuild; a second label
            // with the same text needs its own.
            ready = std::move(found->second);
            a.texts.erase(found);
            ++a.taken;
        }
    }
    TextPixels pixels;
    if (ready.valid()) {
        // Waits if the worker is not done. This happens after the lock is released, so other users
        // of the map are not held up.
        pixels = ready.get();
    } else {
        FT_Face face = faceFor(fontPath_, pixelSize);
        if (face) pixels = rasterise(face, text_);
    }
    if (pixels.width <= 0) {
        // Clears the picture of the previous text, so an empty string shows nothing.
        setTexture(static_cast<Texture2D*>(nullptr));
        return;
    }
    Ref<Texture2D> texture = makeRef<Texture2D>();
    if (!texture->initWithPremultipliedData(int(pixels.width), int(pixels.height), pixels.rgba.data(),
                                            kLabelContentScale)) {
        setTexture(static_cast<Texture2D*>(nullptr));
        return;
    }
    setTexture(texture.get());
}

} // namespace engine
