#include "Global/LuaBindings.h"

#include <filesystem>
#include <lua.hpp>
#include <memory>
#include <string>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Engine/AssetsManifest.h"
#include "Engine/LuaBind.h"
#include "Engine/LuaStack.h"
#include "Global/JUtility.h"
#include "Global/ScriptConfirm.h"
#include "Global/SoundMgr.h"

using engine::lua::Args;

namespace {

constexpr int64_t kMaxVolume = 100;

int PushString(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int PushBool(lua_State* L, const bool value) {
    lua_pushboolean(L, value);
    return 1;
}

int PushInt(lua_State* L, const int64_t value) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
    return 1;
}

// --- JUtility ----------------------------------------------------------------

void RegisterJUtility(lua_State* L) {
    engine::lua::registerClass(
        L, "JUtility",
        {
            {"md5",
             [](lua_State* L, Args& a) {
                 const std::string text = a.string(1, "text");
                 return a.ok() ? PushString(L, JUtility::md5(text)) : 0;
             }},
            {"doCharSetConver",
             [](lua_State* L, Args& a) {
                 const std::string to = a.string(1, "to");
                 const std::string from = a.string(2, "from");
                 const std::string text = a.string(3, "text");
                 if (!a.ok()) return 0;
                 return PushString(L, JUtility::doCharSetConver(to.c_str(), from.c_str(), text));
             }},
            {"doStringConvert_GBKToUTF8",
             [](lua_State* L, Args& a) {
                 const std::string text = a.string(1, "text");
                 return a.ok() ? PushString(L, JUtility::doStringConvert_GBKToUTF8(text)) : 0;
             }},
            {"doStringConvert_UTF8ToGBK",
             [](lua_State* L, Args& a) {
                 const std::string text = a.string(1, "text");
                 return a.ok() ? PushString(L, JUtility::doStringConvert_UTF8ToGBK(text)) : 0;
             }},
        });
}

// --- SoundMgr ----------------------------------------------------------------

ISoundMgr& Sound() {
    return *SoundMgr::getInstance();
}

AudioSwitchGameEmotion Track(Args& a, const int i) {
    return static_cast<AudioSwitchGameEmotion>(a.integer(i, "track", -1, 2));
}

void RegisterSoundMgr(lua_State* L) {
    engine::lua::registerClass(
        L, "SoundMgr",
        {
            {"getInstance",
             [](lua_State* L, Args&) {
                 // The instance carries nothing: its methods reach the manager.
                 engine::lua::pushInstance(L, "SoundMgr", std::make_shared<int>(0));
                 return 1;
             }},
            {"init",
             [](lua_State*, Args&) {
                 Sound().init();
                 return 0;
             }},
            {"GetBackgroundMusicVolume",
             [](lua_State* L, Args&) { return PushInt(L, Sound().GetBackgroundMusicVolume()); }},
            {"setBackgroundMusicVolume",
             [](lua_State*, Args& a) {
                 const auto v = a.integer(1, "volume", 0, kMaxVolume);
                 if (a.ok()) Sound().setBackgroundMusicVolume(static_cast<int>(v));
                 return 0;
             }},
            {"GetEffectsVolume",
             [](lua_State* L, Args&) { return PushInt(L, Sound().GetEffectsVolume()); }},
            {"SetEffectsVolume",
             [](lua_State*, Args& a) {
                 const auto v = a.integer(1, "volume", 0, kMaxVolume);
                 if (a.ok()) Sound().SetEffectsVolume(static_cast<int>(v));
                 return 0;
             }},
            {"GetMuteMode", [](lua_State* L, Args&) { return PushBool(L, Sound().GetMuteMode()); }},
            {"SetMuteMode",
             [](lua_State*, Args& a) {
                 const bool on = a.boolean(1, "mute");
                 if (a.ok()) Sound().SetMuteMode(on);
                 return 0;
             }},
            {"GetVibrateMode",
             [](lua_State* L, Args&) { return PushBool(L, Sound().GetVibrateMode()); }},
            {"SetVibrateMode",
             [](lua_State*, Args& a) {
                 const bool on = a.boolean(1, "vibrate");
                 if (a.ok()) Sound().SetVibrateMode(on);
                 return 0;
             }},
            {"doPauseSound",
             [](lua_State*, Args&) {
                 Sound().doPauseSound();
                 return 0;
             }},
            {"doResumeSound",
             [](lua_State*, Args&) {
                 Sound().doResumeSound();
                 return 0;
             }},
            {"doStopSound",
             [](lua_State*, Args&) {
                 Sound().doStopSound();
                 return 0;
             }},
            {"preloadBackgroundMusic",
             [](lua_State*, Args&) {
                 Sound().preloadBackgroundMusic();
                 return 0;
             }},
            {"doPlayBackgroundMusic",
             [](lua_State*, Args& a) {
                 const auto track = Track(a, 1);
                 if (a.ok()) Sound().doPlayBackgroundMusic(track);
                 return 0;
             }},
            {"doStopBackGroundMusic",
             [](lua_State*, Args&) {
                 Sound().doStopBackGroundMusic();
                 return 0;
             }},
            {"isBackgroundMusicPlaying",
             [](lua_State* L, Args&) { return PushBool(L, Sound().isBackgroundMusicPlaying()); }},
            {"doPlayEffect",
             [](lua_State*, Args& a) {
                 const std::string name = a.string(1, "name");
                 if (a.ok() && name.size() > SoundMgr::kMaxEffectName)
                     a.fail("argument 1 (name) is longer than " +
                            std::to_string(SoundMgr::kMaxEffectName) + " bytes");
                 if (a.ok()) Sound().doPlayEffect(name.c_str());
                 return 0;
             }},
            {"GetSceneMode",
             [](lua_State* L, Args&) { return PushInt(L, Sound().GetSceneMode()); }},
            {"doShiftSceneModeSwitch",
             [](lua_State*, Args& a) {
                 const auto mode =
                     a.integer(1, "mode", AudioSwitchSceneModeHall, AudioSwitchSceneModeTable);
                 if (a.ok())
                     Sound().doShiftSceneModeSwitch(static_cast<AudioSwitchSceneMode>(mode));
                 return 0;
             }},
            {"setAudioSwitchGameBackground",
             [](lua_State*, Args& a) {
                 const auto track = Track(a, 1);
                 if (a.ok()) Sound().setAudioSwitchGameBackground(track);
                 return 0;
             }},
            {"getCardLessFlag",
             [](lua_State* L, Args&) { return PushBool(L, Sound().getCardLessFlag()); }},
            {"setCardLessFlag",
             [](lua_State*, Args& a) {
                 const bool on = a.boolean(1, "cardLess");
                 if (a.ok()) Sound().setCardLessFlag(on);
                 return 0;
             }},
        });
}

// --- LuaHttpRequest's folder helper -------------------------------------------

void RegisterHttpRequestHelpers(lua_State* L) {
    engine::lua::registerClass(
        L, "LuaHttpRequest",
        {
            // mkDirs(path): a folder below the writable folder, after the player's OK.
            {"mkDirs",
             [](lua_State* L, Args& a) {
                 const std::string path = a.string(1, "path");
                 if (a.ok() && !engine::AssetsManifest::isSafePath(path))
                     a.fail("argument 1 (path) must be a relative folder name without \"..\"");
                 if (!a.ok()) return 0;
                 return PushBool(L, ScriptConfirm::ask("是否创建文件夹 " + path + " ？", [path] {
                                     std::error_code ec;
                                     std::filesystem::create_directories(
                                         base::FileUtils::WritablePath() + path, ec);
                                     if (ec)
                                         base::Log::Warn("script: cannot create %s: %s",
                                                         path.c_str(), ec.message().c_str());
                                 }));
             }},
        });
}

}  // namespace

void RegisterGameBindings(engine::LuaStack& stack) {
    lua_State* const L = stack.state();
    if (L == nullptr) return;
    RegisterJUtility(L);
    RegisterSoundMgr(L);
    RegisterHttpRequestHelpers(L);
}
