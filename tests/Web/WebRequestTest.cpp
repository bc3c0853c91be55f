// What each sender puts on the wire, checked at the test web service: the
// action, the parameter names, their order and their encoding.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Global/AppGlobals.h"
#include "Hall/HallGlobals.h"
#include "Hall/Web/HttpReq.h"
#include "Support/TestWebService.h"
#include "Support/WebTestKit.h"

namespace {

// Calls the request senders against a local test web service and compares what arrives there with
// the expected text. The fixture fills the global user data that the senders read, and its Send
// helper fires one request, waits for the answer and returns the recorded call. One table-driven
// test pins the exact body for each listed sender; the others cover text with reserved characters,
// very long values and the avatar request. The globals are shared by the whole program, so they
// are set before each test and reset after it.
constexpr const char* kDigest = "0123456789abcdef0123456789abcdef";

// GoogleTest builds a new fixture for each test, so each one gets its own service and starts with
// an empty call record. The service member is constructed before SetUp runs, which is why its root
// address can be used there.
class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what earlier tests may have left in the hall globals, so that only the values set
        // below are in play.
        ResetHallGlobals();
        // Points the senders at the local test service. Without this the requests would not reach
        // the recorder.
        SetHallText(g_szHomePage, service.Root().c_str());
        SetHallText(g_pszUserID, "10001");
        // This global already holds a digest, and the expected bodies carry it unchanged. Only the
        // new password in change_safe is given as plain text and hashed by the sender.
        SetHallText(g_pszUserPassword, kDigest);
        SetHallText(g_pszUserAccount, "kx1766000000");
        // Mixes multi-byte characters with & and =, so a sender that forgot to encode the global
        // would visibly break its body. The sendgift case expects it as
        // %E5%B0%8F%E6%98%8E%261%3D2.
        SetHallText(g_pszUserNickName, "小明&1=2");
        // Held as text; quick_start_game is expected to pass it on as score=52000.
        SetHallText(g_pszUserGold, "52000");
    }
    // The application globals are reset here as well as the hall ones, so nothing a sender or an
    // answer changed leaks into the next test.
    void TearDown() override {
        ResetHallGlobals();
        ResetAppGlobals();
    }

    // Sends, waits for the answer, and gives the request as the service saw it.
    WebCall Send(const std::function<uint64_t(CURLRequestDelegate*)>& send) {
        // Receives the answer. It is local to this call, so the wait below has to come before the
        // return, while the object still exists.
        RecordingScreen screen;
        // Drops earlier calls, so the last recorded one belongs to this request even when a test
        // sends many in a loop.
        service.ClearCalls();
        // A sender returns a number above zero when its request was taken. EXPECT is used because
        // the fatal ASSERT forms do not compile in a function that returns a value.
        EXPECT_GT(send(&screen), 0u);
        // The request is handled asynchronously; reading the record before the answer has come
        // could find it still empty.
        EXPECT_TRUE(screen.waitForEvents(1));
        const auto calls = service.Calls();
        // If nothing arrived, an empty call is returned, so the caller's comparisons fail with a
        // message instead of reading past an empty list.
        return calls.empty() ? WebCall{} : calls.back();
    }

    // The ending shared by the bodies in the table. It is built from the program's own version and
    // channel, so a new version number does not require editing the cases.
    static std::string Tail() {
        return "&ver=" + std::to_string(HttpReq::VersionCode()) +
               "&channel=" + std::to_string(HttpReq::ChannelCode());
    }

    TestWebService service;
};

// One row of the table: a label, the sender to call and the body it must produce. Arguments are
// bound inside the lambda, which lets senders with different signatures share one type.
struct BodyCase {
    // Only a label for failure messages; it is not compared with the action. Two rows for
    // get_rank_list and two for exchange have labels that tell them apart.
    const char* name;
    std::function<uint64_t(CURLRequestDelegate*)> send;
    // Written out as it appears on the wire, already percent-encoded.
    const char* body;  // without the version and channel tail
};

// Bodies are compared as whole strings, so a missing, extra, renamed, reordered or wrongly encoded
// parameter fails the row. A changed sender needs its row changed with it.
TEST_F(WebRequestTest, EveryActionSendsItsParametersInOrder) {
    using R = HttpReq;
    const std::string d = kDigest;
    // The arguments are chosen to show the encoding rules. A space becomes %20 and not a plus
    // sign, @ becomes %40, a colon %3A, while the hyphen in AB-12 stays as it is. An empty address
    // is still sent, as "addr=". The table user 4000000000 is above 2147483647, the largest signed
    // 32-bit value, so it would come out negative if it were printed as signed.
    const BodyCase cases[] = {
        {"check_update", [](auto* o) { return R::sendCheckUpdateRequest(o); },
         "action=check_update"},
        {"reg",
         [](auto* o) {
             return R::sendRegisterRequest(o, "kx1766000000", "kx1766000000", kDigest, 0, 1,
                                           "fedcba9876543210fedcba9876543210");
         },
         "action=reg&username=kx1766000000&nickname=kx1766000000&password="
         "0123456789abcdef0123456789abcdef&faceid=0&gender=1&UUID="
         "fedcba9876543210fedcba9876543210"},
        // Account names are encoded like any other value.
        {"login", [](auto* o) { return R::sendLoginRequest(o, "an n&x=1", kDigest, "u1"); },
         "action=login&username=an%20n%26x%3D1&password=0123456789abcdef0123456789abcdef&UUID=u1"},
        {"autologin", [](auto* o) { return R::sendAutoLoginRequest(o, "ann", kDigest, "u1"); },
         "action=autologin&username=ann&password=0123456789abcdef0123456789abcdef&UUID=u1"},
        {"get_servers", [](auto* o) { return R::sendGetServersRequest(o, 1); },
         "action=get_servers&nolaizi=1&userid=10001"},
        {"get_match_list", [](auto* o) { return R::sendGetMatchListRequest(o); },
         "action=get_match_list&userid=10001"},
        {"get_server_ip", [](auto* o) { return R::sendServerIPRequest(o, 1, 3); },
         "action=get_server_ip&userid=10001&nolaizi=1&type=3"},
        {"get_educate_ip", [](auto* o) { return R::sendGetEducateIPRequest(o, 2); },
         "action=get_educate_ip&userid=10001&kindid=2"},
        {"quick_start_game", [](auto* o) { return R::sendQuickStartGameRequest(o, 0); },
         "action=quick_start_game&userid=10001&nolaizi=0&score=52000"},
        {"get_selfinfo", [](auto* o) { return R::sendGetSelfInfoRequest(o); },
         "action=get_selfinfo&userid=10001&password=0123456789abcdef0123456789abcdef"},
        {"get_userinfo", [](auto* o) { return R::sendGetUserInfoRequest(o, 20002); },
         "action=get_userinfo&userid=20002"},
        {"refresh_userinfo", [](auto* o) { return R::sendRefreshUserInfoRequest(o); },
         "action=refresh_userinfo&username=kx1766000000&password=0123456789abcdef0123456789abcdef"},
        {"change_self_info",
         [](auto* o) { return R::sendChangeSelfInfoRequest(o, "A B", 1, "138 0000"); },
         "action=change_self_info&userid=10001&password=0123456789abcdef0123456789abcdef&nickname="
         "A%20B&gender=1&phone=138%200000"},
        {"change_avatar", [](auto* o) { return R::sendChangeAvatarRequest(o, 4); },
         "action=change_avatar&userid=10001&password=0123456789abcdef0123456789abcdef&faceid=4"},
        // The new password travels as its digest (MD5 of "abc").
        {"change_safe", [](auto* o) { return R::sendChangeSafeRequest(o, "abc", "a@b.c", "1"); },
         "action=change_safe&userid=10001&password=0123456789abcdef0123456789abcdef&newpass="
         "900150983cd24fb0d6963f7d28e17f72&email=a%40b.c&phone=1"},
        {"view_phone", [](auto* o) { return R::sendViewPhoneRequest(o, 20002); },
         "action=view_phone&userid=10001&password=0123456789abcdef0123456789abcdef&targetid=20002"},
        {"diamondbuy", [](auto* o) { return R::sendBuyPropByDiamondRequest(o, 39, 2); },
         "action=diamondbuy&userid=10001&password=0123456789abcdef0123456789abcdef&id=39&preAction="
         "2"},
        // The sender's name comes from the globals and is encoded too.
        {"sendgift", [](auto* o) { return R::sendGiftRequest(o, 20002, 501, 0); },
         "action=sendgift&senderid=10001&sendername=%E5%B0%8F%E6%98%8E%261%3D2&password="
         "0123456789abcdef0123456789abcdef&recieverid=20002&id=501&preAction=0"},
        {"getnote", [](auto* o) { return R::sendGetNoteRequest(o, 12, 34); },
         "action=getnote&userid=10001&password=0123456789abcdef0123456789abcdef&noticeid=12&"
         "broadcastid=34"},
        {"user_prop_count", [](auto* o) { return R::sendGetPropCountRequest(o); },
         "action=user_prop_count&userid=10001&password=0123456789abcdef0123456789abcdef"},
        {"useprop", [](auto* o) { return R::sendUsePropRequest(o, 295); },
         "action=useprop&userid=10001&password=0123456789abcdef0123456789abcdef&id=295"},
        {"discardprop", [](auto* o) { return R::sendDiscardPropRequest(o, 295); },
         "action=discardprop&userid=10001&password=0123456789abcdef0123456789abcdef&id=295"},
        {"tableuser", [](auto* o) { return R::sendTableUserRequest(o, 4000000000u); },
         "action=tableuser&userid=4000000000"},
        {"times_card_count", [](auto* o) { return R::sendTimesCardCountRequest(o); },
         "action=times_card_count&userid=10001&password=0123456789abcdef0123456789abcdef"},
        {"get_tips", [](auto* o) { return R::sendGetTipsRequest(o); }, "action=get_tips"},
        {"get_notice", [](auto* o) { return R::sendGetNoticeRequest(o); }, "action=get_notice"},
        {"get_treasure_info", [](auto* o) { return R::sendGetTreasureInfoRequest(o); },
         "action=get_treasure_info&userid=10001&password=0123456789abcdef0123456789abcdef"},
        {"get_vip_info", [](auto* o) { return R::sendGetVipInfoRequest(o); },
         "action=get_vip_info&userid=10001&password=0123456789abcdef0123456789abcdef"},
        {"get_sign_info", [](auto* o) { return R::sendGetSignInfoRequest(o); },
         "action=get_sign_info&userid=10001&password=0123456789abcdef0123456789abcdef"},
        {"sign_in", [](auto* o) { return R::sendSignInRequest(o); },
         "action=sign_in&userid=10001&password=0123456789abcdef0123456789abcdef"},
        {"get_spin_record", [](auto* o) { return R::sendGetSpinRecordRequest(o); },
         "action=get_spin_record&userid=10001&password=0123456789abcdef0123456789abcdef"},
        {"get_my_spin_record", [](auto* o) { return R::sendGetMySpinRecordRequest(o); },
         "action=get_my_spin_record&userid=10001&password=0123456789abcdef0123456789abcdef"},
        {"run_spin", [](auto* o) { return R::sendRunSpinRequest(o, 10); },
         "action=run_spin&userid=10001&password=0123456789abcdef0123456789abcdef&num=10"},
        {"get_task_info", [](auto* o) { return R::sendGetTaskInfoRequest(o); },
         "action=get_task_info&userid=10001&password=0123456789abcdef0123456789abcdef"},
        {"refresh_task", [](auto* o) { return R::sendRefreshTaskRequest(o, 1, 11); },
         "action=refresh_task&userid=10001&password=0123456789abcdef0123456789abcdef&tasktype=1&"
         "taskid=11"},
        {"get_task_prize", [](auto* o) { return R::sendGetTaskPrizeRequest(o, 1, 11); },
         "action=get_task_prize&userid=10001&password=0123456789abcdef0123456789abcdef&tasktype=1&"
         "taskid=11"},
        {"get_rank_list by type", [](auto* o) { return R::sendGetRankListRequest(o, 2); },
         "action=get_rank_list&userid=10001&password=0123456789abcdef0123456789abcdef&type=2"},
        {"get_rank_list of a match",
         [](auto* o) { return R::sendGetRankingListRequest(o, 9, 1, 0, 1, 7); },
         "action=get_rank_list&userid=10001&type=9&period=1&kindid=0&running=1&matchid=7&maxline="
         "50&startrank=1"},
        {"check_rank_list_prize",
         [](auto* o) { return R::sendCheckRankListPrizeRequest(o, 9, 1, 0); },
         "action=check_rank_list_prize&userid=10001&password=0123456789abcdef0123456789abcdef&type="
         "9&period=1&kindid=0"},
        {"get_rank_list_prize",
         [](auto* o) { return R::sendGetRankListPrizeRequest(o, 3, "138", "杭州 西湖"); },
         "action=get_rank_list_prize&userid=10001&password=0123456789abcdef0123456789abcdef&id=3&"
         "phone=138&addr=%E6%9D%AD%E5%B7%9E%20%E8%A5%BF%E6%B9%96"},
        {"GetNotificationClientConfig",
         [](auto* o) { return R::sendGetNotificationConfigRequest(o); },
         "action=GetNotificationClientConfig&userid=10001"},
        {"getServerTime", [](auto* o) { return R::sendGetServerTimeRequest(o); },
         "action=getServerTime"},
        {"feedback", [](auto* o) { return R::sendFeedbackRequest(o, "qq:1", "a&b"); },
         "action=feedback&userid=10001&password=0123456789abcdef0123456789abcdef&contact=qq%3A1&"
         "text=a%26b"},
        // The digest lets the service check who redeems.
        {"doExchangeActivationCode",
         [](auto* o) { return R::sendExchangeActivationCodeRequest(o, "AB-12"); },
         "action=doExchangeActivationCode&userid=10001&password=0123456789abcdef0123456789abcdef&"
         "contact=AB-12"},
        {"exchange for phone credit",
         [](auto* o) { return R::sendExchangeCostRequest(o, 50, "138"); },
         "action=exchange&userid=10001&password=0123456789abcdef0123456789abcdef&cost=50&phone="
         "138"},
        {"exchange goods", [](auto* o) { return R::sendExchangeGoodsRequest(o, 5, "138", ""); },
         "action=exchange&userid=10001&password=0123456789abcdef0123456789abcdef&id=5&phone=138&"
         "addr="},
        {"exchange_money_piece",
         [](auto* o) { return R::sendExchangeMoneyPieceRequest(o, 100, 2); },
         "action=exchange_money_piece&userid=10001&password=0123456789abcdef0123456789abcdef&gold="
         "100&piece=2"},
        {"get_exchange_list", [](auto* o) { return R::sendGetExchangeListRequest(o, 261); },
         "action=get_exchange_list&userid=10001&password=0123456789abcdef0123456789abcdef&propid="
         "261"},
        {"get_change_record", [](auto* o) { return R::sendGetExchangeRecordRequest(o); },
         "action=get_change_record&userid=10001&password=0123456789abcdef0123456789abcdef"},
        {"gift_bag_info", [](auto* o) { return R::sendGiftBagInfoRequest(o); },
         "action=gift_bag_info&userid=10001&password=0123456789abcdef0123456789abcdef"},
        {"get_gift_bag", [](auto* o) { return R::sendGetGiftBagRequest(o); },
         "action=get_gift_bag&userid=10001&password=0123456789abcdef0123456789abcdef"},
        {"buy_gift_bag", [](auto* o) { return R::sendBuyGiftBagRequest(o, 2); },
         "action=buy_gift_bag&userid=10001&password=0123456789abcdef0123456789abcdef&id=2"},
        {"get_user_email", [](auto* o) { return R::sendGetUserEmailRequest(o, 0); },
         "action=get_user_email&userid=10001&password=0123456789abcdef0123456789abcdef&lastmaxid="
         "0"},
        {"update_user_email", [](auto* o) { return R::sendUpdateUserEmailRequest(o, 1, 2); },
         "action=update_user_email&userid=10001&password=0123456789abcdef0123456789abcdef&emailid="
         "1&etype=2"},
        {"get_email_attach", [](auto* o) { return R::sendGetEmailAttachRequest(o, 1); },
         "action=get_email_attach&userid=10001&password=0123456789abcdef0123456789abcdef&emailid="
         "1"},
        {"get_active_info", [](auto* o) { return R::sendGetActiveInfoRequest(o, 3); },
         "action=get_active_info&userid=10001&password=0123456789abcdef0123456789abcdef&id=3"},
        {"get_running_match", [](auto* o) { return R::sendGetRunningMatchRequest(o); },
         "action=get_running_match&userid=10001"},
        {"join_match", [](auto* o) { return R::sendJoinMatchRequest(o, 7); },
         "action=join_match&userid=10001&password=0123456789abcdef0123456789abcdef&matchid=7"},
        {"finish_match", [](auto* o) { return R::sendFinishMatchRequest(o, 7); },
         "action=finish_match&userid=10001&password=0123456789abcdef0123456789abcdef&matchid=7"},
        {"continue_match", [](auto* o) { return R::sendContinueMatchRequest(o, 7); },
         "action=continue_match&userid=10001&password=0123456789abcdef0123456789abcdef&matchid=7"},
    };
    for (const BodyCase& c : cases) {
        // The checks below do not stop the loop, so each failure needs the row's label to show
        // which sender it came from.
        SCOPED_TRACE(c.name);
        const WebCall call = Send(c.send);
        // The path is the same for all rows; the action travels in the body.
        EXPECT_EQ(call.path, TestWebService::kRootPath);
        // For get_tips the expected text is "action=get_tips", then "&ver=" and "&channel=" with
        // the current numbers.
        EXPECT_EQ(call.body, std::string(c.body) + Tail());
    }
}

// Sends a nickname and a phone that contain form syntax and checks that the service reads them
// back as plain values, with the other parameters untouched.
TEST_F(WebRequestTest, TypedTextCannotAddOrChangeAParameter) {
    // Sent raw, this would end the nickname after "a" and add a second userid and gender. The plus
    // sign and the bare percent sign test the other two characters that form decoding treats
    // specially.
    const std::string nickname = "a&userid=1&gender=9=x+y%";
    const WebCall call =
        Send([&](auto* o) { return HttpReq::sendChangeSelfInfoRequest(o, nickname, 0, "+86 1"); });
    EXPECT_EQ(call.field("nickname"), nickname);
    // An unencoded plus would be decoded as a space and give " 86 1".
    EXPECT_EQ(call.field("phone"), "+86 1");
    // Counted as well as read, because a lookup by name alone could hide a duplicate.
    EXPECT_EQ(call.count("userid"), 1);
    EXPECT_EQ(call.field("userid"), "10001");
    // The 0 passed to the sender must win over the 9 typed into the nickname.
    EXPECT_EQ(call.field("gender"), "0");
    const std::vector<std::string> names = {"action", "userid", "password", "nickname",
                                            "gender", "phone",  "ver",      "channel"};
    // Comparing the full list catches any extra name the text might have introduced, and fixes the
    // order as well.
    EXPECT_EQ(call.names(), names);
}

// Checks that long values arrive uncut and that what follows them in the body is still there.
TEST_F(WebRequestTest, LongRequestsAreSentWhole) {
    // Well past the old 256-byte parameter and 1280-byte feedback limits.
    const std::string contact(300, 'c');
    std::string text;
    // Each round adds two characters of three bytes, so the text reaches 400 * 6 = 2400 bytes.
    // Percent-encoding triples that to 7200 characters on the wire.
    for (int i = 0; i < 400; ++i) text += "反馈";
    const WebCall call =
        Send([&](auto* o) { return HttpReq::sendFeedbackRequest(o, contact, text); });
    EXPECT_EQ(call.field("contact"), contact);
    EXPECT_EQ(call.field("text"), text);
    // The channel comes last in the body, so its correct value shows that the end of the request
    // was not cut off.
    EXPECT_EQ(call.field("channel"), std::to_string(HttpReq::ChannelCode()));
}

// Avatars take another route: the user id is part of the path, the body is empty, and the answer
// is matched to its user by the tag. The test passes its own callback, because the fixture's Send
// does not expose the response.
TEST_F(WebRequestTest, AvatarIsAskedWithAnEmptyBodyAndTheUserIdAsTag) {
    RecordingScreen screen;
    // Filled by the callback and captured there by reference. Empty means no answer yet, which is
    // what the wait below tests.
    std::string tag;
    // The \x89 escape ends at the P, which is not a hex digit, so the data starts with that one
    // byte followed by "PNG fake".
    service.SetAvatar(20002, "\x89PNG fake");
    HttpReq::Target target{
        screen.webGuard(),
        [&](engine::HttpClient*, const engine::HttpResponse& response) { tag = response.tag; }};
    // Fatal on failure, since without an accepted request the wait below could not succeed.
    ASSERT_GT(HttpReq::sendGetAvatarRequest(target, service.Root(), 20002), 0u);
    // The callback has to run before the tag can be checked; an answer with an empty tag would
    // count as none and fail here.
    ASSERT_TRUE(PumpUntil([&] { return !tag.empty(); }));
    EXPECT_EQ(tag, "20002");
    const auto calls = service.Calls();
    // Exactly one call, which also makes the index below valid. No clearing is needed, as the
    // service is new for this test.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "/vextr/avatar/20002.png");
    EXPECT_EQ(calls[0].body, "");
}

}  // namespace
