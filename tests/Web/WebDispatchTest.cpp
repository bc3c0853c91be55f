// How answers reach the screens: only live owners, by action, the latest
// request winning where answers replace each other, and failures that say
// what went wrong.

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "Global/AppGlobals.h"
#include "Hall/HallGlobals.h"
#include "Hall/Web/HttpReq.h"
#include "Hall/Web/WebAnswers.h"
#include "Support/TestWebService.h"
#include "Support/WebTestKit.h"

namespace {

// Runs the hall's client against a scripted service and records in RecordingScreen what each owner
// is given. A test sets the service's behaviour, sends, and then pumps the main-thread queue until
// the expected events have come. Where the order of replies matters, a test holds them back or
// waits for the service to have received a call, so the outcome does not depend on timing. The web
// root, the user id and the default time-outs are shared by the process and are put back after
// each test.
class WebDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetHallGlobals();
        SetHallText(g_szHomePage, service.Root().c_str());
        SetHallText(g_pszUserID, "10001");
    }
    void TearDown() override {
        // Undoes the short time-outs that the failure test sets, which would otherwise carry over
        // into later tests.
        HttpReq::SetDefaultTimeouts({});
        // Frees replies that a test still holds; the failure test, for one, never releases its
        // own.
        service.Release();
        ResetHallGlobals();
        ResetAppGlobals();
    }
    TestWebService service;
};

// Answers "get_server_ip" with the room type it was asked for as the port.
std::string EchoRoomType(const WebCall& call) {
    // The echoed type marks the reply, so a test can tell from the port which request it belongs
    // to.
    return R"({"action":"get_server_ip","result":1,"info":{"ip":"127.0.0.1","port":")" +
           call.field("type") + R"("}})";
}

TEST_F(WebDispatchTest, AnswerReachesOnlyAnOwnerThatIsStillAlive) {
    // Holding the replies makes sure that neither arrives before the first screen is destroyed.
    service.Hold("get_tips");
    auto gone = std::make_unique<RecordingScreen>();
    RecordingScreen stays;
    ASSERT_GT(HttpReq::sendGetTipsRequest(gone.get()), 0u);
    ASSERT_GT(HttpReq::sendGetTipsRequest(&stays), 0u);
    ASSERT_TRUE(service.WaitForCalls(2));
    // Destroyed only after both calls have reached the service and before either is answered, so
    // its request is under way with no owner left to receive it.
    gone.reset();
    service.Release();
    ASSERT_TRUE(stays.waitForEvents(1));
    ASSERT_EQ(stays.answers.size(), 1u);
    EXPECT_EQ(stays.answers[0].action, "get_tips");
    EXPECT_TRUE(stays.answers[0].succeeded);
    // Nothing else is left to arrive, and the destroyed screen was never called.
    EXPECT_TRUE(PumpUntil([] { return HttpReq::Client().inFlight() == 0; }));
    // With no transfer in flight, the queue may still hold a delivery. Draining it makes the count
    // below final.
    engine::MainThreadQueue::shared().drain();
    EXPECT_EQ(stays.events(), 1u);
}

TEST_F(WebDispatchTest, OverlappingRoomRequestsOfTwoScreensEachGetTheirOwn) {
    service.SetHandler("get_server_ip", EchoRoomType);
    RecordingScreen lobby;
    RecordingScreen table;
    // Both screens ask for the same action and differ only in the room type. A later request
    // replaces an earlier one of the same screen, not that of another screen.
    HttpReq::sendServerIPRequest(&lobby, 0, 1);
    HttpReq::sendServerIPRequest(&table, 0, 2);
    ASSERT_TRUE(PumpUntil([&] { return lobby.events() == 1 && table.events() == 1; }));
    auto port = [](const RecordingScreen& screen) {
        const auto answer = WebAnswer::Parse(screen.answers.at(0).body);
        return WebAnswers::readServerAddress(*answer).strPort;
    };
    EXPECT_EQ(port(lobby), "1");
    EXPECT_EQ(port(table), "2");
}

TEST_F(WebDispatchTest, OneScreenAskingTwiceActsOnlyOnItsLaterRequest) {
    // The first request's answer comes back after the second's.
    std::mutex mutex;
    // Lets the handler hold the first request until the second has been handled. This needs the
    // service to run the two calls at the same time.
    std::condition_variable cv;
    bool secondAnswered = false;
    service.SetHandler("get_server_ip", [&](const WebCall& call) {
        std::unique_lock<std::mutex> lock(mutex);
        if (call.field("type") == "1") {
            // Waiting gives up the mutex, so the second call can enter the handler and set the
            // flag. The limit of 20 seconds keeps a lost second request from hanging the test.
            cv.wait_for(lock, std::chrono::seconds(20), [&] { return secondAnswered; });
        } else {
            secondAnswered = true;
            cv.notify_all();
        }
        return EchoRoomType(call);
    });
    RecordingScreen lobby;
    HttpReq::sendServerIPRequest(&lobby, 0, 1);
    // The first request must have reached the service before the second is sent; otherwise it
    // might never get there, and no late answer would be tested.
    ASSERT_TRUE(service.WaitForCalls(1));
    HttpReq::sendServerIPRequest(&lobby, 0, 2);
    ASSERT_TRUE(lobby.waitForEvents(1));
    ASSERT_TRUE(PumpUntil([] { return HttpReq::Client().inFlight() == 0; }));
    // Gives the late answer to the first request its chance to arrive, so that a count of one
    // shows it was dropped and not merely slow.
    engine::MainThreadQueue::shared().drain();
    ASSERT_EQ(lobby.answers.size(), 1u);
    const auto answer = WebAnswer::Parse(lobby.answers[0].body);
    EXPECT_EQ(WebAnswers::readServerAddress(*answer).strPort, "2");
}

TEST_F(WebDispatchTest, AnswersThatAddUpAreAllDelivered) {
    // Two prop uses in a row: both answers count.
    RecordingScreen bag;
    // The same screen sends the same action twice, as in the test above, but here the earlier
    // answer must not be dropped: each one reports a different prop used.
    HttpReq::sendUsePropRequest(&bag, 295);
    HttpReq::sendUsePropRequest(&bag, 296);
    ASSERT_TRUE(bag.waitForEvents(2));
    EXPECT_EQ(bag.answers.size(), 2u);
}

TEST_F(WebDispatchTest, TransferFailuresReachTheOwnerAsSuch) {
    service.Hold("get_tips");
    service.FailWith("get_notice", 500);
    struct Case {
        const char* name;
        std::function<uint64_t(CURLRequestDelegate*)> send;
        engine::HttpFailure kind;
        // The HTTP status, or 0 where the transfer ended before any response came.
        long status;
    };
    const std::string closed = TestWebService::ClosedRoot();
    // Only the first case runs on these defaults, against a reply that stays held; the next two
    // pass their own limits with the request.
    HttpReq::SetDefaultTimeouts({500, 500});
    const Case cases[] = {
        {"time-out of a sender", [](auto* o) { return HttpReq::sendGetTipsRequest(o); },
         engine::HttpFailure::kTimedOut, 0},
        {"time-out given to the frame",
         [&](auto* o) {
             return HttpReq::SendRequest(HttpReq::To(o), service.Root(), "get_tips", nullptr, 1, 1);
         },
         engine::HttpFailure::kTimedOut, 0},
        {"refused connection",
         [&](auto* o) {
             const WebParams params = WebParams().userID();
             return HttpReq::SendFormatRequestEx(o, closed, "get_match_list", 1, 1, params);
         },
         engine::HttpFailure::kRefused, 0},
        {"error status", [](auto* o) { return HttpReq::sendGetNoticeRequest(o); },
         engine::HttpFailure::kStatus, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingScreen screen;
        ASSERT_GT(c.send(&screen), 0u);
        // A failure counts as an event just as an answer does, so this wait works for each case.
        ASSERT_TRUE(screen.waitForEvents(1));
        ASSERT_EQ(screen.failures.size(), 1u);
        EXPECT_TRUE(screen.answers.empty());
        EXPECT_EQ(screen.failures[0].kind, c.kind);
        EXPECT_EQ(screen.failures[0].status, c.status);
        EXPECT_FALSE(screen.failures[0].error.empty());
    }
}

TEST_F(WebDispatchTest, NoWebRootSendsNothing) {
    // The senders build their address from this global. Without it they return 0 and there is no
    // event to wait for.
    g_szHomePage[0] = '\0';
    RecordingScreen screen;
    EXPECT_EQ(HttpReq::sendGetTipsRequest(&screen), 0u);
}

struct BodyCase {
    const char* name;
    std::string body;
    // When false, the body is no answer at all, and the two fields below are not compared.
    bool readable;
    bool succeeded;
    std::string info;
};

TEST_F(WebDispatchTest, AnswerFrameIsReadLeniently) {
    // The type of "result" decides: true, 1 and -2 succeed, while the string "1" and a missing key
    // are refusals. "info" is read as text, so the number 12 becomes "12".
    const BodyCase cases[] = {
        {"result true", R"({"action":"get_tips","result":true})", true, true, ""},
        {"result the number 1", R"({"action":"get_tips","result":1})", true, true, ""},
        {"result a negative number", R"({"action":"get_tips","result":-2})", true, true, ""},
        {"result the string 1 is a refusal", R"({"action":"get_tips","result":"1"})", true, false,
         ""},
        {"result false with a message", R"({"action":"get_tips","result":false,"info":"密码错误"})",
         true, false, "密码错误"},
        {"result missing", R"({"action":"get_tips","info":12})", true, false, "12"},
        {"not JSON", "<html>502</html>", false, false, ""},
        {"JSON but not an object", R"(["get_tips"])", false, false, ""},
        {"empty body", "", false, false, ""},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        service.SetAnswer("get_tips", c.body);
        RecordingScreen screen;
        HttpReq::sendGetTipsRequest(&screen);
        ASSERT_TRUE(screen.waitForEvents(1));
        // Each body must land in exactly one of the two lists, never in both and never in neither.
        ASSERT_EQ(screen.answers.size(), c.readable ? 1u : 0u);
        ASSERT_EQ(screen.unreadable.size(), c.readable ? 0u : 1u);
        if (c.readable) {
            EXPECT_EQ(screen.answers[0].succeeded, c.succeeded);
            EXPECT_EQ(screen.answers[0].info, c.info);
        } else {
            // An unreadable body names no action, so the screen is told the tag of its request
            // instead.
            EXPECT_EQ(screen.unreadable[0], "get_tips");
        }
    }
}

TEST_F(WebDispatchTest, ScreensDispatchOnTheAnswersActionNotTheTag) {
    // The request goes out as enter_room, but the answer names another action, so the two can be
    // told apart below.
    service.SetAnswer("enter_room", R"({"action":"get_server_ip","result":1})");
    RecordingScreen table;
    HttpReq::SendFormatRequest(&table, "enter_room", WebParams().userID());
    ASSERT_TRUE(table.waitForEvents(1));
    ASSERT_EQ(table.answers.size(), 1u);
    EXPECT_EQ(table.answers[0].action, "get_server_ip");

    // The completion a scene binds reads the answer the same way.
    engine::HttpResponse response;
    response.succeeded = true;
    response.tag = "enter_room";
    response.body = R"({"action":"get_servers","result":1})";
    // Called directly with a response made by hand, so the answer is recorded at once and nothing
    // has to be pumped.
    table.onHttpRequestCompleted1(&HttpReq::Client(), response);
    ASSERT_EQ(table.answers.size(), 2u);
    EXPECT_EQ(table.answers[1].action, "get_servers");
}

}  // namespace
