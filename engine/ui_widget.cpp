/*
 * Turns the raw touches of one listener per widget into a press state, touch callbacks and clicks.
 * handleTouchBegan claims a touch; moves and the end are then acted on only while pressed_ or
 * handedOff_ is set. In each phase the nearest scrolling ancestor is told before the widget's own
 * callback runs. If that ancestor calls takeTouchFrom, the press ends with CANCELED, but
 * handedOff_ stays set so that the later phases still reach the ancestor. pressed_ and inside_
 * change together, through setHighlighted.
 */
#include "engine/ui_widget.h"

#include "engine/director.h"

namespace engine {

Widget* Widget::create() {
    return autoreleased<Widget>();
}

Widget::Widget() {
    setAnchorPoint({0.5f, 0.5f});
}

Widget::~Widget() {
    if (listener_) {
        // The dispatcher may still hold the listener for a moment; it must not call back here.
        listener_->onTouchBegan = nullptr;
        listener_->onTouchMoved = nullptr;
        listener_->onTouchEnded = nullptr;
        listener_->onTouchCancelled = nullptr;
    }
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (enabled) {
        if (!listener_) {
            listener_ = EventListenerTouchOneByOne::create();
            listener_->setSwallowTouches(true);
            // These lambdas hold a plain this and do not keep the widget alive, which is why the
            // destructor clears them.
            listener_->onTouchBegan = [this](Touch* touch, Event*) { return handleTouchBegan(touch); };
            listener_->onTouchMoved = [this](Touch* touch, Event*) { handleTouchMoved(touch); };
            listener_->onTouchEnded = [this](Touch* touch, Event*) { handleTouchEnded(touch, false); };
            listener_->onTouchCancelled = [this](Touch* touch, Event*) { handleTouchEnded(touch, true); };
            // Registration happens once, on the first switch to on; later switches only enable or
            // disable the same listener.
            Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
                listener_.get(), this);
        }
        listener_->setEnabled(true);
        return;
    }
    if (listener_) listener_->setEnabled(false);
    // With both flags clear, a late move or end of the same touch returns at once and reaches
    // neither the callbacks nor the scrolling parent.
    handedOff_ = false;
    setHighlighted(false, false);
}

bool Widget::hitTest(Vec2 worldPoint) const {
    // Testing in the widget's own space lets its rotation and scale count, which the axis-aligned
    // getWorldRect cannot do.
    const Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

bool Widget::isVisibleInTree() const {
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

bool Widget::isInsideClippingParents(Vec2 worldPoint) const {
    // Starts at the parent: a widget's own clipping does not limit where it can be touched itself.
    for (const Node* node = getParent(); node; node = node->getParent()) {
        const auto* widget = dynamic_cast<const Widget*>(node);
        if (widget && widget->clipsChildren() && !widget->getWorldRect().containsPoint(worldPoint))
            return false;
    }
    return true;
}

Rect Widget::getWorldRect() const {
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Widget* Widget::scrollingParent() const {
    for (Node* node = getParent(); node; node = node->getParent()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && widget->isScrollContainer()) return widget;
    }
    return nullptr;
}

void Widget::onExit() {
    // Off the scene the dispatcher drops the claim silently; drop the press with it.
    handedOff_ = false;
    setHighlighted(false, false);
    Node::onExit();
}

void Widget::emitTouchEvent(TouchEventType type) {
    if (touchCallback_) {
        TouchCallback callback = touchCallback_; // the callback may replace itself
        callback(this, type);
    }
}

void Widget::setHighlighted(bool pressed, bool inside) {
    // Compares the combined state before and after, so the hook fires only on a flip. A finger
    // sliding out gives (true, false) and one call with false; lifting it there gives (false,
    // false) and no second call.
    const bool was = isHighlighted();
    pressed_ = pressed;
    inside_ = inside;
    if (was != isHighlighted()) onHighlightChanged(isHighlighted());
}

bool Widget::handleTouchBegan(Touch* touch) {
    const Vec2 point = touch->getLocation();
    if (!isVisibleInTree() || !hitTest(point) || !isInsideClippingParents(point)) return false;
    // A callback may remove the widget from its parent; this reference keeps it alive until the
    // handler returns. The move and end handlers do the same.
    Ref<Widget> self(this);
    handedOff_ = false;
    setHighlighted(true, true);
    if (Widget* container = scrollingParent())
        container->interceptTouchEvent(TouchEventType::BEGAN, this, touch);
    emitTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::handleTouchMoved(Touch* touch) {
    if (!pressed_ && !handedOff_) return;
    Ref<Widget> self(this);
    if (Widget* container = scrollingParent())
        container->interceptTouchEvent(TouchEventType::MOVED, this, touch);
    // The container may have taken the touch in the call just above. CANCELED has then been sent,
    // and no MOVED may follow it.
    if (handedOff_ || !pressed_) return;
    const Vec2 point = touch->getLocation();
    setHighlighted(true, hitTest(point) && isInsideClippingParents(point));
    emitTouchEvent(TouchEventType::MOVED);
}

void Widget::handleTouchEnded(Touch* touch, bool cancelled) {
    // Copied first, because the flags are cleared below, before the last decisions are made.
    const bool wasPressed = pressed_, wasHandedOff = handedOff_;
    if (!wasPressed && !wasHandedOff) return;
    Ref<Widget> self(this);
    handedOff_ = false;
    const TouchEventType phase = cancelled ? TouchEventType::CANCELED : TouchEventType::ENDED;
    if (Widget* container = scrollingParent()) container->interceptTouchEvent(phase, this, touch);
    // A handed-off touch stops here: the container has had its final phase, and the widget already
    // heard CANCELED.
    if (!wasPressed) return;
    const Vec2 point = touch->getLocation();
    const bool inside = !cancelled && hitTest(point) && isInsideClippingParents(point);
    setHighlighted(false, false);
    if (!inside) {
        emitTouchEvent(TouchEventType::CANCELED);
        return;
    }
    emitTouchEvent(TouchEventType::ENDED);
    // A click needs a release inside the widget, so a lift outside, a cancel or a handed-off touch
    // never gets this far.
    if (clickCallback_) {
        ClickCallback callback = clickCallback_;
        callback(this);
    }
}

void Widget::takeTouchFrom(Widget* sender) {
    // A container passing itself as sender keeps its own press.
    if (sender && sender != this) sender->handOff();
}

void Widget::handOff() {
    // Makes repeated takeovers harmless: pressed_ is cleared below, so one press gets a single
    // CANCELED from here.
    if (!pressed_) return;
    // Set before the callbacks run, so that the move and end handlers go on forwarding although
    // pressed_ is now false.
    handedOff_ = true;
    setHighlighted(false, false);
    emitTouchEvent(TouchEventType::CANCELED);
}

} // namespace engine
