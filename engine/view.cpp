// The platform-independent half of GLView: the design-area mapping and the input path that
// the mouse, the Android touch glue and the automation driver all share.

#include "engine/view.h"

#include "engine/director.h"
#include "engine/events.h"
#include "engine/log.h"

#include <chrono>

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

namespace {
// Counts the time a touch or key takes to handle with the frame it comes before (once, when
// one handler calls another).
class InputTimer {
  public:
    InputTimer() : start_(std::chrono::steady_clock::now()) { ++depth_; }
    ~InputTimer() {
        if (--depth_ == 0)
            Director::getInstance()->addInputSeconds(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
    }
    InputTimer(const InputTimer&) = delete;
    InputTimer& operator=(const InputTimer&) = delete;

  private:
    static inline int depth_ = 0;
    std::chrono::steady_clock::time_point start_;
};
} // namespace

// The view has one finger (the mouse, or the first finger on a phone).
void GLView::handleTouchBegin(Vec2 viewPoint) {
    InputTimer timer;
    if (touchDown_) {
        // A second press without a release: lift the first finger where it last was.
        const Touch* previous = dispatcher().getActiveTouch();
        handleTouchEnd(previous ? previous->getLocationInView() : viewPoint);
    }
    touchDown_ = true;
    dispatcher().dispatchTouch(EventTouch::EventCode::BEGAN, convertToGL(viewPoint), viewPoint);
}

void GLView::handleTouchMove(Vec2 viewPoint) {
    InputTimer timer;
    if (!touchDown_) return;
    dispatcher().dispatchTouch(EventTouch::EventCode::MOVED, convertToGL(viewPoint), viewPoint);
}

void GLView::handleTouchEnd(Vec2 viewPoint) {
    InputTimer timer;
    if (!touchDown_) return;
    touchDown_ = false;
    dispatcher().dispatchTouch(EventTouch::EventCode::ENDED, convertToGL(viewPoint), viewPoint);
}

void GLView::handleTouchCancel(Vec2 viewPoint) {
    InputTimer timer;
    if (!touchDown_) return;
    touchDown_ = false;
    dispatcher().dispatchTouch(EventTouch::EventCode::CANCELLED, convertToGL(viewPoint), viewPoint);
}

void GLView::handleKeyReleased(int keyCode) {
    InputTimer timer;
    dispatcher().dispatchKeyReleased(keyCode);
}

} // namespace engine
