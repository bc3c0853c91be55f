#pragma once
// Helpers for tests that talk to the test web service through HttpReq: a screen
// stand-in that records what reaches it, and a pump that runs the engine's
// main-thread queue until something has happened. The wait limit only guards
// against a hang; no outcome depends on how long anything takes.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine/MainThreadQueue.h"
#include "Global/CURLRequestDelegate.h"
#include "Hall/Web/WebAnswer.h"

// Runs the main-thread queue until `done` holds; false when it never did.
inline bool PumpUntil(const std::function<bool()>& done,
                      const std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto stop = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > stop) return false;
        if (engine::MainThreadQueue::shared().drain() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A screen that keeps every answer, failure and unreadable body it is handed.
class RecordingScreen : public CURLRequestDelegate {
public:
    struct Answer {
        std::string action;
        bool succeeded = false;
        std::string info;
        std::string body;  // the answer as it arrived
    };

    std::vector<Answer> answers;
    std::vector<WebFailure> failures;
    std::vector<std::string> unreadable;
    // Called with each answer while it is still parsed.
    std::function<void(const WebAnswer&)> onAnswer;

    size_t events() const { return answers.size() + failures.size() + unreadable.size(); }
    bool waitForEvents(const size_t count) {
        return PumpUntil([&] { return events() >= count; });
    }

    void onHttpRequestCompleted(engine::HttpClient* client,
                                const engine::HttpResponse& response) override {
        m_body = response.body;
        CURLRequestDelegate::onHttpRequestCompleted(client, response);
    }

protected:
    void onWebAnswer(const WebAnswer& answer) override {
        answers.push_back({answer.action(), answer.succeeded(), answer.info(), m_body});
        if (onAnswer) onAnswer(answer);
    }
    void onWebFailure(const WebFailure& failure) override { failures.push_back(failure); }
    void onWebUnreadable(const std::string& action) override { unreadable.push_back(action); }

private:
    std::string m_body;
};
