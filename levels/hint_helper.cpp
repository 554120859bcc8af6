/*
 * Shows looping hints with two sprites, a hand that slides or taps and an arrow that nods. Each
 * show method first hides its own sprite, which stops the running hint, then runs a delay, a
 * repeated motion and a final hide as one sequence. The slide and the tap share the hand, so one
 * replaces the other, while the arrow runs independently. init creates both sprites and must
 * succeed before any other method is used.
 */
#include "levels/hint_helper.h"

using namespace engine;

namespace {
// An idle sprite is moved here instead of being made invisible, so a Place action inside a
// sequence can show or hide it.
const Vec2 kParkingPlace{10000, 10000};
constexpr float kHandSpeed = 300;     // points per second
constexpr float kHandPause = 0.2f;    // hidden between two slides
constexpr float kTapHalfTime = 0.25f; // each half of a tap pulse
constexpr float kTapScale = 0.9f;
constexpr float kArrowHalfTime = 0.25f; // each half of a nod
constexpr float kStepDegrees = 45;

// A negative count wraps round: -1 becomes 4294967295 with a 32-bit unsigned, which in practice
// does not run out before the hint is hidden.
unsigned repeatCount(int repeat) {
    return static_cast<unsigned>(repeat);
}
} // namespace

HintHelper* HintHelper::create() {
    return createLayer<HintHelper>();
}

bool HintHelper::init() {
    if (!Layer::init()) return false;
    arrowSprite = Sprite::create("ArrowHint.png");
    arrowSprite->setName("arrowSprite");
    arrowSprite->setAnchorPoint({0.5f, 0});
    arrowSprite->setPosition(kParkingPlace);
    addChild(arrowSprite, 1);
    handSprite = Sprite::create("hand.png");
    handSprite->setName("handSprite");
    // The anchor is the point of the picture that lands on the given position, and the hand turns
    // and scales about it.
    handSprite->setAnchorPoint({0.85f, 0.1f});
    handSprite->setPosition(kParkingPlace);
    addChild(handSprite, 1);
    return true;
}

Vec2 HintHelper::positionOffset(int direction) {
    // Steps of 45 degrees starting from straight down: 0 is down, 2 left, 4 up, 6 right. Any other
    // direction gives no offset, which leaves the arrow without a visible nod.
    static const Vec2 offsets[8] = {{0, -10}, {-10, -10}, {-10, 0}, {-10, 10},
                                    {0, 10},  {10, 10},   {10, 0},  {10, -10}};
    if (direction < 0 || direction > 7) return {0, 0};
    return offsets[direction];
}

void HintHelper::hideHint() {
    // This stops only the layer's own actions; the sprites run theirs separately and are stopped
    // by the two calls below.
    stopAllActions();
    hideArrowHint();
    hideHandHint();
}

void HintHelper::hideArrowHint() {
    arrowSprite->stopAllActions();
    arrowSprite->setPosition(kParkingPlace);
}

void HintHelper::hideHandHint() {
    handSprite->stopAllActions();
    handSprite->setPosition(kParkingPlace);
    // A tap stopped halfway leaves the hand somewhere between 0.9 and full size, and the next
    // slide would keep that size.
    handSprite->setScale(1.0f);
}

float HintHelper::showHandHint(Vec2 from, Vec2 to, int direction, int repeat, float delay) {
    // Constant speed, so time follows distance: 600 points take 2 seconds. With a delay of 0.5 the
    // method returns 2.5, the moment the first slide arrives, whatever the repeat count.
    handMoveTime = from.distance(to) / kHandSpeed;
    hideHandHint();
    handSprite->setRotation(kStepDegrees * static_cast<float>(direction + 1));
    // Each round ends parked for kHandPause, so the hand vanishes before it starts again at from.
    auto* slide = Sequence::create(Place::create(from), MoveTo::create(handMoveTime, to),
                                   Place::create(kParkingPlace), DelayTime::create(kHandPause));
    handSprite->runAction(Sequence::create(DelayTime::create(delay),
                                           Repeat::create(slide, repeatCount(repeat)),
                                           CallFunc::create([this] { hideHandHint(); })));
    return handMoveTime + delay;
}

void HintHelper::showHandTapHint(Vec2 position, int direction, int repeat, float delay) {
    hideHandHint();
    handSprite->setRotation(kStepDegrees * static_cast<float>(direction + 1));
    auto* tap =
        Sequence::create(ScaleTo::create(kTapHalfTime, kTapScale), ScaleTo::create(kTapHalfTime, 1.0f));
    // The delay and Place stand outside the Repeat, so they run once and the hand stays parked
    // until the delay is over. With a delay of 1 and 3 repeats of 0.5 seconds, the hint ends after
    // 2.5 seconds.
    handSprite->runAction(Sequence::create(DelayTime::create(delay), Place::create(position),
                                           Repeat::create(tap, repeatCount(repeat)),
                                           CallFunc::create([this] { hideHandHint(); })));
}

void HintHelper::showArrowHint(Vec2 position, int direction, int repeat, float delay) {
    hideArrowHint();
    arrowSprite->setRotation(kStepDegrees * static_cast<float>(direction));
    // The nod starts and ends at this shifted point. For position (100, 100) and direction 2 the
    // arrow moves from (90, 100) to (100, 100) and back.
    Vec2 nudged = position + positionOffset(direction);
    auto* nod =
        Sequence::create(MoveTo::create(kArrowHalfTime, position), MoveTo::create(kArrowHalfTime, nudged));
    arrowSprite->runAction(Sequence::create(DelayTime::create(delay), Place::create(nudged),
                                            Repeat::create(nod, repeatCount(repeat)),
                                            CallFunc::create([this] { hideArrowHint(); })));
}
