// The headless view, whole frames through the director, screenshots.

#include "gfx_fixture.h"

#include "engine/gradient_layer.h"
#include "engine/particles.h"
#include "engine/scene.h"

#include <fstream>

namespace {

using namespace gfxtest;

class ViewTest : public GfxTest {
  protected:
    // The running scene is released first and the base fixture's teardown runs last, so the nodes
    // go while whatever the base fixture provides still stands.
    void TearDown() override {
        engine::Director::destroyInstance(); // drops the running scene
        GfxTest::TearDown();
    }
};

TEST_F(ViewTest, HeadlessViewHasTheAskedSize) {
    engine::GLView* view = sharedView();
    EXPECT_TRUE(view->isHeadless());
    EXPECT_EQ(view->getFrameSize(), engine::Size(1136, 640));
    EXPECT_EQ(view->getDrawableSize(), engine::Size(1136, 640));
    view->pollEvents(); // nothing pending; must not block or crash
}

TEST_F(ViewTest, CaptureScreenWritesTheDrawnSceneAtFrameSize) {
    engine::Scene* scene = engine::Scene::create();
    // Two halves of 568 fill the frame's width of 1136: red covers columns 0 to 567, and blue,
    // moved by its position, covers 568 to 1135.
    auto* left = engine::LayerColor::create({255, 0, 0, 255}, 568, 640);
    auto* right = engine::LayerColor::create({0, 0, 255, 255}, 568, 640);
    right->setPosition(568, 0);
    scene->addChild(left);
    scene->addChild(right);
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(scene);
    director->mainLoop(1.f / 60); // a frame is drawn and swapped before the capture
    const std::string path = (root / "data" / "shot.png").string();
    ASSERT_TRUE(engine::captureScreen(path));
    auto bytes = files->readFileAtPath(path);
    ASSERT_TRUE(bytes);
    engine::Image image = engine::decodePNG(bytes->data(), bytes->size());
    ASSERT_EQ(image.width, 1136);
    ASSERT_EQ(image.height, 640);
    // Pixels are packed row by row, four bytes each, so (10, 10) starts at byte (10 * 1136 + 10) *
    // 4 = 45480.
    auto at = [&](int x, int y) {
        const uint8_t* p = &image.rgba[(size_t(y) * 1136 + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(10, 10), kRed);
    EXPECT_EQ(at(1120, 630), kBlue);
    // A lower bound, which holds even if both layers go out in a single call.
    EXPECT_GE(renderer->drawCallsLastFrame(), 1u);
}

TEST_F(ViewTest, AutoRemovingParticlesLeaveTheRunningScene) {
    writeSolidPicture("spark.png", 4, 4, kWhite);
    // The stream is a temporary, closed at the end of this statement, so the whole plist is on
    // disk before create reads it.
    std::ofstream(root / "assets" / "pop.plist")
        << "<plist><dict><key>textureFileName</key><string>spark.png</string>"
           "<key>maxParticles</key><integer>5</integer><key>duration</key><real>0.05</real>"
           "<key>particleLifespan</key><real>0.2</real><key>startParticleSize</key><real>8</real>"
           "<key>startColorAlpha</key><real>1</real></dict></plist>";
    engine::Scene* scene = engine::Scene::create();
    engine::ParticleSystem* pop = engine::ParticleSystem::create("pop.plist");
    ASSERT_NE(pop, nullptr);
    pop->setAutoRemoveOnFinish(true);
    scene->addChild(pop, 5);
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(scene);
    director->mainLoop(1.f / 60);
    // One frame is about 0.017 s, well inside the 0.05 s of emission, so the system must still be
    // a child here.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    // Thirty frames make 0.5 s. The last particle is born by about 0.05 s and lives 0.2 s, so all
    // are gone after roughly 0.25 s.
    for (int i = 0; i < 30; ++i)
        director->mainLoop(1.f / 60);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

} // namespace
