#pragma once
// Touches, key releases and custom events.
//
// Touch order: the listeners of the running scene's nodes, front to back (the
// reverse of drawing order: higher z and later arrival first; a node before
// the children it draws under it), and within one node in the order added.
// Hidden nodes and everything under them take no touches. A listener whose
// began returns true owns the touch; a swallowing owner ends the search.
//
// Custom events: listeners run by priority (lower first), then in the order
// added; a listener tied to a node is dropped when the node is gone.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Touch.h"

namespace engine {

class Node;

struct CustomEvent {
    std::string name;
    std::any data;
    // Stops the listeners after this one.
    void stop() const { m_stopped = true; }
    bool stopped() const { return m_stopped; }

private:
    mutable bool m_stopped = false;
};

class EventDispatcher {
public:
    using CustomHandler = std::function<void(const CustomEvent&)>;

    void touchBegan(Node* scene, Vec2 location);
    void touchMoved(Vec2 location);
    void touchEnded(Vec2 location);
    void touchCancelled();
    bool touchActive() const { return m_active; }

    // Delivers to every node's key handler, front first, until one returns true.
    void keyReleased(Node* scene, Key key);

    int addCustomListener(const std::string& name, CustomHandler fn, int priority = 0,
                          Node* owner = nullptr);
    void removeCustomListener(int id);
    void removeCustomListeners(const std::string& name);
    // The number of listeners that ran.
    size_t dispatchCustom(const std::string& name, std::any data = {});
    size_t customListenerCount(const std::string& name) const;

    void clear();

private:
    struct Claim {
        std::weak_ptr<Node> node;
        std::weak_ptr<TouchListener> listener;
    };
    struct Custom {
        int id = 0;
        std::string name;
        CustomHandler fn;
        int priority = 0;
        uint64_t order = 0;
        bool tied = false;
        std::weak_ptr<Node> owner;
        bool removed = false;
    };

    template <typename Fn>
    void forClaims(Fn&& fn);

    Touch m_touch;
    bool m_active = false;
    std::vector<Claim> m_claims;
    std::vector<std::shared_ptr<Custom>> m_customs;
    int m_nextId = 1;
    uint64_t m_order = 0;
    int m_dispatching = 0;
};

}  // namespace engine
