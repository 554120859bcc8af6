#pragma once
// Keyed timers per target node, stepped by the director once per frame (after actions).

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
  public:
    using Callback = std::function<void(float)>;

    // Calls callback every interval seconds (0: every frame), repeat + 1 times (-1: forever),
    // first after delay (or after interval when delay is 0 and interval is not). A timer with
    // the same target and key is replaced.
    void schedule(Callback callback, Node* target, float interval, int repeat, float delay,
                  const std::string& key);
    void unschedule(const std::string& key, const Node* target);
    void unscheduleAllForTarget(const Node* target);
    bool isScheduled(const std::string& key, const Node* target) const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    void update(float dt);
    size_t timerCount() const { return timers_.size(); }

  private:
    struct Timer {
        Callback callback;
        Node* target;
        std::string key;
        double interval;
        double elapsed;
        double delay;
        long remaining; // -1 forever
        bool paused;
        bool dead;
        bool started;
    };
    std::vector<Timer> timers_;
    std::vector<Timer> added_;
    bool updating_ = false;
};

} // namespace engine
