// Friends: a list kept on the device for each player, checked against the
// service when a friend is added, details and phone asked for on demand.

#include <gtest/gtest.h>

#include "Engine/ListView.h"
#include "Engine/TextField.h"
#include "FeatureFixture.h"
#include "Hall/Friends/FriendLayer.h"

namespace {

// Works on the friend window with the player 10001 from SetUp; friends are added by ID.
class FriendTest : public FeatureTest {
protected:
    // Fills the field and calls addFriend itself, without touching a button. It returns before any
    // answer is in, so callers that expect a new friend must wait.
    void Add(FriendLayer* friends, const std::string& id) {
        friends->root()->findDeep<engine::TextField>("editFriendID")->setText(id);
        friends->addFriend();
    }
};

TEST_F(FriendTest, AddingChecksTheIdWithTheService) {
    auto* const friends = Open<FriendLayer>(kHallWindowFriend);
    ASSERT_NE(friends, nullptr);
    // An empty ID, one with letters and the player's own are refused on the device: the tip is
    // there at once, and no request goes out.
    for (const auto& [id, tip] :
         std::vector<std::pair<std::string, std::string>>{{"", FriendLayer::kBadID},
                                                          {"12ab", FriendLayer::kBadID},
                                                          {"10001", FriendLayer::kSelf}}) {
        Add(friends, id);
        EXPECT_EQ(TipOn(friends), tip) << id;
    }
    EXPECT_EQ(CallCount("get_userinfo"), 0u);

    service.SetAnswer("get_userinfo",
                      R"({"action":"get_userinfo","result":0,"info":"用户不存在"})");
    Add(friends, "99999");
    ASSERT_TRUE(
        Until([&] { return CallCount("get_userinfo") == 1 && !friends->hasWaitingCover(); }));
    EXPECT_EQ(TipOn(friends), "用户不存在");
    EXPECT_TRUE(friends->friends().empty());

    // Puts the usual answer back in place of the refusal; it describes the friend whose name and
    // charm are checked below.
    service.SetAnswer("get_userinfo", TestWebAnswers::Default("get_userinfo", {}));
    Add(friends, "10002");
    // Waits for the list itself to grow, since the refused try has already been counted as a call.
    ASSERT_TRUE(
        Until([&] { return friends->friends().size() == 1 && !friends->hasWaitingCover(); }));
    EXPECT_EQ(service.Last("get_userinfo")->field("userid"), "10002");
    EXPECT_EQ(friends->friends()[0].strName, "对手");
    EXPECT_EQ(friends->friendList()->itemCount(), 1u);
    EXPECT_EQ(TextOf(friends->root(), "txtFriendName"), "对手");
    EXPECT_EQ(TextOf(friends->root(), "txtFriendCharm"), "魅力: 7");
    Add(friends, "10002");
    // The repeated ID is refused with a tip that is there at once, so there is nothing to wait
    // for.
    EXPECT_EQ(TipOn(friends), FriendLayer::kAlready);

    // The phone number is asked for only when the player wants it.
    EXPECT_EQ(CallCount("view_phone"), 0u);
    Tap(friends->root()->findDeep("btnViewPhone"));
    ASSERT_TRUE(Until([&] { return CallCount("view_phone") == 1 && !friends->hasWaitingCover(); }));
    EXPECT_EQ(service.Last("view_phone")->field("targetid"), "10002");
    EXPECT_EQ(TextOf(friends->root(), "txtFriendPhone"), "手机: 13800000000");
}

TEST_F(FriendTest, ListIsKeptPerPlayerAndRemovingForgetsIt) {
    auto* friends = Open<FriendLayer>(kHallWindowFriend);
    Add(friends, "10002");
    ASSERT_TRUE(
        Until([&] { return friends->friends().size() == 1 && !friends->hasWaitingCover(); }));
    friends->removeFromParent();

    // A new window has to read its list from the settings, so this shows that adding a friend
    // stored it. The old pointer is replaced, as its window has left the tree.
    friends = Open<FriendLayer>(kHallWindowFriend);
    ASSERT_EQ(friends->friends().size(), 1u);
    EXPECT_EQ(friends->friends()[0].nUserID, 10002);
    // Another player on the same device has a list of their own.
    SetHallText(g_pszUserID, "10005");
    // Load uses the ID that is set at that moment, so changing the global is enough to change the
    // list.
    EXPECT_TRUE(FriendLayer::Load().empty());
    SetHallText(g_pszUserID, "10001");

    friends->selectFriend(10002);
    // Adding was the first call and selecting is the second: opening the window again asked for
    // nothing.
    ASSERT_TRUE(
        Until([&] { return CallCount("get_userinfo") == 2 && !friends->hasWaitingCover(); }));
    Tap(friends->root()->findDeep("btnRemove"));
    EXPECT_TRUE(friends->friends().empty());
    // The stored list is read again to show that removing writes at once, not only when the window
    // closes.
    EXPECT_TRUE(FriendLayer::Load().empty());
    EXPECT_FALSE(Shown(friends->root(), "detailPanel"));
}

TEST_F(FriendTest, StoredListIsReadSafely) {
    // Six lines leave two friends. "abc" and -5 are no IDs, 99999999999 doesn't fit an int, and
    // the second 10002 is dropped so that the first name stays. A line without a name, like 10003,
    // is kept.
    base::SettingsStore::Shared().SetString(
        FriendLayer::StoreKey(), "10002|甲\nabc|乙\n-5|丙\n10002|重复\n99999999999|太长\n10003\n");
    const auto friends = FriendLayer::Load();
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0].strName, "甲");
    EXPECT_EQ(friends[1].nUserID, 10003);
    // "|" and the line break separate fields and friends in the stored text. Save turns them into
    // blanks, or this one friend would be read back as broken lines.
    FriendLayer::Save({{10004, "名|字\n换行"}});
    ASSERT_EQ(FriendLayer::Load().size(), 1u);
    EXPECT_EQ(FriendLayer::Load()[0].strName, "名 字 换行");
}

}  // namespace
