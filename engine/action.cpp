/*
 * Turns elapsed time into the progress t that interval actions work from, and carries out instant
 * actions on their step.
 */
#include "engine/action.h"

#include <algorithm>

namespace engine {

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    started_ = false;
}

void ActionInterval::step(float dt) {
    if (started_)
        elapsed_ += dt;
    else {
        started_ = true;
        elapsed_ = dt;
    }
    float t = duration_ <= 0 ? 1.f : static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
    // isDone() allows kTimeEpsilon, so t may still be 0.999999 here; the last update needs exactly
    // 1.
    if (isDone()) t = 1.f;
    update(t);
}

bool ActionInterval::isDone() const {
    return started_ && elapsed_ + kTimeEpsilon >= duration_;
}

void ActionInstant::step(float dt) {
    done_ = true;
    execute();
}

} // namespace engine
