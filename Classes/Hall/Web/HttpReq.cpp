#include "Hall/Web/HttpReq.h"

#include <array>

#include "Engine/MainThreadQueue.h"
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

const char* HomePage() {
    return g_szHomePage;
}

uint64_t Post(const HttpReq::Target& target, engine::HttpRequest request) {
    engine::HttpClient* const client = &HttpReq::Client();
    return client->post(std::move(request), target.owner,
                        [client, done = target.done](const engine::HttpResponse& response) {
                            if (done) done(client, response);
                        });
}

}  // namespace

HttpReq::Target HttpReq::To(CURLRequestDelegate* const pOwner, const std::string_view action) {
    Target target;
    if (pOwner == nullptr) return target;
    target.owner = pOwner->webGuard();
    if (!action.empty() && IsLatestOnly(action)) {
        const std::string name(action);
        const uint64_t serial = pOwner->noteLatestWebRequest(name);
        target.done = [pOwner, name, serial](engine::HttpClient* client,
                                             const engine::HttpResponse& response) {
            if (pOwner->isLatestWebRequest(name, serial))
                pOwner->onHttpRequestCompleted(client, response);
        };
    } else {
        target.done = [pOwner](engine::HttpClient* client, const engine::HttpResponse& response) {
            pOwner->onHttpRequestCompleted(client, response);
        };
    }
    return target;
}

engine::HttpClient& HttpReq::Client() {
    static engine::HttpClient client([](std::function<void()> task) {
        engine::MainThreadQueue::shared().post(std::move(task));
    });
    return client;
}

// 0 until the host interface reports its codes.
int HttpReq::VersionCode() {
    return 0;
}

int HttpReq::ChannelCode() {
    return 0;
}

bool HttpReq::IsLatestOnly(const std::string_view action) {
    for (const std::string_view name : kLatestOnly)
        if (name == action) return true;
    return false;
}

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

uint64_t HttpReq::SendRequest(const Target& target, const std::string& url,
                              const std::string_view action, const WebParams* const params,
                              const int connectTimeoutSeconds, const int readTimeoutSeconds) {
    engine::HttpRequest request;
    request.url = url;
    request.body = BuildBody(action, params);
    request.tag = std::string(action);
    request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    request.connectTimeoutMs = connectTimeoutSeconds * 1000;
    request.readTimeoutMs = readTimeoutSeconds * 1000;
    return Post(target, std::move(request));
}

uint64_t HttpReq::SendRequestEx(const Target& target, const std::string& url,
                                const std::string_view action, const WebParams* const params,
                                const int connectTimeoutSeconds, const int readTimeoutSeconds) {
    return SendRequest(target, url, action, params, connectTimeoutSeconds, readTimeoutSeconds);
}

uint64_t HttpReq::SendFormatRequest(CURLRequestDelegate* const pOwner,
                                    const std::string_view action, const WebParams& params) {
    return SendFormatRequestEx(pOwner, HomePage(), action, kConnectTimeoutSeconds,
                               kReadTimeoutSeconds, params);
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
    return SendRequest(To(pOwner, action), HomePage(), action, nullptr, kConnectTimeoutSeconds,
                       kReadTimeoutSeconds);
}

bool HttpReq::IsAvatarPicture(const engine::HttpResponse& response) {
    if (!response.succeeded || response.body.empty()) return false;
    const std::string_view body(response.body);
    return !body.starts_with("<!DOCTYPE HTML PUBLIC") && !body.starts_with("<html>");
}

uint64_t HttpReq::sendGetAvatarRequest(const Target& target, const std::string& url,
                                       const int userId) {
    engine::HttpRequest request;
    request.url = url + "avatar/" + std::to_string(userId) + ".png";
    request.tag = std::to_string(userId);
    request.connectTimeoutMs = kConnectTimeoutSeconds * 1000;
    request.readTimeoutMs = kReadTimeoutSeconds * 1000;
    return Post(target, std::move(request));
}
