/*
 * Runs HttpClient against local TestHttpServer instances and checks what reaches the caller. An
 * answer goes through the function from queue.Poster() into TestMainQueue, and the callback runs
 * when the test calls RunAll. The gap between WaitForTask and RunAll lets a test look at, cancel
 * or orphan a request whose answer is already queued. The guard of a LifeToken ties each callback
 * to its owner, which must be alive for the callback to run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

#include "Engine/HttpClient.h"
#include "TestHttpServer.h"
#include "TestMainQueue.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::LifeToken;

// Fields not set here keep their defaults; a test that needs other time-outs or another tag
// changes the returned request before posting it.
HttpRequest MakeRequest(const std::string& url, const std::string& body = "action=get_tips") {
    HttpRequest request;
    request.url = url;
    request.body = body;
    request.tag = "get_tips";
    return request;
}

TEST(HttpClientTest, AnswerArrivesOnTheMainThreadWithStatusAndBody) {
    TestHttpServer server(200, R"({"action":"get_tips","result":1})");
    TestMainQueue queue;
    HttpClient client(queue.Poster());
    LifeToken owner;
    // Being optional, it tells "callback not run yet" from an answer that is merely empty.
    std::optional<HttpResponse> got;
    std::thread::id calledOn;

    const uint64_t id = client.post(MakeRequest(server.Url(), "action=get_tips&ver=3&channel=7"),
                                    owner.guard(), [&](const HttpResponse& response) {
                                        got = response;
                                        calledOn = std::this_thread::get_id();
                                    });
    EXPECT_GT(id, 0u);
    ASSERT_TRUE(queue.WaitForTask());
    EXPECT_FALSE(got.has_value()) << "the answer must wait for the main thread";
    queue.RunAll();

    ASSERT_TRUE(got.has_value());
    // RunAll was called on the test's own thread, which plays the part of the main thread.
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_TRUE(got->succeeded);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, R"({"action":"get_tips","result":1})");
    EXPECT_EQ(got->tag, "get_tips");
    EXPECT_TRUE(got->error.empty());
    ASSERT_EQ(server.Bodies().size(), 1u);
    EXPECT_EQ(server.Bodies()[0], "action=get_tips&ver=3&channel=7");
}

TEST(HttpClientTest, SeveralRequestsEachGetTheirAnswer) {
    TestHttpServer server(200, "{}");
    TestMainQueue queue;
    HttpClient client(queue.Poster());
    LifeToken owner;
    // Filled by callbacks that RunAll runs on this thread, so it needs no lock. One RunAll may
    // deliver several answers, so the loop below counts tags rather than tasks, and it ends early
    // if WaitForTask fails.
    std::vector<std::string> tags;
    for (const char* tag : {"a", "b", "c"}) {
        HttpRequest request = MakeRequest(server.Url());
        request.tag = tag;
        client.post(request, owner.guard(),
                    [&](const HttpResponse& response) { tags.push_back(response.tag); });
    }
    while (tags.size() < 3 && queue.WaitForTask()) queue.RunAll();
    // The transfers may finish in any order, so the tags are sorted before they are compared.
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<std::string>{"a", "b", "c"}));
}

// The answer is already on its way to the main thread when the owner goes away.
TEST(HttpClientTest, AnswerNeverReachesAGoneOrCancelledOwner) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "owner destroyed");
        TestHttpServer server(200, "{}");
        TestMainQueue queue;
        HttpClient client(queue.Poster());
        auto owner = std::make_unique<LifeToken>();
        bool called = false;
        const uint64_t id = client.post(MakeRequest(server.Url()), owner->guard(),
                                        [&](const HttpResponse&) { called = true; });
        // With the task already queued, the owner and the cancellation have to be checked when the
        // task runs; a check made only before queuing would still call back.
        ASSERT_TRUE(queue.WaitForTask());
        if (cancel) {
            client.cancel(id);
        } else {
            owner.reset();
        }
        queue.RunAll();
        EXPECT_FALSE(called);
    }
}

TEST(HttpClientTest, FailuresAreReportedAsErrors) {
    TestHttpServer notFound(404, "no such page");
    // Takes the request but sends nothing, so only the read time-out can end that transfer.
    TestHttpServer silent(200, "", /*silent=*/true);
    TestHttpServer big(200, std::string(2000, 'x'));
    struct Case {
        const char* name;
        std::string url;
        long status;
        const char* errorPart;
        const char* body;
        engine::HttpFailure failure;
    };
    using engine::HttpFailure;
    // Status and body show how far each request got. Without an HTTP answer the status is 0; the
    // 404 keeps its page; the 2000-byte answer keeps status 200 but loses its body, because it
    // exceeds the limit of 1000 set below.
    const Case cases[] = {
        {"connect refused",
         "http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/", 0, "connect", "",
         HttpFailure::kRefused},
        {"read time-out", silent.Url(), 0, "timed out", "", HttpFailure::kTimedOut},
        {"HTTP error status", notFound.Url(), 404, "HTTP status 404", "no such page",
         HttpFailure::kStatus},
        {"answer over the size limit", big.Url(), 200, "larger than 1000", "",
         HttpFailure::kTooLarge},
        {"not an http URL", "file:///etc/hostname", 0, "\"file\" not supported", "",
         HttpFailure::kOther},
    };
    HttpClient::Limits limits;
    limits.maxBodyBytes = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new queue and client for each case, so no task from one case can be taken for the
        // answer of the next.
        TestMainQueue queue;
        HttpClient client(queue.Poster(), limits);
        LifeToken owner;
        HttpRequest request = MakeRequest(c.url);
        // The silent server accepts the connection, so its case ends at the 300 ms read limit and
        // not at the connect limit.
        request.connectTimeoutMs = 500;
        request.readTimeoutMs = 300;
        std::optional<HttpResponse> got;
        client.post(request, owner.guard(), [&](const HttpResponse& response) { got = response; });
        ASSERT_TRUE(queue.WaitForTask());
        queue.RunAll();
        ASSERT_TRUE(got.has_value());
        EXPECT_FALSE(got->succeeded);
        EXPECT_EQ(got->status, c.status);
        ASSERT_NE(*c.errorPart, '\0');  // an empty part would match any text
        EXPECT_NE(got->error.find(c.errorPart), std::string::npos) << got->error;
        EXPECT_EQ(got->body, c.body);
        EXPECT_EQ(got->failure, c.failure);
    }
}

TEST(HttpClientTest, DestroyingTheClientAbortsRunningTransfersSilently) {
    TestHttpServer silent(200, "", /*silent=*/true);
    TestMainQueue queue;
    LifeToken owner;
    bool called = false;
    {
        HttpClient client(queue.Poster());
        client.post(MakeRequest(silent.Url()), owner.guard(),
                    [&](const HttpResponse&) { called = true; });
        // The silent server keeps this transfer running, so it is still in flight when the client
        // is destroyed at the end of the block.
        EXPECT_EQ(client.inFlight(), 1u);
    }
    // Runs anything the destroyed client may have left in the queue. The owner is still alive, so
    // its guard would not hold back a callback; the client itself has to.
    queue.RunAll();
    EXPECT_FALSE(called);
}

TEST(HttpClientTest, EmptyUrlIsRefused) {
    TestMainQueue queue;
    HttpClient client(queue.Poster());
    LifeToken owner;
    // Id 0 means refused: no transfer is started, and accepted requests get ids above 0.
    EXPECT_EQ(client.post(MakeRequest(""), owner.guard(), [](const HttpResponse&) {}), 0u);
    EXPECT_EQ(client.inFlight(), 0u);
}

}  // namespace
