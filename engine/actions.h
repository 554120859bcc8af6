#pragma once
// The concrete actions: moves, scales, rotations and paper turns, fades, blinks, jumps,
// instants (place, show, hide, remove, call-back), delays, and the composites (sequence,
// spawn, repeat, repeat forever, easing, targeted).
//
// Every kind is made by a static create(...) that returns an autoreleased object (run it on a
// node, or retain it, before the frame ends) and copied by clone(). create(...) returns null
// and logs one line when given nothing to act on (a null child).
//
// Timing is exact under a fixed step: composites keep time in double precision and, when a
// child ends part-way through a step, hand the rest of that step to the next child. So
// Sequence(DelayTime(1), CallFunc) fires on the step at which 1 s is reached (step 60 at 1/60 s).

#include "engine/action.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/object.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// ---------------------------------------------------------------- interval kinds

// Moves the node to an absolute position; ends exactly there.
class MoveTo : public ActionInterval {
  public:
    static MoveTo* create(float duration, Vec2 position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    MoveTo(float duration, Vec2 position) : ActionInterval(duration), end_(position) {}
    Vec2 start_, end_;
};

// Moves the node by an offset; ends exactly at start + offset. Moves made by other actions
// or by the game while it runs are kept (the offset is added on top of them).
class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, Vec2 delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
    Vec2 delta_, start_, previous_;
};

// Scales the node to absolute x and y scales.
class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

// Multiplies the node's scales by the given factors.
class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(float duration, float factor) { return create(duration, factor, factor); }
    static ScaleBy* create(float duration, float factorX, float factorY);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;

  private:
    ScaleBy(float duration, float fx, float fy) : ScaleTo(duration, fx, fy), factorX_(fx), factorY_(fy) {}
    float factorX_, factorY_;
};

// Rotates to an absolute angle (degrees, clockwise) by plain interpolation from the current
// rotation: there is no wrapping, so rotate-to 10 from 350 turns back through 180 rather
// than 20 degrees forward. Made with two angles, it animates the paper turns about the X and
// Y axes (turnX, turnY) instead of the rotation.
class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float duration, float degrees);
    // Turns about the X and Y axes: angles.x is the X turn, angles.y the Y turn.
    static RotateTo* create(float duration, Vec2 angles) {
        return createWithTurns(duration, angles.x, angles.y);
    }
    static RotateTo* createWithTurns(float duration, float turnX, float turnY);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    RotateTo(float duration, bool turns, float a, float b)
        : ActionInterval(duration), turns_(turns), endA_(a), endB_(b) {}
    bool turns_;
    float startA_ = 0, startB_ = 0, endA_, endB_;
};

// Rotates by an angle (degrees, clockwise) from the current rotation.
class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}
    float delta_, start_ = 0;
};

// Fades the node's opacity (0..255) to a value.
class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
    uint8_t start_ = 255, end_;
};

// Fades to full opacity (255) from the current opacity.
class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;

  private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// Fades to transparent (0) from the current opacity.
class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;

  private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

// Hides and shows the node `times` times over the duration (hidden in the first half of each
// blink); the visibility the node had at the start is restored at the end or when stopped.
class Blink : public ActionInterval {
  public:
    static Blink* create(float duration, unsigned times);
    Blink* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    Blink(float duration, unsigned times) : ActionInterval(duration), times_(times) {}
    unsigned times_;
    bool originalVisible_ = true;
};

// Hops by an offset in `jumps` parabolic jumps of the given height; ends exactly at
// start + delta. Like MoveBy, moves made by others while it runs are kept.
class JumpBy : public ActionInterval {
  public:
    static JumpBy* create(float duration, Vec2 delta, float height, unsigned jumps);
    JumpBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    JumpBy(float duration, Vec2 delta, float height, unsigned jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps) {}
    Vec2 delta_, start_, previous_;
    float height_;
    unsigned jumps_;
};

// Hops to an absolute position; ends exactly there.
class JumpTo : public JumpBy {
  public:
    static JumpTo* create(float duration, Vec2 position, float height, unsigned jumps);
    JumpTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    JumpTo(float duration, Vec2 position, float height, unsigned jumps)
        : JumpBy(duration, Vec2(), height, jumps), end_(position) {}
    Vec2 end_;
};

// Waits for its duration.
class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;

  private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

// ---------------------------------------------------------------- instants

// Sets the node's position.
class Place : public ActionInstant {
  public:
    static Place* create(Vec2 position);
    Place* clone() const override;
    void execute() override;

  private:
    explicit Place(Vec2 position) : position_(position) {}
    Vec2 position_;
};

// Makes the node visible.
class Show : public ActionInstant {
  public:
    static Show* create();
    Show* clone() const override;
    void execute() override;
};

// Makes the node invisible.
class Hide : public ActionInstant {
  public:
    static Hide* create();
    Hide* clone() const override;
    void execute() override;
};

// Flips the node's visibility.
class ToggleVisibility : public ActionInstant {
  public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    void execute() override;
};

// Removes the node from its parent with cleanup, which stops all its actions (so nothing
// after it in a sequence runs). The node is kept alive until its actions' step is over.
class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create();
    RemoveSelf* clone() const override;
    void execute() override;
};

// Calls a function on the main thread when reached. The function may stop the node's actions
// or remove the node; the rest of the sequence then does not run.
class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;
    void execute() override;

  private:
    explicit CallFunc(std::function<void()> function) : function_(std::move(function)) {}
    std::function<void()> function_;
};

// ---------------------------------------------------------------- composites

// Base of the actions made of other actions. They keep their time in double precision and
// report, once done, how much of the last step they did not use, so that the action after
// them in a sequence or repeat gets it in the same step.
class CompositeAction : public ActionInterval {
  public:
    void step(float dt) override { advance(dt); }
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    // Advances by dt seconds; returns the unused part of dt once done, else a negative value.
    virtual double advance(double dt) = 0;
    // Driven by progress (under an easing): moves forward to t of the duration. Time does not
    // run backwards, so an overshooting easing holds a composite at its furthest point.
    void update(float t) override;
    CompositeAction* clone() const override = 0;

  protected:
    explicit CompositeAction(double duration);
    // True while this run is still the current one (a child's call-back may stop or restart us).
    bool stillRunning(unsigned run) const { return target_ != nullptr && run_ == run; }

    double total_; // the exact duration
    bool done_ = false;
    unsigned run_ = 0; // counts starts
};

// Runs actions one after another, time-exactly; instant children run in order in the step in
// which the actions before them end.
class Sequence : public CompositeAction {
  public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A> static Sequence* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;

  private:
    Sequence(std::vector<Ref<FiniteTimeAction>> actions, double duration)
        : CompositeAction(duration), actions_(std::move(actions)) {}
    std::vector<Ref<FiniteTimeAction>> actions_;
    size_t index_ = 0;
    bool childStarted_ = false;
};

// Runs actions at the same time; lasts as long as the longest.
class Spawn : public CompositeAction {
  public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A> static Spawn* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;

  private:
    Spawn(std::vector<Ref<FiniteTimeAction>> actions, double duration)
        : CompositeAction(duration), actions_(std::move(actions)), finished_(actions_.size(), false) {}
    std::vector<Ref<FiniteTimeAction>> actions_;
    std::vector<bool> finished_;
    bool childrenStarted_ = false;
};

// At most this many repetitions run in one step. A repeated action that takes no time would
// otherwise run its whole count (up to 4294967295) inside a single frame and freeze the game;
// the rest of the count goes on in the next steps.
constexpr unsigned kMaxRepetitionsPerStep = 1000;

// Runs an action `times` times (up to 4294967295), restarting it each time and carrying the
// time left over from one repetition into the next.
class Repeat : public CompositeAction {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    unsigned getTimesDone() const { return count_; }

  protected:
    Repeat(FiniteTimeAction* action, unsigned times, bool forever);
    Ref<FiniteTimeAction> inner_;
    unsigned times_;
    bool forever_;
    unsigned count_ = 0;
    bool innerStarted_ = false;
};

// Repeats an action until stopped; never done, so it always counts as running.
class RepeatForever : public Repeat {
  public:
    static RepeatForever* create(FiniteTimeAction* action);
    RepeatForever* clone() const override;

  private:
    explicit RepeatForever(FiniteTimeAction* action) : Repeat(action, 0, true) {}
};

// Runs an action on another node (retained while this action exists).
class TargetedAction : public CompositeAction {
  public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    TargetedAction* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;

  private:
    TargetedAction(Node* target, FiniteTimeAction* action);
    Ref<Node> forced_;
    Ref<FiniteTimeAction> inner_;
    bool innerStarted_ = false;
};

// ---------------------------------------------------------------- easing

// Runs an interval action with its progress reshaped by f(t), where f(0) = 0 and f(1) = 1.
class ActionEase : public ActionInterval {
  public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The easing curve.
    virtual float ease(float t) const = 0;
    ActionEase* clone() const override = 0;

  protected:
    explicit ActionEase(ActionInterval* inner);
    Ref<ActionInterval> inner_;
};

// Overshoots the end a little, then settles back onto it.
class EaseBackOut : public ActionEase {
  public:
    static EaseBackOut* create(ActionInterval* action);
    EaseBackOut* clone() const override;
    float ease(float t) const override;

  private:
    explicit EaseBackOut(ActionInterval* action) : ActionEase(action) {}
};

// Starts slowly: f(t) = t^rate.
class EaseIn : public ActionEase {
  public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    float ease(float t) const override;

  private:
    EaseIn(ActionInterval* action, float rate) : ActionEase(action), rate_(rate) {}
    float rate_;
};

// Ends slowly: f(t) = t^(1/rate).
class EaseOut : public ActionEase {
  public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    float ease(float t) const override;

  private:
    EaseOut(ActionInterval* action, float rate) : ActionEase(action), rate_(rate) {}
    float rate_;
};

// Starts and ends slowly: (2t)^rate / 2 in the first half, mirrored in the second.
class EaseInOut : public ActionEase {
  public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    float ease(float t) const override;

  private:
    EaseInOut(ActionInterval* action, float rate) : ActionEase(action), rate_(rate) {}
    float rate_;
};

} // namespace engine
