/*
 * Turns picture files and pixel buffers into GL textures and hands them out by name. A name is
 * resolved to a file and a scale; a picture packed in an atlas becomes a frame that borrows its
 * page's GL texture, while others are decoded in strips into a texture of their own, and trim data
 * is applied last. The cache keeps a Ref to each entry and an ask counter per name, and before it
 * loads more it drops shown pictures that nothing else holds once they exceed a budget. Creating,
 * filling and destroying textures need a current GL context.
 */
#include "engine/texture.h"

#include <algorithm>
#include <cstdlib>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform/gl.h"
#include "engine/texture_loader.h"

#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <optional>
#include <sstream>
#include <vector>

namespace engine {

// The limit is asked for once. A query that leaves 0 is not kept as an answer: the next call asks
// again, and create() refuses to work with 0.
int Texture2D::maxTextureSize() {
    static int cached = 0;
    if (cached == 0) {
        GLint value = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
        cached = value;
    }
    return cached;
}

namespace {
// Covers only textures that own GL storage. Frames are left out, so a page's bytes are not counted
// once per picture on it.
Texture2D::Totals liveTotals;
} // namespace

const Texture2D::Totals& Texture2D::totals() {
    return liveTotals;
}

// A frame carries its page's GL name, so only a texture without a page may delete it; otherwise
// the first frame to go would take the pixels from its siblings. The totals added in create() and
// countAsPicture() are taken back here.
Texture2D::~Texture2D() {
    if (name_ && !page_) {
        GLuint name = name_;
        glDeleteTextures(1, &name);
        liveTotals.count -= 1;
        liveTotals.bytes -= byteSize();
        if (countedAsHighScalePicture_) liveTotals.highScalePictures -= 1;
    }
}

namespace {
// Rows of a picture decoded and uploaded at a time: about 1 MiB.
constexpr size_t kStripBytes = 1u << 20;
// 4 x 4 ordered dither thresholds, 0..15.
constexpr uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
} // namespace

// Writes count tightly packed RGBA rows starting at texture row y. The caller must have bound this
// texture and set the unpack alignment to 1. A compact texture is converted to 16 bits per pixel
// on the way, which drops alpha.
void Texture2D::uploadRows(int y, int count, const uint8_t* rgba) {
    if (!compact_) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width_, count, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return;
    }
    // Kept as a member so that successive strips reuse the buffer; the callers free it after the
    // last strip.
    compactRows_.resize(size_t(width_) * size_t(count));
    uint16_t* out = compactRows_.data();
    for (int row = 0; row < count; ++row) {
        // The pattern follows the row in the whole picture, not in the strip, so it continues
        // without a seam from one strip to the next.
        const uint8_t* bayer = kBayer[(y + row) & 3];
        for (int x = 0; x < width_; ++x, rgba += 4) {
            // floor(c * levels / 255 + threshold): never past the top level, as d < 255.
            const unsigned d = (bayer[x & 3] * 255u + 127u) / 16u;
            // Red 100 is 12.16 of 31 levels: 100 * 31 + d reaches 13 * 255 = 3315 only for
            // thresholds 13 to 15, so three pixels in sixteen get 13 and the others 12, close to
            // the true shade on average.
            const unsigned r = (rgba[0] * 31u + d) / 255u, g = (rgba[1] * 63u + d) / 255u,
                           b = (rgba[2] * 31u + d) / 255u;
            *out++ = uint16_t(r << 11 | g << 5 | b);
        }
    }
    // Rows of two-byte pixels are packed without padding, and with an odd width they are not a
    // multiple of four bytes long. The alignment goes back to 1 afterwards because the callers
    // rely on it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width_, count, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                    compactRows_.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// Makes the GL texture, once per object: a second call fails because name_ is set. Null pixels
// only reserve storage, to be filled later through uploadRows(); visible_ then stays the whole
// picture. Each refusal comes before name_ is set, so a failed call leaves nothing to delete.
bool Texture2D::create(int width, int height, const uint8_t* premultipliedRgba, bool compact) {
    if (name_ || width <= 0 || height <= 0) return false;
    const int maxSide = maxTextureSize();
    if (maxSide <= 0 || width > maxSide || height > maxSide) {
        logError("Texture2D: %d x %d is larger than the GPU allows (%d)", width, height, maxSide);
        return false;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) return false;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping is needed for trimmed pictures, whose box is larger than the kept part and so
    // samples beyond 0..1; repeating would show the opposite edge there.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    name_ = name;
    width_ = width;
    height_ = height;
    compact_ = compact;
    if (compact) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
        // The minimum of one row keeps the loop advancing however wide the picture is. A width of
        // 1024 takes 4096 bytes per row and so gives strips of 256 rows.
        const int rowsPerStrip = int(std::max<size_t>(1, kStripBytes / (size_t(width) * 4)));
        for (int y = 0; premultipliedRgba && y < height; y += rowsPerStrip)
            uploadRows(y, std::min(rowsPerStrip, height - y), premultipliedRgba + size_t(y) * width * 4);
        compactRows_ = {};
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     premultipliedRgba);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    liveTotals.count += 1;
    liveTotals.bytes += byteSize();
    liveTotals.peakBytes = std::max(liveTotals.peakBytes, liveTotals.bytes);
    visible_ = Rect(0, 0, float(width), float(height));
    if (premultipliedRgba) {
        // The box starts inside out, so x1 still being -1 after the scan means that no pixel is
        // visible.
        int x0 = width, x1 = -1, y0 = height, y1 = -1;
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = premultipliedRgba + size_t(y) * width * 4;
            int first = 0, last = width - 1;
            while (first < width && row[first * 4 + 3] == 0)
                ++first;
            if (first == width) continue;
            // Needs no bounds check: the search from the left has already found a pixel with some
            // alpha in this row.
            while (row[last * 4 + 3] == 0)
                --last;
            x0 = std::min(x0, first), x1 = std::max(x1, last);
            y0 = std::min(y0, y), y1 = y;
        }
        // Both ends are inclusive, hence the + 1: visible columns 3 to 10 give a width of 8. A
        // wholly transparent picture gets an empty box.
        visible_ = x1 < 0 ? Rect() : Rect(float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1));
        findInterior(premultipliedRgba, 0, height);
    }
    return true;
}

namespace {
// Premultiplies RGBA8 pixels in place; true when every one is opaque.
bool premultiply(uint8_t* data, size_t bytes) {
    bool opaque = true;
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        const unsigned a = data[i + 3];
        if (a == 255) continue;
        opaque = false;
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100. At
        // alpha 0 the result is 0, as 127 / 255 truncates.
        data[i] = uint8_t((data[i] * a + 127) / 255);
        data[i + 1] = uint8_t((data[i + 1] * a + 127) / 255);
        data[i + 2] = uint8_t((data[i + 2] * a + 127) / 255);
    }
    return opaque;
}

// The opaque interior from each row's run of fully opaque pixels through the middle column
// (first > last when that pixel is not opaque): grown from the middle row up or down, to
// whichever side loses less width, keeping the largest rectangle met, less a margin of two
// pixels against linear filtering.
Rect interiorFromRuns(const std::vector<int>& first, const std::vector<int>& last) {
    constexpr int kMargin = 2;
    const int height = int(first.size());
    if (height == 0) return {};
    int top = height / 2, bottom = top;
    int left = first[size_t(top)], right = last[size_t(top)];
    if (left > right) return {};
    Rect best;
    double bestArea = 0;
    for (;;) {
        const double area = double(right - left + 1) * double(bottom - top + 1);
        // Growing goes on even when the area shrinks for a while, so the best is remembered apart.
        // A block of 10 by 5 (50) may drop to 6 by 6 (36) on the next row and still end as 6 by 15
        // (90).
        if (area > bestArea) {
            bestArea = area;
            best = Rect(float(left), float(top), float(right - left + 1), float(bottom - top + 1));
        }
        // The width the rectangle would keep if it took in this row, or -1 when the row is outside
        // the picture or has no run. All runs contain the middle column, so two of them always
        // overlap.
        auto widthWith = [&](int row) {
            if (row < 0 || row >= height || first[size_t(row)] > last[size_t(row)]) return -1;
            return std::min(right, last[size_t(row)]) - std::max(left, first[size_t(row)]) + 1;
        };
        const int up = widthWith(top - 1), down = widthWith(bottom + 1);
        if (up <= 0 && down <= 0) break;
        const int row = up >= down ? --top : ++bottom;
        left = std::max(left, first[size_t(row)]);
        right = std::min(right, last[size_t(row)]);
    }
    // A rectangle of four pixels or less on a side would vanish under the margins. One of 100 by
    // 80 at (10, 20) comes out as 96 by 76 at (12, 22).
    if (best.size.width <= 2 * kMargin || best.size.height <= 2 * kMargin) return {};
    return Rect(best.origin.x + kMargin, best.origin.y + kMargin, best.size.width - 2 * kMargin,
                best.size.height - 2 * kMargin);
}

// The run of fully opaque pixels through the middle column of one premultiplied row.
void opaqueRun(const uint8_t* row, int width, int& first, int& last) {
    const int middle = width / 2;
    // First above last is the mark for no run, which interiorFromRuns() tests for; it stays when
    // the middle pixel is not fully opaque.
    first = 1, last = 0;
    if (row[middle * 4 + 3] != 255) return;
    first = last = middle;
    while (first > 0 && row[(first - 1) * 4 + 3] == 255)
        --first;
    while (last + 1 < width && row[(last + 1) * 4 + 3] == 255)
        ++last;
}

} // namespace

// Collects one run per row over several calls, so strips must arrive in order from row 0, which
// resets the lists. The strip that reaches the last row works out the interior and frees the
// lists. Pictures below kInteriorPixels get none.
void Texture2D::findInterior(const uint8_t* rows, int from, int count) {
    if (width_ * height_ < kInteriorPixels) return;
    if (from == 0) {
        interiorFirst_.assign(size_t(height_), 1);
        interiorLast_.assign(size_t(height_), 0);
    }
    // rows points at row from, not at row 0 of the picture, hence the y - from.
    for (int y = from; y < from + count && y < height_; ++y)
        opaqueRun(rows + size_t(y - from) * size_t(width_) * 4, width_, interiorFirst_[size_t(y)],
                  interiorLast_[size_t(y)]);
    if (from + count < height_) return;
    interior_ = interiorFromRuns(interiorFirst_, interiorLast_);
    interiorFirst_ = {};
    interiorLast_ = {};
}

// Takes the image by value because the pixels are premultiplied in place before the upload. A
// scale that is zero or negative becomes 1, so later divisions by it hold.
bool Texture2D::initWithImage(Image image, float contentScale) {
    if (image.empty()) return false;
    const bool opaque = premultiply(image.rgba.data(), image.rgba.size());
    contentScale_ = contentScale > 0 ? contentScale : 1;
    opaque_ = opaque;
    return create(image.width, image.height, image.rgba.data());
}

// Reserves the texture first and then fills it strip by strip, so that only one strip of decoded
// pixels is in memory at a time. When a read fails midway the GL texture already exists with part
// of the picture; false tells the caller to drop the object, which deletes it.
bool Texture2D::initWithRows(ImageRowReader& reader, float contentScale) {
    const int width = reader.width(), height = reader.height();
    contentScale_ = contentScale > 0 ? contentScale : 1;
    // The compact form has no alpha, so it is chosen from the file format before any pixel is
    // seen. The product is taken in 64 bits so that large sides cannot overflow.
    const bool compact = reader.isOpaqueByFormat() && int64_t(width) * height >= kCompactPixels;
    if (width <= 0 || height <= 0 || !create(width, height, nullptr, compact)) return false;
    const size_t stride = size_t(width) * 4;
    // A width of 2048 has a stride of 8192 bytes and so gives 128 rows per strip; the buffer below
    // is smaller when the picture has fewer rows than that.
    const int rowsPerStrip = int(std::max<size_t>(1, kStripBytes / stride));
    std::vector<uint8_t> strip(stride * size_t(std::min(rowsPerStrip, height)));
    bool opaque = true;
    bool complete = true;
    // create() leaves no texture bound, so it must be bound again before rows are uploaded.
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int y = 0; y < height; y += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, height - y);
        if (!reader.readRows(strip.data(), rows)) {
            complete = false;
            break;
        }
        // premultiply() stands on the left so that it runs for every strip. With the operands
        // swapped, the strips after the first translucent one would be uploaded without being
        // premultiplied.
        opaque = premultiply(strip.data(), stride * size_t(rows)) && opaque;
        findInterior(strip.data(), y, rows);
        uploadRows(y, rows, strip.data());
    }
    compactRows_ = {};
    glBindTexture(GL_TEXTURE_2D, 0);
    opaque_ = opaque && complete;
    if (!complete) interior_ = Rect();
    return complete;
}

bool Texture2D::initWithPremultipliedData(int width, int height, const uint8_t* rgba, float contentScale,
                                          bool opaqueByFormat) {
    contentScale_ = contentScale > 0 ? contentScale : 1;
    opaque_ = rgba != nullptr && width > 0 && height > 0;
    // Looks at the alpha bytes only and stops at the first one that is not 255. With null data or
    // an empty size the flag is already false and nothing is read.
    for (size_t i = 3; opaque_ && i < size_t(width) * size_t(height) * 4; i += 4)
        opaque_ = rgba[i] == 255;
    return create(width, height, rgba,
                  opaqueByFormat && opaque_ && int64_t(width) * height >= kCompactPixels);
}

// Counts a texture at most once, and not a frame, whose page is the one that uses the memory. The
// scale must be set before the call. The live number falls again in the destructor; the loaded
// number is a running sum.
void Texture2D::countAsPicture() {
    if (!name_ || page_ || countedAsHighScalePicture_ || contentScale_ <= 1) return;
    countedAsHighScalePicture_ = true;
    liveTotals.highScalePictures += 1;
    liveTotals.highScalePicturesLoaded += 1;
}

// A trimmed picture reports its size before trimming, so layout does not depend on how much was
// cut away. Otherwise pixels become points: 200 by 100 pixels at scale 2 are 100 by 50.
Size Texture2D::getContentSize() const {
    if (trimmed_) return whole_;
    return {pictureWide() / contentScale_, pictureHigh() / contentScale_};
}

// Both arguments are in points. The pixels do not change, only the size reported and the offset
// used when points are mapped to texture coordinates.
void Texture2D::setTrim(Size whole, Vec2 offset) {
    trimmed_ = true;
    whole_ = whole;
    trimOffset_ = offset;
    // The kept part lies in a larger, partly transparent picture.
    opaque_ = false;
}

Rect Texture2D::keptRect() const {
    return {trimOffset_, Size(pictureWide() / contentScale_, pictureHigh() / contentScale_)};
}

// The point counts from the top-left of the whole, untrimmed picture. With a trim offset of 10,
// scale 2 and a frame at x 300 on a page 1024 wide, x 60 maps to (50 * 2 + 300) / 1024 = 0.39.
// Nothing is clamped here.
Vec2 Texture2D::texCoordForPoint(Vec2 point) const {
    if (width_ <= 0 || height_ <= 0) return {};
    return {((point.x - trimOffset_.x) * contentScale_ + float(frameX_)) / float(width_),
            ((point.y - trimOffset_.y) * contentScale_ + float(frameY_)) / float(height_)};
}

bool Texture2D::initAsFrame(Ref<Texture2D> page, int x, int y, int width, int height, bool opaque,
                            Rect visible) {
    // The page must own its pixels: a frame of a frame is refused, so one step through page_ leads
    // to the owner. The rectangle must lie wholly on the page.
    if (name_ || !page || !page->name_ || page->page_ || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        x + width > page->width_ || y + height > page->height_)
        return false;
    name_ = page->name_;
    // The frame takes over the page's size because texture coordinates are divided by it; the
    // picture's own size is kept in the frame fields.
    width_ = page->width_;
    height_ = page->height_;
    contentScale_ = page->contentScale_;
    compact_ = page->compact_;
    frameX_ = x, frameY_ = y, frameWidth_ = width, frameHeight_ = height;
    visible_ = Rect(float(x), float(y), float(width), float(height));
    // The visible box arrives relative to the frame and is stored in page pixels: x 4 in a frame
    // at 300 becomes 304. An empty box, or one that sticks out, leaves the whole frame as visible.
    if (visible.size.width > 0 && visible.size.height > 0 && visible.getMaxX() <= float(width) &&
        visible.getMaxY() <= float(height) && visible.origin.x >= 0 && visible.origin.y >= 0)
        visible_ = Rect(float(x) + visible.origin.x, float(y) + visible.origin.y, visible.size.width,
                        visible.size.height);
    opaque_ = opaque;
    // Holding the page keeps the shared GL texture alive for as long as the frame exists. It is
    // moved last because the lines above still read from it.
    page_ = std::move(page);
    return true;
}

// GL puts the first row of what it draws at the bottom, unlike uploaded pictures, whose first row
// is the top; the flag records this for the mapping of coordinates.
bool Texture2D::initAsRenderTarget(int width, int height) {
    contentScale_ = 1;
    originBottomLeft_ = true;
    return create(width, height, nullptr);
}

// ---- cache ----

TextureCache::TextureCache() {
#if defined(__GLIBC__)
    // Pixel buffers (decoded pictures, the GL driver's copies of textures) are large: from a
    // fixed size up they get mappings of their own, so the memory of a picture that goes returns
    // to the system instead of staying in a heap that only grows (glibc would raise the limit
    // after the first large free and keep later pictures in the heap).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

namespace {
bool isInWritableDirectory(const std::string& fullPath) {
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    // An empty writable path would be a prefix of every path and make all assets look like written
    // files, so it is ruled out first.
    return !writable.empty() && fullPath.compare(0, writable.size(), writable) == 0;
}

// Keeps the final slash, so a file name can be appended directly: a/b/c.png gives a/b/, and a bare
// name gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

// Pictures the game wrote itself (photos) are at one pixel per point; assets are at scale 2.
float TextureCache::contentScaleForPath(const std::string& fullPath) {
    return isInWritableDirectory(fullPath) ? 1.f : kAssetContentScale;
}

// At picture scale 1 the folder of smaller pictures is tried first, and a contentScale still at 0
// means that it had no match. The scale is filled in even when no file is found, so callers must
// test fullPath to learn whether the picture exists.
TextureCache::PictureFile TextureCache::findPicture(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    PictureFile file;
    if (pictureScale_ == 1.f) {
        file.fullPath = files->fullPathForFilename(std::string(kOneXPictureFolder) + "/" + name);
        if (!file.fullPath.empty() && !isInWritableDirectory(file.fullPath)) file.contentScale = 1.f;
    }
    if (file.contentScale == 0) {
        file.fullPath = files->fullPathForFilename(name);
        file.contentScale = contentScaleForPath(file.fullPath);
    }
    // A picture kept at another scale than its set's says so in its trim line.
    if (const TrimEntry* trim = trimFor(file.fullPath); trim && trim->scale > 0)
        file.contentScale = trim->scale;
    return file;
}

// Goes from the cheapest source to the dearest: a cached texture, the trim line, the atlas line,
// and last the file itself, of which no rows are requested. Trim comes before atlas because a
// packed entry has only the size of the kept part.
std::optional<Size> TextureCache::pictureSize(const std::string& name) {
    if (const Texture2D* cached = getTextureForKey(name)) return cached->getContentSize();
    const PictureFile file = findPicture(name);
    if (file.fullPath.empty() || file.contentScale <= 0) return std::nullopt;
    const float scale = file.contentScale;
    if (const TrimEntry* trim = trimFor(file.fullPath))
        return Size(trim->wholeWidth / scale, trim->wholeHeight / scale);
    if (const AtlasEntry* entry = atlasFor(file.fullPath))
        return Size(entry->width / scale, entry->height / scale);
    auto bytes = FileUtils::getInstance()->readFileAtPath(file.fullPath);
    ImageRowReader reader;
    if (!bytes || !reader.open(bytes->data(), bytes->size())) return std::nullopt;
    return Size(reader.width() / scale, reader.height() / scale);
}

// For a packed picture the unit is its page, so all pictures on one page give the same key, which
// is also the name the page has in the cache.
TextureCache::PictureFile TextureCache::findLoadUnit(const std::string& name, std::string& key) {
    PictureFile file = findPicture(name);
    key = name;
    if (const AtlasEntry* entry = file.fullPath.empty() ? nullptr : atlasFor(file.fullPath)) {
        key = entry->page;
        file.fullPath = folderOf(file.fullPath) + kAtlasFolder + "/" + entry->page;
    }
    return file;
}

const TextureCache::AtlasEntry* TextureCache::atlasFor(const std::string& fullPath) {
    if (fullPath.empty() || isInWritableDirectory(fullPath)) return nullptr;
    const std::string folder = folderOf(fullPath);
    auto index = atlasIndexes_.find(folder);
    if (index == atlasIndexes_.end()) {
        // The folder gets its entry before the index is read, so a folder without an index is
        // remembered as empty and not looked up on disk for each picture.
        index = atlasIndexes_.try_emplace(folder).first;
        const std::string indexPath = folder + "atlas.txt";
        std::error_code error;
        auto bytes = std::filesystem::is_regular_file(indexPath, error)
                         ? FileUtils::getInstance()->readFileAtPath(indexPath)
                         : std::nullopt;
        std::istringstream lines(bytes ? std::string(bytes->begin(), bytes->end()) : std::string());
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string name;
            AtlasEntry e{};
            int opaque = 0;
            // A line such as "leaf.png page1.png 0 0 64 32 1" gives name, page, position, size and
            // opacity. The page is later joined to a folder path, so a name with a slash is turned
            // down. Blank lines are skipped without a warning.
            if (!(fields >> name >> e.page >> e.x >> e.y >> e.width >> e.height >> opaque) || e.width <= 0 ||
                e.height <= 0 || e.x < 0 || e.y < 0 || e.page.find('/') != std::string::npos) {
                if (!line.empty())
                    logWarning("TextureCache: bad line in %s: %s", indexPath.c_str(), line.c_str());
                continue;
            }
            e.opaque = opaque == 1;
            // The box of visible pixels, when the line gives it.
            int vx = 0, vy = 0, vw = 0, vh = 0;
            if (fields >> vx >> vy >> vw >> vh) e.visible = Rect(float(vx), float(vy), float(vw), float(vh));
            index->second[name] = std::move(e);
        }
    }
    auto entry = index->second.find(fileNameOf(fullPath));
    return entry == index->second.end() ? nullptr : &entry->second;
}

// Tries the cache, then a preload in progress, then the disk. Null makes addImage() fall back to
// the picture's own file.
Ref<Texture2D> TextureCache::pageFor(const AtlasEntry& entry, const std::string& pictureFullPath,
                                     float contentScale, const std::string& pictureName) {
    if (auto found = textures_.find(entry.page); found != textures_.end()) return found->second;
    if (TextureLoader* loader = TextureLoader::peekInstance())
        if (Ref<Texture2D> page = loader->takeNow(entry.page, pictureName)) return page;
    // Room is made before loading, so the old pictures and the new page do not all take memory at
    // the same time.
    dropOldShownPictures();
    Ref<Texture2D> page =
        load(folderOf(pictureFullPath) + kAtlasFolder + "/" + entry.page, entry.page, contentScale);
    if (!page) return nullptr;
    textures_[entry.page] = page;
    lastAsked_[entry.page] = ++askCount_;
    return page;
}

// An entry that is already there wins, so pointers handed out for that name stay good and the new
// texture goes when its last Ref does.
void TextureCache::insert(const std::string& name, Ref<Texture2D> texture) {
    if (!texture || name.empty()) return;
    if (textures_.count(name)) return;
    // As for a picture addImage loads: shown pictures let go beyond the budget make room.
    dropOldShownPictures();
    textures_.emplace(name, std::move(texture));
    lastAsked_[name] = ++askCount_;
}

float TextureCache::pictureScaleForScreen(Size pixels) {
    // One side over its limit is enough; a screen exactly at both limits still gets the smaller
    // pictures.
    const bool large = pixels.width > kOneXScreenWidth * kHighScaleFactor ||
                       pixels.height > kOneXScreenHeight * kHighScaleFactor;
    return large ? kAssetContentScale : 1.f;
}

void TextureCache::choosePictureScale(Size screenPixels) {
    const float scale = pictureScaleForScreen(screenPixels);
    if (scale == pictureScale_) return;
    pictureScale_ = scale;
    // The same names now lead to other files, so the entries are stale. Sprites that hold a
    // texture keep the old one until they ask again.
    textures_.clear();
    lastAsked_.clear();
}

const TextureCache::TrimIndex& TextureCache::trimIndexFor(const std::string& fullPath) {
    const std::string folder = folderOf(fullPath);
    if (auto found = trimIndexes_.find(folder); found != trimIndexes_.end()) return found->second;
    // Creates an empty index at once, so that each early return below also records that this
    // folder has nothing trimmed.
    TrimIndex& index = trimIndexes_[folder];
    FileUtils* files = FileUtils::getInstance();
    const std::string indexPath = folder + "trim.txt";
    std::error_code error;
    if (!std::filesystem::is_regular_file(indexPath, error)) return index;
    auto bytes = files->readFileAtPath(indexPath);
    if (!bytes) return index;
    std::istringstream lines(std::string(bytes->begin(), bytes->end()));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name;
        TrimEntry e{};
        // The kept box must lie inside the whole picture: "hat.png 200 100 20 10 120 80" passes,
        // since 20 + 120 <= 200 and 10 + 80 <= 100. The scale at the end is optional; without it
        // e.scale stays 0, which the callers read as not given.
        if (!(fields >> name >> e.wholeWidth >> e.wholeHeight >> e.x >> e.y >> e.width >> e.height) ||
            (fields >> e.scale && (e.scale < 1 || e.scale > 4)) || e.width <= 0 || e.height <= 0 || e.x < 0 ||
            e.y < 0 || e.x + e.width > e.wholeWidth || e.y + e.height > e.wholeHeight) {
            if (!line.empty())
                logWarning("TextureCache: bad line in %s: %s", indexPath.c_str(), line.c_str());
            continue;
        }
        index[name] = e;
    }
    return index;
}

// Gives back a texture that is not in the cache yet; storing it and noting the ask time is left to
// the caller.
Ref<Texture2D> TextureCache::load(const std::string& fullPath, const std::string& nameForLog,
                                  float contentScale) {
    auto bytes = FileUtils::getInstance()->readFileAtPath(fullPath);
    if (!bytes) {
        logWarning("TextureCache: cannot read picture %s", nameForLog.c_str());
        return nullptr;
    }
    // Decoded in strips straight into the texture: no whole RGBA copy of the picture is made.
    ImageRowReader reader;
    if (!reader.open(bytes->data(), bytes->size())) {
        logWarning("TextureCache: cannot decode picture %s", nameForLog.c_str());
        return nullptr;
    }
    // A picture kept at another scale than its set's says so in its trim line.
    if (const TrimEntry* trim = trimFor(fullPath); trim && trim->scale > 0) contentScale = trim->scale;
    Ref<Texture2D> texture = makeRef<Texture2D>();
    if (!texture->initWithRows(reader, contentScale)) {
        logWarning("TextureCache: cannot decode picture %s or make a texture of it", nameForLog.c_str());
        return nullptr;
    }
    finishPicture(*texture, fullPath, nameForLog);
    return texture;
}

void TextureCache::finishPicture(Texture2D& texture, const std::string& fullPath,
                                 const std::string& nameForLog) {
    texture.countAsPicture();
    const TrimEntry* trim = trimFor(fullPath);
    // A trim line that keeps the whole picture may be there only for its scale. Returning here
    // avoids setTrim(), which would mark the picture as not opaque.
    if (!trim || (trim->x == 0 && trim->y == 0 && trim->width == trim->wholeWidth &&
                  trim->height == trim->wholeHeight))
        return;
    const int width = texture.pictureWide(), height = texture.pictureHigh();
    const float contentScale = texture.getContentScale();
    // The kept size must match the real pixels, or the picture would be stretched in its box. Trim
    // values are pixels: 120 wide at scale 2 become 60 points.
    if (trim->width == width && trim->height == height)
        texture.setTrim(Size(trim->wholeWidth / contentScale, trim->wholeHeight / contentScale),
                        Vec2(trim->x / contentScale, trim->y / contentScale));
    else
        logWarning("TextureCache: %s is %d x %d, its trim line says %d x %d; shown as it is",
                   nameForLog.c_str(), width, height, trim->width, trim->height);
}

const TextureCache::TrimEntry* TextureCache::trimFor(const std::string& fullPath) {
    if (fullPath.empty() || isInWritableDirectory(fullPath)) return nullptr;
    const TrimIndex& index = trimIndexFor(fullPath);
    auto entry = index.find(fileNameOf(fullPath));
    return entry == index.end() ? nullptr : &entry->second;
}

// The pointer is borrowed from the cache. A caller that keeps the texture must hold a Ref, as
// removeUnusedTextures() frees what only the cache holds. Null means missing or undecodable; the
// placeholder has to be asked for separately.
Texture2D* TextureCache::addImage(const std::string& name) {
    if (auto found = textures_.find(name); found != textures_.end()) {
        // A hit also counts as an ask, which moves the picture to the back of the queue for
        // dropping.
        lastAsked_[name] = ++askCount_;
        return found->second.get();
    }
    if (name.empty()) {
        logWarning("TextureCache: empty picture name");
        return nullptr;
    }
    const PictureFile file = findPicture(name);
    const std::string& fullPath = file.fullPath;
    const float scale = file.contentScale;
    const AtlasEntry* entry = fullPath.empty() ? nullptr : atlasFor(fullPath);
    // A picture preloaded but not uploaded yet is finished now instead of read twice (a page
    // is, below).
    if (TextureLoader* loader = TextureLoader::peekInstance(); loader && !entry)
        if (Ref<Texture2D> texture = loader->takeNow(name)) return texture.get();
    if (fullPath.empty()) {
        logOnce("TextureCache:missing:" + name, LogLevel::Warning, "TextureCache: missing picture %s",
                name.c_str());
        return nullptr;
    }
    // A picture packed in an atlas is a frame of its page (its own file when the page is lost).
    if (entry)
        if (Ref<Texture2D> page = pageFor(*entry, fullPath, scale, name)) {
            Ref<Texture2D> frame = makeRef<Texture2D>();
            if (frame->initAsFrame(page, entry->x, entry->y, entry->width, entry->height, entry->opaque,
                                   entry->visible)) {
                finishPicture(*frame, fullPath, name);
                textures_[name] = frame;
                lastAsked_[name] = ++askCount_;
                return frame.get();
            }
            logWarning("TextureCache: %s lies outside its atlas page %s", name.c_str(), entry->page.c_str());
        }
    // Reached by pictures that are not packed, and by packed ones whose page or frame could not be
    // made.
    dropOldShownPictures();
    Ref<Texture2D> texture = load(fullPath, name, scale);
    if (!texture) return nullptr;
    textures_[name] = texture;
    lastAsked_[name] = ++askCount_;
    return texture.get();
}

// Bypassing skips both the lookup and the store, so an older texture cached under this path stays
// there for others. The loader is asked in either case, because the file on disk may not be
// finished yet.
Ref<Texture2D> TextureCache::addImageFullPath(const std::string& path, bool bypassCache) {
    if (!bypassCache) {
        if (auto found = textures_.find(path); found != textures_.end()) return found->second;
    }
    // A picture the game is writing (or wrote) in the background: the texture it was made from.
    if (TextureLoader* loader = TextureLoader::peekInstance())
        if (Ref<Texture2D> written = loader->writtenPicture(path)) return written;
    Ref<Texture2D> texture = load(path, path, contentScaleForPath(path));
    if (texture && !bypassCache) textures_[path] = texture;
    return texture;
}

// Leaves the ask counter alone, so a mere lookup, as in pictureSize(), does not make a picture
// look recently used.
Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    auto found = textures_.find(name);
    return found == textures_.end() ? nullptr : found->second.get();
}

void TextureCache::dropOldShownPictures() {
    // A frame owns no pixels: its page is let go when only the cache and cached frames that no
    // node holds keep it, and it goes with those frames.
    struct PageUse {
        int framesLetGo = 0;
        uint64_t lastAsked = 0;
    };
    std::unordered_map<const Texture2D*, PageUse> pages;
    for (const auto& [name, texture] : textures_)
        if (const Texture2D* page = texture->page()) {
            PageUse& use = pages[page];
            // A count of 1 is the cache's own Ref, so no node holds this frame.
            if (texture->referenceCount() <= 1) ++use.framesLetGo;
            use.lastAsked = std::max(use.lastAsked, lastAsked_[name]);
        }
    auto letGo = [&](const Ref<Texture2D>& texture) {
        if (texture->page()) return false;
        auto use = pages.find(texture.get());
        const int frames = use == pages.end() ? 0 : use->second.framesLetGo;
        // A page with three cached frames has a count of 4. If no node holds a frame, 4 <= 1 + 3
        // lets it go; if one is held, only two frames count and 4 <= 3 keeps the page. Pictures
        // not shown yet stay, since they were loaded for later use.
        return texture->referenceCount() <= 1 + frames && texture->wasShown();
    };
    auto askedAt = [&](const std::string& name, const Ref<Texture2D>& texture) {
        auto use = pages.find(texture.get());
        // A page is as young as the frame on it that was asked for last, as addImage() notes the
        // ask under the frame's name.
        return std::max(lastAsked_[name], use == pages.end() ? 0 : use->second.lastAsked);
    };
    // Only pictures that could go count towards the budget; those still in use neither count nor
    // get dropped.
    size_t held = 0;
    for (const auto& [name, texture] : textures_)
        if (letGo(texture)) held += texture->byteSize();
    while (held > kShownPictureBudget) {
        auto oldest = textures_.end();
        uint64_t oldestAsk = UINT64_MAX;
        for (auto it = textures_.begin(); it != textures_.end(); ++it) {
            if (!letGo(it->second)) continue;
            const uint64_t asked = askedAt(it->first, it->second);
            if (asked < oldestAsk) oldestAsk = asked, oldest = it;
        }
        if (oldest == textures_.end()) break;
        const Texture2D* dropped = oldest->second.get();
        // The size is read while the texture still exists; once its entry is erased, dropped
        // points nowhere.
        held -= dropped->byteSize();
        pages.erase(dropped);
        // The frames go first, because each holds a Ref that would keep the page's pixels alive
        // after its entry is gone. The page's own entry is still there, so comparing with dropped
        // is valid.
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second->page() == dropped) {
                lastAsked_.erase(it->first);
                it = textures_.erase(it);
            } else
                ++it;
        }
        oldest = textures_.end();
        for (auto it = textures_.begin(); it != textures_.end(); ++it)
            if (it->second.get() == dropped) oldest = it;
        // Must come before the entry is erased, since the name is read from that entry.
        lastAsked_.erase(oldest->first);
        textures_.erase(oldest);
    }
}

void TextureCache::removeUnusedTextures() {
    // Twice: a page is unused once the frames dropped in the first round let it go.
    for (int round = 0; round < 2; ++round)
        for (auto it = textures_.begin(); it != textures_.end();) {
            // Unlike dropOldShownPictures(), this ignores the budget and whether a picture was
            // shown; only a holder outside the cache or the awaited mark keeps it.
            if (it->second->referenceCount() <= 1 && !it->second->isAwaited()) {
                lastAsked_.erase(it->first);
                it = textures_.erase(it);
            } else
                ++it;
        }
}

// The trim and atlas indexes stay, so later loads do not parse them again. Textures that nodes
// still hold live on until those let go.
void TextureCache::removeAllTextures() {
    textures_.clear();
    lastAsked_.clear();
    placeholder_ = nullptr;
}

// Built on first use and held outside the map, so the passes that drop textures do not touch it.
// If the texture cannot be made the result is null and the next call tries again.
Texture2D* TextureCache::placeholder() {
    if (placeholder_) return placeholder_.get();
    // Grey card with a thick magenta border and a diagonal cross, opaque, at scale 1.
    constexpr int kSide = 96, kBorder = 6;
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The border covers 0 to 5 and 90 to 95 on both axes. The diagonals are x == y and x +
            // y == 95, each widened by two pixels to either side.
            bool edge = x < kBorder || y < kBorder || x >= kSide - kBorder || y >= kSide - kBorder;
            bool cross = std::abs(x - y) < 3 || std::abs(x + y - (kSide - 1)) < 3;
            uint8_t* p = &rgba[(size_t(y) * kSide + x) * 4];
            if (edge || cross) {
                p[0] = 214, p[1] = 36, p[2] = 160;
            } else {
                p[0] = 228, p[1] = 228, p[2] = 228;
            }
            p[3] = 255;
        }
    Ref<Texture2D> texture = makeRef<Texture2D>();
    if (!texture->initWithPremultipliedData(kSide, kSide, rgba.data(), 1.0f)) return nullptr;
    placeholder_ = texture;
    return placeholder_.get();
}

// Both maps are cleared together, so a later entry of this name does not inherit an old ask time.
// Nodes that hold the texture keep it.
void TextureCache::removeTextureForKey(const std::string& name) {
    textures_.erase(name);
    lastAsked_.erase(name);
}

} // namespace engine
