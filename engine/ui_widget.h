#pragma once
// The base of the touchable widgets (buttons, scroll lists, page views).
//
// A widget with touch on owns one swallowing one-by-one touch listener registered with
// scene-graph priority on itself, so it hears touches like any other node in drawing order.
// A touch hits the widget when its point lies inside the widget's content rectangle, the
// widget and every ancestor are visible, and no clipping ancestor (a scroll list or page view)
// hides that point. A widget inside a scrolling container tells the container about each
// phase of its touch; once the finger has moved far enough, the container takes the touch
// over and the widget hears CANCELED.

#include "engine/events.h"
#include "engine/node.h"

#include <functional>
#include <string>

namespace engine {

class Widget : public Node {
  public:
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    using TouchCallback = std::function<void(Widget* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Widget* sender)>;

    // A new widget with touch off, anchor (0.5, 0.5), no content.
    static Widget* create();
    Widget();
    ~Widget() override;
    std::string className() const override { return "Widget"; }

    // Registers (on) or disables (off) the widget's touch listener. Switching off in the middle
    // of a press drops the press without a callback.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }

    // Called for every phase of a touch the widget claimed: BEGAN, MOVED while down, then
    // ENDED (lifted inside) or CANCELED (lifted outside, cancelled, or taken by a scroll).
    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    // Called after ENDED.
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

    // True while a claimed touch is down and inside the widget.
    bool isHighlighted() const { return pressed_ && inside_; }
    // The touch's world point (design points of the scene) hits this widget.
    virtual bool hitTest(Vec2 worldPoint) const;
    // The widget and all its ancestors are visible.
    bool isVisibleInTree() const;
    // The point lies inside the visible rectangle of every clipping ancestor.
    bool isInsideClippingParents(Vec2 worldPoint) const;

    // Scrolling containers clip their children to this rectangle (world points) when true.
    virtual bool clipsChildren() const { return false; }
    // The content rectangle in world points (axis-aligned).
    Rect getWorldRect() const;

    // A container's hook: a descendant widget reports a phase of the touch it claimed.
    // The container may call takeTouchFrom(sender) to claim the touch for itself.
    virtual void interceptTouchEvent(TouchEventType phase, Widget* sender, Touch* touch) {}

    void onExit() override;

  protected:
    // The press state changed (pressed and inside, or not): buttons zoom here.
    virtual void onHighlightChanged(bool highlighted) {}
    // Touch handlers of the widget's listener. The base handles press, hit and callbacks.
    virtual bool handleTouchBegan(Touch* touch);
    virtual void handleTouchMoved(Touch* touch);
    virtual void handleTouchEnded(Touch* touch, bool cancelled);
    // Tells the sender it lost its touch to this container: the sender hears CANCELED and
    // forwards the rest of the touch here.
    void takeTouchFrom(Widget* sender);
    // The nearest ancestor widget that scrolls, or null.
    Widget* scrollingParent() const;
    // True for scroll lists and page views (they take touches from their children).
    virtual bool isScrollContainer() const { return false; }
    void emitTouchEvent(TouchEventType type);

  private:
    void setHighlighted(bool pressed, bool inside);
    void handOff();

    Ref<EventListenerTouchOneByOne> listener_;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    bool touchEnabled_ = false;
    bool pressed_ = false;
    bool inside_ = false;
    bool handedOff_ = false; // the touch now belongs to a scrolling parent
};

} // namespace engine
