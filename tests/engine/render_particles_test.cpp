// Particle systems, labels and frame animations.

#include "gfx_fixture.h"

#include "engine/animation.h"
#include "engine/label.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/sprite.h"

#include <fstream>

namespace {

using namespace gfxtest;
using engine::ParticleConfig;
using engine::ParticleSystem;

// The tests below lean on these numbers: 100 particles a second for 0.2 s is about 20, the same as
// maxParticles, and with a life of 0.5 s the last one is gone about 0.7 s after the start. The
// unknown key at the end must be skipped without failing the parse.
const char* kBurstPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <!-- a short burst of white squares flying up -->
    <key>textureFileName</key> <string>spark.png</string>
    <key>maxParticles</key> <integer>20</integer>
    <key>duration</key> <real>0.2</real>
    <key>emissionRate</key> <real>100</real>
    <key>particleLifespan</key> <real>0.5</real>
    <key>angle</key> <real>90</real>
    <key>speed</key> <integer>60</integer>
    <key>startParticleSize</key> <real>4</real>
    <key>startColorRed</key> <real>1</real>
    <key>startColorGreen</key> <real>1</real>
    <key>startColorBlue</key> <real>1</real>
    <key>startColorAlpha</key> <real>1</real>
    <key>finishColorAlpha</key> <real>1</real>
    <key>finishColorRed</key> <real>1</real>
    <key>blendFuncSource</key> <integer>770</integer>
    <key>blendFuncDestination</key> <integer>1</integer>
    <key>someFutureKey</key> <string>ignored</string>
</dict>
</plist>)";

class ParticleTest : public GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        writeSolidPicture("spark.png", 8, 8, kWhite);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test reads it.
        std::ofstream(root / "assets" / "burst.plist") << kBurstPlist;
    }
    static void run(engine::Node* node, float seconds) {
        // Adding 0.5 rounds to the nearest whole number of updates; plain truncation could lose
        // one when the float product falls just under it. So 0.25 s is 15 updates and 1/60 s is
        // one.
        for (int i = 0; i < int(seconds * 60 + 0.5f); ++i)
            node->update(1.f / 60);
    }
};

TEST_F(ParticleTest, PlistKeysAreReadWithDocumentedDefaults) {
    ParticleConfig config;
    ASSERT_TRUE(config.parse(kBurstPlist));
    EXPECT_EQ(config.textureFileName, "spark.png");
    EXPECT_EQ(config.maxParticles, 20);
    EXPECT_FLOAT_EQ(config.speed, 60);
    EXPECT_FLOAT_EQ(config.finishSize, -1);
    EXPECT_EQ(config.blend, (engine::BlendFunc{770, 1}));

    ParticleConfig defaults;
    ASSERT_TRUE(defaults.parse("<plist><dict><key>maxParticles</key><real>7.9</real>"
                               "<key>particleLifespan</key><real>2</real></dict></plist>"));
    EXPECT_EQ(defaults.maxParticles, 7); // a real for an integer key is truncated
    EXPECT_FLOAT_EQ(defaults.duration, -1);
    // There is no emissionRate key here, so the rate is derived, and from the truncated maximum: 7
    // / 2 = 3.5, where 7.9 would give 3.95.
    EXPECT_FLOAT_EQ(defaults.effectiveEmissionRate(), 3.5f); // max / life
    EXPECT_EQ(defaults.blend, (engine::BlendFunc{770, 771}));

    // An empty text, an unclosed element, a plist without a dict and plain text must each be
    // refused, not accepted as a config full of defaults.
    for (const char* bad : {"", "<plist>", "<plist><array/></plist>", "not xml at all"}) {
        ParticleConfig c;
        EXPECT_FALSE(c.parse(bad)) << bad;
    }
    EXPECT_EQ(ParticleSystem::create("missing.plist"), nullptr);
}

TEST_F(ParticleTest, FiniteBurstStopsEmittingThenRemovesItself) {
    engine::setRandomSeed(7);
    engine::Node* parent = engine::Node::create();
    ParticleSystem* burst = ParticleSystem::create("burst.plist");
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->className(), "ParticleSystem");
    EXPECT_EQ(burst->pictureName(), "burst.plist");
    burst->setAutoRemoveOnFinish(true);
    parent->addChild(burst);
    // Six updates at 100 a second emit about 10 particles and none has reached its 0.5 s life, so
    // more than 5 leaves room for rounding.
    run(burst, 0.1f);
    EXPECT_TRUE(burst->isActive());
    EXPECT_GT(burst->getParticleCount(), 5u);
    // This brings the time to 0.25 s, past the 0.2 s duration: emission has ended, but the
    // particles already born live on, so the system is not finished yet.
    run(burst, 0.15f);
    EXPECT_FALSE(burst->isActive());
    EXPECT_LE(burst->getParticleCount(), 20u);
    // Removal drops the parent's reference in the middle of the run, and run() goes on calling
    // update() on the same pointer. Without this reference the later updates and checks could
    // touch a destroyed object.
    engine::Ref<ParticleSystem> hold = burst; // keep it to look at after removal
    run(burst, 1.0f);
    EXPECT_TRUE(burst->isFinished());
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(ParticleTest, StopAndResetAndGravityMotion) {
    engine::setRandomSeed(1);
    ParticleSystem* burst = ParticleSystem::create("burst.plist");
    burst->setPosition(100, 50);
    // One update at 100 a second is worth 1.67 particles, so at least one exists to follow.
    run(burst, 1.f / 60);
    ASSERT_GE(burst->getParticleCount(), 1u);
    // Emitted straight up at 60 points/s from the system's position; the system moving
    // afterwards does not move the particle.
    burst->setPosition(0, 0);
    const engine::Vec2 born = burst->getParticlePosition(0);
    run(burst, 0.25f);
    const engine::Vec2 later = burst->getParticlePosition(0);
    EXPECT_NEAR(later.x, 100, 0.01);
    // 60 points a second for 0.25 s is 15 points. One update moves a particle 1 point, so the 0.3
    // tolerance also catches an update too many or too few. Index 0 is still the same particle, as
    // none has lived 0.5 s yet.
    EXPECT_NEAR(later.y - born.y, 15, 0.3);
    burst->stopSystem();
    const size_t count = burst->getParticleCount();
    run(burst, 1.f / 60);
    EXPECT_LE(burst->getParticleCount(), count);
    // The 0.2 s duration ran out before this, so being active again shows that the reset restarts
    // the clock as well as clearing the particles.
    burst->resetSystem();
    EXPECT_EQ(burst->getParticleCount(), 0u);
    EXPECT_TRUE(burst->isActive());
}

TEST_F(ParticleTest, SeededRunsDrawTheSameAndOneSystemIsOneDrawCall) {
    auto render = [&](uint32_t seed) {
        engine::setRandomSeed(seed);
        ParticleConfig config;
        EXPECT_TRUE(config.parse(kBurstPlist));
        // The plist sets no variances. They are added here so that the particles' places and
        // directions depend on the random draws; otherwise another seed might not change the
        // picture.
        config.positionVariance = {20, 20};
        config.angleVariance = 180;
        ParticleSystem* system = ParticleSystem::createWithConfig(config);
        system->setPosition(32, 32);
        run(system, 0.15f);
        // The counter runs on through the frame, so only the difference belongs to this system.
        const unsigned before = renderer->drawCallsThisFrame();
        engine::RenderTexture* rt = drawToTarget(system);
        EXPECT_EQ(renderer->drawCallsThisFrame() - before, 1u);
        return rt->readPixels();
    };
    const auto first = render(99), again = render(99), other = render(100);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // Guards against blank pictures, which would also compare equal.
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](uint8_t v) { return v != 0; }));
}

TEST_F(ParticleTest, MissingTextureRunsAndFinishesButDrawsNothing) {
    ParticleConfig config;
    ASSERT_TRUE(config.parse(kBurstPlist));
    config.textureFileName = "nothing-here.png";
    ParticleSystem* system = ParticleSystem::createWithConfig(config);
    system->setPosition(32, 32);
    run(system, 0.1f);
    EXPECT_GT(system->getParticleCount(), 0u);
    // The particles rise straight up from (32, 32), so with a texture they would cover this pixel.
    EXPECT_EQ(pixel(drawToTarget(system), 32, 34), kClear);
    run(system, 1.0f);
    EXPECT_TRUE(system->isFinished());
}

// ---- labels ----

const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST_F(ParticleTest, LabelRasterisesTextAtTwiceThePointSize) {
    // The font comes from the system, not from the test's assets, so a machine without it skips
    // the test and does not fail it.
    if (!std::filesystem::exists(kSystemFont)) GTEST_SKIP() << "no DejaVu font installed";
    engine::Label* label = engine::Label::createWithTTF("Hello", kSystemFont, 20);
    ASSERT_NE(label->getTexture(), nullptr);
    const engine::Size size = label->getContentSize();
    EXPECT_GT(size.width, 30);
    EXPECT_LT(size.width, 80);
    EXPECT_NEAR(size.height, 23, 4); // one line of a 20-point font
    EXPECT_FLOAT_EQ(label->getTexture()->getContentScale(), 2.f);
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));

    label->setColor({255, 0, 0});
    label->setPosition(32, 32);
    auto pixels = drawToTarget(label)->readPixels();
    int red = 0, other = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Skips the background and the soft edges of the letters, whose partial coverage darkens
        // the stored colour. Only nearly solid pixels can be judged as red or not.
        if (pixels[i + 3] < 200) continue;
        (pixels[i] > 200 && pixels[i + 1] < 30 ? red : other)++;
    }
    EXPECT_GT(red, 40);
    EXPECT_EQ(other, 0);

    const float oneLine = label->getContentSize().height;
    label->setString("Hello\nworld, longer");
    EXPECT_GT(label->getContentSize().width, size.width);
    // The newline gives exactly two line heights, with no extra gap beyond one point of rounding.
    EXPECT_NEAR(label->getContentSize().height, 2 * oneLine, 1);
    EXPECT_EQ(label->getString(), "Hello\nworld, longer");
}

// A text rendered ahead on a worker makes the same label as one rendered on the spot, and is
// taken once: the next label of that text renders itself again.
TEST_F(ParticleTest, LabelRenderedAheadIsTheLabelRenderedOnTheSpot) {
    if (!std::filesystem::exists(kSystemFont)) GTEST_SKIP() << "no DejaVu font installed";
    // Made before anything is rendered ahead, so this label cannot take a waiting text and is a
    // true reference for the comparison below.
    engine::Label* onTheSpot = engine::Label::createWithTTF("Ahead\nof time", kSystemFont, 18);
    const unsigned before = engine::Label::renderedAheadCount();
    engine::Label::renderAhead("Ahead\nof time", kSystemFont, 18);
    engine::Label::renderAhead("Ahead\nof time", kSystemFont, 18); // already waiting: one job
    engine::Label* ahead = engine::Label::createWithTTF("Ahead\nof time", kSystemFont, 18);
    // Two requests and one label raise the count by one, so the second request added nothing and
    // the label took the waiting text.
    EXPECT_EQ(engine::Label::renderedAheadCount(), before + 1);
    ASSERT_NE(ahead->getTexture(), nullptr);
    EXPECT_EQ(ahead->getContentSize(), onTheSpot->getContentSize());
    for (engine::Label* label : {onTheSpot, ahead})
        label->setPosition(40, 32);
    EXPECT_EQ(drawToTarget(ahead)->readPixels(), drawToTarget(onTheSpot)->readPixels());

    engine::Label::createWithTTF("Ahead\nof time", kSystemFont, 18);
    EXPECT_EQ(engine::Label::renderedAheadCount(), before + 1);
    // Another size is another text: rendered on the spot.
    engine::Label::renderAhead("Ahead\nof time", kSystemFont, 18);
    engine::Label::createWithTTF("Ahead\nof time", kSystemFont, 20);
    EXPECT_EQ(engine::Label::renderedAheadCount(), before + 1);
}

TEST_F(ParticleTest, LabelWithMissingFontIsEmpty) {
    engine::Label* label = engine::Label::createWithTTF("Hi", "no-such-font.ttf", 20);
    // Unlike a particle system with a missing plist, a label with a missing font is still an
    // object, so callers can go on using it. Setting new text later must not give it a texture
    // either.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_EQ(label->getContentSize(), engine::Size(0, 0));
    label->setString("still nothing");
    EXPECT_EQ(label->getTexture(), nullptr);
}

// ---- frame animation ----

TEST_F(ParticleTest, AnimateShowsEachFrameAtItsBoundary) {
    writeSolidPicture("frame1.png", 4, 4, kRed);
    // The two pictures differ in size as well as colour: at two pixels a point this one is 4 x 4
    // points and the first is 2 x 2, so the content size shows whether the sprite took the whole
    // new frame.
    writeSolidPicture("frame2.png", 8, 8, kGreen);
    engine::Sprite* sprite = engine::Sprite::create("frame1.png");
    engine::Animation* animation = engine::Animation::createWithFiles({"frame1.png", "frame2.png"}, 0.2f);
    engine::Ref<engine::Animate> animate = engine::Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
    animate->startWithTarget(sprite);
    animate->step(0.1f);
    EXPECT_EQ(sprite->pictureName(), "frame1.png");
    // The time is now 0.2 s, exactly on the boundary, which belongs to the frame that begins
    // there.
    animate->step(0.1f);
    EXPECT_EQ(sprite->pictureName(), "frame2.png");
    EXPECT_EQ(sprite->getContentSize(), engine::Size(4, 4));
    // At 0.4 s the time divided by the frame length is 2, one past the last index, so the last
    // frame has to be held.
    animate->step(0.2f);
    EXPECT_TRUE(animate->isDone());
    EXPECT_EQ(sprite->pictureName(), "frame2.png");

    // The original is done and the sprite shows the second frame. The clone must begin at the
    // first one, sharing the frames but not the progress.
    engine::Ref<engine::Animate> copy = animate->clone();
    copy->startWithTarget(sprite);
    copy->step(0.01f);
    EXPECT_EQ(sprite->pictureName(), "frame1.png");
    // A target that is not a sprite is left alone.
    engine::Ref<engine::Animate> other = animate->clone();
    other->startWithTarget(engine::Node::create());
    // 0.3 s lies in the second frame, so the step would have a picture to change if the target
    // were a sprite.
    other->step(0.3f);
}

} // namespace

namespace {

// A bad file cannot stall a frame: huge numbers are clamped when read, and one update emits at
// most a full system's worth, however large the rate.
TEST_F(ParticleTest, HugeNumbersInAPlistAreBoundedAndAnUpdateStaysShort) {
    std::string hostile = kBurstPlist;
    // Both replaced texts are 16 characters long and each occurs once in the plist, so only the
    // emission rate and the lifespan change.
    hostile.replace(hostile.find("<real>100</real>"), 16, "<real>2e9</real>");
    hostile.replace(hostile.find("<real>0.5</real>"), 16, "<real>1e30</real>");
    ParticleConfig config;
    ASSERT_TRUE(config.parse(hostile));
    EXPECT_LE(config.emissionRate, 1e5f);
    EXPECT_LE(config.life, 3600.f);
    ParticleSystem* system = ParticleSystem::createWithConfig(config);
    ASSERT_NE(system, nullptr);
    // Without an endless duration the burst would stop emitting after 0.2 s, and the 2 s loop
    // would hardly test the limit.
    system->setDuration(-1);
    for (int i = 0; i < 120; ++i) {
        system->update(1.f / 60);
        // Even at the clamped limit of 100000 a second, one update would ask for about 1667
        // particles, yet the system may never hold more than its 20.
        ASSERT_LE(system->getParticleCount(), size_t(config.maxParticles));
    }
    EXPECT_EQ(system->getParticleCount(), size_t(config.maxParticles));
}

} // namespace
