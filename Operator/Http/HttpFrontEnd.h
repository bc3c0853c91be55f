#pragma once
// The web service on HTTP/1.1 (Boost.Beast on Boost.Asio): keep-alive
// connections served by a few event-loop threads, each request handed to the
// router. The only place that knows the HTTP library.

#include <memory>
#include <string>
#include <utility>  // before Boost.Asio, whose awaitable.hpp needs std::exchange

namespace op {

class HttpRouter;

struct HttpSettings {
    int threads = 8;              // event-loop threads (requests answered at once)
    int keepAliveSeconds = 30;    // an idle kept-alive connection is closed after this
    int readTimeoutSeconds = 10;  // a started request must be complete within this
    int maxConnections = 20000;   // more are refused until some close
};

class HttpFrontEnd {
public:
    HttpFrontEnd(HttpRouter& router, const HttpSettings& settings);
    ~HttpFrontEnd();

    // Binds and listens; port 0 lets the kernel choose. The bound port, or -1
    // with the reason in why.
    int bind(const std::string& address, int port, std::string& why);
    // Serves until stop() (from any thread or a signal-waiting thread).
    void run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace op
