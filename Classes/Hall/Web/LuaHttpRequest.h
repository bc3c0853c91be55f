#pragma once
// A web request made by the scripts: a URL, a tag and a raw POST body, sent
// with the usual 15 s connect and 30 s read time-outs. The script's handler
// gets (success, tag, body, HTTP status, error text); the avatar variant gets
// (user id, picture) for an answer that is a picture, and nothing otherwise.
//
// A request keeps itself alive from sendRequest until its handler has run and
// then lets go; a handler tied to an owner (the script engine) is not called
// once the owner is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Engine/LifeToken.h"
#include "Engine/Texture.h"

class LuaHttpRequest : public std::enable_shared_from_this<LuaHttpRequest> {
public:
    using ResponseHandler =
        std::function<void(bool bSucceeded, const std::string& tag, const std::string& body,
                           long nStatus, const std::string& error)>;
    using AvatarHandler = std::function<void(int nUserID, const engine::TexturePtr& picture)>;

    static std::shared_ptr<LuaHttpRequest> create();

    void setUrl(const std::string& url) { m_strUrl = url; }
    void setTag(const std::string& tag) { m_strTag = tag; }
    void setRequestData(const std::string& body) { m_strBody = body; }
    void setResponseScriptCallback(ResponseHandler handler) { m_onResponse = std::move(handler); }
    // No handler runs once this guard is off.
    void setOwner(engine::LifeGuard owner) {
        m_owner = std::move(owner);
        m_hasOwner = true;
    }

    // False when it could not be sent (no URL); the handler is then not called.
    bool sendRequest();
    // Downloads <url>avatar/<id>.png; the handler gets the picture only when the
    // answer is one.
    bool sendGetUserAvatar(const std::string& url, int nUserID, AvatarHandler handler);

    bool isSent() const { return m_nRequestID != 0; }

private:
    LuaHttpRequest() = default;
    engine::LifeGuard guard() const { return m_hasOwner ? m_owner : m_life.guard(); }

    std::string m_strUrl;
    std::string m_strTag;
    std::string m_strBody;
    ResponseHandler m_onResponse;
    engine::LifeToken m_life;
    engine::LifeGuard m_owner;
    bool m_hasOwner = false;
    uint64_t m_nRequestID = 0;
};
