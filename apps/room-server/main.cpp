// zevad-room-server: the shared tables of one room over TCP, built from the local service,
// scrambled room protocol, one event-loop thread. Prints "listening on ADDRESS:PORT" first.

#include <sys/stat.h>
#include <unistd.h>

#include <asio.hpp>
#include <cstdio>
#include <fstream>
#include <string>

#include "Base/CommandLine.h"
#include "Base/SettingsStore.h"
#include "Base/TemporaryFile.h"
#include "Room/CRoomServer.h"

namespace {

using Options = tagRoomServerOptions;

// A secret from a file: its first line, without the line end.
std::string ReadSecretFile(const std::string& path, std::string& out) {
    // Returns an empty string when the key was read and otherwise the complaint, as the option
    // handlers do, so its answer can be passed straight on.
    std::ifstream in(path);
    if (!in) return "cannot be read";
    std::getline(in, out);
    // A file with CRLF line ends leaves the "\r" on the line, and the key would then not match.
    if (!out.empty() && out.back() == '\r') out.pop_back();
    if (out.empty()) return "holds no key on its first line";
    return "";
}

// Fills o and returns true when the server should start; on false the process ends with nExit. The
// handlers check one value each. Rules that tie options together wait until Read is done, because
// options may come in any order.
bool ParseArgs(const int argc, const char* const* argv, Options& o, int& nExit) {
    base::CommandLine line("zevad-room-server", "[OPTIONS]",
                           "TCP card rooms over the scrambled room protocol: players who enter are "
                           "seated together, three to a table; a chair left empty past the robot "
                           "wait is taken by a robot, which gives it back to a waiting player "
                           "between hands.");
    line.Option("--address", "A", "listen address (default 127.0.0.1)",
                [&o](const std::string& text) {
                    asio::error_code error;
                    // The form with an error code does not throw. It parses numeric addresses and
                    // looks up no names, so "localhost" is refused.
                    asio::ip::make_address(text, error);
                    if (error) return std::string("is not an IP address");
                    o.strAddress = text;
                    return std::string();
                })
        .Integer("--port", "P", "port, 0 = the kernel chooses (default 0)", 0, 65535, o.nPort)
        .Flag("--classic", "classic hands (no wild card)", o.bClassic)
        .Integer("--cell-score", "N", "cell score (default 1)", 1, 1'000'000, o.nCellScore)
        .Integer("--min-coins", "N", "coins a player needs to enter (default 0: no minimum)", 0,
                 1'000'000'000'000LL, o.lMinCoins)
        .Integer("--max-coins", "N", "coins a player may hold to enter (default 0: no maximum)", 0,
                 1'000'000'000'000LL, o.lMaxCoins)
        .Choice("--robot-level", "L", "the room's robots: standard (default) or strong",
                {"standard", "strong"}, o.strRobotLevel)
        .Integer("--robot-wait-ms", "MS",
                 "an empty chair waits this long for a player before a robot takes it (default "
                 "8000)",
                 0, 3'600'000, o.nRobotWaitMs)
        .Integer("--max-connections", "N", "connection limit (default 5000)", 1, 100'000,
                 o.nMaxConnections)
        .Integer("--keepalive-ms", "MS", "keep-alive period (default 10000)", 10, 3'600'000,
                 o.nKeepAliveMs)
        .Integer("--idle-seconds", "S", "close a connection silent this long (default 60)", 1,
                 86'400, o.nIdleSeconds)
        .Integer("--grace-seconds", "S", "keep a dropped player's hand this long (default 60)", 0,
                 86'400, o.nGraceSeconds)
        .Number("--time-scale", "X", "run the rooms' timers X times faster (default 1)", 0, 1000,
                o.fTimeScale)
        .Integer("--max-seconds", "S", "stop after S seconds (default: until SIGINT or SIGTERM)", 0,
                 86'400 * 30, o.nMaxSeconds)
        .Option("--transcript-dir", "DIR",
                "write every record of each connection's hands to a file in DIR\n(JSON lines; "
                "zevad-replay reads them)",
                [&o](const std::string& text) {
                    struct stat info {};
                    // stat follows links, so a link to a folder will do.
                    if (text.empty() || ::stat(text.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                        return std::string("is not a folder");
                    // Creating a file in a folder takes both rights: write for the new entry and
                    // execute to reach it. Asking now refuses the start, before any hand is
                    // played.
                    if (::access(text.c_str(), W_OK | X_OK) != 0)
                        return std::string("is a folder this user cannot write to");
                    o.strTranscriptDir = text;
                    return std::string();
                })
        .Text("--report-url", "URL",
              "register with the web service at URL and report the load there", o.strReportUrl)
        .Option("--web", "URL",
                "the web service at URL keeps the accounts: logons are checked there, the\n"
                "players' coins read from it and every hand's results written back (and the\n"
                "server reports itself there, as with --report-url)",
                [&o](const std::string& text) {
                    // The service's root: scheme, host and port (a trailing "/" is dropped).
                    std::string url = text;
                    while (!url.empty() && url.back() == '/') url.pop_back();
                    o.strReportUrl = url;
                    o.bWebAccounts = true;
                    return std::string();
                })
        .Option("--report-key-file", "FILE", "the room servers' key, on the first line of FILE",
                [&o](const std::string& text) { return ReadSecretFile(text, o.strReportKey); })
        .Text("--report-name", "NAME",
              "this server's name at the web service (default: its address)", o.strReportName)
        .Option("--public-address", "A",
                "the address players connect to, as reported (default: the listen address)",
                [&o](const std::string& text) {
                    asio::error_code error;
                    // Just the form is checked, as for --address. The two may differ when players
                    // reach the server at another address than the one it listens on.
                    asio::ip::make_address(text, error);
                    if (error) return std::string("is not an IP address");
                    o.strReportAddress = text;
                    return std::string();
                })
        .Integer("--room-id", "N", "the web service's room this server serves (default 0: any)", 0,
                 99'999, o.nRoomID)
        .Integer("--report-ms", "MS", "report period (default 5000)", 100, 600'000, o.nReportMs)
        .Notes(
            "The first line of standard output is \"listening on ADDRESS:PORT\"; logs go to "
            "standard error.")
        .ExitCodes({{0, "stopped by a signal or the time limit"},
                    {1, "could not listen (the port in use, say) or keep its settings"},
                    {2, "bad arguments"}});
    if (!line.Read(argc, argv, nExit)) return false;
    // True for --web as well, since both options fill the same field.
    const bool bReporting = !o.strReportUrl.empty();
    // The option to name in the messages below. They are printed only when reporting is on, so the
    // choice does not matter when neither was given.
    const char* const flag = o.bWebAccounts ? "--web" : "--report-url";
    // Both write one field, so the later one would silently replace the earlier.
    if (line.Given("--web") && line.Given("--report-url")) {
        nExit = line.Refuse("--web and --report-url name the same service: give one");
        return false;
    }
    // Without a service these options would have no effect, so giving one is refused. Given() is
    // asked and not the value, because a value equal to the default looks like none.
    for (const char* report :
         {"--report-key-file", "--report-name", "--public-address", "--room-id", "--report-ms"}) {
        if (line.Given(report) && !bReporting) {
            nExit =
                line.Refuse(std::string(report) + " is for the reports (--report-url or --web)");
            return false;
        }
    }
    // A key file with an empty first line was already refused by ReadSecretFile, so an empty key
    // here means that the option is missing.
    if (bReporting && o.strReportKey.empty()) {
        nExit = line.Refuse(std::string(flag) + " needs the room servers' key (--report-key-file)");
        return false;
    }
    if (bReporting && o.strReportUrl.rfind("http://", 0) != 0) {
        nExit = line.Refuse(std::string(flag) + " \"" + o.strReportUrl +
                            "\" is not an http:// address");
        return false;
    }
    return true;
}

}  // namespace

// Order matters here: the settings file is made and named before the server exists, and the server
// is gone before the store is flushed. The temporary file, declared first, outlives them both.
int main(int argc, char** argv) {
    Options options;
    if (int nExit = 0; !ParseArgs(argc, argv, options, nExit)) return nExit;
    // The rooms' throw-away settings store is written durably at every hand end, on the
    // event-loop thread: in a memory folder that costs nothing, on a disk every fsync holds up
    // every connection. It is removed at the end.
    base::TemporaryFile settings("zevad-room-settings-");
    // An empty path means that the file could not be made; Error() then holds the reason.
    if (settings.Path().empty()) {
        std::fprintf(stderr, "zevad-room-server: no settings store: %s\n",
                     settings.Error().c_str());
        return 1;
    }
    settings.RemoveOnSignal();  // (the server stops cleanly on SIGINT and SIGTERM itself)
    // Must come before anything asks for the shared store, so that the server's scores go to the
    // temporary file.
    base::SettingsStore::SetSharedPath(settings.Path());
    int nExit = 0;
    {
        // The block ends the server's life before the flush below, so nothing of it can write to
        // the store afterwards.
        CRoomServer server(options);
        std::string why;
        // Returns the port really in use, or a negative number on failure. With --port 0 the
        // kernel chose it, so this value is printed and not the option.
        const int nPort = server.Listen(why);
        if (nPort < 0) {
            std::fprintf(stderr, "zevad-room-server: cannot listen on %s:%d: %s\n",
                         options.strAddress.c_str(), options.nPort, why.c_str());
            nExit = 1;
        } else {
            std::printf("listening on %s:%d\n", options.strAddress.c_str(), nPort);
            // Standard output into a pipe is buffered in full. Without the flush a program waiting
            // for this line would not get it while Run is busy.
            std::fflush(stdout);
            server.Run();
        }
    }
    base::SettingsStore& store = base::SettingsStore::Shared();
    // Also reached when listening failed. A failed flush makes the exit code 1 even after a run
    // that went well.
    if (!store.Flush()) {
        std::fprintf(stderr, "zevad-room-server: the scores could not be saved: %s\n",
                     store.LastError().c_str());
        nExit = 1;
    }
    return nExit;
}
