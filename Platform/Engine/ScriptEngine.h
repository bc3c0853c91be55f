#pragma once
// The engine's current script engine: the stack the start-up made. Null
// before the start-up and after reset.

#include <memory>

#include "Engine/LuaStack.h"

namespace engine {

class ScriptEngine {
public:
    static LuaStack* stack();
    static void setStack(std::unique_ptr<LuaStack> stack);
    static void reset() { setStack(nullptr); }
};

}  // namespace engine
