/*
 * Turns a script's request into an HttpReq call and carries the answer back to the script's
 * handler. Each send passes a Target with a guard and a completion callback, then keeps the
 * returned id, where 0 means nothing was sent. Both sends share that one id, so a later send
 * overwrites the earlier one's.
 */
#include "Hall/Web/LuaHttpRequest.h"

#include "Engine/HttpClient.h"
#include "Hall/Web/HttpReq.h"

std::shared_ptr<LuaHttpRequest> LuaHttpRequest::create() {
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<LuaHttpRequest>(new LuaHttpRequest);
}

bool LuaHttpRequest::sendRequest() {
    engine::HttpRequest request;
    request.url = m_strUrl;
    request.body = m_strBody;
    request.tag = m_strTag;
    request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    // The callback holds the request until it has run.
    HttpReq::Target target;
    target.owner = guard();
    // shared_from_this needs an existing shared_ptr owner, which create() provides.
    target.done = [self = shared_from_this()](engine::HttpClient*, const engine::HttpResponse& r) {
        if (self->m_onResponse) self->m_onResponse(r.succeeded, r.tag, r.body, r.status, r.error);
    };
    m_nRequestID = HttpReq::Post(target, std::move(request));
    return m_nRequestID != 0;
}

bool LuaHttpRequest::sendGetUserAvatar(const std::string& url, const int nUserID,
                                       AvatarHandler handler) {
    HttpReq::Target target;
    target.owner = guard();
    target.done = [self = shared_from_this(), handler = std::move(handler)](
                      engine::HttpClient*, const engine::HttpResponse& response) {
        int userId = 0;
        const engine::TexturePtr picture = HttpReq::AcceptAvatar(response, userId);
        if (picture && handler) handler(userId, picture);
    };
    m_nRequestID = HttpReq::sendGetAvatarRequest(target, url, nUserID);
    return m_nRequestID != 0;
}
