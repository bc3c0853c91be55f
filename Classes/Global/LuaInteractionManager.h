#pragma once
// The scripts' gateway to the hall: the hall store's avatar, props, treasure
// and activities, the prop names and pictures, and the lobby's actions
// (shop, quick start, purchases). Without a lobby the actions do nothing.

#include <memory>
#include <string>

#include "Engine/Geometry.h"
#include "Engine/Texture.h"

class ILobbyScriptSink;

class LuaInteractionManager {
public:
    static constexpr const char* kSurpriseBag = "LobbyBuy-SurpriseBag";
    static constexpr const char* kRichBag = "LobbyBuy-RichBag";
    static constexpr const char* kBoughtSurprise =
        "亲，您今天已经购买过惊喜礼包了哦，不能重复购买哦！";
    static constexpr const char* kBoughtRich = "亲，您今天已经购买过土豪礼包了哦，不能重复购买哦！";
    static constexpr engine::Vec2 kTipAt{640, 645};

    static LuaInteractionManager* getInstance();
    static void ReleaseInstance();

    // Set by the lobby when it is made, cleared when it goes (null).
    void setLobby(ILobbyScriptSink* pLobby) { m_pLobby = pLobby; }
    ILobbyScriptSink* lobby() const { return m_pLobby; }

    engine::TexturePtr getMyAvatar() const;
    void changeAvatarSuccess(int nFaceId);
    void changeInfoSuccess();
    void changeSafeInfoSuccess(const std::string& text);
    void rankOperate(int nKind);
    void activityOperate(int nType, int nActivityId);
    int isShowFirstGift() const;
    int getPropCountById(int nId) const;
    void useOneProp(int nId, int nCount);
    bool isExistActivity(int nId) const;
    std::string getRewardIcon(int nId) const;
    std::string getRewardName(int nId) const;
    std::string getRewardPropInfo(int nId) const;
    std::string getTreasure(int nKind) const;
    std::string getActivityOnInfo() const;
    static std::string getActivityTime(const std::string& secondsText);
    // "id:count,id:count" -> [{"propId":"id","propNum":"count"}, ...]; an
    // item without ":" or with a part that is not a number is left out.
    static std::string getActivityReward(const std::string& text);

private:
    LuaInteractionManager() = default;
    ILobbyScriptSink* m_pLobby = nullptr;
};
