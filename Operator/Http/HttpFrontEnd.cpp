/*
 * Accepts TCP connections and runs each as a loop of its own: read a request, let the router
 * answer it, write the answer, read again until an error or a closing answer. A connection stays
 * alive through the shared pointer held by its pending handler. Settings, router and the counter
 * of open connections are shared by reference, so they must outlive the connections. bind() has to
 * succeed before run(), which starts accepting and returns after stop().
 */
#include "Http/HttpFrontEnd.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "Base/Log.h"
#include "Http/HttpRouter.h"

namespace op {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr size_t kMaxHeader = 16 * 1024;

class Session : public std::enable_shared_from_this<Session> {
public:
    // The calls here take an error_code because the peer may already be gone; its address then
    // stays empty and the next read ends the session.
    Session(tcp::socket socket, HttpRouter& router, const HttpSettings& settings,
            std::atomic<int>& open)
        : m_stream(std::move(socket)), m_router(router), m_settings(settings), m_open(open) {
        // Raised here and lowered in the destructor, so the counter follows the lifetime of the
        // sessions; accept() compares it with maxConnections.
        ++m_open;
        beast::error_code ec;
        const auto peer = m_stream.socket().remote_endpoint(ec);
        m_remote = ec ? std::string() : peer.address().to_string();
        m_stream.socket().set_option(tcp::no_delay(true), ec);
    }
    ~Session() { --m_open; }

    void start() { read(); }

private:
    void read() {
        // A Beast parser serves one message, hence a new one per request. m_buffer is kept, since
        // it may already hold the first bytes of the next request.
        m_parser.emplace();
        m_parser->header_limit(kMaxHeader);
        m_parser->body_limit(m_router.maxBody());
        // A kept-alive connection may idle this long; the next request must be
        // complete within the same time.
        m_stream.expires_after(std::chrono::seconds(m_settings.keepAliveSeconds));
        http::async_read(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
    }

    void onRead(const beast::error_code ec) {
        // The peer left or the time ran out: there is nobody to answer, so the connection just
        // closes.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::connection_reset || ec == asio::error::operation_aborted) {
            close();
            return;
        }
        if (ec) {
            // Malformed HTTP or a body over the limit: one clear answer, then close.
            const bool tooLong = ec == http::error::body_limit || ec == http::error::header_limit;
            HttpResponse res;
            res.json(tooLong ? 413 : 400,
                     std::string("{\"action\":\"\",\"result\":false,\"info\":\"") +
                         (tooLong ? "请求过长" : "请求格式错误") + "\"}");
            // After a parse error there may be no valid version, so 11 (HTTP/1.1) is used, and the
            // connection must close because the start of the next request is unknown.
            send(res, 11, false);
            return;
        }
        const auto& msg = m_parser->get();
        HttpRequest req;
        req.method = std::string(msg.method_string());
        const std::string target(msg.target());
        // "/a?b=1" gives path "/a" and query "b=1"; without a '?' the whole target is the path.
        const size_t q = target.find('?');
        req.path = target.substr(0, q);
        if (q != std::string::npos) req.query = target.substr(q + 1);
        req.body = msg.body();
        req.cookie = std::string(msg[http::field::cookie]);
        req.remote = m_remote;
        HttpResponse res;
        // An exception that left this handler would come out of io.run() and end that thread, so
        // it becomes a 500 answer here.
        try {
            res = m_router.route(req);
        } catch (const std::exception& e) {
            base::Log::Error("http %s %s: %s", req.method.c_str(), req.path.c_str(), e.what());
            res.json(500, "{\"action\":\"\",\"result\":false,\"info\":\"服务器内部错误\"}");
        }
        send(res, msg.version(), msg.keep_alive());
    }

    void send(const HttpResponse& res, const unsigned version, const bool keepAlive) {
        // async_write needs the message until it completes; the handler below holds this shared
        // pointer for that reason.
        auto out = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(res.status), version);
        out->set(http::field::server, "zevad-web");
        out->set(http::field::content_type, res.contentType);
        // insert() keeps repeated header names as separate fields, where set() would replace the
        // earlier one.
        for (const auto& [name, value] : res.headers) out->insert(name, value);
        out->body() = res.body;
        out->keep_alive(keepAlive);
        // Sets Content-Length from the body, so it must follow the body assignment.
        out->prepare_payload();
        m_stream.expires_after(std::chrono::seconds(m_settings.readTimeoutSeconds));
        http::async_write(
            m_stream, *out,
            [self = shared_from_this(), out, keepAlive](beast::error_code ec, size_t) {
                if (ec || !keepAlive) {
                    self->close();
                } else {
                    // The next read starts only after the write is done, which keeps answers in
                    // request order.
                    self->read();
                }
            });
    }

    void close() {
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        m_stream.socket().close(ec);
    }

    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    HttpRouter& m_router;
    const HttpSettings& m_settings;
    std::atomic<int>& m_open;
    std::string m_remote;
};

}  // namespace

struct HttpFrontEnd::Impl {
    HttpRouter& router;
    HttpSettings settings;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::atomic<int> open{0};

    Impl(HttpRouter& r, const HttpSettings& s)
        : router(r), settings(s), io(s.threads < 1 ? 1 : s.threads) {}

    void accept() {
        // The strand keeps the handlers of one connection from running at the same time on two
        // loop threads.
        acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec,
                                                            tcp::socket socket) {
            if (ec == asio::error::operation_aborted) return;
            if (!ec) {
                if (open.load() >= settings.maxConnections) {
                    socket.close(ec);  // full: the client may try again
                } else {
                    std::make_shared<Session>(std::move(socket), router, settings, open)->start();
                }
            } else if (ec == asio::error::no_descriptors) {
                // Out of file descriptors: wait a moment instead of spinning.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // Only one accept is pending at a time; without this call no further connection would
            // be taken.
            accept();
        });
    }
};

HttpFrontEnd::HttpFrontEnd(HttpRouter& router, const HttpSettings& settings)
    : m_impl(std::make_unique<Impl>(router, settings)) {}

HttpFrontEnd::~HttpFrontEnd() = default;

int HttpFrontEnd::bind(const std::string& address, const int port, std::string& why) {
    beast::error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        why = "not an IP address: " + address;
        return -1;
    }
    const tcp::endpoint at(ip, static_cast<unsigned short>(port));
    tcp::acceptor& a = m_impl->acceptor;
    a.open(at.protocol(), ec);
    // Each step runs only if the one before worked, so ec keeps the first error. The option must
    // be set before bind() to have effect.
    if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(at, ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        why = ec == asio::error::address_in_use ? "port in use" : ec.message();
        a.close();
        return -1;
    }
    return a.local_endpoint().port();
}

void HttpFrontEnd::run() {
    // Queued first, because io.run() returns at once when there is no work.
    m_impl->accept();
    std::vector<std::thread> more;
    // Starts at 1 because the calling thread runs the loop too: 8 threads means 7 more.
    for (int i = 1; i < m_impl->settings.threads; ++i)
        more.emplace_back([this] { m_impl->io.run(); });
    m_impl->io.run();
    for (std::thread& t : more) t.join();
}

void HttpFrontEnd::stop() {
    asio::post(m_impl->io, [this] {
        beast::error_code ec;
        m_impl->acceptor.close(ec);
        m_impl->io.stop();
    });
}

}  // namespace op
