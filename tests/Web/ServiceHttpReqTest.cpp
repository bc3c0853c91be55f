// zevad-web spoken to with the game's own web client (HttpReq) and read with the
// game's own answer readers: what the hall screens would see, before and after
// the service restarts.

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <cstring>
#include <filesystem>

#include "Global/AppGlobals.h"
#include "Global/JUtility.h"
#include "Hall/HallGlobals.h"
#include "Hall/Web/HttpReq.h"
#include "Hall/Web/WebAnswers.h"
#include "Support/WebTestKit.h"
#include "WebProcess.h"

namespace {

using webtest::WebProcess;
using namespace WebAnswers;

// Runs the game's own web client against a real service process and reads the answers with the
// game's own readers. The client takes its address and the signed-in user from global text
// buffers, which start and signedIn fill, so both must run before requests that rely on them. Each
// exchange sends one request, pumps until a recording screen has an answer or a failure, and hands
// the answer to a reader. The test keeps its own sum of gold through all steps and compares it
// with the service after a restart.
void SetText(char* dst, const size_t size, const std::string& text) {
    // Clearing the buffer and copying at most size - 1 bytes leaves a zero byte at the end. Longer
    // text is cut: a buffer of 8 keeps 7 bytes.
    std::memset(dst, 0, size);
    std::strncpy(dst, text.c_str(), size - 1);
}

class ServiceHttpReq : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zevad-httpreq-XXXXXX";
        m_dir = mkdtemp(tmpl);
        start();
    }
    void TearDown() override {
        m_web.stop();
        std::filesystem::remove_all(m_dir);
    }
    void start() {
        ASSERT_TRUE(m_web.start(
            {"--data", m_dir + "/data", "--hash-cost", "minimum", "--room", "127.0.0.1:5999"}));
        // Written after each start, because the port is known only then and may differ after a
        // restart.
        SetText(g_szHomePage, sizeof g_szHomePage,
                "http://127.0.0.1:" + std::to_string(m_web.port()) + "/");
    }
    void restart() {
        // The service must end with exit code 0 before it is started again on the same data
        // folder.
        EXPECT_EQ(m_web.stop(), 0);
        start();
    }

    // Sends with the sender, waits for the answer, hands it to the reader.
    template <class Send, class Read>
    void exchange(Send send, Read read) {
        RecordingScreen screen;
        bool done = false;
        screen.onAnswer = [&](const WebAnswer& a) {
            // The reader runs before done is set, so its results are complete when the wait ends.
            read(a);
            done = true;
        };
        // The sender returns 0 when no request went out, and then there is no answer to wait for.
        ASSERT_NE(send(&screen), 0u);
        // A failure ends the wait as well, so a failed request is reported at once by the next
        // check and doesn't use up the whole waiting time.
        ASSERT_TRUE(PumpUntil([&] { return done || !screen.failures.empty(); }));
        ASSERT_TRUE(done) << "no answer";
    }

    // The later senders take no user id or password as arguments, so they depend on these globals.
    // The stored password is the digest from the login answer, not the plain text.
    void signedIn(const LoginAnswer& login) {
        SetText(g_pszUserID, sizeof g_pszUserID, login.account.strUserID);
        SetText(g_pszUserPassword, sizeof g_pszUserPassword, login.account.strPassword);
    }

    WebProcess m_web;
    std::string m_dir;
};

TEST_F(ServiceHttpReq, TheHallSeesWhatTheServiceKeeps) {
    const std::string digest = JUtility::md5("kx9secret");
    LoginAnswer login;
    exchange(
        [&](RecordingScreen* s) {
            // The nickname holds the separators of a form body. Sent without encoding it would
            // split into the nickname a and a second field b with the value c, so getting it back
            // whole shows that both sides encode and decode it.
            return HttpReq::sendRegisterRequest(s, "kx1700000009", "a&b=c", digest, 0, 1, "dev");
        },
        [&](const WebAnswer& a) {
            ASSERT_TRUE(a.succeeded()) << a.info();
            login = readLogin(a);
        });
    EXPECT_EQ(login.account.strNickName, "a&b=c");
    EXPECT_EQ(login.account.strPassword, digest);
    signedIn(login);

    // The expected balance. Each later step adds or subtracts what its answer reports, so a payout
    // that is announced but not stored shows up in the comparison after the restart.
    int64_t gold = 0;
    exchange([](RecordingScreen* s) { return HttpReq::sendGetTreasureInfoRequest(s); },
             [&](const WebAnswer& a) { gold = readTreasure(a).lGold; });
    EXPECT_EQ(gold, std::stoll(login.account.strScore));

    std::vector<MailItemInfo> mails;
    exchange([](RecordingScreen* s) { return HttpReq::sendGetUserEmailRequest(s, 0); },
             [&](const WebAnswer& a) { mails = readMails(a); });
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_FALSE(mails[0].strAttach.empty());
    MailAttachAnswer attach;
    exchange(
        [&](RecordingScreen* s) { return HttpReq::sendGetEmailAttachRequest(s, mails[0].nID); },
        [&](const WebAnswer& a) { attach = readMailAttach(a); });
    ASSERT_FALSE(attach.props.empty());
    // Prop 3 is counted as gold here and in the steps below, so its count goes straight into the
    // sum.
    EXPECT_EQ(attach.props[0].nPropID, 3);
    gold += attach.props[0].nCount;

    SignInAnswer sign;
    exchange([](RecordingScreen* s) { return HttpReq::sendSignInRequest(s); },
             [&](const WebAnswer& a) { sign = readSignIn(a); });
    EXPECT_EQ(sign.nSignCount, 1);
    gold += sign.nGold;

    // Diamonds bought for money (the stand-in provider confirms the order), then gold
    // for diamonds, as the shop buys it.
    {
        // The payment goes through a plain HTTP client, so the user id and digest are put into the
        // body by hand. The confirmation needs the order id and the token from the order's answer.
        httplib::Client http("127.0.0.1", m_web.port());
        const std::string who = "userid=" + login.account.strUserID + "&password=" + digest;
        const auto order =
            http.Post("/", "action=pay_order&" + who + "&item=DiamondShop-Diamond6&ver=1",
                      "application/x-www-form-urlencoded");
        rapidjson::Document d;
        d.Parse(order->body.c_str());
        ASSERT_TRUE(d["result"].GetBool()) << order->body;
        const auto paid = http.Post(
            "/",
            "action=pay_confirm&orderid=" + std::to_string(d["info"]["orderid"].GetInt64()) +
                "&token=" + d["info"]["token"].GetString() + "&ver=1",
            "application/x-www-form-urlencoded");
        ASSERT_NE(paid->body.find("\"result\":true"), std::string::npos) << paid->body;
    }
    DiamondBuyAnswer bought;
    exchange([](RecordingScreen* s) { return HttpReq::sendBuyPropByDiamondRequest(s, 3, 10); },
             [&](const WebAnswer& a) {
                 ASSERT_TRUE(a.succeeded()) << a.info();
                 bought = readDiamondBuy(a);
             });
    EXPECT_EQ(bought.nPropID, 3);
    // Ten diamonds buy 100000 gold, 10000 for each. The price is paid in diamonds, so only the
    // count goes into the gold sum.
    EXPECT_EQ(bought.nCount, 100000);
    EXPECT_EQ(bought.lPrice, 10);
    gold += bought.nCount;

    // One spin of the lottery: its price in gold, its prize paid.
    SpinDrawAnswer spin;
    exchange([](RecordingScreen* s) { return HttpReq::sendRunSpinRequest(s, 1); },
             [&](const WebAnswer& a) { spin = readSpinDraw(a); });
    ASSERT_EQ(spin.prizes.size(), 1u);
    EXPECT_GE(spin.prizes[0].nID, 1);
    EXPECT_LE(spin.prizes[0].nID, 12);
    // The price is taken off whatever the wheel gives, but the prize is added only when it is
    // gold. At a price of 500, a prize of 2000 gold would change the sum by 1500 and any other
    // prize by -500.
    gold -= spin.lPrice;
    if (spin.prizes[0].nPropID == 3) gold += spin.prizes[0].nCount;

    bool redeemed = false;
    exchange(
        [](RecordingScreen* s) {
            return HttpReq::sendExchangeActivationCodeRequest(s, "WELCOME2024");
        },
        [&](const WebAnswer& a) { redeemed = a.succeeded(); });
    EXPECT_TRUE(redeemed);
    // The reader above keeps only success or failure, so the code's gold is added as a fixed
    // amount.
    gold += 10000;

    ServerAddressAnswer room;
    exchange([](RecordingScreen* s) { return HttpReq::sendServerIPRequest(s, 0, 1); },
             [&](const WebAnswer& a) { room = readServerAddress(a); });
    // The address and port are the ones passed with --room when the service was started.
    EXPECT_EQ(room.strIP, "127.0.0.1");
    EXPECT_EQ(room.strPort, "5999");
    EXPECT_EQ(room.nRoomType, 1);
    // Only this one bit is tested: a type of 3 would pass and a type of 1 would not.
    EXPECT_EQ(room.nServerType & 2, 2);

    TableUserAnswer table;
    exchange(
        [&](RecordingScreen* s) {
            return HttpReq::sendTableUserRequest(
                s, static_cast<unsigned>(std::stoul(login.account.strUserID)));
        },
        [&](const WebAnswer& a) { table = readTableUser(a); });
    EXPECT_EQ(table.lLoveliness, 0);

    NoteAnswer notes;
    exchange([](RecordingScreen* s) { return HttpReq::sendGetNoteRequest(s, 0, 0); },
             [&](const WebAnswer& a) { notes = readNote(a); });
    EXPECT_FALSE(notes.notices.empty());
    EXPECT_GT(notes.nMaxNotice, 0);

    // After a restart the coins and the taken attachment are still there.
    restart();
    LoginAnswer again;
    exchange(
        [&](RecordingScreen* s) {
            // Signs in with the name and digest from the registration. The global user id and
            // password are still set, so signedIn isn't needed again.
            return HttpReq::sendAutoLoginRequest(s, "kx1700000009", digest, "dev");
        },
        [&](const WebAnswer& a) { again = readLogin(a); });
    EXPECT_EQ(std::stoll(again.account.strScore), gold);
    exchange([](RecordingScreen* s) { return HttpReq::sendGetUserEmailRequest(s, 0); },
             [&](const WebAnswer& a) { mails = readMails(a); });
    // The mail stays listed after its attachment was taken, and its id is used for the second
    // claim.
    ASSERT_EQ(mails.size(), 1u);
    std::string refusal;
    exchange(
        [&](RecordingScreen* s) { return HttpReq::sendGetEmailAttachRequest(s, mails[0].nID); },
        [&](const WebAnswer& a) { refusal = a.succeeded() ? "" : a.info(); });
    // A claim that succeeded would leave refusal empty, so paying the attachment twice fails here.
    EXPECT_EQ(refusal, "附件已经领取过了");
}

}  // namespace
