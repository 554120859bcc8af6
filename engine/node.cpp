/*
 * Keeps the node tree: ownership, drawing order, transforms and the passage into and out of the
 * running state. A parent holds one retain on each child, taken in insertChild and given back on
 * removal or destruction, while parent_ is a plain back pointer. Geometry setters only mark the
 * local transform dirty; getNodeToParentTransform rebuilds it on demand and visit multiplies it
 * down the tree. Actions, timers and listeners live in the Director's managers under the node's
 * address: onEnter resumes them, onExit pauses them, and cleanup drops actions and timers.
 */
#include "engine/node.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/scene.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
// One counter for all nodes; it orders siblings of equal z. It is a plain global without locking,
// so tree changes belong on one thread.
unsigned nextOrderOfArrival = 1;

float cosDegrees(float degrees) {
    // Exact values at the quarter turns, so a node turned edge-on has no width at all.
    float m = std::fmod(std::fabs(degrees), 360.f);
    // Cosine ignores sign and whole turns, so -90 and 450 also land here. std::cos would give a
    // tiny non-zero number, since pi is rounded.
    if (m == 90.f || m == 270.f) return 0.f;
    if (m == 180.f) return -1.f;
    if (m == 0.f) return 1.f;
    return std::cos(degrees * kPi / 180.f);
}
} // namespace

Node* Node::create() {
    return autoreleased<Node>();
}

Node::Node() = default;

Node::~Node() {
    for (Node* child : children_) {
        // Someone else may still hold the child, so its back pointer is cleared before the
        // reference is given up.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // The managers know this node by address, so its entries must go before the memory does.
    // Without a Director there is nothing to remove.
    if (Director* director = Director::peekInstance()) {
        director->getActionManager().removeAllActionsFromTarget(this);
        director->getScheduler().unscheduleAllForTarget(this);
        director->getEventDispatcher().removeEventListenersForTarget(this);
    }
}

// ---- tree ----

void Node::addChild(Node* child) {
    // Keeps the z the child already has. A null child gets a dummy 0 here and is ignored further
    // down.
    addChild(child, child ? child->localZ_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->tag_ : -1);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this) return;
    // A child is never moved silently between parents; take it out of the old one first.
    if (child->parent_) {
        return;
    }
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    // Unlike the overload with a tag, this one leaves the child's tag as it is.
    if (!child || child == this || child->parent_) return;
    child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    child->retain();
    child->parent_ = this;
    child->localZ_ = z;
    child->orderOfArrival_ = nextOrderOfArrival++;
    children_.push_back(child);
    childrenSorted_ = false;
    // Comes last, so onEnter sees a fully linked child. Under a parent that is not running, the
    // child waits for the parent's own onEnter.
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool doCleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Exit and cleanup run while the child is still linked, so they can reach its parent.
    if (child->running_) child->onExit();
    if (doCleanup) child->cleanup();
    child->parent_ = nullptr;
    // Searched again because onExit or cleanup may have changed the list, which would make the
    // earlier iterator invalid.
    children_.erase(std::find(children_.begin(), children_.end(), child));
    // May free the child, so nothing touches it afterwards.
    child->release();
}

void Node::removeAllChildren(bool doCleanup) {
    std::vector<Node*> old;
    // The list is emptied first, so hooks that add or remove children do not disturb the loop.
    old.swap(children_);
    for (Node* child : old) {
        if (child->running_) child->onExit();
        if (doCleanup) child->cleanup();
        child->parent_ = nullptr;
        child->release();
    }
}

void Node::removeFromParent(bool doCleanup) {
    if (parent_) parent_->removeChild(this, doCleanup);
}

void Node::removeChildByTag(int tag, bool doCleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, doCleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

// Depth first: a child's whole subtree is searched before its next sibling. The node itself is not
// tested, and the first match wins.
Node* Node::findDescendant(const std::string& name) const {
    for (Node* child : children_) {
        if (child->name_ == name) return child;
        if (Node* found = child->findDescendant(name)) return found;
    }
    return nullptr;
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZ_ = localZOrder;
    // A fresh number puts the child after its siblings of equal z, even when its z does not
    // change.
    child->orderOfArrival_ = nextOrderOfArrival++;
    childrenSorted_ = false;
}

// Goes through the parent so that its list is marked unsorted. Without a parent the value is
// stored, and addChild(child) uses it later.
void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZ_ = z;
}

void Node::sortChildren() {
    if (childrenSorted_) return;
    // Lower z comes first, then earlier arrival: (z 0, arrival 5), (z 0, arrival 3), (z -1,
    // arrival 9) sorts to arrivals 9, 3, 5.
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenSorted_ = true;
}

// ---- geometry ----

void Node::setPosition(Vec2 p) {
    position_ = p;
    transformDirty_ = true;
}
void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    transformDirty_ = true;
}
void Node::setContentSize(Size s) {
    // Size affects the transform because the anchor offset in points depends on it.
    contentSize_ = s;
    transformDirty_ = true;
}
void Node::setScale(float s) {
    scaleX_ = scaleY_ = s;
    transformDirty_ = true;
}
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}
void Node::setScaleX(float s) {
    scaleX_ = s;
    transformDirty_ = true;
}
void Node::setScaleY(float s) {
    scaleY_ = s;
    transformDirty_ = true;
}
void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}
void Node::setTurnX(float degrees) {
    turnX_ = degrees;
    transformDirty_ = true;
}
void Node::setTurnY(float degrees) {
    turnY_ = degrees;
    transformDirty_ = true;
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
}

Affine Node::getNodeToParentTransform() const {
    // Kept until the node moves, turns, scales or changes its anchor or size: most nodes stay
    // put from frame to frame.
    if (!transformDirty_) return localTransform_;
    Vec2 anchorPoints = getAnchorPointInPoints();
    // When the anchor is ignored, adding it here cancels the final shift, so the lower-left corner
    // sits at position_ while scaling and turning still pivot on the anchor. A 100 by 100 node at
    // (0, 0) with a centre anchor gets base (50, 50); at scale 2 its corner lands at (-50, -50).
    Vec2 base = ignoreAnchor_ ? position_ + anchorPoints : position_;
    // A turn out of the plane is drawn as a narrowing: turnY_ of 60 halves the width and 90 makes
    // it 0.
    float sx = scaleX_ * cosDegrees(turnY_);
    float sy = scaleY_ * cosDegrees(turnX_);
    Affine t = Affine::translation(base.x, base.y);
    if (rotation_ != 0) t = t * Affine::rotationClockwise(rotation_);
    // Read from right to left: move the anchor to the origin, scale, rotate, then move to base.
    // Another order would pivot on the wrong point.
    localTransform_ = t * Affine::scaling(sx, sy) * Affine::translation(-anchorPoints.x, -anchorPoints.y);
    transformDirty_ = false;
    return localTransform_;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Each ancestor multiplies on the left, because its transform acts after those below it.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    // The box is in the parent's space, not the world's, and covers this node's content size
    // without its children.
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Added paused when the node is not running; onEnter resumes it.
    Director::getInstance()->getActionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    Director::getInstance()->getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action) Director::getInstance()->getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager().getNumberOfRunningActionsInTarget(this);
}

// ---- timers ----

void Node::schedule(TimerCallback callback, float interval, int repeat, float delay, const std::string& key) {
    Scheduler& scheduler = Director::getInstance()->getScheduler();
    scheduler.schedule(std::move(callback), this, interval, repeat, delay, key);
    // Pauses the target as a whole, so the timer starts to count only once the node enters.
    if (!running_) scheduler.pauseTarget(this);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler().unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler().isScheduled(key, this);
}

// Shares the key space with schedule(), so other timers on a node must not use this key.
static const char* const kUpdateKey = "__update";

void Node::scheduleUpdate() {
    schedule([this](float dt) { update(dt); }, kUpdateKey);
}

void Node::unscheduleUpdate() {
    unschedule(kUpdateKey);
}

// ---- lifecycle ----

void Node::onEnter() {
    // Set before anything else, so actions and timers that children start on this node while
    // entering are not left paused.
    running_ = true;
    Director* director = Director::getInstance();
    director->getActionManager().resumeTarget(this);
    director->getScheduler().resumeTarget(this);
    director->getEventDispatcher().resumeEventListenersForTarget(this, false);
    // Copy: onEnter of a child may change the list.
    std::vector<Node*> kids = children_;
    // The references keep the copied pointers valid if one child's onEnter removes another.
    for (Node* child : kids)
        child->retain();
    for (Node* child : kids) {
        // An earlier sibling may have removed this child or already made it enter, so both are
        // checked at the time of the call.
        if (child->parent_ == this && !child->running_) child->onEnter();
        child->release();
    }
}

void Node::onExit() {
    std::vector<Node*> kids = children_;
    for (Node* child : kids)
        child->retain();
    // Children leave before their parent pauses, and running_ stays true until the end, the
    // reverse of onEnter.
    for (Node* child : kids) {
        if (child->running_) child->onExit();
        child->release();
    }
    Director* director = Director::getInstance();
    // Paused, not removed, so a node taken out without cleanup carries on when it is added again.
    director->getActionManager().pauseTarget(this);
    director->getScheduler().pauseTarget(this);
    director->getEventDispatcher().pauseEventListenersForTarget(this, false);
    running_ = false;
}

// Covers the whole subtree but leaves event listeners in place; the destructor removes those.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : children_)
        child->cleanup();
}

void Node::releasePictures() {
    if (Node* part = drawnPart()) part->releasePictures();
    for (Node* child : children_)
        child->releasePictures();
}

void Node::letGoPictureNames(std::vector<std::string>& names) const {
    if (const Node* part = drawnPart()) part->letGoPictureNames(names);
    for (const Node* child : children_)
        child->letGoPictureNames(names);
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    // The topmost ancestor need not be a Scene; a detached tree gives null.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

EventDispatcher* Node::getEventDispatcher() const {
    return &Director::getInstance()->getEventDispatcher();
}

// ---- drawing ----

void Node::visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) {
    // Returns before the children are reached, so a hidden node hides its whole subtree.
    if (!visible_) return;
    Affine transform = parentTransform * getNodeToParentTransform();
    // Opacities multiply: 51 under a parent at 0.5 gives 0.2 * 0.5 = 0.1.
    float displayed = (opacity_ / 255.f) * parentOpacity;
    // Without cascading, children start again from 1 and so ignore the ancestors' opacity as well
    // as this node's.
    float childOpacity = cascadeOpacity_ ? displayed : 1.f;
    // The split below needs sorted children: those with negative z are drawn behind this node, and
    // the loop stops at the first z of 0 or more.
    sortChildren();
    size_t i = 0;
    // Hold the children: drawing code must not free them, but a subclass might reparent.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i)
        children_[i]->visit(renderer, transform, childOpacity);
    draw(renderer, transform, displayed);
    // Continues from the same index, so children with z 0 and above are drawn over this node.
    for (; i < children_.size(); ++i)
        children_[i]->visit(renderer, transform, childOpacity);
}

} // namespace engine
