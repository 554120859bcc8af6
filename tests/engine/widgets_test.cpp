// Widgets: button touch types and zoom, page view scrolling and swipes, scroll list, menus,
// and the clipping and partial drawing of lists and bars.

#include "gfx_fixture.h"

#include "engine/director.h"
#include "engine/events.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/ui_button.h"
#include "engine/ui_loading_bar.h"
#include "engine/ui_page_view.h"
#include "engine/ui_scroll_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Button;
using engine::Director;
using engine::Menu;
using engine::MenuItem;
using engine::MenuItemToggle;
using engine::Node;
using engine::PageView;
using engine::ScrollView;
using engine::Size;
using engine::Vec2;
using engine::Widget;
using Phase = engine::EventTouch::EventCode;
using Type = Widget::TouchEventType;

constexpr float kFrame = 1.f / 60;

// A running scene with a root layer; touches go through the director's event dispatcher in
// design points, frames advance by the fixed step.
class WidgetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        Director::getInstance()->runWithScene(scene);
        engine::AutoreleasePool::drain();
    }
    void TearDown() override { Director::destroyInstance(); }

    engine::EventDispatcher& dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    void touch(Phase phase, Vec2 at) { dispatcher().dispatchTouch(phase, at, {at.x, 640 - at.y}); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            Director::getInstance()->mainLoop(kFrame);
    }
    // A finger drag like the automation's: begin, moves of at most `step` points, one frame
    // after each phase, end.
    void drag(Vec2 from, Vec2 to, float step = 4) {
        touch(Phase::BEGAN, from);
        frames(1);
        const int moves = std::max(1, static_cast<int>(std::ceil((to - from).length() / step)));
        for (int i = 1; i <= moves; ++i) {
            touch(Phase::MOVED, from + (to - from) * (static_cast<float>(i) / moves));
            frames(1);
        }
        touch(Phase::ENDED, to);
        frames(1);
    }

    // An empty button (no picture) of the given size that records its touch events.
    Button* makeButton(Node* parent, Vec2 position, Size size = {100, 50}) {
        Button* button = Button::create();
        button->setContentSize(size);
        button->setPosition(position);
        button->addTouchEventListener([this](Widget*, Type type) { events.push_back(type); });
        button->addClickEventListener([this](Widget*) { ++clicks; });
        parent->addChild(button);
        return button;
    }

    // A listener behind everything that records whether a touch fell through to it.
    void listenBehind() {
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++fellThrough;
            return false;
        };
        dispatcher().addEventListenerWithFixedPriority(listener, 1);
    }

    engine::Scene* scene = nullptr;
    engine::Layer* layer = nullptr;
    std::vector<Type> events;
    int clicks = 0;
    int fellThrough = 0;
};

TEST_F(WidgetsTest, ButtonReportsTouchTypesInOrderAndClicksOnlyWhenLiftedInside) {
    struct Case {
        const char* what;
        Vec2 moveTo, endAt;
        bool cancel;
        std::vector<Type> expected;
        int clicks;
    };
    const std::vector<Case> cases = {
        {"lifted inside", {210, 205}, {210, 205}, false, {Type::BEGAN, Type::MOVED, Type::ENDED}, 1},
        {"lifted outside", {400, 400}, {400, 400}, false, {Type::BEGAN, Type::MOVED, Type::CANCELED}, 0},
        {"out and back in", {400, 400}, {200, 200}, false, {Type::BEGAN, Type::MOVED, Type::ENDED}, 1},
        {"cancelled by the system",
         {205, 200},
         {205, 200},
         true,
         {Type::BEGAN, Type::MOVED, Type::CANCELED},
         0},
    };
    Button* button = makeButton(layer, {200, 200});
    EXPECT_EQ(button->className(), "Button");
    EXPECT_EQ(static_cast<int>(Type::ENDED), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        clicks = 0;
        touch(Phase::BEGAN, {200, 200});
        touch(Phase::MOVED, c.moveTo);
        if (c.cancel)
            dispatcher().cancelAllTouches();
        else
            touch(Phase::ENDED, c.endAt);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(button->isHighlighted());
    }
}

TEST_F(WidgetsTest, PressZoomsFromTheRestingScaleWhileTheFingerIsInside) {
    struct Case {
        float delta;
        bool pressedAction;
        float pressedScale; // the button rests at scale 2
    };
    const std::vector<Case> cases = {
        {-0.025f, true, 2 * 0.975f}, {0, true, 2}, {0.2f, true, 2 * 1.2f}, {0.2f, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        Button* button = makeButton(layer, {300, 300});
        button->setScale(2);
        button->setZoomScale(c.delta);
        button->setPressedActionEnabled(c.pressedAction);
        touch(Phase::BEGAN, {300, 300});
        EXPECT_FLOAT_EQ(button->getScaleX(), c.pressedScale);
        EXPECT_FLOAT_EQ(button->getScaleY(), c.pressedScale);
        // Near the edge of the resting box: still inside, so a shrunken button keeps its press.
        touch(Phase::MOVED, {300 + 99, 300});
        EXPECT_TRUE(button->isHighlighted());
        touch(Phase::MOVED, {600, 300}); // out: claimed but not zoomed
        EXPECT_FALSE(button->isHighlighted());
        EXPECT_FLOAT_EQ(button->getScaleX(), 2);
        touch(Phase::MOVED, {300, 300}); // back in: zoomed again
        EXPECT_FLOAT_EQ(button->getScaleX(), c.pressedScale);
        touch(Phase::ENDED, {300, 300});
        EXPECT_FLOAT_EQ(button->getScaleX(), 2);
        layer->removeChild(button);
    }
}

TEST_F(WidgetsTest, TouchSwitchedOffOrHiddenButtonLetsTheTouchThrough) {
    listenBehind();
    Node* holder = Node::create();
    layer->addChild(holder);
    Button* button = makeButton(holder, {200, 200});
    auto tap = [&] {
        touch(Phase::BEGAN, {200, 200});
        touch(Phase::ENDED, {200, 200});
    };

    button->setTouchEnabled(false);
    tap();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(fellThrough, 1);

    button->setTouchEnabled(true);
    holder->setVisible(false); // a hidden ancestor hides the button from touches
    tap();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(fellThrough, 2);

    holder->setVisible(true);
    tap();
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
    EXPECT_EQ(fellThrough, 2); // the button swallowed it

    // Switching touch off in the middle of a press drops the press at once.
    events.clear();
    button->setZoomScale(0.5f);
    touch(Phase::BEGAN, {200, 200});
    button->setTouchEnabled(false);
    EXPECT_FLOAT_EQ(button->getScale(), 1);
    touch(Phase::ENDED, {200, 200});
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN}));
}

// The level selection's page view: ten 200 x 100 pictures on pages of 1494 x 334, 100 apart.
class PageViewTest : public WidgetsTest {
  protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        pages = PageView::create();
        pages->setContentSize({1494, 334});
        pages->setPosition({-178, 118});
        pages->setItemsMargin(100);
        pages->setScrollBarEnabled(false);
        for (int i = 0; i < 10; ++i) {
            Button* button = Button::create();
            button->setContentSize({200, 100});
            button->setTag(i);
            button->addTouchEventListener([this](Widget* sender, Type type) {
                if (sender->getTag() == 0) events.push_back(type);
            });
            button->addClickEventListener([this](Widget*) { ++clicks; });
            pages->addPage(button);
        }
        pages->addEventListener([this](Node*, PageView::EventType type) {
            (type == PageView::EventType::CONTENT_MOVED ? moved : turned)++;
        });
        layer->addChild(pages);
        moved = turned = 0;
    }
    float offset() const { return pages->getInnerContainerPosition().x; }

    PageView* pages = nullptr;
    int moved = 0, turned = 0;
    static constexpr float kPitch = 1494 + 100;
    static constexpr Vec2 kCentre{-178 + 747, 118 + 167}; // the window's centre on screen
};

TEST_F(PageViewTest, PagesSitCentredInTheirSlotsAndTheFirstIsShown) {
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(pages->getInnerContainerSize(), Size(10 * 1494 + 9 * 100, 334));
    EXPECT_EQ(pages->getPage(3)->getBoundingBox().center(), Vec2(3 * kPitch + 747, 167));
    EXPECT_EQ(pages->getAnchorPoint(), Vec2(0, 0));
}

TEST_F(PageViewTest, ProgrammaticScrollMovesOnTheFrameClockAndReportsEveryMove) {
    pages->scrollToPage(9, 0);
    EXPECT_EQ(pages->getCurrentPageIndex(), 9);
    EXPECT_FLOAT_EQ(offset(), -9 * kPitch);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(turned, 1);

    moved = turned = 0;
    pages->scrollToPage(0, 1.0f);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0); // the page being scrolled to
    float last = offset();
    for (int frame = 1; frame < 60; ++frame) {
        frames(1);
        EXPECT_GT(offset(), last) << "frame " << frame;
        last = offset();
    }
    EXPECT_LT(offset(), 0);
    EXPECT_EQ(moved, 59);
    EXPECT_EQ(turned, 0);
    frames(1); // 60 frames of 1/60 s make exactly one second
    EXPECT_FLOAT_EQ(offset(), 0);
    EXPECT_EQ(moved, 60);
    EXPECT_EQ(turned, 1);
    frames(5);
    EXPECT_EQ(moved, 60);

    // Indices outside the pages are clamped.
    pages->scrollToPage(42, 0);
    EXPECT_EQ(pages->getCurrentPageIndex(), 9);
    pages->scrollToLeft(0, false);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(offset(), 0);
}

TEST_F(PageViewTest, SwipeStartedOnAPictureScrollsAndSnapsToAPage) {
    struct Case {
        const char* what;
        float dx;   // finger travel, negative = to the left
        float step; // points per frame
        int page;   // page settled on, starting from page 0
    };
    const std::vector<Case> cases = {
        {"short slow swipe snaps back", -40, 2, 0},
        {"long swipe turns to the next page", -100, 4, 1},
        {"short fast flick turns the page", -30, 30, 1},
        {"swipe towards before the first page stays", 100, 4, 0},
        {"drag over most of a page lands on the nearest", -1000, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pages->setCurrentPageIndex(0);
        events.clear();
        clicks = moved = 0;
        drag(kCentre, kCentre + Vec2(c.dx, 0), c.step);
        // The picture hears its press cancelled once the finger has moved; it never clicks.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.front(), Type::BEGAN);
        EXPECT_EQ(events.back(), Type::CANCELED);
        EXPECT_EQ(clicks, 0);
        EXPECT_GE(moved, 2);
        EXPECT_EQ(pages->getCurrentPageIndex(), c.page);
        frames(30);
        EXPECT_FALSE(pages->isAutoScrolling());
        EXPECT_FLOAT_EQ(offset(), -c.page * kPitch);
        EXPECT_EQ(pages->getCurrentPageIndex(), c.page);
    }

    // A finger that moves less than the drag threshold still taps the picture.
    pages->setCurrentPageIndex(0);
    events.clear();
    moved = 0;
    drag(kCentre, kCentre + Vec2(-5, 0), 1);
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::MOVED, Type::MOVED, Type::MOVED, Type::MOVED,
                                         Type::MOVED, Type::ENDED}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(moved, 0);
}

TEST_F(PageViewTest, HiddenNeighbourPagesCannotBeTouched) {
    listenBehind();
    pages->setContentSize({300, 200}); // page 1's picture now lies right of the window
    pages->setPosition({0, 0});
    const Vec2 page1 = pages->getPage(1)->convertToWorldSpace({100, 50});
    ASSERT_GT(page1.x, 300);
    touch(Phase::BEGAN, page1);
    touch(Phase::ENDED, page1);
    EXPECT_EQ(fellThrough, 1);
    EXPECT_EQ(clicks, 0);
}

// The tool list of a level: a window of 160 x 460 on content of 200 x 570, boxes 115 apart.
class ScrollListTest : public WidgetsTest {
  protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        list = ScrollView::create();
        list->setContentSize({160, 460});
        list->setInnerContainerSize({200, 570});
        list->setDirection(ScrollView::Direction::VERTICAL);
        list->setBounceEnabled(true);
        list->setScrollBarEnabled(false);
        list->setPosition({100, 30});
        layer->addChild(list);
        box = makeButton(list->getInnerContainer(), {67, 280}, {100, 100});
        box->setZoomScale(0);
    }
    float y() const { return list->getInnerContainerPosition().y; }

    ScrollView* list = nullptr;
    Button* box = nullptr;
};

TEST_F(ScrollListTest, ScrollsToEitherEndOverTheGivenTime) {
    EXPECT_FLOAT_EQ(y(), -110); // the top shows first
    list->scrollToBottom(1.0f, false);
    frames(30);
    EXPECT_NEAR(y(), -55, 1e-3); // constant speed without attenuation
    frames(30);
    EXPECT_FLOAT_EQ(y(), 0);
    EXPECT_FALSE(list->isAutoScrolling());

    list->scrollToTop(0.5f, true);
    frames(15);
    EXPECT_LT(y(), -55); // attenuated: more than half the way at half the time
    frames(15);
    EXPECT_FLOAT_EQ(y(), -110);
    list->jumpToBottom();
    EXPECT_FLOAT_EQ(y(), 0);
}

TEST_F(ScrollListTest, DragOnABoxScrollsTheListAndBouncesBackFromTheEnd) {
    const Vec2 boxOnScreen = box->convertToWorldSpace({50, 50});
    // Up by 60 points: the content goes up, but only 110 points of it are hidden below, so
    // drag on for 150: 110 in range plus half of the 40 past the end.
    drag(boxOnScreen, boxOnScreen + Vec2(0, 150));
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::MOVED, Type::MOVED, Type::CANCELED}));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(list->isAutoScrolling());
    EXPECT_GT(y(), 0);
    frames(18); // kScrollBounceBackTime
    EXPECT_FLOAT_EQ(y(), 0);

    // Without bounce the content stops at the end.
    list->setBounceEnabled(false);
    list->jumpToTop();
    drag(box->convertToWorldSpace({50, 50}), box->convertToWorldSpace({50, 50}) + Vec2(0, 300));
    EXPECT_FLOAT_EQ(y(), 0);
    EXPECT_FALSE(list->isAutoScrolling());

    // A sideways drag over a vertical list is no scroll: the box keeps its press.
    list->jumpToTop();
    events.clear();
    const Vec2 start = box->convertToWorldSpace({20, 50});
    drag(start, start + Vec2(40, 0));
    EXPECT_EQ(events.back(), Type::ENDED);
    EXPECT_FLOAT_EQ(y(), -110);
}

TEST_F(WidgetsTest, MenuRunsTheItemCallbackOnReleaseOverTheItem) {
    listenBehind();
    int calls = 0;
    MenuItem* item = MenuItem::create([&](Node*) { ++calls; });
    item->setContentSize({100, 60});
    item->setPosition(400, 300);
    Menu* menu = Menu::create(item);
    layer->addChild(menu);
    EXPECT_EQ(menu->getPosition(), Vec2(0, 0));

    struct Case {
        const char* what;
        std::function<void()> prepare;
        Vec2 endAt;
        int calls, fellThrough;
    };
    const std::vector<Case> cases = {
        {"tap", [] {}, {400, 300}, 1, 0},
        {"released off the item", [] {}, {700, 300}, 0, 0},
        {"menu disabled", [&] { menu->setEnabled(false); }, {400, 300}, 0, 1},
        {"item disabled", [&] { item->setEnabled(false); }, {400, 300}, 0, 1},
        {"item moved by an action-like change", [&] { item->setPosition(100, 100); }, {100, 100}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu->setEnabled(true);
        item->setEnabled(true);
        item->setPosition(400, 300);
        calls = fellThrough = 0;
        c.prepare();
        const Vec2 start = item->getPosition();
        touch(Phase::BEGAN, start);
        touch(Phase::MOVED, c.endAt);
        touch(Phase::ENDED, c.endAt);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(fellThrough, c.fellThrough);
    }
}

TEST_F(WidgetsTest, ToggleAdvancesItsIndexBeforeTheCallbackAndShowsThatItem) {
    MenuItem* on = MenuItem::create();
    on->setContentSize({80, 80});
    MenuItem* off = MenuItem::create();
    off->setContentSize({80, 80});
    std::vector<unsigned> seen;
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [&](Node* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        {on, off});
    toggle->setPosition(749, 71);
    layer->addChild(Menu::create(toggle));

    toggle->setSelectedIndex(1);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(toggle->getSelectedItem(), off);
    EXPECT_EQ(off->getParent(), toggle);
    EXPECT_EQ(on->getParent(), nullptr);
    toggle->setSelectedIndex(7); // outside the items: ignored
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);

    for (int i = 0; i < 2; ++i) {
        touch(Phase::BEGAN, {749, 71});
        touch(Phase::ENDED, {749, 71});
    }
    EXPECT_EQ(seen, (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(off->getParent(), toggle);
}

// ---- drawing ----

using gfxtest::GfxTest;
using gfxtest::kClear;
using gfxtest::kRed;

using WidgetsDrawTest = GfxTest;

TEST_F(WidgetsDrawTest, ListClipsChildrenAndBarsAndButtonsDrawTheirPicture) {
    writeSolidPicture("red.png", 40, 40, kRed); // 20 x 20 points

    // A 10 x 10 window at (5, 5) onto a red square that is larger than it.
    ScrollView* list = ScrollView::create();
    list->setContentSize({10, 10});
    list->setPosition({5, 5});
    engine::Sprite* square = engine::Sprite::create("red.png");
    square->setPosition(10, 0);
    list->addChild(square);
    engine::RenderTexture* clipped = drawToTarget(list, 32, 32);
    EXPECT_EQ(pixel(clipped, 8, 8), kRed);
    EXPECT_EQ(pixel(clipped, 17, 8), kClear);
    EXPECT_EQ(pixel(clipped, 8, 17), kClear);

    // A bar at 25 % shows the left quarter of its picture: 5 of its 20 points.
    engine::LoadingBar* bar = engine::LoadingBar::create("red.png", 25);
    bar->setAnchorPoint({0, 0});
    EXPECT_EQ(bar->getContentSize(), Size(20, 20));
    engine::RenderTexture* quarter = drawToTarget(bar, 32, 32);
    EXPECT_EQ(pixel(quarter, 2, 10), kRed);
    EXPECT_EQ(pixel(quarter, 7, 10), kClear);
    bar->setPercent(250); // clamped to full
    EXPECT_FLOAT_EQ(bar->getPercent(), 100);
    EXPECT_EQ(pixel(drawToTarget(bar, 32, 32), 18, 10), kRed);

    // A button coloured black draws its picture black; a missing picture shows the placeholder.
    Button* button = Button::create("red.png");
    EXPECT_EQ(button->getContentSize(), Size(20, 20));
    EXPECT_EQ(button->pictureName(), "red.png");
    button->setPosition(16, 16);
    button->setColor(engine::Color3B::black());
    EXPECT_EQ(pixel(drawToTarget(button, 32, 32), 16, 16), (gfxtest::Rgba{0, 0, 0, 255}));
    Button* missing = Button::create("missing.png");
    EXPECT_EQ(missing->getContentSize(), Size(96, 96)) << "still a target for a finger";
    missing->setPosition(16, 16);
    EXPECT_EQ(pixel(drawToTarget(missing, 32, 32), 16, 16).a, 255);
}

} // namespace
