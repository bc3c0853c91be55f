/*
 * Starts a browser as a child process and controls it with numbered JSON commands over two pipes.
 * start() creates a page and attaches to it; the session id it receives goes with the commands of
 * navigate(), eval() and screenshotBase64(). These pass through call(), which reads messages until
 * the reply with its number arrives, while readMessage() notes the names of events met on the way
 * for waitEvent(). It all runs on the caller's thread, so messages are read only while a function
 * waits. start() must succeed before the page functions are used.
 */
#pragma once
// Debian's chromium, headless, driven over its DevTools pipe (file descriptors
// 3 and 4, messages ended by a NUL byte): open a page, run script in it, wait
// for loads, take a screenshot.

#include <fcntl.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace webtest {

class HeadlessBrowser {
public:
    ~HeadlessBrowser() { stop(); }

    static bool Available() { return access("/usr/bin/chromium", X_OK) == 0; }

    bool start() {
        char tmpl[] = "/tmp/zevad-chromium-XXXXXX";
        // A new, empty profile for this run, so cookies and cache from another run play no part.
        m_profile = mkdtemp(tmpl);
        // Index 0 of a pipe is the reading end and 1 the writing end: the browser reads
        // toBrowser[0] and writes fromBrowser[1].
        int toBrowser[2], fromBrowser[2];
        if (pipe(toBrowser) != 0 || pipe(fromBrowser) != 0) return false;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(toBrowser[0], 3);
            dup2(fromBrowser[1], 4);
            // The pipes may themselves have been given the numbers 3 and 4, which must stay open.
            // With pipes 3,4 and 5,6 the calls above leave 3 in place and put 6 onto 4, and only 5
            // and 6 are closed here.
            for (int fd : {toBrowser[0], toBrowser[1], fromBrowser[0], fromBrowser[1]})
                if (fd > 4) close(fd);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<std::string> args = {"/usr/bin/chromium",
                                             "--headless",
                                             "--disable-gpu",
                                             "--disable-quic",
                                             "--no-first-run",
                                             "--disable-background-networking",
                                             "--disable-component-update",
                                             "--disable-sync",
                                             "--remote-debugging-pipe",
                                             "--window-size=1280,900",
                                             "--user-data-dir=" + m_profile};
            // Chromium refuses to start as root while its sandbox is on.
            if (geteuid() == 0) args.push_back("--no-sandbox");
            args.push_back("about:blank");
            std::vector<char*> argv;
            // argv points into the strings of args, so args must not change from here on.
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv() fails. _exit() ends the child without running the exit
            // handlers it copied from the test process.
            _exit(127);
        }
        // The parent gives up the browser's ends: with its own copy of fromBrowser[1] open, read()
        // would not report end of file when the browser exits.
        close(toBrowser[0]);
        close(fromBrowser[1]);
        m_out = toBrowser[1];
        m_in = fromBrowser[0];
        rapidjson::Document r;
        // An empty session addresses the browser itself, as no page is attached yet. "flatten"
        // lets later commands carry their sessionId at the top level of the message, the way
        // call() writes it.
        if (!call("Target.createTarget", R"({"url":"about:blank"})", "", r)) return false;
        const std::string target = r["result"]["targetId"].GetString();
        if (!call("Target.attachToTarget", R"({"targetId":")" + target + R"(","flatten":true})", "",
                  r))
            return false;
        m_session = r["result"]["sessionId"].GetString();
        // Page events are sent only after Page.enable, and navigate() waits for one.
        return call("Page.enable", "{}", m_session, r) &&
               call("Runtime.enable", "{}", m_session, r);
    }

    void stop() {
        if (m_pid > 0) {
            // waitpid() collects the child, so no zombie remains, and the profile is removed only
            // after the process has ended. A second call finds m_pid at 0 and m_profile empty and
            // does nothing.
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = 0;
            close(m_in);
            close(m_out);
        }
        if (!m_profile.empty()) std::filesystem::remove_all(m_profile);
        m_profile.clear();
    }

    // Opens the page and waits for its load event.
    bool navigate(const std::string& url) {
        rapidjson::Document r;
        // Cleared before the command goes out, since a load event of the previous page would end
        // the wait at once. One that arrives while call() is still waiting for its reply is kept.
        m_events.clear();
        return call("Page.navigate", R"({"url":")" + url + R"("})", m_session, r) &&
               waitEvent("Page.loadEventFired");
    }
    // Runs the script in the page; its value as text ("" on failure).
    std::string eval(const std::string& script) {
        // A script can hold quotes and line breaks, so a JSON writer escapes it. navigate() pastes
        // its address in as it stands, so that must contain no such characters.
        rapidjson::StringBuffer buf;
        rapidjson::Writer<rapidjson::StringBuffer> w(buf);
        w.StartObject();
        w.Key("expression");
        w.String(script.c_str());
        // returnByValue asks for the value itself instead of a handle to an object in the page;
        // awaitPromise delays the reply until a promise has settled.
        w.Key("returnByValue");
        w.Bool(true);
        w.Key("awaitPromise");
        w.Bool(true);
        w.EndObject();
        rapidjson::Document r;
        if (!call("Runtime.evaluate", buf.GetString(), m_session, r)) return {};
        const auto& v = r["result"]["result"];
        // A script that ends in undefined has no value member and gives the empty text, just as a
        // failure does.
        if (!v.HasMember("value")) return {};
        if (v["value"].IsString()) return v["value"].GetString();
        if (v["value"].IsBool()) return v["value"].GetBool() ? "true" : "false";
        // to_string() writes six decimals, so the number 3 comes back as "3.000000".
        if (v["value"].IsNumber()) return std::to_string(v["value"].GetDouble());
        return {};
    }
    // Runs the script until it gives "true" (a few seconds at most).
    bool waitTrue(const std::string& script) {
        const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < stop) {
            // A failed eval() gives "" and is simply tried again 50 ms later. The boolean true and
            // the string "true" both count.
            if (eval(script) == "true") return true;
            usleep(50'000);
        }
        return false;
    }
    bool waitEvent(const std::string& name) {
        const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < stop) {
            // The remembered names are searched before reading, as the event may have come in
            // during an earlier call(). A name read below is found in the next round.
            for (const std::string& e : m_events)
                if (e == name) return true;
            rapidjson::Document msg;
            if (!readMessage(msg, 200)) continue;
        }
        return false;
    }
    // The page as a PNG (base64), for looking at.
    std::string screenshotBase64() {
        rapidjson::Document r;
        if (!call("Page.captureScreenshot", R"({"format":"png"})", m_session, r)) return {};
        return r["result"]["data"].GetString();
    }

private:
    bool call(const std::string& method, const std::string& params, const std::string& session,
              rapidjson::Document& reply) {
        // The number rises with each command, so a late reply to a call that timed out does not
        // match and is passed over.
        const int id = ++m_nextId;
        std::string msg =
            "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params;
        if (!session.empty()) msg += ",\"sessionId\":\"" + session + "\"";
        msg += "}";
        msg.push_back('\0');
        if (write(m_out, msg.data(), msg.size()) != static_cast<ssize_t>(msg.size())) return false;
        const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < stop) {
            if (!readMessage(reply, 500)) continue;
            // Events carry no id and are skipped here, already noted by readMessage(). A reply
            // with an error member makes the call fail.
            if (reply.HasMember("id") && reply["id"].GetInt() == id)
                return !reply.HasMember("error");
        }
        return false;
    }
    // One message (events are remembered by name); false on a time-out.
    bool readMessage(rapidjson::Document& msg, const int timeoutMs) {
        for (;;) {
            // One read() can bring part of a message or several at once. With "A", NUL, "B", NUL,
            // "C" in the buffer this call takes A, the next takes B, and C waits until its NUL
            // arrives.
            const size_t end = m_buffer.find('\0');
            if (end != std::string::npos) {
                const std::string text = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                msg.Parse(text.c_str());
                // Text that is not a JSON object is dropped, so callers can use HasMember() on the
                // message without checking its type.
                if (!msg.IsObject()) continue;
                if (msg.HasMember("method") && msg["method"].IsString())
                    m_events.push_back(msg["method"].GetString());
                return true;
            }
            pollfd p{m_in, POLLIN, 0};
            // The time-out starts anew with each poll(), so a message that arrives in pieces may
            // take longer than timeoutMs in all.
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            char chunk[65536];
            const ssize_t n = read(m_in, chunk, sizeof chunk);
            if (n <= 0) return false;
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    pid_t m_pid = 0;
    int m_in = -1, m_out = -1;
    int m_nextId = 0;
    std::string m_session, m_profile, m_buffer;
    std::vector<std::string> m_events;
};

}  // namespace webtest
