/*
 * Implements the concrete actions: changes to a node's properties, instant acts, groups of actions
 * and easings. Moves, scales, turns and fades read the node's state in startWithTarget() and
 * compute their updates from it and t. Composites pass time to their children through advance(),
 * which returns the unused part of dt once finished and a negative value while running, so the
 * next child loses no time. Easings drive their inner action's update() with a bent t instead of
 * stepping it. A call-back can stop or restart a composite inside advance(), so run_ is captured
 * first and tested after a child's step.
 */
#include "engine/actions.h"

#include "engine/log.h"
#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Back-out easing's overshoot: the curve peaks about 10 % past the end.
constexpr float kBackOutOvershoot = 1.70158f;

// Hands a new object to the autorelease pool, like every create().
template <class T> T* handOver(T* object) {
    object->retain();
    object->autorelease();
    return object;
}

// Interpolates a to b; t == 1 gives b exactly (t may leave [0, 1] under an easing).
float lerp(float a, float b, float t) {
    return t == 1.f ? b : a + (b - a) * t;
}
Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return t == 1.f ? b : a + (b - a) * t;
}

// Steps a child of a composite by dt. Returns the part of dt the child did not use once it
// is done (instants use none of it), or a negative value while it still runs.
double stepChild(FiniteTimeAction* child, double dt) {
    if (auto* composite = dynamic_cast<CompositeAction*>(child)) return composite->advance(dt);
    child->step(static_cast<float>(dt));
    if (!child->isDone()) return -1;
    // The overshoot is what the child did not need: a 0.5 s child at 0.48 s stepped by 0.05
    // reaches 0.53 and returns 0.03. max() covers an end inside the tolerance, with elapsed still
    // a hair short.
    if (auto* interval = dynamic_cast<ActionInterval*>(child))
        return std::max(0.0, interval->getElapsed() - static_cast<double>(interval->getDuration()));
    return dt;
}

// A child that takes time is not stepped by a zero remainder: it starts moving next step.
bool waitsForTime(const FiniteTimeAction* child, double time) {
    // Instants have duration 0 and run even with no time left, so a call-back after a move fires
    // in the step that ends the move.
    return time <= 0 && child->getDuration() > 0;
}

std::vector<Ref<FiniteTimeAction>> collect(const std::vector<FiniteTimeAction*>& actions, const char* kind) {
    std::vector<Ref<FiniteTimeAction>> out;
    out.reserve(actions.size());
    for (FiniteTimeAction* a : actions) {
        if (a)
            out.emplace_back(a);
        else
            logWarning("%s: a null action was left out", kind);
    }
    return out;
}

std::vector<Ref<FiniteTimeAction>> cloneAll(const std::vector<Ref<FiniteTimeAction>>& actions) {
    std::vector<Ref<FiniteTimeAction>> out;
    out.reserve(actions.size());
    for (const auto& a : actions)
        out.emplace_back(a->clone());
    return out;
}

float sanitizeRate(float rate, const char* kind) {
    // NaN fails the first test and infinity the second. Zero must not pass because EaseOut divides
    // by the rate; the fallback 1 makes the curve linear.
    if (rate > 0 && std::isfinite(rate)) return rate;
    logWarning("%s: rate %g is not positive; using 1", kind, static_cast<double>(rate));
    return 1;
}

} // namespace

// ---------------------------------------------------------------- MoveTo / MoveBy

MoveTo* MoveTo::create(float duration, Vec2 position) {
    return handOver(new MoveTo(duration, position));
}
MoveTo* MoveTo::clone() const {
    return create(duration_, end_);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(start_, end_, t));
}

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    return handOver(new MoveBy(duration, delta));
}
MoveBy* MoveBy::clone() const {
    return create(duration_, delta_);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

// Works from the node's current position, so two moves on one node add up. With delta 100 from 0,
// t = 0.5 gives 50; if something then pushes the node to 60, start_ becomes 10, t = 0.6 gives 70
// and the end is 110.
void MoveBy::update(float t) {
    if (!target_) return;
    // Keep whatever moved the node since our last update.
    start_ += target_->getPosition() - previous_;
    Vec2 p = t == 1.f ? start_ + delta_ : start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

// ---------------------------------------------------------------- ScaleTo / ScaleBy

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return handOver(new ScaleTo(duration, scaleX, scaleY));
}
ScaleTo* ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return handOver(new ScaleBy(duration, factorX, factorY));
}
ScaleBy* ScaleBy::clone() const {
    return create(duration_, factorX_, factorY_);
}

// The end scale is only known now, as the starting scale times the factor; ScaleTo::update() does
// the rest. Repeated, the factor compounds: 2 run twice takes 1 to 2 and then to 4.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

// ---------------------------------------------------------------- RotateTo / RotateBy

RotateTo* RotateTo::create(float duration, float degrees) {
    return handOver(new RotateTo(duration, false, degrees, 0));
}
RotateTo* RotateTo::createWithTurns(float duration, float turnX, float turnY) {
    return handOver(new RotateTo(duration, true, turnX, turnY));
}
RotateTo* RotateTo::clone() const {
    return handOver(new RotateTo(duration_, turns_, endA_, endB_));
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startA_ = turns_ ? target->getTurnX() : target->getRotation();
    startB_ = turns_ ? target->getTurnY() : 0;
}

void RotateTo::update(float t) {
    if (!target_) return;
    if (turns_) {
        target_->setTurnX(lerp(startA_, endA_, t));
        target_->setTurnY(lerp(startB_, endB_, t));
    } else {
        // Interpolates plain numbers without looking for the shorter way round: from 350 to 10 the
        // node turns back through 180.
        target_->setRotation(lerp(startA_, endA_, t));
    }
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return handOver(new RotateBy(duration, degrees));
}
RotateBy* RotateBy::clone() const {
    return create(duration_, delta_);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(t == 1.f ? start_ + delta_ : start_ + delta_ * t);
}

// ---------------------------------------------------------------- fades

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return handOver(new FadeTo(duration, opacity));
}
FadeTo* FadeTo::clone() const {
    return create(duration_, end_);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float value = lerp(static_cast<float>(start_), static_cast<float>(end_), t);
    // An easing can push t past 1: fading 0 to 255 with t = 1.088 gives 277, which a bare cast to
    // uint8_t would turn into 21.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
}

FadeIn* FadeIn::create(float duration) {
    return handOver(new FadeIn(duration));
}
FadeIn* FadeIn::clone() const {
    return create(duration_);
}
FadeOut* FadeOut::create(float duration) {
    return handOver(new FadeOut(duration));
}
FadeOut* FadeOut::clone() const {
    return create(duration_);
}

// ---------------------------------------------------------------- Blink

Blink* Blink::create(float duration, unsigned times) {
    return handOver(new Blink(duration, times));
}
Blink* Blink::clone() const {
    return create(duration_, times_);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // Has to come before the base stop(), which clears target_. It also restores a node whose
    // blink is cut off in a hidden half.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.f || times_ == 0) {
        target_->setVisible(originalVisible_);
        return;
    }
    float slice = 1.f / static_cast<float>(times_);
    // Each slice is hidden first and visible after its middle. With 2 blinks a slice is 0.5: t =
    // 0.1 hides, 0.3 shows, 0.6 hides again, 0.8 shows.
    float within = std::fmod(std::max(t, 0.f), slice);
    target_->setVisible(within > slice / 2);
}

// ---------------------------------------------------------------- JumpBy / JumpTo

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, unsigned jumps) {
    return handOver(new JumpBy(duration, delta, height, jumps));
}
JumpBy* JumpBy::clone() const {
    return create(duration_, delta_, height_, jumps_);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    start_ += target_->getPosition() - previous_;
    Vec2 p;
    if (t == 1.f) {
        p = start_ + delta_;
    } else {
        // Each hop is a parabola 4h·f·(1 - f) over its fraction f of the way.
        float hop = std::fmod(t * static_cast<float>(jumps_), 1.f);
        // With height 40 and 2 jumps, t = 0.25 gives f = 0.5 and a lift of 40, the top of the
        // first hop; t = 0.5 gives f = 0, back on the line. With 0 jumps the node moves straight.
        float lift = height_ * 4.f * hop * (1.f - hop);
        p = start_ + Vec2(delta_.x * t, delta_.y * t + lift);
    }
    target_->setPosition(p);
    // Includes the lift: otherwise the next update would take the hop's height for an outside
    // shift and add it to start_.
    previous_ = p;
}

JumpTo* JumpTo::create(float duration, Vec2 position, float height, unsigned jumps) {
    return handOver(new JumpTo(duration, position, height, jumps));
}
JumpTo* JumpTo::clone() const {
    return create(duration_, end_, height_, jumps_);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Needs the start_ that JumpBy has just read, which is why clone() passes end_ and not delta_.
    delta_ = end_ - start_;
}

void JumpTo::update(float t) {
    if (!target_) return;
    if (t == 1.f) {
        target_->setPosition(end_);
        previous_ = end_;
        return;
    }
    JumpBy::update(t);
}

// ---------------------------------------------------------------- DelayTime

DelayTime* DelayTime::create(float duration) {
    return handOver(new DelayTime(duration));
}
DelayTime* DelayTime::clone() const {
    return create(duration_);
}

// ---------------------------------------------------------------- instants

Place* Place::create(Vec2 position) {
    return handOver(new Place(position));
}
Place* Place::clone() const {
    return create(position_);
}
void Place::execute() {
    if (target_) target_->setPosition(position_);
}

Show* Show::create() {
    return handOver(new Show());
}
Show* Show::clone() const {
    return create();
}
void Show::execute() {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() {
    return handOver(new Hide());
}
Hide* Hide::clone() const {
    return create();
}
void Hide::execute() {
    if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    return handOver(new ToggleVisibility());
}
ToggleVisibility* ToggleVisibility::clone() const {
    return create();
}
void ToggleVisibility::execute() {
    if (target_) target_->setVisible(!target_->isVisible());
}

RemoveSelf* RemoveSelf::create() {
    return handOver(new RemoveSelf());
}
RemoveSelf* RemoveSelf::clone() const {
    return create();
}
void RemoveSelf::execute() {
    // May stop the actions running on the node, including a composite that holds this one; its
    // stillRunning() test after the child's step is there for such cases. ActionManager::update()
    // retains the running target until its step is over.
    if (target_) target_->removeFromParent(true);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    return handOver(new CallFunc(std::move(function)));
}
CallFunc* CallFunc::clone() const {
    return create(function_);
}
void CallFunc::execute() {
    // A copy: the call-back may stop this action, and the stored function must outlive the call.
    std::function<void()> function = function_;
    // An empty std::function throws when called. State captured by value changes only in the copy,
    // so a second run begins with the stored values again.
    if (function) function();
}

// ---------------------------------------------------------------- CompositeAction

CompositeAction::CompositeAction(double duration)
    : ActionInterval(static_cast<float>(duration)), total_(duration) {}

void CompositeAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = false;
    // Marks a new run, so that an advance() interrupted by a restart can tell that the index and
    // flags are no longer its own.
    ++run_;
}

void CompositeAction::update(float t) {
    if (done_ || !target_ || !std::isfinite(total_)) return;
    // At t = 1 give a hair more than the rest, so that every child surely ends.
    double goal = t >= 1.f ? total_ + kTimeEpsilon : static_cast<double>(t) * total_;
    double delta = goal - elapsed_;
    // A curve that falls back gives a negative delta, which is ignored: children cannot run
    // backwards, so they wait until the goal passes elapsed_ again.
    if (delta > 0) advance(delta);
}

// ---------------------------------------------------------------- Sequence

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto list = collect(actions, "Sequence");
    double total = 0;
    for (const auto& a : list)
        total += a->getDuration();
    return handOver(new Sequence(std::move(list), total));
}

Sequence* Sequence::clone() const {
    return handOver(new Sequence(cloneAll(actions_), total_));
}

void Sequence::startWithTarget(Node* target) {
    CompositeAction::startWithTarget(target);
    index_ = 0;
    childStarted_ = false;
}

void Sequence::stop() {
    // Only the current child can be running: earlier ones were stopped as they ended, later ones
    // have not started.
    if (childStarted_ && index_ < actions_.size()) actions_[index_]->stop();
    childStarted_ = false;
    CompositeAction::stop();
}

// Runs children one after another within a single dt. For a 0.5 s move and a 1 s fade with dt =
// 0.6, the move ends with 0.1 left, and the fade starts at once and is already 0.1 s in. The final
// remainder goes back to the caller, which may be another composite.
double Sequence::advance(double dt) {
    if (done_) return dt;
    if (!target_) return -1;
    started_ = true;
    elapsed_ += dt;
    const unsigned run = run_;
    double time = dt;
    while (index_ < actions_.size()) {
        FiniteTimeAction* child = actions_[index_].get();
        if (!childStarted_) {
            childStarted_ = true;
            child->startWithTarget(target_);
        }
        // Checked after the start: a child reached with no time left has already read its start
        // values and moves on the next step.
        if (waitsForTime(child, time)) return -1;
        double left = stepChild(child, time);
        // Must come before the lines below: after a stop or restart from a call-back, index_ and
        // childStarted_ belong to the new state.
        if (!stillRunning(run) || left < 0) return -1;
        child->stop();
        childStarted_ = false;
        ++index_;
        time = left;
    }
    done_ = true;
    return time;
}

// ---------------------------------------------------------------- Spawn

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto list = collect(actions, "Spawn");
    double longest = 0;
    for (const auto& a : list)
        longest = std::max(longest, static_cast<double>(a->getDuration()));
    return handOver(new Spawn(std::move(list), longest));
}

Spawn* Spawn::clone() const {
    return handOver(new Spawn(cloneAll(actions_), total_));
}

void Spawn::startWithTarget(Node* target) {
    CompositeAction::startWithTarget(target);
    std::fill(finished_.begin(), finished_.end(), false);
    childrenStarted_ = false;
}

void Spawn::stop() {
    if (childrenStarted_)
        for (size_t i = 0; i < actions_.size(); ++i)
            if (!finished_[i]) actions_[i]->stop();
    childrenStarted_ = false;
    CompositeAction::stop();
}

// Gives each unfinished child the full dt. For children of 0.2 s and 0.5 s and dt = 0.6, the
// remainders are 0.4 and 0.1, and the smaller is returned because the group ends with its longest
// child. Instants return dt unchanged and do not lower it.
double Spawn::advance(double dt) {
    if (done_) return dt;
    if (!target_) return -1;
    started_ = true;
    elapsed_ += dt;
    const unsigned run = run_;
    if (!childrenStarted_) {
        childrenStarted_ = true;
        for (auto& a : actions_)
            a->startWithTarget(target_);
    }
    // Tests the whole group's duration: with no time left, instants inside a timed Spawn also wait
    // for the next step, though they have been started.
    if (waitsForTime(this, dt)) return -1;
    bool allDone = true;
    double leftover = dt; // the longest child leaves the least
    for (size_t i = 0; i < actions_.size(); ++i) {
        // Stepping a finished instant again would repeat its act until the longest child ends.
        if (finished_[i]) continue;
        double left = stepChild(actions_[i].get(), dt);
        if (!stillRunning(run)) return -1;
        if (left < 0) {
            allDone = false;
            continue;
        }
        finished_[i] = true;
        actions_[i]->stop();
        leftover = std::min(leftover, left);
    }
    if (!allDone) return -1;
    done_ = true;
    return leftover;
}

// ---------------------------------------------------------------- Repeat / RepeatForever

Repeat::Repeat(FiniteTimeAction* action, unsigned times, bool forever)
    : CompositeAction(forever ? std::numeric_limits<double>::infinity()
                              : static_cast<double>(action->getDuration()) * times),
      inner_(action), times_(times), forever_(forever) {}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        logWarning("Repeat: no action to repeat");
        return nullptr;
    }
    return handOver(new Repeat(action, times, false));
}

Repeat* Repeat::clone() const {
    return handOver(new Repeat(inner_->clone(), times_, forever_));
}

void Repeat::startWithTarget(Node* target) {
    CompositeAction::startWithTarget(target);
    count_ = 0;
    innerStarted_ = false;
}

void Repeat::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    CompositeAction::stop();
}

// Fits as many passes into dt as it holds. With a 0.2 s action, 3 times and dt = 0.5, two passes
// end with 0.3 and 0.1 left, and the third stays 0.1 s in. Zero times skips the loop and is done
// at once.
double Repeat::advance(double dt) {
    if (done_) return dt;
    if (!target_) return -1;
    started_ = true;
    elapsed_ += dt;
    const unsigned run = run_;
    double time = dt;
    unsigned thisStep = 0;
    while (forever_ || count_ < times_) {
        // An inner action that uses no time returns the same remainder each pass, so an endless
        // repeat would never leave the loop. At the cap it carries on in the next step.
        if (thisStep == kMaxRepetitionsPerStep) return -1;
        if (!innerStarted_) {
            innerStarted_ = true;
            // Restarting makes the inner action read the node again, so a MoveBy of 10 repeated 3
            // times travels 30, while a MoveTo stays at its goal after the first pass.
            inner_->startWithTarget(target_);
        }
        if (waitsForTime(inner_.get(), time)) return -1;
        double left = stepChild(inner_.get(), time);
        if (!stillRunning(run) || left < 0) return -1;
        inner_->stop();
        innerStarted_ = false;
        ++thisStep;
        if (!forever_) ++count_;
        time = left;
    }
    done_ = true;
    return time;
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) {
        logWarning("RepeatForever: no action to repeat");
        return nullptr;
    }
    return handOver(new RepeatForever(action));
}

RepeatForever* RepeatForever::clone() const {
    return handOver(new RepeatForever(inner_->clone()));
}

// ---------------------------------------------------------------- TargetedAction

TargetedAction::TargetedAction(Node* target, FiniteTimeAction* action)
    : CompositeAction(action->getDuration()), forced_(target), inner_(action) {}

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    if (!target || !action) {
        logWarning("TargetedAction: needs a node and an action");
        return nullptr;
    }
    return handOver(new TargetedAction(target, action));
}

TargetedAction* TargetedAction::clone() const {
    // The copy drives the same node; only the inner action is cloned.
    return handOver(new TargetedAction(forced_.get(), inner_->clone()));
}

void TargetedAction::startWithTarget(Node* target) {
    CompositeAction::startWithTarget(target);
    innerStarted_ = false;
}

void TargetedAction::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    CompositeAction::stop();
}

double TargetedAction::advance(double dt) {
    if (done_) return dt;
    // target_ is the node this action was run on and only tells here whether it still runs; the
    // inner action works on forced_.
    if (!target_) return -1;
    started_ = true;
    elapsed_ += dt;
    const unsigned run = run_;
    if (!innerStarted_) {
        innerStarted_ = true;
        inner_->startWithTarget(forced_.get());
    }
    if (waitsForTime(inner_.get(), dt)) return -1;
    double left = stepChild(inner_.get(), dt);
    if (!stillRunning(run) || left < 0) return -1;
    inner_->stop();
    innerStarted_ = false;
    done_ = true;
    return left;
}

// ---------------------------------------------------------------- easing

ActionEase::ActionEase(ActionInterval* inner) : ActionInterval(inner->getDuration()), inner_(inner) {}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The inner step() is bypassed, so the outer elapsed time alone decides when both end. For a
    // composite inside, CompositeAction::update() turns the bent t back into time.
    inner_->update(ease(t));
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    if (!action) {
        logWarning("EaseBackOut: no action to ease");
        return nullptr;
    }
    return handOver(new EaseBackOut(action));
}
EaseBackOut* EaseBackOut::clone() const {
    return create(inner_->clone());
}

float EaseBackOut::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    t -= 1;
    return t * t * ((kBackOutOvershoot + 1) * t + kBackOutOvershoot) + 1;
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!action) {
        logWarning("EaseIn: no action to ease");
        return nullptr;
    }
    return handOver(new EaseIn(action, sanitizeRate(rate, "EaseIn")));
}
EaseIn* EaseIn::clone() const {
    return create(inner_->clone(), rate_);
}

float EaseIn::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // With rate 2, half the time covers a quarter of the way; a rate below 1 starts fast instead.
    return std::pow(t, rate_);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!action) {
        logWarning("EaseOut: no action to ease");
        return nullptr;
    }
    return handOver(new EaseOut(action, sanitizeRate(rate, "EaseOut")));
}
EaseOut* EaseOut::clone() const {
    return create(inner_->clone(), rate_);
}

float EaseOut::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // The reciprocal exponent makes rates above 1 fast at first: with rate 2, t = 0.25 gives 0.5.
    return std::pow(t, 1.f / rate_);
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    if (!action) {
        logWarning("EaseInOut: no action to ease");
        return nullptr;
    }
    return handOver(new EaseInOut(action, sanitizeRate(rate, "EaseInOut")));
}
EaseInOut* EaseInOut::clone() const {
    return create(inner_->clone(), rate_);
}

float EaseInOut::ease(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Doubling t splits the curve into two mirrored halves that meet at 0.5. With rate 2, t = 0.25
    // becomes 0.5 and gives 0.5 * 0.25 = 0.125; t = 0.75 becomes 1.5 and gives 1 - 0.5 * 0.25 =
    // 0.875.
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate_);
    return 1.f - 0.5f * std::pow(2.f - t, rate_);
}

} // namespace engine
