// The texture loader: pictures decoded in the background reach the cache exactly as addImage
// would load them, addImage never waits for nothing or decodes twice, broken files fall back
// to addImage's own handling, uploads keep to their budget, and PNG files written in the
// background are complete for every reader and shown from memory meanwhile.

#include "engine/sprite.h"
#include "engine/texture_loader.h"
#include "tests/engine/gfx_fixture.h"

#include <chrono>
#include <thread>

namespace {

// "p3.png" for ("p", 3), built without `"literal" + std::string`, which GCC 12's Release
// build warns about wrongly (-Wrestrict).
std::string pictureName(const char* prefix, int i) {
    std::string name(prefix);
    name += std::to_string(i);
    name += ".png";
    return name;
}

using namespace gfxtest;

class TextureLoaderTest : public GfxTest {
  protected:
    void TearDown() override {
        engine::TextureLoader::destroyInstance();
        GfxTest::TearDown();
    }
    engine::TextureLoader* loader() { return engine::TextureLoader::getInstance(); }
    engine::TextureCache* cache() { return engine::TextureCache::getInstance(); }

    // Runs frame uploads until nothing is pending (the workers finish meanwhile).
    void uploadEverything() {
        for (int i = 0; i < 2000 && loader()->pendingCount() > 0; ++i) {
            loader()->uploadSome();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(loader()->pendingCount(), 0u);
    }
};

TEST_F(TextureLoaderTest, PreloadedPicturesAreWhatAddImageWouldHaveLoaded) {
    // A half-transparent picture (premultiplied on the worker) and an opaque JPEG-like one.
    writeSolidPicture("half.png", 8, 4, {200, 100, 50, 128});
    writeSolidPicture("solid.png", 6, 6, kBlue);
    writeSolidPicture("direct-half.png", 8, 4, {200, 100, 50, 128});
    loader()->preload({"half.png", "solid.png", "missing.png"});
    uploadEverything();

    struct Case {
        const char* name;
        bool opaque;
    };
    for (Case c : {Case{"half.png", false}, Case{"solid.png", true}}) {
        SCOPED_TRACE(c.name);
        engine::Texture2D* preloaded = cache()->getTextureForKey(c.name);
        ASSERT_NE(preloaded, nullptr) << "not in the cache before anyone asked for it";
        EXPECT_EQ(cache()->addImage(c.name), preloaded);
        EXPECT_EQ(preloaded->isOpaque(), c.opaque);
        EXPECT_EQ(preloaded->getContentScale(), engine::kAssetContentScale);
    }
    // Drawn, the preloaded picture matches the same file loaded by addImage itself.
    engine::Sprite* viaLoader = engine::Sprite::create("half.png");
    engine::Sprite* direct = engine::Sprite::create("direct-half.png");
    viaLoader->setPosition(2, 1);
    direct->setPosition(2, 1);
    EXPECT_EQ(pixel(drawToTarget(viaLoader, 4, 2), 2, 1), pixel(drawToTarget(direct, 4, 2), 2, 1));

    engine::TextureLoader::Counts counts = loader()->counts();
    EXPECT_EQ(counts.queued, 2u); // a name no search path finds is left to addImage
    EXPECT_EQ(counts.tookNow, 0u);
    EXPECT_EQ(loader()->missedNames(), std::vector<std::string>{"direct-half.png"});
}

TEST_F(TextureLoaderTest, AddImageTakesOverPicturesStillQueuedOrDecodingAndNeverDecodesTwice) {
    constexpr int kPictures = 24;
    std::vector<std::string> names;
    for (int i = 0; i < kPictures; ++i) {
        names.push_back(pictureName("p", i));
        writeSolidPicture(names.back(), 256, 256, {i * 10, 0, 0, 255});
    }
    loader()->preload(names);
    // Asked for at once, in reverse: the last ones are still queued, some are being decoded.
    for (int i = kPictures - 1; i >= 0; --i) {
        engine::Texture2D* texture = cache()->addImage(names[size_t(i)]);
        ASSERT_NE(texture, nullptr) << names[size_t(i)];
        EXPECT_EQ(texture->getPixelsWide(), 256);
    }
    uploadEverything();
    engine::TextureLoader::Counts counts = loader()->counts();
    EXPECT_GT(counts.tookNow, 0u);
    EXPECT_EQ(counts.tookNow + counts.uploaded, unsigned(kPictures)) << "a picture was handled twice";
    EXPECT_EQ(counts.missed, 0u);
    EXPECT_EQ(cache()->cachedTextureCount(), size_t(kPictures));
}

// Pictures loaded ahead stop at the byte limit; each one a scene takes makes room for the next,
// so all of them come in the end without a decode on the main thread.
TEST_F(TextureLoaderTest, LoadingAheadStopsAtTheLimitAndGoesOnAsScenesTakePictures) {
    constexpr int kPictures = 12, kSide = 32;
    constexpr size_t kBytes = size_t(kSide) * kSide * 4;
    std::vector<std::string> names;
    for (int i = 0; i < kPictures; ++i) {
        names.push_back(pictureName("ahead", i));
        writeSolidPicture(names.back(), kSide, kSide, kGreen);
    }
    loader()->setAheadLimitBytes(2 * kBytes);
    loader()->preload(names);
    auto loaded = [&] {
        int count = 0;
        for (const std::string& name : names)
            count += cache()->getTextureForKey(name) != nullptr;
        return count;
    };
    for (int i = 0; i < 200; ++i) {
        loader()->uploadSome();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A worker starts a picture only once every one in hand has counted its size, so four
    // workers do not each start one on the same room: exactly the limit's two, not up to five.
    EXPECT_EQ(loaded(), 2);
    EXPECT_EQ(loader()->aheadBytes(), 2 * kBytes);

    std::vector<engine::Ref<engine::Sprite>> taken;
    for (int i = 0; i < 4000 && taken.size() < size_t(kPictures); ++i) {
        for (const std::string& name : names)
            if (engine::Texture2D* texture = cache()->getTextureForKey(name); texture && texture->isAwaited())
                taken.push_back(engine::Ref<engine::Sprite>(engine::Sprite::create(name)));
        loader()->uploadSome();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(taken.size(), size_t(kPictures));
    EXPECT_EQ(loader()->counts().tookNow, 0u);
    EXPECT_EQ(loader()->aheadBytes(), 0u);
}

// A scene that leaves lets go of what it named ahead but the next scene's pictures, so those
// get the room; whether a scene's pictures are in can be asked without waiting.
TEST_F(TextureLoaderTest, LeavingLetsGoOfWhatWasNamedAheadButTheNextScenesPictures) {
    constexpr int kSide = 32;
    constexpr size_t kBytes = size_t(kSide) * kSide * 4;
    const char* const old[] = {"old0.png", "old1.png", "old2.png"};
    const char* const next[] = {"next0.png", "next1.png"};
    for (const char* name : old)
        writeSolidPicture(name, kSide, kSide, kGreen);
    for (const char* name : next)
        writeSolidPicture(name, kSide, kSide, kBlue);
    loader()->setAheadLimitBytes(3 * kBytes);
    loader()->preload(std::vector<std::string>(std::begin(old), std::end(old)));
    uploadEverything();
    EXPECT_TRUE(loader()->hasLoaded(old));
    loader()->preload(std::vector<std::string>(std::begin(next), std::end(next)));
    for (int i = 0; i < 100; ++i) {
        loader()->uploadSome();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(loader()->hasLoaded(next)) << "the room is held by the old scene's pictures";

    loader()->letGoAheadBut(next);
    uploadEverything();
    EXPECT_TRUE(loader()->hasLoaded(next));
    EXPECT_TRUE(loader()->hasLoaded(next, true));
    for (const char* name : old)
        EXPECT_EQ(cache()->getTextureForKey(name), nullptr) << name << " let go";
    EXPECT_TRUE(loader()->hasLoaded(old)) << "nothing of theirs is queued";
    EXPECT_FALSE(loader()->hasLoaded(old, true)) << "but they are not in the cache";
}

TEST_F(TextureLoaderTest, BrokenPicturesAreLeftToAddImageWhichShowsThePlaceholder) {
    writeBytes("cut.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0});
    writeBytes("zero.png", {});
    loader()->preload({"cut.png", "zero.png"});
    uploadEverything();
    for (const char* name : {"cut.png", "zero.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cache()->getTextureForKey(name), nullptr);
        engine::Sprite* sprite = engine::Sprite::create(name);
        EXPECT_EQ(sprite->getTexture(), cache()->placeholder());
    }
}

TEST_F(TextureLoaderTest, AFrameUploadsOnePictureWhenTheBudgetIsSpent) {
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        names.push_back(pictureName("b", i));
        writeSolidPicture(names.back(), 64, 64, kGreen);
    }
    loader()->setUploadBudgetMs(0);
    loader()->preload(names);
    unsigned before = 0, frames = 0;
    for (int i = 0; i < 4000 && loader()->pendingCount() > 0; ++i) {
        loader()->uploadSome();
        unsigned now = loader()->counts().uploaded;
        EXPECT_LE(now - before, 1u);
        frames += now > before;
        before = now;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(frames, 6u);
}

TEST_F(TextureLoaderTest, APhotoWrittenInTheBackgroundIsCompleteForReadersAndShownFromMemory) {
    engine::RenderTexture* photo = makeTarget(64, 32);
    photo->beginWithClear(1, 0.5f, 0, 0.5f);
    photo->end();
    const std::vector<uint8_t> expected = photo->readPixels();
    ASSERT_TRUE(photo->saveToFileInBackground("ClipName.png"));
    const std::string path = files->getWritablePath() + "ClipName.png";

    // Shown from memory, the render texture's own picture.
    engine::Ref<engine::Texture2D> shown = cache()->addImageFullPath(path);
    EXPECT_EQ(shown.get(), photo->getTexture());
    // Every reader through FileUtils sees the whole file.
    EXPECT_TRUE(files->isWritableFileExist("ClipName.png"));
    auto bytes = files->readWritableFile("ClipName.png");
    ASSERT_TRUE(bytes);
    engine::Image image = engine::decodePNG(bytes->data(), bytes->size());
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.rgba, expected);
    EXPECT_TRUE(loader()->waitForWrite(path));
    EXPECT_EQ(files->listWritableFiles(), std::vector<std::string>{"ClipName.png"});

    // Rewritten by someone else: the file on disk shows, not the old photo.
    const uint8_t blue[4] = {0, 0, 255, 255};
    ASSERT_TRUE(engine::savePNG(path, 1, 1, blue, false));
    engine::Ref<engine::Texture2D> reread = cache()->addImageFullPath(path);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getPixelsWide(), 1);
}

TEST_F(TextureLoaderTest, ShutdownFinishesPendingWritesAndDropsQueuedDecodes) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back(pictureName("q", i));
        writeSolidPicture(names.back(), 128, 128, kRed);
    }
    loader()->preload(names);
    std::vector<uint8_t> rgba(size_t(512) * 512 * 4, 200);
    const std::string path = files->getWritablePath() + "late.png";
    loader()->savePNGInBackground(path, 512, 512, rgba, false, nullptr);
    engine::TextureLoader::destroyInstance();
    EXPECT_EQ(engine::TextureLoader::peekInstance(), nullptr);
    auto bytes = files->readFileAtPath(path);
    ASSERT_TRUE(bytes) << "the write was lost at shutdown";
    EXPECT_EQ(engine::decodePNG(bytes->data(), bytes->size()).width, 512);
    // Pictures never uploaded are simply loaded again when asked for.
    EXPECT_NE(cache()->addImage(names.back()), nullptr);
}

} // namespace
