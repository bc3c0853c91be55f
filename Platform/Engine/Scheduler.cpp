/*
 * Drives per-frame node updates and keyed timers from a single tick. Scheduling adds shared
 * entries and unscheduling marks them removed; during a tick the erasing waits until the outermost
 * tick ends, because callbacks may change both lists. A tick updates the nodes first, then
 * advances the clock of each live timer and fires what is due. Entries watch their nodes without
 * keeping them alive.
 */
#include "Engine/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "Engine/Node.h"

namespace engine {
namespace {
// Slack for summed frame steps that land a rounding error short of the due time.
constexpr double kEpsilon = 1e-6;
}

// One timer or update. clock adds up only the steps received while the node ticks, and nextAt and
// lastFire are points on that clock, so a pause postpones a timer instead of making it catch up.
struct Scheduler::Entry {
    Node* target = nullptr;
    std::weak_ptr<Node> weak;
    bool owned = false;  // weak was set: its expiry means the node is gone
    std::string key;
    Callback fn;
    double interval = 0;
    int remaining = 0;  // 0: without end
    bool endless = true;
    double clock = 0;
    double nextAt = 0;
    double lastFire = 0;
    bool removed = false;
};

namespace {

template <typename E>
void attach(E& e, Node* target) {
    e.target = target;
    if (target) {
        // Ownership is read once, here. A node not held by a shared pointer at this moment has no
        // expiry to test, so it must be unscheduled before it is destroyed.
        e.weak = target->weak_from_this();
        e.owned = !e.weak.expired();
    }
}

// Null when the node is gone or not ticking; otherwise a hold on the node
// (empty for nodes not owned by a shared pointer) and true.
template <typename E>
bool live(const E& e, std::shared_ptr<Node>& hold) {
    if (e.removed) return false;
    if (!e.target) return true;
    if (e.owned) {
        // The lock keeps the node alive through the caller's turn, even if a callback drops the
        // last other reference.
        hold = e.weak.lock();
        if (!hold) return false;
    }
    return e.target->isTicking();
}

}  // namespace

void Scheduler::schedule(Node* target, const std::string& key, const float interval, Callback fn,
                         const int count, const float delay) {
    unschedule(target, key);
    auto e = std::make_shared<Entry>();
    attach(*e, target);
    e->key = key;
    e->fn = std::move(fn);
    e->interval = std::isfinite(interval) ? std::max(0.0f, interval) : 0.0;
    e->endless = count <= 0;
    e->remaining = std::max(0, count);
    e->nextAt = (std::isfinite(delay) ? std::max(0.0f, delay) : 0.0) + e->interval;
    m_timers.push_back(std::move(e));
}

void Scheduler::unschedule(const Node* target, const std::string& key) {
    for (auto& e : m_timers)
        if (!e->removed && e->target == target && e->key == key) e->removed = true;
    if (!m_ticking) std::erase_if(m_timers, [](const auto& e) { return e->removed; });
}

void Scheduler::unscheduleAll(const Node* target) {
    for (auto& e : m_timers)
        if (e->target == target) e->removed = true;
    for (auto& e : m_updates)
        if (e->target == target) e->removed = true;
    if (!m_ticking) {
        std::erase_if(m_timers, [](const auto& e) { return e->removed; });
        std::erase_if(m_updates, [](const auto& e) { return e->removed; });
    }
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const auto& e) {
        return !e->removed && e->target == target && e->key == key;
    });
}

void Scheduler::scheduleUpdate(Node* target) {
    if (!target) return;
    for (const auto& e : m_updates)
        if (!e->removed && e->target == target) return;
    auto e = std::make_shared<Entry>();
    attach(*e, target);
    m_updates.push_back(std::move(e));
}

void Scheduler::unscheduleUpdate(const Node* target) {
    for (auto& e : m_updates)
        if (e->target == target) e->removed = true;
    if (!m_ticking) std::erase_if(m_updates, [](const auto& e) { return e->removed; });
}

void Scheduler::tick(const float dt) {
    const double step = std::isfinite(dt) ? std::max(0.0f, dt) : 0.0;
    // A tick started from within a callback must neither erase entries nor clear the flag while
    // the outer one is still running.
    const bool outer = !m_ticking;
    m_ticking = true;

    // Iterating over a copy keeps the loop valid when callbacks add entries; those removed
    // meanwhile are skipped by live.
    const auto updates = m_updates;
    for (const auto& e : updates) {
        std::shared_ptr<Node> hold;
        if (!live(*e, hold)) continue;
        e->target->update(static_cast<float>(step));
    }

    // Copied after the updates have run, so a timer scheduled by an update already advances in
    // this tick, while one scheduled by a timer callback waits for the next.
    const auto timers = m_timers;
    for (const auto& e : timers) {
        std::shared_ptr<Node> hold;
        if (!live(*e, hold)) continue;
        e->clock += step;
        // With interval 0.5 and a first step of 1.2 this fires for 0.5 and 1.0 and leaves nextAt
        // at 1.5.
        while (!e->removed && e->clock + kEpsilon >= e->nextAt) {
            const double since = e->clock - e->lastFire;
            e->lastFire = e->clock;
            if (e->interval > 0) {
                e->lastFire = e->nextAt;
                e->nextAt += e->interval;
            } else {
                // Four epsilons lie beyond the slack of the loop test, so a following tick with a
                // step of 0 does not fire again.
                e->nextAt = e->clock + kEpsilon * 4;  // once per frame
            }
            const bool last = !e->endless && --e->remaining <= 0;
            // Marked before the call, so within its last callback the timer already counts as
            // unscheduled.
            if (last) e->removed = true;
            const Callback fn = e->fn;  // the callback may replace this timer
            fn(static_cast<float>(e->interval > 0 ? e->interval : since));
            if (e->interval <= 0) break;
            // A node stopped by its own callback fires no more.
            if (e->target && !e->target->isTicking()) break;
        }
    }

    if (outer) {
        m_ticking = false;
        std::erase_if(m_timers, [](const auto& e) { return e->removed; });
        std::erase_if(m_updates, [](const auto& e) { return e->removed; });
    }
}

size_t Scheduler::timerCount() const {
    return static_cast<size_t>(
        std::count_if(m_timers.begin(), m_timers.end(), [](const auto& e) { return !e->removed; }));
}

void Scheduler::clear() {
    // Marking comes first because a running tick still holds copies of these entries and must skip
    // them.
    for (auto& e : m_timers) e->removed = true;
    for (auto& e : m_updates) e->removed = true;
    if (!m_ticking) {
        m_timers.clear();
        m_updates.clear();
    }
}

}  // namespace engine
