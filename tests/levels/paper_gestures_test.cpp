// The shared paper gestures: swipes, dots in order, the glue stroke and its throttle, the
// button lists and node tables, the scale guard and the framework's touch switch.

#include "levels/level_base.h"
#include "levels/paper_gestures.h"
#include "tests/game_fixture.h"

#include <array>

namespace {

using namespace engine;
using gametest::GameTest;

TEST(Swipe, FiresStrictlyPastTheThresholdInItsDirectionOnly) {
    struct Case {
        paper::Swipe direction;
        Vec2 now;
        bool fires;
    };
    const Vec2 start{100, 100};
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

TEST(Swipe, AnArmFiresOnceAndStaysArmedUntilItDoes) {
    paper::SwipeArm arm;
    EXPECT_FALSE(arm.fire({0, 0}, paper::Swipe::Left, 5)) << "never armed";
    arm.arm({200, 50});
    EXPECT_FALSE(arm.fire({198, 50}, paper::Swipe::Left, 5));
    EXPECT_TRUE(arm.armed) << "a short move keeps the press armed";
    EXPECT_TRUE(arm.fire({190, 50}, paper::Swipe::Left, 5));
    EXPECT_FALSE(arm.fire({100, 50}, paper::Swipe::Left, 5)) << "a spent arm does not fire twice";
}

class GestureTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        layer = Layer::create();
        Scene* scene = Scene::create();
        scene->addChild(layer);
        director->runWithScene(scene);
        frame();
        for (int k = 1; k <= 5; ++k) {
            dots[k] = paper::addSprite(layer, {.picture = "View1_Dot.png", .name = "dots", .index = k,
                                               .position = {100.0f * static_cast<float>(k), 100}});
            dots[k]->setTag(-1);
        }
    }
    Rect probeAt(float x) const { return Rect(x - 5, 95, 10, 10); }
    Layer* layer = nullptr;
    std::array<Sprite*, 6> dots{};
};

TEST_F(GestureTest, DotsCountOnlyInOrderAndTheLoopClosesOnDotOne) {
    constexpr int kPassed = 254, kCounted = 1, kUntouched = -1;
    EXPECT_EQ(paper::nextDot(dots, probeAt(300), kPassed, kUntouched), 0) << "dot 3 before dot 1 and 2";
    EXPECT_TRUE(paper::meetFirstDot(dots, probeAt(100), kPassed));
    EXPECT_EQ(paper::nextDot(dots, probeAt(300), kPassed, kUntouched), 0) << "dot 3 before dot 2";
    ASSERT_EQ(paper::nextDot(dots, probeAt(200), kPassed, kUntouched), 2);
    paper::passDot(dots[2], kCounted, kPassed);
    EXPECT_EQ(paper::nextDot(dots, probeAt(200), kPassed, kUntouched), 0) << "a counted dot counts once";
    for (int k = 3; k <= 5; ++k) {
        ASSERT_EQ(paper::nextDot(dots, probeAt(100.0f * static_cast<float>(k)), kPassed, kUntouched), k);
        paper::passDot(dots[k], kCounted, kPassed);
    }
    EXPECT_EQ(paper::nextDot(dots, probeAt(100), kPassed, kUntouched), 0) << "no loop unless asked";
    EXPECT_EQ(paper::nextDot(dots, probeAt(100), kPassed, kUntouched, true), 1);

    paper::resetDots(dots, 255, kUntouched);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(dots[k]->getOpacity(), 255);
        EXPECT_EQ(dots[k]->getTag(), kUntouched);
    }
}

TEST_F(GestureTest, GlueSpotsCountOnceTheSoundIsThrottledAndThePassEndsAtItsCount) {
    auto* audio = AudioEngine::getInstance();
    size_t before = audio->records().size();
    Sprite* timer = Sprite::create("View1_Dot.png");
    layer->addChild(timer);
    paper::GlueSpots pass{.spots = dots, .finishAt = 3};
    int count = 0;
    // One probe over dots 1 and 2: both count in one move, one sound.
    EXPECT_FALSE(paper::countGlueSpots(pass, Rect(95, 95, 110, 10), count, timer, nullptr));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(dots[1]->getOpacity(), 254);
    EXPECT_FALSE(paper::countGlueSpots(pass, Rect(95, 95, 110, 10), count, timer, nullptr));
    EXPECT_EQ(count, 2) << "glued spots do not count again";
    EXPECT_EQ(audio->records().size() - before, 1u);
    // Within 0.52 s the next spot is silent; it ends the pass before dot 4 is looked at.
    EXPECT_TRUE(paper::countGlueSpots(pass, Rect(295, 95, 110, 10), count, timer, nullptr));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(dots[4]->getOpacity(), 255);
    EXPECT_EQ(audio->records().size() - before, 1u);
    for (int i = 0; i < 40; ++i) frame();  // past the 0.52 s gap
    EXPECT_TRUE(paper::playThrottled(timer, paper::kGlueSound, paper::kGlueSoundGap));
    EXPECT_EQ(audio->records().back().file, "cream put.mp3");
}

TEST_F(GestureTest, TheGlueBrushErasesTheDryLookAlongTheStroke) {
    RenderTexture* canvas = paper::addCanvas(layer, "canvas", 0);
    ASSERT_NE(canvas, nullptr);
    canvas->beginWithClear(1, 1, 1, 1);
    canvas->end();
    Ref<Sprite> brush = paper::makeGlueBrush("View1_Dot.png", 2.0f, {0.5f, 0.5f});
    EXPECT_EQ(brush->getBlendFunc(), BlendFunc::erase());
    paper::stampAlong({canvas, brush.get(), {}}, {300, 300}, {400, 300});
    EXPECT_EQ(canvas->readPixelPremultiplied(350, 300).a, 0) << "on the stroke";
    EXPECT_EQ(canvas->readPixelPremultiplied(350, 450).a, 255) << "far from it";
}

TEST_F(GestureTest, AButtonListNamesTagsAndWiresItsButtons) {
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
    EXPECT_FALSE(buttons[1]->isTouchEnabled());
    paper::enableTool(buttons[1]);
    EXPECT_TRUE(buttons[1]->isTouchEnabled());
    EXPECT_EQ(buttons[1]->getNumberOfRunningActions(), 1) << "a live tool pulses";
    paper::takeTool(buttons[1]);
    EXPECT_FALSE(buttons[1]->isTouchEnabled());
    EXPECT_EQ(buttons[1]->getNumberOfRunningActions(), 0);

    std::array<Button*, 3> colourBoxes{}, colours{};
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
    node->setScale(1.5f, 0.75f);
    auto drawAndLeaveEarly = [&](bool early) {
        ScopedScale unscaled(node.get(), 1.0f);
        EXPECT_EQ(node->getScaleX(), 1.0f);
        if (early) return;
        EXPECT_EQ(node->getScaleY(), 1.0f);
    };
    drawAndLeaveEarly(true);
    drawAndLeaveEarly(false);
    EXPECT_EQ(node->getScaleX(), 1.5f);
    EXPECT_EQ(node->getScaleY(), 0.75f);
}

// The framework's touch switch and its hit test that ignores visibility.
class SwitchLevel : public LevelBase {
public:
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
    auto* level = static_cast<SwitchLevel*>(scene->getChildByName("SwitchLevel") ? scene->getChildByName("SwitchLevel")
                                                                                 : scene->getChildren().front());
    level->DisableTouch();
    EXPECT_FALSE(level->getEventDispatcher()->isEnabled());
    level->EnableTouch();
    EXPECT_TRUE(level->getEventDispatcher()->isEnabled());

    Sprite* hidden = level->homeButton;
    hidden->setVisible(false);
    Vec2 centre = hidden->getBoundingBox().center();
    EXPECT_FALSE(SwitchLevel::hits(hidden, centre, 255));
    EXPECT_TRUE(SwitchLevel::hitsHidden(hidden, centre, 255));
    EXPECT_FALSE(SwitchLevel::hitsHidden(hidden, centre, 254));
}

// ---- tool boxes drawn as sprites on a panel ----

TEST_F(GestureTest, PanelBoxesStartWithOneLiveAndAreTakenAndEnabled) {
    Sprite* panel = Sprite::create("View3_Panel.png");
    layer->addChild(panel);
    const Vec2 positions[] = {{}, {69, 321}, {69, 205}};
    const char* const icons[] = {"", "View7_Thumb1.png", "View5_PTool3.png"};
    std::array<Sprite*, 3> boxes{}, iconSprites{};
    paper::addPanelBoxes(panel, {.positions = positions, .iconPictures = icons}, boxes, iconSprites);
    ASSERT_NE(boxes[2], nullptr);
    EXPECT_EQ(boxes[1]->getName(), "toolBoxes[1]");
    EXPECT_EQ(iconSprites[2]->getName(), "toolIcons[2]");
    EXPECT_EQ(iconSprites[2]->getParent(), boxes[2]);
    EXPECT_EQ(boxes[1]->getOpacity(), 255);
    EXPECT_EQ(boxes[2]->getOpacity(), 254);
    EXPECT_GT(iconSprites[1]->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(iconSprites[2]->getNumberOfRunningActions(), 0u);

    // Only a live box answers, in the panel's own space.
    EXPECT_EQ(paper::panelBoxAt(boxes, {69, 321}), 1);
    EXPECT_EQ(paper::panelBoxAt(boxes, {69, 205}), 0);
    EXPECT_EQ(paper::panelBoxAt(boxes, {300, 321}), 0);

    for (int i = 0; i < 7; ++i) frame(); // mid-pulse
    paper::takePanelBox(boxes[1], iconSprites[1]);
    EXPECT_EQ(boxes[1]->getOpacity(), 254);
    EXPECT_EQ(iconSprites[1]->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(iconSprites[1]->getScaleX(), 1.0f) << "the icon is back at its size";
    EXPECT_EQ(paper::panelBoxAt(boxes, {69, 321}), 0);

    paper::enablePanelBox(boxes[2], iconSprites[2]);
    EXPECT_EQ(paper::panelBoxAt(boxes, {69, 205}), 2);
    EXPECT_GT(iconSprites[2]->getNumberOfRunningActions(), 0u);
}

} // namespace
