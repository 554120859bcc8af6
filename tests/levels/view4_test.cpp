// Level 4, the string of paper hearts: colour picks before Done, the fold's threshold, the cut's
// dots in order with their turns and bar values, tools and pieces pressed in flight or let go,
// hearts on their own slots, glue marks filled by moves, beads in any free slot, the finish.

#include "levels/view3.h"
#include "levels/view4.h"
#include "screens/level_complete_popup.h"
#include "services/settings.h"
#include "tests/levels/finger_test.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace engine;
using gametest::FingerTest;
using gametest::GameTest;

// Where the finger must be for the glue's probe to lie on a point, and for a carried piece
// to lie on it.
constexpr Vec2 kGlueFinger{100, -60};
constexpr Vec2 kHalfFinger{0, -50};
constexpr Vec2 kBeadFinger{0, -90};
constexpr Vec2 kScissorsRest{1002, 309};
constexpr Vec2 kHeartWait{971, 324};
constexpr Vec2 kBeadWait{1005, 284};

class View4Test : public FingerTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        Scene* scene = View4::createScene();
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        level = dynamic_cast<View4*>(scene->findDescendant("View4"));
        ASSERT_NE(level, nullptr);
        fingerRoot = level;
        runFor(1.2f); // the panel slides in
    }

    Vec2 inLevel(Node* node) const {
        return level->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
    }
    Vec2 buttonPoint(int n) const { return buttonCentre(level->toolButtons[n]); }
    void useTool(int n) {
        tap(level, buttonPoint(n));
        runFor(1.2f);
    }

    Vec2 dot(int k) const { return level->cutDots[k]->getPosition(); }
    Vec2 flapCentre() const { return level->paperFlap[level->heartIndex]->getBoundingBox().center(); }
    int k() const { return level->heartIndex; }

    void pickAndFold(int colour) {
        useTool(1);
        tap(level, inLevel(level->colourBoxes[colour]));
        tap(level, level->doneButton->getPosition());
        runFor(1.4f);
        pressAt(flapCentre());
        slideTo(flapCentre() - Vec2(40, 0));
        lift();
        runFor(3.1f);
    }
    void cut() {
        useTool(2);
        pressAt(level->toolSprites[2]->getPosition());
        for (int d = 1; d <= View4::kDotCount; ++d)
            slideTo(dot(d));
        lift();
        runFor(0.4f);
    }
    void clearAndGlue() {
        tap(level, level->cutShape[k()]->getPosition());
        runFor(1.8f);
        useTool(3);
        pressAt(level->toolSprites[3]->getPosition());
        slideTo(level->heartHalfA[k()]->getPosition() + Vec2(150, 60));
        lift();
        runFor(5.1f);
    }
    void stickAndOpen() {
        pressAt(level->heartHalfB[k()]->getPosition());
        slideTo(level->heartHalfA[k()]->getPosition() + Vec2(90, 0) + kHalfFinger);
        lift();
        tap(level, level->heartHalfA[k()]->getPosition());
        runFor(2.5f);
    }
    void makeHeart(int colour) {
        pickAndFold(colour);
        cut();
        clearAndGlue();
        stickAndOpen();
    }
    void hang(int heart, Vec2 at) {
        pressAt(level->heartFinal[heart]->getPosition());
        slideTo(at);
        lift();
    }
    void hangAll() {
        useTool(4);
        runFor(0.5f);
        for (int h = 1; h <= 3; ++h) {
            hang(h, level->heartSlots[h]->getPosition());
            runFor(1.6f);
        }
    }
    // Carries the bead in from the right so that it ends with its centre at `at`.
    void carryBeadTo(int bead, Vec2 at) {
        Vec2 target = at + kBeadFinger;
        pressAt(level->beads[bead]->getPosition());
        slideTo({720, target.y});
        slideTo(target);
        lift();
    }
    // Slot 1 is reached with the bead a little above it: the finger stays on the screen.
    void carryBead(int bead, int slot) {
        carryBeadTo(bead, level->beadSlots[slot]->getPosition() + Vec2(0, slot == 1 ? 15.f : 0.f));
    }

    View4* level = nullptr;
};

TEST_F(View4Test, ColourPicksRedressTheHeartUntilDoneAndThePulsingThumbDoesNothing) {
    useTool(1);
    EXPECT_EQ(level->colourPanel->getPosition(), Vec2(123, 254));
    EXPECT_EQ(level->toolPanel->getPosition(), Vec2(-900, 254));
    tap(level, inLevel(level->colourBoxes[2]));
    EXPECT_EQ(level->heartColour[1], 2);
    EXPECT_EQ(level->paperFlap[1]->pictureName(), "View4_UsePaperFlip2.png");
    EXPECT_EQ(level->heartFinal[1]->pictureName(), "View4_HeartCut2_4.png");
    EXPECT_TRUE(level->doneButton->isVisible());

    tap(level, inLevel(level->colourBoxes[1]));
    const char* dressed[] = {"View4_UsePaperFlip1.png", "View4_UsePaperFlip1.png", "View4_CutPaper1.png",
                             "View4_CutShape1.png",     "View4_HeartCut1_1.png",   "View4_HeartCut1_2.png",
                             "View4_HeartCut1_4.png"};
    Sprite* pieces[] = {level->paperHalf[1],  level->paperFlap[1],  level->cutPaper[1],  level->cutShape[1],
                        level->heartHalfA[1], level->heartHalfB[1], level->heartFinal[1]};
    for (size_t p = 0; p < std::size(pieces); ++p)
        EXPECT_EQ(pieces[p]->pictureName(), dressed[p]) << p;
    EXPECT_EQ(level->heartColour[1], 1);
    // The second pick restarted the Done pulse instead of stacking a second one.
    EXPECT_EQ(level->doneButton->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(level->colourThumbs[2]->getNumberOfRunningActions(), 0u);

    size_t sounds = AudioEngine::getInstance()->records().size();
    tap(level, inLevel(level->colourBoxes[1])); // the pulsing thumb: nothing
    EXPECT_EQ(AudioEngine::getInstance()->records().size(), sounds);
    EXPECT_EQ(level->heartColour[1], 1);

    tap(level, level->doneButton->getPosition());
    EXPECT_FALSE(level->doneButton->isVisible());
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(level->colourBoxes[i]->getOpacity(), 254) << i;
    EXPECT_EQ(level->paperFlap[1]->getOpacity(), 254); // live once the colour panel has left
    runFor(1.4f);
    EXPECT_EQ(level->paperFlap[1]->getOpacity(), 255);
    runFor(0.2f);
    EXPECT_EQ(level->toolPanel->getPosition(), Vec2(123, 254));
    tap(level, inLevel(level->colourBoxes[3])); // spent boxes (the panel is away, too)
    EXPECT_EQ(level->heartColour[1], 1);
}

TEST_F(View4Test, FoldNeedsMoreThanFivePointsLeftAndThePressStaysArmed) {
    useTool(1);
    tap(level, inLevel(level->colourBoxes[1]));
    tap(level, level->doneButton->getPosition());
    runFor(1.4f);
    Vec2 start = flapCentre();
    pressAt(start);
    move(level, start + Vec2(30, 0)); // rightward: nothing
    move(level, start - Vec2(5, 0));  // exactly 5: nothing
    release(level, start - Vec2(5, 0));
    EXPECT_TRUE(level->flapDragging);
    EXPECT_EQ(level->paperFlap[1]->getOpacity(), 255);

    // A later touch anywhere folds once it is more than 5 left of the first press.
    pressAt({400, 580});
    move(level, {start.x - 6, 580});
    EXPECT_FALSE(level->flapDragging);
    EXPECT_EQ(level->paperFlap[1]->getOpacity(), 254);
    lift();
    EXPECT_FALSE(level->toolButtons[2]->isTouchEnabled());
    runFor(3.1f);
    EXPECT_FALSE(level->paperFlap[1]->isVisible());
    EXPECT_FLOAT_EQ(level->paperFlap[1]->getTurnY(), 180);
    EXPECT_EQ(level->paperHalf[1]->getPosition(), Vec2(605, 277));
    EXPECT_TRUE(level->toolButtons[2]->isTouchEnabled());
}

TEST_F(View4Test, CutCountsDotsTwoToFiveInOrderWithTheirTurnsAndBarValues) {
    pickAndFold(1);
    useTool(2);
    Sprite* scissors = level->toolSprites[2];
    pressAt(scissors->getPosition());
    EXPECT_TRUE(level->cutGuide->isVisible());
    strokes(dot(3), 1); // dot 3 first: nothing
    strokes(dot(2), 1); // dot 2 before dot 1: nothing
    EXPECT_EQ(level->dotsCut, 0);
    EXPECT_EQ(level->cutDots[2]->getTag(), -1);
    strokes(dot(1), 1); // dot 1 only starts the cut
    EXPECT_EQ(level->cutDots[1]->getOpacity(), 254);
    EXPECT_EQ(level->dotsCut, 0);
    EXPECT_EQ(level->cutHintIndex, 1);

    struct Row {
        int dot;
        float turn;
        float percent;
    };
    const Row rows[] = {{2, 0, 28}, {3, 40, 68}, {4, 140, 82}};
    for (const Row& row : rows) {
        strokes(dot(row.dot), 1);
        EXPECT_EQ(level->cutDots[row.dot]->getTag(), 1) << row.dot;
        EXPECT_EQ(level->dotsCut, row.dot - 1) << row.dot;
        EXPECT_EQ(level->cutHintIndex, row.dot) << row.dot;
        EXPECT_FLOAT_EQ(scissors->getRotation(), row.turn) << row.dot;
        EXPECT_FLOAT_EQ(level->cutProgress->getPercentage(), row.percent) << row.dot;
    }
    strokes(dot(5), 1); // the last dot keeps the turn, fills the bar and ends the cut
    EXPECT_FALSE(level->cutting);
    EXPECT_EQ(level->dotsCut, 0);
    EXPECT_EQ(level->cutHintIndex, 1);
    EXPECT_FLOAT_EQ(level->cutProgress->getPercentage(), 0);
    EXPECT_EQ(scissors->getOpacity(), 254);
    EXPECT_EQ(scissors->pictureName(), "View4_UseTool2.png");
    for (int d = 1; d <= 5; ++d) {
        EXPECT_EQ(level->cutDots[d]->getTag(), -1) << d;
        EXPECT_EQ(level->cutDots[d]->getOpacity(), 255) << d;
        EXPECT_FALSE(level->cutDots[d]->isVisible()) << d;
    }
    EXPECT_EQ(level->paperHalf[1]->getOpacity(), 0);
    EXPECT_TRUE(level->cutPaper[1]->isVisible());
    EXPECT_EQ(level->cutShape[1]->getOpacity(), 254);
    lift();
    runFor(0.6f);
    EXPECT_EQ(level->cutShape[1]->getOpacity(), 255);
    EXPECT_FLOAT_EQ(scissors->getRotation(), 0);
    EXPECT_EQ(scissors->getPosition(), kScissorsRest + Vec2(1200, 0));
}

TEST_F(View4Test, ScissorsGoBackBeforeDotTwoStayAfterItAndLeaveTheToolList) {
    pickAndFold(1);
    useTool(2);
    Sprite* scissors = level->toolSprites[2];
    pressAt(scissors->getPosition());
    slideTo(dot(1));
    lift();
    EXPECT_EQ(scissors->getPosition(), kScissorsRest);
    EXPECT_EQ(scissors->getNumberOfRunningActions(), 0u);
    runFor(0.3f);
    EXPECT_GT(level->hintHelper->handSprite->getNumberOfRunningActions(), 0u); // hint 2 again

    pressAt(scissors->getPosition());
    slideTo(dot(1));
    slideTo(dot(2));
    slideTo({800, 300});
    lift();
    EXPECT_EQ(scissors->getPosition(), Vec2(800, 300)); // stays where let go
    EXPECT_EQ(level->dotsCut, 1);

    // Let go over the tool list, they would be out of reach: they go onto the last dot passed.
    pressAt(scissors->getPosition());
    slideTo({130, 300});
    lift();
    EXPECT_EQ(scissors->getPosition(), dot(2));
    pressAt(scissors->getPosition());
    for (int d = 3; d <= 5; ++d)
        slideTo(dot(d));
    EXPECT_FALSE(level->cutting);
    EXPECT_TRUE(level->cutShape[1]->isVisible());
    lift();
}

TEST_F(View4Test, PiecesStillOnTheirWayIgnorePresses) {
    pickAndFold(1);
    tap(level, buttonPoint(2));
    runFor(0.3f); // the scissors are flying in
    pressAt(level->toolSprites[2]->getPosition());
    EXPECT_FALSE(level->cutting);
    lift();
    runFor(1.0f);
    pressAt(level->toolSprites[2]->getPosition());
    for (int d = 1; d <= 5; ++d)
        slideTo(dot(d));
    lift();
    runFor(0.4f);
    tap(level, level->cutShape[1]->getPosition());
    runFor(1.8f);
    useTool(3);
    pressAt(level->toolSprites[3]->getPosition());
    slideTo(level->heartHalfA[1]->getPosition() + Vec2(150, 60));
    lift();
    runFor(4.5f); // half B is on its way to (1026, 281)
    Sprite* half = level->heartHalfB[1];
    pressAt(half->getPosition());
    EXPECT_FALSE(level->halfDragging);
    lift();
    runFor(0.6f);
    EXPECT_EQ(half->getPosition(), Vec2(1026, 281));
    EXPECT_EQ(half->getOpacity(), 255);
    stickAndOpen();
    EXPECT_EQ(half->getTag(), 2);
    EXPECT_EQ(level->heartIndex, 2);
    EXPECT_TRUE(level->toolButtons[1]->isTouchEnabled());
}

// One run of the three hearts serves the string's stages: hanging, the glue marks, the beads.
TEST_F(View4Test, HeartsHangOnTheirOwnSlotsMarksFillByMovesBeadsTakeAnyFreeSlot) {
    // ---- each heart hangs only on its own slot ----
    for (int c = 1; c <= 3; ++c)
        makeHeart(c);
    EXPECT_TRUE(level->toolButtons[4]->isTouchEnabled());
    useTool(4);
    runFor(0.5f);
    Sprite* heart2 = level->heartFinal[2];
    hang(1, level->heartSlots[1]->getPosition());
    EXPECT_EQ(level->heartsHung, 1);
    runFor(1.6f);
    pressAt(heart2->getPosition());
    slideTo({971, 100});
    slideTo(level->heartSlots[1]->getPosition());
    lift();
    EXPECT_EQ(heart2->getPosition(), kHeartWait);
    EXPECT_EQ(level->heartsHung, 1);
    EXPECT_FALSE(level->heartSlots[2]->isVisible());
    // The 50-point test square has its lower-left corner at the heart's centre: 51 points left
    // of the slot's box it misses, 40 points left it hangs.
    Rect slot = level->heartSlots[2]->getBoundingBox();
    pressAt(heart2->getPosition());
    slideTo({971, 100});
    slideTo({400, 100});
    slideTo({slot.getMinX() - 51, slot.getMidY()});
    EXPECT_FALSE(level->heartSlots[2]->isVisible());
    slideTo({slot.getMinX() - 40, slot.getMidY()});
    EXPECT_TRUE(level->heartSlots[2]->isVisible());
    lift();
    EXPECT_EQ(level->heartSlots[2]->pictureName(), "View4_HeartCut2_4.png");
    runFor(1.6f);
    hang(3, level->heartSlots[3]->getPosition());
    EXPECT_TRUE(level->allHeartsHung);
    EXPECT_TRUE(level->toolButtons[3]->isTouchEnabled());

    // ---- a glue mark keeps its partial opacity and ends at the seventeenth move ----
    useTool(3);
    Sprite* glue = level->toolSprites[3];
    Sprite* mark = level->beadGlue[1];
    auto* audio = AudioEngine::getInstance();
    auto glueSounds = [audio] {
        return std::count_if(audio->records().begin(), audio->records().end(),
                             [](const SoundRecord& r) { return r.file == "cream put.mp3"; });
    };
    long before = glueSounds();
    pressAt(glue->getPosition());
    slideTo(mark->getPosition() + kGlueFinger + Vec2(60, 0)); // just right of the mark
    EXPECT_EQ(mark->getOpacity(), 0);
    strokes(mark->getPosition() + kGlueFinger, 10);
    EXPECT_EQ(mark->getOpacity(), 150);
    EXPECT_EQ(glueSounds() - before, 1); // ten moves in a sixth of a second: one sound
    lift();
    EXPECT_EQ(glue->getPosition(), Vec2(1002, 309));
    EXPECT_EQ(mark->getOpacity(), 150);

    pressAt(glue->getPosition());
    strokes(mark->getPosition() + kGlueFinger, 6);
    EXPECT_EQ(mark->getOpacity(), 240);
    EXPECT_EQ(level->beadGlueDone, 0);
    strokes(mark->getPosition() + kGlueFinger, 1);
    EXPECT_EQ(mark->getOpacity(), 255);
    EXPECT_EQ(level->beadGlueDone, 1);
    strokes(mark->getPosition() + kGlueFinger, 20);
    EXPECT_EQ(level->beadGlueDone, 1); // a finished mark counts no more
    for (int m = 2; m <= 6; ++m)
        strokes(level->beadGlue[m]->getPosition() + kGlueFinger, 17);
    EXPECT_EQ(level->beadGlueDone, 6);
    EXPECT_FALSE(level->glueDragging);
    EXPECT_EQ(glue->getOpacity(), 254);
    EXPECT_TRUE(level->toolButtons[5]->isTouchEnabled());
    lift();
    runFor(1.2f); // the list scrolls to its bottom

    // ---- beads fill the first free slot they meet; the sixth finishes the craft ----
    useTool(5);
    runFor(0.4f);
    EXPECT_EQ(level->beads[1]->getPosition(), kBeadWait);

    carryBead(1, 3);
    EXPECT_EQ(level->beadSlots[3]->getOpacity(), 254);
    EXPECT_EQ(level->beads[1]->getOpacity(), 0);
    EXPECT_FALSE(level->beadGlue[3]->isVisible());
    runFor(1.2f); // bead 2 is on its way
    pressAt(level->beads[2]->getPosition());
    EXPECT_FALSE(level->beadDragging);
    lift();
    runFor(0.4f);
    // Held over slots 3 (taken) and 4 at once, the bead goes to the free one.
    carryBeadTo(2, {637, 294});
    EXPECT_EQ(level->beadsPlaced, 2);
    EXPECT_EQ(level->beadSlots[4]->getOpacity(), 254);

    const int order[] = {6, 1, 2, 5};
    for (int b = 3; b <= 6; ++b) {
        runFor(1.6f);
        carryBead(b, order[b - 3]);
    }
    EXPECT_EQ(level->beadsPlaced, 6);
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(level->beadSlots[s]->getOpacity(), 254) << s;
    ASSERT_NE(level->completePopup, nullptr);
    EXPECT_TRUE(writtenToDisk(dataDir / "ClipName.png"));
    EXPECT_EQ(level->cutProbe->getPosition(), Vec2(50000, 50000));
    runFor(1.1f);
    EXPECT_NE(level->completePopup->getChildByName("photo"), nullptr);
}

// Next on craft 3's popup, finished for the first time with crafts 1 to 3 open, opens this craft.
TEST_F(GameTest, NextFromTheThirdCraftsPopupOpensTheHearts) {
    for (int i = 0; i <= 2; ++i)
        writeIntNoFlush(levelNumKey(i), 1);
    WhichLevel = 2;
    director->runWithScene(LevelBase::sceneOf<View3>());
    frame();
    auto* three = dynamic_cast<View3*>(runningRoot());
    ASSERT_NE(three, nullptr);
    LevelCompletePopup* popup = LevelCompletePopup::create();
    ASSERT_NE(popup, nullptr);
    three->addChild(popup, 100);
    popup->NextLevel();
    EXPECT_EQ(WhichLevel, 3);
    bool opened = false;
    for (int i = 0; i < 60 * 10 && !opened; ++i) {
        frame();
        opened = runningClass() == "View4" && !director->isTransitioning();
    }
    EXPECT_TRUE(opened) << runningClass();
}

} // namespace
