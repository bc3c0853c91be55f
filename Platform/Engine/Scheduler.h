#pragma once
// Per-frame updates and timers, advanced by the director's frame step.
//
// A timer of a node fires only while the node is running and not paused (a
// scene covered by a pushed one does not run) and never after the node is
// gone. A timer with interval i, count n and delay d fires at d + i, d + 2i,
// ... n times (n = 0: without end); a long frame fires every due time in turn.
// An interval of 0 fires once per frame from the delay on. Scheduling a key
// that a node already uses replaces that timer.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    // target may be null: a timer of the process that always runs.
    void schedule(Node* target, const std::string& key, float interval, Callback fn, int count = 0,
                  float delay = 0);
    void unschedule(const Node* target, const std::string& key);
    void unscheduleAll(const Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(const Node* target);

    // Runs the updates (in order of scheduling) then the due timers.
    void tick(float dt);
    size_t timerCount() const;
    void clear();

private:
    struct Entry;
    std::vector<std::shared_ptr<Entry>> m_timers;
    std::vector<std::shared_ptr<Entry>> m_updates;
    bool m_ticking = false;
};

}  // namespace engine
