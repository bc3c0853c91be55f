/*
 * Turns one form body into one JSON answer by looking up the named action in a table filled at
 * construction and running it against the database. A request passes through parsing, table
 * lookup, parameter reading and, for Player actions, the credential check before its action runs.
 * Failures on that path are thrown and become answers in handle. Registration counts and last-seen
 * times outlive a request and are shared between threads, so one mutex guards them both.
 */
#include "Web/WebService.h"

#include <climits>

#include "Base/Clock.h"
#include "Base/Log.h"

namespace op {

namespace {
// Inclusive bound in seconds: a player last seen exactly 300 seconds ago still counts as online.
constexpr int64_t kOnlineSeconds = 300;
}

WebService::WebService(Database& db, Credential& credential, const ServiceSettings& settings)
    : m_db(db), m_credential(credential), m_settings(settings), m_limiter(settings.loginLimits) {
    RegisterAccountActions(m_actions);
    RegisterTreasureActions(m_actions);
    RegisterPaymentActions(m_actions);
    RegisterMailActions(m_actions);
    RegisterTaskActions(m_actions);
    RegisterSignLotteryActions(m_actions);
    RegisterExchangeActions(m_actions);
    RegisterRoomActions(m_actions);
    RegisterArenaActions(m_actions);
    RegisterInfoActions(m_actions);
}

WebService::Answer WebService::Error(const int status, const std::string& action,
                                     const std::string& info) {
    Json out;
    out.beginObject();
    out.field("action", action);
    out.field("result", false);
    out.field("info", info);
    out.endObject();
    return {status, out.text()};
}

void WebService::checkCredential(const int64_t userId, const std::string& digest,
                                 const std::string& address, const int64_t now) {
    struct Row {
        bool found = false;
        std::string account, stored;
    };
    // The two texts are copied into Row, so the limiter and the digest check work after the read
    // has finished.
    const Row row = m_db.read([&](ISqlSession& s) {
        Row r;
        const SqlRows rows =
            s.query("SELECT account, credential FROM users WHERE id = ?", {userId});
        if (!rows.empty()) {
            r.found = true;
            r.account = rows[0].text(0);
            r.stored = rows[0].text(1);
        }
        return r;
    });
    // The limiter is asked before the digest is verified, so a blocked account or address is
    // refused even with the right password.
    if (!m_limiter.allowed(row.account, address, now)) throw Refusal(text::kTooManyAttempts);
    // An unknown id and a wrong digest count as a failure alike and give the same text, so the
    // answer does not tell which it was.
    if (!row.found || !m_credential.verify(userId, row.stored, digest)) {
        m_limiter.failed(row.account, address, now);
        throw Refusal(text::kBadLogin);
    }
    seen(userId, now);
}

bool WebService::allowRegistration(const std::string& address, const int64_t now) {
    if (m_settings.registrationsPerHour <= 0) return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Above 100,000 addresses the whole table is dropped, which bounds its memory but restarts the
    // count of every address.
    if (m_registrations.size() > 100'000) m_registrations.clear();
    // A new address starts as {0, 0}; with a present-day clock the test below then opens its hour
    // at this request.
    auto& [start, count] = m_registrations[address];
    if (now - start >= 3600) {
        start = now;
        count = 0;
    }
    // The hour is a fixed window from its first request: with a limit of 30, the 31st within 3600
    // seconds is refused, and a request at start + 3600 opens a new window.
    if (count >= m_settings.registrationsPerHour) return false;
    ++count;
    return true;
}

void WebService::seen(const int64_t userId, const int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_seen[userId] = now;
    // The full sweep runs at most about once a minute, so that most requests pay only for one map
    // write.
    if (now - m_lastPrune > 60) {
        m_lastPrune = now;
        for (auto it = m_seen.begin(); it != m_seen.end();)
            it = now - it->second > kOnlineSeconds ? m_seen.erase(it) : ++it;
    }
}

std::vector<int64_t> WebService::online(const int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int64_t> ids;
    for (const auto& [id, at] : m_seen) {
        // Entries past the limit can stay in the map until the next sweep, so their age is tested
        // here again.
        if (now - at <= kOnlineSeconds) ids.push_back(id);
    }
    return ids;
}

WebService::Answer WebService::handle(const std::string_view body, const std::string& address) {
    FormBody form;
    std::string why;
    if (!form.parse(body, m_limits, why)) return Error(400, "", "请求格式错误: " + why);
    const std::string* name = form.find("action");
    // The name is bounded and checked here because later answers and log lines repeat it.
    if (name == nullptr || name->empty() || name->size() > 40 || !IsCleanText(*name))
        return Error(400, "", "请求格式错误: missing action");
    const auto it = m_actions.find(*name);
    if (it == m_actions.end()) return Error(400, *name, "未知的请求: " + *name);
    const ActionDef& def = it->second;

    const Params params(form);
    Json out;
    ActionCtx ctx{params, out, *this, m_db, m_settings, address, *name};
    ctx.now = base::Clock::UnixTime();
    try {
        ctx.ver = params.integerOr("ver", 0, INT32_MIN, INT32_MAX);
        ctx.channel = params.integerOr("channel", 0, INT32_MIN, INT32_MAX);
        if (def.access == Access::Player) {
            ctx.userId = params.userId(def.userParam);
            ctx.digest = params.digest("password");
            checkCredential(ctx.userId, ctx.digest, address, ctx.now);
        }
        // A Custom action gets no transaction from here, only the opened JSON object. On the other
        // path nothing here opens the object, so ctx.transact has to, because the endObject below
        // closes it for both.
        if (def.access == Access::Custom) {
            out.beginObject();
            out.field("action", *name);
            def.fn(ctx);
        } else {
            ctx.transact(def.writes, [&](ISqlSession&) { def.fn(ctx); });
        }
        // An action that wrote its own result sets the flag, which keeps the key from appearing
        // twice.
        if (!ctx.resultWritten) out.field("result", true);
        out.endObject();
        return {200, out.text()};
    } catch (const BadRequest& e) {
        return Error(400, *name, std::string("请求参数错误: ") + e.what());
    } catch (const Refusal& e) {
        // A refusal is a regular answer to a well-formed request, hence status 200. As with each
        // failure, Error builds a fresh object and the partly written one is dropped.
        return Error(200, *name, e.what());
    } catch (const StoreError& e) {
        // The database's message goes to the log only; the client gets the general busy text.
        base::Log::Error("action %s: database: %s", name->c_str(), e.what());
        return Error(503, *name, text::kBusy);
    } catch (const std::exception& e) {
        base::Log::Error("action %s: %s", name->c_str(), e.what());
        return Error(500, *name, text::kBusy);
    }
}

}  // namespace op
