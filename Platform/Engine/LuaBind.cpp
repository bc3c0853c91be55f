/*
 * Exposes native functions to Lua as fields of global class tables. Calls to them enter Dispatch,
 * which works out whether the first value is the class or an instance, wraps the rest in Args and
 * runs the native. The typed getters of Args record the first fault and then return empty values,
 * so a native can read its arguments in a row and test ok() once; Dispatch raises the fault as a
 * Lua error. Objects cross over as userdata holding a shared_ptr, and FunctionRef keeps a Lua
 * function in the registry for later calls.
 */
#include "Engine/LuaBind.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <lua.hpp>

#include "Engine/ScriptEngine.h"

namespace engine::lua {

namespace {

constexpr const char* kInstancePrefix = "zevad.class.";

// The userdata owns one share, so the object lives at least until Lua collects it.
struct Instance {
    std::shared_ptr<void> object;
};

int CollectInstance(lua_State* L) {
    if (auto* const instance = static_cast<Instance*>(lua_touserdata(L, 1))) {
        // Only the destructor runs here, because the memory block belongs to Lua.
        instance->~Instance();
    }
    return 0;
}

// Pushes the instance metatable of a class (made on first use).
void PushMetatable(lua_State* L, const char* className) {
    const std::string key = std::string(kInstancePrefix) + className;
    // Returns 0 when the key already exists, yet still pushes that metatable, so the fields are
    // filled in once. The class table must be global by then, or __index would be set to nil.
    if (luaL_newmetatable(L, key.c_str()) != 0) {
        lua_getglobal(L, className);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, CollectInstance);
        lua_setfield(L, -2, "__gc");
        lua_pushstring(L, className);
        lua_setfield(L, -2, "__name");
    }
}

// Upvalues: 1 the native function, 2 the qualified name, 3 the class name.
int Dispatch(lua_State* L) {
    auto* const fn = reinterpret_cast<Function>(lua_touserdata(L, lua_upvalueindex(1)));
    const char* const qualified = lua_tostring(L, lua_upvalueindex(2));
    const char* const className = lua_tostring(L, lua_upvalueindex(3));
    // A plain buffer outlives the inner block, which ends before luaL_error is called. That call
    // may leave by longjmp and skip destructors, so self, args and their strings must be gone
    // first. Messages over 511 characters are cut.
    char message[512];
    int results = 0;
    {
        int first = 1;
        std::shared_ptr<void> self;
        lua_getglobal(L, className);
        // Class:method(...) passes the class table as the first value, which is skipped. The
        // pushed table counts towards the top, so at least 2 is needed; with no arguments slot 1
        // would be that table itself.
        if (lua_gettop(L) >= 2 && lua_rawequal(L, 1, -1)) first = 2;
        lua_pop(L, 1);
        if (first == 1 && lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
            PushMetatable(L, className);
            // Only the metatable of exactly this class makes the value self; other userdata stays
            // argument 1.
            if (lua_rawequal(L, -1, -2)) {
                first = 2;
                self = static_cast<Instance*>(lua_touserdata(L, 1))->object;
            }
            // Both metatables must go, since Args counts arguments from the stack top.
            lua_pop(L, 2);
        }
        Args args(L, qualified, first, std::move(self));
        results = fn(L, args);
        if (args.ok()) return results;
        std::snprintf(message, sizeof message, "%s", args.error().c_str());
    }
    return luaL_error(L, "%s", message);
}

const char* TypeName(lua_State* L, const int index) {
    if (index > lua_gettop(L)) return "nothing";
    return lua_typename(L, lua_type(L, index));
}

}  // namespace

Args::Args(lua_State* L, const char* qualifiedName, const int first, std::shared_ptr<void> self)
    : m_L(L), m_name(qualifiedName), m_first(first), m_self(std::move(self)) {}

int Args::count() const {
    // With first 2 and three values on the stack there are two arguments. The live top is used, so
    // a native should read its arguments before pushing results.
    return std::max(0, lua_gettop(m_L) - m_first + 1);
}

bool Args::isNil(const int i) const {
    return i > count() || lua_isnil(m_L, index(i));
}

void Args::fail(const std::string& message) {
    if (m_error.empty()) m_error = std::string(m_name) + ": " + message;
}

void Args::wrongType(const int i, const char* const what, const char* const wanted) {
    fail("argument " + std::to_string(i) + " (" + what + ") must be " + wanted + ", got " +
         TypeName(m_L, index(i)));
}

std::string Args::string(const int i, const char* const what) {
    if (!ok()) return {};
    // Only real strings: a number is not silently turned into text.
    if (i > count() || lua_type(m_L, index(i)) != LUA_TSTRING) {
        wrongType(i, what, "a string");
        return {};
    }
    size_t length = 0;
    // The explicit length keeps zero bytes inside the text.
    const char* const text = lua_tolstring(m_L, index(i), &length);
    return std::string(text, length);
}

double Args::number(const int i, const char* const what) {
    if (!ok()) return 0;
    // The type is tested first because lua_tonumber would also accept a numeric string such as
    // "12".
    if (i > count() || lua_type(m_L, index(i)) != LUA_TNUMBER) {
        wrongType(i, what, "a number");
        return 0;
    }
    const double value = lua_tonumber(m_L, index(i));
    if (!std::isfinite(value)) {
        fail("argument " + std::to_string(i) + " (" + what + ") must be finite");
        return 0;
    }
    return value;
}

int64_t Args::integer(const int i, const char* const what, const int64_t lo, const int64_t hi) {
    const double value = number(i, what);
    if (!ok()) return 0;
    // With a range of 0 to 10, both 2.5 and 11 are refused rather than rounded or clamped.
    if (value != std::floor(value) || value < static_cast<double>(lo) ||
        value > static_cast<double>(hi)) {
        fail("argument " + std::to_string(i) + " (" + what + ") must be a whole number from " +
             std::to_string(lo) + " to " + std::to_string(hi));
        return 0;
    }
    return static_cast<int64_t>(value);
}

bool Args::boolean(const int i, const char* const what) {
    if (!ok()) return false;
    if (i > count() || lua_type(m_L, index(i)) != LUA_TBOOLEAN) {
        wrongType(i, what, "a boolean");
        return false;
    }
    return lua_toboolean(m_L, index(i)) != 0;
}

int Args::function(const int i, const char* const what) {
    if (!ok()) return 0;
    if (i > count() || !lua_isfunction(m_L, index(i))) {
        wrongType(i, what, "a function");
        return 0;
    }
    // This is a stack position, usable only while the value stays there; a FunctionRef made from
    // it lasts beyond the call. Failure gives 0, which is no valid position.
    return index(i);
}

std::shared_ptr<void> Args::object(const int i, const char* const className,
                                   const char* const what) {
    if (!ok()) return nullptr;
    const int at = index(i);
    bool match = false;
    if (i <= count() && lua_type(m_L, at) == LUA_TUSERDATA && lua_getmetatable(m_L, at)) {
        PushMetatable(m_L, className);
        match = lua_rawequal(m_L, -1, -2) != 0;
        lua_pop(m_L, 2);
    }
    if (!match) {
        wrongType(i, what, (std::string("a ") + className).c_str());
        return nullptr;
    }
    return static_cast<Instance*>(lua_touserdata(m_L, at))->object;
}

std::string Args::optString(const int i, const char* const what, const std::string& fallback) {
    // Missing and nil both give the fallback, which is not checked against the range; a value of
    // the wrong type is still an error.
    if (isNil(i)) return fallback;
    return string(i, what);
}

int64_t Args::optInteger(const int i, const char* const what, const int64_t fallback,
                         const int64_t lo, const int64_t hi) {
    if (isNil(i)) return fallback;
    return integer(i, what, lo, hi);
}

void registerClass(lua_State* L, const char* const className,
                   const std::initializer_list<Entry> functions) {
    lua_getglobal(L, className);
    // An existing table is extended, so functions already in it stay unless a name repeats.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, className);
    }
    for (const auto& [name, fn] : functions) {
        const std::string qualified = std::string(className) + "." + name;
        // The push order of these three values fixes the upvalue numbers that Dispatch reads.
        lua_pushlightuserdata(L, reinterpret_cast<void*>(fn));
        lua_pushstring(L, qualified.c_str());
        lua_pushstring(L, className);
        lua_pushcclosure(L, Dispatch, 3);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
    // Made now, while the class table is known to be global, so that instances find their methods
    // through __index.
    PushMetatable(L, className);
    lua_pop(L, 1);
}

void pushInstance(lua_State* L, const char* const className, std::shared_ptr<void> object) {
    if (object == nullptr) {
        lua_pushnil(L);
        return;
    }
    void* const memory = lua_newuserdata(L, sizeof(Instance));
    // Constructed before the metatable is attached, so __gc can never destroy an unbuilt Instance.
    new (memory) Instance{std::move(object)};
    PushMetatable(L, className);
    lua_setmetatable(L, -2);
}

FunctionRef::FunctionRef(lua_State* L, const int i) : m_L(L) {
    // Only functions from the script engine's current state are taken; otherwise m_L becomes null
    // and the reference stays invalid.
    LuaStack* const stack = ScriptEngine::stack();
    if (stack == nullptr || stack->state() != L || !lua_isfunction(L, i)) {
        m_L = nullptr;
        return;
    }
    m_guard = stack->guard();
    lua_pushvalue(L, i);
    // luaL_ref pops the copy pushed above, leaving the caller's stack as it was.
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

FunctionRef::~FunctionRef() {
    // Once the guard is dead the state may be closed, so the slot is left alone.
    if (valid()) luaL_unref(m_L, LUA_REGISTRYINDEX, m_ref);
}

bool FunctionRef::valid() const {
    return m_L != nullptr && m_ref >= 0 && m_guard.alive();
}

// True means exactly one value was pushed; on false the stack is untouched and nothing may be
// popped.
bool FunctionRef::push() const {
    if (!valid()) return false;
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_ref);
    return true;
}

}  // namespace engine::lua
