#pragma once
// The web service on HTTP (cpp-httplib): the action root, avatar pictures, the
// operator page and the room servers' link. The only place that knows HTTP.

#include <memory>
#include <string>

namespace op {

class WebService;
class OperatorPage;

struct HttpSettings {
    int threads = 128;            // connections served at once
    int keepAliveSeconds = 5;     // an idle kept-alive connection is closed after this
    int readTimeoutSeconds = 10;  // a request must arrive within this
    size_t maxBody = 8192;        // larger bodies are refused (avatars: maxPicture)
    size_t maxPicture = 256 * 1024;
};

class HttpFrontEnd {
public:
    HttpFrontEnd(WebService& service, OperatorPage* page, const HttpSettings& settings);
    ~HttpFrontEnd();

    // Binds the address; port 0 lets the kernel choose. The bound port, or -1
    // with the reason in why.
    int bind(const std::string& address, int port, std::string& why);
    // Serves until stop() (from any thread).
    void run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace op
