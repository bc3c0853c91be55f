#pragma once
// Receiver of web answers. The screen that sent a request gets its answer here,
// on the main thread, only while it is alive; it dispatches on the answer's
// "action", not on the request tag.

namespace engine {
class HttpClient;
struct HttpResponse;
}  // namespace engine

class CURLRequestDelegate {
public:
    virtual ~CURLRequestDelegate() = default;
    virtual void onHttpRequestCompleted(engine::HttpClient* /*pClient*/,
                                        const engine::HttpResponse& /*response*/) {}
};
