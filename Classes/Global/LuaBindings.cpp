/*
 * Opens native features to Lua scripts: text conversion, player pictures, payments, the lobby
 * gateway, sound and HTTP requests. RegisterGameBindings hands the stack's Lua state to one
 * registrar per group, and each registrar gives the engine a class name with a table of handlers.
 * A handler that takes arguments reads them through Args, acts only while Args reports no error,
 * then pushes its results and returns how many there are. Payments, avatar uploads, type 3
 * activity operations and folder creation are passed to ScriptConfirm as callbacks instead of
 * running at once. HTTP handlers keep the script's function in a shared reference and call it when
 * the answer comes.
 */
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
#include "Engine/ScriptEngine.h"
#include "Global/JUtility.h"
#include "Global/LuaInteractionManager.h"
#include "Global/ScriptConfirm.h"
#include "Global/SoundMgr.h"
#include "Global/UrlPolicy.h"
#include "Hall/Web/LuaHttpRequest.h"

using engine::lua::Args;

namespace {

// Upper limit for both music and effects volume; the setters take 0 to 100 inclusive.
constexpr int64_t kMaxVolume = 100;
// Highest price a script may ask for in either payment call; the lowest is 1.
constexpr int64_t kMaxPrice = 100000;
// Counted in bytes, not characters: 65536 bytes still pass, 65537 do not.
constexpr size_t kMaxRequestBody = 64 * 1024;

// Both payment calls build their question here from the same integer they later pay with, so the
// amount shown is the amount charged: a price of 30 reads "是否确认支付 30 元？".
std::string PriceQuestion(const int price) {
    return "是否确认支付 " + std::to_string(price) + " 元？";
}

// The length is passed along, so text with zero bytes, such as a binary response body, reaches Lua
// whole. Like the other Push helpers it returns 1, the number of Lua results, so a handler can
// return the call directly.
int PushString(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int PushBool(lua_State* L, const bool value) {
    lua_pushboolean(L, value);
    return 1;
}

// The value travels as a lua_Number; where that is a double, integers are exact up to 2^53. A 0
// counts as true in Lua, so scripts must compare flags sent this way with a number.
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
                 // Argument numbers start at 1. If the read fails, ok() turns false, the text is
                 // not used and the handler returns no results.
                 const std::string text = a.string(1, "text");
                 return a.ok() ? PushString(L, JUtility::md5(text)) : 0;
             }},
            {"doCharSetConver",
             [](lua_State* L, Args& a) {
                 const std::string to = a.string(1, "to");
                 const std::string from = a.string(2, "from");
                 const std::string text = a.string(3, "text");
                 // All three arguments are read first and tested once, since a failed read still
                 // returns a value. This pattern recurs in the handlers below: nothing read from
                 // Args may be acted on before ok().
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

// The script's handle shares ownership of the texture. The const is cast away only to fit
// pushInstance; the Texture class has no methods, so scripts cannot change it through the handle.
int PushTexture(lua_State* L, const engine::TexturePtr& texture) {
    engine::lua::pushInstance(L, "Texture", std::const_pointer_cast<engine::Texture>(texture));
    return 1;
}

// The rest of JUtility: the host's identity, titles and pictures, and the
// three calls that pay or upload, which wait for the player's OK.
void RegisterJUtilityHost(lua_State* L) {
    // Registered with an empty table: a script can hold a texture and pass it back, for example to
    // getCircleAvatarTexture, but can call nothing on it.
    engine::lua::registerClass(L, "Texture", {});
    engine::lua::registerClass(
        L, "JUtility",
        {
            {"getChannelCode",
             [](lua_State* L, Args&) { return PushInt(L, JUtility::getChannelCode()); }},
            {"getVersionCode",
             [](lua_State* L, Args&) { return PushInt(L, JUtility::getVersionCode()); }},
            {"getVersionName",
             [](lua_State* L, Args&) { return PushString(L, JUtility::getVersionName()); }},
            {"getChannel",
             [](lua_State* L, Args&) { return PushString(L, JUtility::getChannel()); }},
            {"getAppName",
             [](lua_State* L, Args&) { return PushString(L, JUtility::getAppName()); }},
            {"getUDID", [](lua_State* L, Args&) { return PushString(L, JUtility::getUDID()); }},
            {"doGameQuitEvent",
             [](lua_State*, Args&) {
                 JUtility::doGameQuitEvent();
                 return 0;
             }},
            {"getUserTitle",
             [](lua_State* L, Args& a) {
                 const auto value = a.integer(1, "score", INT64_MIN / 2, INT64_MAX / 2);
                 return a.ok() ? PushString(L, JUtility::getUserTitle(value)) : 0;
             }},
            {"getAvatarFile",
             [](lua_State* L, Args& a) {
                 // The range is wider than the eight faces with their own picture; the other ids
                 // end up at the default one. It also makes the cast to int exact.
                 const auto face = a.integer(1, "faceId", 0, 9999);
                 return a.ok() ? PushString(L, JUtility::getAvatarFile(static_cast<int>(face))) : 0;
             }},
            {"getAvatarTexure",
             [](lua_State* L, Args& a) {
                 const auto face = a.integer(1, "faceId", 0, 9999);
                 return a.ok() ? PushTexture(L, JUtility::getAvatarTexure(static_cast<int>(face)))
                               : 0;
             }},
            {"getGenderTexture",
             [](lua_State* L, Args& a) {
                 // Just 0 and 1 are accepted here, although getGenderTexture itself would take any
                 // number and treat all but 1 as female.
                 const auto gender = a.integer(1, "gender", 0, 1);
                 return a.ok()
                            ? PushTexture(L, JUtility::getGenderTexture(static_cast<int>(gender)))
                            : 0;
             }},
            {"getCircleAvatarTexture",
             [](lua_State* L, Args& a) {
                 // The static cast checks nothing at run time, so the class name asked for here
                 // must stay the one PushTexture uses.
                 auto texture =
                     std::static_pointer_cast<engine::Texture>(a.object(1, "Texture", "texture"));
                 return a.ok() ? PushTexture(L, JUtility::getCircleAvatarTexture(texture)) : 0;
             }},
            {"SmsPay",
             [](lua_State* L, Args& a) {
                 const auto user = static_cast<int>(a.integer(1, "userId", 0, INT32_MAX));
                 const auto price = static_cast<int>(a.integer(2, "price", 1, kMaxPrice));
                 const auto payFor = static_cast<int>(a.integer(3, "payFor", 0, 100));
                 const auto item = static_cast<int>(a.integer(4, "itemId", 0, INT32_MAX));
                 const auto extra = static_cast<int>(a.optInteger(5, "extra", 0));
                 if (!a.ok()) return 0;
                 // The callback copies the numbers, so it does not depend on this handler still
                 // running. The script gets the boolean from ask; the callback returns nothing, so
                 // the outcome of the payment does not reach the script this way.
                 return PushBool(L, ScriptConfirm::ask(PriceQuestion(price), [=] {
                                     JUtility::SmsPay(user, price, payFor, item, extra);
                                 }));
             }},
            {"UserRecharge",
             [](lua_State* L, Args& a) {
                 const std::string user = a.string(1, "userId");
                 const std::string account = a.string(2, "account");
                 const auto price = static_cast<int>(a.integer(3, "price", 1, kMaxPrice));
                 const auto payFor = static_cast<int>(a.integer(4, "payFor", 0, 100));
                 const auto item = static_cast<int>(a.integer(5, "itemId", 0, INT32_MAX));
                 const auto extra = static_cast<int>(a.optInteger(6, "extra", 0));
                 if (!a.ok()) return 0;
                 // Both strings are captured as copies and c_str() is taken inside the callback,
                 // so the pointers refer to text that lives as long as the callback does.
                 return PushBool(L, ScriptConfirm::ask(PriceQuestion(price), [=] {
                                     JUtility::UserRecharge(user.c_str(), account.c_str(), price,
                                                            payFor, item, extra);
                                 }));
             }},
            {"uploadAvatar",
             [](lua_State* L, Args& a) {
                 const auto user = static_cast<int>(a.integer(1, "userId", 0, INT32_MAX));
                 // Both texts may be left out and then arrive as empty strings; only the user id
                 // is required.
                 const std::string first = a.optString(2, "text1", "");
                 const std::string second = a.optString(3, "text2", "");
                 if (!a.ok()) return 0;
                 return PushBool(L, ScriptConfirm::ask("是否上传新的头像？", [=] {
                                     JUtility::uploadAvatar(user, first, second);
                                 }));
             }},
        });
}

// --- LuaInteractionManager -------------------------------------------------------

LuaInteractionManager& Gateway() {
    return *LuaInteractionManager::getInstance();
}

// Accepts the whole 32-bit range, so the cast loses nothing, and zero and negative ids go on to
// the gateway. The caller must still test ok(); the name in "what" labels the argument.
int Id(Args& a, const int i, const char* what = "id") {
    return static_cast<int>(a.integer(i, what, INT32_MIN, INT32_MAX));
}

void RegisterInteractionManager(lua_State* L) {
    // The handle wraps a dummy int because the methods never look at it: they go through
    // Gateway(). So "new" does not make a second manager, and every handle reaches the same one.
    const auto instance = [](lua_State* L, Args&) {
        engine::lua::pushInstance(L, "LuaInteractionManager", std::make_shared<int>(0));
        return 1;
    };
    engine::lua::registerClass(
        L, "LuaInteractionManager",
        {
            {"new", instance},
            {"getInstance", instance},
            {"ReleaseInstance",
             [](lua_State*, Args&) {
                 // The gateway outlives the scripts' handles: only the lobby it
                 // holds is the lobby's to set; nothing to free here.
                 return 0;
             }},
            {"getMyAvatar",
             [](lua_State* L, Args&) { return PushTexture(L, Gateway().getMyAvatar()); }},
            {"changeAvatarSuccess",
             [](lua_State*, Args& a) {
                 const int face = static_cast<int>(a.integer(1, "faceId", 0, 9999));
                 if (a.ok()) Gateway().changeAvatarSuccess(face);
                 return 0;
             }},
            {"changeInfoSuccess",
             [](lua_State*, Args&) {
                 Gateway().changeInfoSuccess();
                 return 0;
             }},
            {"changeSafeInfoSuccess",
             [](lua_State*, Args& a) {
                 const std::string text = a.optString(1, "text", "");
                 if (a.ok()) Gateway().changeSafeInfoSuccess(text);
                 return 0;
             }},
            {"rankOperate",
             [](lua_State*, Args& a) {
                 const int kind = Id(a, 1, "kind");
                 if (a.ok()) Gateway().rankOperate(kind);
                 return 0;
             }},
            {"activityOperate",
             [](lua_State* L, Args& a) {
                 const int type = Id(a, 1, "type");
                 const int activity = Id(a, 2, "activityId");
                 if (!a.ok()) return 0;
                 // Type 3 is split off because it spends diamonds. Other types run at once and
                 // return nothing, while type 3 returns the boolean from ask, so scripts see a
                 // result for that type alone.
                 if (type != 3) {
                     Gateway().activityOperate(type, activity);
                     return 0;
                 }
                 // Spending diamonds: the player says yes first.
                 return PushBool(L, ScriptConfirm::ask("是否使用钻石购买该礼包？", [=] {
                                     Gateway().activityOperate(type, activity);
                                 }));
             }},
            {"isShowFirstGift",
             [](lua_State* L, Args&) { return PushInt(L, Gateway().isShowFirstGift()); }},
            {"getPropCountById",
             [](lua_State* L, Args& a) {
                 const int id = Id(a, 1);
                 return a.ok() ? PushInt(L, Gateway().getPropCountById(id)) : 0;
             }},
            {"useOneProp",
             [](lua_State*, Args& a) {
                 const int id = Id(a, 1);
                 // A count of 0 passes the check and reaches the gateway; negative counts are
                 // refused.
                 const int count = static_cast<int>(a.integer(2, "count", 0, 1000000));
                 if (a.ok()) Gateway().useOneProp(id, count);
                 return 0;
             }},
            {"isExistActivity",
             [](lua_State* L, Args& a) {
                 const int id = Id(a, 1);
                 return a.ok() ? PushBool(L, Gateway().isExistActivity(id)) : 0;
             }},
            {"getRewardIcon",
             [](lua_State* L, Args& a) {
                 const int id = Id(a, 1);
                 return a.ok() ? PushString(L, Gateway().getRewardIcon(id)) : 0;
             }},
            {"getRewardName",
             [](lua_State* L, Args& a) {
                 const int id = Id(a, 1);
                 return a.ok() ? PushString(L, Gateway().getRewardName(id)) : 0;
             }},
            {"getRewardPropInfo",
             [](lua_State* L, Args& a) {
                 const int id = Id(a, 1);
                 return a.ok() ? PushString(L, Gateway().getRewardPropInfo(id)) : 0;
             }},
            {"getTreasure",
             [](lua_State* L, Args& a) {
                 const int kind = Id(a, 1, "kind");
                 return a.ok() ? PushString(L, Gateway().getTreasure(kind)) : 0;
             }},
            {"getActivityOnInfo",
             [](lua_State* L, Args&) { return PushString(L, Gateway().getActivityOnInfo()); }},
            {"getActivityTime",
             [](lua_State* L, Args& a) {
                 // The seconds come as text, not as a number. This call and getActivityReward are
                 // static: they work on the string given and need no gateway instance.
                 const std::string seconds = a.string(1, "seconds");
                 return a.ok() ? PushString(L, LuaInteractionManager::getActivityTime(seconds)) : 0;
             }},
            {"getActivityReward",
             [](lua_State* L, Args& a) {
                 const std::string text = a.string(1, "reward");
                 return a.ok() ? PushString(L, LuaInteractionManager::getActivityReward(text)) : 0;
             }},
        });
}

// --- SoundMgr ----------------------------------------------------------------

ISoundMgr& Sound() {
    return *SoundMgr::getInstance();
}

// Lets -1 to 2 through before the cast to the enum. Both music handlers share it, so a new track
// needs this range widened; they test ok() before using the result.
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
                 // The range check comes before the cast, so a huge script number cannot wrap into
                 // a valid volume: 0 is accepted and 101 is refused.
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
                 // The length is tested only on a name that was read properly, and the second ok()
                 // test below is what skips playback after a refusal. The limit counts bytes.
                 const std::string name = a.string(1, "name");
                 if (a.ok() && name.size() > SoundMgr::kMaxEffectName)
                     a.fail("argument 1 (name) is longer than " +
                            std::to_string(SoundMgr::kMaxEffectName) + " bytes");
                 // Passed as a C string, so the name ends at its first zero byte.
                 if (a.ok()) Sound().doPlayEffect(name.c_str());
                 return 0;
             }},
            {"GetSceneMode",
             [](lua_State* L, Args&) { return PushInt(L, Sound().GetSceneMode()); }},
            {"doShiftSceneModeSwitch",
             [](lua_State*, Args& a) {
                 // The limits are the enum's own hall and table values, so a number outside them
                 // is never cast to a scene mode.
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

// --- LuaHttpRequest -------------------------------------------------------------

std::shared_ptr<LuaHttpRequest> Request(Args& a) {
    auto request = a.self<LuaHttpRequest>();
    if (request == nullptr) a.fail("call it on a request made by LuaHttpRequest.create()");
    return request;
}

// A URL a script may send to: http(s) on the web root's host or a trusted one.
bool TrustedUrl(Args& a, const std::string& url) {
    // An earlier failure ends the check here, which keeps its message. It also means a true result
    // covers ok(), so callers need no separate test.
    if (!a.ok()) return false;
    if (!UrlPolicy::isTrusted(url)) {
        a.fail("the address is not http(s) on the web service's host or a trusted one");
        return false;
    }
    return true;
}

void RegisterHttpRequest(lua_State* L) {
    // Unlike the manager handles above, each "new" or "create" gives the script a request of its
    // own, with its own address, tag, body and callback.
    const auto make = [](lua_State* L, Args&) {
        engine::lua::pushInstance(L, "LuaHttpRequest", LuaHttpRequest::create());
        return 1;
    };
    engine::lua::registerClass(
        L, "LuaHttpRequest",
        {
            {"new", make},
            {"create", make},
            {"setUrl",
             [](lua_State*, Args& a) {
                 auto request = Request(a);
                 const std::string url = a.string(1, "url");
                 // Besides the address this covers a failed Request(a), so request is not null
                 // when it is used.
                 if (TrustedUrl(a, url)) request->setUrl(url);
                 return 0;
             }},
            {"setTag",
             [](lua_State*, Args& a) {
                 auto request = Request(a);
                 const std::string tag = a.string(1, "tag");
                 if (a.ok()) request->setTag(tag);
                 return 0;
             }},
            {"setRequestData",
             [](lua_State*, Args& a) {
                 auto request = Request(a);
                 const std::string body = a.string(1, "data");
                 // An oversized body is refused whole, not cut short, and the request keeps
                 // whatever data it had before.
                 if (a.ok() && body.size() > kMaxRequestBody)
                     a.fail("the request body is too long");
                 if (a.ok()) request->setRequestData(body);
                 return 0;
             }},
            {"setResponseScriptCallback",
             [](lua_State* L, Args& a) {
                 auto request = Request(a);
                 // This is the function's place on the Lua stack, which holds only during this
                 // call; the FunctionRef below turns it into a lasting reference.
                 const int at = a.function(1, "handler");
                 if (!a.ok()) return 0;
                 // The shared pointer lets every copy of the callback use one reference, which
                 // goes away with the last copy.
                 auto handler = std::make_shared<engine::lua::FunctionRef>(L, at);
                 request->setOwner(engine::ScriptEngine::stack()->guard());
                 request->setResponseScriptCallback(
                     [handler](const bool ok, const std::string& tag, const std::string& body,
                               const long status, const std::string& error) {
                         // The stack is looked up when the answer arrives, not captured, since it
                         // may be gone by then. If it is, or the function cannot be pushed, the
                         // answer is dropped.
                         engine::LuaStack* const stack = engine::ScriptEngine::stack();
                         if (stack == nullptr || !handler->push()) return;
                         lua_State* const S = handler->state();
                         // The function is already on the stack, so the arguments follow in the
                         // order the script receives them: ok, tag, body, status, error.
                         lua_pushboolean(S, ok);
                         PushString(S, tag);
                         PushString(S, body);
                         lua_pushnumber(S, static_cast<lua_Number>(status));
                         PushString(S, error);
                         // The 5 must equal the number of values pushed after the function; change
                         // both together.
                         stack->protectedCall(5, "LuaHttpRequest response handler");
                     });
                 return 0;
             }},
            {"sendRequest",
             [](lua_State* L, Args& a) {
                 auto request = Request(a);
                 if (!a.ok()) return 0;
                 // The boolean is only what the send call returns. The response itself goes to the
                 // function given to setResponseScriptCallback, so a script sets that first.
                 return PushBool(L, request->sendRequest());
             }},
            {"sendGetUserAvatar",
             [](lua_State* L, Args& a) {
                 auto request = Request(a);
                 const std::string url = a.string(1, "url");
                 const int user = static_cast<int>(a.integer(2, "userId", 0, INT32_MAX));
                 const int at = a.function(3, "handler");
                 // Tested after all the arguments are read, so a bad user id or handler stops the
                 // request as well as a refused address.
                 if (!TrustedUrl(a, url)) return 0;
                 auto handler = std::make_shared<engine::lua::FunctionRef>(L, at);
                 // Set before sending, so the request already holds the script stack's guard when
                 // the picture can arrive.
                 request->setOwner(engine::ScriptEngine::stack()->guard());
                 return PushBool(
                     L, request->sendGetUserAvatar(
                            url, user, [handler](const int id, const engine::TexturePtr& picture) {
                                engine::LuaStack* const stack = engine::ScriptEngine::stack();
                                if (stack == nullptr || !handler->push()) return;
                                lua_State* const S = handler->state();
                                // The script's function gets the user id, then the picture.
                                // PushTexture's return value is ignored because the argument count
                                // is given to protectedCall as 2.
                                lua_pushnumber(S, id);
                                PushTexture(S, picture);
                                stack->protectedCall(2, "avatar handler");
                            }));
             }},
            // mkDirs(path): a folder below the writable folder, after the player's OK.
            {"mkDirs",
             [](lua_State* L, Args& a) {
                 const std::string path = a.string(1, "path");
                 // Checked before the question is built, so the player is never asked about a path
                 // that would be refused.
                 if (a.ok() && !engine::AssetsManifest::isSafePath(path))
                     a.fail("argument 1 (path) must be a relative folder name without \"..\"");
                 if (!a.ok()) return 0;
                 return PushBool(L, ScriptConfirm::ask("是否创建文件夹 " + path + " ？", [path] {
                                     // With an error_code a filesystem failure is logged instead
                                     // of thrown out of the callback. Parent folders are created
                                     // too, and a folder that already exists is not an error. The
                                     // script's boolean comes from ask, so it does not tell
                                     // whether the folder was made.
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

// Does nothing when the stack has no Lua state. Scripts can use these classes only after this has
// run on their stack.
void RegisterGameBindings(engine::LuaStack& stack) {
    lua_State* const L = stack.state();
    if (L == nullptr) return;
    RegisterJUtility(L);
    // Names JUtility a second time, so it relies on registerClass adding to an existing class
    // rather than replacing it.
    RegisterJUtilityHost(L);
    RegisterSoundMgr(L);
    RegisterInteractionManager(L);
    RegisterHttpRequest(L);
}
