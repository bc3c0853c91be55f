/*
 * Finds the code that answers a request by trying the routes in a fixed order: picture, upload,
 * operator page, room link, web action. The order matters, because the web action takes any POST
 * that is left, whatever its path. What remains gets a short text answer.
 */
#include "Http/HttpRouter.h"

#include "Http/AvatarStore.h"
#include "Http/OperatorPage.h"
#include "Http/RoomLink.h"
#include "Web/WebService.h"

namespace op {

namespace {

constexpr size_t kMaxActionBody = 8192;

// "/avatar/123.png" -> 123; 0 when the path is not an avatar.
int64_t AvatarId(const std::string& path) {
    static const std::string kPrefix = "/avatar/", kSuffix = ".png";
    // At least one character must stand between prefix and suffix, so "/avatar/.png" (12
    // characters) gives 0.
    if (path.size() <= kPrefix.size() + kSuffix.size() || path.rfind(kPrefix, 0) != 0 ||
        path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return 0;
    const std::string digits =
        path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
    // Ten digits always fit in int64_t, so stoll cannot overflow.
    if (digits.empty() || digits.size() > 10) return 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
    }
    return std::stoll(digits);
}

}  // namespace

HttpResponse HttpRouter::route(const HttpRequest& req) {
    HttpResponse res;
    if (const int64_t id = AvatarId(req.path);
        id > 0 && (req.method == "GET" || req.method == "POST")) {
        std::string png;
        if (!AvatarStore::Load(m_service.db(), id, png)) {
            res.status = 404;
            res.body = "no such picture\n";
        } else {
            res.contentType = "image/png";
            res.body = std::move(png);
        }
        return res;
    }
    if (req.path == "/avatar/upload" && req.method == "POST") {
        const WebService::Answer a =
            AvatarStore::Upload(m_service, req.body, req.remote, m_maxPicture);
        res.json(a.status, a.body);
        return res;
    }
    // Either pointer may be null, which skips that route; handle() returns false for paths that
    // are not its own.
    if (m_page != nullptr && m_page->handle(req, res)) return res;
    if (m_rooms != nullptr && m_rooms->handle(req, res)) return res;
    if (req.method == "POST") {
        if (req.body.size() > kMaxActionBody) {
            const WebService::Answer a = WebService::Error(413, "", "请求过长");
            res.json(a.status, a.body);
            return res;
        }
        const WebService::Answer a = m_service.handle(req.body, req.remote);
        res.json(a.status, a.body);
        return res;
    }
    if (req.method == "GET" && req.path == "/") {
        res.body = "zevad web service: POST form bodies with an \"action\".\n";
        return res;
    }
    // A POST has been answered above, so 405 goes to methods such as PUT.
    res.status = req.method == "GET" ? 404 : 405;
    res.body = "not here\n";
    return res;
}

}  // namespace op
