// Level 7, the glued pocket: glue lines counted in any order and ended at their 18th
// checkpoint, the painted band, the glue sound's throttle, releases, the two swipes, the order
// of the cuts, the snapshot on other screen shapes and the finish's timing.

#include "levels/paper_gestures.h"
#include "levels/view7.h"
#include "screens/level_complete_popup.h"
#include "services/settings.h"
#include "tests/game_fixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

using namespace engine;
using gametest::GameTest;

// Where the finger is for the glue's tip (the probe) to lie on a checkpoint.
constexpr Vec2 kAboveLine{0, -190}; // top and flap lines: the tip is above the finger
constexpr Vec2 kBelowLine{0, 190};  // bottom line: below it
// A path from the glue's rest point that passes no checkpoint of any line.
constexpr Vec2 kClearOfLines{1002, 150};
using Line = std::array<Sprite*, View7::kGlueDotCount + 1>;

class View7Test : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        startLevel();
    }

    void startLevel() {
        Scene* scene = View7::createScene();
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        level = dynamic_cast<View7*>(scene->findDescendant("View7"));
        ASSERT_NE(level, nullptr);
        frame();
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
    Sprite* glue() const { return level->toolSprites[2]; }
    Sprite* scissors() const { return level->toolSprites[3]; }

    // Presses the glue and takes it to `first` along a path that meets no checkpoint.
    void grabGlueTo(Vec2 first) {
        finger = glue()->getPosition();
        press(level, finger);
        slideTo(kClearOfLines);
        slideTo({first.x, kClearOfLines.y});
        slideTo(first);
    }
    // Steps of 12 points: the probe's 42-point box cannot pass a checkpoint without meeting it.
    void slideTo(Vec2 p) {
        int steps = std::max(1, static_cast<int>(std::ceil(finger.distance(p) / 12)));
        Vec2 from = finger;
        for (int i = 1; i <= steps; ++i)
            move(level, from + (p - from) * (static_cast<float>(i) / steps));
        finger = p;
    }
    void lift() { release(level, finger); }
    // Paints the checkpoints `from`..`to` of a line in order with the tip on them.
    void paintLine(const Line& dots, Vec2 offset, int from = 1, int to = View7::kGlueDotCount) {
        grabGlueTo(dots[from]->getPosition() + offset);
        for (int j = from + 1; j <= to; ++j)
            slideTo(dots[j]->getPosition() + offset);
        lift();
    }
    int passed(const Line& dots) const {
        return static_cast<int>(
            std::count_if(dots.begin() + 1, dots.end(), [](Sprite* d) { return d->getOpacity() == 254; }));
    }

    void toTopLine() {
        useTool(1);
        useTool(2);
    }
    void toFold() {
        toTopLine();
        paintLine(level->topGlueDots, kAboveLine);
        runFor(0.5f);
        paintLine(level->bottomGlueDots, kBelowLine);
        runFor(0.5f);
    }
    void toPocket() {
        toFold();
        press(level, {1004, 283});
        move(level, {990, 283});
        release(level, {990, 283});
        runFor(2.6f);
        tap(level, {448, 300});
        runFor(0.5f);
    }
    void cut(int n) {
        finger = scissors()->getPosition();
        press(level, finger);
        slideTo({700, 250});
        slideTo(level->cutDots[n]->getPosition());
        lift();
    }
    void toFlapLine() {
        toPocket();
        useTool(3);
        cut(1);
        runFor(1.5f);
        cut(2);
        runFor(2.0f);
        useTool(2);
    }

    // The canvas's alpha at a design point.
    int canvasAlpha(Vec2 p) const {
        return level->canvas->readPixelPremultiplied(static_cast<int>(p.x), static_cast<int>(p.y)).a;
    }

    View7* level = nullptr;
    Vec2 finger;
};

TEST_F(View7Test, SetUpLeavesOnlyThePaperLive) {
    EXPECT_EQ(level->toolBoxes[1]->getOpacity(), 255);
    EXPECT_EQ(level->toolBoxes[2]->getOpacity(), 254);
    EXPECT_EQ(level->toolBoxes[3]->getOpacity(), 254);
    EXPECT_GT(level->toolIcons[1]->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(level->paperLeft->isVisible());
    EXPECT_EQ(level->paperRight->getOpacity(), 254);
    EXPECT_EQ(level->cutDots[1]->getOpacity(), 255);
    EXPECT_EQ(level->cutDots[2]->getOpacity(), 254);
    EXPECT_FLOAT_EQ(glue()->getRotation(), 50);
    EXPECT_FLOAT_EQ(scissors()->getRotation(), 10);
    EXPECT_EQ(level->toolPanel->getLocalZOrder(), 5);
    ASSERT_NE(level->canvas, nullptr);
    EXPECT_EQ(canvasAlpha({640, 300}), 0) << "the canvas starts transparent";
    // Tools other than the live one do nothing.
    tap(level, boxPoint(2));
    tap(level, boxPoint(3));
    EXPECT_FALSE(glue()->isVisible());
    EXPECT_FALSE(scissors()->isVisible());
}

TEST_F(View7Test, GlueLineEndsAtItsEighteenthCheckpointInAnyOrder) {
    toTopLine();
    EXPECT_EQ(canvasAlpha({640, 300}), 255) << "the glue's snapshot covers the sheet";
    EXPECT_TRUE(level->topGlue->isVisible());
    const Line& dots = level->topGlueDots;
    // The checkpoints a probe centred at p meets (its box is 42 points, theirs 28).
    auto met = [&](Vec2 p) {
        std::vector<int> hit;
        Rect probe(p.x - 21, p.y - 21, 42, 42);
        for (int j = 1; j <= View7::kGlueDotCount; ++j)
            if (probe.intersectsRect(dots[j]->getBoundingBox())) hit.push_back(j);
        return hit;
    };
    // Jumps of the tip straight onto checkpoints in a scrambled order, each meeting one new
    // checkpoint (its neighbours may be met again), up to 17; 1 and 2 are kept for the end.
    // (the way there passes 19 and 20, next to the glue's rest point)
    grabGlueTo(kClearOfLines);
    std::vector<bool> counted(View7::kGlueDotCount + 1, false);
    for (int k = 1; k <= View7::kGlueDotCount; ++k)
        counted[static_cast<size_t>(k)] = dots[k]->getOpacity() == 254;
    int expected = level->glueDotsDone;
    EXPECT_EQ(expected, 2);
    // (a checkpoint between two uncounted neighbours waits for a later round)
    for (int round = 0; round < 4; ++round)
        for (int j : {10, 15, 5, 18, 8, 13, 3, 17, 7, 12, 9, 14, 4, 16, 6, 11}) {
            if (counted[static_cast<size_t>(j)] || expected == 17) continue;
            // Nudge the tip until it meets checkpoint j and no other uncounted one.
            for (Vec2 nudge : {Vec2(0, 0), Vec2(10, 0), Vec2(-10, 0), Vec2(10, 20), Vec2(-10, 20),
                               Vec2(10, -20), Vec2(-10, -20)}) {
                Vec2 tip = dots[j]->getPosition() + nudge;
                std::vector<int> fresh;
                for (int k : met(tip))
                    if (!counted[static_cast<size_t>(k)]) fresh.push_back(k);
                if (fresh != std::vector<int>{j}) continue;
                move(level, tip + kAboveLine);
                counted[static_cast<size_t>(j)] = true;
                ++expected;
                EXPECT_EQ(level->glueDotsDone, expected) << "after checkpoint " << j;
                break;
            }
        }
    // A checkpoint met again does not count again.
    move(level, dots[10]->getPosition() + kAboveLine);
    EXPECT_EQ(level->glueDotsDone, expected);
    ASSERT_EQ(level->glueDotsDone, 17);
    EXPECT_EQ(passed(dots), 17) << "each checkpoint counted once";
    EXPECT_FALSE(level->topGlued);
    // One move meets 1 and 2 together: the 18th ends the line and the other one counts
    // neither here nor in the bottom line.
    Vec2 between = (dots[1]->getPosition() + dots[2]->getPosition()) * 0.5f;
    ASSERT_EQ(met(between), (std::vector<int>{1, 2}));
    move(level, between + kAboveLine);
    EXPECT_TRUE(level->topGlued);
    EXPECT_FALSE(level->glueDragging);
    EXPECT_EQ(level->glueDotsDone, 0);
    EXPECT_EQ(passed(dots), 18);
    EXPECT_EQ(dots[2]->getOpacity(), 255);
    EXPECT_EQ(passed(level->bottomGlueDots), 0);
    // The bottom line's snapshot is there at once, with the top glue in it.
    EXPECT_TRUE(level->bottomGlue->isVisible());
    EXPECT_EQ(canvasAlpha({640, 300}), 255);
    // Moves after the line's end paint and count nothing.
    move(level, level->bottomGlueDots[5]->getPosition() + kBelowLine);
    EXPECT_EQ(passed(level->bottomGlueDots), 0);
    EXPECT_EQ(canvasAlpha(level->bottomGlueDots[5]->getPosition() + Vec2(0, -10)), 255);
    lift();
    runFor(0.5f);
    EXPECT_EQ(glue()->getOpacity(), 255);
    EXPECT_EQ(glue()->getPosition(), level->toolRestPoints[2]);
}

TEST_F(View7Test, PaintingFollowsTheFingerAsAStraightBand) {
    toTopLine();
    Vec2 start = glue()->getPosition();
    press(level, start);
    // A move of one point paints nothing: where its stamp would fall the snapshot stays.
    move(level, start + Vec2(1, 0));
    Vec2 stampCentre{5, 165}; // from the finger: the stamp covers x - 30..x + 40, y + 130..y + 200
    EXPECT_EQ(canvasAlpha(start + stampCentre), 255);
    // One long jump paints the whole way between the two points, and only there.
    Vec2 from = start + Vec2(1, 0), to{400, 150};
    move(level, to);
    for (float t : {0.1f, 0.5f, 0.9f}) {
        Vec2 p = from + (to - from) * t + stampCentre;
        EXPECT_EQ(canvasAlpha(p), 0) << "painted at t = " << t;
        EXPECT_EQ(canvasAlpha(p + Vec2(0, 60)), 255) << "above the band at t = " << t;
        EXPECT_EQ(canvasAlpha(p - Vec2(0, 60)), 255) << "below the band at t = " << t;
    }
    // The bottle and the probe follow the finger on the top line.
    EXPECT_EQ(glue()->getPosition(), to + Vec2(0, 70));
    EXPECT_EQ(level->cutProbe->getPosition(), to + Vec2(0, 190));
    lift();
}

TEST_F(View7Test, BottomLineMirrorsTheBottleBelowTheFinger) {
    toTopLine();
    paintLine(level->topGlueDots, kAboveLine);
    runFor(0.5f);
    Vec2 p = level->bottomGlueDots[10]->getPosition() + kBelowLine;
    grabGlueTo(p);
    EXPECT_EQ(glue()->getPosition(), p + Vec2(0, -70));
    EXPECT_TRUE(glue()->isFlippedY());
    EXPECT_FLOAT_EQ(glue()->getRotation(), -50);
    EXPECT_EQ(level->cutProbe->getPosition(), p + Vec2(0, -190));
    EXPECT_EQ(level->bottomGlueDots[10]->getOpacity(), 254);
    EXPECT_EQ(canvasAlpha(p + Vec2(5, -205)), 0) << "the stamp runs 170..240 below the finger";
    lift();
    EXPECT_FALSE(glue()->isFlippedY());
    EXPECT_FLOAT_EQ(glue()->getRotation(), 50);
}

TEST_F(View7Test, GlueSoundPlaysAtMostOncePerGap) {
    toTopLine();
    auto* audio = AudioEngine::getInstance();
    auto creams = [audio] {
        std::vector<double> times;
        for (const SoundRecord& r : audio->records())
            if (r.file == "cream put.mp3") times.push_back(r.time);
        return times;
    };
    // Quick moves pass several checkpoints a frame apart.
    grabGlueTo(level->topGlueDots[1]->getPosition() + kAboveLine);
    runFor(0.6f);
    audio->clearRecords();
    for (int j = 2; j <= 12; ++j)
        move(level, level->topGlueDots[j]->getPosition() + kAboveLine);
    EXPECT_GE(level->glueDotsDone, 12);
    EXPECT_LE(level->glueDotsDone, 16);
    std::vector<double> times = creams();
    ASSERT_EQ(times.size(), 1u) << "12 checkpoints in 12 frames: one sound";
    runFor(0.6f);
    move(level, level->topGlueDots[16]->getPosition() + kAboveLine);
    times = creams();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1] - times[0], 0.52 - 1e-6);
    lift();
}

TEST_F(View7Test, ReleasingTheGlueKeepsPaintAndCount) {
    toTopLine();
    paintLine(level->topGlueDots, kAboveLine, 1, 8);
    int count = level->glueDotsDone;
    EXPECT_GE(count, 7);
    EXPECT_LT(count, 18);
    EXPECT_FALSE(level->glueDragging);
    EXPECT_FALSE(level->topGlued);
    EXPECT_EQ(glue()->getPosition(), level->toolRestPoints[2]);
    Vec2 painted = level->topGlueDots[4]->getPosition() + kAboveLine + Vec2(5, 165);
    EXPECT_EQ(canvasAlpha(painted), 0);
    runFor(0.5f);
    EXPECT_GT(level->hintHelper->handSprite->getNumberOfRunningActions(), 0u) << "hint 1 again";
    // Picked up again, the same line goes on from the same count.
    paintLine(level->topGlueDots, kAboveLine, 9, 20);
    EXPECT_TRUE(level->topGlued);
    EXPECT_EQ(canvasAlpha(painted), 255) << "the finished line's canvas is the next line's snapshot";
    EXPECT_GE(passed(level->topGlueDots), 18);
}

TEST_F(View7Test, FoldSwipeNeedsMoreThanFivePointsAndStaysArmed) {
    toFold();
    EXPECT_EQ(level->paperRight->getOpacity(), 255);
    EXPECT_EQ(glue()->getOpacity(), 254);
    press(level, {1004, 283});
    move(level, {999, 283});
    release(level, {999, 283});
    EXPECT_EQ(level->paperRight->getOpacity(), 255) << "5 points is not more than 5";
    EXPECT_TRUE(level->foldDragging) << "still armed after the release";
    // The next touch, wherever it starts, folds once it is 6 left of the first press.
    press(level, {1000, 600});
    move(level, {998, 600});
    EXPECT_EQ(level->paperRight->getOpacity(), 254);
    EXPECT_FALSE(level->foldDragging);
    EXPECT_FALSE(level->topGlue->isVisible());
    EXPECT_FALSE(level->bottomGlue->isVisible());
    release(level, {998, 600});
    // Past edge-on (1.0 s wait, half of the 1.5 s turn) the half shows the paper's back, as
    // the folded picture that replaces it draws it.
    runFor(1.7f);
    EXPECT_EQ(level->paperRight->getColor(), Color3B::white());
    runFor(0.1f);
    EXPECT_EQ(level->paperRight->getColor(), paper::backOf(Color3B::white()));
    runFor(0.6f);
    EXPECT_TRUE(level->paperRight->isVisible()) << "the half turns for 2.5 s";
    runFor(0.2f);
    EXPECT_FALSE(level->paperRight->isVisible());
    EXPECT_EQ(level->paperLeft->getOpacity(), 255);
}

TEST_F(View7Test, SecondCutOnlyAfterTheFirstScissorsReturn) {
    toPocket();
    EXPECT_TRUE(level->pocketFlap->isVisible());
    EXPECT_EQ(level->toolBoxes[3]->getOpacity(), 255);
    useTool(3);
    // The second corner first: nothing happens, the scissors go back on release.
    cut(2);
    EXPECT_EQ(level->cutDots[2]->getOpacity(), 254);
    EXPECT_EQ(scissors()->getPosition(), level->toolRestPoints[3]);
    EXPECT_EQ(level->cornerPieces[2]->getNumberOfRunningActions(), 0u);
    cut(1);
    EXPECT_EQ(level->cutDots[1]->getOpacity(), 254);
    EXPECT_EQ(scissors()->getOpacity(), 254);
    // While the scissors are away they cannot be taken, and the second dot is not live.
    runFor(0.5f);
    press(level, scissors()->getPosition());
    EXPECT_FALSE(level->cutting);
    release(level, scissors()->getPosition());
    EXPECT_EQ(level->cutDots[2]->getOpacity(), 254);
    runFor(0.9f);
    EXPECT_EQ(scissors()->getOpacity(), 255);
    EXPECT_EQ(level->cutDots[2]->getOpacity(), 255);
    EXPECT_TRUE(scissors()->isFlippedX());
    EXPECT_FLOAT_EQ(scissors()->getRotation(), -10);
    cut(2);
    EXPECT_EQ(level->cutDots[2]->getOpacity(), 254);
    EXPECT_FALSE(level->flapGluePhase);
    runFor(1.7f);
    EXPECT_LT(level->cornerPieces[1]->getPositionY(), 0) << "the first corner has fallen";
    EXPECT_TRUE(level->flapGluePhase);
    EXPECT_TRUE(level->flapGlue->isVisible());
    EXPECT_EQ(level->toolBoxes[2]->getOpacity(), 255);
    EXPECT_EQ(canvasAlpha({640, 200}), 255) << "the flap line's snapshot";
}

TEST_F(View7Test, FlapFoldFinishesWithPhotoThenPopupAndRibbons) {
    toFlapLine();
    paintLine(level->flapGlueDots, kAboveLine);
    EXPECT_EQ(level->pocketFlap->getOpacity(), 255);
    EXPECT_EQ(glue()->getOpacity(), 254);
    // 5 points down is not enough; the press stays armed.
    press(level, {647, 497});
    move(level, {647, 492});
    release(level, {647, 492});
    EXPECT_EQ(level->pocketFlap->getOpacity(), 255);
    press(level, {647, 600});
    move(level, {647, 491});
    EXPECT_EQ(level->pocketFlap->getOpacity(), 254);
    EXPECT_FALSE(level->flapGlue->isVisible());
    release(level, {647, 491});
    auto ribbons = [this] {
        int n = 0;
        for (Node* child : level->getChildren())
            if (child->className() == "ParticleSystem" && child->getLocalZOrder() == 300) ++n;
        return n;
    };
    runFor(1.4f);
    EXPECT_FALSE(writtenToDisk(dataDir / ClipName));
    EXPECT_EQ(level->completePopup, nullptr);
    runFor(0.15f);
    EXPECT_TRUE(writtenToDisk(dataDir / ClipName));
    EXPECT_FALSE(level->pocketFlap->isVisible());
    ASSERT_NE(level->completePopup, nullptr);
    EXPECT_EQ(level->completePopup->findDescendant("photo"), nullptr);
    EXPECT_EQ(ribbons(), 0);
    // The marks are out of the photo.
    EXPECT_EQ(level->cutProbe->getPosition(), Vec2(50000, 50000));
    EXPECT_EQ(level->flapGlueDots[3]->getPosition(), Vec2(50000, 50000));
    EXPECT_EQ(level->paperRight->getPosition(), Vec2(50000, 50000));
    runFor(0.5f);
    EXPECT_NE(level->completePopup->findDescendant("photo"), nullptr);
    EXPECT_EQ(ribbons(), 3);
}

// Next from the sixth craft's popup, on its first finish, opens this craft.
TEST_F(GameTest, NextFromTheSixthCraftOpensThePocket) {
    for (int i = 0; i <= 5; ++i)
        writeIntNoFlush(levelNumKey(i), 1);
    WhichLevel = 5;
    LevelCompletePopup* popup = LevelCompletePopup::create();
    ASSERT_NE(popup, nullptr);
    Scene* scene = Scene::create();
    scene->addChild(popup);
    director->runWithScene(scene);
    frame();
    popup->NextLevel();
    EXPECT_EQ(WhichLevel, 6);
    EXPECT_EQ(getUDint(levelNumKey(6)), 1);
    for (int i = 0; i < 180 && runningClass() != "View7"; ++i)
        frame();
    EXPECT_EQ(runningClass(), "View7");
}

// On a 4:3 and a 21:9 screen the layer is scaled to fit; the dry snapshot must still lie
// exactly over the scene it stands for.
class View7ShapeTest : public GameTest, public ::testing::WithParamInterface<Size> {};

TEST_P(View7ShapeTest, SnapshotLinesUpWithTheScene) {
    applyScreenMetrics(computeScreenMetrics(GetParam()));
    Scene* scene = View7::createScene();
    ASSERT_NE(scene, nullptr);
    director->runWithScene(scene);
    auto* level = dynamic_cast<View7*>(scene->findDescendant("View7"));
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->getScaleX(), level->getScaleY()) << "not a 16:9 shape";
    frame();
    tap(level, level->convertToNodeSpace(level->toolBoxes[1]->convertToWorldSpace({50, 50})));
    runFor(1.0f);

    // The level as the screen shows it, without the hint, the tools and the burst.
    Ref<RenderTexture> shot(RenderTexture::create(1136, 640));
    auto render = [&] {
        std::vector<std::pair<Node*, bool>> hidden;
        for (Node* child : level->getChildren())
            if (child == level->hintHelper || child == level->toolPanel ||
                child->className() == "ParticleSystem" || child->getLocalZOrder() == 10) {
                hidden.emplace_back(child, child->isVisible());
                child->setVisible(false);
            }
        shot->beginWithClear(0, 0, 0, 1);
        shot->drawNode(level);
        shot->end();
        shot->renderNow();
        for (auto& [node, visible] : hidden)
            node->setVisible(visible);
        return shot->readPixels();
    };
    runFor(1.0f);
    std::vector<uint8_t> scene1 = render();
    tap(level, level->convertToNodeSpace(level->toolBoxes[2]->convertToWorldSpace({50, 50})));
    EXPECT_TRUE(level->topGlue->isVisible());
    std::vector<uint8_t> scene2 = render();
    ASSERT_EQ(scene1.size(), scene2.size());
    // Pixels that differ clearly: the canvas texture has one pixel per design point, so edges
    // come out a little softer, but no edge of the sheet, the panel or the table may move.
    auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t off = 0;
        for (size_t i = 0; i < a.size(); i += 4) {
            int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
            if (d > 60) ++off;
        }
        return off;
    };
    size_t pixels = scene1.size() / 4;
    size_t off = differing(scene1, scene2);
    EXPECT_LT(off, pixels / 400) << off << " pixels differ";
    // The measure sees a snapshot 3 points out of place.
    level->canvas->setPosition(level->canvas->getPosition() + Vec2(3, 0));
    size_t shifted = differing(scene1, render());
    EXPECT_GT(shifted, 4 * off + pixels / 400) << shifted << " pixels differ when shifted";
}

INSTANTIATE_TEST_SUITE_P(Shapes, View7ShapeTest, ::testing::Values(Size{2048, 1536}, Size{2340, 1080}));

} // namespace
