#pragma once
// Decoding PNG and JPEG pictures to RGBA8 and writing PNG files.
//
// Decoders check the picture's declared size before they allocate anything and refuse
// pictures wider or taller than kMaxImageSide or larger than kMaxImagePixels. Corrupt or
// truncated data gives an empty Image, never a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Largest accepted width or height, in pixels.
constexpr uint32_t kMaxImageSide = 8192;
// Largest accepted width * height (64 megapixels).
constexpr uint64_t kMaxImagePixels = 64ull * 1024 * 1024;

// A decoded picture: rows top to bottom, 4 bytes per pixel (R, G, B, A), straight alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
};

// True when a picture of this size may be decoded.
bool isImageSizeAccepted(uint64_t width, uint64_t height);

// Decodes PNG or JPEG data (told apart by their signatures). Empty on any failure.
Image decodeImage(const uint8_t* data, size_t size);
Image decodePNG(const uint8_t* data, size_t size);
Image decodeJPEG(const uint8_t* data, size_t size);

// Decodes PNG or JPEG data a few rows at a time, so a picture can go to the GPU in strips
// without its whole RGBA8 copy in memory. The same checks as decodeImage apply; interlaced PNGs
// (whose rows come in several passes) are decoded whole on open and handed out from there.
class ImageRowReader {
  public:
    ImageRowReader();
    ~ImageRowReader();
    ImageRowReader(const ImageRowReader&) = delete;
    ImageRowReader& operator=(const ImageRowReader&) = delete;

    // Reads the header (data must outlive the reader). False when the data is no picture
    // this decoder takes.
    bool open(const uint8_t* data, size_t size);
    int width() const { return width_; }
    int height() const { return height_; }
    // True when every pixel is opaque by the format itself: a JPEG, or a PNG without alpha or a
    // transparent colour.
    bool isOpaqueByFormat() const;
    // Decodes the next count rows (top to bottom, straight-alpha RGBA8) into out, which holds
    // count x width x 4 bytes. False on corrupt or truncated data, or past the last row.
    bool readRows(uint8_t* out, int count);

  private:
    struct State;
    State* state_;
    int width_ = 0, height_ = 0, nextRow_ = 0;
};

// How hard the PNG encoder works: Default (smallest files, for pictures the game keeps) or
// Fast (zlib level 1, one filter: several times quicker, for screenshots).
enum class PngCompression { Default, Fast };

// What the rows given to the encoder hold: RGBA8 (written with alpha), or RGB8 for an opaque
// picture such as the screen (a quarter less to hold, written without alpha).
enum class PngPixels { Rgba, Rgb };

// Encodes rows (top to bottom, or bottom to top with flipVertically) as a PNG. Empty on
// failure.
std::vector<uint8_t> encodePNG(int width, int height, const uint8_t* pixels, bool flipVertically,
                               PngCompression compression = PngCompression::Default,
                               PngPixels format = PngPixels::Rgba);

// Writes a PNG file through a temporary file and a rename, so the file is complete when the
// call returns. False (logged) on failure.
bool savePNG(const std::string& path, int width, int height, const uint8_t* pixels, bool flipVertically,
             PngCompression compression = PngCompression::Default, PngPixels format = PngPixels::Rgba);

} // namespace engine
