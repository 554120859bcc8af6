// The node tree: transforms and bounding boxes under anchor, scale, rotation, paper turns and
// nested parents; child order by z and arrival; ownership by the tree; and the fade
// transition's input blocking and release of the outgoing scene; timers and the paused loop.

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/transition.h"
#include "watched.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr float kStep = 1.f / 60;

void expectNear(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what << " x";
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what << " y";
}

void expectNear(const Rect& got, const Rect& want, const std::string& what) {
    expectNear(got.origin, want.origin, what + " origin");
    EXPECT_NEAR(got.size.width, want.size.width, 1e-3f) << what << " width";
    EXPECT_NEAR(got.size.height, want.size.height, 1e-3f) << what << " height";
}

// ---------------------------------------------------------------- transforms

struct TransformCase {
    std::string name;
    std::function<void(Node*)> set; // applied to a 100 x 50 node centred on (200, 100)
    Vec2 corner;                    // where the node's content point (0, 0) lands in the parent
    Rect box;                       // the bounding box in the parent
};

class NodeTransform : public ::testing::TestWithParam<TransformCase> {};

TEST_P(NodeTransform, CornerAndBoundingBoxLandWhereExpected) {
    const TransformCase& c = GetParam();
    Node* node = Node::create();
    node->setContentSize({100, 50});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(200, 100);
    c.set(node);
    expectNear(node->getNodeToParentTransform().apply({0, 0}), c.corner, c.name + " corner");
    expectNear(node->getBoundingBox(), c.box, c.name + " box");
    // Every transform here is invertible: parent to node undoes node to parent.
    expectNear(node->getParentToNodeTransform().apply(c.corner), {0, 0}, c.name + " inverse");
    AutoreleasePool::drain();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTransform,
    ::testing::Values(
        TransformCase{"plain", [](Node*) {}, {150, 75}, {150, 75, 100, 50}},
        TransformCase{"scale per axis", [](Node* n) { n->setScale(2, 3); }, {100, 25}, {100, 25, 200, 150}},
        // Clockwise: the bottom-left corner (-50, -25 from the anchor) goes to (-25, +50).
        TransformCase{"rotation 90", [](Node* n) { n->setRotation(90); }, {175, 150}, {175, 50, 50, 100}},
        TransformCase{"turn about Y by 60", [](Node* n) { n->setTurnY(60); }, {175, 75}, {175, 75, 50, 50}},
        TransformCase{
            "turn about X by 60", [](Node* n) { n->setTurnX(60); }, {150, 87.5f}, {150, 87.5f, 100, 25}},
        // Turned over about Y: the sheet is mirrored, its left edge now on the right.
        TransformCase{
            "turn about Y by 180", [](Node* n) { n->setTurnY(180); }, {250, 75}, {150, 75, 100, 50}},
        TransformCase{"anchor at the corner",
                      [](Node* n) {
                          n->setAnchorPoint({0, 0});
                      },
                      {200, 100},
                      {200, 100, 100, 50}},
        TransformCase{"placed by the corner, scaled about the anchor",
                      [](Node* n) {
                          n->setIgnoreAnchorPointForPosition(true);
                          n->setScale(2);
                      },
                      {150, 75},
                      {150, 75, 200, 100}}),
    [](const ::testing::TestParamInfo<TransformCase>& param) {
        std::string name = param.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(NodeTree, NestedParentsComposeAndConvertBothWays) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create(); // fills the 1136 x 640 design area, scales about its centre
    layer->setScale(0.5f);
    scene->addChild(layer);
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setRotation(90);
    layer->addChild(parent);
    Node* child = Node::create();
    child->setContentSize({10, 10});
    child->setPosition(20, 0);
    parent->addChild(child);

    // The layer's corner moves towards its centre; (100, 100) in the layer is (334, 210).
    expectNear(layer->convertToWorldSpace({0, 0}), {284, 160}, "layer corner");
    // The child's origin: 20 along the parent's x, which the clockwise quarter turn points down.
    Vec2 world = child->convertToWorldSpace({0, 0});
    expectNear(world, {284 + 0.5f * 100, 160 + 0.5f * (100 - 20)}, "child origin");
    expectNear(child->convertToNodeSpace(world), {0, 0}, "back to the child");
    expectNear(parent->convertToNodeSpace(world), {20, 0}, "into the parent");
    AutoreleasePool::drain();
}

// ---------------------------------------------------------------- order and identity

std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> out;
    for (const Node* child : parent->getChildren())
        out.push_back(child->getName());
    return out;
}

TEST(NodeTree, ChildrenDrawByZThenArrivalAndReorderOnRequest) {
    Node* root = Node::create();
    for (auto [name, z] : std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", -1}, {"c", 1}, {"d", 0}}) {
        Node* n = Node::create();
        root->addChild(n, z, name);
    }
    root->sortChildren();
    EXPECT_EQ(names(root), (std::vector<std::string>{"b", "d", "a", "c"}));

    root->getChildByName("a")->setLocalZOrder(5);
    root->reorderChild(root->getChildByName("b"), 2);
    root->sortChildren();
    EXPECT_EQ(names(root), (std::vector<std::string>{"d", "c", "b", "a"}));

    Node* tagged = Node::create();
    root->addChild(tagged, 0, 7);
    EXPECT_EQ(root->getChildByTag(7), tagged);
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    AutoreleasePool::drain();
}

TEST(NodeTree, FindDescendantSearchesDepthFirst) {
    Node* root = Node::create();
    Node* branch = Node::create();
    branch->setName("branch");
    root->addChild(branch);
    Node* leaf = Node::create();
    leaf->setName("leaf");
    branch->addChild(leaf);
    EXPECT_EQ(root->findDescendant("leaf"), leaf);
    EXPECT_EQ(root->findDescendant("branch"), branch);
    EXPECT_EQ(root->findDescendant("none"), nullptr);
    EXPECT_EQ(root->getChildByName("leaf"), nullptr) << "only direct children";
    AutoreleasePool::drain();
}

// ---------------------------------------------------------------- ownership

using WatchedNode = testing_support::Watched<Node>;

WatchedNode* watched(bool* destroyed) {
    return autoreleased<WatchedNode>(destroyed);
}

TEST(NodeTree, ANodeLivesWhileInTheTreeOrHeld) {
    bool freed = false, heldFreed = false, loneFreed = false;
    Node* root = Node::create();
    root->retain();
    WatchedNode* inTree = watched(&freed);
    root->addChild(inTree);
    WatchedNode* held = watched(&heldFreed);
    held->retain();
    root->addChild(held);
    watched(&loneFreed); // made and dropped: gone at the end of the frame
    AutoreleasePool::drain();
    EXPECT_FALSE(freed);
    EXPECT_TRUE(loneFreed);

    root->removeAllChildren();
    EXPECT_TRUE(freed) << "no one holds it once it leaves the tree";
    EXPECT_FALSE(heldFreed) << "a field that retained it keeps it";
    held->release();
    EXPECT_TRUE(heldFreed);
    root->release();
}

// ---------------------------------------------------------------- fade transition

using WatchedScene = testing_support::Watched<Scene>;

TEST(NodeTree, FadeBlocksInputUntilItEndsThenReleasesTheOldScene) {
    Director* director = Director::getInstance();
    bool oldFreed = false;
    auto* old = autoreleased<WatchedScene>(&oldFreed);
    director->runWithScene(old);
    director->mainLoop(kStep);
    EXPECT_TRUE(director->getEventDispatcher().isEnabled());

    Scene* next = Scene::create();
    director->replaceScene(TransitionFade::create(0.5f, next));
    int frames = 0;
    director->mainLoop(kStep);
    while (director->isTransitioning() && frames < 120) {
        EXPECT_FALSE(director->getEventDispatcher().isEnabled()) << "frame " << frames;
        director->mainLoop(kStep);
        ++frames;
    }
    EXPECT_NEAR(frames, 30, 2) << "half a second at 60 frames a second";
    director->mainLoop(kStep);
    EXPECT_EQ(director->getRunningScene(), next);
    EXPECT_TRUE(director->getEventDispatcher().isEnabled());
    EXPECT_TRUE(oldFreed) << "the outgoing scene is released once the fade ends";
    Director::destroyInstance();
}

// A fade to a scene made later makes it when it is ready, at the latest half way (before it
// is seen), never in the frame that asked for it; a fade cut short makes it at once.
TEST(NodeTree, AFadeToASceneMadeLaterMakesItWhenReadyOrHalfWayAndEntersIt) {
    Director* director = Director::getInstance();
    director->runWithScene(Scene::create());
    director->mainLoop(kStep);
    struct Case {
        const char* what;
        int readyFrom; // the frame isReady first answers true (-1: never)
        int madeAt;    // the frame the scene is made in
    };
    const Case cases[] = {
        // Never ready: half way, in the frame after the one the old scene's pictures went in.
        {"ready at once", 0, 1},
        {"ready after ten frames", 10, 10},
        {"never ready", -1, 31}};
    for (const Case& c : cases) {
        int frame = 0, madeAt = -1;
        Scene* made = nullptr;
        director->replaceScene(TransitionFade::createMadeLater(
            1.0f,
            [&] {
                madeAt = frame;
                made = Scene::create();
                return made;
            },
            [&] { return c.readyFrom >= 0 && frame >= c.readyFrom; }));
        EXPECT_EQ(madeAt, -1) << c.what << ": not made when asked for";
        for (frame = 1; frame <= 62 && (director->isTransitioning() || frame == 1); ++frame) {
            director->mainLoop(kStep);
            if (made && madeAt == frame) {
                EXPECT_TRUE(made->isRunning()) << c.what << ": entered once made";
            }
        }
        EXPECT_NEAR(madeAt, c.madeAt, 1) << c.what;
        director->mainLoop(kStep);
        EXPECT_EQ(director->getRunningScene(), made) << c.what;
    }

    // Cut short by another scene change before it was made: made then, and replaced.
    bool madeLate = false;
    director->replaceScene(TransitionFade::createMadeLater(
        1.0f,
        [&] {
            madeLate = true;
            return Scene::create();
        },
        [] { return false; }));
    director->mainLoop(kStep);
    Scene* last = Scene::create();
    director->replaceScene(last);
    director->mainLoop(kStep);
    EXPECT_TRUE(madeLate);
    EXPECT_EQ(director->getRunningScene(), last);
    Director::destroyInstance();
}

// ---------------------------------------------------------------- timers and pause

TEST(NodeTree, TimersFireOnTheirFramesAndPauseStopsThemWithTheActions) {
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    Node* node = Node::create();
    scene->addChild(node);
    int everyFrame = 0, onceAt = -1, frame = 0;
    node->schedule([&](float) { ++everyFrame; }, "tick");
    node->scheduleOnce([&](float) { onceAt = frame; }, 0.5f, "once");
    node->runAction(MoveBy::create(1.0f, {60, 0}));
    for (frame = 1; frame <= 30; ++frame)
        director->mainLoop(kStep);
    EXPECT_EQ(everyFrame, 30);
    EXPECT_EQ(onceAt, 30) << "half a second is the 30th frame";
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3f);

    // Paused (the app in the background, an ad on screen): nothing moves and nothing fires.
    director->pause();
    for (int i = 0; i < 60; ++i)
        director->mainLoop(kStep);
    EXPECT_EQ(everyFrame, 30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3f);
    director->resume();
    director->mainLoop(kStep);
    EXPECT_EQ(everyFrame, 31);
    EXPECT_NEAR(node->getPositionX(), 31, 1e-3f);

    node->unschedule("tick");
    director->mainLoop(kStep);
    EXPECT_EQ(everyFrame, 31);
    EXPECT_FALSE(node->isScheduled("once")) << "a one-shot timer is gone after it fired";
    Director::destroyInstance();
}

} // namespace
} // namespace engine
