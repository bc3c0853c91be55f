#pragma once
// The script engine's stack: one Lua state (LuaJIT, the Lua 5.1 interface)
// with the safe part of the standard library, a loader that reads scripts
// through the file search paths and deciphers the ones that carry the sign,
// and calls into script globals that never let a script error escape: every
// error is caught, logged with its traceback, and reported as false.
//
// The library it opens: base (without dofile and loadfile), table, string,
// math, bit, package (require reads "src/<name>.lua" through the loader only;
// no C modules) and os.time, os.clock, os.date and os.difftime. No io, no ffi.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Engine/LifeToken.h"

struct lua_State;

namespace engine {

// An argument for a script call.
using LuaValue = std::variant<std::monostate, bool, double, std::string>;

class LuaStack {
public:
    static constexpr size_t kMaxScriptBytes = 8u * 1024u * 1024u;
    static constexpr const char* kScriptFolder = "src/";

    LuaStack();
    ~LuaStack();
    LuaStack(const LuaStack&) = delete;
    LuaStack& operator=(const LuaStack&) = delete;

    lua_State* state() const { return m_L; }
    LifeGuard guard() const { return m_life.guard(); }

    // Scripts that begin with the sign are enciphered with the key.
    void setXXTEAKeyAndSign(std::string_view key, std::string_view sign);
    const std::string& sign() const { return m_sign; }

    // Runs a script found through the search paths ("src/main.lua").
    bool executeScriptFile(const std::string& name);
    bool executeString(std::string_view code, const std::string& chunkName = "string");

    // Plain text as it is; signed data deciphered. False when the sign is
    // there but the rest does not decipher under the key.
    static bool decodeScript(std::string_view bytes, std::string_view key, std::string_view sign,
                             std::string& text, std::string& error);
    // Deciphers and compiles a script and leaves the chunk on the stack.
    bool loadChunk(std::string_view bytes, const std::string& chunkName, std::string& error);

    // Calls a global function with the arguments; its results are dropped.
    // False (logged) when the global is not a function or the call failed.
    bool callGlobal(const char* name, std::initializer_list<LuaValue> args = {});
    bool hasGlobalFunction(const char* name) const;
    // Calls the function on top of the stack (popped) with nargs arguments
    // above it, catching errors. False (logged) on error.
    bool protectedCall(int nargs, const char* what);

    // A global read back as text (tests, the start-up check); "" when absent.
    std::string globalString(const char* name) const;

    const std::string& lastError() const { return m_lastError; }

private:
    void openLibraries();
    void installLoader();
    void fail(const std::string& what, const std::string& error);

    lua_State* m_L = nullptr;
    std::string m_key;
    std::string m_sign;
    std::string m_lastError;
    LifeToken m_life;
};

}  // namespace engine
