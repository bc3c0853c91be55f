#pragma once
// A request and its response as the routes see them, free of the HTTP library.

#include <string>
#include <utility>
#include <vector>

namespace op {

struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // the target without its query
    std::string query;   // after '?', still encoded
    std::string body;
    std::string cookie;  // the Cookie header
    std::string remote;  // the peer's address
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    void json(int code, std::string text) {
        status = code;
        contentType = "application/json; charset=utf-8";
        body = std::move(text);
    }
};

}  // namespace op
