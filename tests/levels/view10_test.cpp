// Level 10, ten folded papers on a circle: the folds' order and thresholds, the last colour
// choice deciding every later picture, the glue dots reset for each sheet, the glue tool that
// cannot be taken while it leaves, the count-down label, the cones placed in order, and the
// dry snapshot lining up on a 4:3 screen. Touches go through the view in level-layer points.

#include "levels/view10.h"
#include "tests/game_fixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace engine;
using gametest::GameTest;

const Vec2 kGlueRest{986, 330};
const Vec2 kLooseRest{994, 301};
// The finger that puts the glue's tip (the probe at (x - 150, y + 60)) on a dot.
Vec2 glueFinger(Sprite* dot) {
    return dot->getPosition() + Vec2(150, -60);
}

std::string picture(const char* pattern, int a, int b = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

class View10Test : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        open();
    }
    void open() {
        Scene* scene = View10::createScene();
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        frame();
        level = dynamic_cast<View10*>(runningRoot());
        ASSERT_NE(level, nullptr);
    }

    Vec2 centre(Node* node) const {
        Size s = node->getContentSize();
        return level->convertToNodeSpace(node->convertToWorldSpace({s.width / 2, s.height / 2}));
    }
    Sprite* sheet() const { return level->papers[level->pieceIndex]; }
    void slide(Vec2 from, Vec2 by) { drag(level, from, from + by); }
    // Presses at `from`, moves by `by` in one step, keeps the finger down.
    void pressAndMove(Vec2 from, Vec2 by) {
        press(level, from);
        move(level, from + by);
    }
    // A stroke with the glue tool through the dots first..last of a row, then lifted: in steps
    // of at most 4 points as a finger moves, or (quick) one move per dot.
    void glueAlong(const std::array<Sprite*, 16>& dots, int first, int last, bool quick = false) {
        Vec2 at = level->glueTool->getPosition();
        press(level, at);
        for (int j = first; j <= last; ++j) {
            Vec2 to = glueFinger(dots[j]);
            int steps = quick ? 1 : std::max(1, static_cast<int>(at.distance(to) / 4) + 1);
            for (int i = 1; i <= steps; ++i)
                move(level, at + (to - at) * (static_cast<float>(i) / steps));
            at = to;
        }
        release(level, at);
    }

    // ---- one sheet, as a finger makes it ----
    // The colour panel is in after 1.5 s.
    void openColours() {
        tap(level, centre(level->stepBoxes[1]));
        runFor(1.6f);
    }
    void pickColours(std::initializer_list<int> colours) {
        openColours();
        // The buttons are tapped through their handler: colours 4 and 5 lie below the list's
        // window until it is scrolled (the playthrough scrolls it with the finger).
        for (int c : colours)
            level->touchEvent(level->colourButtons[c], Widget::TouchEventType::ENDED);
    }
    void pressDone() {
        tap(level, centre(level->doneButton));
        runFor(1.6f);
    }
    void foldTwice() {
        slide(centre(sheet()), {40, 0});
        slide(centre(sheet()), {0, 40});
    }
    void bringGlue() {
        tap(level, centre(level->stepBoxes[2]));
        runFor(1.0f);
    }
    // Thirteen dots end the pass; the glue is back in 1.0 s, long before the next sheet wants it.
    void glueSheet() {
        bringGlue();
        glueAlong(level->paperGlueDots, 1, 13, true);
    }
    // The next sheet can begin while the cone flies off.
    void finishSheet() {
        tap(level, centre(sheet()));
        frame();
    }
    void makeSheet(std::initializer_list<int> colours) {
        pickColours(colours);
        pressDone();
        foldTwice();
        glueSheet();
        finishSheet();
    }
    void glueCircle() {
        tap(level, centre(level->stepBoxes[3]));
        runFor(1.0f);
        glueAlong(level->circleGlueDots, 1, 15, true);
        runFor(1.1f);
    }

    View10* level = nullptr;
};

TEST_F(View10Test, TheSheetFoldsOnlyAfterDoneRightThenUpAndShortSwipesStayArmed) {
    pickColours({3});
    EXPECT_EQ(sheet()->getOpacity(), 250);
    slide(centre(sheet()), {40, 0});
    EXPECT_EQ(sheet()->getOpacity(), 250) << "no fold before Done";
    EXPECT_FALSE(level->foldRightArmed);

    pressDone();
    EXPECT_EQ(sheet()->getOpacity(), 255);
    // A colour tapped as the list slides away changes nothing any more.
    level->touchEvent(level->colourButtons[1], Widget::TouchEventType::ENDED);
    EXPECT_EQ(sheet()->pictureName(), "View3_UsePaper3.png");
    EXPECT_FALSE(level->doneButton->isVisible());
    slide(centre(sheet()), {0, 40});
    EXPECT_EQ(sheet()->getOpacity(), 255) << "no fold up before the fold right";

    // Five points is not enough, and the press stays armed after the finger lifts ...
    pressAndMove(centre(sheet()), {5, 0});
    release(level, centre(sheet()) + Vec2(5, 0));
    EXPECT_EQ(sheet()->getOpacity(), 255);
    EXPECT_TRUE(level->foldRightArmed);
    // ... so a later move past the threshold from that press point still folds.
    float startX = level->touchStartX;
    press(level, {startX - 100, 600});
    move(level, {startX + 6, 600});
    release(level, {startX + 6, 600});
    EXPECT_EQ(sheet()->getOpacity(), 254);
    EXPECT_EQ(sheet()->pictureName(), "View3_UsePaper3_1.png");

    pressAndMove(centre(sheet()), {0, 5});
    release(level, centre(sheet()));
    EXPECT_EQ(sheet()->getOpacity(), 254);
    EXPECT_TRUE(level->foldUpArmed);
    slide(centre(sheet()), {0, 6});
    EXPECT_EQ(sheet()->getOpacity(), 253);
    EXPECT_EQ(sheet()->pictureName(), "View3_UsePaper3_2.png");
    EXPECT_EQ(level->stepBoxes[2]->getOpacity(), 255);
}

TEST_F(View10Test, EachSheetNeedsThirteenFreshDotsAndAStrokeEndsWithItsPass) {
    makeSheet({1});
    for (int j = 1; j <= View10::kGlueDotCount; ++j)
        EXPECT_EQ(level->paperGlueDots[j]->getOpacity(), 255) << j;
    EXPECT_EQ(level->glueDotCount, 0);
    EXPECT_EQ(level->pieceIndex, 2);

    pickColours({2});
    pressDone();
    foldTwice();
    bringGlue();
    glueAlong(level->paperGlueDots, 1, 12);
    EXPECT_EQ(sheet()->getOpacity(), 253) << "twelve dots are not enough";
    EXPECT_EQ(level->glueDotCount, 12);
    runFor(0.5f);
    // The stroke that covers the 13th dot goes on over dots 14 and 15: they stay ready for
    // the next sheet.
    glueAlong(level->paperGlueDots, 13, 15);
    EXPECT_EQ(sheet()->getOpacity(), 252);
    EXPECT_FALSE(level->glueHeld);
    for (int j = 1; j <= View10::kGlueDotCount; ++j)
        EXPECT_EQ(level->paperGlueDots[j]->getOpacity(), 255) << j;
}

TEST_F(View10Test, TheGlueToolIsTakenWhenItComesBackNotWhileItLeaves) {
    pickColours({5});
    pressDone();
    foldTwice();
    bringGlue();
    glueAlong(level->paperGlueDots, 1, 15);
    EXPECT_EQ(level->glueTool->getOpacity(), 254);
    // It waits by the finger for 0.5 s, then flies off: a touch on it meanwhile finds nothing.
    ASSERT_GT(level->glueTool->getNumberOfRunningActions(), 0);
    press(level, level->glueTool->getPosition());
    EXPECT_FALSE(level->glueHeld) << "the leaving glue cannot be taken";
    move(level, level->glueTool->getPosition() + Vec2(-100, 0));
    release(level, level->glueTool->getPosition());
    runFor(1.1f);
    EXPECT_EQ(level->glueTool->getOpacity(), 255) << "live again once it has gone";
    EXPECT_GT(level->glueTool->getPositionX(), 1136);
    EXPECT_EQ(sheet()->getOpacity(), 252) << "the sheet was not glued again";

    finishSheet();
    pickColours({1});
    pressDone();
    foldTwice();
    bringGlue();
    EXPECT_EQ(level->glueTool->getPosition(), kGlueRest);
    press(level, kGlueRest);
    EXPECT_TRUE(level->glueHeld);
    // Let go early, it goes back to its rest in 0.2 s.
    move(level, kGlueRest + Vec2(-60, -40));
    release(level, kGlueRest + Vec2(-60, -40));
    EXPECT_FALSE(level->glueHeld);
    runFor(0.25f);
    EXPECT_EQ(level->glueTool->getPosition(), kGlueRest);
}

// Ten sheets, each with its own run of colour choices: the last choice decides the sheet's
// folds and cone, and later its loose and placed pieces; the label counts down and hides; the
// cones come in order, go back when dropped short, and the tenth finishes the craft.
TEST_F(View10Test, TenSheetsThenTheConesInOrderEachWithItsLastColour) {
    const std::vector<std::vector<int>> choices = {{1},    {2, 5}, {4, 3, 1}, {3},    {5, 4},
                                                   {2, 2}, {1, 4}, {5},       {3, 2}, {4, 1, 5}};
    for (int k = 1; k <= View10::kSheetCount; ++k) {
        const std::vector<int>& run = choices[k - 1];
        int colour = run.back();
        EXPECT_EQ(level->remainingLabel->getString(), "Remaining Craft : " + std::to_string(11 - k));
        openColours();
        for (int c : run)
            level->touchEvent(level->colourButtons[c], Widget::TouchEventType::ENDED);
        EXPECT_EQ(sheet()->pictureName(), picture("View3_UsePaper%d.png", colour));
        EXPECT_EQ(sheet()->getOpacity(), 250);
        pressDone();
        slide(centre(sheet()), {40, 0});
        EXPECT_EQ(sheet()->pictureName(), picture("View3_UsePaper%d_%d.png", colour, 1));
        slide(centre(sheet()), {0, 40});
        EXPECT_EQ(sheet()->pictureName(), picture("View3_UsePaper%d_%d.png", colour, 2));
        glueSheet();
        Sprite* done = sheet();
        finishSheet();
        EXPECT_EQ(done->pictureName(), picture("View3_UsePaper%d_4.png", colour));
        EXPECT_EQ(done->getOpacity(), 251);
        EXPECT_EQ(level->pieceColours[k], colour);
    }
    EXPECT_FALSE(level->remainingLabel->isVisible());
    EXPECT_EQ(level->remainingCount, 0);
    EXPECT_EQ(level->stepBoxes[1]->getOpacity(), 254);
    EXPECT_EQ(level->stepBoxes[3]->getOpacity(), 255);

    glueCircle();
    EXPECT_EQ(level->glueTool->getOpacity(), 254);
    EXPECT_FALSE(level->loosePieces[2]->isVisible());
    for (int p = 1; p <= View10::kSheetCount; ++p) {
        int colour = choices[p - 1].back();
        Sprite* piece = level->loosePieces[p];
        ASSERT_TRUE(piece->isVisible()) << p;
        EXPECT_EQ(piece->getPosition(), kLooseRest) << p;
        EXPECT_EQ(piece->pictureName(), picture("View3_PaperMove%d.png", colour));
        EXPECT_EQ(level->placedPieces[p]->pictureName(), picture("View3_RoundPaper_%d_%d.png", colour, p));
        if (p == 1) {
            // Dropped short of the circle, it goes back.
            slide(kLooseRest, {-40, 0});
            EXPECT_FALSE(level->placedPieces[1]->isVisible());
            runFor(0.25f);
            EXPECT_EQ(piece->getPosition(), kLooseRest);
        }
        slide(kLooseRest, {-300, -60});
        EXPECT_TRUE(level->placedPieces[p]->isVisible()) << p;
        EXPECT_EQ(piece->getOpacity(), 0);
        if (p < View10::kSheetCount) {
            EXPECT_FALSE(level->placedPieces[p + 1]->isVisible());
            EXPECT_EQ(level->completePopup, nullptr);
            runFor(1.1f);
        }
    }
    EXPECT_EQ(level->placeIndex, 11);
    EXPECT_NE(level->completePopup, nullptr);
    // The photo shows the circle and its cones, not the panels, the label or the glue tool.
    ASSERT_TRUE(writtenToDisk(dataDir / "ClipName.png"));
    std::ifstream file(dataDir / "ClipName.png", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Image photo = decodePNG(bytes.data(), bytes.size());
    ASSERT_FALSE(photo.empty());
    // Points of the level layer as the photo frames them (the craft centred).
    auto alphaAt = [&](Vec2 design) {
        Vec2 p = level->photoPoint(design);
        int x = static_cast<int>(p.x), y = photo.height - 1 - static_cast<int>(p.y);
        if (x < 0 || y < 0 || x >= photo.width || y >= photo.height) return 0;
        return int(photo.rgba[(static_cast<size_t>(y) * photo.width + x) * 4 + 3]);
    };
    EXPECT_EQ(alphaAt({601, 257}), 255) << "the circle";
    EXPECT_EQ(alphaAt({601, 460}), 255) << "the first cone, at the top";
    EXPECT_EQ(alphaAt({123, 254}), 0) << "the panel";
    EXPECT_EQ(alphaAt({100, 31}), 0) << "the label";
    EXPECT_EQ(alphaAt({986, 330}), 0) << "the glue tool's rest";
    // After the last cone, touches find nothing to carry.
    slide(kLooseRest, {-300, -60});
    EXPECT_FALSE(level->pieceHeld);
}

TEST_F(View10Test, TheDrySnapshotLinesUpWithTheSheetOnAFourByThreeScreen) {
    // Open the level again with the metrics of a 2048 x 1536 tablet: the layer is squeezed in
    // y, and the snapshot must still be drawn in the unscaled design space the canvas covers.
    applyScreenMetrics(computeScreenMetrics({2048, 1536}));
    open();
    ASSERT_LT(level->getScaleY(), 1.0f);
    pickColours({1});
    pressDone();
    foldTwice();
    bringGlue();
    RenderTexture* canvas = level->glueCanvas;
    ASSERT_NE(canvas, nullptr);
    // The sheet's paper spans y 53..493 at x 637 (a point on the flat part below the flaps).
    Color4B inside = canvas->readPixelPremultiplied(800, 480);
    Color4B table = canvas->readPixelPremultiplied(800, 510);
    EXPECT_GT(inside.r, 200) << "the red sheet near its top edge";
    EXPECT_LT(inside.g, 120);
    EXPECT_LT(table.r - table.g, 90) << "the wooden table just above it";
    EXPECT_TRUE(level->paperGlue[1]->isVisible());
}

} // namespace
