#include "engine/action.h"

#include "engine/log.h"
#include "engine/node.h"

#include <algorithm>

namespace engine {

// The actions of one target in the order they were added. During an update, removed actions
// leave an empty slot (swept afterwards) so that indices stay valid, and actions added during
// the update are marked fresh: they were started at once but are first stepped next frame.
struct ActionManager::Entry {
    struct Slot {
        Action* action; // retained; null once removed
        bool fresh;
    };
    Node* target;
    std::vector<Slot> slots;
    bool paused;

    bool hasLiveActions() const {
        return std::any_of(slots.begin(), slots.end(), [](const Slot& s) { return s.action != nullptr; });
    }
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Targets may be gone by now: let go of the actions without stopping them.
    std::vector<Entry*> entries;
    entries.swap(entries_);
    std::vector<Action*> removed;
    removed.swap(removed_);
    for (Entry* e : entries) {
        for (auto& slot : e->slots)
            if (slot.action) slot.action->release();
        delete e;
    }
    for (Action* a : removed)
        a->release();
}

ActionManager::Entry* ActionManager::findEntry(const Node* target) const {
    for (Entry* e : entries_)
        if (e->target == target) return e;
    return nullptr;
}

void ActionManager::discard(Action* action) {
    action->stop();
    if (updating_)
        removed_.push_back(action);
    else
        action->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        logWarning("ActionManager: an action needs an action and a target");
        return;
    }
    if (action->getTarget()) {
        logWarning("ActionManager: the action is already running; run a clone instead");
        return;
    }
    Entry* e = findEntry(target);
    if (!e) {
        e = new Entry{target, {}, paused};
        entries_.push_back(e);
    } else if (!e->hasLiveActions()) {
        e->paused = paused;
    }
    action->retain();
    e->slots.push_back({action, updating_});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry* e = entries_[i];
        for (auto& slot : e->slots) {
            if (slot.action != action) continue;
            slot.action = nullptr;
            if (!updating_ && !e->hasLiveActions()) {
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                delete e;
            }
            discard(action);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = findEntry(target);
    if (!e) return;
    for (auto& slot : e->slots)
        if (slot.action && slot.action->getTag() == tag) {
            removeAction(slot.action);
            return;
        }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = findEntry(target);
    if (!e) return;
    std::vector<Action*> taken;
    for (auto& slot : e->slots)
        if (slot.action) taken.push_back(std::exchange(slot.action, nullptr));
    if (!updating_) {
        std::erase(entries_, e);
        delete e;
    }
    // Stopping and releasing may free other nodes, which come back here: the entry is settled first.
    for (Action* a : taken)
        discard(a);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (Entry* e = findEntry(target))
        for (const auto& slot : e->slots)
            if (slot.action && slot.action->getTag() == tag) return slot.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = findEntry(target);
    if (!e) return 0;
    return static_cast<size_t>(std::count_if(e->slots.begin(), e->slots.end(), [](const Entry::Slot& s) {
        return s.action != nullptr && !s.action->isDone();
    }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = findEntry(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = findEntry(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    if (updating_) {
        logWarning("ActionManager: update called from inside an update; ignored");
        return;
    }
    updating_ = true;
    // Targets that get their first action during this update wait for the next frame.
    const size_t targetCount = entries_.size();
    for (size_t i = 0; i < targetCount; ++i) {
        Entry* e = entries_[i];
        if (e->paused || !e->hasLiveActions()) continue;
        // A call-back may remove (and so free) its own node: keep it alive through its step.
        Node* target = e->target;
        target->retain();
        const size_t actionCount = e->slots.size();
        for (size_t j = 0; j < actionCount && !e->paused; ++j) {
            Action* action = e->slots[j].action;
            if (!action || e->slots[j].fresh) continue;
            action->step(dt);
            // The slot is re-read: the step may have removed this action.
            if (e->slots[j].action == action && action->isDone()) {
                e->slots[j].action = nullptr;
                discard(action);
            }
        }
        target->release(); // may free the node; its destructor only marks slots now
    }
    sweep();
}

void ActionManager::sweep() {
    updating_ = false;
    for (Entry* e : entries_) {
        std::erase_if(e->slots, [](const Entry::Slot& s) { return s.action == nullptr; });
        for (auto& slot : e->slots)
            slot.fresh = false;
    }
    std::erase_if(entries_, [](Entry* e) {
        if (!e->slots.empty()) return false;
        delete e;
        return true;
    });
    // Releasing may free actions that hold nodes, whose destructors call back in: done last.
    std::vector<Action*> removed;
    removed.swap(removed_);
    for (Action* a : removed)
        a->release();
}

} // namespace engine
