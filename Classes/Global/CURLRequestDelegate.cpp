/*
 * Sorts each finished request into one of three outcomes, a failed transfer, an unreadable body or
 * a parsed answer, and calls one handler for it. Separately it keeps a counter per action, by
 * which a sender can tell whether a request is still the newest of its kind.
 */
#include "Global/CURLRequestDelegate.h"

#include "Base/Log.h"
#include "Hall/Web/WebAnswer.h"

void CURLRequestDelegate::onHttpRequestCompleted(engine::HttpClient* /*pClient*/,
                                                 const engine::HttpResponse& response) {
    if (!response.succeeded) {
        // The request body holds the password digest: only the action and the
        // transfer's own words go to the log.
        base::Log::Info("web: %s failed: %s", response.tag.c_str(), response.error.c_str());
        WebFailure failure;
        failure.action = response.tag;
        failure.kind = response.failure;
        failure.status = response.status;
        failure.error = response.error;
        onWebFailure(failure);
        return;
    }
    const std::unique_ptr<WebAnswer> answer = WebAnswer::Parse(response.body);
    if (!answer) {
        base::Log::Info("web: %s answered with something that is not a JSON object",
                        response.tag.c_str());
        onWebUnreadable(response.tag);
        return;
    }
    onWebAnswer(*answer);
}

uint64_t CURLRequestDelegate::noteLatestWebRequest(const std::string& action) {
    // An action seen for the first time starts from a zero entry, so its first number is 1.
    return ++m_latestSerial[action];
}

bool CURLRequestDelegate::isLatestWebRequest(const std::string& action,
                                             const uint64_t nSerial) const {
    const auto found = m_latestSerial.find(action);
    // An action that was never numbered has no latest request, so the result is false.
    return found != m_latestSerial.end() && found->second == nSerial;
}
