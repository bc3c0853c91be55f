/*
 * Turns the command line of the web service into a WebOptions value. ParseWebOptions walks the
 * arguments once, checks each value before accepting it and stops at the first bad one, which Bad
 * names on stderr. Number and ReadFirstLine do the checking of counts and the reading of secrets
 * from files. After the loop come the rules that need the whole command line: a database must be
 * chosen, and secrets still empty are taken from the environment.
 */
#include "WebOptions.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

void Help() {
    std::printf(
        "zevad-web: the game's web service (web actions, avatars, operator page).\n"
        "  --address A              listen address (default 127.0.0.1)\n"
        "  --port P                 port, 0 = the kernel chooses (default 0)\n"
        "  --data DIR               data folder; the SQLite database is DIR/zevad.db (required\n"
        "                           unless --postgres is given)\n"
        "  --postgres CONNINFO      use PostgreSQL (libpq connection string) instead of SQLite\n"
        "  --pool N                 database connections (default 8)\n"
        "  --sync normal|full       SQLite commit durability (default normal: a killed process\n"
        "                           loses nothing committed; full: neither does a power cut)\n"
        "  --threads N              threads answering requests (default 8)\n"
        "  --hash-cost C            minimum|interactive|moderate password hashing (default\n"
        "                           interactive)\n"
        "  --hash-parallel N        slow hashes at once (default 2)\n"
        "  --room HOST:PORT         room server handed out while none has registered\n"
        "  --public-url URL         this service's root as clients reach it (default\n"
        "                           http://ADDRESS:PORT/)\n"
        "  --operator-password-file F  operator page password (first line of F; or the\n"
        "                           environment variable ZEVAD_OPERATOR_PASSWORD); none: page off\n"
        "  --room-key-file F        key room servers present (or ZEVAD_ROOM_KEY); none: no link\n"
        "  --registrations-per-hour N  new accounts per address and hour (default 30; 0: any)\n"
        "  --login-failures N       failed logins per account in 5 minutes before a pause\n"
        "                           (default 5; per address 6 times as many)\n"
        "  --max-seconds S          stop after S seconds (default: until SIGINT/SIGTERM)\n"
        "  --help, --version\n"
        "The first line of standard output is \"listening on ADDRESS:PORT\"; logs go to stderr.\n");
}

// getline removes the newline; the loop below also strips a carriage return and trailing spaces,
// so a file saved with Windows line ends gives the same secret. An empty file counts as read and
// leaves out empty, and the environment variable is then tried.
bool ReadFirstLine(const char* path, std::string& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::getline(in, out);
    while (!out.empty() && (out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return true;
}

// Accepts a value only if the whole text is a number within lo and hi, both included: "80" passes,
// "80x" fails because end stops at the x. A number too large for long is returned by strtol as the
// limit of long and so fails the range check. out is left unchanged on failure, which keeps the
// default.
bool Number(const char* text, const long lo, const long hi, int& out) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Returns the code for a bad argument, so that callers can report and leave in one statement.
int Bad(const std::string& arg, const char* why) {
    std::fprintf(stderr, "zevad-web: bad argument %s: %s (see --help)\n", arg.c_str(), why);
    return 2;
}

}  // namespace

int ParseWebOptions(const int argc, char** argv, WebOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        // Consumes the value and returns it, which is a null pointer when the option came last.
        // Number refuses null, so it can be given take() directly; the options that store text
        // must check v first, because a std::string cannot be built from null.
        const auto take = [&] {
            ++i;
            return v;
        };
        // Acts as soon as it is reached, so arguments after it are not checked.
        if (a == "--help") {
            Help();
            return 1;
        } else if (a == "--version") {
            std::printf("zevad-web 1.0\n");
            return 1;
        } else if (a == "--address") {
            if (v == nullptr || *v == '\0') return Bad(a, "needs an address");
            o.address = take();
        } else if (a == "--port") {
            if (!Number(take(), 0, 65535, o.port)) return Bad(a, "needs a port 0-65535");
        } else if (a == "--data") {
            if (v == nullptr || *v == '\0') return Bad(a, "needs a folder");
            o.dataDir = take();
        } else if (a == "--postgres") {
            if (v == nullptr || *v == '\0') return Bad(a, "needs a connection string");
            o.postgres = take();
        } else if (a == "--pool") {
            if (!Number(take(), 1, 256, o.pool)) return Bad(a, "needs 1-256");
        } else if (a == "--sync") {
            if (v == nullptr || (std::string(v) != "normal" && std::string(v) != "full"))
                return Bad(a, "needs normal or full");
            o.sync = take();
        } else if (a == "--threads") {
            if (!Number(take(), 1, 256, o.http.threads)) return Bad(a, "needs 1-256");
        } else if (a == "--hash-cost") {
            bool ok = false;
            // A missing value is passed on as empty text, and the outcome comes back through ok,
            // which is tested after the value has been consumed.
            o.hashCost = op::ParseHashCost(v ? v : "", ok);
            take();
            if (!ok) return Bad(a, "needs minimum, interactive or moderate");
        } else if (a == "--hash-parallel") {
            if (!Number(take(), 1, 64, o.hashParallel)) return Bad(a, "needs 1-64");
        } else if (a == "--room") {
            const std::string hp = v ? v : "";
            take();
            const size_t colon = hp.rfind(':');
            int port = 0;
            if (colon == std::string::npos || colon == 0 ||
                !Number(hp.c_str() + colon + 1, 1, 65535, port))
                return Bad(a, "needs HOST:PORT");
            o.service.roomAddress = hp.substr(0, colon);
            o.service.roomPort = port;
        } else if (a == "--public-url") {
            if (v == nullptr || std::string(v).rfind("http", 0) != 0) return Bad(a, "needs a URL");
            o.publicUrl = take();
            // The check above guarantees at least "http", so back() has a character to look at.
            // The added slash gives the URL the same ending as the default that main builds from
            // address and port.
            if (o.publicUrl.back() != '/') o.publicUrl += '/';
        } else if (a == "--operator-password-file") {
            // The file is read through v before take() moves on; when it cannot be opened, parsing
            // ends here.
            if (v == nullptr || !ReadFirstLine(v, o.operatorPassword))
                return Bad(a, "needs a readable file");
            take();
        } else if (a == "--room-key-file") {
            if (v == nullptr || !ReadFirstLine(v, o.service.roomServerKey))
                return Bad(a, "needs a readable file");
            take();
        } else if (a == "--registrations-per-hour") {
            if (!Number(take(), 0, 1000000, o.service.registrationsPerHour))
                return Bad(a, "needs 0-1000000");
        } else if (a == "--login-failures") {
            int n = 0;
            if (!Number(take(), 1, 100000, n)) return Bad(a, "needs 1-100000");
            o.service.loginLimits.accountFailures = n;
            // Both limits follow from the one number: --login-failures 5 allows 5 failures per
            // account and 30 per address. The upper bound of 100000 keeps the product well inside
            // an int.
            o.service.loginLimits.addressFailures = n * 6;
        } else if (a == "--max-seconds") {
            if (!Number(take(), 1, 100000000, o.maxSeconds))
                return Bad(a, "needs a positive count");
        } else {
            return Bad(a, "unknown");
        }
    }
    // Either one is enough. When both are given, main opens PostgreSQL and the data folder is not
    // used for the database.
    if (o.dataDir.empty() && o.postgres.empty()) return Bad("--data", "a data folder is needed");
    // A password from the file wins over the environment. If both are empty the password stays
    // empty, which main reports as the operator page being off.
    if (o.operatorPassword.empty()) {
        if (const char* env = std::getenv("ZEVAD_OPERATOR_PASSWORD")) o.operatorPassword = env;
    }
    // The room key follows the same order, file first and then environment; without one, main
    // reports the room link as off.
    if (o.service.roomServerKey.empty()) {
        if (const char* env = std::getenv("ZEVAD_ROOM_KEY")) o.service.roomServerKey = env;
    }
    return 0;
}
