// The hall's web client against the operator's web service, as a player's
// session goes: register, sign in, read the hall, sign in for the day twice,
// a wrong password. What the service answers must be what the hall reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Global/AppGlobals.h"
#include "Global/JUtility.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/Web/HttpReq.h"
#include "Support/WebTestKit.h"
#include "WebProcess.h"

namespace {

// Starts the operator's service on a temporary data directory and sends it the hall client's own
// requests over loopback HTTP. Call hands every answer to HallDataManager, so the tests check what
// a player would see in the store and the hall globals, not just the reply. The store and the
// globals are shared by the whole process, so they are reset before and after each test. The home
// page can be set only once the service has started, because its address holds the port.
class ServiceRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test runs at the same time out of each other's data. A
        // directory left by an earlier run with the same id is cleared first, so the account is
        // always new to the service.
        m_dir = std::filesystem::temp_directory_path() /
                ("zevad-roundtrip-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // Port 0 lets the system pick a free port, which is read back below. If the start fails,
        // the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(
            service.start({"--port", "0", "--data", m_dir.string(), "--hash-cost", "minimum"}));
        ResetHallGlobals();
        HallDataManager::getInstance()->reset();
        SetHallText(g_szHomePage,
                    ("http://127.0.0.1:" + std::to_string(service.port()) + "/vextr/").c_str());
    }
    void TearDown() override {
        // The service stops before its data directory is removed, so it cannot write into a
        // directory that is being deleted.
        service.stop();
        std::filesystem::remove_all(m_dir);
        HallDataManager::getInstance()->reset();
        ResetHallGlobals();
        ResetAppGlobals();
    }

    // Sends through a screen that hands each answer to the store, as the hall does.
    RecordingScreen::Answer Call(const std::function<uint64_t(CURLRequestDelegate*)>& send) {
        RecordingScreen screen;
        screen.onAnswer = [](const WebAnswer& answer) {
            HallDataManager::getInstance()->readAnswer(answer);
        };
        // An id of 0 means that nothing was sent. These checks are EXPECT because gtest's ASSERT
        // macros cannot be used in a function that returns a value; the return therefore copes
        // with an empty list.
        EXPECT_GT(send(&screen), 0u);
        EXPECT_TRUE(screen.waitForEvents(1));
        EXPECT_TRUE(screen.failures.empty());
        return screen.answers.empty() ? RecordingScreen::Answer{} : screen.answers[0];
    }

    webtest::WebProcess service;
    std::filesystem::path m_dir;
};

TEST_F(ServiceRoundTrip, PlayerSessionReadsWhatTheServiceKeeps) {
    HallDataManager& store = *HallDataManager::getInstance();
    const std::string digest = JUtility::md5("secret&1=2");
    const std::string uuid = JUtility::getUDID(false);

    const auto reg = Call([&](auto* o) {
        return HttpReq::sendRegisterRequest(o, "player01", "小明&=", digest, 0, 1, uuid);
    });
    ASSERT_TRUE(reg.succeeded) << reg.info;
    EXPECT_EQ(reg.action, "reg");
    EXPECT_STREQ(g_pszUserAccount, "player01");
    EXPECT_STREQ(g_pszUserNickName, "小明&=");  // arrived unchanged through the form encoding
    EXPECT_STRNE(g_pszUserID, "");
    EXPECT_STREQ(g_pszUserPassword, digest.c_str());

    // The account exists by now, so only the password can be wrong. A refusal is still a readable
    // answer, which is why Call's check for no transfer failures holds here too.
    const auto wrong = Call([&](auto* o) {
        return HttpReq::sendLoginRequest(o, "player01", JUtility::md5("wrong"), uuid);
    });
    EXPECT_FALSE(wrong.succeeded);
    EXPECT_FALSE(wrong.info.empty());

    ASSERT_TRUE(Call([&](auto* o) {
                    return HttpReq::sendAutoLoginRequest(o, "player01", digest, uuid);
                }).succeeded);
    ASSERT_TRUE(Call([](auto* o) { return HttpReq::sendGetTreasureInfoRequest(o); }).succeeded);
    const int64_t gold = store.getMyTreasure().lGold;
    EXPECT_EQ(std::string(g_pszUserGold), std::to_string(gold));

    ASSERT_TRUE(Call([](auto* o) { return HttpReq::sendGetSignInfoRequest(o); }).succeeded);
    EXPECT_FALSE(store.getSignInfo().bSignedToday);
    ASSERT_TRUE(Call([](auto* o) { return HttpReq::sendSignInRequest(o); }).succeeded);
    // Copied before the next treasure request overwrites the store. The sign-in answer alone has
    // to bring the store up to date.
    const int64_t signedGold = store.getMyTreasure().lGold;
    EXPECT_GE(signedGold, gold);
    // The store's own sum agrees with the service's treasure.
    ASSERT_TRUE(Call([](auto* o) { return HttpReq::sendGetTreasureInfoRequest(o); }).succeeded);
    EXPECT_EQ(store.getMyTreasure().lGold, signedGold);
    const auto again = Call([](auto* o) { return HttpReq::sendSignInRequest(o); });
    EXPECT_FALSE(again.succeeded);
    EXPECT_FALSE(again.info.empty());

    for (const auto& send : std::vector<std::function<uint64_t(CURLRequestDelegate*)>>{
             [](auto* o) { return HttpReq::sendGetSelfInfoRequest(o); },
             [](auto* o) { return HttpReq::sendGetPropCountRequest(o); },
             [](auto* o) { return HttpReq::sendGetUserEmailRequest(o, 0); },
             [](auto* o) { return HttpReq::sendGetNoteRequest(o, 0, 0); },
             [](auto* o) { return HttpReq::sendGetTaskInfoRequest(o); },
             [](auto* o) { return HttpReq::sendGetMatchListRequest(o); },
         }) {
        const auto answer = Call(send);
        EXPECT_TRUE(answer.succeeded) << answer.action << ": " << answer.info;
    }
    // Both values come from the loop's requests: the name has passed through form encoding, the
    // service's storage and JSON.
    EXPECT_EQ(store.getMyHallInfo().strNickName, "小明&=");
    EXPECT_FALSE(store.getArenaRoomInfo().empty());
}

}  // namespace
