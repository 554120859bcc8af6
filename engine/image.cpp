/*
 * Turns PNG and JPEG bytes into RGBA8 pixels, whole or in strips, and pixels into PNG bytes. Both
 * ways of decoding follow one order: recognise the signature, read the header, check the claimed
 * size against the limits and against the length of the data, and only then allocate or start
 * decoding. libspng reports failure through return codes, while libjpeg jumps back to a setjmp
 * point, so each function that runs libjpeg has to set its own. ImageRowReader keeps the open
 * decoder in its State between calls and frees it in the destructor.
 */
#include "engine/image.h"

#include "engine/files.h"
#include "engine/log.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>
#include <spng.h>

namespace engine {

namespace {

// Caps on the ancillary chunks a PNG may carry (text, ICC profiles): 1 MiB each, 4 MiB cached.
constexpr size_t kMaxPngChunkBytes = 1u << 20;
// Most pixels one byte of a file can stand for: deflate packs at most 1032 bytes into one,
// and a 1-bit picture has 8 pixels per byte; a flat JPEG needs well over a bit per 8 x 8 block.
// Both bounds are generous, so every real picture passes.
constexpr uint64_t kMaxPngPixelsPerByte = 16384;
constexpr uint64_t kMaxJpegPixelsPerByte = 4096;
constexpr size_t kMaxPngChunkCache = 4u << 20;

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Frees the context on each way out of a function. Copying is off because two holders would free
// the same context twice.
struct SpngContext {
    spng_ctx* ctx;
    explicit SpngContext(int flags) : ctx(spng_ctx_new(flags)) {}
    ~SpngContext() { spng_ctx_free(ctx); }
    SpngContext(const SpngContext&) = delete;
    SpngContext& operator=(const SpngContext&) = delete;
};

// libjpeg reports errors through a callback that must not return: jump back to the decoder.
struct JpegErrorManager {
    // Must stay the first member: libjpeg hands back a pointer to base, and the callbacks cast it
    // to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // Set by jpegEmitMessage while rows are decoded and checked by the decoders afterwards.
    bool truncated;
};

// Lands in the latest setjmp on this manager, which must belong to a function that is still
// running.
void jpegErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

// When data runs out libjpeg only warns, makes up an end marker and carries on, so without the
// flag a cut-off file would look like a success.
void jpegEmitMessage(j_common_ptr info, int level) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    // A warning about data ending early means the picture is incomplete: treat it as corrupt.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) manager->truncated = true;
}

} // namespace

// Compares in 64 bits. A 1000-byte PNG may claim up to 1000 x 16384 = 16,384,000 pixels, so 4000 x
// 4096 just passes and 4096 x 4096 is refused.
bool canHoldPixels(size_t fileBytes, uint64_t width, uint64_t height, uint64_t pixelsPerByte) {
    return uint64_t(fileBytes) * pixelsPerByte >= width * height;
}

// The sides are checked first, so the product cannot overflow. 8192 x 8192 is 67,108,864, exactly
// kMaxImagePixels, so the largest square still passes.
bool isImageSizeAccepted(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

Image decodePNG(const uint8_t* data, size_t size) {
    Image image;
    if (!data || size < sizeof kPngSignature) return image;
    SpngContext png(0);
    if (!png.ctx) return image;
    // A checksum mismatch in a critical or an ancillary chunk makes decoding fail instead of being
    // passed over.
    spng_set_crc_action(png.ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    spng_set_chunk_limits(png.ctx, kMaxPngChunkBytes, kMaxPngChunkCache);
    // The spng calls return 0 on success, so any other value leads to the empty image.
    if (spng_set_image_limits(png.ctx, kMaxImageSide, kMaxImageSide)) return image;
    if (spng_set_png_buffer(png.ctx, data, size)) return image;
    spng_ihdr header{};
    if (spng_get_ihdr(png.ctx, &header)) return image;
    if (!isImageSizeAccepted(header.width, header.height)) return image;
    // A file far too small for the size it claims is refused before anything is allocated.
    if (!canHoldPixels(size, header.width, header.height, kMaxPngPixelsPerByte)) return image;
    size_t bytes = 0;
    if (spng_decoded_image_size(png.ctx, SPNG_FMT_RGBA8, &bytes)) return image;
    // The buffer size must agree with the header, for example 300 x 200 x 4 = 240,000 bytes,
    // because users of the image compute row offsets from width and height.
    if (bytes != uint64_t(header.width) * header.height * 4) return image;
    std::vector<uint8_t> pixels(bytes);
    // SPNG_DECODE_TRNS turns the file's transparency chunk into alpha values; without it a
    // transparent colour would come out opaque.
    if (spng_decode_image(png.ctx, pixels.data(), bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) return image;
    // Filled in only after decoding succeeded, so the earlier returns hand back an empty image.
    image.width = int(header.width);
    image.height = int(header.height);
    image.rgba = std::move(pixels);
    return image;
}

Image decodeJPEG(const uint8_t* data, size_t size) {
    Image image;
    if (!data || size < 4) return image;
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    // The error manager goes in before jpeg_create_decompress, because creating the decoder can
    // already report an error.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.emit_message = jpegEmitMessage;
    std::vector<uint8_t> pixels;
    // Returns 0 when first reached and 1 after jpegErrorExit, so this block is the shared failure
    // path for the libjpeg calls below.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return Image{};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        !isImageSizeAccepted(info.image_width, info.image_height) ||
        !canHoldPixels(size, info.image_width, info.image_height, kMaxJpegPixelsPerByte)) {
        jpeg_destroy_decompress(&info);
        return image;
    }
    // Has to be chosen after the header is read, which sets defaults, and before decompression
    // starts. libjpeg-turbo fills the fourth byte with 255.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return image;
    }
    const size_t stride = size_t(info.output_width) * 4;
    pixels.resize(stride * info.output_height);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and selects the next
    // row in the buffer.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    const bool truncated = errors.truncated;
    image.width = int(info.output_width);
    image.height = int(info.output_height);
    jpeg_destroy_decompress(&info);
    // image already has its width and height by now, so a fresh empty one is returned instead.
    if (truncated) return Image{};
    image.rgba = std::move(pixels);
    return image;
}

Image decodeImage(const uint8_t* data, size_t size) {
    if (!data) return {};
    // The length is tested first, so memcmp does not read past a short buffer.
    if (size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0)
        return decodePNG(data, size);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return decodeJPEG(data, size);
    return {};
}

// ---- row reader ----

struct ImageRowReader::State {
    // None stands for a reader not yet opened and for one whose readRows failed on bad data; in
    // both cases further reads return false.
    enum class Kind { None, Png, Jpeg, Whole } kind = Kind::None;
    spng_ctx* png = nullptr;
    jpeg_decompress_struct jpeg{};
    JpegErrorManager jpegErrors{};
    // Tells the destructor that jpeg has been created and needs destroying.
    bool jpegStarted = false;
    bool opaqueFormat = false; // a PNG without alpha or a transparent colour
    Image whole;               // an interlaced PNG, decoded on open

    ~State() {
        if (png) spng_ctx_free(png);
        if (jpegStarted) jpeg_destroy_decompress(&jpeg);
    }
};

ImageRowReader::ImageRowReader() : state_(new State) {}

// An interlaced PNG (Whole) gives false even when it has no alpha, so false means "not known to be
// opaque".
bool ImageRowReader::isOpaqueByFormat() const {
    return state_->kind == State::Kind::Jpeg || (state_->kind == State::Kind::Png && state_->opaqueFormat);
}

ImageRowReader::~ImageRowReader() {
    delete state_;
}

bool ImageRowReader::open(const uint8_t* data, size_t size) {
    // A reader that has opened one picture refuses a second.
    if (!data || state_->kind != State::Kind::None) return false;
    if (size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0) {
        spng_ctx* ctx = spng_ctx_new(0);
        if (!ctx) return false;
        // Stored before the checks, so the destructor frees the context after any early return.
        state_->png = ctx;
        spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
        spng_set_chunk_limits(ctx, kMaxPngChunkBytes, kMaxPngChunkCache);
        spng_ihdr header{};
        if (spng_set_image_limits(ctx, kMaxImageSide, kMaxImageSide) ||
            spng_set_png_buffer(ctx, data, size) || spng_get_ihdr(ctx, &header) ||
            !isImageSizeAccepted(header.width, header.height) ||
            !canHoldPixels(size, header.width, header.height, kMaxPngPixelsPerByte))
            return false;
        if (header.interlace_method != SPNG_INTERLACE_NONE) {
            // decodePNG runs its own context over the same data; the one opened above is used no
            // further.
            state_->whole = decodePNG(data, size);
            if (state_->whole.empty()) return false;
            state_->kind = State::Kind::Whole;
        } else {
            size_t bytes = 0;
            if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &bytes) ||
                bytes != uint64_t(header.width) * header.height * 4)
                return false;
            // With no buffer and the progressive flag this only prepares decoding. The rows are
            // pulled from data later by readRows, which is why data must outlive the reader.
            if (spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8,
                                  SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
                return false;
            state_->kind = State::Kind::Png;
            // Colour or grey without alpha and without a transparent colour (the chunks before
            // the pixels have been read by now).
            spng_trns trns{};
            // A non-zero result from spng_get_trns means there is no transparency chunk. Palette
            // pictures are not counted as opaque, whatever their palette holds.
            state_->opaqueFormat = (header.color_type == SPNG_COLOR_TYPE_TRUECOLOR ||
                                    header.color_type == SPNG_COLOR_TYPE_GRAYSCALE) &&
                                   spng_get_trns(ctx, &trns) != 0;
        }
        width_ = int(header.width);
        height_ = int(header.height);
        return true;
    }
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        jpeg_decompress_struct& info = state_->jpeg;
        info.err = jpeg_std_error(&state_->jpegErrors.base);
        state_->jpegErrors.base.error_exit = jpegErrorExit;
        state_->jpegErrors.base.emit_message = jpegEmitMessage;
        // This jump point is valid only while open() runs; readRows sets a new one.
        if (setjmp(state_->jpegErrors.jump)) return false; // the destructor tidies up
        jpeg_create_decompress(&info);
        state_->jpegStarted = true;
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
            !isImageSizeAccepted(info.image_width, info.image_height) ||
            !canHoldPixels(size, info.image_width, info.image_height, kMaxJpegPixelsPerByte))
            return false;
        info.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&info);
        if (info.output_components != 4) return false;
        width_ = int(info.output_width);
        height_ = int(info.output_height);
        state_->kind = State::Kind::Jpeg;
        return true;
    }
    return false;
}

bool ImageRowReader::readRows(uint8_t* out, int count) {
    // Before a successful open height_ is 0, so any request fails here. With 100 rows and strips
    // of 32, the fourth strip must ask for 4: 96 + 32 exceeds 100 and is refused without moving
    // on.
    if (!out || count <= 0 || nextRow_ + count > height_) return false;
    const size_t stride = size_t(width_) * 4;
    switch (state_->kind) {
    case State::Kind::Whole:
        std::memcpy(out, state_->whole.rgba.data() + stride * size_t(nextRow_), stride * size_t(count));
        break;
    case State::Kind::Png:
        for (int i = 0; i < count; ++i) {
            // In a picture of 100 rows SPNG_EOI is accepted only for row 99; earlier it means the
            // image ended too soon.
            const int error = spng_decode_row(state_->png, out + stride * size_t(i), stride);
            // The last row reports the end of the image.
            if (error != 0 && !(error == SPNG_EOI && nextRow_ + i == height_ - 1)) {
                state_->kind = State::Kind::None;
                return false;
            }
        }
        break;
    case State::Kind::Jpeg: {
        jpeg_decompress_struct& info = state_->jpeg;
        // The jump point from open() refers to a call that has returned, so it must be set again
        // before libjpeg runs.
        if (setjmp(state_->jpegErrors.jump)) {
            state_->kind = State::Kind::None;
            return false;
        }
        for (int i = 0; i < count; ++i) {
            JSAMPROW row = out + stride * size_t(i);
            if (jpeg_read_scanlines(&info, &row, 1) != 1) {
                state_->kind = State::Kind::None;
                return false;
            }
        }
        // Rows made up after the data ended look like normal ones, so the flag is checked once the
        // strip is done. out has been written to by then and must not be used.
        if (state_->jpegErrors.truncated) {
            state_->kind = State::Kind::None;
            return false;
        }
        break;
    }
    case State::Kind::None:
        return false;
    }
    // Reached only when the whole strip was delivered.
    nextRow_ += count;
    return true;
}

namespace {
// The encoder's output goes straight into the vector: no second buffer of the whole file.
int appendPngBytes(spng_ctx*, void* user, void* data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(user);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + length);
    return 0;
}
} // namespace

std::vector<uint8_t> encodePNG(int width, int height, const uint8_t* pixels, bool flipVertically,
                               PngCompression compression, PngPixels format) {
    std::vector<uint8_t> out;
    // Negative sides become 0, which isImageSizeAccepted refuses.
    if (!pixels || !isImageSizeAccepted(uint64_t(width > 0 ? width : 0), uint64_t(height > 0 ? height : 0)))
        return out;
    // Rows are tightly packed: a width of 1920 takes 5760 bytes as Rgb and 7680 as Rgba.
    const size_t stride = size_t(width) * (format == PngPixels::Rgb ? 3 : 4);
    SpngContext png(SPNG_CTX_ENCODER);
    if (!png.ctx) return out;
    // Pictures compress to a fraction of their pixels: start there rather than at nothing.
    out.reserve(stride * size_t(height) / 4 + 1024);
    // From here on out may hold part of a file, so failures return a new empty vector rather than
    // out.
    if (spng_set_png_stream(png.ctx, appendPngBytes, &out)) return {};
    if (compression == PngCompression::Fast) {
        spng_set_option(png.ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
        spng_set_option(png.ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
    }
    spng_ihdr header{};
    header.width = uint32_t(width);
    header.height = uint32_t(height);
    header.bit_depth = 8;
    header.color_type =
        format == PngPixels::Rgb ? SPNG_COLOR_TYPE_TRUECOLOR : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (spng_set_ihdr(png.ctx, &header)) return {};
    int error = 0;
    if (flipVertically) {
        // Starts the encoder without pixels so that rows can be fed in reverse order. The finalize
        // flag makes it write the end of the file after the last row.
        error = spng_encode_image(png.ctx, nullptr, 0, SPNG_FMT_PNG,
                                  SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
        for (int y = height - 1; !error && y >= 0; --y) {
            error = spng_encode_row(png.ctx, pixels + stride * size_t(y), stride);
            // The encoder answers the final row with SPNG_EOI, which is success here; any other
            // non-zero code ends the loop.
            if (error == SPNG_EOI) error = 0;
        }
    } else {
        error =
            spng_encode_image(png.ctx, pixels, stride * size_t(height), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    }
    if (error) return {};
    return out;
}

bool savePNG(const std::string& path, int width, int height, const uint8_t* pixels, bool flipVertically,
             PngCompression compression, PngPixels format) {
    std::vector<uint8_t> bytes = encodePNG(width, height, pixels, flipVertically, compression, format);
    // Refused sizes, null pixels and encoder errors all arrive as an empty vector.
    if (bytes.empty()) {
        logError("savePNG: cannot encode a %d x %d picture for %s", width, height, path.c_str());
        return false;
    }
    return FileUtils::getInstance()->writeFileAtomically(path, bytes);
}

} // namespace engine
