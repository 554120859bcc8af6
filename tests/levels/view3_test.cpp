// Level 3, the paper face: the outline traced in order and closed by the return to dot 1,
// tools let go early, patches and glue marks counted once, the eyes and the nose.

#include "levels/view3.h"
#include "screens/level_complete_popup.h"
#include "tests/levels/finger_test.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace engine;
using gametest::FingerTest;
using gametest::GameTest;

// Where the finger must be for the tool's tip (the probe) to lie on a point.
constexpr Vec2 kChalkFinger{170, 30};
constexpr Vec2 kPenFinger{120, -20};
constexpr Vec2 kGlueFinger{140, -50};
constexpr Vec2 kCarriedFinger{0, -70};
constexpr Vec2 kPartRest{983, 227};

class View3Test : public FingerTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        Scene* scene = View3::createScene();
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        level = dynamic_cast<View3*>(scene->findDescendant("View3"));
        ASSERT_NE(level, nullptr);
        fingerRoot = level;
        runFor(1.2f); // the panel slides in
    }

    Vec2 buttonPoint(int n) const { return buttonCentre(level->toolButtons[n]); }
    // Taps tool button n and lets the tool arrive.
    void useTool(int n) {
        tap(level, buttonPoint(n));
        runFor(1.0f);
    }

    Vec2 dot(int k) const { return level->outlineDots[k]->getPosition(); }
    // Presses on the tool and follows the loop of dots with its tip, then lifts.
    void traceLoop(int tool, Vec2 fingerOffset) {
        pressAt(level->toolSprites[tool]->getPosition());
        for (int k = 1; k <= View3::kDotCount; ++k)
            slideTo(dot(k) + fingerOffset);
        slideTo(dot(1) + fingerOffset);
        lift();
    }
    void colourPair(int tool, const std::array<Sprite*, 3>& patches) {
        pressAt(level->toolSprites[tool]->getPosition());
        for (int j = 1; j <= 2; ++j)
            strokes(patches[j]->getPosition() + kPenFinger, 84);
        lift();
    }
    void carry(Sprite* part, Vec2 target) {
        pressAt(part->getPosition());
        strokes(target + kCarriedFinger, 1);
        lift();
    }

    // Plays the stages before `stage` (1 paper ... 10 nose) the way a child would.
    void playUpTo(int stage) {
        if (stage > 1) useTool(1);
        if (stage > 2) {
            useTool(2);
            traceLoop(2, kChalkFinger);
        }
        if (stage > 3) {
            useTool(3);
            traceLoop(3, {});
        }
        if (stage > 4) {
            tap(level, level->faceShape->getPosition());
            runFor(1.0f);
        }
        if (stage > 5) {
            useTool(4);
            colourPair(4, level->upperPatches);
            runFor(1.2f); // the list scrolls to its bottom
        }
        if (stage > 6) {
            useTool(5);
            pressAt(level->toolSprites[5]->getPosition());
            for (int j = 1; j <= 2; ++j)
                strokes(level->eyeGlue[j]->getPosition() + kGlueFinger, 51);
            lift();
        }
        if (stage > 7) {
            useTool(6);
            carry(level->looseEyes[1], level->eyeGlue[1]->getPosition());
            runFor(1.0f);
            carry(level->looseEyes[2], level->eyeGlue[2]->getPosition());
        }
        if (stage > 8) {
            useTool(7);
            colourPair(7, level->lowerPatches);
        }
        if (stage > 9) {
            useTool(5);
            pressAt(level->toolSprites[5]->getPosition());
            strokes(level->noseGlue->getPosition() + kGlueFinger, 51);
            lift();
            runFor(1.0f);
        }
    }

    bool handHintRunning() const { return level->hintHelper->handSprite->getNumberOfRunningActions() > 0; }

    View3* level = nullptr;
};

TEST_F(View3Test, OutlineCountsDotsOnlyInOrderAndClosesOnTheReturnToDotOne) {
    playUpTo(2);
    useTool(2);
    pressAt(level->toolSprites[2]->getPosition());
    EXPECT_TRUE(level->chalkHeld);
    EXPECT_TRUE(level->outlineDots[15]->isVisible());

    strokes(dot(3) + kChalkFinger, 1); // dot 3 before dot 2: not counted
    EXPECT_EQ(level->outlineDots[3]->getTag(), -1);
    EXPECT_EQ(level->outlineDots[3]->getOpacity(), 255);
    EXPECT_EQ(level->outlineDone, 0);

    strokes(dot(1) + kChalkFinger, 1); // dot 1 starts the line but is counted only at the end
    EXPECT_TRUE(level->lineStarted);
    EXPECT_EQ(level->outlineDots[1]->getOpacity(), 254);
    EXPECT_EQ(level->outlineDone, 0);

    for (int k = 2; k <= 15; ++k)
        slideTo(dot(k) + kChalkFinger);
    EXPECT_EQ(level->outlineDone, 14);
    EXPECT_EQ(level->hintDotIndex, 15);
    EXPECT_FLOAT_EQ(level->outlineDrawn->getPercentage(), 92);
    EXPECT_EQ(level->outlineDots[1]->getTag(), -1);
    EXPECT_FALSE(level->toolButtons[3]->isTouchEnabled());

    slideTo(dot(1) + kChalkFinger); // the return to dot 1 closes the loop
    EXPECT_FALSE(level->chalkHeld);
    EXPECT_FLOAT_EQ(level->outlineDrawn->getPercentage(), 100);
    for (int k = 1; k <= 15; ++k) {
        EXPECT_EQ(level->outlineDots[k]->getOpacity(), 255) << k;
        EXPECT_EQ(level->outlineDots[k]->getTag(), -1) << k;
        EXPECT_FALSE(level->outlineDots[k]->isVisible()) << k;
    }
    EXPECT_EQ(level->outlineDone, 0);
    EXPECT_EQ(level->hintDotIndex, 1);
    EXPECT_FALSE(level->lineStarted);
    EXPECT_EQ(level->toolSprites[2]->getOpacity(), 254);
    EXPECT_TRUE(level->toolButtons[3]->isTouchEnabled());
    lift();
}

TEST_F(View3Test, ScissorsCountOneDotPerMoveAndTurnInJumps) {
    playUpTo(3);
    useTool(3);
    pressAt(level->toolSprites[3]->getPosition());
    EXPECT_TRUE(level->outlineDots[1]->isVisible()); // shown again after the chalk hid them
    // A probe so large that it meets every dot at once still counts one dot per move.
    level->cutProbe->setScale(60);
    const std::vector<std::pair<int, float>> turns = {{1, 20}, {2, 30}, {3, 180}, {4, 190}, {14, 70}};
    for (int moves = 1; moves <= 14; ++moves) {
        strokes(dot(1), 1);
        EXPECT_EQ(level->outlineDone, moves);
        for (auto [after, rotation] : turns)
            if (after == moves) {
                EXPECT_FLOAT_EQ(level->toolSprites[3]->getRotation(), rotation) << moves;
            }
    }
    EXPECT_FALSE(level->faceShape->isVisible());
    strokes(dot(1), 1);
    EXPECT_FALSE(level->scissorsHeld);
    EXPECT_FLOAT_EQ(level->toolSprites[3]->getRotation(), 70); // the closing keeps the last turn
    EXPECT_FLOAT_EQ(level->outlineCut->getPercentage(), 0);
    EXPECT_TRUE(level->faceShape->isVisible());
    EXPECT_FALSE(level->sheetCover->isVisible());
    EXPECT_EQ(level->sheet->pictureName(), "View10_CutPaper1.png");
    lift();
}

TEST_F(View3Test, ChalkAndScissorsGoBackOnlyWhenLetGoBeforeDotOne) {
    playUpTo(2);
    useTool(2);
    const Vec2 chalkRest{1002, 309};
    pressAt(level->toolSprites[2]->getPosition());
    slideTo({900, 150});
    lift();
    EXPECT_EQ(level->toolSprites[2]->getPosition(), chalkRest);
    EXPECT_FALSE(level->chalkHeld);
    runFor(0.3f);
    EXPECT_TRUE(handHintRunning()); // the hint from the chalk to dot 1 again

    pressAt(level->toolSprites[2]->getPosition());
    slideTo(dot(1) + kChalkFinger);
    slideTo(dot(2) + kChalkFinger);
    lift();
    Vec2 letGo = level->toolSprites[2]->getPosition(); // stays where let go
    EXPECT_NEAR(letGo.x, finger.x - 30, 0.01f);
    EXPECT_NEAR(letGo.y, finger.y - 50, 0.01f);
    EXPECT_EQ(level->outlineDone, 1);
    // Picked up again where it lies, the trace goes on.
    pressAt(level->toolSprites[2]->getPosition());
    for (int k = 3; k <= 15; ++k)
        slideTo(dot(k) + kChalkFinger);
    slideTo(dot(1) + kChalkFinger);
    lift();
    EXPECT_TRUE(level->toolButtons[3]->isTouchEnabled());

    useTool(3);
    Sprite* scissors = level->toolSprites[3];
    pressAt(scissors->getPosition());
    runFor(0.3f); // the animation is on its second picture
    EXPECT_EQ(scissors->pictureName(), "View1_UseTool2_1.png");
    slideTo({900, 150});
    lift();
    EXPECT_EQ(scissors->pictureName(), "View1_UseTool2.png");
    EXPECT_EQ(scissors->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(scissors->getPosition(), Vec2(1002, 309));
}

TEST_F(View3Test, EachPatchIsCountedOnceAndThePenGoesBackWhenLetGo) {
    playUpTo(5);
    useTool(4);
    Sprite* pen = level->toolSprites[4];
    std::array<Sprite*, 3>& patches = level->upperPatches;
    pressAt(pen->getPosition());
    strokes(patches[1]->getPosition() + kPenFinger, 40);
    lift();
    EXPECT_EQ(pen->getPosition(), Vec2(1002, 309));
    EXPECT_EQ(patches[1]->getOpacity(), 120); // kept; three per stroke

    pressAt(pen->getPosition());
    strokes(patches[1]->getPosition() + kPenFinger, 43);
    EXPECT_EQ(patches[1]->getOpacity(), 249);
    EXPECT_EQ(level->partsDone, 0);
    strokes(patches[1]->getPosition() + kPenFinger, 1); // the 84th stroke finishes it
    EXPECT_EQ(patches[1]->getOpacity(), 255);
    EXPECT_EQ(level->partsDone, 1);
    strokes(patches[1]->getPosition() + kPenFinger, 100); // a finished patch counts no more
    EXPECT_EQ(level->partsDone, 1);
    EXPECT_TRUE(level->firstPenHeld);
    EXPECT_EQ(patches[2]->getOpacity(), 0);

    strokes(patches[2]->getPosition() + kPenFinger, 84);
    EXPECT_EQ(patches[2]->getOpacity(), 255);
    EXPECT_FALSE(level->firstPenHeld);
    EXPECT_EQ(level->partsDone, 0);
    EXPECT_EQ(pen->getOpacity(), 254);
    EXPECT_EQ(level->eyeGlue[1]->getTag(), 1);
    EXPECT_EQ(level->eyeGlue[2]->getTag(), 1);
    EXPECT_TRUE(level->toolButtons[5]->isTouchEnabled());
    lift();
    runFor(1.2f);
    EXPECT_LT(level->toolList->getInnerContainerPosition().y, 0.5f); // scrolled to the bottom
    EXPECT_GT(level->toolList->getInnerContainerPosition().y, -0.5f);
}

TEST_F(View3Test, GlueMarksTakeFiftyOneStrokesAndTheNoseComesOnlyWhenItsMarkIsFull) {
    playUpTo(6);
    useTool(5);
    Sprite* glue = level->toolSprites[5];
    pressAt(glue->getPosition());
    strokes(level->eyeGlue[1]->getPosition() + kGlueFinger, 50);
    EXPECT_EQ(level->eyeGlue[1]->getOpacity(), 250);
    strokes(level->eyeGlue[1]->getPosition() + kGlueFinger, 1);
    EXPECT_EQ(level->eyeGlue[1]->getOpacity(), 255);
    EXPECT_EQ(level->partsDone, 1);
    lift();
    EXPECT_EQ(glue->getPosition(), Vec2(1022, 209)); // let go: back to its rest point
    EXPECT_FALSE(level->eyeGlueDone);

    pressAt(glue->getPosition());
    strokes(level->eyeGlue[2]->getPosition() + kGlueFinger, 51);
    EXPECT_TRUE(level->eyeGlueDone);
    EXPECT_EQ(glue->getOpacity(), 254);
    EXPECT_TRUE(level->toolButtons[6]->isTouchEnabled());
    lift();

    // On to the nose place.
    useTool(6);
    carry(level->looseEyes[1], level->eyeGlue[1]->getPosition());
    runFor(1.0f);
    carry(level->looseEyes[2], level->eyeGlue[2]->getPosition());
    useTool(7);
    colourPair(7, level->lowerPatches);
    EXPECT_EQ(level->noseGlue->getTag(), 1);
    useTool(5);
    EXPECT_EQ(glue->getOpacity(), 255);
    pressAt(glue->getPosition());
    strokes(level->noseGlue->getPosition() + kGlueFinger, 50);
    runFor(1.0f);
    EXPECT_EQ(level->looseNose->getPosition(), Vec2(1500, 227));
    strokes(level->noseGlue->getPosition() + kGlueFinger, 1);
    EXPECT_EQ(level->noseGlue->getOpacity(), 255);
    EXPECT_FALSE(level->glueHeld);
    lift();
    runFor(1.0f);
    EXPECT_EQ(level->looseNose->getPosition(), kPartRest);
}

TEST_F(View3Test, AnEyeOverBothMarksIsPlacedOnBothAndNoSpareEyeComes) {
    playUpTo(7);
    useTool(6);
    Vec2 between = (level->eyeGlue[1]->getPosition() + level->eyeGlue[2]->getPosition()) * 0.5f;
    Sprite* eye = level->looseEyes[1];
    // Made wide enough to meet both marks from the middle.
    eye->setScale(3.0f);
    Rect atMiddle = eye->getBoundingBox();
    atMiddle.origin = atMiddle.origin + (between - eye->getPosition());
    ASSERT_TRUE(atMiddle.intersectsRect(level->eyeGlue[1]->getBoundingBox()) &&
                atMiddle.intersectsRect(level->eyeGlue[2]->getBoundingBox()));

    carry(eye, between);
    EXPECT_EQ(level->eyes[1]->getOpacity(), 255);
    EXPECT_EQ(level->eyes[2]->getOpacity(), 255);
    EXPECT_FALSE(level->eyeGlue[1]->isVisible());
    EXPECT_FALSE(level->eyeGlue[2]->isVisible());
    EXPECT_EQ(level->partsDone, 0);
    EXPECT_TRUE(level->toolButtons[7]->isTouchEnabled());
    runFor(1.0f);
    EXPECT_EQ(level->looseEyes[2]->getPosition(), Vec2(1500, 270));

    // The second pen at its rest point is picked up, not a spare eye.
    useTool(7);
    pressAt(level->toolSprites[7]->getPosition());
    EXPECT_TRUE(level->secondPenHeld);
    EXPECT_FALSE(level->eyeHeld);
    lift();
}

TEST_F(View3Test, TheNoseFinishesTheCraftWithThePhotoAndThePopup) {
    std::vector<std::string> lines;
    setLogSink([&lines](LogLevel, const std::string& line) { lines.push_back(line); });
    playUpTo(10);
    carry(level->looseNose, level->nose->getPosition());
    setLogSink({});
    EXPECT_EQ(level->nose->getOpacity(), 255);
    EXPECT_EQ(level->looseNose->getOpacity(), 0);
    ASSERT_NE(level->completePopup, nullptr);
    EXPECT_TRUE(writtenToDisk(dataDir / ClipName));
    EXPECT_FALSE(level->toolPanel->isVisible());
    EXPECT_TRUE(level->homeButton->isVisible());
    runFor(1.1f);
    EXPECT_NE(level->completePopup->findDescendant("photo"), nullptr);

    // One numbered position line per touch end, from 1.
    std::vector<std::string> logged;
    for (const std::string& line : lines)
        if (line.rfind("SissorDot[", 0) == 0) logged.push_back(line);
    // chalk, scissors, face, first pen, glue, two eyes, second pen, glue, nose
    ASSERT_EQ(logged.size(), 10u);
    EXPECT_EQ(logged.front().substr(0, 12), "SissorDot[1]");
    EXPECT_EQ(logged.back().back(), ';');
    EXPECT_EQ(logged.back().substr(0, 13), "SissorDot[10]");
}

} // namespace
