/*
 * Moves an inner container behind a fixed window, by finger or by timer. Both ways end in
 * moveInnerContainer, which stores the position and calls onContentMoved. Touches, whether they
 * land on the view or reach it through a child widget, run through beginTracking, trackMove and
 * endTracking, and a finished drag is handed to onDragReleased. Timed scrolls keep their state in
 * the auto fields and are stepped by a scheduled callback until the target is reached or a drag
 * cancels them.
 */
#include "engine/ui_scroll_view.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/renderer.h"

namespace engine {

namespace {
const char* const kAutoScrollKey = "ScrollView.autoScroll";

double now() {
    return Director::getInstance()->getTotalTime();
}

// Ease-out: fast at first, slowing to a stop at the end.
float attenuate(float t) {
    const float u = 1.f - t;
    return 1.f - u * u * u;
}
} // namespace

ScrollView* ScrollView::create() {
    ScrollView* view = autoreleased<ScrollView>();
    view->setTouchEnabled(true);
    return view;
}

ScrollView::ScrollView() : inner_(Node::create()) {
    setAnchorPoint({0, 0});
    inner_->setAnchorPoint({0, 0});
    Node::addChild(inner_.get(), 0, -1); // qualified: the virtual form would add it to itself
}

void ScrollView::setContentSize(Size size) {
    const Size oldInner = inner_->getContentSize();
    Widget::setContentSize(size);
    // Setting the old size again raises it to the new window where needed and brings the position
    // back into range.
    setInnerContainerSize(oldInner);
}

void ScrollView::setInnerContainerSize(Size size) {
    const Size window = getContentSize();
    const Size old = inner_->getContentSize();
    size.width = std::max(size.width, window.width);
    size.height = std::max(size.height, window.height);
    inner_->setContentSize(size);
    // Keep the content's top where it was, so a fresh list shows its top.
    Vec2 position = inner_->getPosition();
    // The position is that of the lower-left corner. Growing from 500 to 700 high moves y from
    // -300 to -500, so the top edge stays at 200.
    position.y += old.height - size.height;
    if (old == Size()) position.y = window.height - size.height;
    moveInnerContainer(clampPosition(position));
}

Size ScrollView::getInnerContainerSize() const {
    return inner_->getContentSize();
}

Vec2 ScrollView::getInnerContainerPosition() const {
    return inner_->getPosition();
}

void ScrollView::setInnerContainerPosition(Vec2 position) {
    // Otherwise the next step of a running scroll would overwrite the position. The position
    // itself is not clamped.
    stopAutoScroll();
    moveInnerContainer(position);
}

Vec2 ScrollView::minPosition() const {
    const Size window = getContentSize(), content = inner_->getContentSize();
    // A window 200 high over content 500 high gives -300, where the content's top meets the
    // window's top.
    return {std::min(0.f, window.width - content.width), std::min(0.f, window.height - content.height)};
}

Vec2 ScrollView::clampPosition(Vec2 position) const {
    const Vec2 low = minPosition(), high = maxPosition();
    return {std::clamp(position.x, low.x, high.x), std::clamp(position.y, low.y, high.y)};
}

void ScrollView::moveInnerContainer(Vec2 position) {
    if (position == inner_->getPosition()) return;
    inner_->setPosition(position);
    Ref<ScrollView> self(this); // a listener may remove the view
    onContentMoved();
}

// ---- programmatic scrolling ----

void ScrollView::scrollToTop(float time, bool attenuated) {
    startAutoScroll({inner_->getPositionX(), minPosition().y}, time, attenuated);
}

void ScrollView::scrollToBottom(float time, bool attenuated) {
    startAutoScroll({inner_->getPositionX(), maxPosition().y}, time, attenuated);
}

void ScrollView::scrollToLeft(float time, bool attenuated) {
    startAutoScroll({maxPosition().x, inner_->getPositionY()}, time, attenuated);
}

void ScrollView::scrollToRight(float time, bool attenuated) {
    startAutoScroll({minPosition().x, inner_->getPositionY()}, time, attenuated);
}

void ScrollView::startAutoScroll(Vec2 target, float time, bool attenuated) {
    Ref<ScrollView> self(this);
    // The old scroll ends without onAutoScrollEnded. onAutoScrollStarted then runs before any
    // movement, so a subclass knows the target when the first move is reported.
    stopAutoScroll();
    onAutoScrollStarted(target);
    if (time <= 0) {
        moveInnerContainer(target);
        onAutoScrollEnded();
        return;
    }
    autoScrolling_ = true;
    autoStart_ = inner_->getPosition();
    autoTarget_ = target;
    autoDuration_ = time;
    autoElapsed_ = 0;
    autoAttenuated_ = attenuated;
    schedule([this](float dt) { stepAutoScroll(dt); }, kAutoScrollKey);
}

void ScrollView::stopAutoScroll() {
    if (!autoScrolling_) return;
    autoScrolling_ = false;
    unschedule(kAutoScrollKey);
}

void ScrollView::stepAutoScroll(float dt) {
    if (!autoScrolling_) return;
    Ref<ScrollView> self(this);
    autoElapsed_ += dt;
    // The tolerance lets summed frame times that fall a hair short count as finished.
    const bool done = autoElapsed_ + kTimeEpsilon >= autoDuration_;
    const float t = done ? 1.f : static_cast<float>(autoElapsed_ / autoDuration_);
    // Half way in time, the eased curve is at 1 - 0.5 * 0.5 * 0.5 = 0.875 of the distance.
    const float k = autoAttenuated_ ? attenuate(t) : t;
    if (done) {
        // Stopped before the last move, so a scroll that a listener starts from that move is not
        // cancelled here.
        stopAutoScroll();
        moveInnerContainer(autoTarget_);
        onAutoScrollEnded();
        return;
    }
    moveInnerContainer(autoStart_ + (autoTarget_ - autoStart_) * k);
}

void ScrollView::onEnter() {
    Widget::onEnter();
    // A cleanup (removal from the tree) drops timers; an unfinished scroll picks up again.
    if (autoScrolling_ && !isScheduled(kAutoScrollKey))
        schedule([this](float dt) { stepAutoScroll(dt); }, kAutoScrollKey);
}

// ---- dragging ----

void ScrollView::onExit() {
    // The dispatcher drops the claim silently off the scene; settle like a released finger.
    const bool wasDragging = dragging_;
    // Cleared before the release handler runs, which may start a settling scroll that onEnter
    // picks up again.
    tracking_ = dragging_ = false;
    // No distance and a full second, so a handler that judges length or speed sees neither a long
    // nor a fast swipe.
    if (wasDragging) onDragReleased({0, 0}, 1.f);
    Widget::onExit();
}

Vec2 ScrollView::localPoint(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Vec2 ScrollView::alongAxes(Vec2 v) const {
    // Travel along a locked axis is dropped, so it neither moves the content nor counts towards
    // the drag threshold.
    return {scrollsX() ? v.x : 0.f, scrollsY() ? v.y : 0.f};
}

bool ScrollView::handleTouchBegan(Touch* touch) {
    const Vec2 point = touch->getLocation();
    if (!isVisibleInTree() || !hitTest(point) || !isInsideClippingParents(point)) return false;
    beginTracking(touch);
    return true;
}

void ScrollView::handleTouchMoved(Touch* touch) {
    trackMove(touch, nullptr);
}

void ScrollView::handleTouchEnded(Touch* touch, bool) {
    endTracking(touch);
}

void ScrollView::interceptTouchEvent(TouchEventType phase, Widget* sender, Touch* touch) {
    switch (phase) {
    case TouchEventType::BEGAN:
        beginTracking(touch);
        break;
    case TouchEventType::MOVED:
        // The sender goes along so that trackMove can take the touch from the child once it
        // becomes a drag.
        trackMove(touch, sender);
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        endTracking(touch);
        break;
    }
}

void ScrollView::beginTracking(Touch* touch) {
    tracking_ = true;
    trackedTouchId_ = touch->getId();
    dragging_ = false;
    trackStartLocal_ = localPoint(touch);
    trackStartTime_ = now();
}

void ScrollView::trackMove(Touch* touch, Widget* sender) {
    if (!tracking_ || touch->getId() != trackedTouchId_ || direction_ == Direction::NONE) return;
    // Measured in the view's own space, which does not shift as the inner container moves.
    const Vec2 travel = alongAxes(localPoint(touch) - trackStartLocal_);
    Ref<ScrollView> self(this);
    if (!dragging_) {
        if (travel.length() <= kScrollDragThreshold) return;
        dragging_ = true;
        stopAutoScroll();
        dragStartPosition_ = inner_->getPosition();
        if (sender) takeTouchFrom(sender);
    }
    // Worked out from the start position and the whole travel on each move, so the resistance
    // below is applied once and does not build up.
    Vec2 position = dragStartPosition_ + travel;
    if (bounce_) {
        // Past an end the content lags behind the finger.
        const Vec2 inside = clampPosition(position);
        position = inside + (position - inside) * kScrollOverscrollResistance;
    } else {
        position = clampPosition(position);
    }
    moveInnerContainer(position);
    onDragMoved();
}

void ScrollView::endTracking(Touch* touch) {
    if (!tracking_ || touch->getId() != trackedTouchId_) return;
    tracking_ = false;
    // A touch that stayed within the threshold moved nothing, so there is nothing to settle.
    if (!dragging_) return;
    dragging_ = false;
    Ref<ScrollView> self(this);
    onDragReleased(alongAxes(localPoint(touch) - trackStartLocal_),
                   static_cast<float>(now() - trackStartTime_));
}

void ScrollView::onDragReleased(Vec2, float) {
    // Content inside its range stays where it was released; only an overshoot scrolls back.
    const Vec2 inside = clampPosition(inner_->getPosition());
    if (!(inside == inner_->getPosition())) startAutoScroll(inside, kScrollBounceBackTime, true);
}

// ---- drawing ----

void ScrollView::visit(Renderer& renderer, const Affine& parentTransform, float parentOpacity) {
    if (!isVisible()) return;
    if (!clipping_) {
        Widget::visit(renderer, parentTransform, parentOpacity);
        return;
    }
    const Affine transform = parentTransform * getNodeToParentTransform();
    // The clip covers the window, not the larger inner container. It must be popped once the
    // children are drawn, or it would go on cutting what is drawn next.
    renderer.pushClip(transform.applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height)));
    Widget::visit(renderer, parentTransform, parentOpacity);
    renderer.popClip();
}

} // namespace engine
