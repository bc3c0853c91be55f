// The scripts' request object: the raw body goes out as given, the handler
// gets its five values, and the object lets go of itself once it has answered.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Engine/TextureCache.h"
#include "Hall/Web/HttpReq.h"
#include "Hall/Web/LuaHttpRequest.h"
#include "Support/TestWebService.h"
#include "Support/WebTestKit.h"

namespace {

// Drives LuaHttpRequest against a test web service and checks what its script handler receives.
// Send creates the request in an inner block, keeps only a weak_ptr to it and pumps until that
// pointer expires, so the handler has had its chance to run before the result is read. The owner
// test repeats these steps by hand because it must act between sending and answering. The
// handler's values are copied into Result, and an empty optional means that no handler ran.
struct Result {
    bool ok = false;
    std::string tag;
    std::string body;
    long status = 0;
    std::string error;
};

class LuaHttpRequestTest : public ::testing::Test {
protected:
    // The cache is reached through shared() and outlives the fixture, so a picture left in it
    // could be seen by a later test.
    void TearDown() override { engine::TextureCache::shared().clear(); }

    // Sends a request and waits for its handler; the request is released by then.
    std::optional<Result> Send(const std::string& url, const std::string& body,
                               engine::LifeGuard owner = {}, bool withOwner = false) {
        std::optional<Result> got;
        std::weak_ptr<LuaHttpRequest> watch;
        {
            // Only the weak_ptr outlives this block. From then on the request lives through
            // whatever holds it while it is in flight, so its expiry shows that it was let go.
            auto request = LuaHttpRequest::create();
            watch = request;
            request->setUrl(url);
            request->setTag("scriptTag");
            request->setRequestData(body);
            if (withOwner) request->setOwner(owner);
            request->setResponseScriptCallback([&](bool ok, const std::string& tag,
                                                   const std::string& text, long status,
                                                   const std::string& error) {
                got = Result{ok, tag, text, status, error};
            });
            EXPECT_TRUE(request->sendRequest());
        }
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(PumpUntil([&] { return watch.expired(); }));
        return got;
    }

    TestWebService service;
};

TEST_F(LuaHttpRequestTest, HandlerGetsTheAnswerAndTheRequestLetsGo) {
    const auto got = Send(service.Root(), "action=get_tips&ver=1&channel=2");
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->ok);
    EXPECT_EQ(got->tag, "scriptTag");
    EXPECT_NE(got->body.find("欢迎来到游戏大厅"), std::string::npos);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->error, "");
    ASSERT_EQ(service.Calls().size(), 1u);
    EXPECT_EQ(service.Calls()[0].body, "action=get_tips&ver=1&channel=2");
}

TEST_F(LuaHttpRequestTest, FailureIsReportedWithStatusAndError) {
    service.FailWith("get_tips", 503);
    const auto failed = Send(service.Root(), "action=get_tips");
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->ok);
    EXPECT_EQ(failed->status, 503);
    EXPECT_FALSE(failed->error.empty());

    // No HTTP answer arrives from this address, so there is no status to pass on and the handler
    // is expected to get 0. It must still run, unlike in the test with an owner that is gone.
    const auto refused = Send(TestWebService::ClosedRoot(), "action=get_tips");
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(refused->status, 0);
}

TEST_F(LuaHttpRequestTest, NoHandlerRunsOnceTheOwnerIsGone) {
    // Holding the answer fixes the order: the call reaches the service, the owner dies, and then
    // the answer is released. Without the hold the answer could come while the owner still lives.
    service.Hold("get_tips");
    auto owner = std::make_unique<engine::LifeToken>();
    std::optional<Result> got;
    std::weak_ptr<LuaHttpRequest> watch;
    {
        auto request = LuaHttpRequest::create();
        watch = request;
        request->setUrl(service.Root());
        request->setRequestData("action=get_tips");
        request->setOwner(owner->guard());
        request->setResponseScriptCallback(
            [&](bool ok, const std::string&, const std::string&, long, const std::string&) {
                got = Result{ok, "", "", 0, ""};
            });
        ASSERT_TRUE(request->sendRequest());
    }
    ASSERT_TRUE(service.WaitForCalls(1));
    owner.reset();
    service.Release();
    // The request must let go of itself even though its handler is skipped.
    EXPECT_TRUE(PumpUntil([&] { return watch.expired(); }));
    EXPECT_FALSE(got.has_value());
}

TEST_F(LuaHttpRequestTest, RequestWithoutUrlIsRefused) {
    auto request = LuaHttpRequest::create();
    EXPECT_FALSE(request->sendRequest());
    EXPECT_FALSE(request->isSent());
}

TEST_F(LuaHttpRequestTest, AvatarHandlerGetsOnlyPictures) {
    static const unsigned char png[] = {0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A, 0x00,
                                        0x00, 0x00, 0x0D, 'I',  'H',  'D',  'R',  0x00, 0x00,
                                        0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x08, 0x06, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    service.SetAvatar(7, std::string(reinterpret_cast<const char*>(png), sizeof png));
    service.SetAvatar(8, "<html>gone</html>", "text/html");
    std::vector<std::pair<int, int>> pictures;  // user id, width
    for (const int id : {8, 7}) {
        auto request = LuaHttpRequest::create();
        ASSERT_TRUE(request->sendGetUserAvatar(service.Root(), id, [&](int userId, const auto& t) {
            pictures.emplace_back(userId, t->width);
        }));
    }
    // User 8 triggers no handler that could be waited for, so the wait is on the client's
    // in-flight count. The drain then runs what is still queued for the main thread before the
    // list is compared.
    ASSERT_TRUE(PumpUntil([] { return HttpReq::Client().inFlight() == 0; }));
    engine::MainThreadQueue::shared().drain();
    EXPECT_EQ(pictures, (std::vector<std::pair<int, int>>{{7, 2}}));
}

}  // namespace
