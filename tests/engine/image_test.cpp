// Picture decoding and the texture cache: round trips, broken and oversized files, scale
// of asset and written pictures, reloading rewritten files.

#include "gfx_fixture.h"

#include "engine/sprite.h"

#include <cstdio>
#include <jpeglib.h>

namespace {

using namespace gfxtest;
using engine::Image;

// Builds a single-colour JPEG in memory by writing the same row h times. The default libjpeg error
// handler ends the process on a fatal error, so there is no failure result to check.
std::vector<uint8_t> encodeJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer, libjpeg allocates the output itself and leaves it to the caller to free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that must be set first; the quality setting comes
    // after, or the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int x = 0; x < w; ++x)
        row[size_t(x) * 3] = r, row[size_t(x) * 3 + 1] = g, row[size_t(x) * 3 + 2] = b;
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are final only after jpeg_finish_compress, since the library may move the
    // buffer as it grows.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // Destroying the compressor does not release the memory destination's buffer.
    std::free(buffer);
    return out;
}

// The bitwise CRC-32 that PNG chunks use, starting from all ones and inverted at the end.
uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Subtracting the low bit from zero gives a mask: all ones when the bit is 1, so the
        // polynomial is applied, and 0 when it is 0, so the step is a plain shift.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its integers with the high byte first: 0x01020304 becomes 1, 2, 3, 4.
void putBigEndian(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

// A valid small PNG whose header claims another size (with a correct CRC), so only the size
// check can refuse it.
std::vector<uint8_t> pngClaimingSize(uint32_t w, uint32_t h) {
    const uint8_t pixel[4] = {1, 2, 3, 4};
    std::vector<uint8_t> png = engine::encodePNG(1, 1, pixel, false);
    // Signature (8), IHDR length (4), "IHDR" (4), width, height ... CRC after 13 data bytes.
    putBigEndian(&png[16], w);
    putBigEndian(&png[20], h);
    // The CRC covers the chunk type and its data but not the length: 4 + 13 = 17 bytes from offset
    // 12, which puts the stored CRC at 12 + 17 = 29. It must be computed after both sizes are
    // written.
    putBigEndian(&png[29], crc32(&png[12], 17));
    return png;
}

TEST(ImageTest, PngRoundTripKeepsEveryPixelAndOrientation) {
    const int w = 5, h = 3;
    std::vector<uint8_t> rgba(w * h * 4);
    // Multiplying by 7 gives all 60 bytes different values even after wrapping at 256, so any
    // misplaced byte shows. Alpha varies as well, so colours multiplied by alpha on the way would
    // fail the exact comparison.
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t(i * 7);
    std::vector<uint8_t> png = engine::encodePNG(w, h, rgba.data(), false);
    Image decoded = engine::decodeImage(png.data(), png.size());
    ASSERT_EQ(decoded.width, w);
    ASSERT_EQ(decoded.height, h);
    EXPECT_EQ(decoded.rgba, rgba);

    std::vector<uint8_t> flipped = engine::encodePNG(w, h, rgba.data(), true);
    Image upsideDown = engine::decodePNG(flipped.data(), flipped.size());
    ASSERT_EQ(upsideDown.height, h);
    // With the flip, the first source row must come out as the last decoded row.
    EXPECT_TRUE(std::equal(rgba.begin(), rgba.begin() + w * 4, upsideDown.rgba.end() - w * 4));

    // Opaque RGB rows (the screen's) decode to the same colours with full alpha, flipped too.
    std::vector<uint8_t> rgb, opaque;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgb.insert(rgb.end(), rgba.begin() + std::ptrdiff_t(i), rgba.begin() + std::ptrdiff_t(i + 3));
        opaque.insert(opaque.end(), {rgba[i], rgba[i + 1], rgba[i + 2], 255});
    }
    for (const bool flip : {false, true}) {
        std::vector<uint8_t> fromRgb =
            engine::encodePNG(w, h, rgb.data(), flip, engine::PngCompression::Fast, engine::PngPixels::Rgb);
        Image screen = engine::decodeImage(fromRgb.data(), fromRgb.size());
        ASSERT_EQ(screen.width, w);
        ASSERT_EQ(screen.height, h);
        for (int y = 0; y < h; ++y) {
            // With three rows and the flip on, decoded row 0 is compared with source row 2.
            const int from = flip ? h - 1 - y : y;
            EXPECT_TRUE(std::equal(opaque.begin() + from * w * 4, opaque.begin() + (from + 1) * w * 4,
                                   screen.rgba.begin() + y * w * 4))
                << "row " << y << (flip ? " flipped" : "");
        }
    }
}

TEST(ImageTest, JpegDecodesToOpaqueRgba) {
    std::vector<uint8_t> jpeg = encodeJpeg(16, 8, 200, 40, 40);
    Image image = engine::decodeImage(jpeg.data(), jpeg.size());
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 8);
    // JPEG is lossy, so colours are compared with a tolerance; alpha is not stored in the file and
    // must be exactly 255.
    EXPECT_NEAR(image.rgba[0], 200, 4);
    EXPECT_NEAR(image.rgba[1], 40, 4);
    EXPECT_EQ(image.rgba[3], 255);
}

TEST(ImageTest, CorruptAndTruncatedDataGiveEmptyImages) {
    const uint8_t pixel[4] = {255, 0, 0, 255};
    std::vector<uint8_t> png =
        engine::encodePNG(64, 64, std::vector<uint8_t>(64 * 64 * 4, 200).data(), false);
    std::vector<uint8_t> jpeg = encodeJpeg(64, 64, 10, 200, 10);
    std::vector<uint8_t> pngBadCrc = engine::encodePNG(1, 1, pixel, false);
    // Byte 30 lies inside the header chunk's CRC at 29 to 32, so the header fields themselves stay
    // intact.
    pngBadCrc[30] ^= 0xFF;
    std::vector<uint8_t> jpegGarbage = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x13, 0x37};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The cut at 40 bytes keeps the signature and the whole header chunk, 8 + 25 = 33 bytes, plus
    // 7 bytes of the next chunk.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"png truncated in the middle", {png.begin(), png.begin() + long(png.size() / 2)}},
        {"png truncated after the header", {png.begin(), png.begin() + 40}},
        {"png with a damaged header CRC", pngBadCrc},
        {"jpeg truncated in the middle", {jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)}},
        {"jpeg garbage after the start marker", jpegGarbage},
        {"neither format", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(engine::decodeImage(c.bytes.data(), c.bytes.size()).empty());
    }
    // A null pointer gives an empty image even when the size says there are bytes to read.
    EXPECT_TRUE(engine::decodeImage(nullptr, 10).empty());
}

// Reads a whole picture through the row reader in strips of rowsAtATime; empty on failure.
std::vector<uint8_t> readInStrips(const std::vector<uint8_t>& bytes, int rowsAtATime) {
    engine::ImageRowReader reader;
    if (!reader.open(bytes.data(), bytes.size())) return {};
    const size_t stride = size_t(reader.width()) * 4;
    std::vector<uint8_t> all(stride * size_t(reader.height()));
    for (int y = 0; y < reader.height(); y += rowsAtATime) {
        // The last strip may be shorter: 29 rows in strips of 5 end with a strip of 4.
        const int rows = std::min(rowsAtATime, reader.height() - y);
        if (!reader.readRows(all.data() + stride * size_t(y), rows)) return {};
    }
    // Room for one row of at most 64 pixels. The pictures read to the end here are 37 and 40 wide;
    // a wider one needs a larger buffer.
    uint8_t extra[4 * 64];
    if (reader.readRows(extra, 1)) return {}; // nothing past the last row
    return all;
}

TEST(ImageTest, RowReaderGivesTheWholeDecodesRowsAndFailsOnCorruptData) {
    std::vector<uint8_t> gradient(37 * 29 * 4);
    // The values repeat every 251 bytes while a row is 148 bytes long, so no two of the 29 rows
    // are alike and a skipped or repeated row shows.
    for (size_t i = 0; i < gradient.size(); ++i)
        gradient[i] = uint8_t(i * 7 % 251);
    const std::vector<uint8_t> png = engine::encodePNG(37, 29, gradient.data(), false);
    const std::vector<uint8_t> jpeg = encodeJpeg(40, 23, 30, 160, 220);
    for (const auto* bytes : {&png, &jpeg}) {
        const engine::Image whole = engine::decodeImage(bytes->data(), bytes->size());
        ASSERT_FALSE(whole.empty());
        // One row at a time, a strip that divides neither height (29 and 23), and a strip taller
        // than both pictures, which reads everything at once.
        for (int strip : {1, 5, 64}) {
            SCOPED_TRACE(::testing::Message()
                         << (bytes == &png ? "png" : "jpeg") << " in strips of " << strip);
            EXPECT_EQ(readInStrips(*bytes, strip), whole.rgba);
        }
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> broken = {
        {"png truncated in the middle", {png.begin(), png.begin() + long(png.size() / 2)}},
        {"jpeg truncated in the middle", {jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)}},
        {"png claiming a huge size", pngClaimingSize(20000, 20000)},
        {"neither format", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.name);
        // Failure may come from open or from a later readRows; readInStrips returns empty either
        // way, dropping rows already read.
        EXPECT_TRUE(readInStrips(c.bytes, 4).empty());
    }
}

TEST(ImageTest, OversizedPicturesAreRefusedFromTheirHeader) {
    // The limit is 8192 on each side, inclusive, and a zero side is refused.
    EXPECT_TRUE(engine::isImageSizeAccepted(8192, 8192));
    EXPECT_FALSE(engine::isImageSizeAccepted(8193, 1));
    EXPECT_FALSE(engine::isImageSizeAccepted(1, 8193));
    EXPECT_FALSE(engine::isImageSizeAccepted(0, 5));

    // One case is too wide, one too tall, and the last has a pixel count far beyond 32 bits.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{9000, 1}, {1, 100000}, {0x7FFFFFFF, 0x7FFFFFFF}}) {
        std::vector<uint8_t> png = pngClaimingSize(w, h);
        EXPECT_TRUE(engine::decodePNG(png.data(), png.size()).empty()) << w << " x " << h;
    }
    // This JPEG really is 9000 pixels wide, unlike the PNGs above, whose headers are patched.
    std::vector<uint8_t> wideJpeg = encodeJpeg(9000, 1, 0, 0, 0);
    EXPECT_TRUE(engine::decodeJPEG(wideJpeg.data(), wideJpeg.size()).empty());
}

TEST(ImageTest, AFileTooSmallForTheSizeItClaimsIsRefusedWhilePackedPicturesDecode) {
    // Headers that claim the largest accepted size over a few bytes of data.
    std::vector<uint8_t> png = pngClaimingSize(8192, 8192);
    // 8192 x 8192 passes the size limit, so the refusal must come from the lack of data. The
    // decoded pixels would take 8192 * 8192 * 4 bytes, or 256 MiB.
    EXPECT_TRUE(engine::decodePNG(png.data(), png.size()).empty());
    std::vector<uint8_t> jpeg = encodeJpeg(8192, 16, 9, 9, 9);
    jpeg.resize(jpeg.size() / 4);
    EXPECT_TRUE(engine::decodeJPEG(jpeg.data(), jpeg.size()).empty());
    // Flat pictures pack tightly and still decode.
    std::vector<uint8_t> flat(size_t(2048) * 2048 * 4, 200);
    std::vector<uint8_t> packed = engine::encodePNG(2048, 2048, flat.data(), false);
    // The counterpart to the refusals above: 16 MiB of equal bytes pack very small, so a check of
    // file size against claimed size must leave room for such high ratios.
    EXPECT_EQ(engine::decodePNG(packed.data(), packed.size()).width, 2048) << packed.size() << " bytes";
    std::vector<uint8_t> flatJpeg = encodeJpeg(2048, 2048, 200, 200, 200);
    EXPECT_EQ(engine::decodeJPEG(flatJpeg.data(), flatJpeg.size()).width, 2048)
        << flatJpeg.size() << " bytes";
}

TEST(ImageTest, SavePngWritesACompleteFileOrFails) {
    const uint8_t pixel[4] = {9, 8, 7, 255};
    const std::string path = (std::filesystem::temp_directory_path() / "papercraft-image-test.png").string();
    ASSERT_TRUE(engine::savePNG(path, 1, 1, pixel, false));
    auto bytes = engine::FileUtils::getInstance()->readFileAtPath(path);
    ASSERT_TRUE(bytes);
    // Reading the file back and decoding it shows that savePNG had finished writing when it
    // returned.
    EXPECT_EQ(engine::decodePNG(bytes->data(), bytes->size()).rgba, std::vector<uint8_t>(pixel, pixel + 4));
    std::filesystem::remove(path);
    // Failure is reported by the return value, both for a folder that does not exist and for a
    // zero width.
    EXPECT_FALSE(engine::savePNG("/nonexistent-dir/x.png", 1, 1, pixel, false));
    EXPECT_FALSE(engine::savePNG(path, 0, 1, pixel, false));
}

// ---- the texture cache ----

using TextureCacheTest = GfxTest;

TEST_F(TextureCacheTest, LoadsOncePurgesOnlyUnusedAndKeepsNodesTextures) {
    writeSolidPicture("a.png", 8, 4, kRed);
    writeSolidPicture("b.png", 8, 4, kGreen);
    auto* cache = engine::TextureCache::getInstance();
    engine::Texture2D* a = cache->addImage("a.png");
    ASSERT_NE(a, nullptr);
    // The same pointer means the second call was served from the cache.
    EXPECT_EQ(cache->addImage("a.png"), a);
    EXPECT_EQ(a->getContentSize(), engine::Size(4, 2)); // assets are scale 2
    EXPECT_EQ(a->getPixelsWide(), 8);

    engine::Ref<engine::Sprite> user = engine::Sprite::create("b.png");
    // Nothing but the cache uses a.png, while the sprite held by user keeps b.png in use. The raw
    // pointer a must not be used after this.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("b.png"), nullptr);
    // Unlike the purge above, this empties the cache even of textures in use; the sprite's own
    // hold keeps its texture alive.
    cache->removeAllTextures();
    EXPECT_EQ(cache->cachedTextureCount(), 0u);
    // The sprite still shows its picture.
    ASSERT_NE(user->getTexture(), nullptr);
    user->setPosition(8, 8);
    EXPECT_EQ(pixel(drawToTarget(user.get(), 16, 16), 8, 8), kGreen);

    // A missing file gives null here, not the placeholder.
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
}

TEST_F(TextureCacheTest, BrokenFilesShowThePlaceholderNotCrashes) {
    std::vector<uint8_t> jpeg = encodeJpeg(32, 32, 1, 2, 3);
    // The first third of a JPEG, so decoding begins on real data and runs out.
    writeBytes("cut.jpg", {jpeg.begin(), jpeg.begin() + long(jpeg.size() / 3)});
    writeBytes("huge.png", pngClaimingSize(20000, 20000));
    writeBytes("zero.png", {});
    for (const char* name : {"cut.jpg", "huge.png", "zero.png"}) {
        SCOPED_TRACE(name);
        engine::Sprite* sprite = engine::Sprite::create(name);
        ASSERT_NE(sprite, nullptr);
        // The cache reports the failure as null, and the sprite turns that into the shared
        // placeholder, so callers of addImage have to check for null themselves.
        EXPECT_EQ(engine::TextureCache::getInstance()->addImage(name), nullptr);
        EXPECT_EQ(sprite->getTexture(), engine::TextureCache::getInstance()->placeholder());
    }
}

TEST_F(TextureCacheTest, FullPathLoadsShowTheFileAsItIsNow) {
    const std::string path = files->getWritablePath() + "ClipName.png";
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    ASSERT_TRUE(engine::savePNG(path, 1, 1, red, false));
    engine::Sprite* first = engine::Sprite::createWithFullPath(path);
    // The file is rewritten under the same path while the first sprite is alive, so a texture
    // looked up by path alone would be out of date for the second sprite.
    ASSERT_TRUE(engine::savePNG(path, 1, 1, blue, false));
    engine::Sprite* second = engine::Sprite::createWithFullPath(path);
    // Each picture is a single pixel; scaled by 8 and placed at (4, 4), it covers the sampled
    // point of the 8 x 8 target.
    first->setScale(8);
    second->setScale(8);
    first->setPosition(4, 4);
    second->setPosition(4, 4);
    // Drawn after the rewrite, the first sprite must still be red: the second load may not change
    // the texture the first one holds.
    EXPECT_EQ(pixel(drawToTarget(first, 8, 8), 4, 4), kRed);
    EXPECT_EQ(pixel(drawToTarget(second, 8, 8), 4, 4), kBlue);
    EXPECT_EQ(second->getContentSize(), engine::Size(1, 1)); // written files are scale 1
}

} // namespace
