/*
 * Keeps one shared set of function pointers through which a table game and a robot agent are
 * created and the room settings are read. Which real classes are wired in is settled at compile
 * time by the macros set under __has_include, and the templates adapt to the members those classes
 * offer. Hooks, SetHooks and ResetHooks work on the single object inside Current without a lock,
 * so a change must not overlap with use on another thread.
 */
#include "Server/GameModuleFactory.h"

#include <new>
#include <type_traits>

#include "Server/IAndroidUserItemSink.h"
#include "Server/ITableFrameSink.h"

// The real table game and robot agent plug in here as soon as their headers exist.
#if __has_include("Server/CTableFrameSink.h")
#include "Server/CTableFrameSink.h"
#define ZEVAD_HAS_TABLE_GAME 1
#endif
#if __has_include("Server/CAndroidUserItemSink.h")
#include "Server/CAndroidUserItemSink.h"
#define ZEVAD_HAS_ROBOT_AGENT 1
#endif
#if __has_include("Server/CServerLogic.h")
#include "Server/CServerLogic.h"
#define ZEVAD_HAS_SERVER_LOGIC 1
#endif

namespace game_module {
namespace {

template <class T>
[[maybe_unused]] IUnknownEx* MakeTableGame() {
    T* const pGame = new (std::nothrow) T();
    // Going through ITableFrameSink names one path to IUnknownEx, which a class with several such
    // bases would otherwise leave ambiguous. A failed allocation gives null.
    return pGame == nullptr ? nullptr : static_cast<IUnknownEx*>(static_cast<ITableFrameSink*>(pGame));
}

template <class T>
[[maybe_unused]] IUnknownEx* MakeRobotAgent() {
    T* const pAgent = new (std::nothrow) T();
    return pAgent == nullptr ? nullptr
                             : static_cast<IUnknownEx*>(static_cast<IAndroidUserItemSink*>(pAgent));
}

// The configuration reader may take the option by pointer or by reference and may
// answer with bool or nothing.
template <class T>
[[maybe_unused]] bool ReadConfigOf(tagGameServiceOption* const pOption) {
    if (pOption == nullptr) return false;
    // A missing member makes the requires test false instead of breaking the build. The pointer
    // form wins if both forms compile, a void reader counts as success, and a class with neither
    // form answers false.
    if constexpr (requires { T::ReadServerConfig(pOption); }) {
        if constexpr (std::is_void_v<decltype(T::ReadServerConfig(pOption))>) {
            T::ReadServerConfig(pOption);
            return true;
        } else {
            return static_cast<bool>(T::ReadServerConfig(pOption));
        }
    } else if constexpr (requires { T::ReadServerConfig(*pOption); }) {
        if constexpr (std::is_void_v<decltype(T::ReadServerConfig(*pOption))>) {
            T::ReadServerConfig(*pOption);
            return true;
        } else {
            return static_cast<bool>(T::ReadServerConfig(*pOption));
        }
    } else {
        return false;
    }
}

template <class T>
[[maybe_unused]] uint8_t RoomMultipleOf() {
    if constexpr (requires { T::m_RoomConfig[2]; }) {
        return static_cast<uint8_t>(T::m_RoomConfig[2]);
    } else {
        return 1;
    }
}

template <class T>
[[maybe_unused]] void LoadLandCardOf() {
    if constexpr (requires { T::LoadLandCard(); }) T::LoadLandCard();
}

tagGameModuleHooks& Current() {
    // Built on the first call, so the hooks are ready even for code that runs during static
    // start-up.
    static tagGameModuleHooks hooks = DefaultHooks();
    return hooks;
}

}  // namespace

tagGameModuleHooks DefaultHooks() {
    tagGameModuleHooks hooks{};
#ifdef ZEVAD_HAS_TABLE_GAME
    hooks.pfnCreateTableGame = &MakeTableGame<CTableFrameSink>;
    hooks.pfnReadServerConfig = &ReadConfigOf<CTableFrameSink>;
    hooks.pfnGetRoomMultiple = &RoomMultipleOf<CTableFrameSink>;
#endif
#ifdef ZEVAD_HAS_ROBOT_AGENT
    hooks.pfnCreateRobotAgent = &MakeRobotAgent<CAndroidUserItemSink>;
#endif
#ifdef ZEVAD_HAS_SERVER_LOGIC
    hooks.pfnLoadLandCard = &LoadLandCardOf<CServerLogic>;
#endif
    return hooks;
}

// The reference points at the shared object, so a later SetHooks or ResetHooks shows through it.
const tagGameModuleHooks& Hooks() {
    return Current();
}

void SetHooks(const tagGameModuleHooks& hooks) {
    Current() = hooks;
}

void ResetHooks() {
    Current() = DefaultHooks();
}

}  // namespace game_module
