// The player's information, profile editing, account security and the
// avatar choice against the test web service: what is sent, and what is
// kept only when the service agrees.

#include <gtest/gtest.h>

#include "Engine/TextField.h"
#include "FeatureFixture.h"
#include "Global/JUtility.h"
#include "Hall/Info/ChangeAvatarLayer.h"
#include "Hall/Info/UserInfoLayer.h"

namespace {

// OpenInfo returns after the first get_selfinfo has been answered, so the tests count from one: a
// second get_selfinfo means that the test itself caused another request.
class ProfileTest : public FeatureTest {
protected:
    UserInfoLayer* OpenInfo() {
        UserInfoLayer* const info = Open<UserInfoLayer>(kHallWindowUserInfo);
        EXPECT_NE(info, nullptr);
        // Both conditions are needed. The service counts the request before the screen has handled
        // the answer, so the count alone could let a test read labels that are not filled yet.
        EXPECT_TRUE(
            Until([&] { return CallCount("get_selfinfo") == 1 && !info->hasWaitingCover(); }));
        return info;
    }
    // ASSERT_NE needs a void function, and it leaves only this helper: after a missing field the
    // calling test is marked failed but runs on.
    static void Type(engine::Node* root, const char* name, const std::string& text) {
        auto* const field = root->findDeep<engine::TextField>(name);
        ASSERT_NE(field, nullptr) << name;
        field->setText(text);
    }
};

TEST_F(ProfileTest, InformationComesFromTheProfileAnswer) {
    // The gold is put in the hall's store before the screen opens, so the txtGold line can be
    // checked against a known amount.
    HallDataManager::getInstance()->getMyTreasure().lGold = 52000;
    UserInfoLayer* const info = OpenInfo();
    EXPECT_EQ(service.Last("get_selfinfo")->field("password"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(TextOf(info->root(), "txtNickName"), "小明");
    EXPECT_EQ(TextOf(info->root(), "txtUserID"), "ID: 10001");
    EXPECT_EQ(TextOf(info->root(), "txtGold"), "金币: 52000");
    EXPECT_EQ(TextOf(info->root(), "txtArea"), "地区: 杭州");
    EXPECT_EQ(TextOf(info->root(), "txtWinning"), "胜率: 55.0%");
    EXPECT_EQ(TextOf(info->root(), "txtPhone"), "手机: --");
}

// Four saves are refused on the device, one by the service, and the last is agreed. The stored
// nickname may change only after the last.
TEST_F(ProfileTest, ProfileChangesAreCheckedAndKeptOnlyWhenAgreed) {
    UserInfoLayer* const info = OpenInfo();
    info->openEdit();
    struct Case {
        const char* nick;
        const char* phone;
        const char* tip;
    };
    // A nickname cannot be typed longer than twelve characters.
    EXPECT_EQ(info->root()->findDeep<engine::TextField>("editNickName")->maxLength(),
              UserInfoLayer::kMaxNickChars);
    // One fault per case. Two spaces count as no nickname; "1380000" has too few digits;
    // "23800000000" has eleven but begins with 2, unlike the accepted 13800000000 further down.
    for (const Case c : {Case{"  ", "", UserInfoLayer::kNoNickname},
                         Case{"小红\t", "", UserInfoLayer::kLongNickname},
                         Case{"小红", "1380000", UserInfoLayer::kBadPhone},
                         Case{"小红", "23800000000", UserInfoLayer::kBadPhone}}) {
        Type(info->root(), "editNickName", c.nick);
        Type(info->root(), "editPhone", c.phone);
        info->saveProfile();
        EXPECT_EQ(TipOn(info), c.tip) << c.nick << " / " << c.phone;
    }
    // The count covers the whole loop, so none of the four refused saves reached the service.
    EXPECT_EQ(CallCount("change_self_info"), 0u);

    // A result of 0 is the service's refusal, and its info text has to come up as the tip.
    service.SetAnswer("change_self_info",
                      R"({"action":"change_self_info","result":0,"info":"昵称已被使用"})");
    // The outer spaces must be trimmed. The "&name=x" part would become a field of its own if the
    // nickname went into the request unencoded, which is why the count of "name" is checked as
    // well.
    Type(info->root(), "editNickName", " 红&name=x ");
    Type(info->root(), "editPhone", "13800000000");
    Tap(info->root()->findDeep("chkFemale"));
    info->saveProfile();
    ASSERT_TRUE(
        Until([&] { return CallCount("change_self_info") == 1 && !info->hasWaitingCover(); }));
    const WebCall call = *service.Last("change_self_info");
    EXPECT_EQ(call.field("nickname"), "红&name=x");
    EXPECT_EQ(call.count("name"), 0);
    EXPECT_EQ(call.field("gender"), "0");
    EXPECT_EQ(call.field("phone"), "13800000000");
    EXPECT_EQ(TipOn(info), "昵称已被使用");
    // After the refusal the old nickname is still the current one, although the new one has been
    // sent.
    EXPECT_STREQ(g_pszUserNickName, "小明");

    // Nothing is typed again: the fields still hold the refused values, and the same save now
    // succeeds. The second get_selfinfo shows that the screen asks for the profile afresh after an
    // agreed change.
    service.SetAnswer("change_self_info", TestWebAnswers::Default("change_self_info", {}));
    info->saveProfile();
    ASSERT_TRUE(Until([&] { return CallCount("get_selfinfo") == 2; }));
    // The nickname lives in three places that must agree: the global text, the account info and
    // the saved settings.
    EXPECT_STREQ(g_pszUserNickName, "红&name=x");
    EXPECT_EQ(HallDataManager::getInstance()->getMyAccountInfo().strNickName, "红&name=x");
    EXPECT_EQ(HallDataManager::getInstance()->getMyAccountInfo().nGender, 0);
    EXPECT_EQ(base::SettingsStore::Shared().GetString("UserNickname"), "红&name=x");
    EXPECT_EQ(host->actions.back(), "userinfo");
    EXPECT_FALSE(Shown(info->root(), "editPanel"));
}

// Each step mends one fault and leaves the next. "abc12" is too short though both fields match,
// "abc123" then differs from the second field, and "me@" is left as the only fault.
TEST_F(ProfileTest, NewPasswordGoesAsItsDigestAndReplacesTheStoredOne) {
    UserInfoLayer* const info = OpenInfo();
    info->openSafe();
    Type(info->root(), "editPassword", "abc12");
    Type(info->root(), "editPassword2", "abc12");
    info->saveSafe();
    EXPECT_EQ(TipOn(info), UserInfoLayer::kBadPassword);
    Type(info->root(), "editPassword", "abc123");
    info->saveSafe();
    EXPECT_EQ(TipOn(info), UserInfoLayer::kPasswordsDiffer);
    Type(info->root(), "editPassword2", "abc123");
    Type(info->root(), "editEmail", "me@");
    info->saveSafe();
    EXPECT_EQ(TipOn(info), UserInfoLayer::kBadEmail);
    EXPECT_EQ(CallCount("change_safe"), 0u);

    Type(info->root(), "editEmail", "me@example.com");
    info->saveSafe();
    ASSERT_TRUE(Until([&] { return CallCount("change_safe") == 1 && !info->hasWaitingCover(); }));
    const WebCall call = *service.Last("change_safe");
    // Only the digest may travel, so the plain password must not occur anywhere in the body. The
    // request itself is still proved with the old stored value.
    EXPECT_EQ(call.field("newpass"), JUtility::md5("abc123"));
    EXPECT_EQ(call.body.find("abc123"), std::string::npos);
    EXPECT_EQ(call.field("password"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(std::string(g_pszUserPassword), JUtility::md5("abc123"));
    EXPECT_EQ(base::SettingsStore::Shared().GetString("UserPassword"), JUtility::md5("abc123"));
    // The next request proves the player with it.
    info->onHallWebFailure("x");
    // Sent directly with the host as receiver, not through the screen, to show that the new digest
    // is used by other requests too.
    HttpReq::sendGetSelfInfoRequest(host.get());
    ASSERT_TRUE(Until([&] { return CallCount("get_selfinfo") == 2; }));
    EXPECT_EQ(service.Last("get_selfinfo")->field("password"), JUtility::md5("abc123"));
}

TEST_F(ProfileTest, ChosenAvatarIsTheOneTheServiceAnswers) {
    // Three different faces tell the sources apart: 3 is the stored one, 6 the tapped one, 4 the
    // answered one. Keeping 6 would mean that the screen trusted its own choice.
    HallDataManager::getInstance()->getMyHallInfo().nFaceID = 3;
    HallDataManager::getInstance()->getMyAccountInfo().nCustomFaceVer = 2;
    auto* const avatar = Open<ChangeAvatarLayer>(kHallWindowChangeAvatar);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->chosenFace(), 3);
    Tap(avatar->root()->findDeep("btnFace6"));
    EXPECT_EQ(avatar->chosenFace(), 6);
    Tap(avatar->root()->findDeep("btnOk"));
    ASSERT_TRUE(
        Until([&] { return CallCount("change_avatar") == 1 && !avatar->hasWaitingCover(); }));
    EXPECT_EQ(service.Last("change_avatar")->field("faceid"), "6");
    // The fixture's service answers with face 4.
    EXPECT_EQ(HallDataManager::getInstance()->getMyHallInfo().nFaceID, 4);
    // The version was set to 2 above, so the 0 shows that choosing a stock face resets the custom
    // one.
    EXPECT_EQ(HallDataManager::getInstance()->getMyAccountInfo().nCustomFaceVer, 0);
    EXPECT_STREQ(g_pszAvatarID, "4");
    EXPECT_EQ(host->actions.back(), "userinfo");
    EXPECT_TRUE(avatar->isHiding());
    EXPECT_EQ(TipOn(host.get()), ChangeAvatarLayer::kChanged);
}

}  // namespace
