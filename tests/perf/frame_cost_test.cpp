// What a frame costs, counted where the game pays it: heap allocations through
// Director::mainLoop (idle, with frame hooks, with a finger moving), draw calls and the area a
// frame fills on the screen (an empty render texture fills nothing, a picture hidden under an
// opaque full-screen one is not filled), and the dump's frame figures.

#include "engine/automation.h"
#include "engine/events.h"
#include "engine/gradient_layer.h"
#include "engine/platform/gl.h"
#include "engine/render_texture.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "tests/engine/gfx_fixture.h"
#include "tests/perf/allocations.h"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <functional>

using perftest::allocations;

namespace {

using gfxtest::Rgba;

class FrameCostTest : public gfxtest::GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        director = engine::Director::getInstance();
        director->setFixedStep(true);
        director->setScreenDrawing(true);
    }
    void TearDown() override {
        engine::Director::destroyInstance();
        GfxTest::TearDown();
    }

    // A scene with a layer, returned with the layer.
    engine::Layer* runScene() {
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* layer = engine::Layer::create();
        scene->addChild(layer);
        director->runWithScene(scene);
        director->mainLoop(1.f / 60);
        return layer;
    }

    // A texture of one colour, 1136 x 640 pixels at scale 1 (the whole design area).
    engine::Ref<engine::Texture2D> fullScreenTexture(uint8_t alpha) {
        std::vector<uint8_t> rgba(size_t(1136) * 640 * 4);
        for (size_t i = 0; i < rgba.size(); i += 4)
            rgba[i] = uint8_t(40 * alpha / 255), rgba[i + 1] = uint8_t(90 * alpha / 255), rgba[i + 2] = 0,
            rgba[i + 3] = alpha;
        auto texture = engine::makeRef<engine::Texture2D>();
        EXPECT_TRUE(texture->initWithPremultipliedData(1136, 640, rgba.data(), 1));
        return texture;
    }

    long allocationsOver(int frames, const std::function<void(int)>& beforeFrame = {}) {
        const long before = allocations.load();
        for (int i = 0; i < frames; ++i) {
            if (beforeFrame) beforeFrame(i);
            director->mainLoop(1.f / 60);
        }
        return allocations.load() - before;
    }

    engine::Director* director = nullptr;
};

TEST_F(FrameCostTest, SteadyFramesAllocateNothingIdleWithHooksAndWithAFingerMoving) {
    engine::Layer* layer = runScene();
    auto texture = fullScreenTexture(255);
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture.get());
    sprite->setPosition(568, 320);
    layer->addChild(sprite);
    int hookCalls = 0;
    director->addFrameHook([&hookCalls](float) { ++hookCalls; });
    const int removed = director->addFrameHook([](float) {});
    director->removeFrameHook(removed);
    int moves = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchMoved = [&moves](engine::Touch*, engine::Event*) { ++moves; };
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, layer);
    engine::GLView* view = director->getOpenGLView();

    allocationsOver(10); // warm up: buffers reach their working size
    EXPECT_EQ(allocationsOver(60), 0) << "idle frames";
    EXPECT_GE(hookCalls, 70);

    view->handleTouchBegin({100, 100});
    allocationsOver(10, [&](int i) { view->handleTouchMove({100.f + i, 100}); });
    EXPECT_EQ(allocationsOver(60,
                              [&](int i) {
                                  view->handleTouchMove({200.f + i, 120});
                              }),
              0)
        << "frames with a finger moving";
    EXPECT_EQ(moves, 70);
    view->handleTouchEnd({300, 120});
    EXPECT_EQ(director->getRenderer()->drawCallsLastFrame(), 1u);
}

TEST_F(FrameCostTest, HooksAddedOrRemovedByAHookTakeEffectSafely) {
    runScene();
    std::vector<std::string> calls;
    int second = 0;
    int first = director->addFrameHook([&](float) {
        calls.push_back("first");
        director->removeFrameHook(second);
        director->addFrameHook([&](float) { calls.push_back("added"); });
    });
    second = director->addFrameHook([&](float) { calls.push_back("second"); });
    director->mainLoop(1.f / 60);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}))
        << "removed this frame: not called; added: next frame";
    calls.clear();
    director->removeFrameHook(first);
    director->mainLoop(1.f / 60);
    EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
}

TEST_F(FrameCostTest, AnEmptyRenderTextureFillsNothingUntilSomethingIsDrawnIntoIt) {
    engine::Layer* layer = runScene();
    engine::RenderTexture* canvas = engine::RenderTexture::create(1136, 640, true);
    canvas->setPosition(568, 320);
    layer->addChild(canvas);
    engine::Renderer* r = director->getRenderer();
    director->mainLoop(1.f / 60);
    EXPECT_TRUE(canvas->isEmpty());
    EXPECT_EQ(r->drawCallsLastFrame(), 0u);
    EXPECT_DOUBLE_EQ(r->coveredAreaLastFrame(), 0);

    // Drawn into: shown, over the whole screen.
    auto texture = fullScreenTexture(255);
    engine::Sprite* stamp = engine::Sprite::createWithTexture(texture.get());
    stamp->setPosition(568, 320);
    canvas->begin();
    canvas->drawNode(stamp);
    canvas->end();
    director->mainLoop(1.f / 60);
    EXPECT_FALSE(canvas->isEmpty());
    EXPECT_EQ(r->drawCallsLastFrame(), 2u)
        << "the draw into the texture, counted with the next frame, and the texture";
    EXPECT_NEAR(r->coveredAreaLastFrame(), 1.0, 1e-6);

    // Cleared to a colour it shows; cleared to transparent it is empty again.
    canvas->clear(1, 0, 0, 0.5f);
    EXPECT_FALSE(canvas->isEmpty());
    canvas->beginWithClear(0, 0, 0, 0);
    canvas->end();
    EXPECT_TRUE(canvas->isEmpty());
    // Other children of an empty render texture still draw.
    engine::Sprite* child = engine::Sprite::createWithTexture(texture.get());
    child->setScale(0.5f);
    canvas->addChild(child);
    director->mainLoop(1.f / 60);
    EXPECT_EQ(r->drawCallsLastFrame(), 1u);
    // A quarter-screen picture centred on the screen's bottom-left corner: a quarter of it is on
    // the screen.
    EXPECT_NEAR(r->coveredAreaLastFrame(), 0.0625, 1e-6);
}

// What the screen shows, read back after drawing the running scene (not presented, so the
// back buffer still holds it).
std::vector<uint8_t> screenPixels(engine::Director* director) {
    engine::Renderer* r = director->getRenderer();
    r->beginFrame(director->getOpenGLView()->getDrawableSize(), director->getWinSize());
    director->getRunningScene()->visit(*r, engine::Affine::identity(), 1.f);
    r->endFrame();
    std::vector<uint8_t> pixels(size_t(1136) * 640 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1136, 640, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST_F(FrameCostTest, WhatAnOpaqueFullScreenPictureHidesIsNotFilledAndTheScreenIsUnchanged) {
    engine::Layer* layer = runScene();
    engine::Renderer* r = director->getRenderer();
    auto opaque = fullScreenTexture(255);
    auto* gradient = engine::LayerGradient::create({255, 255, 255, 255}, {0, 0, 0, 255});
    layer->addChild(gradient, -1);
    engine::Sprite* table = engine::Sprite::createWithTexture(opaque.get());
    table->setPosition(568, 320);
    layer->addChild(table, 0);
    auto small = fullScreenTexture(255);
    engine::Sprite* piece = engine::Sprite::createWithTexture(small.get());
    piece->setScale(0.25f);
    piece->setPosition(300, 300);
    piece->setColor({255, 0, 0});
    layer->addChild(piece, 1);

    const std::vector<uint8_t> withGradient = screenPixels(director);
    EXPECT_EQ(r->hiddenDrawsLastFrame(), 1u);
    EXPECT_NEAR(r->coveredAreaLastFrame(), 1.0 + 1.0 / 16, 1e-6);
    gradient->setVisible(false);
    EXPECT_EQ(screenPixels(director), withGradient) << "the hidden gradient changed what the screen shows";
    gradient->setVisible(true);

    // Cases that must still draw what is behind: translucent, not covering, turned, clipped.
    struct Case {
        const char* what;
        std::function<void()> change, undo;
    };
    auto translucent = fullScreenTexture(254);
    const Case cases[] = {
        {"a picture with translucent pixels", [&] { table->setTexture(translucent.get()); },
         [&] { table->setTexture(opaque.get()); }},
        {"a faded picture", [&] { table->setOpacity(250); }, [&] { table->setOpacity(255); }},
        {"a picture one point short", [&] { table->setPositionX(569); }, [&] { table->setPositionX(568); }},
        {"a turned picture", [&] { table->setRotation(1); }, [&] { table->setRotation(0); }},
    };
    for (const Case& c : cases) {
        c.change();
        screenPixels(director);
        EXPECT_EQ(r->hiddenDrawsLastFrame(), 0u) << c.what;
        c.undo();
    }
}

// A texture of one straight colour, w x h pixels.
engine::Ref<engine::Texture2D> plainTexture(int w, int h, Rgba c) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = uint8_t(c.r), rgba[i + 1] = uint8_t(c.g), rgba[i + 2] = uint8_t(c.b),
        rgba[i + 3] = uint8_t(c.a);
    auto texture = engine::makeRef<engine::Texture2D>();
    EXPECT_TRUE(texture->initWithPremultipliedData(w, h, rgba.data(), 1));
    return texture;
}

// A batch that fills the screen is not widened to more texture units (each may be read at
// every pixel): the next texture starts a batch, and small pictures share one. Batches waiting
// to be drawn are still dropped under an opaque picture over the whole screen.
TEST_F(FrameCostTest, AScreenWideBatchStaysOnOneUnitAndWaitingBatchesCanStillBeHidden) {
    engine::Layer* layer = runScene();
    engine::Renderer* r = director->getRenderer();
    if (r->textureUnits() < 4) GTEST_SKIP() << "needs 4 texture units";
    auto table = fullScreenTexture(255);
    engine::Sprite* back = engine::Sprite::createWithTexture(table.get());
    back->setPosition(568, 320);
    layer->addChild(back, 0);
    const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    std::vector<engine::Ref<engine::Texture2D>> small;
    for (int i = 0; i < 3; ++i) {
        small.push_back(plainTexture(40, 40, colours[i]));
        engine::Sprite* s = engine::Sprite::createWithTexture(small.back().get());
        s->setPosition(100.f + 100 * i, 100);
        layer->addChild(s, 1);
    }
    const std::vector<uint8_t> shown = screenPixels(director);
    EXPECT_EQ(r->drawCallsLastFrame(), 2u) << "the table alone, then the three small pictures";
    for (int i = 0; i < 3; ++i) {
        const uint8_t* p = &shown[(size_t(100) * 1136 + 100 + 100 * i) * 4];
        EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}),
                  (std::array<int, 3>{colours[i].r, colours[i].g, colours[i].b}));
    }
    const uint8_t* t = &shown[(size_t(300) * 1136 + 700) * 4];
    EXPECT_EQ((std::array<int, 3>{t[0], t[1], t[2]}), (std::array<int, 3>{40, 90, 0}));

    // A large picture does not join a batch whose shader reads four units, though the batch
    // has room for its texture: it starts one of its own.
    auto glassTexture = plainTexture(500, 300, {60, 30, 0, 128});
    engine::Sprite* glass = engine::Sprite::createWithTexture(glassTexture.get());
    glass->setPosition(850, 480);
    layer->addChild(glass, 1);
    screenPixels(director);
    EXPECT_EQ(r->drawCallsLastFrame(), 3u) << "the table, the three small pictures, the large one";

    auto cover = plainTexture(1136, 640, {10, 20, 30, 255});
    engine::Sprite* over = engine::Sprite::createWithTexture(cover.get());
    over->setPosition(568, 320);
    layer->addChild(over, 2);
    screenPixels(director);
    EXPECT_EQ(r->hiddenDrawsLastFrame(), 5u);
    EXPECT_NEAR(r->coveredAreaLastFrame(), 1.0, 1e-6);
    EXPECT_EQ(r->drawCallsLastFrame(), 1u);
}

// A fade darkens the scene it shows as a black rectangle over it would, without filling the
// screen once more.
TEST_F(FrameCostTest, AFadeDarkensTheSceneAsABlackRectangleWouldWithoutAnotherFill) {
    engine::Layer* layer = runScene();
    engine::Renderer* r = director->getRenderer();
    auto table = fullScreenTexture(255);
    engine::Sprite* back = engine::Sprite::createWithTexture(table.get());
    back->setPosition(568, 320);
    layer->addChild(back);
    auto half = plainTexture(200, 200, {100, 50, 200, 128}); // premultiplied, half covering
    engine::Sprite* glass = engine::Sprite::createWithTexture(half.get());
    glass->setPosition(300, 300);
    layer->addChild(glass);
    const std::vector<uint8_t> before = screenPixels(director);
    const double area = r->coveredAreaLastFrame();

    engine::Scene* next = engine::Scene::create();
    director->replaceScene(engine::TransitionFade::create(1.0f, next));
    for (int i = 0; i < 16; ++i) // a quarter of the fade: half way to black
        director->mainLoop(1.f / 60);
    ASSERT_TRUE(director->isTransitioning());
    const std::vector<uint8_t> faded = screenPixels(director);
    EXPECT_NEAR(r->coveredAreaLastFrame(), area, 1e-6);
    auto* fade = dynamic_cast<engine::TransitionFade*>(director->getRunningScene());
    ASSERT_NE(fade, nullptr);
    const float shade = 1.f - fade->progress() * 2.f;
    ASSERT_GT(shade, 0.3f);
    ASSERT_LT(shade, 0.7f);
    for (auto [x, y] : {std::pair{700, 300}, std::pair{300, 300}}) {
        const size_t at = (size_t(y) * 1136 + x) * 4;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(faded[at + c], before[at + c] * shade, 2.0)
                << "at " << x << "," << y << " channel " << c;
    }
    EXPECT_EQ(r->windowShade(), 1.f) << "the shade ends with the fade's drawing";
}

// A render texture made opaque (a snapshot of the table) hides the table below it, but for
// where a brush has erased it since; a small drawing in one fills only its own part.
TEST_F(FrameCostTest, RenderTexturesFillWhatWasDrawnAndAnOpaqueOneHidesAllButItsErasedPart) {
    engine::Layer* layer = runScene();
    engine::Renderer* r = director->getRenderer();
    auto opaque = fullScreenTexture(255);
    engine::Sprite* table = engine::Sprite::createWithTexture(opaque.get());
    table->setPosition(568, 320);
    layer->addChild(table, 0);
    engine::RenderTexture* canvas = engine::RenderTexture::create(1136, 640);
    canvas->setPosition(568, 320);
    layer->addChild(canvas, 1);

    // A 100 x 100 stamp: only its box (and a filter margin) is drawn of the canvas.
    canvas->begin();
    r->drawColorRect(engine::Affine::identity(), engine::Rect(500, 300, 100, 100), {1, 0, 0, 1});
    canvas->end();
    const std::vector<uint8_t> stamped = screenPixels(director);
    EXPECT_NEAR(r->coveredAreaLastFrame(), 1.0 + 104.0 * 104 / (1136 * 640), 1e-3);
    EXPECT_EQ(stamped[(size_t(350) * 1136 + 550) * 4], 255) << "the stamp shows";

    // Covered with an opaque colour: the table is hidden.
    canvas->begin();
    r->drawColorRect(engine::Affine::identity(), engine::Rect(0, 0, 1136, 640), {0, 0, 1, 1});
    canvas->end();
    screenPixels(director);
    EXPECT_EQ(r->hiddenDrawsLastFrame(), 1u);
    EXPECT_NEAR(r->coveredAreaLastFrame(), 1.0, 1e-6);

    // Erased in 50 x 50 points: the table shows there, drawn there alone.
    std::vector<uint8_t> brushPixels(size_t(50) * 50 * 4, 255);
    auto brushTexture = engine::makeRef<engine::Texture2D>();
    ASSERT_TRUE(brushTexture->initWithPremultipliedData(50, 50, brushPixels.data(), 1));
    engine::Sprite* brush = engine::Sprite::createWithTexture(brushTexture.get());
    brush->setBlendFunc(engine::BlendFunc::erase());
    brush->setPosition(200, 200);
    canvas->begin();
    canvas->drawNode(brush);
    canvas->end();
    const std::vector<uint8_t> erased = screenPixels(director);
    EXPECT_GT(r->coveredAreaLastFrame(), 1.0 + 2500.0 / (1136 * 640));
    EXPECT_LT(r->coveredAreaLastFrame(), 1.0 + 70.0 * 70 / (1136 * 640));
    auto at = [&](const std::vector<uint8_t>& pixels, int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * 1136 + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(erased, 200, 200), (std::array<int, 3>{40, 90, 0})) << "the table shows through";
    EXPECT_EQ(at(erased, 300, 300), (std::array<int, 3>{0, 0, 255})) << "the canvas covers the rest";
    EXPECT_EQ(at(erased, 223, 200), (std::array<int, 3>{40, 90, 0})) << "inside the erased part's edge";
    EXPECT_EQ(at(erased, 227, 200), (std::array<int, 3>{0, 0, 255})) << "outside it";
}

TEST_F(FrameCostTest, TheDumpGivesTheLastFramesDrawCallsAndAreaAndTheirPeaks) {
    engine::Layer* layer = runScene();
    auto texture = fullScreenTexture(255);
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture.get());
    sprite->setPosition(568, 320);
    sprite->setScale(0.5f);
    layer->addChild(sprite);
    auto* driver = engine::AutomationDriver::getInstance();
    const std::string out = (root / "out").string();
    // A screenshot draws one frame of 1 draw call over a quarter screen; the dump shows it.
    engine::ScriptResult result =
        driver->runScript("{\"screenshot\": \"a.png\"}\n{\"dump\": \"a.json\"}\n", out, "frames");
    ASSERT_EQ(result.status, 0) << result.message;
    nlohmann::json dump = nlohmann::json::parse(std::ifstream(root / "out" / "a.json"));
    EXPECT_EQ(dump["frame"]["drawCalls"], 1);
    EXPECT_DOUBLE_EQ(dump["frame"]["coveredArea"].get<double>(), 0.25);
    EXPECT_EQ(dump["frame"]["peakDrawCalls"], 1);

    // With every frame drawn the figures follow the frames; peaks keep the largest.
    driver->setDrawEveryFrame(true);
    result = driver->runScript("{\"wait\": 0.05}\n{\"dump\": \"b.json\"}\n", out, "frames");
    layer->removeChild(sprite);
    result = driver->runScript("{\"wait\": 0.05}\n{\"dump\": \"c.json\"}\n", out, "frames");
    driver->setDrawEveryFrame(false);
    ASSERT_EQ(result.status, 0) << result.message;
    dump = nlohmann::json::parse(std::ifstream(root / "out" / "c.json"));
    EXPECT_EQ(dump["frame"]["drawCalls"], 0);
    EXPECT_DOUBLE_EQ(dump["frame"]["coveredArea"].get<double>(), 0);
    EXPECT_EQ(dump["frame"]["peakDrawCalls"], 0) << "peaks count from the start of each script";
    dump = nlohmann::json::parse(std::ifstream(root / "out" / "b.json"));
    EXPECT_EQ(dump["frame"]["drawCalls"], 1);
    EXPECT_DOUBLE_EQ(dump["frame"]["peakCoveredArea"].get<double>(), 0.25);
}

} // namespace
