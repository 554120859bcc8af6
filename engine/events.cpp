/*
 * Routes touches and key events to registered listeners in a set order: negative fixed priorities,
 * then listeners bound to nodes of the running scene from front to back, then the other fixed
 * priorities. The start of a touch is offered along that order, and the listeners that return true
 * claim it; its later phases go to those claimants alone, and only while the scene it began in is
 * still running. Keys have no claims and are offered along the order again for each press and
 * release. Callbacks may add or remove listeners because dispatching walks copies holding
 * references, while removal first marks a listener and then compacts the list.
 */
#include "engine/events.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace engine {

// ---- Touch ----

Touch::Touch(int id, Vec2 location, Vec2 locationInView)
    : id_(id), location_(location), previous_(location), start_(location), locationInView_(locationInView),
      previousInView_(locationInView), startInView_(locationInView) {}

// The start position never changes, and previous is simply the last reported position. A finger
// reported at x 100, then 110, then lifted at 110 ends with previous equal to location, so its
// final step is zero.
void Touch::moveTo(Vec2 location, Vec2 locationInView) {
    previous_ = location_;
    previousInView_ = locationInView_;
    location_ = location;
    locationInView_ = locationInView;
}

// ---- listeners ----

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    // The result belongs to the autorelease pool, which the director drains at the end of a frame;
    // register or retain it before then.
    return autoreleased<EventListenerTouchOneByOne>();
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return autoreleased<EventListenerKeyboard>();
}

// ---- dispatcher ----

// A finger that is down: where it is, the scene it went down in (compared, never used) and
// the listeners that claimed it, in the order they claimed it.
struct EventDispatcher::ActiveTouch {
    Touch touch;
    const Scene* scene = nullptr;
    // These references keep a listener that is removed in mid-touch a valid object until a
    // delivery drops it or the touch record goes.
    std::vector<Ref<EventListener>> claimants;
};

namespace {

// Null until a first scene runs; listeners bound to nodes are then left out of the order, and
// fixed-priority ones still hear.
Scene* runningScene() {
    return Director::getInstance()->getRunningScene();
}

// Numbers the nodes of the subtree in drawing order: children with negative z, the node, then
// the other children (the same walk the renderer does).
void numberInDrawingOrder(Node* node, std::unordered_map<const Node*, int>& order, int& next) {
    // Sorting must come first: the loops below split the children at the first one whose z is not
    // negative. For a node with childless children at z -1, 0 and 2 the numbers are 0 for the
    // first child, 1 for the node, then 2 and 3.
    node->sortChildren();
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawingOrder(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i)
        numberInDrawingOrder(children[i], order, next);
}

void collectSubtree(Node* node, std::unordered_set<const Node*>& nodes) {
    nodes.insert(node);
    for (Node* child : node->getChildren())
        collectSubtree(child, nodes);
}

bool isEndPhase(EventTouch::EventCode phase) {
    return phase == EventTouch::EventCode::ENDED || phase == EventTouch::EventCode::CANCELLED;
}

} // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    // Letting go of listeners can free nodes whose destructors call back in here; by then the
    // lists are already empty.
    std::vector<Ref<EventListener>> dead;
    dead.swap(listeners_);
    touches_.clear();
    // Someone else may still hold a listener, so it must not go on looking registered or pointing
    // at a node.
    for (auto& listener : dead) {
        listener->registered_ = false;
        listener->node_ = nullptr;
    }
}

void EventDispatcher::addListener(EventListener* listener) {
    listener->registered_ = true;
    listener->paused_ = false;
    // Registration order breaks ties, so a listener that is removed and added again goes behind
    // its equals.
    listener->order_ = nextOrder_++;
    // Every dispatch works on a snapshot, so a listener added from a callback first hears
    // the next event.
    listeners_.emplace_back(listener);
}

// The node is not kept alive by this. Its listeners have to be removed before it is freed, because
// ordering and canReceive() go on using the pointer.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        logWarning("events: a scene-graph listener needs a listener and a node");
        return;
    }
    if (listener->registered_) {
        logWarning("events: listener is already registered");
        return;
    }
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    addListener(listener);
}

// The sign decides the side: -1 is heard before the scene's nodes, while 0 and above come after
// them.
void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) {
        logWarning("events: null listener");
        return;
    }
    if (listener->registered_) {
        logWarning("events: listener is already registered");
        return;
    }
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    addListener(listener);
}

// Only marks the listener and leaves the list alone, so it can be called while listeners_ is being
// walked. The entry stays until compact(), and dispatches under way skip it by the flag.
void EventDispatcher::unregister(EventListener* listener) {
    listener->registered_ = false;
    listener->node_ = nullptr;
}

void EventDispatcher::compact() {
    // Unregistered listeners are moved out before they are released: a release may free a
    // node whose destructor calls back into the dispatcher. Dispatches in progress hold
    // their own references, and skip listeners that are no longer registered.
    std::vector<Ref<EventListener>> dead, kept;
    kept.reserve(listeners_.size());
    for (auto& listener : listeners_)
        (listener->registered_ ? kept : dead).push_back(std::move(listener));
    // The list is whole again before anything is released, so a destructor that removes further
    // listeners finds it consistent.
    listeners_.swap(kept);
    dead.clear();
}

// A listener removed while it holds a touch hears neither its end nor its cancellation, as long as
// it stays unregistered.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    unregister(listener);
    compact();
}

// Walks listeners_ itself, so fn may set flags but must not add or remove entries. Fixed-priority
// listeners have no node and are never matched.
void EventDispatcher::forEachTarget(Node* target, bool recursive,
                                    const std::function<void(EventListener*)>& fn) {
    if (!target) return;
    std::unordered_set<const Node*> nodes;
    // The destructor passes a dying node: only its address is compared, its children untouched.
    if (recursive)
        collectSubtree(target, nodes);
    else
        nodes.insert(target);
    for (auto& listener : listeners_)
        if (listener->registered_ && listener->node_ && nodes.count(listener->node_)) fn(listener.get());
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    forEachTarget(target, recursive, [this](EventListener* listener) { unregister(listener); });
    compact();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& listener : listeners_)
        unregister(listener.get());
    compact();
}

// Affects the listeners registered now; one added to the same node later starts unpaused. A
// claimant that is paused when its touch next moves or ends loses that touch, and resuming does
// not give it back.
void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    forEachTarget(target, recursive, [](EventListener* listener) { listener->paused_ = true; });
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    forEachTarget(target, recursive, [](EventListener* listener) { listener->paused_ = false; });
}

// Paused and disabled listeners count too.
size_t EventDispatcher::getListenerCount() const {
    return listeners_.size();
}

// Asked again right before each callback, since an earlier callback in the same dispatch may have
// changed any of these conditions.
bool EventDispatcher::canReceive(const EventListener* listener) const {
    if (!enabled_ || !listener->registered_ || !listener->enabled_ || listener->paused_) return false;
    return !listener->node_ || listener->node_->isRunning();
}

std::vector<Ref<EventListener>> EventDispatcher::listenersInOrder(EventListener::Type type) {
    std::vector<Ref<EventListener>> before, sceneGraph, after;
    bool anySceneGraph = false;
    for (auto& listener : listeners_) {
        if (!listener->registered_ || listener->type_ != type) continue;
        if (listener->node_) {
            sceneGraph.push_back(listener);
            anySceneGraph = true;
        } else {
            (listener->fixedPriority_ < 0 ? before : after).push_back(listener);
        }
    }
    // std::sort does not keep equal elements in place, hence the order_ tie-break. Priorities 5,
    // -2, 1 and -7 give -7, -2 on the early side and 1, 5 on the late side.
    auto byPriority = [](const Ref<EventListener>& a, const Ref<EventListener>& b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->order_ < b->order_;
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(after.begin(), after.end(), byPriority);

    // Numbering walks the whole scene, so it is skipped when no listener of this type is bound to
    // a node.
    if (anySceneGraph) {
        std::unordered_map<const Node*, int> drawOrder;
        if (Scene* scene = runningScene()) {
            int next = 0;
            numberInDrawingOrder(scene, drawOrder, next);
        }
        // Nodes outside the running scene hear nothing.
        std::erase_if(sceneGraph, [&](const Ref<EventListener>& l) { return !drawOrder.count(l->node_); });
        std::sort(sceneGraph.begin(), sceneGraph.end(),
                  [&](const Ref<EventListener>& a, const Ref<EventListener>& b) {
                      int da = drawOrder[a->node_], db = drawOrder[b->node_];
                      if (da != db) return da > db; // drawn last = front-most = first to hear
                      return a->order_ < b->order_;
                  });
    }
    before.insert(before.end(), sceneGraph.begin(), sceneGraph.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// The pointer looks into the live record: it follows later moves and must not be kept once the
// finger is up.
const Touch* EventDispatcher::getActiveTouch(int touchId) const {
    for (auto& active : touches_)
        if (active->touch.getId() == touchId) return &active->touch;
    return nullptr;
}

void EventDispatcher::dispatchTouch(EventTouch::EventCode phase, Vec2 location, Vec2 locationInView,
                                    int touchId) {
    auto found = std::find_if(touches_.begin(), touches_.end(),
                              [&](const auto& active) { return active->touch.getId() == touchId; });

    if (phase == EventTouch::EventCode::BEGAN) {
        if (found != touches_.end()) {
            // The same finger cannot go down twice: lift the old one where it last was.
            const Touch old = (*found)->touch;
            // This erases the old record, so found is stale from here on. The touch was copied
            // because the nested call updates the record it delivers.
            dispatchTouch(EventTouch::EventCode::ENDED, old.getLocation(), old.getLocationInView(), touchId);
        }
        // Shared ownership keeps the record alive through the callbacks below, even if one of them
        // cancels all touches and empties touches_.
        auto active = std::make_shared<ActiveTouch>(
            ActiveTouch{Touch(touchId, location, locationInView), runningScene(), {}});
        touches_.push_back(active);
        // A finger that goes down while dispatching is disabled is tracked but has no claimants,
        // so it stays silent after enabling too.
        if (!enabled_) return;

        EventTouch event(phase);
        for (auto& listener : listenersInOrder(EventListener::Type::TouchOneByOne)) {
            if (!enabled_ || event.isStopped()) break;
            if (!canReceive(listener.get())) continue;
            auto* touchListener = static_cast<EventListenerTouchOneByOne*>(listener.get());
            if (!touchListener->onTouchBegan) continue;
            event.setCurrentTarget(listener->node_);
            bool claimed = touchListener->onTouchBegan(&active->touch, &event);
            // A listener that removed itself in its own callback does not get the claim.
            // Swallowing counts only with a claim: if A declines, B claims, and C claims and
            // swallows, the claimants are B and C, and D behind them is not asked.
            if (claimed && listener->registered_) {
                active->claimants.push_back(listener);
                if (touchListener->isSwallowTouches()) break;
            }
        }
        return;
    }

    // Moves and lifts of a finger without a record are ignored, for instance after
    // cancelAllTouches().
    if (found == touches_.end()) return;
    std::shared_ptr<ActiveTouch> active = *found;
    // Erased before delivery, so handlers already see the finger as up; the local pointer keeps
    // the record alive.
    if (isEndPhase(phase)) touches_.erase(found);
    active->touch.moveTo(location, locationInView);
    if (!enabled_) return;
    if (active->scene != runningScene()) {
        // The scene changed under the finger: the old claimants are done with this touch.
        cancelClaims(*active);
        return;
    }
    deliverToClaimants(*active, phase);
}

void EventDispatcher::deliverToClaimants(ActiveTouch& active, EventTouch::EventCode phase) {
    EventTouch event(phase);
    // One buffer per nesting level: the outer delivery uses index 0, and one started from its
    // handler uses index 1.
    if (claimantScratch_.size() <= deliveryDepth_) claimantScratch_.resize(deliveryDepth_ + 1);
    // Indexed, not referenced: a nested delivery may grow claimantScratch_.
    const size_t depth = deliveryDepth_++;
    claimantScratch_[depth].assign(active.claimants.begin(), active.claimants.end());
    // Restores the depth however the loop is left, a throwing handler included. The buffer is
    // emptied before its level is given back, and keeps its capacity.
    struct Release {
        EventDispatcher& d;
        size_t depth;
        ~Release() {
            d.claimantScratch_[depth].clear();
            --d.deliveryDepth_;
        }
    } release{*this, depth};
    for (size_t i = 0; i < claimantScratch_[depth].size(); ++i) {
        // A reference of its own, so the listener and the handler taken from it below outlive a
        // removal made by the handler.
        Ref<EventListener> listener = claimantScratch_[depth][i];
        if (!enabled_ || event.isStopped()) break;
        if (!canReceive(listener.get())) {
            // Removed, disabled, paused or off the scene: it loses the touch for good.
            std::erase(active.claimants, listener);
            continue;
        }
        auto* touchListener = static_cast<EventListenerTouchOneByOne*>(listener.get());
        // BEGAN never gets here, so whatever is neither MOVED nor ENDED is a cancellation.
        const auto& handler = phase == EventTouch::EventCode::MOVED   ? touchListener->onTouchMoved
                              : phase == EventTouch::EventCode::ENDED ? touchListener->onTouchEnded
                                                                      : touchListener->onTouchCancelled;
        if (!handler) continue;
        event.setCurrentTarget(listener->node_);
        handler(&active.touch, &event);
    }
}

// The claims are taken out first, so a callback that leads to another cancellation cannot have the
// same claimants told twice. Paused listeners are told as well, unlike in deliverToClaimants().
void EventDispatcher::cancelClaims(ActiveTouch& active) {
    std::vector<Ref<EventListener>> claimants;
    claimants.swap(active.claimants);
    EventTouch event(EventTouch::EventCode::CANCELLED);
    for (auto& listener : claimants) {
        if (!enabled_ || event.isStopped()) break;
        // Every claimant still alive hears it, even one whose node has already left the
        // scene: a cancelled touch ends like a lifted finger.
        if (!listener->registered_ || !listener->enabled_) continue;
        auto* touchListener = static_cast<EventListenerTouchOneByOne*>(listener.get());
        if (!touchListener->onTouchCancelled) continue;
        event.setCurrentTarget(listener->node_);
        touchListener->onTouchCancelled(&active.touch, &event);
    }
}

// The director calls this before it swaps scenes, while the old nodes still exist. With the list
// emptied first, later events of these fingers are ignored until they go down again.
void EventDispatcher::cancelAllTouches() {
    std::vector<std::shared_ptr<ActiveTouch>> touches;
    touches.swap(touches_);
    for (auto& active : touches)
        cancelClaims(*active);
}

void EventDispatcher::dispatchKeyPressed(int keyCode) {
    dispatchKey(keyCode, true);
}

void EventDispatcher::dispatchKeyReleased(int keyCode) {
    dispatchKey(keyCode, false);
}

// A release goes to whoever can receive it at that moment, whether or not they heard the press.
// Handling a key does not keep it from the next listener; only stopping the event does.
void EventDispatcher::dispatchKey(int keyCode, bool pressed) {
    if (!enabled_) return;
    EventKeyboard event(keyCode, pressed);
    for (auto& listener : listenersInOrder(EventListener::Type::Keyboard)) {
        if (!enabled_ || event.isStopped()) break;
        if (!canReceive(listener.get())) continue;
        auto* keyListener = static_cast<EventListenerKeyboard*>(listener.get());
        const auto& handler = pressed ? keyListener->onKeyPressed : keyListener->onKeyReleased;
        if (!handler) continue;
        event.setCurrentTarget(listener->node_);
        handler(keyCode, &event);
    }
}

} // namespace engine
