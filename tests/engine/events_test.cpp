/*
 * Feeds made-up touches and key releases through the engine's input path and checks who hears
 * them, in what order, and what happens when listeners, nodes or scenes change halfway. The
 * fixture runs a scene in the shared director, hangs listeners on nodes of that live tree and
 * compares the strings their callbacks write with an expected list. Some tests send touches
 * straight to the dispatcher; others give raw pixels or a key code to a windowless view and follow
 * them through its mapping to the same dispatcher. A press must be ended before the next one
 * counts as a new touch, so the order of the calls in a test is part of what it checks.
 */
#include "engine/director.h"
#include "engine/events.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::Event;
using engine::EventDispatcher;
using engine::EventListenerKeyboard;
using engine::EventListenerTouchOneByOne;
using engine::Node;
using engine::Scene;
using engine::Touch;
using engine::Vec2;
using Phase = engine::EventTouch::EventCode;

// A view without a window: only the frame size matters to the input path. It is not handed
// to the director, which would make a renderer (and need a GL context) for it.
class FakeView : public engine::GLView {
  public:
    FakeView(float width, float height) : frame_(width, height) {}
    engine::Size getFrameSize() const override { return frame_; }
    // Same as the frame size, so no pixel density factor enters the mapping tests.
    engine::Size getDrawableSize() const override { return frame_; }
    void pollEvents() override {}
    void swapBuffers() override {}
    bool isHeadless() const override { return true; }
    void makeCurrent() override {}

  private:
    engine::Size frame_;
};

// A running scene with a root layer, and touch listeners that write what they hear into one
// journal ("b:name", "m:name", "e:name", "c:name").
class EventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = Scene::create();
        layer = engine::Layer::create();
        layer->setName("layer");
        scene->addChild(layer);
        Director::getInstance()->runWithScene(scene);
        // Comes after the scene is handed to the director and the layer attached to the scene;
        // drained earlier, the pool could give up objects that nothing else holds yet.
        engine::AutoreleasePool::drain();
    }
    // The dispatcher is reached through the director, so destroying the singleton keeps one test's
    // listeners and scene out of the next.
    void TearDown() override { Director::destroyInstance(); }

    EventDispatcher& dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    // The returned pointer is borrowed from the parent, which keeps the node in its child list.
    // The name is set here because listen() reads it at registration; a later rename would not
    // show in the journal.
    Node* addNode(Node* parent, const std::string& name, int z = 0) {
        Node* node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        return node;
    }

    // The value of claims is what the begin callback returns, so it decides whether this listener
    // gets the moves and the end. The returned pointer lets a test switch the listener off or
    // remove it later.
    EventListenerTouchOneByOne* listen(Node* node, bool claims, bool swallows = false) {
        auto* listener = EventListenerTouchOneByOne::create();
        // Copied into the callbacks, which never touch the node itself, so they stay valid even
        // when a test frees the node during a touch.
        std::string name = node->getName();
        listener->setSwallowTouches(swallows);
        listener->onTouchBegan = [this, name, claims](Touch*, Event*) {
            journal.push_back("b:" + name);
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { journal.push_back("m:" + name); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { journal.push_back("e:" + name); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { journal.push_back("c:" + name); };
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    // The dispatcher takes the position twice: with y pointing up, and in view coordinates with y
    // pointing down from a height of 640. The default (10, 10) is therefore sent with the view
    // position (10, 630).
    void touch(Phase phase, Vec2 at = {10, 10}) { dispatcher().dispatchTouch(phase, at, {at.x, 640 - at.y}); }

    // Both pointers are borrowed from the director and the tree. Once a test has replaced the
    // scene it must not use them again.
    Scene* scene = nullptr;
    Node* layer = nullptr;
    std::vector<std::string> journal;
};

TEST_F(EventsTest, BeginsReachTheFrontMostNodeFirstThenFixedPrioritiesAroundThem) {
    Node* back = addNode(layer, "back", -1);
    Node* a = addNode(layer, "a", 1);
    Node* b = addNode(layer, "b", 1); // same z as a, added later: drawn over a
    Node* aChild = addNode(a, "aChild");
    Node* top = addNode(layer, "top", 5);
    // All of these refuse the touch, so the begin travels on to the last listener and the journal
    // shows the full order. Registration order differs from the expected one, so the order must
    // come from the tree.
    for (Node* node : {static_cast<Node*>(back), a, b, aChild, top, layer})
        listen(node, false);
    // Two listeners on one node hear in the order they were registered.
    auto* second = EventListenerTouchOneByOne::create();
    second->onTouchBegan = [this](Touch*, Event*) {
        journal.push_back("b:b2");
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(second, b);
    // Registered with 1 before -1 and heard the other way round: the number decides, not the order
    // of registration.
    for (int priority : {1, -1}) {
        auto* fixed = EventListenerTouchOneByOne::create();
        fixed->onTouchBegan = [this, priority](Touch*, Event*) {
            journal.push_back("b:fixed" + std::to_string(priority));
            return false;
        };
        dispatcher().addEventListenerWithFixedPriority(fixed, priority);
    }

    touch(Phase::BEGAN);
    // A negative priority goes before the whole tree and a positive one after it. Inside the tree
    // the order is the reverse of drawing: aChild lies over its parent a, and both lie under b,
    // while back with z -1 is drawn beneath layer and so comes after it.
    EXPECT_EQ(journal, (std::vector<std::string>{"b:fixed-1", "b:top", "b:b", "b:b2", "b:aChild", "b:a",
                                                 "b:layer", "b:back", "b:fixed1"}));

    // Raising a node's z brings it to the front for the next touch.
    journal.clear();
    // Closes the first touch so that the next begin is a new one. It adds nothing to the journal,
    // because every listener refused.
    touch(Phase::ENDED);
    back->setLocalZOrder(10);
    touch(Phase::BEGAN);
    // Stops the test here if the journal is too short, since the next check indexes it. Entry 0 is
    // the fixed listener with priority -1, so the front node is entry 1.
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[1], "b:back");
}

TEST_F(EventsTest, ClaimingDecidesWhoHearsTheRestOfTheTouch) {
    struct Case {
        const char* what;
        // There is no column for the back listener swallowing: no listener lies behind it, so that
        // could not change the result.
        bool frontClaims, frontSwallows, backClaims;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"nobody claims: moves and ends reach no one", false, false, false, {"b:front", "b:back"}},
        {"a refused begin falls through", false, false, true, {"b:front", "b:back", "m:back", "e:back"}},
        {"a claim without swallowing lets the next claim too",
         true,
         false,
         true,
         {"b:front", "b:back", "m:front", "m:back", "e:front", "e:back"}},
        {"a swallowing claim hides the touch from the rest",
         true,
         true,
         true,
         {"b:front", "m:front", "e:front"}},
        {"a swallowing listener that refuses does not swallow",
         false,
         true,
         true,
         {"b:front", "b:back", "m:back", "e:back"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from nothing. Listeners left from the row before would write into the
        // same journal, and the nodes reuse the same names, so their entries could not be told
        // apart.
        dispatcher().removeAllEventListeners();
        layer->removeAllChildren();
        journal.clear();
        listen(addNode(layer, "back", 1), c.backClaims);
        listen(addNode(layer, "front", 2), c.frontClaims, c.frontSwallows);
        touch(Phase::BEGAN);
        touch(Phase::MOVED, {20, 20});
        touch(Phase::ENDED, {20, 20});
        touch(Phase::MOVED, {30, 30}); // after the end: nobody
        EXPECT_EQ(journal, c.expected);
    }
}

TEST_F(EventsTest, TouchCarriesLocationsAndDelta) {
    auto* listener = EventListenerTouchOneByOne::create();
    std::vector<Vec2> deltas;
    Vec2 start, previous;
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    // The callback writes to locals of this test by reference, which holds because every touch is
    // dispatched before the test body ends.
    listener->onTouchMoved = [&](Touch* t, Event*) {
        deltas.push_back(t->getDelta());
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
    };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, layer);
    touch(Phase::BEGAN, {100, 100});
    touch(Phase::MOVED, {104, 97});
    touch(Phase::MOVED, {110, 97});
    // A delta is measured from the previous report and not from the start: (104, 97) - (100, 100)
    // gives (4, -3), then (110, 97) - (104, 97) gives (6, 0). The start stays at the press while
    // the previous location follows one step behind.
    EXPECT_EQ(deltas, (std::vector<Vec2>{{4, -3}, {6, 0}}));
    EXPECT_EQ(start, Vec2(100, 100));
    EXPECT_EQ(previous, Vec2(104, 97));
    // No end was sent, so the touch is still active. The pointer is asserted because the next line
    // reads through it.
    ASSERT_NE(dispatcher().getActiveTouch(), nullptr);
    EXPECT_EQ(dispatcher().getActiveTouch()->getLocationInView(), Vec2(110, 640 - 97));
}

TEST_F(EventsTest, SwitchesTurnListenersAndTheDispatcherOff) {
    // Neither listener swallows, so a touch claimed by front still reaches back; that is how the
    // journal can show one of them going silent while the other carries on.
    auto* front = listen(addNode(layer, "front", 2), true);
    listen(addNode(layer, "back", 1), true);
    int keys = 0;
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyReleased = [&](int, Event*) { ++keys; };
    dispatcher().addEventListenerWithSceneGraphPriority(keyboard, layer);

    // Dispatcher off: no touch and no key reaches anyone, and a finger lifted meanwhile is
    // forgotten rather than left claimed.
    dispatcher().setEnabled(false);
    touch(Phase::BEGAN);
    touch(Phase::MOVED);
    dispatcher().dispatchKeyReleased(engine::kKeyBack);
    touch(Phase::ENDED);
    dispatcher().setEnabled(true);
    // Checked after switching on again, which also shows that events refused while off were not
    // stored and replayed.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(dispatcher().getActiveTouch(), nullptr);

    // A disabled listener is skipped.
    front->setEnabled(false);
    touch(Phase::BEGAN);
    touch(Phase::ENDED);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:back", "e:back"}));

    // Disabled after claiming: it hears nothing more of that touch, even when enabled again.
    journal.clear();
    front->setEnabled(true);
    touch(Phase::BEGAN);
    front->setEnabled(false);
    touch(Phase::MOVED);
    front->setEnabled(true);
    touch(Phase::ENDED);
    // There is no "c:front" entry: disabling drops the claim without a cancel callback. Code that
    // relies on a cancel to clean up does not get one this way.
    EXPECT_EQ(journal, (std::vector<std::string>{"b:front", "b:back", "m:back", "e:back"}));

    // Paused with its parent's subtree, resumed likewise.
    journal.clear();
    dispatcher().pauseEventListenersForTarget(layer, true);
    touch(Phase::BEGAN);
    dispatcher().dispatchKeyReleased(engine::kKeyBack);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(keys, 0);
    // Ends the press made during the pause, so that the begin after resuming is a new touch and
    // not part of one the listeners never heard.
    touch(Phase::ENDED);
    dispatcher().resumeEventListenersForTarget(layer, true);
    touch(Phase::BEGAN);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:front", "b:back"}));
}

// The view is never given a dispatcher, yet its key arrives at the listeners registered with the
// director's. Unlike a touch, a key release has no claim: every listener on the running scene
// hears it, child before parent.
TEST_F(EventsTest, BackKeyReachesEveryKeyboardListenerThroughTheView) {
    FakeView view(1136, 640);
    std::vector<std::string> heard;
    for (Node* node : {addNode(layer, "a"), layer}) {
        auto* keyboard = EventListenerKeyboard::create();
        std::string name = node->getName();
        keyboard->onKeyReleased = [&heard, name](int code, Event*) {
            heard.push_back(name + std::to_string(code));
        };
        dispatcher().addEventListenerWithSceneGraphPriority(keyboard, node);
    }
    // A keyboard listener on a node outside the running scene hears nothing.
    Node* offstage = Node::create();
    // Nothing else holds this node as it has no parent, so the test keeps its own reference until
    // the release at the end.
    offstage->retain();
    auto* stray = EventListenerKeyboard::create();
    stray->onKeyReleased = [&heard](int, Event*) { heard.push_back("offstage"); };
    dispatcher().addEventListenerWithSceneGraphPriority(stray, offstage);

    view.handleKeyReleased(engine::KeyCode::BACK);
    // Each entry is the node's name followed by the code the callback received, so "a6" is node a
    // hearing the code 6 for the back key.
    EXPECT_EQ(heard, (std::vector<std::string>{"a6", "layer6"}));
    offstage->release();
}

TEST(GLViewMapping, ExactFitAtAnOddFrameSize) {
    FakeView view(2340, 1080);
    view.setDesignResolutionSize(1136, 640);
    // Each axis has its own scale, about 2.06 across and 1.6875 down, so the design area fills the
    // frame with no bars and is stretched unevenly.
    EXPECT_FLOAT_EQ(view.getScaleX(), 2340.f / 1136.f);
    EXPECT_FLOAT_EQ(view.getScaleY(), 1080.f / 640.f);
    struct Case {
        Vec2 viewPixels, design;
    };
    const Case cases[] = {
        {{0, 0}, {0, 640}},          // top-left of the view is the top-left of the design area
        {{2340, 1080}, {1136, 0}},   // bottom-right
        {{1170, 540}, {568, 320}},   // centre
        {{234, 108}, {113.6f, 576}}, // a tenth in from the top-left
    };
    // Going to design points divides by the scale and flips y: for (234, 108), x is 234 / 2.0599 =
    // 113.6 and y is 640 - 108 / 1.6875 = 576. Converting back must return the starting pixel; its
    // tolerance is wider because rounding from both conversions adds up at the larger pixel scale.
    for (const Case& c : cases) {
        Vec2 gl = view.convertToGL(c.viewPixels);
        EXPECT_NEAR(gl.x, c.design.x, 1e-3);
        EXPECT_NEAR(gl.y, c.design.y, 1e-3);
        Vec2 back = view.convertToUI(gl);
        EXPECT_NEAR(back.x, c.viewPixels.x, 1e-2);
        EXPECT_NEAR(back.y, c.viewPixels.y, 1e-2);
    }
    // A bad design size is refused and the old mapping stays.
    view.setDesignResolutionSize(0, 640);
    EXPECT_EQ(view.getDesignResolutionSize(), engine::Size(1136, 640));
}

TEST_F(EventsTest, ViewDeliversOneFingerInDesignPoints) {
    FakeView view(2340, 1080);
    view.setDesignResolutionSize(1136, 640);
    std::vector<std::string> heard;
    auto* listener = EventListenerTouchOneByOne::create();
    // Adding 0.5 before the cast rounds to the nearest whole number for coordinates that are not
    // negative, so 1135.9999 is written as 1136 and not as 1135.
    auto record = [&heard](const char* phase, Touch* t) {
        heard.push_back(std::string(phase) + std::to_string(static_cast<int>(t->getLocation().x + 0.5f)) +
                        "," + std::to_string(static_cast<int>(t->getLocation().y + 0.5f)));
    };
    listener->onTouchBegan = [&](Touch* t, Event*) {
        record("b", t);
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) { record("m", t); };
    listener->onTouchEnded = [&](Touch* t, Event*) { record("e", t); };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, layer);

    view.handleTouchMove({100, 100}); // no press yet: ignored
    view.handleTouchEnd({100, 100});
    view.handleTouchBegin({1170, 540});
    view.handleTouchMove({2340, 0});
    view.handleTouchBegin({0, 1080}); // a second press lifts the first finger where it was
    view.handleTouchEnd({0, 1080});
    view.handleTouchEnd({0, 1080}); // already up
    // The press at (1170, 540) maps to 568 and 640 - 320 = 320. The second press first ends the
    // old touch at its last reported place, 1136,640, and only then begins at 0,0, so a listener
    // never sees two fingers down at once.
    EXPECT_EQ(heard, (std::vector<std::string>{"b568,320", "m1136,640", "e1136,640", "b0,0", "e0,0"}));
}

TEST_F(EventsTest, NodesRemovedOrFreedMidTouchAreNotCalledAgain) {
    Node* kept = addNode(layer, "kept", 1);
    Node* removed = addNode(layer, "removed", 2);
    Node* freed = addNode(layer, "freed", 3);
    // All three claim and none swallows, so each one holds the touch when the tree is changed.
    for (Node* node : {kept, removed, freed})
        listen(node, true);
    touch(Phase::BEGAN);
    // Taken before the removal; otherwise this node would be freed like the next one and could not
    // be put back later.
    removed->retain();
    removed->removeFromParent(); // still alive, off the scene
    freed->removeFromParent();   // the tree held the only reference
    touch(Phase::MOVED);
    touch(Phase::ENDED);
    // Leaving the scene ends a claim silently: neither removed node gets a move, an end or a
    // cancel.
    EXPECT_EQ(journal, (std::vector<std::string>{"b:freed", "b:removed", "b:kept", "m:kept", "e:kept"}));

    // Back on the scene it hears new touches again.
    journal.clear();
    // Added back before the test lets go of its reference, so the node is held throughout. Nobody
    // registers its listener again, so the registration outlived the time off the scene.
    layer->addChild(removed, 2);
    removed->release();
    touch(Phase::BEGAN);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:removed", "b:kept"}));
}

TEST_F(EventsTest, ListenersChangedInsideCallbacksTakeEffectSafely) {
    Node* back = addNode(layer, "back", 1);
    Node* front = addNode(layer, "front", 2);
    auto* backListener = listen(back, true);
    auto* frontListener = EventListenerTouchOneByOne::create();
    // Captures by reference because the callback needs backListener and, in the end callback, the
    // listener's own pointer; both locals outlive the dispatches below.
    frontListener->onTouchBegan = [&](Touch*, Event*) {
        journal.push_back("b:front");
        // Removes the listener behind, and adds one that must not hear this same begin.
        dispatcher().removeEventListener(backListener);
        listen(addNode(layer, "late", 0), true);
        return true;
    };
    frontListener->onTouchEnded = [&](Touch*, Event*) {
        journal.push_back("e:front");
        dispatcher().removeEventListener(frontListener); // removing itself mid-callback
    };
    dispatcher().addEventListenerWithSceneGraphPriority(frontListener, front);
    touch(Phase::BEGAN);
    touch(Phase::ENDED);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:front", "e:front"}));
    // Back was removed by the begin and front by its own end, so only late is left. It did not
    // hear the end either, since it had not claimed that touch.
    EXPECT_EQ(dispatcher().getListenerCount(), 1u);

    journal.clear();
    touch(Phase::BEGAN);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:late"}));
}

TEST_F(EventsTest, ReplacedSceneClaimantsHearOneCancelAndNoMore) {
    Node* piece = addNode(layer, "piece", 1);
    piece->retain(); // kept alive past the scene, as a level's field could
    listen(piece, true);
    touch(Phase::BEGAN);

    Scene* next = Scene::create();
    listen(addNode(next, "next"), true);
    Director::getInstance()->replaceScene(next);
    // Runs one frame between the request and the next touch event, so the scene change has been
    // carried out by the time the finger moves.
    Director::getInstance()->mainLoop(1.f / 60);
    touch(Phase::MOVED);
    touch(Phase::ENDED);
    // The cancel comes with the scene change, and the later move and end find no claim. The
    // listener in the new scene stays silent too, because it never heard this touch begin.
    EXPECT_EQ(journal, (std::vector<std::string>{"b:piece", "c:piece"}));

    // The new scene hears the next touch from its begin.
    journal.clear();
    touch(Phase::BEGAN);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:next"}));
    piece->release();
}

TEST_F(EventsTest, CancelAllTouchesCancelsClaimsOnce) {
    listen(addNode(layer, "claimer", 1), true);
    listen(addNode(layer, "bystander", 0), false);
    touch(Phase::BEGAN);
    dispatcher().cancelAllTouches();
    touch(Phase::ENDED);
    // Only the claimer is cancelled; the bystander refused the begin and has nothing to give up.
    // The end that follows finds no touch and adds no entry.
    EXPECT_EQ(journal, (std::vector<std::string>{"b:claimer", "b:bystander", "c:claimer"}));
    EXPECT_EQ(dispatcher().getActiveTouch(), nullptr);
}

} // namespace
