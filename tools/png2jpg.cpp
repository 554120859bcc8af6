// Build-time tool: encodes a PNG as a baseline JPEG.
//   png2jpg IN.png OUT.jpg [QUALITY]
// Transparent pixels are laid over white, since JPEG has no alpha. The output is written
// to OUT.jpg.tmp and renamed, so a failed run never leaves a half-written picture.
#include "tool_files.h"

#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace {

using tool_files::readFile;

// Loads a PNG into memory, decodes it to 8-bit RGBA, flattens that into packed RGB and compresses
// it row by row with libjpeg. main() checks its arguments before touching a file, then runs
// decodePng() and encodeJpeg() in turn, with Image carrying the pixels between them. It exits with
// 2 for bad usage and 1 for a failed read or write.
constexpr int defaultQuality = 90;

struct Image {
    int width = 0;
    int height = 0;
    // Holds width * height * 3 bytes, with no padding between rows; encodeJpeg() finds a row's
    // start from that.
    std::vector<unsigned char> rgb;
};

bool decodePng(const std::vector<unsigned char>& bytes, Image& image) {
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) return false;
    bool ok = false;
    spng_ihdr header{};
    size_t size = 0;
    if (spng_set_png_buffer(ctx, bytes.data(), bytes.size()) == 0 && spng_get_ihdr(ctx, &header) == 0 &&
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        std::vector<unsigned char> rgba(size);
        // SPNG_DECODE_TRNS turns a tRNS chunk into alpha, so palette and colour-key transparency
        // is flattened too.
        if (spng_decode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0) {
            image.width = static_cast<int>(header.width);
            image.height = static_cast<int>(header.height);
            image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
            for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i) {
                const unsigned alpha = rgba[i * 4 + 3];
                for (int c = 0; c < 3; ++c) {
                    // Blends with white; the 127 rounds to nearest. Colour 10 at alpha 100 gives
                    // 1000 + 39525 + 127 = 40652, and / 255 is 159, where plain truncation would
                    // give 158.
                    image.rgb[i * 3 + c] = static_cast<unsigned char>(
                        (rgba[i * 4 + c] * alpha + 255 * (255 - alpha) + 127) / 255);
                }
            }
            ok = true;
        }
    }
    spng_ctx_free(ctx);
    return ok;
}

bool encodeJpeg(const Image& image, const char* path, int quality) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors); // the default handler exits the tool on a fault
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; they also reset the quantisation
    // tables, so the quality comes after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines() advances next_scanline, which ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(&image.rgb[static_cast<size_t>(info.next_scanline) * image.width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Flushing first makes a failed write of buffered bytes show here; fclose() stands left of the
    // && so that it runs either way.
    const bool ok = std::fflush(file) == 0 && !std::ferror(file);
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: png2jpg IN.png OUT.jpg [QUALITY]\n");
        return 2;
    }
    // atoi() gives 0 for text that is not a number, which the range check then rejects.
    const int quality = argc == 4 ? std::atoi(argv[3]) : defaultQuality;
    if (quality < 1 || quality > 100) {
        std::fprintf(stderr, "png2jpg: quality must be 1..100\n");
        return 2;
    }
    std::vector<unsigned char> bytes;
    Image image;
    if (!readFile(argv[1], bytes) || !decodePng(bytes, image)) {
        std::fprintf(stderr, "png2jpg: cannot read PNG %s\n", argv[1]);
        return 1;
    }
    const std::string tmpPath = std::string(argv[2]) + ".tmp";
    if (!encodeJpeg(image, tmpPath.c_str(), quality) || std::rename(tmpPath.c_str(), argv[2]) != 0) {
        std::remove(tmpPath.c_str());
        std::fprintf(stderr, "png2jpg: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
