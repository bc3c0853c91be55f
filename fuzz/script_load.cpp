// The script loader fed arbitrary files: plain text, and the same bytes behind
// the sign (taken as ciphertext). Compiling must refuse or succeed cleanly;
// whatever deciphers is also round-tripped through the cipher.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <lua.hpp>
#include <string>
#include <string_view>

#include "Base/Log.h"
#include "Engine/LuaStack.h"
#include "Engine/Xxtea.h"

namespace {
constexpr std::string_view kKey = "qomtiv";
constexpr std::string_view kSign = "XXTEA";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::LuaStack* const stack = [] {
        base::Log::SetLevel(base::LogLevel::Off);
        auto* s = new engine::LuaStack();
        s->setXXTEAKeyAndSign(kKey, kSign);
        return s;
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    lua_State* const L = stack->state();
    const int top = lua_gettop(L);
    std::string error;
    for (const std::string& file : {std::string(bytes), std::string(kSign) + std::string(bytes)}) {
        if (stack->loadChunk(file, "fuzz.lua", error)) lua_pop(L, 1);
        if (lua_gettop(L) != top) std::abort();
    }
    std::string text;
    if (engine::xxtea::decrypt(bytes, kKey, text)) {
        const std::vector<uint8_t> again = engine::xxtea::encrypt(text, kKey);
        std::string back;
        if (!engine::xxtea::decrypt(
                std::string_view(reinterpret_cast<const char*>(again.data()), again.size()), kKey,
                back) ||
            back != text)
            std::abort();
    }
    return 0;
}
