#pragma once
// Receiver of web answers. The screen that sent a request gets its answer here,
// on the main thread, only while it is alive; it dispatches on the answer's
// "action", not on the request tag.
//
// onHttpRequestCompleted reads the answer: a failed transfer (no connection, a
// time-out, an error status) goes to onWebFailure, a body that is not a JSON
// object to onWebUnreadable, anything else to onWebAnswer. A screen overrides
// those three; one that must see the raw response overrides
// onHttpRequestCompleted itself.
//
// A screen in short:
//   class LobbyScene : public engine::Layer, public BaseScene, public CURLRequestDelegate {
//       void onWebAnswer(const WebAnswer& answer) override {
//           HallDataManager::getInstance()->readAnswer(answer);  // what the store keeps
//           if (answer.action() == "get_server_ip" && answer.succeeded()) { ... }
//           else if (!answer.succeeded()) showErrorInfo(answer.info());
//       }
//       void onWebFailure(const WebFailure&) override { ...network failure message... }
//   };
//   HttpReq::sendServerIPRequest(this, kind, roomType);
//
// Answers of actions sent "latest only" (HttpReq) reach the screen only for
// the last request of that action it sent: an earlier one that comes back late
// is dropped, so two overlapping room-server requests never both act.

#include <cstdint>
#include <map>
#include <string>

#include "Engine/HttpClient.h"

class WebAnswer;

struct WebFailure {
    std::string action;  // the request's tag: the action that failed
    engine::HttpFailure kind = engine::HttpFailure::kOther;
    long status = 0;    // HTTP status, 0 when none was read
    std::string error;  // what the transfer reported
};

class CURLRequestDelegate {
public:
    CURLRequestDelegate() = default;
    CURLRequestDelegate(const CURLRequestDelegate&) = delete;
    CURLRequestDelegate& operator=(const CURLRequestDelegate&) = delete;
    virtual ~CURLRequestDelegate() = default;

    virtual void onHttpRequestCompleted(engine::HttpClient* pClient,
                                        const engine::HttpResponse& response);
    // The member a scene binds as its completion; it reads the answer as above.
    void onHttpRequestCompleted1(engine::HttpClient* pClient,
                                 const engine::HttpResponse& response) {
        onHttpRequestCompleted(pClient, response);
    }

    // For the senders: answers taken with this guard stop when the screen is
    // destroyed or drops its answers.
    engine::LifeGuard webGuard() const { return m_webLife.guard(); }
    // Numbers a "latest only" request of the action; the answer is delivered
    // only while isLatestWebRequest holds for its number.
    uint64_t noteLatestWebRequest(const std::string& action);
    bool isLatestWebRequest(const std::string& action, uint64_t nSerial) const;

protected:
    virtual void onWebAnswer(const WebAnswer& /*answer*/) {}
    virtual void onWebFailure(const WebFailure& /*failure*/) {}
    virtual void onWebUnreadable(const std::string& /*action*/) {}
    // Drops every answer still on its way (a screen that stays alive but
    // no longer wants them).
    void dropPendingWebAnswers() { m_webLife.revoke(); }

private:
    engine::LifeToken m_webLife;
    std::map<std::string, uint64_t> m_latestSerial;
};
