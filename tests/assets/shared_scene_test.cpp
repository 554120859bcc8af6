// A scene of the shared assets (not the game): the table, the home button, the hint hand and
// arrow, level 1's panel and dot, the font, the bursts and ribbons, and every shared sound.
// Each must load from the built asset folder; the frame is written for a look at it.

#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace engine;

// Starts the engine without a window, fills one layer with pictures, a label and particle systems,
// and runs it as the current scene. The sounds are then played and looked up in the audio engine's
// records, and half a second of frames passes before the screen is captured. The view, the asset
// root and the search paths have to be set up first, because everything after them is created by
// bare file name.
TEST(assetsSharedScene, EverySharedPictureSoundParticleAndFontLoads) {
    // The final 0 keeps a driver already set in the environment. Both must be set before the view
    // is made, since SDL reads them when it starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ViewOptions options;
    options.headless = true;
    std::unique_ptr<GLView> view = GLView::create(options);
    ASSERT_NE(view, nullptr);
    view->setDesignResolutionSize(1136, 640);
    Director* director = Director::getInstance();
    director->setOpenGLView(view.get());
    FileUtils* files = FileUtils::getInstance();
    files->setAssetRoot(PAPERCRAFT_ASSET_DIR);
    files->addSearchPath("fonts");
    files->addSearchPath("images");
    std::filesystem::path data = std::filesystem::temp_directory_path() / "papercraft-shared-scene";
    files->setWritablePath(data.string());

    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    struct Placed {
        const char* picture;
        Vec2 position;
        float rotation;
    };
    const Placed pictures[] = {
        {"View2_BG.jpg", {568, 320}, 0},
        {"View1_MainPanel.png", {117, 259}, 0},
        {"View1_MainPanelBox.png", {117, 426}, 0},
        {"Menu.png", {1052, 474}, 0},
        {"View1_Dot.png", {600, 300}, 0},
        {"View1_Dot.png", {680, 300}, 0},
        {"hand.png", {600, 300}, 45},
        {"ArrowHint.png", {680, 300}, 0},
    };
    for (const Placed& p : pictures) {
        Sprite* s = Sprite::create(p.picture);
        ASSERT_NE(s->getTexture(), nullptr) << p.picture;
        s->setPosition(p.position);
        s->setRotation(p.rotation);
        layer->addChild(s, 1);
    }
    Label* label = Label::createWithTTF("Papercraft", "COPRGTB.TTF", 45);
    EXPECT_GT(label->getContentSize().width, 100) << "the font renders";
    label->setPosition(568, 560);
    layer->addChild(label, 2);
    for (const char* plist : {"ToolCompleteNew.plist", "Ribin1.plist", "Ribin2.plist", "Ribin3.plist"}) {
        ParticleSystem* particles = ParticleSystem::create(plist);
        ASSERT_NE(particles, nullptr) << plist;
        // The burst sits inside the 1136 by 640 design area; the ribbons start at its left edge,
        // 128 units beyond its height.
        particles->setPosition(std::string(plist) == "ToolCompleteNew.plist" ? Vec2(800, 300) : Vec2(0, 768));
        layer->addChild(particles, 3);
    }
    director->runWithScene(scene);

    AudioEngine* audio = AudioEngine::getInstance();
    // Empties the list so that the count below covers just these plays.
    audio->clearRecords();
    const char* sounds[] = {"Tap Button.mp3",     "particle1.mp3",      "ParticalSound3.mp3",
                            "appriciation_0.mp3", "appriciation_1.mp3", "appriciation_2.mp3",
                            "appriciation_3.mp3", "appriciation_4.mp3", "appriciation_5.mp3"};
    for (const char* sound : sounds)
        audio->playEffect(sound);
    // Without this count, a sound that left no record would slip past the loop below.
    ASSERT_EQ(audio->records().size(), std::size(sounds));
    for (const SoundRecord& r : audio->records())
        EXPECT_TRUE(r.found) << r.file;

    // 30 frames of 1/60 s give the particles half a second to spread before the capture.
    for (int i = 0; i < 30; ++i)
        director->mainLoop(1.f / 60);
    // The picture lands beside the asset folder: a root of "out/assets" gives
    // "out/shared_scene.png".
    std::filesystem::path shot =
        std::filesystem::path(PAPERCRAFT_ASSET_DIR).parent_path() / "shared_scene.png";
    EXPECT_TRUE(captureScreen(shot.string()));
    // The director goes first, while the view it was given still exists; the view is freed when
    // the test returns.
    Director::destroyInstance();
    AudioEngine::getInstance()->end();
}

} // namespace
