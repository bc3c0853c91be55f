#include "Http/HttpFrontEnd.h"

#include <httplib.h>

#include <cerrno>
#include <cstring>

#include "Http/AvatarStore.h"
#include "Http/OperatorPage.h"
#include "Web/WebService.h"

namespace op {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

void Answer(httplib::Response& res, const WebService::Answer& a) {
    res.status = a.status;
    res.set_content(a.body, kJson);
}

}  // namespace

struct HttpFrontEnd::Impl {
    WebService& service;
    OperatorPage* page;
    HttpSettings settings;
    httplib::Server server;

    Impl(WebService& s, OperatorPage* p, const HttpSettings& h)
        : service(s), page(p), settings(h) {}

    void routes();
};

void HttpFrontEnd::Impl::routes() {
    const int threads = settings.threads < 1 ? 1 : settings.threads;
    server.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<size_t>(threads));
    };
    server.set_keep_alive_max_count(100000);
    server.set_keep_alive_timeout(settings.keepAliveSeconds);
    server.set_read_timeout(settings.readTimeoutSeconds, 0);
    server.set_write_timeout(settings.readTimeoutSeconds, 0);
    server.set_payload_max_length(settings.maxPicture);
    server.set_tcp_nodelay(true);

    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            Answer(res, WebService::Error(500, "", "服务器内部错误"));
        });

    // Avatar pictures: the client asks with POST and an empty body.
    const auto avatar = [this](const httplib::Request& req, httplib::Response& res) {
        std::string png;
        const int64_t id = std::strtoll(req.matches[1].str().c_str(), nullptr, 10);
        if (!AvatarStore::Load(service.db(), id, png)) {
            res.status = 404;
            res.set_content("no such picture", "text/plain");
            return;
        }
        res.set_content(png, "image/png");
    };
    server.Get(R"(/avatar/(\d{1,10})\.png)", avatar);
    server.Post(R"(/avatar/(\d{1,10})\.png)", avatar);
    server.Post("/avatar/upload", [this](const httplib::Request& req, httplib::Response& res) {
        Answer(res, AvatarStore::Upload(service, req, settings.maxPicture));
    });

    if (page != nullptr) page->mount(server);

    // Every other POST is a web action; the web root may carry any path.
    server.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        if (req.body.size() > settings.maxBody) {
            Answer(res, WebService::Error(413, "", "请求过长"));
            return;
        }
        Answer(res, service.handle(req.body, req.remote_addr));
    });
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("zevad web service: POST form bodies with an \"action\".\n", "text/plain");
    });
}

HttpFrontEnd::HttpFrontEnd(WebService& service, OperatorPage* page, const HttpSettings& settings)
    : m_impl(std::make_unique<Impl>(service, page, settings)) {
    m_impl->routes();
}

HttpFrontEnd::~HttpFrontEnd() = default;

int HttpFrontEnd::bind(const std::string& address, const int port, std::string& why) {
    errno = 0;
    int bound = -1;
    if (port == 0) {
        bound = m_impl->server.bind_to_any_port(address);
    } else if (m_impl->server.bind_to_port(address, port)) {
        bound = port;
    }
    if (bound <= 0) {
        why = errno == EADDRINUSE ? "port in use"
              : errno != 0        ? std::strerror(errno)
                                  : "address not available";
        return -1;
    }
    return bound;
}

void HttpFrontEnd::run() {
    m_impl->server.listen_after_bind();
}

void HttpFrontEnd::stop() {
    m_impl->server.stop();
}

}  // namespace op
