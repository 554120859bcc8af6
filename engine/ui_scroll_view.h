#pragma once
// A scroll list: a window (the content size) onto a larger inner container that the finger
// drags and that scrolls on request over a time.
//
// Placed by its lower-left corner (anchor (0, 0)). Children added to the scroll view go into
// the inner container, whose origin is its lower-left corner; at first the top of the
// content shows. What lies outside the window is clipped when drawn and cannot be touched.
// A drag that starts on a child widget becomes a scroll once it has moved kScrollDragThreshold
// points along the scrolling axis; the child then hears CANCELED. Scrolling runs on the frame
// clock, so fixed-step runs are exact.

#include "engine/ui_widget.h"

namespace engine {

// How far a finger moves along the scrolling axis before a press becomes a drag, in points.
constexpr float kScrollDragThreshold = 8.f;
// Past an end, the content follows the finger at this fraction of its movement.
constexpr float kScrollOverscrollResistance = 0.5f;
// Time in seconds to settle back from an overscroll to the nearest end.
constexpr float kScrollBounceBackTime = 0.3f;

class ScrollView : public Widget {
  public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };

    // A vertical scroll view with touch on, bounce off, clipping on.
    static ScrollView* create();
    ScrollView();
    std::string className() const override { return "ScrollView"; }

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    // The visible window.
    void setContentSize(Size size) override;
    // The scrolling content; never smaller than the window on either axis.
    void setInnerContainerSize(Size size);
    Size getInnerContainerSize() const;
    Node* getInnerContainer() const { return inner_.get(); }
    // Position of the inner container's lower-left corner in the view: (0, 0) shows its
    // bottom-left, y = height - inner height shows its top.
    Vec2 getInnerContainerPosition() const;
    // Moves the content without animation (not clamped; an overscroll stays until touched).
    void setInnerContainerPosition(Vec2 position);

    // Children go into the inner container. (A call through a Node pointer adds to the view
    // itself: use getInnerContainer() there.)
    void addChild(Node* child) { inner_->addChild(child); }
    void addChild(Node* child, int localZOrder) { inner_->addChild(child, localZOrder); }
    void addChild(Node* child, int localZOrder, int tag) override {
        inner_->addChild(child, localZOrder, tag);
    }
    void addChild(Node* child, int localZOrder, const std::string& name) override {
        inner_->addChild(child, localZOrder, name);
    }

    // Bounce: a drag may pull the content past its ends, and it settles back on release.
    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    bool isBounceEnabled() const { return bounce_; }
    // No scroll bar is drawn; kept for callers that switch it off.
    void setScrollBarEnabled(bool enabled) { scrollBar_ = enabled; }
    bool isScrollBarEnabled() const { return scrollBar_; }
    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const { return clipping_; }
    bool clipsChildren() const override { return clipping_; }

    // Scrolls to an end over timeInSeconds (0: at once). Attenuated scrolls slow down towards
    // the end; others move at a constant speed.
    void scrollToTop(float timeInSeconds, bool attenuated);
    void scrollToBottom(float timeInSeconds, bool attenuated);
    void scrollToLeft(float timeInSeconds, bool attenuated);
    void scrollToRight(float timeInSeconds, bool attenuated);
    void jumpToTop() { scrollToTop(0, false); }
    void jumpToBottom() { scrollToBottom(0, false); }
    void jumpToLeft() { scrollToLeft(0, false); }
    void jumpToRight() { scrollToRight(0, false); }
    void stopAutoScroll();
    bool isAutoScrolling() const { return autoScrolling_; }
    bool isDragging() const { return dragging_; }

    void interceptTouchEvent(TouchEventType phase, Widget* sender, Touch* touch) override;
    void visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) override;
    void onEnter() override;
    void onExit() override;

  protected:
    bool isScrollContainer() const override { return true; }
    bool handleTouchBegan(Touch* touch) override;
    void handleTouchMoved(Touch* touch) override;
    void handleTouchEnded(Touch* touch, bool cancelled) override;

    // Moves the content to target (view coordinates of the inner container's corner) over
    // time seconds; 0 moves it now.
    void startAutoScroll(Vec2 target, float time, bool attenuated);
    // Sets the inner container's position; every change of position comes through here.
    void moveInnerContainer(Vec2 position);
    // Lowest and highest positions of the inner container that keep the window covered.
    Vec2 minPosition() const;
    Vec2 maxPosition() const { return {0, 0}; }
    Vec2 clampPosition(Vec2 position) const;
    bool scrollsX() const { return direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH; }
    bool scrollsY() const { return direction_ == Direction::VERTICAL || direction_ == Direction::BOTH; }

    // Hooks for page views.
    virtual void onContentMoved() {}
    virtual void onAutoScrollStarted(Vec2 target) {}
    virtual void onAutoScrollEnded() {}
    virtual void onDragMoved() {}
    // The finger let go of a drag; dragDistance is the finger's travel in view points along
    // the scrolling axes, dragSeconds its duration. The default settles an overscroll.
    virtual void onDragReleased(Vec2 dragDistance, float dragSeconds);

  private:
    void beginTracking(Touch* touch);
    void trackMove(Touch* touch, Widget* sender);
    void endTracking(Touch* touch);
    Vec2 localPoint(const Touch* touch) const;
    Vec2 alongAxes(Vec2 v) const;
    void stepAutoScroll(float dt);

    Ref<Node> inner_;
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false;
    bool scrollBar_ = true;
    bool clipping_ = true;

    // The touch being tracked (one finger at a time).
    bool tracking_ = false;
    int trackedTouchId_ = -1;
    bool dragging_ = false;
    Vec2 trackStartLocal_;
    Vec2 dragStartPosition_;
    double trackStartTime_ = 0;

    bool autoScrolling_ = false;
    Vec2 autoStart_, autoTarget_;
    float autoDuration_ = 0;
    double autoElapsed_ = 0;
    bool autoAttenuated_ = false;
};

} // namespace engine
