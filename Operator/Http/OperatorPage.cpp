/*
 * Serves the operator's page, its login and the JSON behind it, for paths at or below /operator. A
 * login passes the limiter and the password check, then stores a random token in m_sessions and
 * sends it as a cookie; the dashboard and both JSON calls look that token up again. The sessions
 * live in this object's memory under m_mutex, so a restart ends them. Both JSON builders do their
 * queries inside a single database read.
 */
#include "Http/OperatorPage.h"

#include <sodium.h>

#include "Actions/RoomDirectory.h"
#include "Base/Clock.h"
#include "Service/Grants.h"
#include "Web/FormBody.h"
#include "Web/WebService.h"

namespace op {

namespace {

#include "Http/OperatorPageAssets.inc"

// Counted from the login; using the page does not extend it.
constexpr int64_t kSessionSeconds = 8 * 3600;
constexpr const char* kCookie = "zevad_operator";
// There is one operator password, so the limiter counts all operator logins under this one name,
// together with the sender's address.
constexpr const char* kOperatorAccount = "#operator";

// Scripts and styles may come only from the page's own origin, so inline ones in the HTML would
// not run. no-store keeps account data out of browser and proxy caches.
void Secure(HttpResponse& res) {
    res.headers.emplace_back("Content-Security-Policy",
                             "default-src 'none'; script-src 'self'; style-src 'self'; "
                             "connect-src 'self'; form-action 'self'; frame-ancestors 'none'");
    res.headers.emplace_back("X-Content-Type-Options", "nosniff");
    res.headers.emplace_back("Cache-Control", "no-store");
}

void LoginPage(HttpResponse& res, const int status, const std::string& error) {
    std::string html = kLoginHtml;
    // 7 is the length of the marker. The template must contain it, as replace() throws when find()
    // gives npos. The error goes into the HTML unescaped, so pass fixed texts only.
    html.replace(html.find("@ERROR@"), 7, error);
    res.status = status;
    res.contentType = "text/html; charset=utf-8";
    res.body = std::move(html);
}

void Redirect(HttpResponse& res) {
    // 303 makes the browser fetch the page with GET after a POST, so a reload does not send the
    // form again.
    res.status = 303;
    res.headers.emplace_back("Location", "/operator");
}

// Walks the "name=value" items of the Cookie header. "a=1; zevad_operator=ab" first yields "a=1",
// then skips the blank and returns "ab". The key includes the '=', so a longer name with the same
// start does not match. Empty when the cookie is absent.
std::string CookieToken(const HttpRequest& req) {
    const std::string& header = req.cookie;
    const std::string key = std::string(kCookie) + "=";
    size_t at = 0;
    while (at < header.size()) {
        while (at < header.size() && (header[at] == ' ' || header[at] == ';')) ++at;
        const size_t end = header.find(';', at);
        const std::string item = header.substr(at, end == std::string::npos ? end : end - at);
        if (item.rfind(key, 0) == 0) return item.substr(key.size());
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

}  // namespace

// Keeps a 32-byte digest instead of the password itself. An empty password leaves m_enabled false,
// and handle() then refuses before it gets to the login.
OperatorPage::OperatorPage(WebService& service, const std::string& password)
    : m_service(service),
      m_enabled(!password.empty()),
      m_limiter(LoginLimiter::Limits{5, 20, 300}) {
    crypto_generichash(m_passwordHash, sizeof m_passwordHash,
                       reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                       nullptr, 0);
}

bool OperatorPage::checkPassword(const std::string& given) const {
    unsigned char h[32];
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(given.data()),
                       given.size(), nullptr, 0);
    // Both digests have the same length whatever was typed, and sodium_memcmp takes the same time
    // wherever they differ.
    return sodium_memcmp(h, m_passwordHash, sizeof h) == 0;
}

std::string OperatorPage::newSession() {
    unsigned char raw[24];
    randombytes_buf(raw, sizeof raw);
    // 24 random bytes make 48 hex digits plus the closing zero; authorized() relies on the 48.
    char hex[49];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    const int64_t now = base::Clock::UnixTime();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Expired sessions are swept here, at a login, and not by a timer. A session is still good in
    // the very second of its expiry, here as in authorized().
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = it->second < now ? m_sessions.erase(it) : ++it;
    // Bounds the memory: with more than 1000 live sessions all are dropped, and those operators
    // must log in again.
    if (m_sessions.size() > 1000) m_sessions.clear();
    m_sessions[hex] = now + kSessionSeconds;
    return hex;
}

bool OperatorPage::authorized(const HttpRequest& req) {
    if (!m_enabled) return false;
    const std::string token = CookieToken(req);
    // Turns away a missing or misshapen token before the lock is taken.
    if (token.size() != 48) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.find(token);
    return it != m_sessions.end() && it->second >= base::Clock::UnixTime();
}

std::string OperatorPage::summaryJson() {
    const int64_t now = base::Clock::UnixTime();
    const std::vector<int64_t> online = m_service.online(now);
    return m_service.db().read([&](ISqlSession& s) {
        Json out;
        out.beginObject();
        out.key("online").beginArray();
        size_t shown = 0;
        for (const int64_t id : online) {
            // Limits the list, and with it the queries, to the first 200 ids; an id without a
            // users row uses up a place too.
            if (++shown > 200) break;
            const SqlRows r = s.query("SELECT nickname, gold FROM users WHERE id = ?", {id});
            if (r.empty()) continue;
            out.beginObject();
            out.field("id", id);
            out.field("nickname", r[0].text(0));
            out.field("gold", r[0].i64(1));
            out.endObject();
        }
        out.endArray();
        out.key("rooms").beginArray();
        for (const SqlRow& r :
             s.query("SELECT id, name, cell_score FROM rooms ORDER BY kind, room_type")) {
            out.beginObject();
            out.field("id", r.i64(0));
            out.field("name", r.text(1));
            out.field("cell", r.i64(2));
            out.field("players", RoomPlayers(s, m_service.settings(), r.i64(0), now));
            out.endObject();
        }
        out.endArray();
        out.key("servers").beginArray();
        // A server that stops reporting drops off the list by itself: with a limit of 60 seconds
        // and now = 1000, its last report must be from 940 or later.
        for (const SqlRow& r :
             s.query("SELECT name, address, port, players, reported_at FROM room_servers WHERE "
                     "reported_at >= ? ORDER BY name",
                     {now - m_service.settings().roomServerStaleSeconds})) {
            out.beginObject();
            out.field("name", r.text(0));
            out.field("address", r.text(1));
            out.field("port", r.i64(2));
            out.field("players", r.i64(3));
            out.field("reported", r.i64(4));
            out.endObject();
        }
        out.endArray();
        // count(*) gives one row even for an empty table, so at(0) is valid.
        out.field("handCount", s.query("SELECT count(*) FROM hands").at(0).i64(0));
        out.key("hands").beginArray();
        // The LEFT JOIN keeps hands whose room has no row; the room's number is shown in place of
        // its name then.
        for (const SqlRow& h : s.query(
                 "SELECT h.id, h.played_at, h.room_id, h.cell_score, h.revenue, r.name FROM hands "
                 "h LEFT JOIN rooms r ON r.id = h.room_id ORDER BY h.id DESC LIMIT 20")) {
            out.beginObject();
            out.field("id", h.i64(0));
            out.field("playedAt", h.i64(1));
            out.field("room", h.isNull(5) ? std::to_string(h.i64(2)) : h.text(5));
            out.field("cell", h.i64(3));
            out.field("revenue", h.i64(4));
            out.key("players").beginArray();
            for (const SqlRow& p : s.query(
                     "SELECT p.user_id, p.score, u.nickname FROM hand_players p LEFT JOIN users u "
                     "ON u.id = p.user_id WHERE p.hand_id = ? ORDER BY p.chair",
                     {h.i64(0)})) {
                out.beginObject();
                out.field("id", p.i64(0));
                out.field("score", p.i64(1));
                // A player without a users row gets the robot label; RoomLink::hand stores robots
                // under user id 0.
                out.field("nickname", p.isNull(2) ? "机器人" : p.text(2));
                out.endObject();
            }
            out.endArray();
            out.endObject();
        }
        out.endArray();
        out.endObject();
        return out.text();
    });
}

std::string OperatorPage::accountJson(const std::string& query) {
    return m_service.db().read([&](ISqlSession& s) {
        char* end = nullptr;
        const long long id = std::strtoll(query.c_str(), &end, 10);
        // The whole text must be a number to count as an id: "123" searches id 123 as well as
        // account and nickname, while "123abc" passes -1 for the id and matches by text alone.
        const bool numeric = !query.empty() && *end == '\0';
        const SqlRows rows = s.query(
            "SELECT id, account, nickname, gold, diamond, member_until, last_login FROM users "
            "WHERE id <> 100000 AND (id = ? OR account = ? OR nickname = ?) ORDER BY id LIMIT 20",
            {int64_t{numeric ? id : -1}, query, query});
        const int64_t now = base::Clock::UnixTime();
        Json out;
        out.beginObject();
        out.key("accounts").beginArray();
        for (const SqlRow& r : rows) {
            out.beginObject();
            out.field("id", r.i64(0));
            out.field("account", r.text(1));
            out.field("nickname", r.text(2));
            out.field("gold", r.i64(3));
            out.field("diamond", r.i64(4));
            out.field("vipUntil", r.i64(5) > now ? r.i64(5) : int64_t{0});
            out.field("lastLogin", r.i64(6));
            out.key("props").beginArray();
            for (const SqlRow& p :
                 s.query("SELECT prop_id, count, until_time FROM props WHERE user_id = ? ORDER BY "
                         "prop_id",
                         {r.i64(0)})) {
                out.beginObject();
                out.field("name", PropName(s, p.i32(0)));
                // For a timed prop the count is the whole hours left, rounded down: 5400 seconds
                // show as 1, an expired one as 0. Other props show their stored count.
                out.field("count", IsTimedProp(p.i32(0))
                                       ? (p.i64(2) > now ? (p.i64(2) - now) / 3600 : int64_t{0})
                                       : p.i64(1));
                out.endObject();
            }
            out.endArray();
            out.endObject();
        }
        out.endArray();
        out.endObject();
        return out.text();
    });
}

void OperatorPage::login(const HttpRequest& req, HttpResponse& res) {
    const int64_t now = base::Clock::UnixTime();
    FormBody form;
    std::string why;
    const std::string* given =
        form.parse(req.body, FormLimits{}, why) ? form.find("password") : nullptr;
    // Asked before the password is checked, so while the limiter refuses, even the right password
    // gets 429.
    if (!m_limiter.allowed(kOperatorAccount, req.remote, now)) {
        LoginPage(res, 429, "尝试次数过多，请稍后再试");
        return;
    }
    // A form without a password, or one that does not parse, counts as a failed try as well.
    if (given == nullptr || !checkPassword(*given)) {
        m_limiter.failed(kOperatorAccount, req.remote, now);
        LoginPage(res, 403, "密码错误");
        return;
    }
    m_limiter.succeeded(kOperatorAccount);
    // HttpOnly hides the token from scripts, and SameSite=Strict keeps it off requests started by
    // other sites. Path limits it to /operator.
    res.headers.emplace_back("Set-Cookie", std::string(kCookie) + "=" + newSession() +
                                               "; Path=/operator; HttpOnly; SameSite=Strict");
    Redirect(res);
}

bool OperatorPage::handle(const HttpRequest& req, HttpResponse& res) {
    // The slash in the prefix matters: "/operatorx" is left to the other routes. From here on the
    // request is answered in any case, if need be with 404.
    if (req.path != "/operator" && req.path.rfind("/operator/", 0) != 0) return false;
    Secure(res);
    const bool get = req.method == "GET", post = req.method == "POST";
    // The stylesheet and the script are served without a login and even when the page is off; the
    // branches after the m_enabled test need a password to be set.
    if (get && req.path == "/operator/page.css") {
        res.contentType = "text/css; charset=utf-8";
        res.body = kPageCss;
    } else if (get && req.path == "/operator/page.js") {
        res.contentType = "text/javascript; charset=utf-8";
        res.body = kPageJs;
    } else if (!m_enabled) {
        res.status = 403;
        res.body = "operator page off: no operator password is set\n";
    } else if (get && req.path == "/operator") {
        if (authorized(req)) {
            res.contentType = "text/html; charset=utf-8";
            res.body = kDashboardHtml;
        } else {
            LoginPage(res, 200, "");
        }
    } else if (post && req.path == "/operator/login") {
        login(req, res);
    } else if (post && req.path == "/operator/logout") {
        {
            // The token is removed on this side too, so a copy of the cookie stops working.
            // Erasing an unknown token does nothing.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sessions.erase(CookieToken(req));
        }
        // The path must equal the one set at login, or the browser would keep the old cookie.
        res.headers.emplace_back("Set-Cookie",
                                 std::string(kCookie) + "=; Path=/operator; Max-Age=0");
        Redirect(res);
    } else if (get &&
               (req.path == "/operator/api/summary" || req.path == "/operator/api/account")) {
        if (!authorized(req)) {
            res.json(401, "{\"error\":\"login needed\"}");
        } else if (req.path == "/operator/api/summary") {
            res.json(200, summaryJson());
        } else {
            FormBody query;
            std::string why;
            std::string q;
            if (query.parse(req.query, FormLimits{}, why) && query.find("q") != nullptr)
                q = *query.find("q");
            // A text over 64 bytes or one that fails IsCleanText is searched as empty rather than
            // refused.
            if (q.size() > 64 || !IsCleanText(q)) q.clear();
            res.json(200, accountJson(q));
        }
    } else {
        res.status = 404;
        res.body = "not here\n";
    }
    return true;
}

}  // namespace op
