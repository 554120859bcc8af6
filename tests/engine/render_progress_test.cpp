// Progress timers: the shown part of the picture for bar and radial types, with the right
// texture coordinates, and the progress actions.

#include "gfx_fixture.h"

#include "engine/progress_timer.h"

namespace {

using namespace gfxtest;
using engine::ProgressTimer;
using engine::Vec2;

// Builds timers over a two-coloured picture, so a test can tell both which part is shown and
// whether that part keeps its own texture coordinates or is squeezed.
class ProgressTimerTest : public GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        // 20 x 20 points: left half red, right half green.
        writePicture("halves.png", 40, 40, [](int x, int) { return x < 20 ? kRed : kGreen; });
    }
    // A timer centred at (32, 32): it covers x and y 22..42.
    ProgressTimer* makeTimer(ProgressTimer::Type type, Vec2 midpoint, Vec2 rate, float percent) {
        // The timer takes its size and texture from the sprite: 40 x 40 pixels become 20 x 20
        // points.
        ProgressTimer* timer = ProgressTimer::create(engine::Sprite::create("halves.png"));
        timer->setType(type);
        timer->setMidpoint(midpoint);
        timer->setBarChangeRate(rate);
        timer->setPercentage(percent);
        timer->setPosition(32, 32);
        return timer;
    }
};

struct ProgressCase {
    const char* name;
    ProgressTimer::Type type;
    // For a bar, the midpoint is the place it grows from, as a fraction of the picture, and the
    // rate says along which axis it grows. A rate of (1, 0) changes the width and always shows the
    // full height.
    Vec2 midpoint, rate;
    float percent;
    std::vector<std::pair<Vec2, Rgba>> expected;
};

TEST_F(ProgressTimerTest, ShowsTheRevealedPartOfThePicture) {
    using Type = ProgressTimer::Type;
    // A bar's 20 points times the percentage give its length. 25% from the left is 5 points, x 22
    // to 27, so x 26 shows and x 30 is clear; upward it is y 22 to 27, and downward from the top y
    // 37 to 42. 50% from the centre is x 27 to 37. The radial type sweeps clockwise from the top,
    // so at 75% only the top-left quarter is left out.
    const std::vector<ProgressCase> cases = {
        {"bar 25% from the left",
         Type::Bar,
         {0, 0},
         {1, 0},
         25,
         {{{23, 32}, kRed}, {{26, 25}, kRed}, {{30, 32}, kClear}, {{40, 32}, kClear}}},
        // At 75 % the left 15 points show unsqueezed: x 31 is still the red half.
        {"bar 75% from the left keeps texture coordinates",
         Type::Bar,
         {0, 0},
         {1, 0},
         75,
         {{{31, 32}, kRed}, {{35, 32}, kGreen}, {{39, 32}, kClear}}},
        {"bar 25% upward",
         Type::Bar,
         {0, 0},
         {0, 1},
         25,
         {{{24, 23}, kRed}, {{40, 23}, kGreen}, {{24, 30}, kClear}}},
        {"bar 25% downward",
         Type::Bar,
         {0, 1},
         {0, 1},
         25,
         {{{24, 41}, kRed}, {{40, 41}, kGreen}, {{24, 34}, kClear}, {{24, 23}, kClear}}},
        {"bar 50% from the centre both ways",
         Type::Bar,
         {0.5f, 0.5f},
         {1, 0},
         50,
         {{{30, 32}, kRed}, {{34, 32}, kGreen}, {{24, 32}, kClear}, {{40, 32}, kClear}}},
        {"bar 0% shows nothing", Type::Bar, {0, 0}, {1, 0}, 0, {{{23, 32}, kClear}}},
        {"radial 25% is the top-right quarter",
         Type::Radial,
         {0.5f, 0.5f},
         {1, 1},
         25,
         {{{38, 38}, kGreen}, {{26, 38}, kClear}, {{38, 26}, kClear}, {{26, 26}, kClear}}},
        {"radial 75% leaves the top-left quarter",
         Type::Radial,
         {0.5f, 0.5f},
         {1, 1},
         75,
         {{{38, 38}, kGreen}, {{38, 26}, kGreen}, {{26, 26}, kRed}, {{26, 38}, kClear}}},
        {"radial 100% is whole",
         Type::Radial,
         {0.5f, 0.5f},
         {1, 1},
         100,
         {{{26, 38}, kRed}, {{38, 26}, kGreen}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RenderTexture* rt = drawToTarget(makeTimer(c.type, c.midpoint, c.rate, c.percent));
        // The points lie at least a pixel from the edges of the shown part, so rounding at an edge
        // cannot decide a case. The render texture's y runs upward, like the node's.
        for (const auto& [point, colour] : c.expected)
            EXPECT_EQ(pixel(rt, int(point.x), int(point.y)), colour) << "at " << point.x << ", " << point.y;
    }
}

TEST_F(ProgressTimerTest, TakesTheSpritesSizeAndClampsPercentage) {
    // 150 is clamped as it is set, so the getter gives 100 and not the raw value.
    ProgressTimer* timer = makeTimer(ProgressTimer::Type::Bar, {0, 0}, {1, 0}, 150);
    EXPECT_EQ(timer->getContentSize(), engine::Size(20, 20));
    EXPECT_EQ(timer->getPercentage(), 100);
    timer->setPercentage(-5);
    EXPECT_EQ(timer->getPercentage(), 0);
    // A timer without a sprite must still be made and drawn, leaving the target clear.
    ProgressTimer* empty = ProgressTimer::create(nullptr);
    EXPECT_EQ(pixel(drawToTarget(empty), 32, 32), kClear);
}

TEST_F(ProgressTimerTest, ProgressActionsMoveThePercentage) {
    ProgressTimer* timer = makeTimer(ProgressTimer::Type::Bar, {0, 0}, {1, 0}, 20);
    engine::Ref<engine::ProgressTo> to = engine::ProgressTo::create(1.0f, 100);
    to->startWithTarget(timer);
    to->step(0.5f);
    // ProgressTo starts from the percentage found on the timer: 20 + (100 - 20) * 0.5 = 60.
    EXPECT_FLOAT_EQ(timer->getPercentage(), 60);
    to->step(0.5f);
    EXPECT_TRUE(to->isDone());
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100);

    engine::Ref<engine::ProgressFromTo> fromTo = engine::ProgressFromTo::create(2.0f, 10, 30);
    engine::Ref<engine::ProgressFromTo> copy = fromTo->clone();
    copy->startWithTarget(timer);
    copy->step(1.0f);
    // The timer stood at 100, but this action uses its own start: 10 + (30 - 10) * 1 / 2 = 20.
    // Running the clone shows that it carries the duration and both ends.
    EXPECT_FLOAT_EQ(timer->getPercentage(), 20);

    // On a node that is not a progress timer the actions do nothing.
    engine::Node* plain = engine::Node::create();
    engine::Ref<engine::ProgressTo> other = engine::ProgressTo::create(1.0f, 50);
    other->startWithTarget(plain);
    other->step(1.0f);
    // The action still ends on time, so whatever waits for it is not held up by the wrong kind of
    // target.
    EXPECT_TRUE(other->isDone());
}

} // namespace
