/*
 * Keeps a list of started actions and steps them in each tick. Removal marks an entry and stops
 * its action at once, but the entry leaves the list only outside a tick, in compact(). A step may
 * therefore add or remove actions while the list is being walked.
 */
#include "Engine/ActionManager.h"

#include <algorithm>

#include "Engine/Node.h"

namespace engine {

Action* ActionManager::add(Node* target, const ActionPtr& action, const int tag) {
    if (!target || !action) return nullptr;
    auto e = std::make_shared<Entry>();
    e->target = target;
    // Expired at once when no shared_ptr owns the node; the actions of such a node must be removed
    // before it goes.
    e->weak = target->weak_from_this();
    e->owned = !e->weak.expired();
    e->action = action;
    action->setTag(tag);
    action->start(target);
    m_entries.push_back(e);
    return action.get();
}

void ActionManager::markRemoved(Entry& e) {
    if (e.removed) return;
    // Set first, so that an onStop() that removes actions again finds this entry already done.
    e.removed = true;
    e.action->cancel();
    e.action->stop();
}

void ActionManager::compact() {
    if (!m_ticking) std::erase_if(m_entries, [](const auto& e) { return e->removed; });
}

void ActionManager::removeAll(const Node* target) {
    for (auto& e : m_entries)
        if (e->target == target) markRemoved(*e);
    compact();
}

void ActionManager::removeByTag(const Node* target, const int tag) {
    for (auto& e : m_entries)
        if (!e->removed && e->target == target && e->action->tag() == tag) {
            markRemoved(*e);
            break;
        }
    compact();
}

void ActionManager::remove(const Action* action) {
    for (auto& e : m_entries)
        if (e->action.get() == action) markRemoved(*e);
    compact();
}

Action* ActionManager::byTag(const Node* target, const int tag) const {
    for (const auto& e : m_entries)
        if (!e->removed && e->target == target && e->action->tag() == tag) return e->action.get();
    return nullptr;
}

size_t ActionManager::countFor(const Node* target) const {
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(),
                      [&](const auto& e) { return !e->removed && e->target == target; }));
}

void ActionManager::tick(const float dt) {
    const bool outer = !m_ticking;
    m_ticking = true;
    // A copy, since a step may append to m_entries; what is added meanwhile is not stepped by this
    // pass.
    const auto entries = m_entries;
    for (const auto& e : entries) {
        if (e->removed) continue;
        std::shared_ptr<Node> hold;
        if (e->owned) {
            // Keeps the node alive through the step, even if the step drops its last other owner.
            hold = e->weak.lock();
            if (!hold) {
                // Neither cancel() nor stop() runs here, as onStop() would reach a destroyed node.
                e->removed = true;
                continue;
            }
        }
        if (!e->target->isTicking()) continue;
        const ActionPtr action = e->action;
        action->step(dt);
        if (!e->removed && action->isDone()) {
            e->removed = true;
            action->stop();
        }
    }
    // A tick nested in a step leaves the clean-up to the outermost one.
    if (outer) {
        m_ticking = false;
        compact();
    }
}

void ActionManager::clear() {
    for (auto& e : m_entries) markRemoved(*e);
    compact();
}

}  // namespace engine
