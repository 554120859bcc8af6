// Build-time tool: cuts a picture's transparent margins and records where the kept part lay.
//   trimpng IN.png OUT.png LINE.txt NAME [--whole] [--scale N]
// OUT.png holds the smallest rectangle with every pixel whose alpha is not 0, grown by a
// transparent margin of kMargin pixels where the picture has them (so linear filtering at the
// kept part's edge fades to transparent exactly as it did in the whole picture). LINE.txt gets
// one line "NAME WIDTH HEIGHT X Y W H": the whole picture's pixel size and the kept rectangle
// in it (origin top-left). --whole keeps the picture as it is (pictures drawn stretched over
// their whole square, such as particle textures). --scale N adds an eighth field: the picture's
// own content scale, for a picture rasterised at another scale than the rest of its set. A
// picture with no visible pixel keeps one
// transparent pixel. Outputs are written to a temporary file and renamed.
#include "tool_files.h"

#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tool_files::readFile;
using tool_files::writeFile;

constexpr int kMargin = 2;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

bool decode(const std::vector<unsigned char>& bytes, Picture& picture) {
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) return false;
    spng_ihdr header{};
    size_t size = 0;
    bool ok = spng_set_png_buffer(ctx, bytes.data(), bytes.size()) == 0 && spng_get_ihdr(ctx, &header) == 0 &&
              spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
    if (ok) {
        picture.rgba.resize(size);
        ok = spng_decode_image(ctx, picture.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
        picture.width = int(header.width);
        picture.height = int(header.height);
    }
    spng_ctx_free(ctx);
    return ok;
}

bool encode(const Picture& picture, std::vector<unsigned char>& out) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx) return false;
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = uint32_t(picture.width);
    header.height = uint32_t(picture.height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    bool ok =
        spng_set_ihdr(ctx, &header) == 0 && spng_encode_image(ctx, picture.rgba.data(), picture.rgba.size(),
                                                              SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;
    if (ok) {
        size_t length = 0;
        int error = 0;
        void* buffer = spng_get_png_buffer(ctx, &length, &error);
        ok = buffer && !error;
        if (ok) out.assign(static_cast<unsigned char*>(buffer), static_cast<unsigned char*>(buffer) + length);
        std::free(buffer);
    }
    spng_ctx_free(ctx);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    bool whole = false, usage = argc < 5;
    std::string scale;
    for (int i = 5; i < argc && !usage; ++i) {
        if (std::strcmp(argv[i], "--whole") == 0)
            whole = true;
        else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            scale = std::to_string(std::atoi(argv[++i]));
        else
            usage = true;
    }
    if (usage) {
        std::fprintf(stderr, "usage: trimpng IN.png OUT.png LINE.txt NAME [--whole] [--scale N]\n");
        return 2;
    }
    std::vector<unsigned char> bytes;
    Picture in;
    if (!readFile(argv[1], bytes) || !decode(bytes, in) || in.width <= 0 || in.height <= 0) {
        std::fprintf(stderr, "trimpng: cannot read %s\n", argv[1]);
        return 1;
    }
    int left = in.width, top = in.height, right = -1, bottom = -1;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            if (in.rgba[(size_t(y) * in.width + x) * 4 + 3] != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (whole) {
        left = top = 0, right = in.width - 1, bottom = in.height - 1;
    } else if (right < 0) {
        left = top = right = bottom = 0;
    } else {
        left = std::max(0, left - kMargin), top = std::max(0, top - kMargin);
        right = std::min(in.width - 1, right + kMargin), bottom = std::min(in.height - 1, bottom + kMargin);
    }
    Picture out;
    out.width = right - left + 1;
    out.height = bottom - top + 1;
    out.rgba.resize(size_t(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[size_t(y) * out.width * 4], &in.rgba[(size_t(y + top) * in.width + left) * 4],
                    size_t(out.width) * 4);
    std::vector<unsigned char> png;
    if (!encode(out, png) || !writeFile(argv[2], png.data(), png.size())) {
        std::fprintf(stderr, "trimpng: cannot write %s\n", argv[2]);
        return 1;
    }
    const std::string line = std::string(argv[4]) + " " + std::to_string(in.width) + " " +
                             std::to_string(in.height) + " " + std::to_string(left) + " " +
                             std::to_string(top) + " " + std::to_string(out.width) + " " +
                             std::to_string(out.height) + (scale.empty() ? "" : " " + scale) + "\n";
    if (!writeFile(argv[3], line.data(), line.size())) {
        std::fprintf(stderr, "trimpng: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
