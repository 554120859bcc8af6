// The shared paper gestures: swipes, dots in order, the glue stroke and its throttle, the
// button lists and node tables, the scale guard and the framework's touch switch.

#include "levels/level_base.h"
#include "levels/paper_gestures.h"
#include "tests/game_fixture.h"

#include <array>
#include <vector>

namespace {

using namespace engine;
using gametest::GameTest;

// Every case uses a threshold of 5 points from (100, 100). Moving left to x 95 is exactly 5 points
// and does not fire, while x 94.5 is 5.5 points and does. Up means growing y.
TEST(Swipe, FiresStrictlyPastTheThresholdInItsDirectionOnly) {
    struct Case {
        paper::Swipe direction;
        Vec2 now;
        bool fires;
    };
    const Vec2 start{100, 100};
    // Each direction has one case that fires and one that must not: a move that just reaches the
    // limit, a move the opposite way, or for Down a move of 30 points sideways, which has no
    // downward part.
    const Case cases[] = {
        {paper::Swipe::Left, {95, 100}, false},  {paper::Swipe::Left, {94.5f, 100}, true},
        {paper::Swipe::Right, {106, 100}, true}, {paper::Swipe::Right, {90, 100}, false},
        {paper::Swipe::Up, {100, 106}, true},    {paper::Swipe::Up, {100, 94}, false},
        {paper::Swipe::Down, {100, 94}, true},   {paper::Swipe::Down, {130, 100}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paper::swipedPast(start, c.now, c.direction, 5), c.fires)
            << "direction " << static_cast<int>(c.direction) << " to " << c.now.x << "," << c.now.y;
}

// An arm holds the press point and one chance to fire. From x 200, a move to 198 is 2 points and
// leaves the chance open, and a move to 190 is 10 points and spends it.
TEST(Swipe, AnArmFiresOnceAndStaysArmedUntilItDoes) {
    paper::SwipeArm arm;
    EXPECT_FALSE(arm.fire({0, 0}, paper::Swipe::Left, 5)) << "never armed";
    arm.arm({200, 50});
    EXPECT_FALSE(arm.fire({198, 50}, paper::Swipe::Left, 5));
    EXPECT_TRUE(arm.armed) << "a short move keeps the press armed";
    EXPECT_TRUE(arm.fire({190, 50}, paper::Swipe::Left, 5));
    // This point is 100 points left of the press, far past the threshold, so a false result can
    // come only from the arm being spent.
    EXPECT_FALSE(arm.fire({100, 50}, paper::Swipe::Left, 5)) << "a spent arm does not fire twice";
}

// Fixture for the trail tests: a running scene with five dots in a row at x 100, 200, 300, 400 and
// 500, all at y 100. The other gesture tests borrow its layer, or one dot as a sheet of paper.
class GestureTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        layer = Layer::create();
        Scene* scene = Scene::create();
        scene->addChild(layer);
        director->runWithScene(scene);
        frame();
        // Counting starts at 1, so dots[0] stays null and an index is also the dot's number. That
        // leaves 0 free as the answer for "no dot", and helpers given this array have to cope with
        // the null entry.
        for (int k = 1; k <= 5; ++k) {
            dots[k] = paper::addSprite(layer, {.picture = "View1_Dot.png",
                                               .name = "dots",
                                               .index = k,
                                               .position = {100.0f * static_cast<float>(k), 100}});
            // -1 is the tag the trail tests pass as kUntouched. A dot without it would not start
            // out as one still to be counted.
            dots[k]->setTag(-1);
        }
    }
    // A 10 by 10 box centred on (x, 100), standing in for the finger. With dots 100 points apart,
    // probeAt(300) covers x 295 to 305 and reaches dot 3 without its neighbours.
    Rect probeAt(float x) const { return Rect(x - 5, 95, 10, 10); }
    Layer* layer = nullptr;
    std::array<Sprite*, 6> dots{};
};

// A dot's progress is kept on the sprite itself: its opacity says it was passed and its tag says
// it was counted. The helpers therefore need no separate trail state, but they must be given the
// same values throughout one trail.
TEST_F(GestureTest, DotsCountOnlyInOrderAndTheLoopClosesOnDotOne) {
    constexpr int kPassed = 254, kCounted = 1, kUntouched = -1;
    EXPECT_EQ(paper::nextDot(dots, probeAt(300), kPassed, kUntouched), 0) << "dot 3 before dot 1 and 2";
    EXPECT_TRUE(paper::meetFirstDot(dots, probeAt(100), kPassed));
    EXPECT_EQ(paper::nextDot(dots, probeAt(300), kPassed, kUntouched), 0) << "dot 3 before dot 2";
    // nextDot reports which dot is due, and the caller marks it with passDot. The same probe then
    // gives 0, so a finger resting on a dot cannot count it again.
    ASSERT_EQ(paper::nextDot(dots, probeAt(200), kPassed, kUntouched), 2);
    paper::passDot(dots[2], kCounted, kPassed);
    EXPECT_EQ(paper::nextDot(dots, probeAt(200), kPassed, kUntouched), 0) << "a counted dot counts once";
    for (int k = 3; k <= 5; ++k) {
        ASSERT_EQ(paper::nextDot(dots, probeAt(100.0f * static_cast<float>(k)), kPassed, kUntouched), k);
        paper::passDot(dots[k], kCounted, kPassed);
    }
    EXPECT_EQ(paper::nextDot(dots, probeAt(100), kPassed, kUntouched), 0) << "no loop unless asked";
    // The last argument asks for the closing step. The probe is the same as in the line before,
    // but with dots 2 to 5 passed it now gives 1 instead of 0.
    EXPECT_EQ(paper::nextDot(dots, probeAt(100), kPassed, kUntouched, true), 1);

    // A reset has to restore both marks, opacity and tag, or a second trail over the same dots
    // would begin half done.
    paper::resetDots(dots, 255, kUntouched);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(dots[k]->getOpacity(), 255);
        EXPECT_EQ(dots[k]->getTag(), kUntouched);
    }
}

TEST_F(GestureTest, GlueSpotsCountOnceTheSoundIsThrottledAndThePassEndsAtItsCount) {
    auto* audio = AudioEngine::getInstance();
    // Sounds are checked as a difference from this number, so whatever was recorded earlier does
    // not matter.
    size_t before = audio->records().size();
    // The throttle keeps its time on this sprite, which is put in the running scene so that its
    // time passes with the frames.
    Sprite* timer = Sprite::create("View1_Dot.png");
    layer->addChild(timer);
    // The pass ends when the count reaches 3, though there are five spots. The count belongs to
    // the caller and is updated in place, so it carries over from one move to the next.
    paper::GlueSpots pass{.spots = dots, .finishAt = 3};
    int count = 0;
    // One probe over dots 1 and 2: both count in one move, one sound.
    EXPECT_FALSE(paper::countGlueSpots(pass, Rect(95, 95, 110, 10), count, timer, nullptr));
    // The probe spans x 95 to 205, which takes in the dots at 100 and 200.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(dots[1]->getOpacity(), 254);
    EXPECT_FALSE(paper::countGlueSpots(pass, Rect(95, 95, 110, 10), count, timer, nullptr));
    EXPECT_EQ(count, 2) << "glued spots do not count again";
    EXPECT_EQ(audio->records().size() - before, 1u);
    // Within 0.52 s the next spot is silent; it ends the pass before dot 4 is looked at.
    EXPECT_TRUE(paper::countGlueSpots(pass, Rect(295, 95, 110, 10), count, timer, nullptr));
    // This probe spans x 295 to 405 and covers dots 3 and 4. Dot 3 brings the count from 2 to 3
    // and the pass stops there, so dot 4 keeps its opacity of 255.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(dots[4]->getOpacity(), 255);
    EXPECT_EQ(audio->records().size() - before, 1u);
    // At 60 frames a second, 40 frames are about 0.67 s.
    for (int i = 0; i < 40; ++i)
        frame(); // past the 0.52 s gap
    // The result tells whether the sound was really started, so the newest record must be this
    // one.
    EXPECT_TRUE(paper::playThrottled(timer, paper::kGlueSound, paper::kGlueSoundGap));
    EXPECT_EQ(audio->records().back().file, "cream put.mp3");
}

TEST_F(GestureTest, AFoldWithATailStaysOneActionAndRunsTheTailAfterTheTurn) {
    auto* audio = AudioEngine::getInstance();
    size_t before = audio->records().size();
    Sprite* sheet = dots[1];
    // The tail's callback holds a reference to this local, so the action has to finish before the
    // test returns. It ends at 1.25 s, and the test runs 1.4 s.
    bool called = false;
    paper::foldOverThen(sheet, nullptr, 253, {.delay = 0.5f, .seconds = 0.5f, .angleY = -180},
                        {DelayTime::create(0.25f), Hide::create(), CallFunc::create([&] { called = true; })});
    // Opacity and sound take effect at the call itself, before any frame runs, even though the
    // turn waits for its 0.5 s delay.
    EXPECT_EQ(sheet->getOpacity(), 253);
    ASSERT_EQ(audio->records().size() - before, 1u);
    EXPECT_EQ(audio->records().back().file, paper::kFoldSound);
    // Turn and tail are joined in one sequence. Run as separate actions, the tail would start its
    // pause together with the turn and hide the sheet in the middle of the fold.
    EXPECT_EQ(sheet->getNumberOfRunningActions(), 1);
    // The delay and the turn end at 0.5 + 0.5 = 1.0 s, and the tail's pause lasts until 1.25 s. At
    // 1.1 s the sheet must still show, and at 1.4 s the tail has run.
    runFor(1.1f);
    EXPECT_TRUE(sheet->isVisible()) << "the tail waits its pause after the turn";
    EXPECT_FALSE(called);
    runFor(0.3f);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(called);
    EXPECT_EQ(sheet->getNumberOfRunningActions(), 0);
}

// A turn that flips the face shows the paper's other side from half way, in the paper's own
// colour: over shows the back, back again shows the front.
TEST_F(GestureTest, ATurnShowsThePapersOtherSideFromHalfWay) {
    Sprite* sheet = dots[1];
    const Color3B deep{236, 178, 204};
    sheet->setColor(deep);
    const paper::Turn over{.delay = 0, .seconds = 1.0f, .angleY = 180, .flipsFace = true, .front = deep};
    paper::runTurn(sheet, over);
    // Half way through a turn of one second is 0.5 s, so 0.4 s still shows the front and 1.1 s is
    // past the end.
    runFor(0.4f);
    EXPECT_EQ(sheet->getColor(), deep);
    runFor(0.7f);
    EXPECT_EQ(sheet->getColor(), paper::backOf(deep));
    EXPECT_LT(paper::backOf(deep).r, deep.r);
    // The sheet now wears the colour of its back, so the front colour has to be handed in again
    // for the turn to return to it.
    paper::runTurn(sheet, {.delay = 0, .seconds = 1.0f, .flipsFace = true, .front = deep});
    runFor(1.1f);
    EXPECT_EQ(sheet->getColor(), deep);
    // A turn without it keeps the colour.
    paper::runTurn(sheet, {.delay = 0, .seconds = 0.5f, .angleY = 180});
    runFor(0.6f);
    EXPECT_EQ(sheet->getColor(), deep);
}

TEST_F(GestureTest, TheGlueBrushErasesTheDryLookAlongTheStroke) {
    RenderTexture* canvas = paper::addCanvas(layer, "canvas", 0);
    ASSERT_NE(canvas, nullptr);
    // The canvas starts fully opaque, so a drop in alpha can come only from the brush.
    canvas->beginWithClear(1, 1, 1, 1);
    canvas->end();
    // The brush is not added to any parent. This Ref keeps it alive while stampAlong borrows the
    // plain pointer.
    Ref<Sprite> brush = paper::makeGlueBrush("View1_Dot.png", 2.0f, {0.5f, 0.5f});
    EXPECT_EQ(brush->getBlendFunc(), BlendFunc::erase());
    paper::stampAlong({canvas, brush.get(), {}}, {300, 300}, {400, 300});
    // (350, 300) is the middle of the stroke, 50 points from either end, so it checks the path
    // between the two points. The second pixel lies 150 points above the stroke.
    EXPECT_EQ(canvas->readPixelPremultiplied(350, 300).a, 0) << "on the stroke";
    EXPECT_EQ(canvas->readPixelPremultiplied(350, 450).a, 255) << "far from it";
}

TEST_F(GestureTest, AButtonListNamesTagsAndWiresItsButtons) {
    // Entry 0 is a placeholder in both tables, so that an index, the number in the name and the
    // button's tag agree: buttons[2] is "toolButtons[2]" with tag 2.
    const Vec2 positions[] = {{}, {67, 400}, {67, 285}};
    const char* const pictures[] = {"", "View2_PanelTool1.png", "View2_PanelTool2.png"};
    std::array<Button*, 3> boxes{}, buttons{};
    int ended = 0;
    ScrollView* list = paper::addButtonList(
        layer, {.boxPositions = positions, .buttonPictures = pictures}, boxes, buttons,
        [&](Widget*, Widget::TouchEventType type) { ended += type == Widget::TouchEventType::ENDED; });
    EXPECT_EQ(list->getName(), "toolList");
    ASSERT_NE(buttons[2], nullptr);
    EXPECT_EQ(buttons[2]->getName(), "toolButtons[2]");
    EXPECT_EQ(boxes[1]->getName(), "toolButtonBoxes[1]");
    EXPECT_EQ(buttons[2]->getTag(), 2);
    // Tools are built switched off. enableTool opens one to touches and starts its pulse, and
    // takeTool undoes both.
    EXPECT_FALSE(buttons[1]->isTouchEnabled());
    paper::enableTool(buttons[1]);
    EXPECT_TRUE(buttons[1]->isTouchEnabled());
    EXPECT_EQ(buttons[1]->getNumberOfRunningActions(), 1) << "a live tool pulses";
    paper::takeTool(buttons[1]);
    EXPECT_FALSE(buttons[1]->isTouchEnabled());
    EXPECT_EQ(buttons[1]->getNumberOfRunningActions(), 0);

    std::array<Button*, 3> colourBoxes{}, colours{};
    // The definition is copied from the preset that carries the colour list's names, then the
    // tables are filled in. With touchEnabled set, the buttons are live at once, without
    // enableTool.
    paper::ButtonListDef colourDef = paper::kColourListNames;
    colourDef.boxPositions = positions;
    colourDef.buttonPictures = pictures;
    colourDef.touchEnabled = true;
    EXPECT_EQ(paper::addButtonList(layer, colourDef, colourBoxes, colours, {})->getName(), "colourList");
    EXPECT_EQ(colours[1]->getName(), "colourButtons[1]");
    EXPECT_TRUE(colours[1]->isTouchEnabled());
}

TEST_F(GameTest, AScopedScalePutsTheScaleBackHoweverTheScopeEnds) {
    Ref<Node> node(Node::create());
    // The two axes differ on purpose: a guard that saved one scale for both would fail the checks
    // at the end.
    node->setScale(1.5f, 0.75f);
    auto drawAndLeaveEarly = [&](bool early) {
        ScopedScale unscaled(node.get(), 1.0f);
        EXPECT_EQ(node->getScaleX(), 1.0f);
        if (early) return;
        EXPECT_EQ(node->getScaleY(), 1.0f);
    };
    // One check after both runs is enough. Had the early return left the scale at 1, the second
    // run would have saved and put back that 1.
    drawAndLeaveEarly(true);
    drawAndLeaveEarly(false);
    EXPECT_EQ(node->getScaleX(), 1.5f);
    EXPECT_EQ(node->getScaleY(), 0.75f);
}

// The framework's touch switch and its hit test that ignores visibility.
class SwitchLevel : public LevelBase {
  public:
    // A level with nothing but the framework's own parts. A failed openSetUp ends init at once,
    // before closeSetUp.
    bool init() override {
        if (!openSetUp(50, "View1_MainPanel.png")) return false;
        closeSetUp();
        return true;
    }
    std::string className() const override { return "SwitchLevel"; }
    using LevelBase::DisableTouch;
    using LevelBase::EnableTouch;
    using LevelBase::hits;
    using LevelBase::hitsHidden;
};

TEST_F(GameTest, TheLevelSwitchesTouchesOffAndOnAndTestsHiddenNodes) {
    Scene* scene = LevelBase::sceneOf<SwitchLevel>();
    ASSERT_NE(scene, nullptr);
    director->runWithScene(scene);
    frame();
    // init sets no name of its own, so when the lookup by name finds nothing the scene's first
    // child is taken. The cast is unchecked and relies on that child being the level.
    auto* level =
        static_cast<SwitchLevel*>(scene->getChildByName("SwitchLevel") ? scene->getChildByName("SwitchLevel")
                                                                       : scene->getChildren().front());
    // The switch acts on the event dispatcher as a whole, not on single nodes, so each
    // DisableTouch needs an EnableTouch before touches arrive again.
    level->DisableTouch();
    EXPECT_FALSE(level->getEventDispatcher()->isEnabled());
    level->EnableTouch();
    EXPECT_TRUE(level->getEventDispatcher()->isEnabled());

    Sprite* hidden = level->homeButton;
    hidden->setVisible(false);
    Vec2 centre = hidden->getBoundingBox().center();
    // Both tests want the point in the node's box and the opacity equal to the given value. Only
    // hits also wants the node visible, and hitsHidden with 254 still fails because the button's
    // opacity is 255.
    EXPECT_FALSE(SwitchLevel::hits(hidden, centre, 255));
    EXPECT_TRUE(SwitchLevel::hitsHidden(hidden, centre, 255));
    EXPECT_FALSE(SwitchLevel::hitsHidden(hidden, centre, 254));
}

// ---- closed trails, the stepper, panel sprite boxes ----

TEST_F(GestureTest, AClosedTrailMeetsDotOneFirstCountsInOrderAndClosesOnlyWhenAllArePassed) {
    constexpr int kPassed = 254, kCounted = 1, kUntouched = -1;
    std::vector<int> hooked;
    // One call stands for one finger move. traceLoop does the meeting, marking and closing itself
    // and calls the hook with the number of each dot it counts.
    auto move = [&](float x) {
        return paper::traceLoop(dots, probeAt(x), kPassed, kUntouched, kCounted,
                                [&](int k) { hooked.push_back(k); });
    };
    EXPECT_EQ(move(300).counted, 0) << "dot 3 first";
    paper::LoopMove first = move(100);
    EXPECT_TRUE(first.firstMet);
    EXPECT_EQ(first.counted, 0) << "dot 1 starts the trail, it does not close it";
    for (int k = 2; k <= 5; ++k)
        EXPECT_EQ(move(100.0f * static_cast<float>(k)).counted, k);
    EXPECT_EQ(move(500).counted, 0) << "a counted dot counts once";
    paper::LoopMove close = move(100);
    // firstMet is true again here, so it does not tell the start of a trail from its end; the
    // counted value does.
    EXPECT_TRUE(close.firstMet);
    EXPECT_EQ(close.counted, 1) << "back at dot 1 the loop closes";
    EXPECT_EQ(dots[1]->getTag(), kCounted);
    EXPECT_EQ(move(100).counted, 0) << "and closes once";
    // Dot 1 comes last because meeting it at the start does not call the hook.
    EXPECT_EQ(hooked, (std::vector<int>{2, 3, 4, 5, 1}));
}

TEST_F(GestureTest, TheStepperGivesOneStepPerGap) {
    Sprite* timer = Sprite::create("View1_Dot.png");
    layer->addChild(timer);
    int steps = 0;
    for (int i = 0; i < 60; ++i) { // one second of moves
        steps += paper::stepEvery(timer, 0.5f) ? 1 : 0;
        frame();
    }
    // The first call steps at once and the next step comes about 0.5 s later. A third would fall
    // at about 1 s, after the loop's last call. Without a timer there is no step at all.
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(paper::stepEvery(nullptr, 0.5f));
}

TEST_F(GestureTest, PanelBoxesAreNamedLiveOnlyWhenMadeSoAndTakenOnce) {
    const Vec2 positions[3] = {{}, {50, 50}, {50, 200}};
    const char* const icons[3] = {"", "View1_Dot.png", "View1_Dot.png"};
    std::array<Sprite*, 3> boxes{}, iconSprites{};
    paper::PanelBoxesDef def;
    def.positions = positions;
    def.icons = icons;
    paper::addPanelBoxes(layer, def, boxes, iconSprites);
    ASSERT_NE(boxes[2], nullptr);
    EXPECT_EQ(boxes[2]->getName(), "toolBoxes[2]");
    EXPECT_EQ(iconSprites[2]->getName(), "toolIcons[2]");
    // The icon is a child of its box, so it moves with the box and its position is in the box's
    // space.
    EXPECT_EQ(iconSprites[2]->getParent(), boxes[2]);
    EXPECT_FALSE(paper::boxTouched(boxes[1], {50, 50})) << "waiting";
    // A box has to be made live before it takes touches. takeBox ends that by setting opacity 254,
    // which is how a spent box is told from a live one.
    paper::makeBoxLive(boxes[1], iconSprites[1]);
    EXPECT_TRUE(paper::boxTouched(boxes[1], {50, 50}));
    EXPECT_FALSE(paper::boxTouched(boxes[1], {50, 200})) << "another box's point";
    EXPECT_GT(iconSprites[1]->getNumberOfRunningActions(), 0) << "the icon pulses";
    paper::takeBox(boxes[1], iconSprites[1]);
    EXPECT_FALSE(paper::boxTouched(boxes[1], {50, 50}));
    EXPECT_EQ(boxes[1]->getOpacity(), 254);
    EXPECT_EQ(iconSprites[1]->getNumberOfRunningActions(), 0);
}

// ---- sprite tool boxes and carried pieces ----

TEST_F(GestureTest, AWholeBoxFitsOnTouchingACentreSquareOnlyWithItsCentre) {
    // 100 x 100 boxes; the target spans x 450..550, y 250..350.
    Sprite* target = paper::addSprite(
        layer, {.picture = "View1_MainPanelBox.png", .name = "target", .position = {500, 300}});
    Sprite* piece = paper::addSprite(layer, {.picture = "View1_MainPanelBox.png", .name = "piece"});
    struct Case {
        Vec2 at;
        bool whole, square;
    };
    // The square starts at the piece's centre and runs 70 points right and up. At (590, 300) the
    // piece's box begins at x 540 and overlaps the target, but the square begins at 590, past the
    // edge at 550. At (385, 185) the box ends at (435, 235), short of the target, while the square
    // reaches (455, 255) and overlaps its corner by 5 points.
    const Case cases[] = {
        {{620, 300}, false, false}, // apart
        {{590, 300}, true, false},  // boxes overlap, the centre is right of the target
        {{540, 300}, true, true},   // the centre square reaches back onto it
        {{400, 200}, true, true},   // corners touch: edges count
        {{385, 185}, false, true},  // the square reaches up and right, past the piece's own box
    };
    for (const Case& c : cases) {
        piece->setPosition(c.at);
        EXPECT_EQ(paper::wholeBoxMeets(piece, target), c.whole) << c.at.x << "," << c.at.y;
        EXPECT_EQ(paper::centreSquareMeets(piece, 70, target), c.square) << c.at.x << "," << c.at.y;
    }
    // The piece still stands at the last case's place, so the square's origin equals the piece's
    // position.
    EXPECT_EQ(paper::centreSquare(piece, 70).origin, Vec2(385, 185));
    EXPECT_FALSE(paper::wholeBoxMeets(nullptr, target));

    // The piece is placed at the finger plus the offset, (300, 200) + (0, 50), and raised to the
    // given z order.
    paper::carryPiece(piece, {300, 200}, {0, 50}, 10);
    EXPECT_EQ(piece->getPosition(), Vec2(300, 250));
    EXPECT_EQ(piece->getLocalZOrder(), 10);
}

TEST_F(GestureTest, ALiveBoxPulsesItsIconAndASpentOneStopsItAtItsOwnSize) {
    Sprite* box =
        paper::addSprite(layer, {.picture = "View1_MainPanelBox.png", .name = "box", .opacity = 254});
    Sprite* icon = paper::addSprite(box, {.picture = "View1_Dot.png", .name = "icon"});
    paper::makeBoxLive(box, icon);
    EXPECT_EQ(box->getOpacity(), 255);
    EXPECT_GT(icon->getNumberOfRunningActions(), 0);
    // The pulse needs time to change the scale. Without this the icon would still be at 1 and the
    // last check would prove nothing about takeBox.
    runFor(0.1f);
    EXPECT_LT(icon->getScale(), 1.0f);
    paper::takeBox(box, icon);
    EXPECT_EQ(box->getOpacity(), 254);
    EXPECT_EQ(icon->getNumberOfRunningActions(), 0);
    // Stopping the action alone would freeze the icon at its shrunken size, so takeBox also has to
    // put the scale back.
    EXPECT_FLOAT_EQ(icon->getScale(), 1.0f);
}

} // namespace

namespace {

// A trail with one live dot: only the live one counts, wherever else the probe is.
TEST_F(GestureTest, OnlyTheLiveDotIsMetAndTheHintFindsIt) {
    // Opacity alone marks the live dot, so at 254 a spent dot and one whose turn has not come look
    // the same to these helpers.
    for (int k = 1; k <= 5; ++k)
        dots[k]->setOpacity(254);
    EXPECT_EQ(paper::firstLiveDot(dots, 255), 0);
    EXPECT_EQ(paper::liveDotMet(dots, probeAt(300), 255), 0) << "no dot is live";
    dots[3]->setOpacity(255);
    // firstLiveDot needs no probe, which lets a hint find the dot to point at. liveDotMet also
    // wants the probe on that dot.
    EXPECT_EQ(paper::firstLiveDot(dots, 255), 3);
    EXPECT_EQ(paper::liveDotMet(dots, probeAt(200), 255), 0) << "a spent dot";
    EXPECT_EQ(paper::liveDotMet(dots, probeAt(400), 255), 0) << "a dot not yet live";
    EXPECT_EQ(paper::liveDotMet(dots, probeAt(300), 255), 3);
}

} // namespace
