#pragma once
// Base classes of actions and the manager that steps them. The concrete kinds are in actions.h.
//
// Timing under a fixed step: an interval action of duration D started on frame 0 is updated
// with the elapsed time each frame and ends on the first frame at which the elapsed time
// reaches D (within a small tolerance, so that 60 steps of 1/60 s make exactly 1 s).

#include "engine/object.h"

#include <cstddef>
#include <vector>

namespace engine {

class Node;

// Tolerance for comparing accumulated frame time with a duration.
constexpr double kTimeEpsilon = 1e-6;

class Action : public Object {
  public:
    ~Action() override = default;
    // A fresh copy that can run on another target.
    virtual Action* clone() const = 0;
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Called when the action ends or is removed from its target.
    virtual void stop() { target_ = nullptr; }
    // Advances by dt seconds of game time.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

  protected:
    Node* target_ = nullptr;
    int tag_ = -1;
};

// An action with a duration (0 for instant actions).
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    FiniteTimeAction* clone() const override = 0;

  protected:
    float duration_ = 0;
};

// An action that runs over its duration. Subclasses implement update(t) with t going from 0
// to 1. Elapsed time accumulates from the first step (an action started before a frame's
// action update gets that frame's whole dt), so a 1 s action takes exactly 60 steps of 1/60 s.
class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // t in [0, 1]; called once with t = 1 on the step at which the action ends.
    virtual void update(float t) {}
    ActionInterval* clone() const override = 0;
    double getElapsed() const { return elapsed_; }

  protected:
    explicit ActionInterval(float duration = 0) { duration_ = duration < 0 ? 0 : duration; }
    double elapsed_ = 0;
    bool started_ = false;
};

// An action that acts once and is done (place, show, hide, call-back ...).
class ActionInstant : public FiniteTimeAction {
  public:
    void step(float dt) override;
    bool isDone() const override { return done_; }
    // Performs the action.
    virtual void execute() = 0;
    // Instant actions inside a sequence are run through update(1).
    virtual void update(float t) { execute(); }
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        done_ = false;
    }
    ActionInstant* clone() const override = 0;

  protected:
    bool done_ = false;
};

// Steps every running action. One instance, owned by the director.
class ActionManager {
  public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Steps every action of every unpaused target by dt; finished actions are removed.
    void update(float dt);

  private:
    struct Entry;
    Entry* findEntry(const Node* target) const;
    // Takes the action out of its slot: stops it and lets it go (after the update, if one runs).
    void discard(Action* action);
    // After an update: drops emptied slots and entries, then lets go of removed actions.
    void sweep();

    std::vector<Entry*> entries_;  // in order of first use
    std::vector<Action*> removed_; // removed during the update, released after it
    bool updating_ = false;
};

} // namespace engine
