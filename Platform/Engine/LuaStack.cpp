/*
 * Creates a Lua state with a restricted library set and runs scripts in it. Setup opens the
 * libraries, then swaps package.loaders so that require finds files through ModuleSearcher. Script
 * files and required modules both pass through loadChunk, which deciphers signed bytes, refuses
 * bytecode and leaves the compiled function on the stack. protectedCall runs script files, strings
 * and the globals that callGlobal pushes, turning a script error into false, a log line and
 * m_lastError.
 */
#include "Engine/LuaStack.h"

#include <cstring>
#include <lua.hpp>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Engine/Xxtea.h"

namespace engine {

namespace {

// Message handler for lua_pcall, which runs it before the stack unwinds, so the frames of the
// failing call can still be listed. Level 1 leaves this handler itself out of the trace.
int Traceback(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    if (message == nullptr) message = "(error object is not a string)";
    luaL_traceback(L, L, message, 1);
    return 1;
}

// print goes to the process log, one line per call.
int PrintToLog(lua_State* L) {
    std::string line;
    const int n = lua_gettop(L);
    // tostring stays at index n + 1 for the whole loop; each round pushes a copy because lua_call
    // consumes the function it calls.
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char* const text = lua_tolstring(L, -1, &length);
        if (i > 1) line.push_back('\t');
        if (text != nullptr) line.append(text, length);
        lua_pop(L, 1);
    }
    base::Log::Info("lua: %s", line.c_str());
    return 0;
}

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// A module name of letters, digits, '_' and '.' only.
bool IsModuleName(const std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.' || name.back() == '.')
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        // A dot must follow a non-dot, so "a..b" fails and no path segment comes out empty.
        // Reading name[i - 1] stays in range because a leading dot was refused above.
        if (!plain && !(c == '.' && name[i - 1] != '.')) return false;
    }
    return true;
}

// package.loaders entry: "a.b" -> "src/a/b.lua" through the stack's loader.
int ModuleSearcher(lua_State* L) {
    auto* const stack = static_cast<LuaStack*>(lua_touserdata(L, lua_upvalueindex(1)));
    const char* const name = luaL_checkstring(L, 1);
    if (!IsModuleName(name)) {
        // A returned string tells require that this searcher found nothing; require adds it to its
        // final error message.
        lua_pushfstring(L, "\n\tno module name '%s' (letters, digits, '_' and '.' only)", name);
        return 1;
    }
    std::string path = std::string(LuaStack::kScriptFolder) + name;
    // Dots change only after the folder prefix and before the extension is added: "ui.menu"
    // becomes "src/ui/menu.lua".
    for (size_t i = std::strlen(LuaStack::kScriptFolder); i < path.size(); ++i)
        if (path[i] == '.') path[i] = '/';
    path += ".lua";
    std::string bytes;
    if (!base::FileUtils::ReadText(path, bytes, LuaStack::kMaxScriptBytes)) {
        lua_pushfstring(L, "\n\tno file '%s'", path.c_str());
        return 1;
    }
    std::string error;
    if (!stack->loadChunk(bytes, path, error)) {
        // The file exists but does not load, so the error is raised at once instead of being
        // reported as a module not found.
        lua_pushstring(L, error.c_str());
        return lua_error(L);
    }
    return 1;
}

}  // namespace

LuaStack::LuaStack() : m_L(luaL_newstate()) {
    if (m_L == nullptr) {
        base::Log::Error("script: cannot create the Lua state");
        return;
    }
    openLibraries();
    installLoader();
}

LuaStack::~LuaStack() {
    // lua_close runs the finalizers of the remaining userdata, so the token is revoked first: code
    // they reach that checks a guard already sees the stack as gone.
    m_life.revoke();
    if (m_L != nullptr) lua_close(m_L);
}

void LuaStack::openLibraries() {
    lua_State* const L = m_L;
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_package, LUA_LOADLIBNAME);
    OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(L, luaopen_bit, LUA_BITLIBNAME);
    OpenLibrary(L, luaopen_os, LUA_OSLIBNAME);

    lua_register(L, "print", PrintToLog);
    // Files are read through the loader only.
    for (const char* name : {"dofile", "loadfile"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    // os keeps its clock and calendar only.
    lua_getglobal(L, "os");
    for (const char* name :
         {"execute", "exit", "getenv", "remove", "rename", "tmpname", "setlocale"}) {
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

void LuaStack::installLoader() {
    lua_State* const L = m_L;
    lua_getglobal(L, "package");
    lua_pushstring(L, "");
    lua_setfield(L, -2, "path");
    lua_pushstring(L, "");
    lua_setfield(L, -2, "cpath");
    // loadlib opens native libraries directly, without consulting package.loaders, so replacing
    // that table alone would not cover it.
    lua_pushnil(L);
    lua_setfield(L, -2, "loadlib");
    // The preload table first, then our searcher; nothing reads C modules.
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 1);  // the preload searcher
    // The new table slides under the preload searcher, which becomes entry 1, and ModuleSearcher
    // becomes entry 2. The standard file and C loaders stay behind in the old table. The raw
    // pointer in the closure cannot outlive this object, because the destructor closes the state.
    lua_newtable(L);
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, ModuleSearcher, 1);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -3, "loaders");
    lua_pop(L, 2);
}

void LuaStack::setXXTEAKeyAndSign(const std::string_view key, const std::string_view sign) {
    m_key.assign(key);
    m_sign.assign(sign);
}

bool LuaStack::decodeScript(const std::string_view bytes, const std::string_view key,
                            const std::string_view sign, std::string& text, std::string& error) {
    // An empty sign would match the start of any input, so it is tested first and means that
    // nothing is enciphered. Input shorter than the sign compares unequal and passes through as
    // plain text.
    if (sign.empty() || bytes.substr(0, sign.size()) != sign) {
        text.assign(bytes);
        return true;
    }
    if (!xxtea::decrypt(bytes.substr(sign.size()), key, text)) {
        error = "the enciphered script does not decipher with the key";
        return false;
    }
    return true;
}

bool LuaStack::loadChunk(const std::string_view bytes, const std::string& chunkName,
                         std::string& error) {
    if (m_L == nullptr) {
        error = "no Lua state";
        return false;
    }
    if (bytes.size() > kMaxScriptBytes) {
        error = chunkName + ": larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    std::string text;
    if (!decodeScript(bytes, m_key, m_sign, text, error)) {
        error = chunkName + ": " + error;
        return false;
    }
    // Compiled bytecode is refused: only source text is accepted.
    if (!text.empty() && text[0] == '\x1b') {
        error = chunkName + ": precompiled chunks are not accepted";
        return false;
    }
    // "@" marks the chunk name as a file name, so Lua's messages begin like "src/main.lua:12:".
    // executeString uses "=" instead, which shows the name as given.
    const std::string name = "@" + chunkName;
    if (luaL_loadbuffer(m_L, text.data(), text.size(), name.c_str()) != 0) {
        const char* const message = lua_tostring(m_L, -1);
        error = message != nullptr ? message : "cannot compile";
        lua_pop(m_L, 1);
        return false;
    }
    return true;
}

bool LuaStack::executeScriptFile(const std::string& name) {
    std::string bytes;
    if (!base::FileUtils::ReadText(name, bytes, kMaxScriptBytes)) {
        fail("run " + name, "no such script (or larger than the limit)");
        return false;
    }
    std::string error;
    if (!loadChunk(bytes, name, error)) {
        fail("run " + name, error);
        return false;
    }
    return protectedCall(0, name.c_str());
}

bool LuaStack::executeString(const std::string_view code, const std::string& chunkName) {
    if (m_L == nullptr) return false;
    const std::string name = "=" + chunkName;
    if (luaL_loadbuffer(m_L, code.data(), code.size(), name.c_str()) != 0) {
        fail("compile " + chunkName, lua_tostring(m_L, -1));
        lua_pop(m_L, 1);
        return false;
    }
    return protectedCall(0, chunkName.c_str());
}

// Needs a live state, with the function and its arguments on top of the stack. The handler goes
// beneath the function because lua_pcall consumes everything from the function up. With [x, f, a,
// b] and nargs 2, base is 4 - 2 = 2 and the stack becomes [x, handler, f, a, b]. An error leaves
// [x, handler, message]; removing slot 2 and popping the message restores [x], the same height as
// after success.
bool LuaStack::protectedCall(const int nargs, const char* const what) {
    lua_State* const L = m_L;
    const int base = lua_gettop(L) - nargs;  // the function's slot
    lua_pushcfunction(L, Traceback);
    lua_insert(L, base);
    const int status = lua_pcall(L, nargs, 0, base);
    lua_remove(L, base);
    if (status != 0) {
        const char* const message = lua_tostring(L, -1);
        fail(what, message != nullptr ? message : "(error object is not a string)");
        lua_pop(L, 1);
        return false;
    }
    return true;
}

bool LuaStack::hasGlobalFunction(const char* const name) const {
    if (m_L == nullptr) return false;
    lua_getglobal(m_L, name);
    const bool is = lua_isfunction(m_L, -1);
    lua_pop(m_L, 1);
    return is;
}

bool LuaStack::callGlobal(const char* const name, const std::initializer_list<LuaValue> args) {
    if (m_L == nullptr) return false;
    lua_State* const L = m_L;
    // Room for the arguments, the function and the handler that protectedCall inserts, with some
    // to spare.
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 4)) return false;
    lua_getglobal(L, name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        fail(std::string("call ") + name, "the script defines no such function");
        return false;
    }
    for (const LuaValue& value : args) {
        if (const auto* b = std::get_if<bool>(&value))
            lua_pushboolean(L, *b);
        else if (const auto* d = std::get_if<double>(&value))
            lua_pushnumber(L, *d);
        else if (const auto* s = std::get_if<std::string>(&value))
            lua_pushlstring(L, s->data(), s->size());
        else
            lua_pushnil(L);
    }
    return protectedCall(static_cast<int>(args.size()), name);
}

std::string LuaStack::globalString(const char* const name) const {
    if (m_L == nullptr) return {};
    lua_getglobal(m_L, name);
    size_t length = 0;
    // Only a real string counts: a global holding the number 5 gives "", not "5". The text belongs
    // to Lua, so it is copied before the pop.
    const char* const text =
        lua_type(m_L, -1) == LUA_TSTRING ? lua_tolstring(m_L, -1, &length) : nullptr;
    std::string out = text != nullptr ? std::string(text, length) : std::string();
    lua_pop(m_L, 1);
    return out;
}

void LuaStack::fail(const std::string& what, const std::string& error) {
    // Success does not clear this, so it holds the latest recorded failure, not the outcome of the
    // latest call.
    m_lastError = what + ": " + error;
    base::Log::Error("script: %s", m_lastError.c_str());
}

}  // namespace engine
