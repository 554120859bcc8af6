// Level 8, the layered cut-outs: the fold swipes and their waits, the chalk and scissors trails
// (order, releases, where each tool counts, bar and turn per dot), the pieces' return, the drop
// test, early releases, and the photo taken before the final shift.

#include "levels/paper_gestures.h"
#include "levels/view8.h"
#include "screens/router.h"
#include "tests/game_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace engine;
using gametest::GameTest;

constexpr Vec2 kChalkFinger{80, 160}; // the chalk counts at its probe, (-80, -160) from the finger
constexpr Vec2 kScissorsFinger{0, 0};
constexpr Vec2 kGlueFinger{150, -60};
constexpr Vec2 kCarriedFinger{0, -50};
constexpr Vec2 kToolRest{1002, 309};
constexpr Vec2 kPieceWaiting{900, 269};

class View8Test : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // Sounds are counted per test; the audio engine outlives each one.
        AudioEngine::getInstance()->clearRecords();
        Scene* scene = View8::createScene();
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        level = dynamic_cast<View8*>(scene->findDescendant("View8"));
        ASSERT_NE(level, nullptr);
        frame();
    }

    Vec2 boxPoint(int n) const {
        Size size = level->toolBoxes[n]->getContentSize();
        return level->convertToNodeSpace(
            level->toolBoxes[n]->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    void pressAt(Vec2 p) {
        finger = p;
        press(level, p);
    }
    // Moves the pressed finger to p in steps of at most 4 points, as a real finger would.
    void slideTo(Vec2 p) {
        int steps = std::max(1, static_cast<int>(std::ceil(finger.distance(p) / 4)));
        Vec2 from = finger;
        for (int i = 1; i <= steps; ++i)
            move(level, from + (p - from) * (static_cast<float>(i) / steps));
        finger = p;
    }
    void lift() { release(level, finger); }
    void swipe(Vec2 from, Vec2 to) {
        pressAt(from);
        slideTo(to);
        lift();
    }
    Vec2 dot(int d) const { return level->cutDots[d]->getPosition(); }
    // Takes tool n from the panel and lets it arrive at its rest point.
    void useTool(int n) {
        tap(level, boxPoint(n));
        runFor(1.1f);
    }
    void foldSheet() {
        tap(level, boxPoint(1));
        swipe({636, 281}, {596, 281});
        runFor(1.05f);
        swipe({430, 160}, {430, 220});
        runFor(1.05f);
        swipe({800, 480}, {740, 480});
        runFor(1.1f);
    }
    void trace(int tool, Vec2 offset, int first = 1, int last = View8::kDotCount) {
        pressAt(level->toolSprites[tool]->getPosition());
        for (int d = first; d <= last; ++d)
            slideTo(dot(d) + offset);
        lift();
    }
    void chalkAndCut() {
        useTool(2);
        trace(2, kChalkFinger);
        useTool(3);
        trace(3, kScissorsFinger);
        runFor(1.3f);
    }
    void playSheets() {
        for (int k = 1; k <= View8::kSheetCount; ++k) {
            foldSheet();
            chalkAndCut();
            tap(level, level->cutPieces[k]->getPosition());
            runFor(1.6f);
        }
    }
    // Glue on the top piece, then the next piece waits at its place and is live.
    void glueOn() {
        useTool(4);
        pressAt(level->toolSprites[4]->getPosition());
        slideTo(level->glueMark->getPosition() + kGlueFinger);
        lift();
        runFor(3.3f);
    }
    // Carries `piece` by a path that stays clear of the target until it ends at `end`.
    void carryTo(int piece, Vec2 via, Vec2 end) {
        pressAt(level->cutPieces[piece]->getPosition());
        slideTo(via);
        slideTo(end);
        lift();
    }
    static void expectAt(Node* node, Vec2 p, const char* what) {
        EXPECT_NEAR(node->getPositionX(), p.x, 0.01f) << what;
        EXPECT_NEAR(node->getPositionY(), p.y, 0.01f) << what;
    }
    int soundCount(const std::string& file) const {
        const auto& records = AudioEngine::getInstance()->records();
        return static_cast<int>(std::count_if(records.begin(), records.end(),
                                              [&](const SoundRecord& r) { return r.file == file; }));
    }

    View8* level = nullptr;
    Vec2 finger;
};

TEST_F(View8Test, TheRouterOpensThisCraftAsLevelNumberSeven) {
    Scene* scene = createLevelScene(7);
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(scene->findDescendant("View8"), nullptr);
}

TEST_F(View8Test, FoldsFireStrictlyPastEightPointsStayArmedAndWaitASecondEach) {
    tap(level, boxPoint(1));
    EXPECT_TRUE(level->papers[1]->isVisible());
    EXPECT_TRUE(level->foldFrames[1]->isVisible());
    EXPECT_EQ(level->toolBoxes[1]->getOpacity(), 254);

    // 8 points left: nothing; the press stays armed after the release.
    swipe({636, 281}, {628, 281});
    EXPECT_EQ(level->foldFrames[1]->getOpacity(), 255);
    EXPECT_TRUE(level->firstFoldArmed);
    // A later touch off the sheet folds once the finger is 9 points left of that press.
    pressAt({900, 281});
    slideTo({628, 281});
    EXPECT_EQ(level->foldFrames[1]->getOpacity(), 255);
    slideTo({627, 281});
    EXPECT_EQ(level->foldFrames[1]->getOpacity(), 254);
    EXPECT_FALSE(level->firstFoldArmed);
    lift();

    // Fold 2 waits 1 s for the sheet's tag.
    swipe({430, 160}, {430, 220});
    EXPECT_EQ(level->papers[1]->getOpacity(), 255);
    EXPECT_FALSE(level->secondFoldArmed);
    runFor(1.0f);
    EXPECT_EQ(level->papers[1]->getTag(), 1);
    swipe({430, 160}, {430, 168});
    EXPECT_EQ(level->papers[1]->getOpacity(), 255) << "8 points up";
    pressAt({430, 160});
    slideTo({430, 169});
    lift();
    EXPECT_EQ(level->papers[1]->getOpacity(), 254);

    // Fold 3 likewise; then the chalk is live at once and the stack moves 1 s later.
    swipe({800, 480}, {740, 480});
    EXPECT_EQ(level->papers[1]->getOpacity(), 254) << "fold 3 before its second";
    runFor(1.0f);
    EXPECT_EQ(level->papers[1]->getTag(), 2);
    swipe({800, 480}, {740, 480});
    EXPECT_EQ(level->papers[1]->getOpacity(), 253);
    EXPECT_EQ(level->toolBoxes[2]->getOpacity(), 255);
    expectAt(level->papers[1], {641, 281}, "the folded sheet before the second");
    runFor(1.05f);
    expectAt(level->papers[1], {540, 281}, "the stack brought closer");
    EXPECT_EQ(soundCount("PaperFlip.mp3"), 3);
}

// The chalk and the scissors trace the same dots by the same rules, each with its own finger
// offset, bar, sound and (scissors only) turn.
struct TrailCase {
    int tool;
    Vec2 fingerOffset;
    const char* sound;
};

class View8TrailTest : public View8Test, public ::testing::WithParamInterface<TrailCase> {};

TEST_P(View8TrailTest, DotsCountInOrderOnceEachAtTheToolsProbeAndSurviveARelease) {
    const TrailCase& c = GetParam();
    foldSheet();
    if (c.tool == 3) {
        useTool(2);
        trace(2, kChalkFinger);
        EXPECT_EQ(level->toolBoxes[3]->getOpacity(), 255);
    }
    ProgressTimer* bar = c.tool == 2 ? level->drawProgress : level->cutProgress;
    useTool(c.tool);
    int soundsBefore = soundCount(c.sound);

    pressAt(level->toolSprites[c.tool]->getPosition());
    EXPECT_TRUE(level->cutDots[1]->isVisible());
    // Dot 3 before dots 1 and 2 counts nothing.
    slideTo(dot(3) + c.fingerOffset);
    EXPECT_EQ(level->cutDots[3]->getOpacity(), 255);
    EXPECT_EQ(level->cutDots[3]->getTag(), -1);
    // The finger itself (not the chalk's probe) on dot 1 counts only for the scissors.
    slideTo(dot(1));
    EXPECT_EQ(level->cutDots[1]->getOpacity(), c.tool == 3 ? 254 : 255);
    EXPECT_EQ(level->cutDots[2]->getTag(), -1) << "passed on the way before dot 1";
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0);
    slideTo(dot(1) + c.fingerOffset);
    slideTo(dot(2) + c.fingerOffset);
    EXPECT_EQ(level->cutDots[2]->getOpacity(), 254);
    EXPECT_EQ(level->cutDots[2]->getTag(), 1);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 35);
    if (c.tool == 3) {
        EXPECT_FLOAT_EQ(level->toolSprites[3]->getRotation(), 10);
    }
    lift();
    expectAt(level->toolSprites[c.tool], kToolRest, "the tool goes back when let go");
    EXPECT_EQ(level->cutDots[2]->getOpacity(), 254) << "passed dots stay passed";

    // Pressed again, the trail goes on at dot 3; dot 1 may be met again on the way.
    const float percent[] = {0, 0, 35, 70, 90, 100};
    const float turn[] = {0, 0, 10, 30, 60, 60};
    pressAt(level->toolSprites[c.tool]->getPosition());
    slideTo(dot(1) + c.fingerOffset);
    for (int d = 3; d <= 4; ++d) {
        slideTo(dot(d) + c.fingerOffset);
        EXPECT_EQ(level->cutDots[d]->getTag(), 1) << "dot " << d;
        EXPECT_FLOAT_EQ(bar->getPercentage(), percent[d]) << "dot " << d;
        if (c.tool == 3) {
            EXPECT_FLOAT_EQ(level->toolSprites[3]->getRotation(), turn[d]) << "dot " << d;
        }
        EXPECT_EQ(level->cutHintIndex, d);
    }
    EXPECT_EQ(soundCount(c.sound) - soundsBefore, 3) << "one sound per counted dot";
    slideTo(dot(5) + c.fingerOffset);
    lift();
    EXPECT_EQ(level->toolSprites[c.tool]->getOpacity(), 254);
    EXPECT_EQ(level->dotsCut, 0);
    EXPECT_EQ(level->cutHintIndex, 1);
    for (int d = 1; d <= View8::kDotCount; ++d) {
        EXPECT_EQ(level->cutDots[d]->getOpacity(), 255);
        EXPECT_EQ(level->cutDots[d]->getTag(), -1);
        EXPECT_EQ(level->cutDots[d]->isVisible(), c.tool == 2) << "the chalk leaves the dots shown";
    }
    if (c.tool == 2) {
        EXPECT_FLOAT_EQ(level->drawProgress->getPercentage(), 100);
        EXPECT_EQ(level->toolBoxes[3]->getOpacity(), 255);
    } else {
        EXPECT_FLOAT_EQ(level->drawProgress->getPercentage(), 0);
        EXPECT_FLOAT_EQ(level->cutProgress->getPercentage(), 0);
        EXPECT_TRUE(level->cutPieces[1]->isVisible());
        EXPECT_EQ(level->cutPieces[1]->getOpacity(), 255);
        runFor(0.8f);
        EXPECT_FLOAT_EQ(level->toolSprites[3]->getRotation(), 0) << "the scissors rest again once away";
        runFor(0.5f);
        expectAt(level->papers[1], {540, 281 - 800}, "the rest of the sheet fell away");
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, View8TrailTest,
                         ::testing::Values(TrailCase{2, kChalkFinger, "chalk sound.mp3"},
                                           TrailCase{3, kScissorsFinger, "Scissors.mp3"}),
                         [](const auto& param) {
                             return std::string(param.param.tool == 2 ? "Chalk" : "Scissors");
                         });

TEST_F(View8Test, ACarriedPieceMeetsItsTargetWithinFiftyOnBothAxes) {
    struct Case {
        Vec2 offset;
        bool meets;
    };
    const Case cases[] = {{{0, 0}, true},    {{50, 50}, true},  {{-50, -50}, true},
                          {{50, -50}, true}, {{51, 0}, false},  {{0, 51}, false},
                          {{-51, 0}, false}, {{0, -51}, false}, {{-51, -51}, false}};
    Ref<Node> target(Node::create());
    Ref<Node> carried(Node::create());
    target->setContentSize({190, 380});
    carried->setContentSize({190, 380});
    target->setPosition(495, 269);
    for (const Case& c : cases) {
        carried->setPosition(Vec2(495, 269) + c.offset);
        EXPECT_EQ(paper::centreSquaresMeet(carried.get(), target.get(), 50), c.meets)
            << "offset " << c.offset.x << ", " << c.offset.y;
    }
}

// One run through the layers (three sheets take a while to play).
TEST_F(View8Test, PiecesComeBackAreGluedOnInTurnAndTheLastFinishesWithThePhotoBeforeTheShift) {
    playSheets();
    // The third piece was tapped 1.6 s ago; the first is back 2.2 s after the tap.
    EXPECT_EQ(level->toolBoxes[4]->getOpacity(), 255);
    EXPECT_GT(level->cutPieces[1]->getPositionX(), 495) << "still on its way";
    runFor(0.65f);
    expectAt(level->cutPieces[1], {495, 269}, "piece 1 back");
    for (int k = 1; k <= View8::kSheetCount; ++k)
        EXPECT_EQ(level->cutPieces[k]->getTag(), 1);

    glueOn();
    EXPECT_EQ(level->glueMark->getOpacity(), 255);
    EXPECT_EQ(level->toolSprites[4]->getOpacity(), 254);
    EXPECT_TRUE(level->gluedOnce);
    expectAt(level->cutPieces[2], kPieceWaiting, "piece 2 waits");
    EXPECT_EQ(level->cutPieces[2]->getOpacity(), 255);
    EXPECT_EQ(level->cutPieces[3]->getOpacity(), 254) << "piece 3 waits for the second glue";

    // 51 from piece 1's centre, from the right: let go, it goes back and its hint runs again.
    carryTo(2, {700, 319}, Vec2(546, 269) + kCarriedFinger);
    expectAt(level->cutPieces[2], kPieceWaiting, "let go early");
    EXPECT_EQ(level->cutPieces[2]->getOpacity(), 255);
    EXPECT_GT(level->hintHelper->handSprite->getNumberOfRunningActions(), 0u);
    carryTo(2, {495, 500}, Vec2(495, 320) + kCarriedFinger);
    expectAt(level->cutPieces[2], kPieceWaiting, "51 above");

    // On the glue: placed at the glue's place, above piece 1, and the glue is live again.
    carryTo(2, {700, 319}, Vec2(545, 319) + kCarriedFinger);
    EXPECT_EQ(level->cutPieces[2]->getOpacity(), 254);
    EXPECT_EQ(level->cutPieces[2]->getLocalZOrder(), 2);
    expectAt(level->cutPieces[2], {495, 271}, "piece 2 on the glue");
    EXPECT_EQ(level->glueMark->getOpacity(), 0);
    EXPECT_EQ(level->toolBoxes[4]->getOpacity(), 255);
    EXPECT_FALSE(level->secondPieceDragging);

    // Glue again brings piece 3; on piece 2 it finishes the craft.
    glueOn();
    expectAt(level->cutPieces[3], kPieceWaiting, "piece 3 waits");
    carryTo(3, {700, 319}, Vec2(495, 271) + kCarriedFinger);

    EXPECT_EQ(level->cutPieces[3]->getOpacity(), 254);
    ASSERT_NE(level->completePopup, nullptr);
    for (int k = 1; k <= View8::kSheetCount; ++k)
        expectAt(level->foldFrames[k], {50000, 50000}, "fold frame out");
    expectAt(level->cutProbe, {50000, 50000}, "probe out");
    auto bytes = FileUtils::getInstance()->readFileAtPath((dataDir / ClipName).string());
    ASSERT_TRUE(bytes);
    Image image = decodeImage(bytes->data(), bytes->size());
    ASSERT_EQ(image.width, 1024);
    // Points of the level layer as the photo frames them (the craft centred).
    auto alphaAt = [&](Vec2 design) {
        Vec2 p = level->photoPoint(design);
        int x = static_cast<int>(p.x), row = image.height - 1 - static_cast<int>(p.y);
        if (x < 0 || row < 0 || x >= image.width || row >= image.height) return 0;
        return int(image.rgba[(static_cast<size_t>(row) * image.width + x) * 4 + 3]);
    };
    EXPECT_GT(alphaAt({420, 300}), 0) << "piece 1's rim where it lay before the shift";
    EXPECT_EQ(alphaAt({660, 300}), 0) << "nothing right of the pieces";
    EXPECT_EQ(alphaAt({820, 420}), 0) << "no fold frame";
    EXPECT_FALSE(level->toolPanel->isVisible());

    runFor(1.05f);
    expectAt(level->cutPieces[1], {615, 269}, "the pieces shift right");
    expectAt(level->cutPieces[3], {615, 271}, "the pieces shift right");
}

} // namespace
