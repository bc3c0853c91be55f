#pragma once
// Friends. The web service keeps no friend list, so the list lives on the
// device, per player, in the settings store: the ids added (by typing one,
// checked with "get_userinfo") and the names they had. Choosing a friend
// asks for the details again ("get_userinfo") and shows them; the phone
// number is asked for on demand ("view_phone"). A friend can be removed.

#include <memory>
#include <string>
#include <vector>

#include "Hall/HallWindow/HallWindow.h"
#include "Hall/Web/WebRecords.h"

namespace engine {
class ListView;
}

struct FriendEntry {
    int nUserID = 0;
    std::string strName;
};

class FriendLayer : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/FriendLayer.json";
    static constexpr const char* kRowLayout = "layout/FriendItem.json";
    static constexpr size_t kMaxFriends = 50;
    static constexpr size_t kMaxNameBytes = 63;
    static constexpr const char* kBadID = "请输入正确的玩家ID!";
    static constexpr const char* kSelf = "不能添加自己为好友哦!";
    static constexpr const char* kAlready = "该玩家已经是您的好友了!";
    static constexpr const char* kFull = "好友数量已达上限!";
    static constexpr const char* kAdded = "添加好友成功!";

    static std::shared_ptr<FriendLayer> create();
    FriendLayer();
    const char* kind() const override { return "FriendLayer"; }

    bool onHallAnswer(const WebAnswer& answer) override;
    void onHallAvatar(int nUserId, const unsigned char* pBytes, long nLength) override;

    void addFriend();
    void selectFriend(int nUserID);
    void viewPhone();
    void removeSelected();

    const std::vector<FriendEntry>& friends() const { return m_friends; }
    int selectedID() const { return m_nSelected; }
    engine::Node* root() const { return m_pRoot; }
    engine::ListView* friendList() const { return m_pList; }

    // The settings key of the signed-in player's list.
    static std::string StoreKey();
    static std::vector<FriendEntry> Load();
    static void Save(const std::vector<FriendEntry>& friends);

private:
    enum class Pending { None, Add, Details, Phone };
    void rebuildList();
    void showDetails(const UserInfoAnswer& user);
    void onUserInfo(const WebAnswer& answer);

    engine::Node* m_pRoot = nullptr;
    engine::ListView* m_pList = nullptr;
    std::vector<FriendEntry> m_friends;
    int m_nSelected = 0;
    int m_nAsked = 0;
    Pending m_ePending = Pending::None;
};
