// Every built picture's size is known before it loads: a sprite made to load its picture later
// has at once the size, and so the box and the touch tests, that loading the picture gives, in
// both picture sets.

#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;
namespace fs = std::filesystem;

std::vector<std::string> builtPictureNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(PAPERCRAFT_ASSET_DIR) / "images")) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".png" || ext == ".jpg")) names.push_back(name);
    }
    return names;
}

TEST(assetsPictureSizes, AreKnownBeforeThePictureLoadsAtBothScales) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ViewOptions options;
    options.headless = true;
    std::unique_ptr<GLView> view = GLView::create(options);
    ASSERT_NE(view, nullptr);
    Director::getInstance()->setOpenGLView(view.get());
    FileUtils* files = FileUtils::getInstance();
    files->setAssetRoot(PAPERCRAFT_ASSET_DIR);
    files->addSearchPath("images");
    files->setWritablePath((fs::temp_directory_path() / "papercraft-picture-sizes").string());
    const std::vector<std::string> names = builtPictureNames();
    ASSERT_GT(names.size(), 100u);

    TextureCache* cache = TextureCache::getInstance();
    for (const Size screen : {Size(1136, 640), Size(2048, 1536)}) {
        cache->choosePictureScale(screen);
        cache->removeAllTextures();
        const float scale = cache->pictureScale();
        for (const std::string& name : names) {
            Ref<Sprite> later(Sprite::createUnloaded(name));
            ASSERT_EQ(later->getTexture(), nullptr) << name << " loaded at once";
            ASSERT_TRUE(later->hasLetPictureGo()) << name;
            const Size before = later->getContentSize();
            later->bringPictureBack();
            ASSERT_NE(later->getTexture(), nullptr) << name;
            const Size loaded = later->getTexture()->getContentSize();
            EXPECT_EQ(before, loaded) << name << " at scale " << scale;
            EXPECT_EQ(later->getContentSize(), loaded) << name;
            EXPECT_EQ(Ref<Sprite>(Sprite::create(name))->getContentSize(), loaded) << name;
            cache->removeUnusedTextures();
        }
    }
    // A missing picture shows its placeholder at once, as Sprite::create does.
    Ref<Sprite> missing(Sprite::createUnloaded("no-such-picture.png"));
    EXPECT_NE(missing->getTexture(), nullptr);
    EXPECT_FALSE(missing->hasLetPictureGo());
    Director::destroyInstance();
}

} // namespace
