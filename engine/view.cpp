// The platform-independent half of GLView: the design-area mapping and the input path that
// the mouse, the Android touch glue and the automation driver all share.

#include "engine/view.h"

#include "engine/director.h"
#include "engine/events.h"
#include "engine/log.h"

namespace engine {

namespace {

// Pixels per design point along one axis; 1 when either size is unusable, so a broken size
// never divides by zero.
float axisScale(float framePixels, float designPoints) {
    if (framePixels <= 0 || designPoints <= 0) return 1.f;
    return framePixels / designPoints;
}

EventDispatcher& dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

} // namespace

void GLView::setDesignResolutionSize(float width, float height) {
    if (!(width > 0) || !(height > 0)) {
        logWarning("view: design resolution %.1f x %.1f refused (must be positive)", width, height);
        return;
    }
    design_ = Size(width, height);
}

float GLView::getScaleX() const {
    return axisScale(getFrameSize().width, design_.width);
}

float GLView::getScaleY() const {
    return axisScale(getFrameSize().height, design_.height);
}

Vec2 GLView::convertToGL(Vec2 viewPoint) const {
    return {viewPoint.x / getScaleX(), design_.height - viewPoint.y / getScaleY()};
}

Vec2 GLView::convertToUI(Vec2 glPoint) const {
    return {glPoint.x * getScaleX(), (design_.height - glPoint.y) * getScaleY()};
}

// The view has one finger (the mouse, or the first finger on a phone).
void GLView::handleTouchBegin(Vec2 viewPoint) {
    if (touchDown_) {
        // A second press without a release: lift the first finger where it last was.
        const Touch* previous = dispatcher().getActiveTouch();
        handleTouchEnd(previous ? previous->getLocationInView() : viewPoint);
    }
    touchDown_ = true;
    dispatcher().dispatchTouch(EventTouch::EventCode::BEGAN, convertToGL(viewPoint), viewPoint);
}

void GLView::handleTouchMove(Vec2 viewPoint) {
    if (!touchDown_) return;
    dispatcher().dispatchTouch(EventTouch::EventCode::MOVED, convertToGL(viewPoint), viewPoint);
}

void GLView::handleTouchEnd(Vec2 viewPoint) {
    if (!touchDown_) return;
    touchDown_ = false;
    dispatcher().dispatchTouch(EventTouch::EventCode::ENDED, convertToGL(viewPoint), viewPoint);
}

void GLView::handleTouchCancel(Vec2 viewPoint) {
    if (!touchDown_) return;
    touchDown_ = false;
    dispatcher().dispatchTouch(EventTouch::EventCode::CANCELLED, convertToGL(viewPoint), viewPoint);
}

void GLView::handleKeyReleased(int keyCode) {
    dispatcher().dispatchKeyReleased(keyCode);
}

} // namespace engine
