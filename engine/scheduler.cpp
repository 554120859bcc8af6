/*
 * Runs timed callbacks, each identified by target and key. While update walks timers_, new timers
 * wait in added_ and removed ones are only marked dead, so the vector neither grows nor shrinks
 * under the loop; both are settled once it ends. Outside update, changes take effect at once.
 */
#include "engine/scheduler.h"

#include "engine/action.h"

#include <algorithm>

namespace engine {

void Scheduler::schedule(Callback callback, Node* target, float interval, int repeat, float delay,
                         const std::string& key) {
    // During an update the replaced timer stays in timers_, marked dead, while its successor waits
    // in added_.
    unschedule(key, target);
    // The last count is calls left: repeat 0 gives 1, repeat 2 gives 3, and a negative repeat
    // becomes -1. The new timer starts unpaused even when the target's others are paused.
    Timer timer{std::move(callback),
                target,
                key,
                std::max(0.f, interval),
                0,
                std::max(0.f, delay),
                repeat < 0 ? -1L : static_cast<long>(repeat) + 1,
                false,
                false,
                false};
    (updating_ ? added_ : timers_).push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, const Node* target) {
    auto kill = [&](std::vector<Timer>& list) {
        for (Timer& t : list)
            if (t.target == target && t.key == key) t.dead = true;
    };
    kill(timers_);
    kill(added_);
    if (!updating_) std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

void Scheduler::unscheduleAllForTarget(const Node* target) {
    for (Timer& t : timers_)
        if (t.target == target) t.dead = true;
    for (Timer& t : added_)
        if (t.target == target) t.dead = true;
    if (!updating_) std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    auto has = [&](const std::vector<Timer>& list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const Timer& t) { return !t.dead && t.target == target && t.key == key; });
    };
    return has(timers_) || has(added_);
}

void Scheduler::pauseTarget(const Node* target) {
    for (Timer& t : timers_)
        if (t.target == target) t.paused = true;
    for (Timer& t : added_)
        if (t.target == target) t.paused = true;
}

void Scheduler::resumeTarget(const Node* target) {
    for (Timer& t : timers_)
        if (t.target == target) t.paused = false;
    for (Timer& t : added_)
        if (t.target == target) t.paused = false;
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Index loop: callbacks may schedule (into added_) or kill timers (marked dead).
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (t.dead || t.paused) continue;
        t.elapsed += dt;
        double due = t.started ? t.interval : (t.delay > 0 ? t.delay : t.interval);
        if (t.elapsed + kTimeEpsilon < due) continue;
        float passed = static_cast<float>(t.elapsed);
        // The overshoot carries over: due 0.5 with 0.6 elapsed leaves 0.1 towards the next call. A
        // timer is called at most once per update, so a long frame's backlog is worked off over
        // later updates.
        t.elapsed = due > 0 ? std::max(0.0, t.elapsed - due) : 0;
        t.started = true;
        // Marked dead before its last call, so isScheduled no longer sees it there; -1 is never
        // counted down.
        if (t.remaining > 0 && --t.remaining == 0) t.dead = true;
        Callback callback = t.callback; // the timer may be replaced while it runs
        callback(due > 0 ? passed : dt);
    }
    updating_ = false;
    std::erase_if(timers_, [](const Timer& t) { return t.dead; });
    for (Timer& t : added_)
        if (!t.dead) timers_.push_back(std::move(t));
    added_.clear();
}

} // namespace engine
