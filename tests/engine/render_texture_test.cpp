// Render textures: keeping content, erasing with the glue brush blend, orientation of their
// sprite and texture, drawing nodes with their own transform, saving PNG files.

#include "gfx_fixture.h"

#include "engine/gradient_layer.h"
#include "engine/sprite.h"

#include <fstream>

namespace {

using namespace gfxtest;
using engine::RenderTexture;
using engine::Sprite;

class RenderTextureTest : public GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        writeSolidPicture("red.png", 8, 8, kRed); // 4 x 4 points
        writeSolidPicture("green.png", 8, 8, kGreen);
        writeSolidPicture("dot.png", 8, 8, kWhite);
        // 20 x 20 points: the top half blue, the bottom half red.
        writePicture("updown.png", 40, 40, [](int, int y) { return y < 20 ? kBlue : kRed; });
    }
    Sprite* at(const char* picture, float x, float y) {
        Sprite* s = Sprite::create(picture);
        s->setPosition(x, y);
        return s;
    }
};

TEST_F(RenderTextureTest, StartsTransparentAndBeginKeepsEarlierContent) {
    RenderTexture* rt = makeTarget(32, 32);
    ASSERT_TRUE(rt->isValid());
    EXPECT_EQ(pixel(rt, 16, 16), kClear);
    rt->begin();
    rt->drawNode(at("red.png", 8, 16));
    rt->end();
    rt->begin(); // no clear
    rt->drawNode(at("green.png", 24, 16));
    rt->end();
    EXPECT_EQ(pixel(rt, 8, 16), kRed);
    EXPECT_EQ(pixel(rt, 24, 16), kGreen);

    rt->beginWithClear(0, 0, 0, 0);
    rt->end();
    EXPECT_EQ(pixel(rt, 8, 16), kClear);
    rt->clear(0, 0, 1, 1); // outside begin/end
    EXPECT_EQ(pixel(rt, 24, 16), kBlue);
}

TEST_F(RenderTextureTest, GlueBrushBlendErasesWhereTheBrushIsOpaque) {
    RenderTexture* canvas = makeTarget(32, 32);
    canvas->clear(1, 0, 0, 1);
    canvas->begin();
    // Dab by dab along a short stroke, as the glue brush does.
    for (int x = 6; x <= 12; ++x) {
        Sprite* brush = at("dot.png", float(x), 16);
        brush->setBlendFunc({0 /* GL_ZERO */, 0x303 /* GL_ONE_MINUS_SRC_ALPHA */});
        canvas->drawNode(brush);
    }
    canvas->end();
    EXPECT_EQ(pixel(canvas, 9, 16), kClear);
    EXPECT_EQ(pixel(canvas, 5, 16), kClear);
    EXPECT_EQ(pixel(canvas, 13, 16), kClear);
    EXPECT_EQ(pixel(canvas, 16, 16), kRed);
    EXPECT_EQ(pixel(canvas, 9, 24), kRed);
}

TEST_F(RenderTextureTest, ItsSpriteAndTextureShowTheContentTheRightWayUp) {
    RenderTexture* source = makeTarget(32, 32);
    source->begin();
    source->drawNode(at("updown.png", 16, 16));
    source->end();
    // The texture as stored: blue (the picture's top) in the upper rows.
    EXPECT_EQ(pixel(source, 16, 24), kBlue);
    EXPECT_EQ(pixel(source, 16, 8), kRed);

    // The render texture node drawn into another one (its child sprite shows the texture).
    source->setPosition(16, 16);
    RenderTexture* copy = drawToTarget(source, 32, 32);
    EXPECT_EQ(pixel(copy, 16, 24), kBlue);
    EXPECT_EQ(pixel(copy, 16, 8), kRed);

    // Another sprite using the texture.
    Sprite* user = Sprite::createWithTexture(source->getTexture());
    EXPECT_EQ(user->getContentSize(), engine::Size(32, 32));
    user->setPosition(16, 16);
    RenderTexture* viaSprite = drawToTarget(user, 32, 32);
    EXPECT_EQ(pixel(viaSprite, 16, 24), kBlue);
    EXPECT_EQ(pixel(viaSprite, 16, 8), kRed);

    // A render texture never samples itself while it is the target (that is undefined in GL).
    source->begin();
    source->drawNode(user);
    source->end();
    EXPECT_EQ(pixel(source, 16, 24), kBlue);
}

TEST_F(RenderTextureTest, DrawNodeUsesTheNodesOwnTransformAndVisibility) {
    // A layer of 64 x 64 scaled by 0.5 about its centre covers 16..48.
    auto* layer = engine::LayerColor::create({0, 255, 0, 255}, 64, 64);
    layer->setScale(0.5f);
    RenderTexture* rt = drawToTarget(layer);
    EXPECT_EQ(pixel(rt, 20, 20), kGreen);
    EXPECT_EQ(pixel(rt, 46, 46), kGreen);
    EXPECT_EQ(pixel(rt, 12, 12), kClear);
    EXPECT_EQ(pixel(rt, 52, 52), kClear);

    // A node placed inside a parent is drawn as if the parent's origin were the texture's.
    engine::Node* parent = engine::Node::create();
    parent->setPosition(500, 500);
    Sprite* child = at("red.png", 10, 10);
    parent->addChild(child);
    RenderTexture* inParent = drawToTarget(child, 32, 32);
    EXPECT_EQ(pixel(inParent, 10, 10), kRed);

    child->setVisible(false);
    EXPECT_EQ(pixel(drawToTarget(child, 32, 32), 10, 10), kClear);
}

TEST_F(RenderTextureTest, FadeRectangleCoversAnyTarget) {
    RenderTexture* rt = makeTarget(1136, 640);
    rt->begin();
    renderer->drawColorRect(engine::Affine::identity(), engine::Rect(0, 0, 1136, 640), {0, 0, 0, 0.5f});
    rt->end();
    EXPECT_TRUE(near(pixel(rt, 0, 0), {0, 0, 0, 128}));
    EXPECT_TRUE(near(pixel(rt, 1135, 639), {0, 0, 0, 128}));
}

TEST_F(RenderTextureTest, SavedPngRoundTripsWithStraightAlphaAndTopRowFirst) {
    RenderTexture* rt = makeTarget(20, 10);
    rt->begin();
    // The top half: half-transparent red; the bottom half stays transparent.
    renderer->drawColorRect(engine::Affine::identity(), engine::Rect(0, 5, 20, 5), {1, 0, 0, 0.5f});
    rt->end();
    ASSERT_TRUE(rt->saveToFile("photo.png"));
    const std::string path = files->getWritablePath() + "photo.png";
    auto bytes = files->readFileAtPath(path);
    ASSERT_TRUE(bytes.has_value());
    engine::Image image = engine::decodePNG(bytes->data(), bytes->size());
    ASSERT_EQ(image.width, 20);
    ASSERT_EQ(image.height, 10);
    const uint8_t* top = &image.rgba[(1 * 20 + 3) * 4];
    const uint8_t* bottom = &image.rgba[(8 * 20 + 3) * 4];
    EXPECT_TRUE(near({top[0], top[1], top[2], top[3]}, {255, 0, 0, 128}))
        << int(top[0]) << " " << int(top[3]);
    EXPECT_EQ(bottom[3], 0);

    // Saved again (the popup's photo is rewritten): the file holds the new picture.
    rt->clear(0, 0, 1, 1);
    ASSERT_TRUE(rt->saveToFile("photo.png"));
    Sprite* shown = Sprite::createWithFullPath(path);
    EXPECT_EQ(shown->getContentSize(), engine::Size(20, 10)); // a written file is scale 1
    EXPECT_EQ(shown->pictureName(), "photo.png");
    shown->setPosition(10, 5);
    EXPECT_EQ(pixel(drawToTarget(shown, 20, 10), 10, 5), kBlue);
}

TEST_F(RenderTextureTest, SavingRefusesNamesOutsideTheWritableDirectory) {
    RenderTexture* rt = makeTarget(4, 4);
    for (const char* name : {"../escape.png", "/tmp/absolute.png", "", "a/../../b.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(rt->saveToFile(name));
    }
    EXPECT_FALSE(std::filesystem::exists(root / "escape.png"));
}

TEST_F(RenderTextureTest, AnUnusableSizeGivesAnInvalidTextureThatIgnoresCalls) {
    RenderTexture* rt = RenderTexture::create(0, 10);
    ASSERT_NE(rt, nullptr);
    EXPECT_FALSE(rt->isValid());
    rt->begin();
    rt->drawNode(at("red.png", 1, 1));
    rt->end();
    EXPECT_FALSE(renderer->isDrawingToTexture());
    EXPECT_FALSE(rt->saveToFile("never.png"));
    RenderTexture* withDepth = RenderTexture::create(16, 16, true);
    EXPECT_TRUE(withDepth->isValid());
}

} // namespace
