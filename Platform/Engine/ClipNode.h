#pragma once
// Shows its children only inside its own rectangle (axis-aligned in design
// space; a rotated clip node clips to the box around it).

#include <memory>

#include "Engine/Node.h"

namespace engine {

class ClipNode : public Node {
public:
    static std::shared_ptr<ClipNode> create(Size size);
    ClipNode() { setClipsChildren(true); }
    const char* kind() const override { return "ClipNode"; }

protected:
    ClipNode(const ClipNode&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new ClipNode(*this)); }
};

inline std::shared_ptr<ClipNode> ClipNode::create(const Size size) {
    auto c = std::make_shared<ClipNode>();
    c->setSize(size);
    return c;
}

}  // namespace engine
