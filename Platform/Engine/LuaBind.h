#pragma once
// Binding native functions into script tables. A bound function reads its
// arguments through Args, which checks each type and, on the first mistake,
// records a message naming the function, the argument and what came
// instead; the call then ends in a script error carrying that message
// (raised after every native object of the call is gone), which the caller's
// protected call logs. Nothing a script passes can crash the process.
//
// Classes are global tables. A function may be called with a dot or with a
// colon on the class or on an instance: a leading class or instance argument
// is taken as self and skipped.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "Engine/LifeToken.h"

struct lua_State;

namespace engine::lua {

class Args {
public:
    Args(lua_State* L, const char* qualifiedName, int first, std::shared_ptr<void> self);
    lua_State* state() const { return m_L; }
    const char* name() const { return m_name; }
    // Arguments after self.
    int count() const;
    bool isNil(int i) const;
    // Required arguments; on a wrong type the first error is kept and a
    // neutral value comes back.
    std::string string(int i, const char* what);
    double number(int i, const char* what);
    // A whole number within [lo, hi].
    int64_t integer(int i, const char* what, int64_t lo = INT32_MIN, int64_t hi = INT32_MAX);
    bool boolean(int i, const char* what);
    // A function argument; its stack index (0 after an error).
    int function(int i, const char* what);
    // Optional ones: nil or missing gives the fallback; another type is an error.
    std::string optString(int i, const char* what, const std::string& fallback);
    int64_t optInteger(int i, const char* what, int64_t fallback, int64_t lo = INT32_MIN,
                       int64_t hi = INT32_MAX);

    // An argument that is an instance of the class; null (and an error) else.
    std::shared_ptr<void> object(int i, const char* className, const char* what);
    // The instance the method was called on (null for a static call).
    template <typename T>
    std::shared_ptr<T> self() const {
        return std::static_pointer_cast<T>(m_self);
    }
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    void fail(const std::string& message);

private:
    int index(int i) const { return m_first + i - 1; }
    void wrongType(int i, const char* what, const char* wanted);

    lua_State* m_L;
    const char* m_name;
    int m_first;
    std::shared_ptr<void> m_self;
    std::string m_error;
};

// A bound function: pushes its results and returns their count.
using Function = int (*)(lua_State* L, Args& args);
using Entry = std::pair<const char*, Function>;

// Makes (or extends) the global class table and its instance metatable.
void registerClass(lua_State* L, const char* className, std::initializer_list<Entry> functions);
// Pushes an instance of a registered class holding the object (kept alive by
// the instance until the script drops it; null objects push nil).
void pushInstance(lua_State* L, const char* className, std::shared_ptr<void> object);

// A script function kept for a later call (a response handler). Calling it
// after its stack is gone does nothing.
class FunctionRef {
public:
    FunctionRef() = default;
    // Takes the function at stack index i of the current script stack.
    FunctionRef(lua_State* L, int i);
    ~FunctionRef();
    FunctionRef(const FunctionRef&) = delete;
    FunctionRef& operator=(const FunctionRef&) = delete;
    bool valid() const;
    // Pushes the function (true) so that the caller can push arguments and
    // hand it to LuaStack::protectedCall.
    bool push() const;
    lua_State* state() const { return m_L; }

private:
    lua_State* m_L = nullptr;
    int m_ref = -2;
    LifeGuard m_guard;
};

}  // namespace engine::lua
