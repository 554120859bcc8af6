// Pixel tests of sprites, layers, batching and clipping, drawn into render textures.

#include "gfx_fixture.h"

#include "engine/gradient_layer.h"
#include "engine/platform/gl.h"
#include "engine/sprite.h"
#include "engine/texture_loader.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace gfxtest;
using engine::Sprite;
using engine::Vec2;

// A 40 x 20 pixel picture (20 x 10 points at scale 2): left half red, right half green, with
// a blue mark in its top-left 10 x 5 pixels, so position, turns and flips are all visible.
class SpriteTest : public GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        writePicture("marked.png", 40, 20, [](int x, int y) {
            if (x < 10 && y < 5) return kBlue;
            return x < 20 ? kRed : kGreen;
        });
    }
};

TEST_F(SpriteTest, ContentSizeIsPictureSizeInPointsAndAnchorIsCentre) {
    Sprite* sprite = Sprite::create("marked.png");
    EXPECT_EQ(sprite->getContentSize(), engine::Size(20, 10));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->pictureName(), "marked.png");
    EXPECT_EQ(sprite->className(), "Sprite");
}

struct PlacementCase {
    const char* name;
    std::function<void(Sprite*)> setUp;
    std::vector<std::pair<Vec2, Rgba>> expected; // render-texture pixel -> colour
};

TEST_F(SpriteTest, PlacementFollowsAnchorScaleRotationTurnsAndFlips) {
    // The sprite sits at (32, 32) unless a case moves it; at scale 1 it covers x 22..42, y 27..37.
    const std::vector<PlacementCase> cases = {
        {"plain",
         [](Sprite*) {},
         {{{25, 32}, kRed}, {{39, 32}, kGreen}, {{24, 36}, kBlue}, {{24, 28}, kRed}, {{20, 32}, kClear}}},
        {"anchor bottom-left",
         [](Sprite* s) {
             s->setAnchorPoint({0, 0});
             s->setPosition(10, 10);
         },
         {{{12, 12}, kRed}, {{28, 12}, kGreen}, {{12, 19}, kBlue}, {{9, 12}, kClear}, {{31, 12}, kClear}}},
        {"scale 2",
         [](Sprite* s) { s->setScale(2); },
         {{{14, 24}, kRed}, {{50, 24}, kGreen}, {{14, 41}, kBlue}, {{11, 32}, kClear}}},
        {"rotation 90 clockwise",
         [](Sprite* s) { s->setRotation(90); },
         {{{32, 40}, kRed}, {{32, 24}, kGreen}, {{36, 41}, kBlue}, {{25, 32}, kClear}}},
        {"flipped x",
         [](Sprite* s) { s->setFlippedX(true); },
         {{{25, 32}, kGreen}, {{39, 32}, kRed}, {{40, 36}, kBlue}}},
        {"flipped y",
         [](Sprite* s) { s->setFlippedY(true); },
         {{{24, 28}, kBlue}, {{24, 36}, kRed}, {{39, 32}, kGreen}}},
        {"turned 180 about y mirrors left and right",
         [](Sprite* s) { s->setTurnY(180); },
         {{{25, 32}, kGreen}, {{39, 32}, kRed}}},
        {"turned 60 about x halves the height",
         [](Sprite* s) { s->setTurnX(60); },
         {{{25, 32}, kRed}, {{25, 36}, kClear}, {{25, 28}, kClear}, {{39, 33}, kGreen}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Sprite::create("marked.png");
        sprite->setPosition(32, 32);
        c.setUp(sprite);
        engine::RenderTexture* rt = drawToTarget(sprite);
        for (const auto& [point, colour] : c.expected)
            EXPECT_EQ(pixel(rt, int(point.x), int(point.y)), colour) << "at " << point.x << ", " << point.y;
    }
}

TEST_F(SpriteTest, OpacityAndTintBlendPremultiplied) {
    writeSolidPicture("white.png", 8, 8, kWhite);
    writeSolidPicture("half-red.png", 8, 8, {255, 0, 0, 128});

    // Half-opaque red over opaque blue: red and blue mix half and half, fully opaque.
    engine::RenderTexture* rt = makeTarget(16, 16);
    Sprite* faded = Sprite::create("white.png");
    faded->setColor({255, 0, 0});
    faded->setOpacity(128);
    faded->setPosition(8, 8);
    rt->beginWithClear(0, 0, 1, 1);
    rt->drawNode(faded);
    rt->end();
    EXPECT_TRUE(near(pixel(rt, 8, 8), {128, 0, 127, 255})) << pixel(rt, 8, 8);

    // A half-transparent picture onto transparent: stored premultiplied, alpha 128, not 64.
    Sprite* translucent = Sprite::create("half-red.png");
    translucent->setPosition(8, 8);
    engine::RenderTexture* clear = drawToTarget(translucent, 16, 16);
    EXPECT_TRUE(near(pixel(clear, 8, 8), {128, 0, 0, 128})) << pixel(clear, 8, 8);

    // Opacity 0 draws nothing at all.
    faded->setOpacity(0);
    EXPECT_EQ(pixel(drawToTarget(faded, 16, 16), 8, 8), kClear);
}

// Large pictures from files without transparency (the backgrounds) are kept at 16 bits a pixel,
// whether the cache loads them or the loader decodes them ahead; the dither keeps each block's
// colour where it was. Smaller pictures and files with an alpha channel stay RGBA8.
TEST_F(SpriteTest, LargeOpaquePicturesAreKeptAtSixteenBitsAndShowTheirColours) {
    constexpr int kSide = 1024;
    auto paint = [](int x, int y) { return Rgba{x * 255 / (kSide - 1), y * 255 / (kSide - 1), 100, 255}; };
    auto writeOpaque = [&](const std::string& name, int side) {
        std::vector<uint8_t> rgb;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const Rgba c = paint(x, y);
                rgb.insert(rgb.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
            }
        writeBytes(name, engine::encodePNG(side, side, rgb.data(), false, engine::PngCompression::Fast,
                                           engine::PngPixels::Rgb));
    };
    writeOpaque("backdrop.png", kSide);
    writeOpaque("ahead.png", kSide);
    writeOpaque("small.png", 512);
    // Every pixel opaque, but in a file that could hold transparency.
    writePicture("alpha.png", kSide, kSide, paint);
    engine::TextureLoader::getInstance()->preload(std::vector<std::string>{"ahead.png"});
    engine::TextureLoader::getInstance()->finishAll();
    struct Case {
        const char* picture;
        bool compact;
    };
    for (const Case c : {Case{"backdrop.png", true}, Case{"ahead.png", true}, Case{"small.png", false},
                         Case{"alpha.png", false}}) {
        const size_t before = engine::Texture2D::totals().bytes;
        engine::Ref<Sprite> sprite(Sprite::create(c.picture));
        const engine::Texture2D* texture = sprite->getTexture();
        ASSERT_NE(texture, nullptr) << c.picture;
        EXPECT_EQ(texture->isCompact(), c.compact) << c.picture;
        const size_t pixels = size_t(texture->getPixelsWide()) * texture->getPixelsHigh();
        EXPECT_EQ(texture->byteSize(), pixels * (c.compact ? 2 : 4)) << c.picture;
        if (std::string(c.picture) != "ahead.png") {
            EXPECT_EQ(engine::Texture2D::totals().bytes - before, texture->byteSize()) << c.picture;
        }
        if (!c.compact) continue;
        // 64 x 64 points of the picture's middle, one pixel a point (two texels): each pixel
        // within a 5:6:5 step of the source, each 8 x 8 block's mean within one level of it.
        sprite->setAnchorPoint({0.5f, 0.5f});
        sprite->setPosition(32, 32);
        engine::RenderTexture* rt = drawToTarget(sprite.get(), 64, 64);
        for (int by = 0; by < 64; by += 8)
            for (int bx = 0; bx < 64; bx += 8) {
                double drawn[3] = {}, source[3] = {};
                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x) {
                        const Rgba got = pixel(rt, x, y);
                        // Render-texture rows run up; picture rows run down, two texels a point.
                        const Rgba want = paint(kSide / 2 - 64 + 2 * x + 1, kSide / 2 + 64 - 2 * y - 1);
                        ASSERT_TRUE(near(got, want, 9))
                            << c.picture << " at " << x << ", " << y << ": " << got;
                        drawn[0] += got.r, drawn[1] += got.g, drawn[2] += got.b;
                        source[0] += want.r, source[1] += want.g, source[2] += want.b;
                    }
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(drawn[k] / 64, source[k] / 64, 1.5)
                        << c.picture << " block " << bx << ", " << by;
            }
    }
}

TEST_F(SpriteTest, MissingOrBrokenPicturesShowAPlaceholderThatCanBeTapped) {
    writeBytes("not-a-picture.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3, 4, 5});
    for (const char* name : {"does-not-exist.png", "not-a-picture.png"}) {
        SCOPED_TRACE(name);
        Sprite* sprite = Sprite::create(name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_NE(sprite->getTexture(), nullptr);
        EXPECT_EQ(sprite->getContentSize(), engine::Size(96, 96)) << "big enough for a finger";
        EXPECT_EQ(sprite->pictureName(), name);
        sprite->setPosition(32, 32);
        engine::RenderTexture* rt = drawToTarget(sprite);
        EXPECT_EQ(pixel(rt, 32, 32).a, 255) << "it is drawn";
    }
    // A sprite made without a picture stays empty.
    EXPECT_EQ(Sprite::create("")->getContentSize(), engine::Size(0, 0));
}

TEST_F(SpriteTest, ChangingThePictureChangesTheContentSize) {
    writeSolidPicture("big.png", 60, 40, kWhite);
    Sprite* sprite = Sprite::create("marked.png");
    sprite->setTexture("big.png");
    EXPECT_EQ(sprite->getContentSize(), engine::Size(30, 20));
    EXPECT_EQ(sprite->pictureName(), "big.png");
    sprite->setTextureRect(engine::Rect(0, 0, 10, 5));
    EXPECT_EQ(sprite->getContentSize(), engine::Size(10, 5));
}

TEST_F(SpriteTest, TextureRectShowsThePartOfThePicture) {
    Sprite* sprite = Sprite::create("marked.png");
    sprite->setTextureRect(engine::Rect(10, 0, 10, 10)); // the right half: green
    sprite->setPosition(32, 32);
    engine::RenderTexture* rt = drawToTarget(sprite);
    EXPECT_EQ(pixel(rt, 28, 32), kGreen);
    EXPECT_EQ(pixel(rt, 36, 32), kGreen);
    EXPECT_EQ(pixel(rt, 26, 32), kClear);
}

// Draw calls of one frame on the window with root's tree.
unsigned windowDrawCalls(engine::Renderer* renderer, engine::Node* root) {
    renderer->beginFrame({1136, 640}, {1136, 640});
    root->visit(*renderer, engine::Affine::identity(), 1.f);
    renderer->endFrame();
    return renderer->drawCallsLastFrame();
}

TEST_F(SpriteTest, TexturesInterleavedInDrawingOrderShareOneBatch) {
    const Rgba colours[4] = {kRed, kGreen, kBlue, {255, 255, 0, 255}};
    for (int t = 0; t < 4; ++t)
        writeSolidPicture("solid" + std::to_string(t) + ".png", 8, 8, colours[t]);
    engine::Node* root = engine::Node::create();
    for (int i = 0; i < 12; ++i) {
        Sprite* s = Sprite::create("solid" + std::to_string(i % 4) + ".png");
        s->setPosition(2.f + 5.f * float(i), 10);
        root->addChild(s); // every neighbour in drawing order has another texture
    }
    windowDrawCalls(renderer, root); // draws made outside frames (earlier tests) count toward the next frame
    EXPECT_EQ(windowDrawCalls(renderer, root), 1u);

    // Each sprite shows its own texture (one pixel column of each, away from the edges).
    engine::RenderTexture* rt = drawToTarget(root);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(pixel(rt, 2 + 5 * i, 10), colours[i % 4]) << "sprite " << i;

    // A blend that is not the usual one breaks the batch both ways.
    static_cast<Sprite*>(root->getChildren()[5])->setBlendFunc(engine::BlendFunc::disable());
    windowDrawCalls(renderer, root);
    EXPECT_EQ(windowDrawCalls(renderer, root), 3u);
}

TEST_F(SpriteTest, ABatchBreaksOnlyWhenItNeedsMoreTexturesThanTheUnits) {
    const int units = renderer->textureUnits();
    ASSERT_GE(units, 1);
    engine::Node* root = engine::Node::create();
    for (int i = 0; i <= units; ++i) {
        const std::string name = "unit" + std::to_string(i) + ".png";
        writeSolidPicture(name, 4, 4, {uint8_t(i * 20), 0, 0, 255});
        root->addChild(Sprite::create(name));
    }
    windowDrawCalls(renderer, root);
    EXPECT_EQ(windowDrawCalls(renderer, root), 2u) << units + 1 << " textures over " << units << " units";
    root->getChildren().back()->setVisible(false);
    EXPECT_EQ(windowDrawCalls(renderer, root), 1u);
}

// Many opaque quads in a batch are drawn first, by texture, under a depth test; every pixel
// must still come out as drawing each sprite in turn gives (here: each in a batch of its own).
TEST_F(SpriteTest, OpaqueSpritesDrawnAheadLeaveEveryPixelAsDrawingInOrder) {
    for (int t = 0; t < 4; ++t)
        writePicture("opaque" + std::to_string(t) + ".png", 12, 12, [t](int x, int y) {
            return Rgba{40 * t + 10 * x, 200 - 15 * y, 60 * t, 255};
        });
    writePicture("soft.png", 12, 12, [](int x, int y) { return Rgba{250, 200, 20 * y, 20 * x + 10}; });
    engine::Node* root = engine::Node::create();
    for (int i = 0; i < 700; ++i) {
        const bool soft = i % 7 == 3;
        Sprite* s = Sprite::create(soft ? "soft.png" : "opaque" + std::to_string(i % 4) + ".png");
        s->setPosition(float((i * 37) % 230), float((i * 53) % 150));
        s->setRotation(float((i * 29) % 360));
        s->setScale(0.7f + float(i % 5) * 0.4f);
        if (i % 11 == 0) s->setColor({255, 120, 60}); // tinted, still opaque
        if (i % 13 == 0) s->setOpacity(128);          // not opaque: stays in order
        if (i % 17 == 0) s->setBlendFunc(engine::BlendFunc::additive());
        if (i % 19 == 0) s->setBlendFunc(engine::BlendFunc::erase());
        root->addChild(s, i % 3 == 0 ? -i : i); // drawing order differs from insertion
    }
    auto windowPixels = [] {
        std::vector<uint8_t> pixels(size_t(240) * 160 * 4);
        glReadPixels(0, 0, 240, 160, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    windowDrawCalls(renderer, root);
    const unsigned calls = windowDrawCalls(renderer, root);
    EXPECT_GT(calls, 1u) << "the opaque sprites were not drawn ahead";
    EXPECT_LE(calls, unsigned(renderer->textureUnits()) + 1);
    const std::vector<uint8_t> batched = windowPixels();

    renderer->beginFrame({1136, 640}, {1136, 640});
    root->sortChildren();
    for (engine::Node* child : root->getChildren()) {
        child->visit(*renderer, engine::Affine::identity(), 1.f);
        renderer->flush();
    }
    renderer->endFrame();
    const std::vector<uint8_t> inOrder = windowPixels();
    size_t differing = 0, firstDiffering = 0;
    for (size_t i = 0; i < inOrder.size(); i += 4)
        if (!std::equal(&inOrder[i], &inOrder[i] + 3, &batched[i]) && differing++ == 0)
            firstDiffering = i / 4;
    EXPECT_EQ(differing, 0u) << "first at x " << firstDiffering % 240 << ", y " << firstDiffering / 240;
}

// The opaque middle of a large picture drawn over much else is drawn ahead under a depth
// test, so nothing before it is filled there; every pixel must still come out as drawing each
// node in turn gives. The panel has soft, rounded edges; it is tinted, turned and scaled, and
// sprites lie partly under it and over it.
TEST_F(SpriteTest, APanelsOpaqueMiddleHidesWhatIsUnderItAndLeavesEveryPixelAsDrawingInOrder) {
    writePicture("veil.png", 16, 16, [](int x, int y) { return Rgba{20 * x, 200, 15 * y, 90 + 8 * x}; });
    writePicture("panel.png", 300, 280, [](int x, int y) {
        const int dx = std::max({0, 40 - x, x - 259}), dy = std::max({0, 40 - y, y - 239});
        const int d = dx * dx + dy * dy; // rounded corners, a soft rim
        const int alpha = d >= 1600 ? 0 : d > 900 ? 255 * (1600 - d) / 700 : 255;
        return Rgba{x * 255 / 299, y * 255 / 279, 128, alpha};
    });
    writePicture("spot.png", 20, 20, [](int x, int y) { return Rgba{250, 10 * x, 10 * y, 200}; });
    engine::Node* root = engine::Node::create();
    Sprite* veil = Sprite::create("veil.png");
    veil->setScale(160, 90); // the whole window, translucent (the pictures are at 2x)
    veil->setPosition(568, 320);
    root->addChild(veil);
    auto spot = [root](float x, float y, float scale) {
        Sprite* s = Sprite::create("spot.png");
        s->setPosition(x, y);
        s->setScale(scale);
        root->addChild(s);
    };
    spot(420, 300, 6); // partly under the panel
    spot(700, 200, 3);
    Sprite* panel = Sprite::create("panel.png");
    panel->setPosition(560, 330);
    panel->setRotation(8);
    panel->setScale(2.6f);
    panel->setColor({255, 230, 200});
    root->addChild(panel);
    spot(600, 360, 2); // over the panel's middle
    spot(760, 470, 4); // over its rim

    auto windowPixels = [] {
        std::vector<uint8_t> pixels(size_t(1136) * 640 * 4);
        glReadPixels(0, 0, 1136, 640, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    windowDrawCalls(renderer, root);
    windowDrawCalls(renderer, root);
    EXPECT_EQ(renderer->occludersLastFrame(), 1u) << "the panel's middle was not drawn ahead";
    const std::vector<uint8_t> ahead = windowPixels();

    renderer->beginFrame({1136, 640}, {1136, 640});
    for (engine::Node* child : root->getChildren()) {
        child->visit(*renderer, engine::Affine::identity(), 1.f);
        renderer->flush();
    }
    renderer->endFrame();
    EXPECT_EQ(renderer->occludersLastFrame(), 0u);
    const std::vector<uint8_t> inOrder = windowPixels();
    size_t differing = 0, firstDiffering = 0;
    for (size_t i = 0; i < inOrder.size(); i += 4)
        if (!std::equal(&inOrder[i], &inOrder[i] + 3, &ahead[i]) && differing++ == 0) firstDiffering = i / 4;
    EXPECT_EQ(differing, 0u) << "first at x " << firstDiffering % 1136 << ", y " << firstDiffering / 1136;

    // Faded, the panel hides nothing.
    panel->setOpacity(250);
    windowDrawCalls(renderer, root);
    EXPECT_EQ(renderer->occludersLastFrame(), 0u);
}

// On the window only colour is seen, so adding and erasing join the usual blend's batch with
// the colours they give on their own; in a render texture, where alpha is kept, they do not.
TEST_F(SpriteTest, AddingAndErasingJoinTheBatchOnTheWindowWithTheSameColours) {
    writeSolidPicture("base.png", 8, 8, {200, 40, 10, 255});
    writeSolidPicture("glow.png", 8, 8, {30, 100, 60, 160});
    writeSolidPicture("hole.png", 8, 8, {255, 255, 255, 128});
    engine::Node* root = engine::Node::create();
    Sprite* base = Sprite::create("base.png");
    base->setScale(4);
    base->setPosition(8, 8);
    root->addChild(base);
    Sprite* glow = Sprite::create("glow.png");
    glow->setPosition(4, 4);
    glow->setOpacity(200);
    glow->setBlendFunc(engine::BlendFunc::additive());
    root->addChild(glow);
    Sprite* hole = Sprite::create("hole.png");
    hole->setPosition(12, 12);
    hole->setBlendFunc(engine::BlendFunc::erase());
    root->addChild(hole);

    windowDrawCalls(renderer, root);
    EXPECT_EQ(windowDrawCalls(renderer, root), 1u);
    auto windowPixel = [](int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Rgba{p[0], p[1], p[2], 255};
    };
    const Rgba seen[3] = {windowPixel(4, 4), windowPixel(12, 12), windowPixel(14, 2)};

    // The same tree in a render texture: three batches, every blend as it is.
    engine::RenderTexture* rt = makeTarget(64, 64);
    const unsigned before = renderer->drawCallsThisFrame();
    rt->begin();
    rt->drawNode(root);
    rt->end();
    EXPECT_EQ(renderer->drawCallsThisFrame() - before, 3u);
    const int points[3][2] = {{4, 4}, {12, 12}, {14, 2}};
    for (int i = 0; i < 3; ++i) {
        Rgba exact = pixel(rt, points[i][0], points[i][1]);
        exact.a = 255; // the window shows colour only (its background is black, as the target's)
        EXPECT_EQ(seen[i], exact) << "at " << points[i][0] << ", " << points[i][1];
    }
    EXPECT_EQ(pixel(rt, 12, 12).a, 127) << "the hole takes away half of the base's alpha";
}

TEST_F(SpriteTest, ClipRectanglesNestAndIntersect) {
    engine::RenderTexture* rt = makeTarget(32, 32);
    rt->begin();
    renderer->pushClip(engine::Rect(4, 4, 20, 20));
    renderer->pushClip(engine::Rect(10, 0, 30, 30)); // intersects to x 10..24, y 4..24
    renderer->drawColorRect(engine::Affine::identity(), engine::Rect(0, 0, 32, 32), {1, 1, 1, 1});
    renderer->popClip();
    renderer->popClip();
    rt->end();
    EXPECT_EQ(pixel(rt, 12, 12), kWhite);
    EXPECT_EQ(pixel(rt, 6, 12), kClear);
    EXPECT_EQ(pixel(rt, 12, 2), kClear);
    EXPECT_EQ(pixel(rt, 26, 12), kClear);
    // After the pops nothing is clipped.
    rt->begin();
    renderer->drawColorRect(engine::Affine::identity(), engine::Rect(0, 0, 32, 32), {0, 0, 1, 1});
    rt->end();
    EXPECT_EQ(pixel(rt, 1, 1), kBlue);
}

TEST_F(SpriteTest, GradientRunsFromStartToEndAlongItsDirection) {
    auto* gradient = engine::LayerGradient::create({255, 255, 255, 255}, {0, 0, 0, 255}, Vec2(1, 1));
    ASSERT_NE(gradient, nullptr);
    gradient->setContentSize({64, 64});
    engine::RenderTexture* rt = drawToTarget(gradient);
    const Rgba bottomLeft = pixel(rt, 0, 0), topRight = pixel(rt, 63, 63), centre = pixel(rt, 32, 32);
    EXPECT_GT(bottomLeft.r, 245);
    EXPECT_LT(topRight.r, 10);
    EXPECT_TRUE(near(centre, {128, 128, 128, 255}, 6)) << centre;
    // Along the other diagonal the colour is the same (the gradient runs along (1, 1)).
    EXPECT_TRUE(near(pixel(rt, 0, 63), pixel(rt, 63, 0), 4));

    auto* solid = engine::LayerColor::create({0, 0, 255, 255}, 16, 16);
    EXPECT_EQ(pixel(drawToTarget(solid), 8, 8), kBlue);
    EXPECT_EQ(pixel(drawToTarget(solid), 20, 20), kClear);
}

} // namespace
