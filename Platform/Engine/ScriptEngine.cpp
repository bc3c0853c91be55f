/*
 * Owns the current stack in a function-local static; setting another, or null, destroys the one
 * before it.
 */
#include "Engine/ScriptEngine.h"

namespace engine {

namespace {
std::unique_ptr<LuaStack>& Current() {
    static std::unique_ptr<LuaStack> stack;
    return stack;
}
}  // namespace

LuaStack* ScriptEngine::stack() {
    return Current().get();
}

void ScriptEngine::setStack(std::unique_ptr<LuaStack> stack) {
    Current() = std::move(stack);
}

}  // namespace engine
