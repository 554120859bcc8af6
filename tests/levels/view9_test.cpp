// Level 9, the rolled paper circles: the cut round the ring and its close at dot 1, the
// scissors that go back only before the first cut, the rolling timer, the glue that ends at
// 13 dots and starts afresh on the second sheet, the parts that snap onto the first, and the
// glue canvas that lines up with the scene on a wide screen. Touches go through the view in
// level-layer points.

#include "levels/view9.h"
#include "screens/level_complete_popup.h"
#include "services/settings.h"
#include "tests/game_fixture.h"

#include <filesystem>

namespace {

using namespace engine;
using gametest::GameTest;

const Vec2 kRest{1002, 309};
// The finger that puts the glue stick's tip (the probe) on a point.
Vec2 glueFinger(Vec2 tip) {
    return tip + Vec2(150, -60);
}

class View9Test : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        open();
    }

    // Opens the level afresh, as on a screen of that size when one is given.
    void open(Size screen = {}) {
        if (screen.width > 0) applyScreenMetrics(computeScreenMetrics(screen));
        Scene* scene = View9::createScene();
        ASSERT_NE(scene, nullptr);
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        frame();
        level = dynamic_cast<View9*>(runningRoot());
        ASSERT_NE(level, nullptr);
    }

    Vec2 box(int n) const {
        Sprite* b = level->toolBoxes[n];
        Size s = b->getContentSize();
        return level->convertToNodeSpace(b->convertToWorldSpace({s.width / 2, s.height / 2}));
    }
    Vec2 dot(int k) const { return level->cutDots[k]->getPosition(); }
    Vec2 centre(Node* node) const { return node->getBoundingBox().center(); }
    void tapBox(int n, float after = 1.0f) {
        tap(level, box(n));
        runFor(after);
    }
    bool handHintRunning() const { return level->hintHelper->handSprite->getNumberOfRunningActions() > 0; }

    // ---- the stages of a sheet, played as a finger would ----
    void takeSheetAndScissors() {
        tapBox(level->paperIndex, 0.1f);
        tapBox(3);
    }
    void cutAll() {
        press(level, level->toolSprites[3]->getPosition());
        for (int k = 1; k <= 10; ++k)
            move(level, dot(k));
        move(level, dot(1));
        release(level, dot(1));
        runFor(1.0f);
    }
    void freeCircle() {
        tap(level, centre(level->cutCircles[level->paperIndex]));
        runFor(0.8f);
    }
    // Eighteen strokes; the half second between them is cut short by ending bgSprite's delay
    // (the rolling test itself waits it out).
    void rollAll() {
        for (int stroke = 0; stroke < 18; ++stroke) {
            drag(level, {450, 272}, {460, 272});
            level->bgSprite->stopAllActions();
        }
    }
    // The probe along the upper glue dots, then the lower ones, until the pass ends.
    void glueAll() {
        tapBox(4);
        press(level, kRest);
        for (float x = 740; x >= 545 && level->glueDragging; x -= 4)
            move(level, glueFinger({x, 262}));
        for (float x = 545; x <= 740 && level->glueDragging; x += 4)
            move(level, glueFinger({x, 290}));
        release(level, glueFinger({740, 290}));
    }
    void tapTwice(float after = 2.0f) {
        Sprite* c = level->cutCircles[level->paperIndex];
        tap(level, centre(c));
        tap(level, centre(c));
        runFor(after);
    }
    void makePart(float after = 2.0f) {
        takeSheetAndScissors();
        cutAll();
        freeCircle();
        rollAll();
        glueAll();
        tapTwice(after);
    }

    View9* level = nullptr;
};

TEST_F(View9Test, TheCutCountsDotsOnlyInOrderAndClosesOnlyBackAtDotOne) {
    takeSheetAndScissors();
    Sprite* scissors = level->toolSprites[3];
    ASSERT_EQ(scissors->getPosition(), kRest);
    press(level, kRest);
    EXPECT_TRUE(level->cutting);
    EXPECT_TRUE(level->cutDots[1]->isVisible());

    // Out of order nothing counts: dot 3 and dot 6 before dot 1, dot 3 right after dot 1.
    for (int k : {3, 6})
        move(level, dot(k));
    move(level, dot(1));
    move(level, dot(3));
    EXPECT_EQ(level->dotsCut, 0);
    EXPECT_EQ(level->cutDots[3]->getTag(), -1);
    EXPECT_EQ(level->cutDots[1]->getOpacity(), 254);
    EXPECT_TRUE(level->cutStarted);

    // In order each dot counts once: the ring shows 10 (k - 1) % and the scissors turn 36 more.
    struct Step {
        int dot;
        float percent;
        float turn;
    };
    const Step steps[] = {{2, 10, 36},  {3, 20, 72},  {4, 30, 108}, {5, 40, 144}, {6, 50, 180},
                          {7, 60, 216}, {8, 70, 252}, {9, 80, 288}, {10, 90, 324}};
    for (const Step& s : steps) {
        move(level, dot(s.dot));
        move(level, dot(s.dot)); // a second move on the same dot counts nothing
        EXPECT_EQ(level->cutDots[s.dot]->getTag(), 1) << "dot " << s.dot;
        EXPECT_FLOAT_EQ(level->cutProgress->getPercentage(), s.percent) << "dot " << s.dot;
        EXPECT_FLOAT_EQ(scissors->getRotation(), s.turn) << "dot " << s.dot;
    }
    EXPECT_EQ(level->dotsCut, 9);
    EXPECT_EQ(level->cutHintIndex, 10);
    EXPECT_FALSE(level->cutCircles[1]->isVisible()) << "after dot 10 the cut waits for dot 1";

    move(level, dot(1));
    EXPECT_FALSE(level->cutting);
    EXPECT_FLOAT_EQ(scissors->getRotation(), 360);
    EXPECT_FLOAT_EQ(level->cutProgress->getPercentage(), 0);
    EXPECT_EQ(level->dotsCut, 0);
    EXPECT_EQ(level->cutHintIndex, 1);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(level->cutDots[k]->getOpacity(), 255);
        EXPECT_EQ(level->cutDots[k]->getTag(), -1);
        EXPECT_FALSE(level->cutDots[k]->isVisible());
    }
    EXPECT_FALSE(level->cutOutline->isVisible());
    EXPECT_EQ(level->sheets[1]->pictureName(), "View9_PaperCut1_1.png");
    EXPECT_TRUE(level->cutCircles[1]->isVisible());
    EXPECT_EQ(level->cutCircles[1]->getOpacity(), 255);
    EXPECT_EQ(scissors->getOpacity(), 254);
    release(level, dot(1));
    runFor(1.0f);
    EXPECT_GT(scissors->getPositionX(), 1700) << "the scissors leave";
    EXPECT_EQ(scissors->getNumberOfRunningActions(), 0);
    EXPECT_EQ(scissors->pictureName(), "View9_UseTool3.png");
}

TEST_F(View9Test, ScissorsGoBackWhenLetGoBeforeDotOneOnlyOnTheFirstSheet) {
    tapBox(1, 0.1f);
    // Picked up in flight they stay in the hand, and let go before dot 1 they go to rest.
    tap(level, box(3));
    runFor(0.82f);
    Sprite* scissors = level->toolSprites[3];
    Vec2 inFlight = scissors->getPosition();
    ASSERT_GT(inFlight.x, kRest.x + 20);
    ASSERT_LT(inFlight.x, 1130);
    press(level, inFlight);
    EXPECT_TRUE(level->cutting);
    move(level, {900, 150});
    runFor(1.0f);
    EXPECT_EQ(scissors->getPosition(), Vec2(900, 150)) << "no flight goes on under the finger";
    release(level, {900, 150});
    EXPECT_EQ(scissors->getPosition(), kRest);
    EXPECT_EQ(scissors->getNumberOfRunningActions(), 0);
    EXPECT_TRUE(handHintRunning());

    cutAll();
    freeCircle();
    rollAll();
    glueAll();
    tapTwice();
    ASSERT_EQ(level->paperIndex, 2);
    ASSERT_EQ(level->toolBoxes[2]->getOpacity(), 255);

    // Sheet 2: the first cut is behind, so a release before dot 1 leaves the scissors there.
    takeSheetAndScissors();
    ASSERT_EQ(scissors->getPosition(), kRest);
    press(level, kRest);
    move(level, {950, 120});
    release(level, {950, 120});
    EXPECT_FALSE(level->cutting);
    EXPECT_EQ(scissors->getPosition(), Vec2(950, 120));
    EXPECT_EQ(scissors->getNumberOfRunningActions(), 0) << "the cutting animation stops";
}

TEST_F(View9Test, RollingGivesAtMostOneFramePerHalfSecondForEighteenStrokesAcrossTouches) {
    takeSheetAndScissors();
    cutAll();
    Sprite* circle = level->cutCircles[1];
    tap(level, centre(circle));
    EXPECT_EQ(circle->getOpacity(), 254);
    EXPECT_TRUE(handHintRunning()) << "the rolling hint";
    runFor(0.8f);
    // The sheet fell off the table: still shown there, under its picture's name, but holding
    // no picture, and drawing it does not load one.
    Sprite* sheet = level->sheets[1];
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->pictureName(), "View9_PaperCut1_1.png");
    EXPECT_LT(sheet->getBoundingBox().getMaxY(), 0);
    EXPECT_TRUE(sheet->hasLetPictureGo());
    EXPECT_EQ(sheet->getTexture(), nullptr);

    press(level, centre(circle));
    EXPECT_TRUE(level->rolling);
    for (int i = 0; i < 25; ++i)
        move(level, centre(circle) + Vec2(i % 2 ? 10.f : -10.f, 0)); // about 0.42 s
    EXPECT_EQ(level->rollFrame, 2);
    EXPECT_EQ(circle->pictureName(), "View9_RollAnim1_2.png");
    runFor(0.1f);
    move(level, centre(circle));
    EXPECT_EQ(level->rollFrame, 3);
    release(level, centre(circle));
    EXPECT_TRUE(level->rolling) << "the roll outlives the touch";
    EXPECT_EQ(level->rollHintFromX, 409 + 3 * 30);

    // Later touches anywhere roll on, one frame per stroke, up to frame 19.
    for (int stroke = 4; stroke <= 18; ++stroke) {
        runFor(0.5f);
        drag(level, {300, 600}, {306, 600});
        EXPECT_EQ(level->rollFrame, stroke) << "stroke " << stroke;
    }
    EXPECT_EQ(circle->getOpacity(), 254);
    EXPECT_EQ(level->toolBoxes[4]->getOpacity(), 254);
    runFor(0.5f);
    drag(level, {300, 600}, {306, 600});
    EXPECT_EQ(circle->pictureName(), "View9_RollAnim1_19.png");
    EXPECT_EQ(level->rollFrame, 1);
    EXPECT_EQ(circle->getOpacity(), 253);
    EXPECT_FALSE(level->rolling);
    EXPECT_EQ(level->toolBoxes[4]->getOpacity(), 255);
    EXPECT_EQ(level->rollHintFromX, 409);
    EXPECT_EQ(level->rollHintToX, 483);
}

TEST_F(View9Test, GlueEndsAtThirteenDotsInMidStrokeAndTheSecondSheetNeedsThirteenFresh) {
    takeSheetAndScissors();
    cutAll();
    freeCircle();
    rollAll();
    tapBox(4);
    Sprite* glue = level->toolSprites[4];
    EXPECT_TRUE(level->rollGlues[1]->isVisible());
    EXPECT_GT(level->glueCanvas->readPixelPremultiplied(641, 290).a, 0) << "the dry look covers the glue";

    // Let go early, the stick goes back and shows its hint; the dots it passed stay counted.
    press(level, kRest);
    move(level, glueFinger(level->glueDots[2]->getPosition()));
    release(level, glueFinger(level->glueDots[2]->getPosition()));
    EXPECT_EQ(glue->getPosition(), kRest);
    EXPECT_TRUE(handHintRunning());
    EXPECT_EQ(level->glueDots[2]->getOpacity(), 254);
    EXPECT_EQ(level->glueDotCount, 1);

    // One move over every dot at once: the pass ends at the 13th, the rest are not looked at.
    press(level, kRest);
    level->cutProbe->setScale(20); // the probe covers the whole band
    move(level, glueFinger({642, 274}));
    level->cutProbe->setScale(1);
    EXPECT_FALSE(level->glueDragging);
    EXPECT_EQ(level->glueDotCount, 0);
    for (int j = 1; j <= 15; ++j)
        EXPECT_EQ(level->glueDots[j]->getOpacity(), 255) << "glue dot " << j;
    EXPECT_EQ(level->cutCircles[1]->getOpacity(), 252);
    EXPECT_EQ(glue->getOpacity(), 254);
    EXPECT_EQ(level->glueCanvas->readPixelPremultiplied(641, 290).a, 0) << "the canvas is cleared";
    release(level, glueFinger({642, 274}));
    tapTwice();

    // Sheet 2: twelve dots are not enough, the thirteenth ends the pass.
    takeSheetAndScissors();
    cutAll();
    freeCircle();
    rollAll();
    tapBox(4);
    ASSERT_EQ(glue->getPosition(), kRest);
    EXPECT_TRUE(level->rollGlues[2]->isVisible());
    press(level, kRest);
    level->cutProbe->setScale(0.4f); // one dot at a time
    for (int j = 1; j <= 12; ++j)
        move(level, glueFinger(level->glueDots[j]->getPosition()));
    EXPECT_EQ(level->glueDotCount, 12);
    EXPECT_TRUE(level->glueDragging);
    EXPECT_EQ(level->cutCircles[2]->getOpacity(), 253);
    move(level, glueFinger(level->glueDots[13]->getPosition()));
    EXPECT_FALSE(level->glueDragging);
    EXPECT_EQ(level->cutCircles[2]->getOpacity(), 252);
    release(level, glueFinger(level->glueDots[13]->getPosition()));
    level->cutProbe->setScale(1);

    Sprite* part = level->cutCircles[2];
    tap(level, centre(part));
    EXPECT_EQ(part->getOpacity(), 251);
    EXPECT_EQ(part->pictureName(), "View9_ReadyPaper2_1.png");
    EXPECT_FALSE(level->rollGlues[2]->isVisible());
    tap(level, centre(part));
    EXPECT_EQ(part->getOpacity(), 250);
    EXPECT_EQ(part->pictureName(), "View9_ReadyPaper2_2.png");
    EXPECT_TRUE(level->readyPieces[1]->isVisible());
    EXPECT_TRUE(level->readyPieces[2]->isVisible());
}

TEST_F(View9Test, PartsSnapWhereverTheyMeetTheFirstAndGoBackWhenShort) {
    makePart();
    makePart(2.12f); // the second part is still flying in
    Sprite* first = level->readyPieces[1];
    Sprite* second = level->readyPieces[2];
    Sprite* third = level->readyPieces[3];
    ASSERT_TRUE(second->isVisible());
    // Picked up in flight, the second part stays in the hand and goes to its rest when let go.
    Vec2 flying = second->getPosition();
    ASSERT_LT(flying.x, 1130);
    ASSERT_GT(flying.x, 960);
    press(level, flying);
    EXPECT_TRUE(level->secondPieceDragging);
    move(level, {1050, 500});
    runFor(1.0f);
    EXPECT_EQ(second->getPosition(), Vec2(1050, 550));
    release(level, {1050, 500});
    EXPECT_EQ(second->getPosition(), Vec2(943, 266));
    EXPECT_EQ(first->getPosition(), Vec2(471, 266));
    EXPECT_TRUE(handHintRunning());

    // Any drop point whose box meets the first part's snaps to (784, 268).
    for (Vec2 over : {Vec2(800, 300), Vec2(300, 500), Vec2(700, 60)}) {
        SCOPED_TRACE(testing::Message() << "over " << over.x << "," << over.y);
        press(level, {943, 266});
        move(level, over - Vec2(0, 50));
        EXPECT_EQ(second->getPosition(), Vec2(784, 268));
        EXPECT_EQ(second->getOpacity(), 254);
        EXPECT_FALSE(level->secondPieceDragging);
        release(level, over);
        // Made live again for the next drop point.
        second->setOpacity(255);
        second->setPosition({943, 266});
    }
    second->setOpacity(254);
    second->setPosition({784, 268});
    runFor(2.0f);
    ASSERT_TRUE(third->isVisible());
    ASSERT_EQ(third->getPosition(), Vec2(981, 196));

    press(level, {981, 196});
    move(level, {1000, 400});
    release(level, {1000, 400});
    EXPECT_EQ(third->getPosition(), Vec2(981, 196)) << "short of the first part it goes back";
    EXPECT_EQ(third->getOpacity(), 255);

    press(level, {981, 196});
    move(level, {560, 500});
    EXPECT_EQ(third->getPosition(), Vec2(624, 404));
    EXPECT_EQ(third->getLocalZOrder(), 1);
    EXPECT_EQ(third->getOpacity(), 254);
    release(level, {560, 500});

    // The finish: the photo at once without the glue dots or the probe, the popup after 1 s.
    EXPECT_TRUE(writtenToDisk(dataDir / "ClipName.png"));
    EXPECT_EQ(level->cutProbe->getPosition(), Vec2(50000, 50000));
    for (int j = 1; j <= 15; ++j)
        EXPECT_EQ(level->glueDots[j]->getPosition(), Vec2(50000, 50000));
    EXPECT_FALSE(level->toolPanel->isVisible());
    ASSERT_NE(level->completePopup, nullptr);
    EXPECT_EQ(level->completePopup->getLocalZOrder(), 100);
}

// On a 2340 x 1080 screen the layer is scaled; the dry copy must still lie exactly over what
// it copies, so the scene looks the same before and after the canvas is filled.
TEST_F(View9Test, TheGlueCanvasLinesUpWithTheSceneOnAWideScreen) {
    open({2340, 1080});
    ASSERT_LT(level->getScaleX(), 1.0f);
    takeSheetAndScissors();
    cutAll();
    freeCircle();
    rollAll();
    runFor(1.0f);
    auto capture = [this] {
        Ref<RenderTexture> shot(RenderTexture::create(1136, 640));
        level->toolSprites[4]->setVisible(false);
        level->hintHelper->setVisible(false);
        shot->begin();
        shot->drawNode(level);
        shot->end();
        shot->renderNow();
        level->toolSprites[4]->setVisible(true);
        level->hintHelper->setVisible(true);
        return shot->readPixels();
    };
    std::vector<uint8_t> before = capture();
    tapBox(4, 0.0f);
    ASSERT_TRUE(level->rollGlues[1]->isVisible());
    std::vector<uint8_t> after = capture();
    ASSERT_EQ(before.size(), after.size());
    // Visible differences only: the copy is one pixel per point, so edges resample a little.
    auto differing = [&](size_t shift) {
        size_t count = 0;
        for (size_t i = shift; i < before.size(); ++i)
            if (std::abs(int(before[i - shift]) - int(after[i])) > 24) ++count;
        return count;
    };
    EXPECT_LT(differing(0), before.size() / 1000) << "the canvas covers the scene with the same picture";
    EXPECT_GT(differing(4 * 3), before.size() / 100) << "three pixels off would show";
}

TEST_F(View9Test, NextFromTheEighthCraftsPopupOpensThisCraft) {
    for (int i = 0; i <= 7; ++i)
        writeIntNoFlush(levelNumKey(i), 1);
    WhichLevel = 7;
    LevelCompletePopup* popup = LevelCompletePopup::create();
    ASSERT_NE(popup, nullptr);
    level->addChild(popup, 100);
    popup->NextLevel();
    EXPECT_EQ(WhichLevel, 8);
    EXPECT_EQ(getUDint(levelNumKey(8)), 1);
    constexpr int kOldLevel = 4242; // marks the craft the popup leaves
    level->setTag(kOldLevel);
    auto arrived = [this] { return runningClass() == "View9" && runningRoot()->getTag() != kOldLevel; };
    for (int i = 0; i < 20 * 60 && !arrived(); ++i)
        frame();
    EXPECT_TRUE(arrived()) << "running " << runningClass();
}

} // namespace
