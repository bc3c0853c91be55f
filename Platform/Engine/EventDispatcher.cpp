/*
 * Routes one touch at a time, key releases and named events to listeners that may change the scene
 * or the listener lists while they run. A touch is offered front to back once, when it begins; the
 * listeners that accept it become claims, and only those hear of its moves and its end. Nodes are
 * held during a walk, claims keep weak links, and custom listeners are first flagged as removed,
 * then swept out when no dispatch is running.
 */
#include "Engine/EventDispatcher.h"

#include <algorithm>

#include "Engine/Node.h"

namespace engine {
namespace {

// Front to back: the reverse of drawing order.
void collectFrontToBack(Node* node, std::vector<Node*>& out) {
    // A hidden node cuts off its whole subtree, for keys as well as touches.
    if (!node->isVisible()) return;
    const std::vector<Node*> kids = node->childrenInDrawOrder();
    // Relies on the children being sorted by z. With z of -1, 0 and 2 firstFront is 1, so the walk
    // gives 2, 0, the node itself, then -1.
    size_t firstFront = 0;
    while (firstFront < kids.size() && kids[firstFront]->z() < 0) ++firstFront;
    for (size_t i = kids.size(); i-- > firstFront;) collectFrontToBack(kids[i], out);
    out.push_back(node);
    for (size_t i = firstFront; i-- > 0;) collectFrontToBack(kids[i], out);
}

}  // namespace

void EventDispatcher::touchBegan(Node* scene, const Vec2 location) {
    // A touch still open is cancelled first, so that its claimants are told before their claims
    // are cleared.
    if (m_active) touchCancelled();
    m_touch = Touch{0, location, location, location};
    m_claims.clear();
    m_active = true;
    if (!scene) return;
    std::vector<Node*> order;
    collectFrontToBack(scene, order);
    // Hold every candidate: a listener may remove nodes while we walk.
    std::vector<std::shared_ptr<Node>> holds;
    holds.reserve(order.size());
    for (Node* n : order) holds.push_back(n->weak_from_this().lock());
    for (size_t i = 0; i < order.size(); ++i) {
        // Checked again at each node, since a listener called earlier may have removed or hidden
        // it.
        if (!holds[i] || !holds[i]->isRunning() || !holds[i]->isVisibleInTree()) continue;
        const auto listeners = holds[i]->touchListeners();
        bool swallowed = false;
        for (const auto& l : listeners) {
            if (!l->enabled || !l->began) continue;
            if (!l->began(m_touch)) continue;
            m_claims.push_back({holds[i], l});
            if (l->swallow) {
                swallowed = true;
                break;
            }
        }
        if (swallowed) break;
    }
}

template <typename Fn>
void EventDispatcher::forClaims(Fn&& fn) {
    // Works on a copy because a callback may change m_claims. Visibility is not tested, so a node
    // hidden during the touch still gets its moves and its end.
    const auto claims = m_claims;
    for (const auto& c : claims) {
        const auto node = c.node.lock();
        const auto listener = c.listener.lock();
        if (!node || !listener || !node->isRunning()) continue;
        fn(*listener);
    }
}

void EventDispatcher::touchMoved(const Vec2 location) {
    if (!m_active) return;
    m_touch.previous = m_touch.location;
    m_touch.location = location;
    const Touch t = m_touch;
    forClaims([&](TouchListener& l) {
        if (l.moved) l.moved(t);
    });
}

void EventDispatcher::touchEnded(const Vec2 location) {
    if (!m_active) return;
    m_touch.previous = m_touch.location;
    m_touch.location = location;
    // Cleared before the callbacks, so touchActive is already false in them and a nested
    // touchCancelled returns at once.
    m_active = false;
    const Touch t = m_touch;
    forClaims([&](TouchListener& l) {
        if (l.ended) l.ended(t);
    });
    m_claims.clear();
}

void EventDispatcher::touchCancelled() {
    if (!m_active) return;
    m_active = false;
    const Touch t = m_touch;
    // A listener without a cancelled handler gets ended instead, so that it still learns the touch
    // is over.
    forClaims([&](TouchListener& l) {
        if (l.cancelled)
            l.cancelled(t);
        else if (l.ended)
            l.ended(t);
    });
    m_claims.clear();
}

void EventDispatcher::keyReleased(Node* scene, const Key key) {
    if (!scene) return;
    std::vector<Node*> order;
    collectFrontToBack(scene, order);
    std::vector<std::shared_ptr<Node>> holds;
    for (Node* n : order)
        if (n->keyHandler()) holds.push_back(n->weak_from_this().lock());
    for (const auto& n : holds) {
        if (!n || !n->isRunning() || !n->keyHandler()) continue;
        // The copy keeps the function alive if the handler replaces itself on the node.
        const auto handler = n->keyHandler();
        if (handler(key)) break;
    }
}

int EventDispatcher::addCustomListener(const std::string& name, CustomHandler fn,
                                       const int priority, Node* owner) {
    // Ids start at 1, so 0 tells the caller that nothing was added.
    if (!fn) return 0;
    auto c = std::make_shared<Custom>();
    c->id = m_nextId++;
    c->name = name;
    c->fn = std::move(fn);
    c->priority = priority;
    c->order = ++m_order;
    if (owner) {
        c->owner = owner->weak_from_this();
        // Tells a listener whose owner has died from one that never had an owner; the weak link is
        // empty in both cases.
        c->tied = true;
    }
    m_customs.push_back(c);
    return c->id;
}

void EventDispatcher::removeCustomListener(const int id) {
    for (auto& c : m_customs)
        if (c->id == id) c->removed = true;
    if (!m_dispatching) std::erase_if(m_customs, [](const auto& c) { return c->removed; });
}

void EventDispatcher::removeCustomListeners(const std::string& name) {
    for (auto& c : m_customs)
        if (c->name == name) c->removed = true;
    if (!m_dispatching) std::erase_if(m_customs, [](const auto& c) { return c->removed; });
}

size_t EventDispatcher::dispatchCustom(const std::string& name, std::any data) {
    std::vector<std::shared_ptr<Custom>> targets;
    // Listeners added by a handler are not in this list and wait for the next dispatch; those
    // removed meanwhile are skipped by their flag.
    for (const auto& c : m_customs)
        if (!c->removed && c->name == name) targets.push_back(c);
    // Listeners A, B and C added in that order with priorities 0, -1 and 0 run as B, A, C.
    std::stable_sort(targets.begin(), targets.end(), [](const auto& a, const auto& b) {
        return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
    });
    CustomEvent event;
    event.name = name;
    event.data = std::move(data);
    size_t ran = 0;
    ++m_dispatching;
    for (const auto& c : targets) {
        if (c->removed) continue;
        // Keeps the owner alive until its handler has returned, even if the handler takes it out
        // of the scene.
        std::shared_ptr<Node> hold;
        if (c->tied) {
            hold = c->owner.lock();
            if (!hold) {
                c->removed = true;
                continue;
            }
        }
        const CustomHandler fn = c->fn;
        fn(event);
        ++ran;
        if (event.stopped()) break;
    }
    --m_dispatching;
    // Handlers may dispatch again, so only the outermost call sweeps the list.
    if (!m_dispatching) std::erase_if(m_customs, [](const auto& c) { return c->removed; });
    return ran;
}

size_t EventDispatcher::customListenerCount(const std::string& name) const {
    return static_cast<size_t>(
        std::count_if(m_customs.begin(), m_customs.end(), [&](const auto& c) {
            // A listener whose owner is gone may still be stored until a dispatch finds it, so it
            // is left out here.
            return !c->removed && c->name == name && (!c->tied || !c->owner.expired());
        }));
}

void EventDispatcher::clear() {
    m_claims.clear();
    m_active = false;
    // The flags stop a dispatch in progress from running the rest of its targets; that dispatch
    // then sweeps the list.
    for (auto& c : m_customs) c->removed = true;
    if (!m_dispatching) m_customs.clear();
}

}  // namespace engine
