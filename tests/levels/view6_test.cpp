// Level 6, the folded paper box: the live box, the four folds and their thresholds, a press
// that stays armed, the wait for the settled top, the end of each sheet, the two drop tests,
// pieces let go early, the final tap and the finish's timing.

#include "levels/view6.h"
#include "screens/level_complete_popup.h"
#include "services/settings.h"
#include "tests/game_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace engine;
using gametest::GameTest;

// The hint paths the child follows.
constexpr Vec2 kFlapPress{638, 51}, kFlapTo{638, 349};
constexpr Vec2 kLeftPress{861, 245}, kLeftTo{635, 398};
constexpr Vec2 kRightPress{425, 142}, kRightTo{625, 265};
constexpr Vec2 kFirstTap{640, 260};
constexpr Vec2 kDownPress{643, 376}, kDownTo{643, 291};
constexpr Vec2 kLastTap{639, 213};
constexpr Vec2 kPieceGrab{993, 230}, kPiece2To{508, 447}, kPiece3To{697, 468};
constexpr Vec2 kFinalTap{615, 437};
constexpr Vec2 kPiece2Wait{910, 196}, kPiece3Wait{995, 194};

class View6Test : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        start();
    }
    // A fresh level in the running scene.
    void start() {
        Scene* scene = View6::createScene();
        ASSERT_NE(scene, nullptr);
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        frame();
        level = dynamic_cast<View6*>(scene->findDescendant("View6"));
        ASSERT_NE(level, nullptr);
    }

    Vec2 boxPoint(int n) const {
        Sprite* box = level->toolBoxes[n];
        Size size = box->getContentSize();
        return level->convertToNodeSpace(box->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    Sprite* top() const { return level->sheetTops[level->sheetIndex]; }
    Sprite* flap() const { return level->sheetBottoms[level->sheetIndex]; }

    // The steps of one sheet, up to (not including) step `upTo`: 1 take the paper, 2 lay it
    // out, 3 fold up (and let the top settle), 4 left, 5 right, 6 tap, 7 down, 8 the last tap.
    void playSheet(int upTo = 9) {
        int k = level->sheetIndex;
        if (upTo > 1) tap(level, boxPoint(k));
        if (upTo > 2) tap(level, level->sheets[k]->getPosition());
        if (upTo > 3) {
            drag(level, kFlapPress, kFlapTo);
            runFor(3.6f);
        }
        if (upTo > 4) drag(level, kLeftPress, kLeftTo);
        if (upTo > 5) drag(level, kRightPress, kRightTo);
        if (upTo > 6) tap(level, kFirstTap);
        if (upTo > 7) drag(level, kDownPress, kDownTo);
        if (upTo > 8) {
            tap(level, kLastTap);
            runFor(1.8f);
        }
    }
    void playAllSheets() {
        for (int k = 1; k <= View6::kSheetCount; ++k)
            playSheet();
        runFor(1.7f); // piece 1 lands, piece 2 comes to wait
    }
    void placePiece2() {
        drag(level, kPieceGrab, kPiece2To);
        runFor(1.7f);
    }
    int ribbons() const {
        int count = 0;
        for (Node* child : level->getChildren())
            if (child->getLocalZOrder() == 300) ++count;
        return count;
    }

    View6* level = nullptr;
};

TEST_F(View6Test, OnlyTheLiveBoxAnswersAndEachBringsTheNextSheet) {
    EXPECT_EQ(level->toolBoxes[1]->getOpacity(), 255);
    EXPECT_EQ(level->toolBoxes[2]->getOpacity(), 254);
    EXPECT_EQ(level->toolBoxes[3]->getOpacity(), 254);
    // The sheet cannot be tapped before a paper is picked, nor a spent box.
    tap(level, level->sheets[1]->getPosition());
    tap(level, boxPoint(2));
    EXPECT_FALSE(level->sheets[1]->isVisible());
    EXPECT_FALSE(level->sheetTops[1]->isVisible());
    EXPECT_EQ(level->toolBoxes[2]->getOpacity(), 254);

    tap(level, boxPoint(1));
    EXPECT_TRUE(level->sheets[1]->isVisible());
    EXPECT_EQ(level->toolBoxes[1]->getOpacity(), 254);
    EXPECT_EQ(level->toolIcons[1]->getNumberOfRunningActions(), 0);
    tap(level, level->sheets[1]->getPosition());
    EXPECT_FALSE(level->sheets[1]->isVisible());
    EXPECT_EQ(level->sheets[1]->getOpacity(), 254);
    EXPECT_TRUE(level->sheetTops[1]->isVisible());
    EXPECT_TRUE(level->sheetBottoms[1]->isVisible());

    // Finish sheet 1: box 2 is live, box 3 is not.
    drag(level, kFlapPress, kFlapTo);
    runFor(3.6f);
    drag(level, kLeftPress, kLeftTo);
    drag(level, kRightPress, kRightTo);
    tap(level, kFirstTap);
    drag(level, kDownPress, kDownTo);
    tap(level, kLastTap);
    EXPECT_EQ(level->sheetTops[1]->getOpacity(), 250);
    EXPECT_EQ(level->sheetTops[1]->pictureName(), "View6_MainPaper1_9.png");
    EXPECT_EQ(level->sheetIndex, 2);
    EXPECT_EQ(level->toolBoxes[2]->getOpacity(), 255);
    EXPECT_GT(level->toolIcons[2]->getNumberOfRunningActions(), 0);
    runFor(1.8f);
    EXPECT_EQ(level->sheetTops[1]->getPosition(), Vec2(2141, 231)); // slid out of view
    tap(level, boxPoint(3));
    EXPECT_FALSE(level->sheets[2]->isVisible());
    tap(level, boxPoint(2));
    EXPECT_TRUE(level->sheets[2]->isVisible());
}

// Each fold from the state just before it: 5 points in its direction, any distance the
// other way or across do nothing; 6 points fire it.
TEST_F(View6Test, EachFoldNeedsMoreThanFivePointsInItsOwnDirection) {
    struct Fold {
        const char* name;
        int before; // playSheet's step of this fold
        Vec2 press;
        Vec2 direction;
        int firedOpacity; // sheetTops' opacity once it fired (0: the flap's tag shows it)
    };
    const Fold folds[] = {
        {"up", 3, kFlapPress, {0, 1}, 0},
        {"left", 4, kLeftPress, {-1, 0}, 254},
        {"right", 5, kRightPress, {1, 0}, 253},
        {"down", 7, kDownPress, {0, -1}, 251},
    };
    for (const Fold& fold : folds) {
        SCOPED_TRACE(fold.name);
        start();
        playSheet(fold.before);
        int opacity = top()->getOpacity();
        auto fired = [&] {
            return fold.firedOpacity ? top()->getOpacity() == fold.firedOpacity : flap()->getTag() == 1;
        };
        Vec2 across{fold.direction.y, fold.direction.x};
        press(level, fold.press);
        move(level, fold.press + across * 30);
        move(level, fold.press - fold.direction * 30);
        move(level, fold.press + fold.direction * 5);
        EXPECT_FALSE(fired());
        EXPECT_EQ(top()->getOpacity(), opacity);
        move(level, fold.press + fold.direction * 6);
        EXPECT_TRUE(fired());
        release(level, fold.press + fold.direction * 6);
        EXPECT_FALSE(level->bottomFoldArmed || level->leftFoldArmed || level->rightFoldArmed ||
                     level->downFoldArmed);
    }
    EXPECT_EQ(top()->pictureName(), "View6_MainPaper1_8.png");
}

TEST_F(View6Test, AFoldPressStaysArmedAfterItsRelease) {
    playSheet(3);
    tap(level, kFlapPress);
    EXPECT_TRUE(level->bottomFoldArmed);
    EXPECT_EQ(flap()->getTag(), -1);
    // A later touch on the bare table swipes the armed fold from the first press.
    press(level, {1000, 60});
    move(level, {1000, kFlapPress.y + 6});
    EXPECT_FALSE(level->bottomFoldArmed);
    EXPECT_EQ(flap()->getTag(), 1);
    EXPECT_EQ(flap()->getOpacity(), 254);
    release(level, {1000, kFlapPress.y + 6});
}

// The flap turns from 1.0 s to 2.0 s; the top moves down 50 from 3.3 s and takes its tag at
// 3.5 s: only then does the left fold answer.
TEST_F(View6Test, TheLeftFoldWaitsForTheSettledTop) {
    playSheet(3);
    drag(level, kFlapPress, kFlapPress + Vec2(0, 8)); // the swipe fires on the second move
    EXPECT_EQ(flap()->getOpacity(), 254);
    runFor(2.1f);
    EXPECT_FALSE(flap()->isVisible());
    EXPECT_FLOAT_EQ(flap()->getTurnX(), 180);
    runFor(1.2f);
    tap(level, kLeftPress);
    EXPECT_FALSE(level->leftFoldArmed);
    EXPECT_EQ(top()->getTag(), -1);
    runFor(0.3f);
    EXPECT_EQ(top()->getPosition(), Vec2(641, 231));
    EXPECT_EQ(top()->getTag(), 1);
    drag(level, kLeftPress, kLeftTo);
    EXPECT_EQ(top()->getOpacity(), 254);
    EXPECT_EQ(top()->pictureName(), "View6_MainPaper1_5.png");
}

TEST_F(View6Test, TheEndOfSheetTwoMakesBoxThreeLiveAndBringsNoPiece) {
    playSheet();
    playSheet();
    EXPECT_EQ(level->sheetIndex, 3);
    EXPECT_TRUE(level->thirdSheetGiven);
    EXPECT_EQ(level->toolBoxes[3]->getOpacity(), 255);
    EXPECT_EQ(level->sheetTops[3]->getOpacity(), 255);
    runFor(2.0f);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(level->finalPieces[i]->getPosition(), level->finalPoints[i] + Vec2(1500, 0));

    playSheet();
    EXPECT_EQ(level->sheetIndex, 3);
    runFor(1.7f);
    EXPECT_EQ(level->finalPieces[1]->getPosition(), Vec2(423, 373));
    EXPECT_EQ(level->finalPieces[2]->getPosition(), kPiece2Wait);
    EXPECT_EQ(level->finalPieces[3]->getPosition(), Vec2(2295, 394));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(level->toolBoxes[n]->getOpacity(), 254);
}

TEST_F(View6Test, PieceTwoSticksOnTouchingPieceOneAndFliesBackWhenLetGoEarly) {
    playAllSheets();
    // Grabbed, it jumps 50 above the finger at z 10 and does not touch piece 1 yet.
    press(level, kPieceGrab);
    move(level, kPieceGrab + Vec2(-4, 0));
    EXPECT_TRUE(level->piece2Dragging);
    EXPECT_EQ(level->finalPieces[2]->getPosition(), kPieceGrab + Vec2(-4, 50));
    EXPECT_EQ(level->finalPieces[2]->getLocalZOrder(), 10);
    release(level, kPieceGrab + Vec2(-4, 0));
    EXPECT_FALSE(level->piece2Dragging);
    EXPECT_EQ(level->finalPieces[2]->getPosition(), kPiece2Wait);
    EXPECT_EQ(level->finalPieces[2]->getOpacity(), 255);

    // Its box meets piece 1's as soon as it reaches x 615 (92 + 100 between the centres).
    drag(level, kPieceGrab, {620, 330});
    EXPECT_EQ(level->finalPieces[2]->getOpacity(), 255);
    EXPECT_EQ(level->finalPieces[2]->getPosition(), kPiece2Wait);
    drag(level, kPieceGrab, {612, 330});
    EXPECT_EQ(level->finalPieces[2]->getOpacity(), 254);
    EXPECT_EQ(level->finalPieces[2]->getPosition(), Vec2(610, 396));
    EXPECT_EQ(level->finalPieces[1]->getLocalZOrder(), 2);
    EXPECT_EQ(level->finalPieces[2]->getLocalZOrder(), 1);
    runFor(1.7f);
    EXPECT_EQ(level->finalPieces[3]->getPosition(), kPiece3Wait);
}

TEST_F(View6Test, PieceThreeFitsOnlyWithItsCentreSquareOnPieceTwo) {
    playAllSheets();
    // The final tap does not answer before piece 3 is placed.
    tap(level, kFinalTap);
    EXPECT_FALSE(level->paperBox->isVisible());
    placePiece2();
    tap(level, kFinalTap);
    EXPECT_FALSE(level->paperBox->isVisible());

    // Centre at (720, 468): the whole box overlaps piece 2 (x 518..702) but the square starts
    // at x 720; let go there it flies back.
    drag(level, kPieceGrab, {720, 418});
    Sprite* piece = level->finalPieces[3];
    EXPECT_EQ(piece->getOpacity(), 255);
    EXPECT_EQ(piece->getPosition(), kPiece3Wait);
    EXPECT_FALSE(level->piece3Dragging);

    drag(level, kPieceGrab, kPiece3To);
    EXPECT_EQ(piece->getOpacity(), 254);
    EXPECT_EQ(piece->getPosition(), Vec2(795, 394));
    EXPECT_EQ(level->finalPieces[1]->getLocalZOrder(), 3);
    EXPECT_EQ(level->finalPieces[2]->getLocalZOrder(), 2);
    EXPECT_EQ(piece->getLocalZOrder(), 1);
    // Hint 10's point lies in piece 3's box, under piece 2.
    EXPECT_TRUE(piece->getBoundingBox().containsPoint(kFinalTap));
    EXPECT_TRUE(level->finalPieces[2]->getBoundingBox().containsPoint(kFinalTap));
}

TEST_F(View6Test, TheFinalTapMakesTheBoxThenThePhotoThePopupAndTheRibbons) {
    std::vector<std::string> lines;
    setLogSink([&lines](LogLevel, const std::string& line) { lines.push_back(line); });
    playAllSheets();
    placePiece2();
    drag(level, kPieceGrab, kPiece3To);
    // Inside piece 2 but outside piece 3's box: nothing.
    tap(level, {560, 300});
    EXPECT_FALSE(level->paperBox->isVisible());

    tap(level, kFinalTap);
    EXPECT_EQ(level->finalPieces[3]->getOpacity(), 253);
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(level->finalPieces[i]->isVisible());
    EXPECT_TRUE(level->paperBox->isVisible());
    EXPECT_EQ(level->paperBox->pictureName(), "View6_BoxAnim1.png");
    // A second tap does nothing more.
    tap(level, kFinalTap);

    runFor(3.35f); // 3.4 s after the final tap (the two taps took 4 frames)
    EXPECT_EQ(level->paperBox->pictureName(), "View6_PaperBox.png");
    EXPECT_EQ(level->completePopup, nullptr);
    EXPECT_FALSE(writtenToDisk(dataDir / ClipName));
    runFor(0.15f);
    EXPECT_EQ(level->pin->getPosition(), Vec2(663, 271));
    ASSERT_NE(level->completePopup, nullptr);
    EXPECT_TRUE(writtenToDisk(dataDir / ClipName));
    EXPECT_FALSE(level->toolPanel->isVisible());
    EXPECT_TRUE(level->paperBox->isVisible());
    EXPECT_TRUE(level->pin->isVisible());
    EXPECT_EQ(level->completePopup->findDescendant("photo"), nullptr);
    runFor(0.2f);
    EXPECT_NE(level->completePopup->findDescendant("photo"), nullptr);
    EXPECT_EQ(ribbons(), 0);
    runFor(1.9f);
    EXPECT_EQ(ribbons(), 3);
    setLogSink({});

    std::vector<std::string> logged;
    for (const std::string& line : lines)
        if (line.rfind("Glue1Dummy[", 0) == 0) logged.push_back(line);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.front(), "Glue1Dummy[1]->setPosition(Vec2(123,376))");
    EXPECT_EQ(logged.back(), "Glue1Dummy[" + std::to_string(logged.size()) + "]->setPosition(Vec2(615,437))");
}

// Next on level 5's popup, at its first finish with crafts 1 to 5 open, unlocks and opens this
// craft.
TEST_F(View6Test, NextFromLevelFivesPopupOpensTheBox) {
    for (int i = 0; i <= 4; ++i)
        setUDint("levelNum" + std::to_string(i), 1);
    WhichLevel = 4;
    // The popup over a bare layer stands in for level 5.
    Scene* scene = Scene::create();
    Layer* craft = Layer::create();
    scene->addChild(craft);
    director->replaceScene(scene);
    frame();
    ASSERT_EQ(runningClass(), craft->className());
    LevelCompletePopup* popup = LevelCompletePopup::create();
    ASSERT_NE(popup, nullptr);
    craft->addChild(popup, 100);
    popup->NextLevel();
    EXPECT_EQ(WhichLevel, 5);
    EXPECT_EQ(getUDint("levelNum5"), 1);
    // Through the fade (and the loading screen, when an ad is ready).
    for (int i = 0; i < 600 && runningClass() != "View6"; ++i)
        frame();
    EXPECT_EQ(runningClass(), "View6");
}

} // namespace
