#pragma once
// Runs the actions of every node, stepped by the director's frame. An action
// advances only while its node is ticking and is dropped when its node is
// cleaned up or destroyed.

#include <memory>
#include <vector>

#include "Engine/Action.h"

namespace engine {

class Node;

class ActionManager {
public:
    Action* add(Node* target, const ActionPtr& action, int tag);
    void removeAll(const Node* target);
    void removeByTag(const Node* target, int tag);
    void remove(const Action* action);
    Action* byTag(const Node* target, int tag) const;
    size_t countFor(const Node* target) const;

    void tick(float dt);
    void clear();

private:
    struct Entry {
        Node* target = nullptr;
        std::weak_ptr<Node> weak;
        bool owned = false;
        ActionPtr action;
        bool removed = false;
    };
    void markRemoved(Entry& e);
    void compact();

    std::vector<std::shared_ptr<Entry>> m_entries;
    bool m_ticking = false;
};

}  // namespace engine
