#pragma once
// HTTP POST client on libcurl. Transfers run on one worker thread (several at a
// time); each answer is handed to the main thread through the post function given
// at construction, and reaches its callback only while the owner's LifeGuard is
// alive and the request was not cancelled. Destroying the client aborts what is
// still running and delivers nothing more.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/LifeToken.h"

namespace engine {

struct HttpRequest {
    std::string url;
    std::string body;  // sent as the POST body (form-encoded by the caller)
    std::string tag;   // handed back in the response
    std::vector<std::string> headers;
    int connectTimeoutMs = 15000;
    int readTimeoutMs = 30000;  // time allowed for the answer once connected
};

// Why a transfer failed, for callers that tell the cases apart.
enum class HttpFailure {
    kNone,
    kRefused,   // nothing accepted the connection
    kTimedOut,  // the connect or the read time-out ran out
    kStatus,    // an answer with a status other than 2xx
    kTooLarge,  // the answer passed the body limit
    kOther,
};

struct HttpResponse {
    std::string tag;
    bool succeeded = false;  // the transfer completed with a 2xx status
    HttpFailure failure = HttpFailure::kNone;
    long status = 0;  // HTTP status; 0 when no answer was read
    std::string body;
    std::string error;  // why it failed; empty on success
};

using HttpCallback = std::function<void(const HttpResponse&)>;
// Runs a task on the main thread later; must be callable from any thread.
using MainThreadPost = std::function<void(std::function<void()>)>;

class HttpClient {
public:
    struct Limits {
        std::size_t maxBodyBytes = 8u << 20;  // larger answers fail
        int maxTimeoutMs = 10 * 60 * 1000;    // each time-out is clamped to this
    };

    explicit HttpClient(MainThreadPost post);
    HttpClient(MainThreadPost post, Limits limits);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues a POST. Returns its id (> 0), or 0 when refused (empty URL); a
    // refused request never calls back.
    uint64_t post(HttpRequest request, LifeGuard owner, HttpCallback done);
    // The answer of this request is never delivered; a running transfer is aborted.
    void cancel(uint64_t id);
    // Requests queued or transferring (answers already posted are not counted).
    std::size_t inFlight() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace engine
