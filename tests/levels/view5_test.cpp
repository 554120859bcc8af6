// Level 5, the three-layer paper frame: each fold needs its press, direction, distance, opacity
// and tag; the snips take only the live dot and pause all input; the tenth snip ends the cut
// once; the frames are laid on the glue only in their turn and never while they move.

#include "levels/view5.h"
#include "tests/game_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace engine;
using gametest::GameTest;

constexpr Vec2 kGlueFinger{150, -60}; // from the bottle's tip (the probe) to the finger
constexpr Vec2 kFrameWaiting{941, 281};
constexpr Vec2 kScissorsRest{1002, 309};

// The four folds as the hints show them: where the press starts and where the swipe goes.
struct Fold {
    Vec2 press;
    Vec2 direction; // unit vector of the swipe
};
constexpr Fold kFolds[5] = {
    {}, {{868, 63}, {-1, 0}}, {{417, 153}, {0, 1}}, {{823, 367}, {-1, 0}}, {{483, 429}, {0, -1}}};

class View5Test : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        Scene* scene = View5::createScene();
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        level = dynamic_cast<View5*>(scene->findDescendant("View5"));
        ASSERT_NE(level, nullptr);
        frame();
    }
    // A fresh level in place of the running one.
    void restart() {
        Scene* scene = View5::createScene();
        ASSERT_NE(scene, nullptr);
        director->replaceScene(scene);
        frame();
        level = dynamic_cast<View5*>(scene->findDescendant("View5"));
        ASSERT_NE(level, nullptr);
    }

    Vec2 boxPoint(int n) const {
        Sprite* box = level->toolBoxes[n];
        Size size = box->getContentSize();
        return level->convertToNodeSpace(box->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    void useTool(int n) {
        tap(level, boxPoint(n));
        runFor(1.0f);
    }
    // Presses at `from` and moves in steps of at most 4 points to `to`; lifts if asked.
    void swipe(Vec2 from, Vec2 to, bool lift = true) {
        press(level, from);
        slide(from, to);
        if (lift) release(level, to);
    }
    void slide(Vec2 from, Vec2 to) {
        int steps = std::max(1, static_cast<int>(std::ceil(from.distance(to) / 4)));
        for (int i = 1; i <= steps; ++i)
            move(level, from + (to - from) * (static_cast<float>(i) / steps));
    }
    void doFold(int n, float distance = 40) {
        swipe(kFolds[n].press, kFolds[n].press + kFolds[n].direction * distance);
        runFor(1.1f);
    }
    void snipDot(int j) {
        swipe(level->toolSprites[2]->getPosition(), level->cutDots[j]->getPosition());
        runFor(2.2f);
    }
    // One whole frame: paper, four folds, ten snips, two taps, and it slides away.
    void makeFrame() {
        useTool(1);
        for (int n = 1; n <= 4; ++n)
            doFold(n);
        useTool(2);
        for (int j = 1; j <= View5::kDotCount; ++j)
            snipDot(j);
        int k = level->frameIndex;
        tap(level, level->frames[k]->getPosition());
        runFor(0.3f);
        tap(level, level->frames[k]->getPosition());
        runFor(1.8f);
    }
    void glueOnce() {
        useTool(3);
        swipe(level->toolSprites[3]->getPosition(), level->paperGlue->getPosition() + kGlueFinger);
    }
    Sprite* frameNow() const { return level->frames[level->frameIndex]; }
    bool handHintShown() const { return level->hintHelper->handSprite->getNumberOfRunningActions() > 0; }

    View5* level = nullptr;
};

TEST_F(View5Test, EachFoldNeedsItsPressDirectionAndMoreThanEightPoints) {
    struct Case {
        int fold;
        Vec2 press;
        Vec2 direction;
        float distance;
        bool folds;
    };
    const Case cases[] = {
        {1, kFolds[1].press, {-1, 0}, 9, true},
        {1, kFolds[1].press, {-1, 0}, 8, false},
        {1, kFolds[1].press, {1, 0}, 40, false},
        {1, {300, 300}, {-1, 0}, 40, false}, // outside the sheet's back
        {2, kFolds[2].press, {0, 1}, 9, true},
        {2, kFolds[2].press, {0, 1}, 8, false},
        {2, kFolds[2].press, {-1, 0}, 40, false},
        {3, kFolds[3].press, {-1, 0}, 9, true},
        {3, kFolds[3].press, {0, -1}, 40, false},
        {4, kFolds[4].press, {0, -1}, 9, true},
        {4, kFolds[4].press, {0, 1}, 40, false},
        {4, {300, 300}, {0, -1}, 40, false},
    };
    for (const Case& c : cases) {
        restart();
        useTool(1);
        for (int n = 1; n < c.fold; ++n)
            doFold(n);
        int before = c.fold == 1 ? level->frameBacks[1]->getOpacity() : frameNow()->getOpacity();
        swipe(c.press, c.press + c.direction * c.distance);
        int after = c.fold == 1 ? level->frameBacks[1]->getOpacity() : frameNow()->getOpacity();
        EXPECT_EQ(after != before, c.folds) << "fold " << c.fold << " distance " << c.distance;
    }
}

TEST_F(View5Test, FoldPressStaysArmedAfterReleaseAndEachFoldNeedsTheTagOfTheOneBefore) {
    useTool(1);
    press(level, kFolds[1].press);
    release(level, kFolds[1].press);
    EXPECT_TRUE(level->fold1Dragging);
    // A later touch anywhere, moved left past the threshold from the armed press, folds.
    swipe({300, 300}, {290, 300});
    EXPECT_FALSE(level->fold1Dragging);
    EXPECT_EQ(level->frameBacks[1]->getOpacity(), 254);
    EXPECT_EQ(level->frames[1]->pictureName(), "View5_PaperFrame1_2.png");

    // The tag comes 1 s late: fold 2 cannot be armed before it.
    EXPECT_EQ(level->frames[1]->getTag(), -1);
    swipe(kFolds[2].press, kFolds[2].press + Vec2(0, 40));
    EXPECT_EQ(level->frames[1]->getOpacity(), 255);
    runFor(1.1f);
    EXPECT_EQ(level->frames[1]->getTag(), 1);

    // A done fold never repeats: fold 1's swipe again changes nothing.
    doFold(1);
    EXPECT_EQ(level->frames[1]->pictureName(), "View5_PaperFrame1_2.png");
    doFold(2);
    doFold(3);
    EXPECT_EQ(level->frames[1]->pictureName(), "View5_PaperFrame1_7.png");
    EXPECT_EQ(level->frames[1]->getTag(), 3);
    doFold(2); // frame at 253 now: fold 2 needs 255 and tag 1
    EXPECT_EQ(level->frames[1]->getOpacity(), 253);
    EXPECT_EQ(level->toolBoxes[2]->getOpacity(), 254);
    doFold(4);
    EXPECT_EQ(level->frames[1]->getOpacity(), 252);
    EXPECT_EQ(level->frames[1]->pictureName(), "View5_PaperFrame1_9.png");
    EXPECT_EQ(level->toolBoxes[2]->getOpacity(), 255);
}

TEST_F(View5Test, SnipsTakeOnlyTheLiveDotAndTheScissorsComeBackWhenLetGo) {
    useTool(1);
    for (int n = 1; n <= 4; ++n)
        doFold(n);
    useTool(2);

    // Let go before a snip: back to the rest point, with hint 5.
    swipe(kScissorsRest, {900, 150});
    EXPECT_FALSE(level->cutting);
    EXPECT_EQ(level->toolSprites[2]->getPosition(), kScissorsRest);
    runFor(0.3f);
    EXPECT_TRUE(handHintShown());

    // Dot 3 is not live yet: the probe over it does nothing.
    swipe(kScissorsRest, level->cutDots[3]->getPosition(), false);
    EXPECT_TRUE(level->cutting);
    EXPECT_EQ(level->cutDots[3]->getOpacity(), 254);
    EXPECT_EQ(level->cutDots[1]->getOpacity(), 255);
    release(level, level->cutDots[3]->getPosition());

    snipDot(1);
    EXPECT_EQ(level->cutDots[1]->getOpacity(), 254);
    EXPECT_EQ(level->cutDots[2]->getOpacity(), 255);
    EXPECT_EQ(level->cutPicture, 11);
    EXPECT_EQ(level->frames[1]->pictureName(), "View5_PaperFrame1_10.png");
    // Dot 1 is spent: the probe over it (clear of the live dot 2) snips nothing.
    Vec2 pastDotOne = level->cutDots[1]->getPosition() + Vec2(-30, -20);
    Vec2 below{pastDotOne.x, 150}; // the way there keeps clear of dot 2
    swipe(kScissorsRest, below, false);
    slide(below, pastDotOne);
    EXPECT_TRUE(level->cutting);
    EXPECT_EQ(level->cutPicture, 11);
    EXPECT_EQ(level->cutDots[2]->getOpacity(), 255);
    release(level, pastDotOne);
}

TEST_F(View5Test, AfterASnipTouchesAndTheBackKeyAreIgnoredForTwoSeconds) {
    gametest::FakeDialogs dialogs;
    dialogs.install();
    useTool(1);
    for (int n = 1; n <= 4; ++n)
        doFold(n);
    useTool(2);
    swipe(kScissorsRest, level->cutDots[1]->getPosition());
    EXPECT_EQ(level->cutDots[1]->getOpacity(), 254);

    runFor(1.0f);
    director->getOpenGLView()->handleKeyReleased(kKeyBack);
    frame();
    EXPECT_TRUE(dialogs.shown.empty());
    tap(level, level->homeButton->getPosition());
    EXPECT_FALSE(director->isTransitioning());

    runFor(1.1f);
    director->getOpenGLView()->handleKeyReleased(kKeyBack);
    frame();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    tap(level, level->homeButton->getPosition());
    EXPECT_TRUE(director->isTransitioning());
}

// The whole craft: the tenth snip ends each cut once and the next frame starts again at dot 1;
// then the frames are laid only in their turn, never in flight, and fall back below the home
// button when dropped away from the glue.
TEST_F(View5Test, ThreeFramesCutOnceEachAndLaidInTurnOnTheGlue) {
    makeFrame();
    EXPECT_EQ(level->frameIndex, 2);
    EXPECT_FALSE(level->readyToOpen);
    EXPECT_EQ(level->cutPicture, 10);
    EXPECT_EQ(level->frames[1]->getOpacity(), 250);
    EXPECT_EQ(level->frames[1]->pictureName(), "View5_PaperFrame1_22.png");
    EXPECT_EQ(level->toolIcons[1]->pictureName(), "View5_PTool1_2.png");
    EXPECT_EQ(level->cutDots[1]->getOpacity(), 255);
    for (int j = 2; j <= View5::kDotCount; ++j)
        EXPECT_EQ(level->cutDots[j]->getOpacity(), 254) << j;

    useTool(1);
    for (int n = 1; n <= 4; ++n)
        doFold(n);
    useTool(2);
    for (int j = 1; j <= 9; ++j) {
        snipDot(j);
        if (j == 1) {
            EXPECT_EQ(level->frames[2]->pictureName(), "View5_PaperFrame2_10.png");
        }
    }
    EXPECT_EQ(level->cutPicture, 19);
    swipe(level->toolSprites[2]->getPosition(), level->cutDots[10]->getPosition());
    runFor(1.1f);
    EXPECT_EQ(level->frames[2]->pictureName(), "View5_PaperFrame2_19.png");
    EXPECT_FALSE(level->readyToOpen); // the frame cannot be opened until the scissors leave
    tap(level, level->frames[2]->getPosition());
    runFor(1.1f);
    EXPECT_TRUE(level->readyToOpen);
    EXPECT_EQ(level->cutPicture, 10);
    EXPECT_EQ(level->frames[2]->getOpacity(), 252);
    EXPECT_GT(level->toolSprites[2]->getPositionX(), 1136);
    tap(level, level->frames[2]->getPosition());
    runFor(0.3f);
    tap(level, level->frames[2]->getPosition());
    runFor(1.8f);
    makeFrame();
    EXPECT_EQ(level->toolBoxes[3]->getOpacity(), 255);
    runFor(2.3f); // frame 1 comes back

    // No glue yet (and frame 2's tag not yet 5): neither frame can be taken, even where it will
    // wait (both are out of view now).
    for (int i = 2; i <= 3; ++i) {
        Vec2 away = level->frames[i]->getPosition();
        level->frames[i]->setPosition(kFrameWaiting);
        swipe(kFrameWaiting, level->paperGlue->getPosition());
        EXPECT_FALSE(level->frame2Dragging || level->frame3Dragging);
        EXPECT_EQ(level->frames[i]->getOpacity(), 250);
        level->frames[i]->setPosition(away);
    }

    glueOnce();
    EXPECT_EQ(level->toolSprites[3]->getOpacity(), 254);
    EXPECT_EQ(level->frames[2]->getTag(), 5);
    EXPECT_TRUE(level->glueApplied);
    runFor(3.9f);
    // Frame 2 is still sliding in: a press on it does nothing.
    Vec2 inFlight = level->frames[2]->getPosition();
    ASSERT_GT(inFlight.x, kFrameWaiting.x);
    press(level, inFlight);
    EXPECT_FALSE(level->frame2Dragging);
    release(level, inFlight);
    runFor(0.5f);
    EXPECT_EQ(level->frames[2]->getPosition(), kFrameWaiting);

    // Dropped away from the glue: back to its place, below the home button again.
    swipe(kFrameWaiting, {900, 500});
    EXPECT_EQ(level->frames[2]->getPosition(), kFrameWaiting);
    EXPECT_EQ(level->frames[2]->getLocalZOrder(), 1);
    swipe(kFrameWaiting, level->paperGlue->getPosition());
    EXPECT_EQ(level->frames[2]->getOpacity(), 249);
    EXPECT_EQ(level->frames[2]->getLocalZOrder(), 5);
    EXPECT_EQ(level->paperGlue->getOpacity(), 0);
    EXPECT_EQ(level->toolBoxes[3]->getOpacity(), 255);

    glueOnce();
    runFor(5.0f);
    swipe(kFrameWaiting, level->paperGlue->getPosition());
    EXPECT_EQ(level->frames[3]->getOpacity(), 249);
    EXPECT_EQ(level->frames[3]->getPosition(), Vec2(641, 281));
    EXPECT_NE(level->completePopup, nullptr);
    EXPECT_TRUE(writtenToDisk(dataDir / "ClipName.png"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(level->frames[i]->pictureName(), "View5_PaperFrame" + std::to_string(i) + "_22.png");
    EXPECT_EQ(level->frames[1]->getLocalZOrder(), 1);
    EXPECT_EQ(level->frames[3]->getLocalZOrder(), 5);
}

} // namespace
