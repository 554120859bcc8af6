#pragma once
// Input events: touches, keys, their listeners and the dispatcher that delivers them.
//
// A touch listener registered with scene-graph priority on a node hears touches in the order
// the nodes are drawn, front-most first. A one-by-one touch listener claims a touch by
// returning true from onTouchBegan; only claimants hear that touch's moves, end or cancel.

#include "engine/math.h"
#include "engine/object.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Node;

// Engine key codes. The back key is Escape or Backspace on the desktop, the back button on
// Android.
namespace KeyCode {
constexpr int BACK = 6;
}
constexpr int kKeyBack = KeyCode::BACK;

// One finger on the screen. Locations are design points (origin bottom-left, y up); the
// "InView" variants are view pixels (origin top-left, y down).
class Touch {
  public:
    Touch(int id, Vec2 location, Vec2 locationInView);

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    // Movement since the previous location, in design points.
    Vec2 getDelta() const { return location_ - previous_; }
    Vec2 getLocationInView() const { return locationInView_; }
    Vec2 getPreviousLocationInView() const { return previousInView_; }
    Vec2 getStartLocationInView() const { return startInView_; }

    // Moves the touch to a new location; the old one becomes the previous location.
    void moveTo(Vec2 location, Vec2 locationInView);

  private:
    int id_;
    Vec2 location_, previous_, start_;
    Vec2 locationInView_, previousInView_, startInView_;
};

class Event {
  public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;

    Type getType() const { return type_; }
    // Listeners after the current one do not hear this event.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }

  private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
  public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    explicit EventTouch(EventCode code) : Event(Type::Touch), code_(code) {}
    EventCode getEventCode() const { return code_; }

  private:
    EventCode code_;
};

class EventKeyboard : public Event {
  public:
    EventKeyboard(int keyCode, bool pressed) : Event(Type::Keyboard), keyCode_(keyCode), pressed_(pressed) {}
    int getKeyCode() const { return keyCode_; }
    bool isPressed() const { return pressed_; }

  private:
    int keyCode_;
    bool pressed_;
};

// Base of the listeners. The dispatcher holds a reference to each registered listener.
class EventListener : public Object {
  public:
    enum class Type { TouchOneByOne, Keyboard };

    Type getType() const { return type_; }
    // A disabled listener is skipped; disabling it mid-touch drops its claim on that touch.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Paused by the dispatcher while its node is off the running scene or paused on request.
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }
    // The node whose drawing order sets the priority, or null for a fixed priority.
    Node* getSceneGraphNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

  protected:
    explicit EventListener(Type type) : type_(type) {}

  private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long order_ = 0; // registration sequence, breaks ties on one node
};

class EventListenerTouchOneByOne : public EventListener {
  public:
    // A new listener held by the autorelease pool until it is registered.
    static EventListenerTouchOneByOne* create();
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

    // A swallowing listener that claims a touch hides that touch from every listener after it.
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

  private:
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create();
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}

    std::function<void(int keyCode, Event*)> onKeyPressed;
    std::function<void(int keyCode, Event*)> onKeyReleased;
};

// Delivers touches and keys to the registered listeners, owned by the director.
//
// Order: fixed priorities below 0 (lowest first), then scene-graph listeners front-most node
// first (the reverse of drawing order; several listeners on one node in registration order),
// then fixed priorities 0 and above (lowest first). A scene-graph listener hears events only
// while its node is in the running scene and the listener is neither paused nor disabled.
// Registering or removing listeners from inside a callback is safe: a listener added there
// first hears the next event; one removed there is not called again, even for this event.
class EventDispatcher {
  public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Registers listener on node (retains it). A listener can be registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // Unregisters and lets go of listener; it is never called again.
    void removeEventListener(EventListener* listener);
    // Unregisters every listener of target (and of its subtree when recursive). The node's
    // destructor calls this, so a freed node's listener is never called.
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // Off: no touch or key reaches anyone (fade transitions, screens leaving).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Delivers one touch phase. location is in design points, locationInView in view pixels.
    // A begin for a touch id that is still down ends the old touch first; a move, end or cancel
    // of an unknown id is ignored.
    void dispatchTouch(EventTouch::EventCode phase, Vec2 location, Vec2 locationInView, int touchId = 0);
    // Sends onTouchCancelled to every listener that holds a claim and forgets all touches
    // (the running scene is about to change).
    void cancelAllTouches();
    // The touch with that id while it is down, else null.
    const Touch* getActiveTouch(int touchId = 0) const;

    void dispatchKeyPressed(int keyCode);
    void dispatchKeyReleased(int keyCode);

    size_t getListenerCount() const;

  private:
    struct ActiveTouch;

    void addListener(EventListener* listener);
    std::vector<Ref<EventListener>> listenersInOrder(EventListener::Type type);
    bool canReceive(const EventListener* listener) const;
    void forEachTarget(Node* target, bool recursive, const std::function<void(EventListener*)>& fn);
    void unregister(EventListener* listener);
    void compact();
    void deliverToClaimants(ActiveTouch& touch, EventTouch::EventCode phase);
    void cancelClaims(ActiveTouch& touch);
    void dispatchKey(int keyCode, bool pressed);

    std::vector<Ref<EventListener>> listeners_;
    std::vector<std::shared_ptr<ActiveTouch>> touches_;
    // Snapshots of claimant lists, one buffer per nesting level of delivery (a handler may
    // dispatch again), kept from touch to touch so moves allocate nothing.
    std::vector<std::vector<Ref<EventListener>>> claimantScratch_;
    size_t deliveryDepth_ = 0;
    bool enabled_ = true;
    unsigned long nextOrder_ = 1;
};

} // namespace engine
