#pragma once
// One touch (the mouse on the desktop) and the listener that a node carries
// to receive touches. Locations are in design space; convert with in(node).

#include <functional>
#include <memory>

#include "Engine/Geometry.h"

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;  // now
    Vec2 previous;  // at the last event
    Vec2 start;     // where it began

    // The location in the node's own space.
    Vec2 in(const Node& node) const;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// A single-touch listener. When began returns true the listener owns the
// touch and receives its moves and end; a swallowing owner hides the touch
// from every listener after it.
class TouchListener {
public:
    std::function<bool(const Touch&)> began;
    std::function<void(const Touch&)> moved;
    std::function<void(const Touch&)> ended;
    std::function<void(const Touch&)> cancelled;
    bool swallow = false;
    bool enabled = true;

    static std::shared_ptr<TouchListener> make(std::function<bool(const Touch&)> onBegan,
                                               std::function<void(const Touch&)> onMoved = {},
                                               std::function<void(const Touch&)> onEnded = {},
                                               bool swallows = false);
};

using TouchListenerPtr = std::shared_ptr<TouchListener>;

enum class Key { Back, Menu, Delete, Enter, Other };

}  // namespace engine
