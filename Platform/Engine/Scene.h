#pragma once
// The root of what the director shows: design size, bottom left origin.

#include <memory>

#include "Engine/Node.h"

namespace engine {

class Scene : public Node {
public:
    static std::shared_ptr<Scene> create();
    Scene();
    const char* kind() const override { return "Scene"; }

protected:
    Scene(const Scene&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new Scene(*this)); }
};

}  // namespace engine
