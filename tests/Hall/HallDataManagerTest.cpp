// The hall data store: what each answer fills, and its operations with logic
// (props, mail, the banner's rotation, activity windows, avatars).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Base/Clock.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/Director.h"
#include "Engine/Layer.h"
#include "Engine/Scene.h"
#include "Engine/TextureCache.h"
#include "Global/BaseScene.h"
#include "Global/SceneTags.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/Web/HttpReq.h"
#include "Hall/Web/WebAnswer.h"
#include "Support/TestWebAnswers.h"
#include "Support/TestWebService.h"
#include "Support/WebTestKit.h"

namespace {

// The manual clock's wall time in seconds; start and end times in the answers are written relative
// to it, while AdvanceMs() counts milliseconds.
constexpr int64_t kNow = 1'800'000'000;

// The store is a singleton and the hall globals belong to the whole process, so both are reset
// before and after each test; otherwise one test's gold or mail would show up in the next.
class HallDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::Clock::UseManual(0, kNow);
        ResetHallGlobals();
        store().reset();
    }
    void TearDown() override {
        store().reset();
        ResetHallGlobals();
        engine::Director::instance().reset();
        engine::TextureCache::shared().clear();
        // Gives back the real clock, or later tests in this process would run on a clock that
        // stands still.
        base::Clock::UseReal();
    }
    static HallDataManager& store() { return *HallDataManager::getInstance(); }
    // Hands an answer to the store; true when it filled something.
    static bool Read(const std::string& body) {
        // A body that does not parse fails the test here and also returns false. A test that
        // expects false therefore still notices a malformed body and cannot mistake it for a
        // refusal by the store.
        const auto answer = WebAnswer::Parse(body);
        EXPECT_TRUE(answer) << body;
        return answer && store().readAnswer(*answer);
    }
    // Uses the test service's standard answer for the action, with no request fields.
    static bool ReadServiceAnswer(const std::string& action) {
        return Read(TestWebAnswers::Default(action, {}));
    }
};

// The request's user name and password are passed in, and the same values are expected back in the
// account and in the text globals.
TEST_F(HallDataTest, LoginAnswerFillsTheAccountAndTheGlobals) {
    ASSERT_TRUE(Read(TestWebAnswers::Default(
        "autologin",
        {{"username", "kx1766000000"}, {"password", "0123456789abcdef0123456789abcdef"}})));
    const UserAccountInfo& account = store().getMyAccountInfo();
    EXPECT_EQ(account.strUserID, "10001");
    EXPECT_EQ(account.strNickName, "小明");
    EXPECT_EQ(account.strAccount, "kx1766000000");
    EXPECT_EQ(account.strPassword, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(account.nFaceID, 3);
    EXPECT_EQ(account.nGender, 1);
    EXPECT_EQ(account.nMemberOrder, 0);
    EXPECT_EQ(account.strMemberOverDate, "2027-01-31 12:00:00");
    EXPECT_EQ(account.strScore, "52000");
    EXPECT_EQ(account.strExperience, "120");
    EXPECT_EQ(account.strLevel, "4");
    EXPECT_EQ(account.strDiamond, "30");
    EXPECT_EQ(account.strSpinTicket, "2");
    EXPECT_EQ(account.nLoginFlag, 0);
    // The globals are C strings, hence the STREQ; numbers such as the gold and the face id are
    // held there as text.
    EXPECT_STREQ(g_pszUserID, "10001");
    EXPECT_STREQ(g_pszUserAccount, "kx1766000000");
    EXPECT_STREQ(g_pszUserNickName, "小明");
    EXPECT_STREQ(g_pszUserPassword, "0123456789abcdef0123456789abcdef");
    EXPECT_STREQ(g_pszAvatarID, "3");
    EXPECT_STREQ(g_pszUserGold, "52000");
    EXPECT_EQ(g_strCustomAvatarUrl, "");
    EXPECT_TRUE(store().isExistActivity(1));
}

// The hall signs in before the treasure answer has come: the reward adds to
// the gold the login answer gave.
TEST_F(HallDataTest, SignInRightAfterLoginAddsToTheLoginGold) {
    ASSERT_TRUE(ReadServiceAnswer("autologin"));
    EXPECT_EQ(store().getMyTreasure().lGold, 52000);
    EXPECT_EQ(store().getMyTreasure().lDiamond, 30);
    ASSERT_TRUE(ReadServiceAnswer("sign_in"));
    // 52000 from the login plus a reward of 500. Had the login not filled the treasure, the total
    // would come out as 500.
    EXPECT_EQ(store().getMyTreasure().lGold, 52500);
    EXPECT_STREQ(g_pszUserGold, "52500");
}

// Text that is too long is cut to what its global holds, leaving room for the terminator: 40
// characters of account become 32, 18 digits of user id become 15, and face id 98765 becomes
// "987".
TEST_F(HallDataTest, OversizedLoginValuesAreCutAndTerminated) {
    std::string nickname;
    // Each character takes three bytes in UTF-8, so the name has 90 bytes. The cut at 63 bytes
    // falls after 21 whole characters and splits none.
    for (int i = 0; i < 30; ++i) nickname += "王";
    const std::string account(40, 'a');
    ASSERT_TRUE(Read(R"({"action":"login","result":true,"info":{"UserID":"123456789012345678",)"
                     R"("Accounts":")" +
                     account + R"(","NickName":")" + nickname +
                     R"(","Score":"1","FaceID":98765,"Password":")" + std::string(50, 'f') +
                     R"("},"avatarUrl":"http://127.0.0.1/a/"})"));
    EXPECT_EQ(std::string(g_pszUserAccount), account.substr(0, 32));
    EXPECT_EQ(std::string(g_pszUserNickName), nickname.substr(0, 63));
    EXPECT_EQ(std::string(g_pszUserID), "123456789012345");
    EXPECT_EQ(std::string(g_pszUserPassword), std::string(32, 'f'));
    EXPECT_EQ(std::string(g_pszAvatarID), "987");
    EXPECT_EQ(g_strCustomAvatarUrl, "http://127.0.0.1/a/");
    // An address with another scheme empties the avatar address; the one from the login before
    // must not stay behind.
    ASSERT_TRUE(Read(R"({"action":"login","result":1,"info":{},"avatarUrl":"file:///etc/"})"));
    EXPECT_EQ(g_strCustomAvatarUrl, "");
}

// An answer counts as a success with the number 1 or with true, but not with the text "1". An
// unknown action fills nothing even when its result is 1.
TEST_F(HallDataTest, RefusedOrUnknownAnswersChangeNothing) {
    EXPECT_FALSE(Read(R"({"action":"get_treasure_info","result":0,"info":{"Gold":5}})"));
    EXPECT_FALSE(Read(R"({"action":"get_treasure_info","result":"1","info":{"Gold":5}})"));
    EXPECT_FALSE(Read(R"({"action":"no_such_action","result":1})"));
    EXPECT_EQ(store().getMyTreasure().lGold, 0);
    EXPECT_STREQ(g_pszUserGold, "");
}

TEST_F(HallDataTest, TreasureVipAndSignInFeedTheGlobals) {
    ASSERT_TRUE(ReadServiceAnswer("get_treasure_info"));
    EXPECT_EQ(store().getMyTreasure().lGold, 52000);
    EXPECT_EQ(store().getMyTreasure().lColorEgg, 3);
    EXPECT_STREQ(g_pszUserGold, "52000");
    EXPECT_STREQ(g_pszUserCostTicket, "5");
    EXPECT_STREQ(g_pszUserSpinTicket, "2");

    ASSERT_TRUE(Read(
        R"({"action":"get_vip_info","result":1,"info":{"MemberOrder":1,"MemberOverDate":"2027-02-01"}})"));
    EXPECT_TRUE(store().getVipState());
    EXPECT_EQ(store().getMyAccountInfo().strMemberOverDate, "2027-02-01");
    EXPECT_STREQ(g_pszMemberOrder, "1");
    // An order outside the known range is taken as no membership: the answer is still accepted,
    // but the VIP state goes off and the global becomes "0".
    ASSERT_TRUE(Read(R"({"action":"get_vip_info","result":1,"info":{"MemberOrder":17}})"));
    EXPECT_FALSE(store().getVipState());
    EXPECT_STREQ(g_pszMemberOrder, "0");

    ASSERT_TRUE(ReadServiceAnswer("get_sign_info"));
    EXPECT_EQ(store().getSignInfo().nSignCount, 2);
    // The sign-in answer moves the count from 2 to 3, marks today as signed and adds 500 to the
    // gold, without a new treasure answer.
    ASSERT_TRUE(ReadServiceAnswer("sign_in"));
    EXPECT_EQ(store().getSignInfo().nSignCount, 3);
    EXPECT_TRUE(store().getSignInfo().bSignedToday);
    EXPECT_EQ(store().getMyTreasure().lGold, 52500);
    EXPECT_STREQ(g_pszUserGold, "52500");

    ASSERT_TRUE(ReadServiceAnswer("get_selfinfo"));
    ASSERT_TRUE(ReadServiceAnswer("gift_bag_info"));
    EXPECT_EQ(store().getMyHallInfo().strArea, "杭州");
    EXPECT_EQ(store().getMyHallInfo().nGiftBagFlag, 1);
    ASSERT_TRUE(ReadServiceAnswer("get_selfinfo"));
    EXPECT_EQ(store().getMyHallInfo().nGiftBagFlag, 1);  // a profile answer keeps the flag
}

TEST_F(HallDataTest, RoomAnswersFillTheRoomGlobals) {
    ASSERT_TRUE(ReadServiceAnswer("get_servers"));
    EXPECT_EQ(store().getGameRoomInfo().size(), 2u);
    ASSERT_TRUE(ReadServiceAnswer("get_match_list"));
    // A fatal check, because the next line dereferences the result; an id that is not in the list
    // gives null.
    ASSERT_NE(store().getArenaRoomInfoByID(7), nullptr);
    EXPECT_EQ(store().getArenaRoomInfoByID(7)->strName, "每日竞技");
    EXPECT_EQ(store().getArenaRoomInfoByID(8), nullptr);

    // Both texts are too long on purpose: the address has 17 characters, of which 15 are kept, and
    // the port has 9 digits, of which 7 are kept.
    ASSERT_TRUE(Read(R"({"action":"get_server_ip","result":1,"info":{"ip":"192.168.100.200.1",)"
                     R"("port":"123456789","minscore":1000,"maxscore":5000,"roomtype":3,)"
                     R"("servertype":2,"nolaizi":1}})"));
    EXPECT_STREQ(g_pszIP, "192.168.100.200");  // cut to its 16 bytes
    EXPECT_STREQ(g_pszPort, "1234567");
    EXPECT_EQ(g_nMinEnterScore, 1000);
    EXPECT_EQ(g_nMaxEnterScore, 5000);
    EXPECT_EQ(g_nCurrentRoomType, 3);
    EXPECT_EQ(g_nCurrentServerType, 2);
    EXPECT_EQ(g_nCurrentGameKind, 1);
    // The address is put together from the cut values, so it agrees with the globals.
    EXPECT_EQ(store().getGameSeverIp(), "192.168.100.200:1234567");

    ASSERT_TRUE(ReadServiceAnswer("get_running_match"));
    EXPECT_EQ(store().getArenaState().nScore, 30);
    // Joining overwrites the port and server type of the ordinary room chosen above and starts the
    // match afresh: the score of 30 from the running match goes back to 0.
    ASSERT_TRUE(ReadServiceAnswer("join_match"));
    EXPECT_STREQ(g_pszPort, "9101");
    EXPECT_EQ(g_nCurrentServerType, 4);
    EXPECT_EQ(store().getArenaState().nMatchID, 7);
    EXPECT_EQ(store().getArenaState().nLeftTime, 86400);
    EXPECT_EQ(store().getArenaState().nScore, 0);
    EXPECT_EQ(store().getArenaState().nPlayCount, 0);
    // The final figures go into a result of their own, apart from the running state.
    ASSERT_TRUE(ReadServiceAnswer("finish_match"));
    EXPECT_EQ(store().getArenaResult().nMaxScore, 45);
    EXPECT_EQ(store().getArenaResult().nPlayCount, 5);
}

// Using more than is held stops at zero (3 held, 5 used, 0 left), and a negative use is ignored;
// subtracting -4 from 3 would otherwise hand out four props.
TEST_F(HallDataTest, PropCountsNeverGoNegative) {
    struct Case {
        const char* name;
        int held;
        int used;
        int left;  // 0: the cell is gone
    };
    const Case cases[] = {
        {"use all", 5, 5, 0},  {"use some", 7, 5, 2},      {"use more than held", 3, 5, 0},
        {"use none", 3, 0, 3}, {"negative use", 3, -4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().reset();
        store().addOneProp(295, c.held);
        store().useOneProp(295, c.used);
        EXPECT_EQ(store().getPropCountById(295), c.left);
        // A count of zero removes the cell from the list, so an emptied prop leaves no entry
        // showing 0.
        EXPECT_EQ(store().getMyPropVec().size(), c.left > 0 ? 1u : 0u);
    }
    // A negative amount cannot create a cell or a debt.
    store().addOneProp(3, -10);
    EXPECT_EQ(store().getPropCountById(3), 0);
    // The two amounts add up to 4,000,000,000, more than a 32-bit int can hold, so the count has
    // to be capped without the sum overflowing.
    store().addOneProp(3, 2'000'000'000);
    store().addOneProp(3, 2'000'000'000);
    EXPECT_EQ(store().getPropCountById(3), WebLimits::kMaxPropCount);
}

TEST_F(HallDataTest, PropAnswersReplaceUseAndDiscard) {
    store().addOneProp(600, 9);
    // The full list replaces what was held: prop 600 goes from 9 to 1, not to 10.
    ASSERT_TRUE(ReadServiceAnswer("user_prop_count"));
    EXPECT_EQ(store().getMyPropVec(), (std::vector<tagPropCell>{{295, 2}, {600, 1}}));
    // Two of prop 295 are held and five are used, so its cell goes; the reward in "add" then
    // becomes a new cell at the end.
    ASSERT_TRUE(Read(R"({"action":"useprop","result":1,"id":295,"num":5,"add":{"3":100}})"));
    EXPECT_EQ(store().getMyPropVec(), (std::vector<tagPropCell>{{600, 1}, {3, 100}}));
    // Discarding removes the whole cell whatever its count, and the id may come as text.
    ASSERT_TRUE(Read(R"({"action":"discardprop","result":1,"info":"600"})"));
    EXPECT_EQ(store().getMyPropVec(), (std::vector<tagPropCell>{{3, 100}}));
}

TEST_F(HallDataTest, MailKeepsItsPlaceAndFollowsItsStates) {
    ASSERT_TRUE(
        Read(R"({"action":"get_user_email","result":1,"info":[{"ID":1,"Caption":"a"},)"
             R"({"ID":2,"Caption":"b","IsRead":1},{"ID":3,"Caption":"c","Attach":"金币X1"}]})"));
    // A mail with a known id is updated where it stands: the list keeps three entries in the same
    // order, and the last id stays 3 although this answer carries only 2.
    ASSERT_TRUE(Read(R"({"action":"get_user_email","result":1,"info":[{"ID":2,"Caption":"b2"}]})"));
    // A reference to the store's own list, so the checks below see later changes. Entries are
    // reached by index because deleting a mail moves the ones after it.
    auto& mails = store().getMailInfo();
    ASSERT_EQ(mails.size(), 3u);
    EXPECT_EQ(mails[1].nID, 2);
    EXPECT_EQ(mails[1].strCaption, "b2");
    EXPECT_EQ(store().getLastMailID(), 3);

    // State 1 marks a mail as read, whether it comes from an answer or from updateMailState()
    // directly.
    ASSERT_TRUE(Read(R"({"action":"update_user_email","result":1,"emailid":1,"etype":1})"));
    EXPECT_TRUE(mails[0].bIsRead);
    store().updateMailState(2, 1);
    EXPECT_TRUE(store().hasUnreadMail());  // mail 3
    // Taking the attachment marks it as taken and adds its props, here 100 of prop 3; the mail
    // stays unread until its state says otherwise.
    ASSERT_TRUE(Read(R"({"action":"get_email_attach","result":1,"emailid":3,"info":{"3":100}})"));
    EXPECT_TRUE(mails[2].bAttachTaken);
    EXPECT_EQ(store().getPropCountById(3), 100);
    store().updateMailState(3, 9);  // unknown state: nothing
    store().updateMailState(3, 1);
    EXPECT_FALSE(store().hasUnreadMail());
    // State 2 deletes the mail, so mail 3 moves up to index 1. Both numbers are accepted as text.
    ASSERT_TRUE(Read(R"({"action":"update_user_email","result":1,"emailid":"2","etype":"2"})"));
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[1].nID, 3);
    // An unread mail past its end date is not waiting for the player.
    ASSERT_TRUE(Read(R"({"action":"get_user_email","result":1,"info":[{"ID":4,"OverDate":)" +
                     std::to_string(kNow - 1) + "}]}"));
    EXPECT_FALSE(store().hasUnreadMail());
}

TEST_F(HallDataTest, BannerShowsOwnBroadcastsThenDueNoticesThenBroadcasts) {
    // Of the three notices only the first can ever show: the second has no repeats and the third
    // ended a second ago.
    ASSERT_TRUE(Read(R"({"action":"getnote","result":1,"maxnotice":5,"maxbroadcast":6,)"
                     R"("notice":[{"Info":"两次","StartTime":)" +
                     std::to_string(kNow) +
                     R"(,"Repeat":2,"SpaceTime":60},{"Info":"不显示","Repeat":0},)"
                     R"({"Info":"已过期","StartTime":0,"EndTime":)" +
                     std::to_string(kNow - 1) +
                     R"(,"Repeat":3}],"broadcast":["公告"],"mybroadcast":["我的"]})"));
    EXPECT_EQ(store().getMaxNotice(), 5);
    EXPECT_EQ(store().getMaxBroadcast(), 6);
    EXPECT_EQ(store().getRollNotice().size(), 1u);  // no repeat and expired ones are not kept

    // The player's own broadcast goes first, then the general one. Each is used up by being shown,
    // so the third call finds nothing.
    EXPECT_EQ(store().getOneBroadcast(), "我的");
    EXPECT_EQ(store().getOneBroadcast(), "公告");  // the notice is not due yet
    EXPECT_EQ(store().getOneBroadcast(), "");
    // The notice starts at kNow with a spacing of 60 s, and its first showing comes one spacing
    // after the start.
    base::Clock::AdvanceMs(60'000);
    EXPECT_EQ(store().getOneBroadcast(), "两次");
    base::Clock::AdvanceMs(59'000);
    EXPECT_EQ(store().getOneBroadcast(), "");  // 60 s after the first showing, not earlier
    base::Clock::AdvanceMs(1'000);
    EXPECT_EQ(store().getOneBroadcast(), "两次");
    // Ten spacings pass, so only the used-up repeat count can be what keeps the notice back.
    base::Clock::AdvanceMs(600'000);
    EXPECT_EQ(store().getOneBroadcast(), "");  // shown twice: done

    // A later answer without ids or lists keeps what is held.
    ASSERT_TRUE(Read(R"({"action":"getnote","result":1,"broadcast":["再来"]})"));
    EXPECT_EQ(store().getMaxNotice(), 5);
    // An empty list is not an order to clear: the broadcast from the answer before is still
    // waiting.
    ASSERT_TRUE(Read(R"({"action":"getnote","result":1,"broadcast":[]})"));
    EXPECT_EQ(store().getOneBroadcast(), "再来");
}

TEST_F(HallDataTest, NoticeThatExpiresWhileWaitingIsNotShown) {
    // With a start of 0 the first spacing is long past, so this notice shows at once, unlike one
    // that starts at kNow.
    ASSERT_TRUE(Read(R"({"action":"getnote","result":1,"notice":[{"Info":"限时","StartTime":0,)"
                     R"("EndTime":)" +
                     std::to_string(kNow + 30) + R"(,"Repeat":5,"SpaceTime":20}]})"));
    EXPECT_EQ(store().getOneBroadcast(), "限时");
    // After 31 s the next showing is due, since the spacing is 20 s, but the end at 30 s has
    // passed. The end wins, and the notice also leaves the list.
    base::Clock::AdvanceMs(31'000);
    EXPECT_EQ(store().getOneBroadcast(), "");
    EXPECT_TRUE(store().getRollNotice().empty());
}

// A window is checked when it arrives and again when it is asked for: the first is open until 10 s
// from now, the second would only open after 100 s.
TEST_F(HallDataTest, ActivityWindowsFollowTheClock) {
    ASSERT_TRUE(Read(R"({"action":"login","result":1,"info":{},"active":[)"
                     R"({"id":1,"start":0,"end":)" +
                     std::to_string(kNow + 10) +
                     R"(},)"
                     R"({"id":2,"start":)" +
                     std::to_string(kNow + 100) + R"(,"end":)" + std::to_string(kNow + 200) +
                     "}]}"));
    EXPECT_TRUE(store().isExistActivity(1));
    EXPECT_FALSE(store().isExistActivity(2));  // not started: dropped
    // One second past the end of the first window; no new answer is needed for it to disappear.
    base::Clock::AdvanceMs(11'000);
    EXPECT_TRUE(store().getActivityOnInfo().empty());
    // A login answer without windows keeps them as they are.
    ASSERT_TRUE(Read(R"({"action":"login","result":1,"info":{},"active":[]})"));
    EXPECT_TRUE(store().getActivityOnInfo().empty());
}

// A running lobby whose main layer records the avatars it is told about.
class AvatarLobby : public engine::Layer, public BaseScene {
public:
    // Ids in the order their pictures arrived; a repeated id would show up twice.
    std::vector<int> userIds;
    void onAvatarRequestCompleted(const bool ok, const int userId, unsigned char* bytes,
                                  const long length) override {
        // A failed or empty delivery is left out, so the list holds only users whose picture
        // really came through.
        if (ok && bytes != nullptr && length > 0) userIds.push_back(userId);
    }
};

// The smallest PNG header the texture cache reads a size from (1 × 1).
std::string TinyPng() {
    static const unsigned char bytes[] = {
        0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 'I',  'H',  'D',
        'R',  0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F,
        0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x00, 'I',  'E',  'N',  'D',  0xAE, 0x42, 0x60, 0x82};
    // The size is passed because the data contains zero bytes; read as a C string it would end
    // after eight.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Only bytes the store accepts as a picture may reach the lobby. Two HTML pages, plain text and an
// id without an avatar (20006) must all be dropped, whatever content type they come with.
TEST_F(HallDataTest, AvatarReachesTheLobbyOnlyAsAPicture) {
    TestWebService service;
    g_strCustomAvatarUrl = service.Root();
    service.SetAvatar(20002, TinyPng());
    service.SetAvatar(20003, "<html><body>404</body></html>", "text/html");
    service.SetAvatar(20004, "<!DOCTYPE HTML PUBLIC \"-//x\"><p>", "text/html");
    service.SetAvatar(20005, "not a picture");

    auto scene = engine::Scene::create();
    // Nothing hands the lobby to the store, so it has to be found through the running scene; the
    // scene and the layer both carry the lobby's tag.
    scene->setTag(kTagLobbyScene);
    auto lobby = std::make_shared<AvatarLobby>();
    scene->addChild(lobby, 0, kTagLobbyScene);
    engine::Director::instance().runWithScene(scene);
    // Runs one frame so that the scene is in place before the requests go out.
    engine::Director::instance().frame(0);

    // The good id is asked for last, after the four that must fail.
    for (const int id : {20003, 20004, 20005, 20006, 20002}) store().sendGetUserAvatar(id);
    ASSERT_TRUE(PumpUntil([&] { return !lobby->userIds.empty(); }));
    // The first picture may arrive before the other answers. Waiting until nothing is in flight,
    // and then draining the main-thread queue, gives a wrong delivery time to show itself.
    ASSERT_TRUE(PumpUntil([] { return HttpReq::Client().inFlight() == 0; }));
    engine::MainThreadQueue::shared().drain();
    EXPECT_EQ(lobby->userIds, std::vector<int>{20002});
    // An accepted picture is also kept in the texture cache, under a key built from the user id.
    EXPECT_NE(engine::TextureCache::shared().find("avatar/20002"), nullptr);

    // The player has left the lobby: a late picture is dropped.
    auto other = engine::Scene::create();
    other->setTag(kTagLoginScene);
    engine::Director::instance().replaceScene(other);
    engine::Director::instance().frame(0);
    store().sendGetUserAvatar(20002);
    // Five requests came before, so the sixth call shows that this one was really sent and that
    // the unchanged list is not just a request never made.
    ASSERT_TRUE(service.WaitForCalls(6));
    ASSERT_TRUE(PumpUntil([] { return HttpReq::Client().inFlight() == 0; }));
    engine::MainThreadQueue::shared().drain();
    // The test still owns the lobby layer, which is why its list can be read after the scene was
    // replaced.
    EXPECT_EQ(lobby->userIds.size(), 1u);
}

// Storing a picture is not enough to show it: the custom face version in the account decides
// between the player's own texture and a built-in one.
TEST_F(HallDataTest, OwnAvatarShowsOnlyWithACustomFace) {
    const std::string png = TinyPng();
    const auto* bytes = reinterpret_cast<const unsigned char*>(png.data());
    // Five bytes are too few to read a picture size from, so the data is refused.
    EXPECT_FALSE(store().setUserAvatar(bytes, 5));
    ASSERT_TRUE(store().setUserAvatar(bytes, static_cast<long>(png.size())));
    // Custom face version 0: the built-in picture of the hall's face id.
    store().getMyHallInfo().nFaceID = 6;
    // The own picture is already stored at this point, yet with version 0 face id 6 picks the
    // built-in file.
    ASSERT_NE(store().getUserAvatar(), nullptr);
    EXPECT_EQ(store().getUserAvatar()->key, "res/headPic/aMale2.png");
    store().getMyAccountInfo().nCustomFaceVer = 2;
    ASSERT_NE(store().getUserAvatar(), nullptr);
    // Any texture made from the player's own data is found under this fixed key, without a user
    // id.
    EXPECT_EQ(store().getUserAvatar()->key, "avatar/self");
}

// Sends the same password digest through an accepted login, a refused one and a failed
// registration, then checks that it is in the settings file and in none of the log lines.
TEST_F(HallDataTest, RememberedAccountGoesToAnOwnerOnlyFileAndNeverToTheLog) {
    const std::string path = ::testing::TempDir() + "hall-settings.txt";
    // A file left from an earlier run could bring its own permissions, so the mode checked below
    // has to come from a newly created one.
    std::remove(path.c_str());
    base::SettingsStore::SetSharedPath(path);
    std::vector<std::string> lines;
    // The sink writes into a local list by reference and must be taken out again before the test
    // returns.
    base::Log::SetSink([&](base::LogLevel, const std::string& line) { lines.push_back(line); });
    const base::LogLevel level = base::Log::Level();
    // The lowest threshold used here, so that detailed request logging is caught as well; the
    // level saved above is put back later.
    base::Log::SetLevel(base::LogLevel::Debug);

    const std::string digest = "5f4dcc3b5aa765d61d8327deb882cf99";
    TestWebService service;
    SetHallText(g_szHomePage, service.Root().c_str());
    RecordingScreen login;
    // Passes each answer on to the store, as a login screen would. Only the automatic login
    // succeeds, so it alone fills the account that is remembered.
    login.onAnswer = [](const WebAnswer& answer) { store().readAnswer(answer); };
    HttpReq::sendAutoLoginRequest(&login, "kx1766000000", digest, "uuid");
    service.SetAnswer("login", R"({"action":"login","result":0,"info":"密码错误"})");
    HttpReq::sendLoginRequest(&login, "kx1766000000", digest, "uuid");
    service.FailWith("reg", 500);
    HttpReq::sendRegisterRequest(&login, "kx1", "kx1", digest, 0, 0, "uuid");
    // One event per request, failures included; checking the log earlier could miss lines of a
    // request still running.
    ASSERT_TRUE(login.waitForEvents(3));
    ASSERT_TRUE(store().rememberAccount());

    base::Log::SetSink({});
    base::Log::SetLevel(level);
    // Searches for the digest anywhere in a line, so it is found inside a logged address or body
    // too.
    for (const std::string& line : lines) EXPECT_EQ(line.find(digest), std::string::npos) << line;
    EXPECT_EQ(base::SettingsStore::Shared().GetString("UserPassword"), digest);
    EXPECT_EQ(base::SettingsStore::Shared().GetString("UserAccount"), "kx1766000000");
    EXPECT_EQ(base::SettingsStore::Shared().GetInt("UserAvatarID"), 3);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner and nothing
    // to group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The shared store is pointed elsewhere before the file is deleted, so that a later save does
    // not bring it back.
    base::SettingsStore::SetSharedPath(::testing::TempDir() + "hall-settings-unused.txt");
    std::remove(path.c_str());
    ResetAppGlobals();
}

}  // namespace
