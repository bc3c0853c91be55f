/*
 * Gives each newly constructed scene the director's design size as its size.
 */
#include "Engine/Scene.h"

#include "Engine/Director.h"

namespace engine {

std::shared_ptr<Scene> Scene::create() {
    return std::make_shared<Scene>();
}

Scene::Scene() {
    setSize(Director::kDesignSize);
}

}  // namespace engine
