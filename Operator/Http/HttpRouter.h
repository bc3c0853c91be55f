#pragma once
// Which code answers which request: avatars, the operator page, the room
// servers' link, and every other POST as a web action (the web root may carry
// any path).

#include "Http/HttpTypes.h"

namespace op {

class WebService;
class OperatorPage;
class RoomLink;

class HttpRouter {
public:
    HttpRouter(WebService& service, OperatorPage* page, RoomLink* rooms, size_t maxPicture)
        : m_service(service), m_page(page), m_rooms(rooms), m_maxPicture(maxPicture) {}

    HttpResponse route(const HttpRequest& req);
    // The largest body any route takes (the rest are refused before they are read).
    size_t maxBody() const { return m_maxPicture * 4 / 3 + 4096; }

private:
    WebService& m_service;
    OperatorPage* m_page;
    RoomLink* m_rooms;
    size_t m_maxPicture;
};

}  // namespace op
