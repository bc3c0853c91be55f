#pragma once
// The room servers' side door of the web service (paths below /room/, form
// bodies, JSON answers). Every call carries the room servers' key (a setting).
//   /room/report  a room server says where it is and how full its rooms are
//   /room/logon   checks a player's id and digest; his coins and his room
//   /room/hand    one finished hand: every player's result in one transaction,
//                 recorded once by its hand key however often it is sent

#include <string>

#include "Http/HttpTypes.h"
#include "Web/WebService.h"

namespace op {

class RoomLink {
public:
    explicit RoomLink(WebService& service);
    // False for paths that are not the link's.
    bool handle(const HttpRequest& req, HttpResponse& res);

    // The parts, callable without HTTP (tests).
    WebService::Answer report(const FormBody& form, int64_t now);
    WebService::Answer logon(const FormBody& form, const std::string& address, int64_t now);
    WebService::Answer hand(const FormBody& form, int64_t now);

private:
    bool keyMatches(const FormBody& form) const;

    WebService& m_service;
    bool m_enabled;
    unsigned char m_keyHash[32];
};

}  // namespace op
