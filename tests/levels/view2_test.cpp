// Level 2, the paper flower: the swipe thresholds, the dot rows of the chalk and the
// scissors, the rolling timer, the end of the glue, the flower's fade-in and the tools that
// go back when released early. Touches go through the view in level-layer points.

#include "levels/view2.h"
#include "tests/game_fixture.h"

#include <algorithm>
#include <filesystem>

namespace {

using namespace engine;
using gametest::GameTest;

// The spot where the chalk, the scissors and the glue lie after their flight from the list. The
// tests press here to pick one up and compare positions with it exactly after an early release.
const Vec2 kRest{1022, 309};
const Vec2 kLastPieceRest{1022, 209};
// Finger points that put each tool's tip on a dot (the tool offsets of the level).
Vec2 chalkUpper(Vec2 dot) {
    // The finger stays below and to the right of an upper dot: for a dot at (500, 300) it is at
    // (580, 130).
    return dot + Vec2(80, -170);
}
Vec2 chalkLower(Vec2 dot) {
    // For the lower row the finger is above the dot instead, so a dot at (500, 300) needs (580,
    // 480). The chalk is flipped vertically by the end of that row, which is why one offset can't
    // serve both rows.
    return dot + Vec2(80, 180);
}
Vec2 scissors(Vec2 dot) {
    return dot + Vec2(0, 60);
}
Vec2 glueTip(Vec2 spot) {
    return spot + Vec2(150, -60);
}

// Plays the level through real touches and reads its state directly. The stage helpers must run in
// the order they are written, because each stage enables the button or shows the sheet that the
// next one touches; a test calls them up to the stage it wants to examine.
class View2Test : public GameTest {
  protected:
    // The root is looked up after one frame has run. A failed ASSERT here keeps the test body from
    // running, so the tests can use the level without checking it for null.
    void SetUp() override {
        GameTest::SetUp();
        Scene* scene = View2::createScene();
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        frame();
        level = dynamic_cast<View2*>(runningRoot());
        ASSERT_NE(level, nullptr);
    }

    Vec2 centre(Node* node) const { return node->getBoundingBox().center(); }
    // The rows have six slots, but the tests number the dots 1 to 5.
    Vec2 dot(const std::array<Sprite*, 6>& row, int j) const { return row[j]->getPosition(); }
    // A tool button's centre in the level layer (it sits in a box in the scroll list).
    Vec2 button(int n) const {
        Button* b = level->toolButtons[n];
        Size s = b->getContentSize();
        // Going through world space takes in the button's box and the current scroll offset, so
        // the point is right only for the moment it is computed.
        return level->convertToNodeSpace(b->convertToWorldSpace({s.width / 2, s.height / 2}));
    }
    // The flight time lets the tool reach its rest point before a test presses there. Short times
    // are for taps that have no flight to wait for, such as the paper or a disabled button.
    void tapTool(int n, float flight = 1.0f) {
        tap(level, button(n));
        runFor(flight);
    }
    // Sends moves only: the caller must already have a finger down and must lift it afterwards.
    void path(std::initializer_list<Vec2> points) {
        for (Vec2 p : points)
            move(level, p);
    }
    bool handHintRunning() const { return level->hintHelper->handSprite->getNumberOfRunningActions() > 0; }

    // ---- the stages, played as a finger would ----
    void takePaper() { tapTool(1, 0.1f); }
    // Five swipes: down and up on sheet 2, then left, right and left on sheet 4. Each is 40
    // points, far past the thresholds, and each waits for its turn to end. The centres are read
    // again before every swipe because the sheets change as they turn. The last wait is longer
    // since the chalk's button is enabled only after it.
    void foldAll() {
        takePaper();
        drag(level, centre(level->paperSheets[2]), centre(level->paperSheets[2]) + Vec2(0, -40));
        runFor(2.6f);
        drag(level, centre(level->paperSheets[2]), centre(level->paperSheets[2]) + Vec2(0, 40));
        runFor(2.6f);
        drag(level, centre(level->paperSheets[4]), centre(level->paperSheets[4]) + Vec2(-40, 0));
        runFor(2.6f);
        drag(level, centre(level->paperSheets[4]), centre(level->paperSheets[4]) + Vec2(40, 0));
        runFor(2.6f);
        drag(level, centre(level->paperSheets[4]), centre(level->paperSheets[4]) + Vec2(-40, 0));
        runFor(3.7f);
    }
    // One press serves both rows, as the chalk stays in hand when the upper row is done. It leaves
    // the hand at the last lower dot, so the release merely ends the touch.
    void chalkAll() {
        tapTool(2);
        press(level, kRest);
        for (int j = 1; j <= 5; ++j)
            move(level, chalkUpper(dot(level->topDots, j)));
        for (int j = 1; j <= 5; ++j)
            move(level, chalkLower(dot(level->bottomDots, j)));
        release(level, chalkLower(dot(level->bottomDots, 5)));
        runFor(1.5f);
    }
    // The order is the reverse of the chalk's: the lower curve must be cut first, and scissors
    // passing over the upper dots before that change nothing.
    void cutAll() {
        tapTool(3);
        press(level, kRest);
        for (int j = 1; j <= 5; ++j)
            move(level, scissors(dot(level->bottomDots, j)));
        for (int j = 1; j <= 5; ++j)
            move(level, scissors(dot(level->topDots, j)));
        release(level, scissors(dot(level->topDots, 5)));
        runFor(2.2f);
    }
    void openSheet() {
        drag(level, centre(level->cutSheetFlap), centre(level->cutSheetFlap) + Vec2(40, 0));
        runFor(2.3f);
    }
    // The sheet advances at most one picture per half second, so each stroke is followed by that
    // wait. The 21 strokes take it from picture 1 to the last one, 22.
    void rollAll() {
        press(level, centre(level->rollSheet));
        for (int stroke = 0; stroke < 21; ++stroke) {
            move(level, centre(level->rollSheet) + Vec2(stroke % 2 ? 20.f : -20.f, 0));
            runFor(0.5f);
        }
        release(level, {600, 280});
    }
    void carry() {
        // The visible roll is far off the centre of its picture, so the finger goes 430 points
        // right of the centre and 40 below it to land on the roll itself.
        Vec2 roll = centre(level->rollSheet) + Vec2(430, -40);
        press(level, roll);
        move(level, {800, 280});
        move(level, {580, 268});
        release(level, {580, 268});
        runFor(0.2f);
    }
    // Sweeps over all 15 spots although the stage ends at 13 covered ones; by then the glue is out
    // of the hand and the remaining moves have no effect on it.
    void glueRoll() {
        tapTool(4);
        press(level, kRest);
        for (int j = 1; j <= 15; ++j)
            move(level, glueTip(level->glueDots[j]->getPosition()));
        release(level, glueTip(level->glueDots[15]->getPosition()));
    }
    void shapeAndOpen() {
        tap(level, centre(level->rolledSheet));
        // The flower ignores taps until its fade-in is over, so this wait must outlast the fade.
        runFor(3.2f);
        tap(level, centre(level->flowerShape));
        runFor(2.5f);
    }
    // The glue's second use, with a single mark. The long wait covers what follows, up to the
    // enabling of the last piece's button.
    void glueFlower() {
        tapTool(4);
        press(level, kRest);
        move(level, glueTip(level->glueMark->getPosition()));
        release(level, glueTip(level->glueMark->getPosition()));
        runFor(4.2f);
    }

    View2* level = nullptr;
};

TEST_F(View2Test, OnlyTheEnabledToolButtonReactsAndEachWorksOnce) {
    // Tools 2 to 4 are tapped before the paper has been taken, when their buttons are still
    // disabled.
    for (int n = 2; n <= 4; ++n)
        tapTool(n, 0.1f);
    for (int n = 2; n <= 5; ++n)
        EXPECT_FALSE(level->toolSprites[n]->isVisible()) << "tool " << n;
    EXPECT_FALSE(level->paperSheets[2]->isVisible());
    takePaper();
    EXPECT_TRUE(level->paperSheets[1]->isVisible());
    EXPECT_TRUE(level->paperSheets[2]->isVisible());
    EXPECT_TRUE(level->foldLines[1]->isVisible());
    EXPECT_FALSE(level->toolButtons[1]->isTouchEnabled());
    EXPECT_EQ(level->currentTool, 1);
}

// Each swipe: a move the wrong way and a move of exactly the threshold do nothing and leave
// the press armed; one point more fires, even from a later touch that starts elsewhere.
TEST_F(View2Test, EverySwipeFiresOnlyPastItsThresholdInItsDirection) {
    takePaper();
    Sprite* upper = level->paperSheets[2];
    Sprite* right = level->paperSheets[4];
    Vec2 empty{400, 600};

    Vec2 p = centre(upper);
    press(level, p);
    move(level, p + Vec2(0, 20));
    // This first fold has a threshold of 4 points, so 4 down does nothing and 5 fires. The other
    // swipes have a threshold of 5 and fire at 6.
    move(level, p + Vec2(0, -4));
    release(level, p + Vec2(0, -4));
    EXPECT_EQ(upper->getOpacity(), 255);
    EXPECT_TRUE(level->foldDownArmed);
    press(level, empty);
    move(level, {empty.x, p.y - 5});
    release(level, {empty.x, p.y - 5});
    // Opacity serves as a state mark on the sheets and tools: values just below 255 look the same
    // to the eye but tell which step has been reached.
    EXPECT_EQ(upper->getOpacity(), 254);
    runFor(2.6f);
    ASSERT_EQ(upper->getTag(), 1);

    p = centre(upper);
    press(level, p);
    move(level, p + Vec2(0, -20));
    move(level, p + Vec2(0, 5));
    release(level, p + Vec2(0, 5));
    EXPECT_EQ(upper->getOpacity(), 254);
    drag(level, p, p + Vec2(0, 6));
    EXPECT_EQ(upper->getOpacity(), 252);
    runFor(2.6f);
    ASSERT_TRUE(right->isVisible());
    ASSERT_EQ(right->getOpacity(), 255);

    p = centre(right);
    press(level, p);
    move(level, p + Vec2(20, 0));
    move(level, p + Vec2(-5, 0));
    release(level, p + Vec2(-5, 0));
    EXPECT_EQ(right->getOpacity(), 255);
    drag(level, p, p + Vec2(-6, 0));
    EXPECT_EQ(right->getOpacity(), 254);
    runFor(2.6f);
    ASSERT_EQ(right->getTag(), 1);

    // Unfolding marks the sheet 253 on the first move, but turns it only past 5 points.
    p = centre(right);
    press(level, p);
    move(level, p + Vec2(5, 0));
    release(level, p + Vec2(5, 0));
    EXPECT_EQ(right->getOpacity(), 253);
    runFor(2.6f);
    // The mark of 253 alone proves no turn. The tag is still 1 after the full waiting time, so the
    // 5-point move started nothing.
    EXPECT_EQ(right->getTag(), 1);
    EXPECT_TRUE(level->unfoldRightArmed);
    press(level, empty);
    move(level, {p.x + 6, empty.y});
    release(level, {p.x + 6, empty.y});
    runFor(2.6f);
    ASSERT_EQ(right->getTag(), 2);
    EXPECT_TRUE(level->turnedSheet->isVisible());

    p = centre(right);
    press(level, p);
    move(level, p + Vec2(20, 0));
    move(level, p + Vec2(-5, 0));
    release(level, p + Vec2(-5, 0));
    EXPECT_FALSE(level->foldedSheet->isVisible());
    drag(level, p, p + Vec2(-6, 0));
    EXPECT_TRUE(level->foldedSheet->isVisible());
    EXPECT_EQ(right->getOpacity(), 252);
    EXPECT_FALSE(level->toolButtons[2]->isTouchEnabled());
    // The last fold takes longer than the 2.6 s of the others, and the chalk's button stays
    // disabled until it is over.
    runFor(3.6f);
    EXPECT_TRUE(level->toolButtons[2]->isTouchEnabled());
}

TEST_F(View2Test, ChalkPassesTheRowInOrderAndGoesBackOnlyBeforeTheFirstDot) {
    foldAll();
    tapTool(2);
    Sprite* chalk = level->toolSprites[2];
    auto& top = level->topDots;

    // Released before the first dot: back to its rest point, with the hint to dot 1.
    press(level, kRest);
    EXPECT_TRUE(top[1]->isVisible());
    move(level, {900, 200});
    release(level, {900, 200});
    frame();
    EXPECT_EQ(chalk->getPosition(), kRest);
    EXPECT_TRUE(handHintRunning());
    EXPECT_EQ(level->heldTool, 0);

    press(level, kRest);
    // The finger jumps from dot 1 straight to dot 3, so dot 2 is never touched and dot 3 must not
    // count.
    path({chalkUpper(dot(top, 1)), chalkUpper(dot(top, 3))});
    EXPECT_EQ(top[1]->getOpacity(), 254);
    EXPECT_EQ(top[3]->getTag(), -1) << "dot 3 before dot 2";
    EXPECT_EQ(top[3]->getOpacity(), 255);
    EXPECT_FLOAT_EQ(level->drawnLines[1]->getPercentage(), 0);
    path({chalkUpper(dot(top, 2)), chalkUpper(dot(top, 3))});
    EXPECT_EQ(top[2]->getTag(), 1);
    EXPECT_EQ(top[3]->getTag(), 1);
    // Five dots have four gaps, each worth 25 percent. Dot 1 only starts the line, so dots 2 and 3
    // bring it to 50.
    EXPECT_FLOAT_EQ(level->drawnLines[1]->getPercentage(), 50);

    // Released after the first dot: it stays, and picking it up again continues the row.
    Vec2 dropped = chalk->getPosition();
    release(level, chalkUpper(dot(top, 3)));
    runFor(0.2f);
    EXPECT_EQ(chalk->getPosition(), dropped);
    // The chalk was left in the middle of the row, so it is picked up at its own centre and not at
    // the rest point.
    press(level, centre(chalk));
    EXPECT_EQ(level->heldTool, 2);
    path({chalkUpper(dot(top, 4)), chalkUpper(dot(top, 5))});
    EXPECT_TRUE(level->chalkTopDone);
    EXPECT_TRUE(level->bottomDots[1]->isVisible());
    EXPECT_FALSE(top[1]->isVisible());
    EXPECT_EQ(level->hintDotIndex, 1);
    EXPECT_EQ(level->heldTool, 2) << "the chalk stays in hand for the lower row";
    for (int j = 1; j <= 5; ++j)
        move(level, chalkLower(dot(level->bottomDots, j)));
    EXPECT_EQ(chalk->getOpacity(), 254);
    EXPECT_TRUE(chalk->isFlippedY());
    EXPECT_EQ(level->heldTool, 0);
    EXPECT_TRUE(level->toolButtons[3]->isTouchEnabled());
    release(level, chalkLower(dot(level->bottomDots, 5)));
}

TEST_F(View2Test, ScissorsCutOnlyChalkedDotsLowerCurveFirst) {
    foldAll();
    chalkAll();
    ASSERT_TRUE(level->toolButtons[3]->isTouchEnabled());
    auto& bottom = level->bottomDots;
    auto& top = level->topDots;
    bottom[3]->setTag(-1); // as if the chalk had not passed dot 3

    tapTool(3);
    // Released before the first dot: back, turned upright, with its hint.
    press(level, kRest);
    EXPECT_EQ(level->toolSprites[3]->getRotation(), 50);
    move(level, {900, 500});
    release(level, {900, 500});
    EXPECT_EQ(level->toolSprites[3]->getPosition(), kRest);
    EXPECT_EQ(level->toolSprites[3]->getRotation(), 0);
    EXPECT_TRUE(handHintRunning());

    press(level, kRest);
    for (int j = 1; j <= 5; ++j)
        move(level, scissors(dot(top, j)));
    for (int j = 2; j <= 5; ++j)
        EXPECT_EQ(top[j]->getTag(), 1) << "upper dot " << j << " before the lower row";
    // The tags tell a dot's state: -1 untouched, 1 chalked, 2 cut. The cut passes dot 2, stops at
    // the unchalked dot 3 and so leaves dot 4 at 1; the line shows one gap of four, 25 percent.
    for (int j = 1; j <= 5; ++j)
        move(level, scissors(dot(bottom, j)));
    EXPECT_TRUE(level->cutStarted);
    EXPECT_EQ(bottom[2]->getTag(), 2);
    EXPECT_EQ(bottom[3]->getTag(), -1);
    EXPECT_EQ(bottom[4]->getTag(), 1);
    EXPECT_FLOAT_EQ(level->cutLines[2]->getPercentage(), 25);
    EXPECT_FALSE(level->cutBottomDone);
    // Dropped after the first dot, the scissors stay where they are.
    Vec2 dropped = level->toolSprites[3]->getPosition();
    release(level, scissors(dot(bottom, 5)));
    EXPECT_EQ(level->toolSprites[3]->getPosition(), dropped);
}

TEST_F(View2Test, RollingAdvancesAtMostOneFramePerHalfSecond) {
    foldAll();
    chalkAll();
    cutAll();
    ASSERT_TRUE(level->cutSheetFlap->isVisible());
    openSheet();
    ASSERT_TRUE(level->rollSheet->isVisible());
    ASSERT_EQ(level->rollSheet->getOpacity(), 254);

    Vec2 p = centre(level->rollSheet);
    press(level, p);
    // Each move takes about one frame, so all 25 fit within one half second. The first advances
    // the picture to 2 and the others are ignored; the extra 0.1 s below passes the limit and lets
    // one more count.
    for (int i = 0; i < 25; ++i)
        move(level, p + Vec2(i % 2 ? 10.f : -10.f, 0)); // about 0.42 s
    EXPECT_EQ(level->rollFrame, 2);
    EXPECT_EQ(level->rollSheet->pictureName(), "View2_PaperAnim2.png");
    runFor(0.1f);
    move(level, p);
    EXPECT_EQ(level->rollFrame, 3);
    release(level, p);
    EXPECT_TRUE(level->rolling) << "the press stays armed after the finger lifts";
    // Strokes of later touches away from the sheet still roll it, up to the last frame.
    for (int stroke = 0; stroke < 30; ++stroke) {
        runFor(0.5f);
        drag(level, {400, 600}, {408, 600});
    }
    EXPECT_EQ(level->rollFrame, 22);
    EXPECT_EQ(level->rollSheet->getOpacity(), 253);
    EXPECT_FALSE(level->rolling);

    // Let go before its place, the roll goes back to where the carry began.
    Vec2 start = level->rollSheet->getPosition();
    Vec2 roll = centre(level->rollSheet) + Vec2(430, -40);
    drag(level, roll, {950, 450});
    frame();
    EXPECT_EQ(level->rollSheet->getPosition(), start);
    EXPECT_TRUE(level->rollSheet->isVisible());
    // Works only because the roll is back at its start: the grip point is computed from where the
    // roll lies now.
    carry();
    EXPECT_FALSE(level->rollSheet->isVisible());
    EXPECT_TRUE(level->rolledSheet->isVisible());
    EXPECT_TRUE(level->toolButtons[4]->isTouchEnabled());
}

// The part of a sprite's picture that holds visible pixels, in level points (scale 1, no
// rotation): the kept part of the trimmed picture placed by the sprite's anchor.
Rect visiblePart(Sprite* sprite) {
    const Rect kept = sprite->getTexture()->keptRect();
    const Size whole = sprite->getContentSize();
    const Vec2 corner = sprite->getPosition() - Vec2(whole.width * sprite->getAnchorPoint().x,
                                                     whole.height * sprite->getAnchorPoint().y);
    // The kept part is measured down from the picture's top, while level points count up from the
    // bottom. In a picture 100 high, a part 30 high that starts 10 from the top has its lower edge
    // at 60.
    return Rect(corner.x + kept.origin.x, corner.y + whole.height - kept.origin.y - kept.size.height,
                kept.size.width, kept.size.height);
}

bool liesAcross(const Rect& r) {
    // A part 401 wide and 100 high lies across; one 400 wide does not.
    return r.size.width > 4 * r.size.height;
}

// Carried and dropped, the roll lies across (as it must lie across the glue spots); at rest,
// rolled up, it stays on the screen and clear of the home button's round face.
TEST_F(View2Test, RolledUpRollLiesAcrossLikeTheDroppedOneOnScreenAndClearOfHome) {
    foldAll();
    chalkAll();
    cutAll();
    openSheet();
    rollAll();
    ASSERT_EQ(level->rollSheet->getOpacity(), 253);
    const Rect atRest = visiblePart(level->rollSheet);
    EXPECT_TRUE(liesAcross(atRest)) << atRest.size.width << " x " << atRest.size.height;
    EXPECT_GE(atRest.getMinX(), 0);
    EXPECT_LE(atRest.getMaxX(), 1136);
    EXPECT_GE(atRest.getMinY(), 0);
    EXPECT_LE(atRest.getMaxY(), 640);
    // Menu.png's round face: radius 38 about the button's centre.
    const Vec2 home = level->homeButton->getPosition();
    // Clamping the button's centre to the rectangle gives the roll's point nearest to it. If the
    // centre were inside the roll, the distance would be 0 and the check would fail.
    const Vec2 nearest{std::clamp(home.x, atRest.getMinX(), atRest.getMaxX()),
                       std::clamp(home.y, atRest.getMinY(), atRest.getMaxY())};
    EXPECT_GT(nearest.distance(home), 38);

    // Carried, the finger holds the roll itself, and it still lies across.
    const Vec2 finger = centre(level->rollSheet) + Vec2(430, -40);
    EXPECT_TRUE(atRest.containsPoint(finger));
    press(level, finger);
    move(level, {800, 280});
    const Rect carried = visiblePart(level->rollSheet);
    EXPECT_TRUE(liesAcross(carried));
    EXPECT_TRUE(carried.containsPoint({800, 280}));
    move(level, {580, 268});
    release(level, {580, 268});
    ASSERT_TRUE(level->rolledSheet->isVisible());
    EXPECT_TRUE(liesAcross(visiblePart(level->rolledSheet)));
}

TEST_F(View2Test, GlueEndsAtThirteenSpotsInMidStrokeAndTheFlowerWaitsForItsFade) {
    foldAll();
    chalkAll();
    cutAll();
    openSheet();
    rollAll();
    carry();
    ASSERT_TRUE(level->toolButtons[4]->isTouchEnabled());

    tapTool(4);
    EXPECT_TRUE(level->gluedSheet->isVisible());
    // Released early the glue goes back and shows its hint.
    press(level, kRest);
    move(level, {900, 500});
    release(level, {900, 500});
    EXPECT_EQ(level->toolSprites[4]->getPosition(), kRest);
    EXPECT_TRUE(handHintRunning());

    press(level, kRest);
    int moves = 0;
    // The loop stops at the move that ends the stage, so the count shows whether it ended with the
    // finger still down.
    for (int j = 1; j <= 15 && !level->glueDone; ++j, ++moves)
        move(level, glueTip(level->glueDots[j]->getPosition()));
    EXPECT_TRUE(level->glueDone);
    EXPECT_LT(moves, 15) << "the step ends before the stroke does";
    int covered = 0;
    for (int j = 1; j <= 15; ++j)
        covered += level->glueDots[j]->getOpacity() == 254 ? 1 : 0;
    EXPECT_EQ(covered, 13);
    EXPECT_EQ(level->heldTool, 0);
    EXPECT_EQ(level->rolledSheet->getOpacity(), 254);
    EXPECT_EQ(level->toolSprites[4]->getOpacity(), 254);
    EXPECT_EQ(level->glueCanvas->readPixelPremultiplied(700, 300).a, 0) << "the canvas is cleared";
    release(level, {800, 300});

    tap(level, centre(level->rolledSheet));
    EXPECT_EQ(level->rolledSheet->getOpacity(), 253);
    EXPECT_FALSE(level->gluedSheet->isVisible());
    runFor(2.0f); // half-way through the fade-in
    // Tapped too early, the flower must keep its first picture and the glue's button must stay
    // disabled. The same tap is repeated once the opacity has reached 255.
    tap(level, centre(level->flowerShape));
    EXPECT_EQ(level->flowerShape->pictureName(), "View2_PaperShape1.png");
    EXPECT_FALSE(level->toolButtons[4]->isTouchEnabled());
    runFor(1.2f);
    ASSERT_EQ(level->flowerShape->getOpacity(), 255);
    tap(level, centre(level->flowerShape));
    EXPECT_EQ(level->flowerShape->pictureName(), "View2_PaperShape2.png");
    EXPECT_TRUE(level->toolButtons[4]->isTouchEnabled());
    runFor(2.6f);
    EXPECT_EQ(level->flowerShape->getOpacity(), 254);
    EXPECT_EQ(level->flowerShape->pictureName(), "View2_FlowerAbim4.png");
}

TEST_F(View2Test, LastPieceGoesBackWhenReleasedEarlyAndFinishesTheCraft) {
    foldAll();
    chalkAll();
    cutAll();
    openSheet();
    rollAll();
    carry();
    glueRoll();
    shapeAndOpen();
    glueFlower();
    ASSERT_EQ(level->glueMark->getOpacity(), 255);
    ASSERT_TRUE(level->toolButtons[5]->isTouchEnabled());
    // A tap goes to the place the button had when it was read, so a list that still scrolled could
    // carry the button away from under it.
    EXPECT_FALSE(level->toolList->isAutoScrolling());

    tapTool(5, 1.1f);
    Sprite* piece = level->toolSprites[5];
    press(level, kLastPieceRest);
    EXPECT_EQ(level->heldTool, 5);
    move(level, {900, 500});
    release(level, {900, 500});
    EXPECT_EQ(piece->getPosition(), kLastPieceRest);
    EXPECT_TRUE(handHintRunning());

    press(level, kLastPieceRest);
    // The piece is placed by the move itself, with the finger 60 points below the flower's
    // position. The picture, the order and the hidden piece are therefore checked before the
    // release.
    move(level, level->flowerShape->getPosition() - Vec2(0, 60));
    EXPECT_EQ(piece->getOpacity(), 0);
    EXPECT_EQ(level->flowerShape->pictureName(), "View2_PaperShape4.png");
    EXPECT_EQ(level->flowerShape->getLocalZOrder(), 5);
    release(level, level->flowerShape->getPosition());
    EXPECT_TRUE(writtenToDisk(dataDir / "ClipName.png"));
    // The probe is parked far off the screen, where it can't meet anything in the level.
    EXPECT_EQ(level->cutProbe->getPosition(), Vec2(50000, 50000));
    EXPECT_FALSE(level->toolPanel->isVisible());
    EXPECT_TRUE(level->bgSprite->isVisible());
    ASSERT_NE(level->completePopup, nullptr);
}

} // namespace
