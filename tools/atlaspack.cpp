// Build-time tool: packs pictures into atlas pages.
//   atlaspack INDEX.txt PAGE_DIR STEM SIDE LARGEST PICTURE.png...
// Writes PAGE_DIR/STEM-0.png, STEM-1.png, ... (each at most SIDE pixels a side, up to
// atlas::kMaxSide, as small as its pictures allow) and INDEX.txt, one line a packed picture:
//   "NAME PAGE X Y W H OPAQUE VX VY VW VH"
// NAME the picture's file name, PAGE the page's file name, X Y W H where its pixels lie in the
// page (origin top-left), OPAQUE 1 when every one of its pixels is opaque, else 0, and VX VY VW
// VH the box of its pixels that are not clear, in the picture (all 0 when none is).
// Pictures are packed in the order given (the order their scenes first show them, so a page
// holds pictures shown together). Pictures wider or taller than LARGEST pixels stay files of
// their own: a large picture is a texture and a draw of its own anyway, and packing large
// pictures leaves much of a page empty. Around each picture its edge pixels are repeated kExtrude
// pixels outward: linear filtering at the picture's edge then reads what clamping to the edge
// of a texture of its own would, and never a neighbour's pixels. A picture too large for a
// page is left out of the index (the game loads its own file). Older pages of STEM beyond the
// last one written are removed. Outputs are written to temporary files and renamed.
#include "atlas_packer.h"
#include "tool_files.h"

#include <spng.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using tool_files::readFile;
using tool_files::writeFile;

bool decode(const std::vector<unsigned char>& bytes, atlas::Picture& picture) {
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

bool encode(int width, int height, const std::vector<unsigned char>& rgba, std::vector<unsigned char>& out) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx) return false;
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = uint32_t(width);
    header.height = uint32_t(height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    bool ok = spng_set_ihdr(ctx, &header) == 0 &&
              spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;
    if (ok) {
        size_t size = 0;
        int error = 0;
        auto* data = static_cast<unsigned char*>(spng_get_png_buffer(ctx, &size, &error));
        ok = data && error == 0;
        if (ok) out.assign(data, data + size);
        std::free(data);
    }
    spng_ctx_free(ctx);
    return ok;
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv) {
    const int side = argc > 5 ? std::atoi(argv[4]) : 0, largest = argc > 5 ? std::atoi(argv[5]) : 0;
    if (argc < 6 || side <= 0 || side > atlas::kMaxSide || largest <= 0) {
        std::fprintf(stderr, "usage: atlaspack INDEX.txt PAGE_DIR STEM SIDE LARGEST PICTURE.png...\n");
        return 2;
    }
    const std::string indexPath = argv[1], pageDir = argv[2], stem = argv[3];
    std::vector<atlas::Picture> pictures;
    for (int i = 6; i < argc; ++i) {
        atlas::Picture picture;
        picture.name = fileNameOf(argv[i]);
        std::vector<unsigned char> bytes;
        if (!readFile(argv[i], bytes) || !decode(bytes, picture)) {
            std::fprintf(stderr, "atlaspack: cannot read %s\n", argv[i]);
            return 1;
        }
        pictures.push_back(std::move(picture));
    }
    const atlas::Packing packing = atlas::pack(pictures, side, largest);
    std::string index;
    for (size_t page = 0; page < packing.pages.size(); ++page) {
        const std::string pageName = stem + "-" + std::to_string(page) + ".png";
        const atlas::Page& p = packing.pages[page];
        std::vector<unsigned char> png;
        if (!encode(p.width, p.height, atlas::render(p, pictures), png) ||
            !writeFile(pageDir + "/" + pageName, png.data(), png.size())) {
            std::fprintf(stderr, "atlaspack: cannot write %s/%s\n", pageDir.c_str(), pageName.c_str());
            return 1;
        }
        for (const atlas::Placement& at : p.placements) {
            const atlas::Picture& picture = pictures[at.picture];
            const std::array<int, 4> visible = atlas::visibleBox(picture);
            index += picture.name + " " + pageName + " " + std::to_string(at.x) + " " + std::to_string(at.y) +
                     " " + std::to_string(picture.width) + " " + std::to_string(picture.height) + " " +
                     (atlas::isOpaque(picture) ? "1" : "0");
            for (int v : visible) {
                index += ' ';
                index += std::to_string(v);
            }
            index += "\n";
        }
    }
    // Pages of an earlier, larger packing of the same stem.
    for (size_t page = packing.pages.size();; ++page) {
        std::error_code error;
        if (!std::filesystem::remove(pageDir + "/" + stem + "-" + std::to_string(page) + ".png", error))
            break;
    }
    if (!writeFile(indexPath, index.data(), index.size())) {
        std::fprintf(stderr, "atlaspack: cannot write %s\n", indexPath.c_str());
        return 1;
    }
    return 0;
}
