// zevad-web-load: many clients speaking to zevad-web as the game does (form
// bodies, keep-alive connections), each with its own account. Closed loop by
// default (each client sends its next request when the answer is in); with
// --rate the clients together offer that many requests per second. Reports
// requests per second and latency percentiles per action.

#include <httplib.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoadClient.h"

namespace {

using Clock = std::chrono::steady_clock;

// Drives a running web service over HTTP and measures how it answers. Parse fills Options, then
// sixteen threads register or log in one Account per client before measuring starts. After that
// main either hands the accounts to Play, which runs hands through RunLoad and compares coin
// totals before and after, or starts one thread per client for the request loop. Those threads
// share only the go and stop flags; each writes into its own map of Samples, and the maps are
// merged once the threads have been joined. The exit code is 2 for bad arguments, 1 for a failed
// run and 0 otherwise.
struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    // Every --url given (several web processes on one database): client i uses urls[i % n].
    std::vector<std::pair<std::string, int>> urls;
    int clients = 100;
    int seconds = 10;
    double rate = 0;  // requests per second offered by all clients; 0: closed loop
    std::vector<std::string> mix = {"login", "getnote", "tableuser"};
    std::string prefix = "load";
    bool json = false;
    bool play = false;  // the clients play hands on the room servers the service hands out
    int probeMs = 1000;
};

void Help() {
    std::printf(
        "zevad-web-load: load on zevad-web from many clients, each with its own account.\n"
        "  --url http://HOST:PORT/   the service (required; again for each of several web\n"
        "                            processes on one database: the clients take turns)\n"
        "  --clients N               concurrent clients, one connection each (default 100)\n"
        "  --seconds S               measured time (default 10)\n"
        "  --rate R                  offered requests per second in all; 0 = as fast as the\n"
        "                            answers come (default 0)\n"
        "  --mix A,B,...             actions in turn: login, autologin, getnote, tableuser,\n"
        "                            treasure, tips (default login,getnote,tableuser)\n"
        "  --accounts-prefix P       account names P0, P1, ... (registered when missing)\n"
        "  --json                    one JSON line instead of the table\n"
        "  --play                    the clients enter a room (\"get_server_ip\") and play whole\n"
        "                            hands on the room servers the service names; reports the\n"
        "                            keep-alive round trips and checks every player's coins in\n"
        "                            the service against the hands he played\n"
        "  --probe-ms MS             with --play: keep-alive probe period (default 1000)\n");
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The value is looked up ahead but not consumed yet, because the flags without a value
        // must be handled before a missing value counts as an error.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--help") {
            Help();
            std::exit(0);
        }
        if (a == "--json") {
            o.json = true;
            continue;
        }
        if (a == "--play") {
            o.play = true;
            continue;
        }
        if (v == nullptr) {
            std::fprintf(stderr, "zevad-web-load: %s needs a value\n", a.c_str());
            return false;
        }
        // From here the option owns the next argument, so it is skipped even if it looks like an
        // option itself.
        ++i;
        if (a == "--url") {
            std::string u = v;
            if (u.rfind("http://", 0) != 0) return false;
            u = u.substr(7);
            const size_t slash = u.find('/');
            if (slash != std::string::npos) u = u.substr(0, slash);
            const size_t colon = u.rfind(':');
            if (colon == std::string::npos) return false;
            // host and port end up holding the last --url given, while urls collects all of them
            // in order.
            o.host = u.substr(0, colon);
            o.port = std::atoi(u.c_str() + colon + 1);
            if (o.port <= 0 || o.port > 65535) return false;
            o.urls.emplace_back(o.host, o.port);
        } else if (a == "--clients") {
            o.clients = std::atoi(v);
        } else if (a == "--seconds") {
            o.seconds = std::atoi(v);
        } else if (a == "--rate") {
            o.rate = std::atof(v);
        } else if (a == "--mix") {
            o.mix.clear();
            std::string s = v;
            size_t at = 0;
            // The condition is <= so that a trailing comma still yields its empty last item:
            // "login," becomes "login" and "", and the check below then refuses the empty name.
            // The list therefore never ends up empty, which the modulo in the client loop relies
            // on.
            while (at <= s.size()) {
                const size_t comma = s.find(',', at);
                o.mix.push_back(s.substr(at, comma == std::string::npos ? comma : comma - at));
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
        } else if (a == "--probe-ms") {
            o.probeMs = std::atoi(v);
        } else if (a == "--accounts-prefix") {
            o.prefix = v;
        } else {
            std::fprintf(stderr, "zevad-web-load: unknown argument %s\n", a.c_str());
            return false;
        }
    }
    // The port is still 0 when no --url was given, so this also guarantees that urls has at least
    // one entry for the later modulo by its size.
    if (o.port <= 0 || o.port > 65535) {
        std::fprintf(stderr, "zevad-web-load: bad or missing --url\n");
        return false;
    }
    // Text that is not a number comes out of atoi as 0 and is refused here. At least one client is
    // needed, since the client count is used as a divisor later.
    if (o.clients < 1 || o.clients > 20000 || o.seconds < 1) {
        std::fprintf(stderr, "zevad-web-load: bad --clients or --seconds\n");
        return false;
    }
    for (const std::string& m : o.mix) {
        if (m != "login" && m != "autologin" && m != "getnote" && m != "tableuser" &&
            m != "treasure" && m != "tips") {
            std::fprintf(stderr, "zevad-web-load: unknown action %s in --mix\n", m.c_str());
            return false;
        }
    }
    return true;
}

// Builds 32 hex digits from the account number alone: 8 from the first value, 24 from the second.
// For n = 1 that is "5eed0001" followed by 7919 in hex, "1eef", padded with zeros to 24 digits.
// The same number gives the same digest in every run, so accounts left by an earlier run can log
// in again.
std::string DigestOf(const int n) {
    char d[33];
    std::snprintf(d, sizeof d, "%08x%024x", 0x5eed0000u + static_cast<unsigned>(n), n * 7919);
    return d;
}

// The digest is what goes over the wire as the password. The id stays 0 until Prepare has read it
// from the service's answer.
struct Account {
    std::string name, digest;
    int64_t id = 0;
};

// The parsed answer stays in d, so a caller can read its "info" after a true result. A transport
// failure returns before the body is touched, and "result" must be a real JSON boolean: the string
// "true" does not count.
bool Succeeded(const httplib::Result& res, rapidjson::Document& d) {
    if (!res) return false;
    d.Parse(res->body.c_str());
    return d.IsObject() && d.HasMember("result") && d["result"].IsBool() && d["result"].GetBool();
}

// Registers the account (an existing one is refused, which is fine) and logs in.
// Registering first keeps a fresh account from counting as a failed login.
bool Prepare(httplib::Client& http, Account& a) {
    rapidjson::Document d;
    const auto reg =
        http.Post("/",
                  "action=reg&username=" + a.name + "&nickname=" + a.name +
                      "&password=" + a.digest + "&faceid=0&gender=0&UUID=load&ver=1&channel=0",
                  "application/x-www-form-urlencoded");
    if (Succeeded(reg, d)) {
        // UserID arrives as a JSON string, hence the conversion; Gold, read further down, is a
        // JSON number.
        a.id = std::atoll(d["info"]["UserID"].GetString());
        return true;
    }
    // Reached for a name that already exists, and also when the registration failed for another
    // reason; in both cases the login decides.
    const auto res = http.Post(
        "/",
        "action=login&username=" + a.name + "&password=" + a.digest + "&UUID=load&ver=1&channel=0",
        "application/x-www-form-urlencoded");
    if (!Succeeded(res, d)) return false;
    a.id = std::atoll(d["info"]["UserID"].GetString());
    return true;
}

// Only "tableuser" uses the other account: a client asks about another player there and sends no
// password. The last return serves "tips", the one action left after Parse has checked the names.
std::string RequestBody(const std::string& kind, const Account& a, const Account& other) {
    const std::string who = "userid=" + std::to_string(a.id) + "&password=" + a.digest;
    if (kind == "login" || kind == "autologin")
        return "action=" + kind + "&username=" + a.name + "&password=" + a.digest +
               "&UUID=load&ver=1&channel=0";
    if (kind == "getnote")
        return "action=getnote&" + who + "&noticeid=1&broadcastid=1&ver=1&channel=0";
    if (kind == "tableuser")
        return "action=tableuser&userid=" + std::to_string(other.id) + "&ver=1&channel=0";
    if (kind == "treasure") return "action=get_treasure_info&" + who + "&ver=1&channel=0";
    return "action=get_tips&ver=1&channel=0";
}

// Failed requests put their time into micros as well, so errors counts a subset of the samples and
// is not added to them.
struct Samples {
    std::vector<uint32_t> micros;
    int64_t errors = 0;
};

double Percentile(std::vector<uint32_t>& v, const double p) {
    if (v.empty()) return 0;
    // Picks the sample at index p * size, capped at the last one. With 200 samples, p = 0.5 takes
    // index 100, and p = 1.0 would give 200 and is capped to 199, the maximum.
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    // Only the k-th element has to be in its sorted place, so a full sort is not needed. This
    // reorders the caller's vector, which does no harm to later calls because the set of values
    // stays the same.
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k] / 1000.0;
}

// INT64_MIN marks a failed query, since 0 is a balance a player can really have.
int64_t Gold(httplib::Client& http, const Account& a) {
    const auto res = http.Post("/",
                               "action=get_treasure_info&userid=" + std::to_string(a.id) +
                                   "&password=" + a.digest + "&ver=1&channel=0",
                               "application/x-www-form-urlencoded");
    rapidjson::Document d;
    return Succeeded(res, d) ? d["info"]["Gold"].GetInt64() : INT64_MIN;
}

int64_t TotalGold(const Options& o, const std::vector<Account>& accounts) {
    // One service address is enough even with several --url, because the processes share one
    // database.
    httplib::Client http(o.host, o.port);
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);
    int64_t total = 0;
    for (const Account& a : accounts) {
        const int64_t g = Gold(http, a);
        // One unreadable balance voids the whole sum; a partial total would look like coins that
        // had vanished.
        if (g == INT64_MIN) return INT64_MIN;
        total += g;
    }
    return total;
}

// Every client enters a room and plays hands there; then the coins the service
// keeps must have moved by exactly what the players won and lost.
int Play(const Options& o, const std::vector<Account>& accounts) {
    LoadOptions load;
    load.nSeconds = o.seconds;
    load.nProbeMs = o.probeMs;
    load.nFinishHandsSeconds = 120;
    std::map<std::string, int> servers;
    {
        std::vector<std::unique_ptr<httplib::Client>> webs;
        for (const auto& [host, port] : o.urls) {
            webs.push_back(std::make_unique<httplib::Client>(host, port));
            webs.back()->set_keep_alive(true);
            webs.back()->set_tcp_nodelay(true);
        }
        size_t turn = 0;
        for (const Account& a : accounts) {
            // The accounts go round the web processes in turn: with two URLs, players 0, 2, 4 ask
            // the first and players 1, 3, 5 the second.
            httplib::Client& http = *webs[turn++ % webs.size()];
            const auto res =
                http.Post("/",
                          "action=get_server_ip&userid=" + std::to_string(a.id) +
                              "&password=" + a.digest + "&nolaizi=0&type=1&ver=1&channel=0",
                          "application/x-www-form-urlencoded");
            rapidjson::Document d;
            if (!Succeeded(res, d)) {
                std::fprintf(stderr, "zevad-web-load: no room server for %s: %s\n", a.name.c_str(),
                             res ? res->body.c_str() : "no answer");
                // One player without a room server ends the run before any hand is played.
                return 1;
            }
            LoadPlayer p;
            p.dwUserID = static_cast<uint32_t>(a.id);
            p.strDigest = a.digest;
            p.server.strHost = d["info"]["ip"].GetString();
            p.server.nPort = std::atoi(d["info"]["port"].GetString());
            // Counts the players sent to each room server, for the text report below.
            ++servers[p.server.strHost + ":" + std::to_string(p.server.nPort)];
            load.players.push_back(p);
        }
    }
    std::fprintf(stderr, "zevad-web-load: %zu players entered rooms; playing %d s\n",
                 accounts.size(), o.seconds);
    // Must be read before RunLoad starts, as the check rests on the difference between this total
    // and the later one.
    const int64_t before = TotalGold(o, accounts);
    const LoadResult r = RunLoad(load);
    std::fprintf(stderr, "zevad-web-load: %llu hands played; checking the coins\n",
                 static_cast<unsigned long long>(r.stats.qwHands));
    // The room servers send the last hands a moment later: wait while the total still
    // moves (up to five minutes), then compare.
    int64_t after = INT64_MIN, last = INT64_MIN;
    // Counts equal readings in a row. After 20 repeats at 250 ms apart, so at least five seconds
    // without movement, the wait ends. A failed reading is INT64_MIN, and a series of those counts
    // as still too.
    int still = 0;
    for (int i = 0; i < 600 && still < 20; ++i) {
        after = TotalGold(o, accounts);
        // The service's movement must equal the players' net result, which may be negative: from
        // 1000000 coins and a result of -500, the wait ends as soon as the total reads 999500.
        if (after != INT64_MIN && after - before == r.stats.lPlayerCoins) break;
        still = after == last ? still + 1 : 0;
        last = after;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // Worked out again after the loop because the loop also ends by standing still or running out
    // of rounds.
    const bool coinsAgree = after != INT64_MIN && after - before == r.stats.lPlayerCoins;
    std::string spread;
    for (const auto& [at, n] : servers)
        spread += (spread.empty() ? "" : ", ") + at + " " + std::to_string(n);
    if (o.json) {
        std::printf(
            "{\"players\":%zu,\"connected\":%d,\"broken\":%d,\"hands\":%llu,"
            "\"p50_ms\":%.2f,\"p99_ms\":%.2f,\"max_ms\":%.2f,\"coins_moved\":%lld,"
            "\"coins_agree\":%s}\n",
            accounts.size(), r.nConnected, r.nBroken,
            static_cast<unsigned long long>(r.stats.qwHands), r.fP50Ms, r.fP99Ms, r.fMaxMs,
            static_cast<long long>(r.stats.lPlayerCoins), coinsAgree ? "true" : "false");
    } else {
        std::printf("%zu players on %s, %d s\n", accounts.size(), spread.c_str(), o.seconds);
        std::printf("connected %d, broken %d, hands played %llu\n", r.nConnected, r.nBroken,
                    static_cast<unsigned long long>(r.stats.qwHands));
        for (const auto& [why, n] : r.breaks) std::printf("  %d broke: %s\n", n, why.c_str());
        std::printf("keep-alive round trip: p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                    r.fP50Ms, r.fP90Ms, r.fP99Ms, r.fMaxMs);
        std::printf("coins: the players won %lld, the service moved %lld: %s\n",
                    static_cast<long long>(r.stats.lPlayerCoins),
                    static_cast<long long>(after == INT64_MIN ? 0 : after - before),
                    coinsAgree ? "they agree" : "THEY DIFFER");
    }
    // Lost connections fail the run even when the coins agree.
    return coinsAgree && r.nBroken == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) return 2;

    // Sized before the threads start, so each slot keeps its address and is written by just the
    // one thread that drew its index; no lock is needed.
    std::vector<Account> accounts(static_cast<size_t>(o.clients));
    {
        // Accounts are prepared by a few threads; logins and registrations are slow by design.
        std::atomic<int> next{0}, failed{0};
        std::vector<std::thread> prep;
        for (int t = 0; t < 16; ++t) {
            prep.emplace_back([&, t] {
                const auto& [host, port] = o.urls[static_cast<size_t>(t) % o.urls.size()];
                httplib::Client http(host, port);
                http.set_keep_alive(true);
                http.set_tcp_nodelay(true);  // as the game's HTTP client does
                http.set_read_timeout(60, 0);
                // The shared counter hands every index to exactly one thread, so a thread held up
                // by a slow answer does not delay the others. Each thread stops at its first index
                // past the end.
                for (int i = next++; i < o.clients; i = next++) {
                    accounts[i] = {o.prefix + std::to_string(i), DigestOf(i), 0};
                    if (!Prepare(http, accounts[i])) ++failed;
                }
            });
        }
        // Joining comes before failed and the accounts are read, so all ids are in place when the
        // load starts.
        for (std::thread& t : prep) t.join();
        if (failed > 0) {
            std::fprintf(stderr,
                         "zevad-web-load: %d accounts could not log in (is the service "
                         "up, and registration open: --registrations-per-hour 0?)\n",
                         failed.load());
            return 1;
        }
    }

    if (o.play) return Play(o, accounts);

    // One map per client avoids a lock in the measured loop. The vector never grows afterwards,
    // which keeps the references held by the threads valid.
    std::vector<std::map<std::string, Samples>> perClient(static_cast<size_t>(o.clients));
    std::atomic<bool> go{false}, stop{false};
    std::vector<std::thread> threads;
    // With --rate 500 and 100 clients each client sends 5 requests per second, one every 200000
    // microseconds.
    const double perClientRate = o.rate > 0 ? o.rate / o.clients : 0;
    for (int i = 0; i < o.clients; ++i) {
        threads.emplace_back([&, i] {
            const auto& [host, port] = o.urls[static_cast<size_t>(i) % o.urls.size()];
            httplib::Client http(host, port);
            http.set_keep_alive(true);
            http.set_tcp_nodelay(true);  // as the game's HTTP client does
            http.set_read_timeout(30, 0);
            http.set_connection_timeout(10, 0);
            auto& mine = perClient[static_cast<size_t>(i)];
            const Account& a = accounts[static_cast<size_t>(i)];
            // The next account in the ring; with a single client this is the client's own account.
            const Account& other = accounts[static_cast<size_t>((i + 1) % o.clients)];
            // Starting at the client's own number mixes the actions from the first moment: with
            // the default mix, client 0 begins with login, client 1 with getnote and client 2 with
            // tableuser.
            size_t turn = static_cast<size_t>(i);
            while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Spread the paced clients over the first period.
            auto due =
                Clock::now() + (perClientRate > 0 ? std::chrono::microseconds(static_cast<int64_t>(
                                                        1e6 / perClientRate * i / o.clients))
                                                  : std::chrono::microseconds(0));
            while (!stop) {
                // At a period of 200 ms and 100 clients, client 50 is first due after 100 ms. The
                // due time advances by whole periods and not from the present moment, so a client
                // delayed by a slow answer sends its overdue requests at once until it has caught
                // up.
                if (perClientRate > 0) {
                    std::this_thread::sleep_until(due);
                    due += std::chrono::microseconds(static_cast<int64_t>(1e6 / perClientRate));
                }
                const std::string& kind = o.mix[turn++ % o.mix.size()];
                // Time is taken from the actual sending, so in paced runs the wait behind an
                // overdue request is not part of the latency.
                const auto start = Clock::now();
                const auto res = http.Post("/", RequestBody(kind, a, other),
                                           "application/x-www-form-urlencoded");
                const auto took =
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
                Samples& s = mine[kind];
                // An answer that arrives after the stop is dropped, as it falls outside the
                // measured time.
                if (stop) break;
                // Searches the text without parsing it, so the service has to write "result":true
                // with no space after the colon to be counted as a success.
                const bool ok = res && res->status == 200 &&
                                res->body.find("\"result\":true") != std::string::npos;
                if (!ok) ++s.errors;
                // The clamp keeps a very long wait, beyond about 71 minutes in microseconds, from
                // wrapping round to a small number.
                s.micros.push_back(
                    static_cast<uint32_t>(std::min<int64_t>(took.count(), UINT32_MAX)));
            }
        });
    }
    const auto begin = Clock::now();
    // The clients poll this flag, so none sends before all threads exist and the clock has been
    // started.
    go = true;
    std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
    stop = true;
    // Taken before the joins; otherwise waiting for the last slow answers would stretch the time
    // and lower the reported rate.
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    // The per-client maps may be read only after this, since a thread can still be inside a
    // request when stop is set.
    for (std::thread& t : threads) t.join();

    std::map<std::string, Samples> total;
    Samples all;
    for (auto& client : perClient) {
        for (auto& [kind, s] : client) {
            // Merges by action for the table rows and into all for the totals. Percentiles have to
            // come from the merged samples, as those of single clients cannot be combined.
            Samples& t = total[kind];
            t.micros.insert(t.micros.end(), s.micros.begin(), s.micros.end());
            t.errors += s.errors;
            all.micros.insert(all.micros.end(), s.micros.begin(), s.micros.end());
            all.errors += s.errors;
        }
    }
    const double rps = static_cast<double>(all.micros.size()) / elapsed;
    if (o.json) {
        std::printf(
            "{\"clients\":%d,\"seconds\":%.1f,\"requests\":%zu,\"errors\":%lld,"
            "\"rps\":%.0f,\"p50_ms\":%.2f,\"p99_ms\":%.2f,\"max_ms\":%.2f}\n",
            o.clients, elapsed, all.micros.size(), static_cast<long long>(all.errors), rps,
            Percentile(all.micros, 0.5), Percentile(all.micros, 0.99), Percentile(all.micros, 1.0));
        return all.errors == 0 ? 0 : 1;
    }
    // The temporary string behind c_str() lives until the end of the whole printf call, so the
    // pointer is valid while it is used.
    std::printf("%d clients, %.1f s, %s\n", o.clients, elapsed,
                o.rate > 0
                    ? ("offered " + std::to_string(static_cast<int>(o.rate)) + " req/s").c_str()
                    : "closed loop");
    std::printf("%-10s %10s %8s %9s %9s %9s %9s\n", "action", "requests", "errors", "req/s",
                "p50 ms", "p99 ms", "max ms");
    for (auto& [kind, s] : total) {
        std::printf("%-10s %10zu %8lld %9.0f %9.2f %9.2f %9.2f\n", kind.c_str(), s.micros.size(),
                    static_cast<long long>(s.errors),
                    static_cast<double>(s.micros.size()) / elapsed, Percentile(s.micros, 0.5),
                    Percentile(s.micros, 0.99), Percentile(s.micros, 1.0));
    }
    std::printf("%-10s %10zu %8lld %9.0f %9.2f %9.2f %9.2f\n", "all", all.micros.size(),
                static_cast<long long>(all.errors), rps, Percentile(all.micros, 0.5),
                Percentile(all.micros, 0.99), Percentile(all.micros, 1.0));
    return all.errors == 0 ? 0 : 1;
}
