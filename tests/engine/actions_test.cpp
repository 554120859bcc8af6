// Actions and the action manager under the fixed step of 1/60 s: exact end steps, easing
// curves, jumps, and call-backs that stop or remove their own node.

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "watched.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace engine {
namespace {

// Drives the director's action manager by hand, one frame of 1/60 s at a time, and checks where
// nodes and call-backs stand after a known number of frames. The fixture supplies an entered scene
// with one node, and its step function updates the manager and then drains the pool, so a node
// released during a frame is really gone when the step returns. Two tables feed the parameterised
// tests for end steps and easing curves; the other tests start actions on the fixture's nodes
// directly. The manager is shared between tests, so each test takes its own scene down again.
constexpr float kStep = 1.f / 60;

using WatchedNode = testing_support::Watched<Node>;

// A running scene with one node in it, so that actions run unpaused.
class ActionsTest : public ::testing::Test {
  protected:
    // The scene is retained before the drain, which would otherwise drop its last reference. The
    // node needs no retain because the scene holds it as a child. Entering the scene first means
    // that a node added later enters at once, and its actions run.
    void SetUp() override {
        scene = Scene::create();
        scene->retain();
        scene->onEnter();
        node = Node::create();
        scene->addChild(node);
        AutoreleasePool::drain();
    }
    // Undoes the set-up in reverse: the scene leaves and cleans up while it is still alive, then
    // the fixture gives back its reference, and the drain frees whatever was left in the pool.
    void TearDown() override {
        scene->onExit();
        scene->cleanup();
        scene->release();
        AutoreleasePool::drain();
    }
    static ActionManager& manager() { return Director::getInstance()->getActionManager(); }
    // One frame: actions, then the end-of-frame pool drain.
    void step() {
        // Counted before the update, so a call-back that reads the counter sees the number of the
        // step it runs in: 1 in the first, 60 in the sixtieth.
        ++frame;
        manager().update(kStep);
        AutoreleasePool::drain();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            step();
    }
    // The scene owns the new node, so the pointer stays good only while the node is a child or is
    // retained elsewhere.
    Node* addNode() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }

    Scene* scene = nullptr;
    Node* node = nullptr;
    int frame = 0;
};

// ---------------------------------------------------------------- timing table

struct TimingCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters that GoogleTest accepts there.
    std::string name;
    // Builds the action; calls `fired` from its call-back, if it has one.
    std::function<FiniteTimeAction*(std::function<void()> fired)> make;
    // Seconds times 60 for actions that take time, so 0.6 s gives 36; a chain of instant actions
    // gives 1.
    int endStep; // the step on which the action ends (and its call-back fires)
};

// GoogleTest builds a new fixture for each table row, so the frame counter starts at 0 every time.
class TimingTest : public ActionsTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TimingTest, EndsOnTheExpectedStep) {
    // The action and its clone run side by side on two nodes and must agree.
    int firedAt = -1, cloneFiredAt = -1;
    FiniteTimeAction* action = GetParam().make([&] {
        // The first firing belongs to the original, the second to the clone (same step).
        if (firedAt < 0)
            firedAt = frame;
        else
            cloneFiredAt = frame;
    });
    Node* other = addNode();
    node->runAction(action);
    // The clone is taken before the first step, so both copies begin with no time elapsed and have
    // to finish together.
    other->runAction(action->clone());
    int endedAt = -1;
    // The 30 extra steps bound the loop: an action due at step 60 is given up after step 90, and
    // the -1 left in endedAt then fails the check below.
    for (int i = 0; i < GetParam().endStep + 30 && endedAt < 0; ++i) {
        step();
        ASSERT_EQ(node->getNumberOfRunningActions(), other->getNumberOfRunningActions()) << "step " << frame;
        if (node->getNumberOfRunningActions() == 0) endedAt = frame;
    }
    EXPECT_EQ(endedAt, GetParam().endStep);
    // Rows without a call-back leave firedAt at -1 and are judged by their end step alone.
    if (firedAt >= 0) {
        EXPECT_EQ(firedAt, GetParam().endStep);
        EXPECT_EQ(cloneFiredAt, GetParam().endStep);
    }
}

// The hand hint: wait, then `times` slides (place, move, park, pause), then a call-back.
FiniteTimeAction* handHint(float delay, float moveTime, unsigned times, std::function<void()> done) {
    // Lasts delay + times * (moveTime + 0.2) seconds. In the table, 0.5 + 2 * (0.3 + 0.2) is 1.5 s
    // or 90 steps, and 0.25 + 3 * (0 + 0.2) is 0.85 s or 51 steps. The second Place parks the hand
    // far away, so it is out of sight during the pause.
    return Sequence::create(
        DelayTime::create(delay),
        Repeat::create(Sequence::create(Place::create({10, 10}), MoveTo::create(moveTime, {300, 10}),
                                        Place::create({10000, 10000}), DelayTime::create(0.2f)),
                       times),
        CallFunc::create(std::move(done)));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, TimingTest,
    ::testing::Values(
        TimingCase{"MoveTo1s",
                   [](auto) {
                       return MoveTo::create(1, {100, 0});
                   },
                   60},
        TimingCase{"DelayThenCallFunc",
                   [](auto f) { return Sequence::create(DelayTime::create(1), CallFunc::create(f)); }, 60},
        TimingCase{"TwoHalfDelaysThenCallFunc",
                   [](auto f) {
                       // The seam between the delays must not cost a step: 30 + 30 is still 60.
                       return Sequence::create(DelayTime::create(0.5f), DelayTime::create(0.5f),
                                               CallFunc::create(f));
                   },
                   60},
        TimingCase{"RepeatThreeScalePulses",
                   [](auto) {
                       // 3 * (0.2 + 0.2) is 1.2 s, or 72 steps.
                       return Repeat::create(
                           Sequence::create(ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1)), 3);
                   },
                   72},
        TimingCase{"OnlyInstantsFinishInOneStep",
                   [](auto f) {
                       // None of these takes time, so the whole chain has to finish inside the
                       // first update.
                       return Sequence::create(Place::create({1, 2}), Hide::create(), CallFunc::create(f));
                   },
                   1},
        TimingCase{"SpawnLastsAsLongAsItsLongestChild",
                   [](auto) {
                       return Spawn::create(DelayTime::create(0.5f), MoveBy::create(1, {60, 0}));
                   },
                   60},
        TimingCase{"EasedMoveKeepsItsDuration",
                   [](auto) {
                       // Easing bends the progress but not the length: 0.6 s stays 36 steps.
                       return EaseBackOut::create(MoveTo::create(0.6f, {0, 100}));
                   },
                   36},
        TimingCase{"JumpBy",
                   [](auto) {
                       return JumpBy::create(1, {0, 0}, 30, 2);
                   },
                   60},
        TimingCase{"HandHint", [](auto f) { return handHint(0.5f, 0.3f, 2, f); }, 90},
        TimingCase{"HandHintThatDoesNotMove", [](auto f) { return handHint(0.25f, 0, 3, f); }, 51},
        TimingCase{"NestedRepeatsCarryTime",
                   [](auto f) {
                       // 4 * 5 * 0.1 is 2 s, or 120 steps. Time left over when an inner round ends
                       // has to pass through both repeats, or twenty small losses would push the
                       // end past step 120.
                       return Sequence::create(Repeat::create(Repeat::create(DelayTime::create(0.1f), 5), 4),
                                               CallFunc::create(f));
                   },
                   120}),
    [](const auto& param) { return param.param.name; });

// ---------------------------------------------------------------- interval kinds

TEST_F(ActionsTest, MoveToReachesItsEndExactlyOnTheLastStepAndNotBefore) {
    // Values for which start + (end - start) * 1 is not end in float arithmetic.
    node->setPosition(-300.93f, -2.1f);
    const Vec2 end(0.087f, 41.9f);
    node->runAction(MoveTo::create(1, end));
    steps(30);
    EXPECT_NEAR(node->getPositionX(), (-300.93f + 0.087f) / 2, 0.01f);
    // Step 59 of 60 must still be short of the end, which rules out an action that finishes a step
    // early.
    steps(29);
    EXPECT_NE(node->getPosition(), end);
    step();
    EXPECT_EQ(node->getPosition(), end);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RotateToInterpolatesPlainlyAndTurnsAreSeparate) {
    node->setRotation(350);
    node->runAction(RotateTo::create(1, 10));
    // The angle form drives the rotation and the Vec2 form drives the two turns, so both can run
    // on one node without overwriting each other. Halfway, 350 to 10 stands at 180, and the turns
    // stand at 90 and 45.
    node->runAction(RotateTo::create(1, Vec2(180, 90)));
    steps(30);
    EXPECT_NEAR(node->getRotation(), 180, 0.01f); // back through 180, not forward by 20
    EXPECT_NEAR(node->getTurnX(), 90, 0.01f);
    EXPECT_NEAR(node->getTurnY(), 45, 0.01f);
    steps(30);
    EXPECT_EQ(node->getRotation(), 10);
    EXPECT_EQ(node->getTurnX(), 180);
    EXPECT_EQ(node->getTurnY(), 90);
}

TEST_F(ActionsTest, JumpByReachesItsHeightAndEndsAtStartPlusDelta) {
    const Vec2 start(12.5f, 33.25f), delta(101.1f, -7.7f);
    node->setPosition(start);
    node->runAction(JumpBy::create(1, delta, 30, 2));
    float highest = -1e9f;
    for (int i = 0; i < 60; ++i) {
        step();
        // Height above the straight line from start to end.
        float t = static_cast<float>(frame) / 60;
        // Taking the line away leaves the jump alone. At step 15 the line is at 33.25 - 7.7 * 0.25
        // = 31.325, so a y of 61.325 counts as a height of 30.
        highest = std::max(highest, node->getPositionY() - (start.y + delta.y * t));
    }
    EXPECT_NEAR(highest, 30, 0.1f);
    EXPECT_EQ(node->getPosition(), start + delta);
}

TEST_F(ActionsTest, MoveByKeepsMovesMadeByOthersWhileItRuns) {
    node->runAction(MoveBy::create(1, {60, 0}));
    // Both actions have to add their change to the current position. If either wrote its own start
    // plus progress, it would wipe out the other's share and the node would miss (60, 30).
    node->runAction(JumpBy::create(1, {0, 30}, 10, 1));
    steps(60);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 30, 1e-4f);
}

TEST_F(ActionsTest, BlinkTogglesAndRestoresTheOriginalVisibility) {
    node->runAction(Blink::create(1, 2));
    int hiddenSteps = 0;
    // Stops at step 59 because the sixtieth ends the action and restores the visibility, which is
    // checked separately.
    for (int i = 0; i < 59; ++i) {
        step();
        hiddenSteps += node->isVisible() ? 0 : 1;
    }
    // Two blinks of 30 steps are each hidden for half their time, so about 15 + 15; the tolerance
    // covers steps that fall on a switching point.
    EXPECT_NEAR(hiddenSteps, 30, 2);
    step();
    EXPECT_TRUE(node->isVisible());

    // Stopped part-way, it restores too (here: a node that started hidden).
    node->setVisible(false);
    node->runAction(Blink::create(1, 3));
    // Three blinks in a second last 20 steps each, and the visible half begins after 10, so step
    // 12 is just inside it.
    steps(12); // inside the visible half of the first blink
    EXPECT_TRUE(node->isVisible());
    node->stopAllActions();
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionsTest, FadesScalesAndRotateByEndOnTheirValues) {
    node->setOpacity(200);
    node->setScale(2, 3);
    node->runAction(FadeOut::create(0.5f));
    // The factors multiply the starting scale: 2 * 0.5 is 1 and 3 * 2 is 6.
    node->runAction(ScaleBy::create(0.5f, 0.5f, 2));
    node->runAction(RotateBy::create(0.5f, -45));
    steps(15);
    EXPECT_EQ(node->getOpacity(), 100);
    steps(15);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getScaleX(), 1);
    EXPECT_EQ(node->getScaleY(), 6);
    EXPECT_EQ(node->getRotation(), -45);
    // The second fade starts from where the first ended, so the opacity is 255 after 30 steps and
    // 128 after 60.
    node->runAction(Sequence::create(FadeIn::create(0.5f), FadeTo::create(0.5f, 128)));
    steps(30);
    EXPECT_EQ(node->getOpacity(), 255);
    steps(30);
    EXPECT_EQ(node->getOpacity(), 128);
}

// ---------------------------------------------------------------- easing

struct EaseCase {
    std::string name;
    std::function<ActionEase*(ActionInterval*)> make;
    float at;    // a point inside (0, 1)
    float value; // the curve's value there
};

// Takes the fixture only for its set-up and clean-up; the curve is called directly and no frame is
// stepped.
class EaseTest : public ActionsTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(EaseTest, CurveKeepsItsEndPoints) {
    // The delay is just something to wrap, as the curve depends only on the progress passed in.
    // Exact values at 0 and 1 matter because an eased action must start and finish on its plain
    // values.
    ActionEase* ease = GetParam().make(DelayTime::create(1));
    EXPECT_EQ(ease->ease(0), 0);
    EXPECT_EQ(ease->ease(1), 1);
    EXPECT_NEAR(ease->ease(GetParam().at), GetParam().value, 1e-3f);
}

// The expected values can be worked out by hand: In with rate 2 gives 0.5 squared, 0.25; Out gives
// the square root of 0.25, 0.5; InOut with rate 3 gives half of 0.5 cubed, 0.0625.
INSTANTIATE_TEST_SUITE_P(
    Actions, EaseTest,
    ::testing::Values(EaseCase{"BackOutOvershoots", [](auto a) { return EaseBackOut::create(a); }, 0.6f,
                               1.0994f},
                      EaseCase{"In", [](auto a) { return EaseIn::create(a, 2); }, 0.5f, 0.25f},
                      EaseCase{"Out", [](auto a) { return EaseOut::create(a, 2); }, 0.25f, 0.5f},
                      EaseCase{"InOut", [](auto a) { return EaseInOut::create(a, 3); }, 0.25f, 0.0625f}),
    [](const auto& param) { return param.param.name; });

TEST_F(ActionsTest, BackOutMovePassesItsEndThenSettlesOnIt) {
    node->runAction(EaseBackOut::create(MoveTo::create(1, {100, 0})));
    float furthest = 0;
    for (int i = 0; i < 60; ++i) {
        step();
        furthest = std::max(furthest, node->getPositionX());
    }
    // The curve table has about 1.0994 at 0.6 of the way, close to 110 here, so a limit of 105
    // tells a real overshoot from rounding.
    EXPECT_GT(furthest, 105);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

// ---------------------------------------------------------------- repeats

TEST_F(ActionsTest, RepeatForeverNeverEndsAndCarriesTimeOver) {
    int beats = 0;
    // A beat is 18.6 steps long. Unless the part of a step left over counts towards the next beat,
    // each would take 19 steps and only 31 would fit into 600.
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.31f), CallFunc::create([&] { ++beats; }))));
    steps(600); // 10 s: 32 whole beats of 0.31 s (rounding each beat up to whole steps would give 31)
    EXPECT_EQ(beats, 32);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, HintRepeatedUntilStoppedRunsUntilItsNodeStopsIt) {
    bool ended = false;
    // Casting -1 to unsigned gives the largest count there is, in practice endless, so the closing
    // call-back is not reached by waiting.
    node->runAction(handHint(0, 0.5f, static_cast<unsigned>(-1), [&] { ended = true; }));
    steps(60 * 60); // a minute of slides
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Two further steps would expose a call-back that still ran after the stop.
    steps(2);
    EXPECT_FALSE(ended);
}

TEST_F(ActionsTest, RepeatOfATimelessActionDoesNotFreezeAFrame) {
    int calls = 0;
    // The repeated action takes no time, so without a limit the first step would try to run the
    // whole huge count. The limit ends the step's work early and the repeat goes on in the next
    // step.
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), static_cast<unsigned>(-1)));
    step();
    EXPECT_EQ(calls, static_cast<int>(kMaxRepetitionsPerStep));
    step();
    EXPECT_EQ(calls, 2 * static_cast<int>(kMaxRepetitionsPerStep));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    // Small counts still run whole in one step.
    calls = 0;
    // The huge repeat is still running and would add its own calls to the count of 3 expected
    // below.
    node->stopAllActions();
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 3));
    step();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// ---------------------------------------------------------------- the manager

TEST_F(ActionsTest, ActionsOfANodeOutsideARunningSceneWaitForItToEnter) {
    Node* loose = Node::create();
    // No parent holds this node yet, so it needs its own reference to outlive the drains in the
    // steps below.
    loose->retain();
    loose->runAction(MoveBy::create(1, {60, 0}));
    steps(10);
    EXPECT_EQ(loose->getPosition(), Vec2(0, 0));
    scene->addChild(loose); // enters the running scene: resumed
    // The ten steps spent waiting must not count: the move still needs its full 60 steps after the
    // node enters.
    steps(60);
    EXPECT_EQ(loose->getPosition(), Vec2(60, 0));
    loose->removeFromParent();
    loose->release();
}

TEST_F(ActionsTest, ParallelActionsRunInInsertionOrder) {
    node->runAction(Place::create({10, 0}));
    node->runAction(Place::create({20, 0}));
    // Starting an instant action does not perform it; both wait for the next update, where the
    // later one runs last and its position wins.
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    step();
    EXPECT_EQ(node->getPosition(), Vec2(20, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, TagsFindAndStopOneAction) {
    Action* a = node->runAction(MoveBy::create(1, {60, 0}));
    a->setTag(7);
    node->runAction(MoveBy::create(1, {0, 60}));
    EXPECT_EQ(node->getActionByTag(7), a);
    // Only the tagged move goes. The untagged one runs on, so x stays 0 while y reaches 60.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    steps(60);
    EXPECT_EQ(node->getPosition(), Vec2(0, 60));
}

TEST_F(ActionsTest, CallFuncThatRemovesItsNodeFreesItSafely) {
    bool destroyed = false, after = false;
    Node* doomed = new WatchedNode(&destroyed);
    scene->addChild(doomed); // the scene holds the only reference
    // At step 6 the call-back drops the last reference to the node whose sequence is still being
    // run. The manager has to keep that action alive until the call returns, then skip both the
    // rest of the sequence and the move.
    doomed->runAction(Sequence::create(DelayTime::create(0.1f),
                                       CallFunc::create([doomed] { doomed->removeFromParent(); }),
                                       CallFunc::create([&] { after = true; })));
    doomed->runAction(MoveBy::create(1, {10, 0}));
    steps(6);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(after);
    // An entry left behind for the freed node would be used in these steps.
    steps(2);
}

TEST_F(ActionsTest, RemoveSelfFreesTheNodeAndEndsItsSequence) {
    bool destroyed = false, after = false;
    Node* doomed = new WatchedNode(&destroyed);
    scene->addChild(doomed);
    // The removal is itself a step of the sequence, which must end there and not go on to the
    // call-back for a node that is gone.
    doomed->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                       CallFunc::create([&] { after = true; })));
    steps(6);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(after);
}

TEST_F(ActionsTest, CallFuncThatStopsItsNodesActionsStopsEveryOne) {
    bool after = false;
    // This sequence is added first, so in step 30 it runs ahead of the move. The move covers 1
    // unit a step and has made 29 steps by then, which gives the 29 checked below.
    node->runAction(Sequence::create(DelayTime::create(0.5f),
                                     CallFunc::create([this] { node->stopAllActions(); }),
                                     CallFunc::create([&] { after = true; })));
    node->runAction(MoveBy::create(1, {60, 0}));
    steps(30);
    // The move added second had not yet been stepped in step 30 when it was stopped.
    EXPECT_NEAR(node->getPositionX(), 29, 1e-3f);
    // The stop also covers the sequence it is called from, not just the waiting move.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    steps(30);
    EXPECT_NEAR(node->getPositionX(), 29, 1e-3f);
    EXPECT_FALSE(after);
}

TEST_F(ActionsTest, ActionRunFromACallFuncStartsAtOnceAndStepsFromTheNextFrame) {
    // A new hint replacing the running one: stop everything, run a fresh action.
    Node* other = addNode();
    node->runAction(CallFunc::create([&] {
        node->stopAllActions();
        node->runAction(MoveBy::create(0.5f, {30, 0}));
        other->runAction(MoveBy::create(0.5f, {30, 0}));
    }));
    other->runAction(DelayTime::create(10)); // so that `other` is a target stepped after `node`
    // The new moves are added in the middle of an update, and one of them belongs to a node whose
    // turn is still to come. Neither may advance in this step, so both then need exactly 30 more.
    step();
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // The ten-second delay and the new move.
    EXPECT_EQ(other->getNumberOfRunningActions(), 2u);
    steps(30);
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
    EXPECT_EQ(other->getPosition(), Vec2(30, 0));
}

TEST_F(ActionsTest, CallFuncThatRemovesAnotherNodeWithActions) {
    bool destroyed = false;
    Node* victim = new WatchedNode(&destroyed);
    scene->addChild(victim);
    // The node stepped first frees the node stepped after it.
    node->runAction(CallFunc::create([victim] { victim->removeFromParent(); }));
    // Gives the victim a running action, so the manager has an entry for it that disappears during
    // the very update that is about to reach it.
    victim->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    step();
    EXPECT_TRUE(destroyed);
    steps(2);
}

TEST_F(ActionsTest, TargetedActionMovesTheOtherNode) {
    Node* other = addNode();
    // The wrapped move takes its 0.5 s in this node's sequence but acts on the other node, so this
    // node stays still for 30 steps and only then starts its own move.
    node->runAction(Sequence::create(TargetedAction::create(other, MoveTo::create(0.5f, {50, 0})),
                                     MoveTo::create(0.5f, {0, 50})));
    steps(30);
    EXPECT_EQ(other->getPosition(), Vec2(50, 0));
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3f);
    steps(30);
    EXPECT_EQ(node->getPosition(), Vec2(0, 50));
}

TEST_F(ActionsTest, NullChildrenAndTargetsFailSoftly) {
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(EaseBackOut::create(nullptr), nullptr);
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    int calls = 0;
    // A null child is skipped and does not cut the sequence short: the call-back still fires once,
    // after 0.1 s or 6 steps.
    node->runAction(Sequence::create(DelayTime::create(0.1f), static_cast<FiniteTimeAction*>(nullptr),
                                     CallFunc::create([&] { ++calls; })));
    steps(6);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace engine
