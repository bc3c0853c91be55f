/*
 * Turns a hall action into a form POST and brings the reply back to the screen that asked. To
 * wraps the screen into a Target, SendWith fills in body, tag, header and time-outs, and PostWith
 * hands the result to the one shared client, whose replies come through the main-thread queue.
 * Post joins that path with a request prepared elsewhere. The default time-outs are shared state,
 * read when a request is prepared. For avatars the tag carries the user id out, and AcceptAvatar
 * reads it back from the response.
 */
#include "Hall/Web/HttpReq.h"

#include <array>
#include <charconv>

#include "Engine/MainThreadQueue.h"
#include "Engine/TextureCache.h"
#include "Global/AppGlobals.h"
#include "Global/CURLRequestDelegate.h"
#include "Global/JUtility.h"
#include "Hall/HallGlobals.h"

namespace {

// Answers that replace what the screen shows: an earlier request's answer
// arriving after a later one was sent would undo it.
constexpr std::array<std::string_view, 16> kLatestOnly = {
    "get_server_ip",     "quick_start_game", "continue_match",    "get_servers",
    "get_match_list",    "get_selfinfo",     "get_treasure_info", "get_vip_info",
    "get_sign_info",     "user_prop_count",  "getnote",           "get_task_info",
    "get_running_match", "gift_bag_info",    "get_tips",          "get_notice",
};

// Read at each send, so a changed web root applies from the next request on.
const char* HomePage() {
    return g_szHomePage;
}

// Starts at 15000 and 30000 ms through the member initialisers. The numbers are copied into each
// request, so a later change leaves requests already posted as they were.
HttpReq::Timeouts g_defaultTimeouts;

uint64_t PostWith(const HttpReq::Target& target, engine::HttpRequest request) {
    // The callback hands the client on to the screen. The captured pointer stays good because
    // Client() returns a static, and target.done is copied, so the Target itself may be a
    // temporary.
    engine::HttpClient* const client = &HttpReq::Client();
    return client->post(std::move(request), target.owner,
                        [client, done = target.done](const engine::HttpResponse& response) {
                            // Calling an empty std::function throws, and To(nullptr) yields a
                            // Target with just such an empty callback.
                            if (done) done(client, response);
                        });
}

}  // namespace

HttpReq::Target HttpReq::To(CURLRequestDelegate* const pOwner, const std::string_view action) {
    Target target;
    // Without a screen the request is still posted, but its reply is handed to nobody.
    if (pOwner == nullptr) return target;
    target.owner = pOwner->webGuard();
    if (!action.empty() && IsLatestOnly(action)) {
        // An owned copy, because the string_view may no longer point at live text when the reply
        // arrives.
        const std::string name(action);
        // The serial is noted when the Target is built, not when the request is posted, so build
        // it right before sending. Of two get_servers requests in a row, the first reply then
        // fails the check below and is dropped.
        const uint64_t serial = pOwner->noteLatestWebRequest(name);
        target.done = [pOwner, name, serial](engine::HttpClient* client,
                                             const engine::HttpResponse& response) {
            if (pOwner->isLatestWebRequest(name, serial))
                pOwner->onHttpRequestCompleted(client, response);
        };
    } else {
        // Every reply is passed on here, even one overtaken by a later request. pOwner is a raw
        // pointer, so the callback must stay paired with target.owner, the guard for its lifetime.
        target.done = [pOwner](engine::HttpClient* client, const engine::HttpResponse& response) {
            pOwner->onHttpRequestCompleted(client, response);
        };
    }
    return target;
}

engine::HttpClient& HttpReq::Client() {
    // Created on the first call and shared by all senders afterwards. The executor posts each task
    // to the main-thread queue instead of running it on the calling thread.
    static engine::HttpClient client([](std::function<void()> task) {
        engine::MainThreadQueue::shared().post(std::move(task));
    });
    return client;
}

int HttpReq::VersionCode() {
    return JUtility::getVersionCode();
}

int HttpReq::ChannelCode() {
    return JUtility::getChannelCode();
}

// Exact, case-sensitive match: "getnote" is found, "get_note" is not.
bool HttpReq::IsLatestOnly(const std::string_view action) {
    for (const std::string_view name : kLatestOnly)
        if (name == action) return true;
    return false;
}

// With version 12 and channel 3, "get_tips" without parameters gives
// "action=get_tips&ver=12&channel=3". The action is appended as it stands, so it must be a plain
// name without '&' or '='.
std::string HttpReq::BuildBody(const std::string_view action, const WebParams* const params) {
    std::string body = "action=";
    body.append(action);
    if (params != nullptr && !params->empty()) {
        body += '&';
        body += params->str();
    }
    body += "&ver=" + std::to_string(VersionCode());
    body += "&channel=" + std::to_string(ChannelCode());
    return body;
}

void HttpReq::SetDefaultTimeouts(const Timeouts& timeouts) {
    g_defaultTimeouts = timeouts;
}

HttpReq::Timeouts HttpReq::DefaultTimeouts() {
    return g_defaultTimeouts;
}

uint64_t HttpReq::SendWith(const Target& target, const std::string& url,
                           const std::string_view action, const WebParams* const params,
                           const Timeouts& timeouts) {
    engine::HttpRequest request;
    request.url = url;
    request.body = BuildBody(action, params);
    // One onHttpRequestCompleted serves all actions; the tag tells it which one was answered.
    request.tag = std::string(action);
    request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    request.connectTimeoutMs = timeouts.connectMs;
    request.readTimeoutMs = timeouts.readMs;
    return PostWith(target, std::move(request));
}

uint64_t HttpReq::Post(const Target& target, engine::HttpRequest request) {
    // Overwrites time-outs the caller may have set; URL, body, tag and headers stay as prepared.
    request.connectTimeoutMs = g_defaultTimeouts.connectMs;
    request.readTimeoutMs = g_defaultTimeouts.readMs;
    return PostWith(target, std::move(request));
}

uint64_t HttpReq::SendRequest(const Target& target, const std::string& url,
                              const std::string_view action, const WebParams* const params,
                              const int connectTimeoutSeconds, const int readTimeoutSeconds) {
    // Callers give seconds, the request takes milliseconds: 15 becomes 15000.
    return SendWith(target, url, action, params,
                    Timeouts{connectTimeoutSeconds * 1000, readTimeoutSeconds * 1000});
}

uint64_t HttpReq::SendRequestEx(const Target& target, const std::string& url,
                                const std::string_view action, const WebParams* const params,
                                const int connectTimeoutSeconds, const int readTimeoutSeconds) {
    return SendRequest(target, url, action, params, connectTimeoutSeconds, readTimeoutSeconds);
}

uint64_t HttpReq::SendFormatRequest(CURLRequestDelegate* const pOwner,
                                    const std::string_view action, const WebParams& params) {
    return SendWith(To(pOwner, action), HomePage(), action, &params, g_defaultTimeouts);
}

uint64_t HttpReq::SendFormatRequestEx(CURLRequestDelegate* const pOwner, const std::string& url,
                                      const std::string_view action,
                                      const int connectTimeoutSeconds, const int readTimeoutSeconds,
                                      const WebParams& params) {
    return SendRequest(To(pOwner, action), url, action, &params, connectTimeoutSeconds,
                       readTimeoutSeconds);
}

uint64_t HttpReq::SendPlainRequest(CURLRequestDelegate* const pOwner,
                                   const std::string_view action) {
    return SendWith(To(pOwner, action), HomePage(), action, nullptr, g_defaultTimeouts);
}

bool HttpReq::IsAvatarPicture(const engine::HttpResponse& response) {
    if (!response.succeeded || response.body.empty()) return false;
    const std::string_view body(response.body);
    return !body.starts_with("<!DOCTYPE HTML PUBLIC") && !body.starts_with("<html>");
}

// Use userId only when the result is not null: a tag such as "42x" stores 42 and still returns
// null, while a refused body leaves userId untouched.
engine::TexturePtr HttpReq::AcceptAvatar(const engine::HttpResponse& response, int& userId) {
    if (!IsAvatarPicture(response)) return nullptr;
    const char* const begin = response.tag.data();
    const char* const end = begin + response.tag.size();
    const auto [stop, error] = std::from_chars(begin, end, userId);
    // The whole tag must be one number that fits an int: "42" passes, while an empty tag, "42x" or
    // a value out of range is refused.
    if (error != std::errc() || stop != end || begin == end) return nullptr;
    return engine::TextureCache::shared().addFromBytes(
        "avatar/" + response.tag, std::vector<uint8_t>(response.body.begin(), response.body.end()));
}

uint64_t HttpReq::sendGetAvatarRequest(const Target& target, const std::string& url,
                                       const int userId) {
    engine::HttpRequest request;
    // No slash is inserted, so url must end with one; user 42 gives "avatar/42.png" after it.
    request.url = url + "avatar/" + std::to_string(userId) + ".png";
    request.tag = std::to_string(userId);
    return Post(target, std::move(request));
}
