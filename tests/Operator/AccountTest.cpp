// Accounts: registration, login by digest, the stored credential, the rate limit
// on failed logins, and the credential check on every action that acts for a player.

#include "ServiceFixture.h"

namespace {

using optest::Reply;
using optest::ServiceTest;

// Both login actions must give the same answer. UserID arrives as a JSON string and is parsed,
// while Score is a number equal to the starting gold from the settings.
TEST_F(ServiceTest, RegisteredGuestLogsInAndGetsTheLoginAnswer) {
    registerPlayer("kx1700000001");
    for (const char* action : {"login", "autologin"}) {
        const Reply r =
            act(action, {{"username", "kx1700000001"}, {"password", digest}, {"UUID", "d"}});
        ASSERT_TRUE(r.ok()) << r.body;
        const auto& info = r.at("info");
        EXPECT_EQ(std::atoll(info["UserID"].GetString()), userId);
        EXPECT_STREQ(info["Accounts"].GetString(), "kx1700000001");
        // The client gets back the digest it sent, not the stored credential, which has a
        // different form.
        EXPECT_STREQ(info["Password"].GetString(), digest.c_str());
        EXPECT_EQ(info["Score"].GetInt64(), settings.newAccountGold);
        for (const char* key :
             {"NickName", "FaceID", "Gender", "MemberOrder", "MemberOverDate", "CustomFaceVer",
              "Experience", "Level", "LoginFlag", "Diamond", "SpinTicket", "ProtectID"})
            EXPECT_TRUE(info.HasMember(key)) << key;
        EXPECT_TRUE(r.at("active").IsArray());
        EXPECT_STREQ(r.at("avatarUrl").GetString(), "http://127.0.0.1:1/");
    }
}

TEST_F(ServiceTest, NicknameWithFormCharactersArrivesUnchanged) {
    // Set by hand because this test sends reg itself instead of using registerPlayer. The nickname
    // holds the form's own separators and multi-byte text, so it survives only if it is encoded on
    // the way in and decoded exactly once.
    digest = optest::Digest("x");
    const Reply r = act("reg", {{"username", "kx2"},
                                {"nickname", "a&b=c 你好"},
                                {"password", digest},
                                {"faceid", "1"},
                                {"gender", "0"},
                                {"UUID", "u"}});
    ASSERT_TRUE(r.ok()) << r.body;
    EXPECT_STREQ(r.at("info")["NickName"].GetString(), "a&b=c 你好");
}

TEST_F(ServiceTest, StoredCredentialIsASaltedSlowHashOfTheDigest) {
    registerPlayer("kx3", "same");
    // Copied before the second registration, which replaces the fixture's userId. Both players use
    // the same password, so the digest is the same for both.
    const int64_t first = userId;
    registerPlayer("kx4", "same");
    const std::string a = db->read([&](op::ISqlSession& s) {
        return s.query("SELECT credential FROM users WHERE id = ?", {first})[0].text(0);
    });
    const std::string b = db->read([&](op::ISqlSession& s) {
        return s.query("SELECT credential FROM users WHERE id = ?", {userId})[0].text(0);
    });
    EXPECT_EQ(a.rfind("$argon2id$", 0), 0u) << a;
    // The digest must not appear anywhere in the stored text, not even as a part of it.
    EXPECT_EQ(a.find(digest), std::string::npos);
    EXPECT_NE(a, b);  // salted: the same digest hashes differently
}

TEST_F(ServiceTest, DuplicateAccountIsRefused) {
    registerPlayer("kx5");
    // Repeats the same username with another nickname, so the account name alone has to cause the
    // refusal.
    const Reply r = act("reg", {{"username", "kx5"},
                                {"nickname", "n"},
                                {"password", digest},
                                {"faceid", "0"},
                                {"gender", "0"},
                                {"UUID", "u"}});
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.info(), "该账号已被注册");
}

TEST_F(ServiceTest, FailedLoginsPauseTheAccountAndTheAddress) {
    registerPlayer("kx6", "right");
    const std::string wrong = optest::Digest("wrong");
    // Up to the limit, each wrong digest still gets the ordinary bad-login text; the pause shows
    // from the next attempt on.
    for (int i = 0; i < settings.loginLimits.accountFailures; ++i) {
        const Reply r = act("login", {{"username", "kx6"}, {"password", wrong}, {"UUID", "u"}});
        EXPECT_EQ(r.info(), op::text::kBadLogin);
    }
    // Now even the right digest waits, from this address and from another one.
    for (const char* address : {"10.0.0.1", "10.9.9.9"}) {
        // The second address shows that the account's pause does not depend on where the request
        // comes from.
        const Reply r =
            act("login", {{"username", "kx6"}, {"password", digest}, {"UUID", "u"}}, address);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.info(), op::text::kTooManyAttempts);
    }
    // Guessing across many accounts is paused per address.
    for (int i = 0; i < settings.loginLimits.addressFailures; ++i)
        act("login", {{"username", "nobody" + std::to_string(i)}, {"password", wrong}}, "10.7.7.7");
    registerPlayer("kx7", "other");
    const Reply r = act("login", {{"username", "kx7"}, {"password", digest}}, "10.7.7.7");
    EXPECT_EQ(r.info(), op::text::kTooManyAttempts);
}

TEST_F(ServiceTest, EveryActionForAPlayerChecksItsCredential) {
    registerPlayer("kx8");
    const std::string wrong = optest::Digest("wrong");
    int checked = 0;
    // Walks the service's own action table, so a newly added player action is covered without a
    // change here.
    for (const auto& [name, def] : service->actions()) {
        if (def.access != op::Access::Player) continue;
        ++checked;
        // The parameter that names the player differs between actions, so it is taken from the
        // definition.
        const std::string who = def.userParam;
        // Without a digest: malformed.
        const Reply none = act(name, {{who, std::to_string(userId)}});
        EXPECT_EQ(none.status, 400) << name;
        // With a wrong digest: refused before the action runs.
        const Reply bad = act(name, {{who, std::to_string(userId)}, {"password", wrong}},
                              "10.1." + std::to_string(checked) + ".1");
        EXPECT_FALSE(bad.ok()) << name;
        EXPECT_TRUE(bad.info() == op::text::kBadLogin || bad.info() == op::text::kTooManyAttempts)
            << name << ": " << bad.body;
        // Reports a success for the account, so that the wrong digests of this loop do not pile up
        // on kx8 from one action to the next.
        service->limiter().succeeded("kx8");
    }
    // Keeps the test from passing on an empty or badly filtered table; at least 31 player actions
    // must have been tried.
    EXPECT_GT(checked, 30);
    // Actions that check for themselves.
    for (const char* name : {"getnote", "change_safe"}) {
        // These are named by hand because their check lies in the action. One parameter set serves
        // both, and newpass is well formed, so the refusal comes from the wrong password.
        const Reply bad =
            act(name, {{"userid", std::to_string(userId)}, {"password", wrong}, {"newpass", wrong}},
                "10.2.0.1");
        EXPECT_EQ(bad.info(), op::text::kBadLogin) << name;
        service->limiter().succeeded("kx8");
    }
}

TEST_F(ServiceTest, RedeemCodeNeedsAValidPassword) {
    registerPlayer("kx9");
    const Reply without = act("doExchangeActivationCode",
                              {{"userid", std::to_string(userId)}, {"contact", "WELCOME2024"}});
    // A missing password is a malformed request with status 400, unlike a used code, which is
    // refused later by the action.
    EXPECT_EQ(without.status, 400);
    // Taken before the redemption, so the checks below measure the change and do not depend on the
    // starting gold.
    const int64_t before = gold();
    const Reply with = as("doExchangeActivationCode", {{"contact", "WELCOME2024"}});
    EXPECT_TRUE(with.ok()) << with.body;
    EXPECT_EQ(gold(), before + 10000);
    const Reply again = as("doExchangeActivationCode", {{"contact", "WELCOME2024"}});
    EXPECT_FALSE(again.ok());
    // The repeat must fail without paying: the balance stays at one reward of 10000 above the
    // start.
    EXPECT_EQ(gold(), before + 10000);
    EXPECT_FALSE(as("doExchangeActivationCode", {{"contact", "NOSUCHCODE"}}).ok());
}

TEST_F(ServiceTest, ChangedPasswordReplacesTheOldDigest) {
    registerPlayer("kx10", "old");
    // Kept aside because both digests are needed after the change; the logins below pass them
    // explicitly.
    const std::string old = digest;
    const std::string fresh = optest::Digest("new");
    EXPECT_TRUE(as("change_safe", {{"newpass", fresh}, {"email", "a@b.c"}, {"phone", "1"}}).ok());
    // The old digest must stop working as soon as the change succeeds, not merely be joined by the
    // new one.
    EXPECT_FALSE(act("login", {{"username", "kx10"}, {"password", old}}).ok());
    EXPECT_TRUE(act("login", {{"username", "kx10"}, {"password", fresh}}).ok());
}

TEST_F(ServiceTest, ProfileEditsShowInSelfInfo) {
    registerPlayer("kx11");
    EXPECT_TRUE(
        as("change_self_info", {{"nickname", "新名字"}, {"gender", "0"}, {"phone", "138"}}).ok());
    const Reply face = as("change_avatar", {{"faceid", "6"}});
    // The same value has two names: this reply calls it UserAvatarID, while get_selfinfo below
    // returns it as FaceID.
    EXPECT_EQ(face.num("info", "UserAvatarID"), 6);
    const Reply self = as("get_selfinfo");
    ASSERT_TRUE(self.ok()) << self.body;
    EXPECT_STREQ(self.at("info")["NickName"].GetString(), "新名字");
    EXPECT_STREQ(self.at("info")["MobilePhone"].GetString(), "138");
    EXPECT_EQ(self.num("info", "FaceID"), 6);
    // Another player's card carries no phone.
    const Reply card = act("get_userinfo", {{"userid", std::to_string(userId)}});
    EXPECT_FALSE(card.at("info").HasMember("MobilePhone"));
    EXPECT_FALSE(as("change_self_info", {{"nickname", ""}, {"gender", "0"}}).ok());
}

}  // namespace
