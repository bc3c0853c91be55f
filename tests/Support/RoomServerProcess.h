#pragma once
// The built zevad-room-server as a child process of a test: started on
// 127.0.0.1 with --port 0, its port read from its first line, stopped (or
// killed) by the test.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

using Steady = std::chrono::steady_clock;

// The built zevad-room-server, started with --port 0; stopped (or killed) by the test. Its
// temporary files go to a folder of the test's own, its log to a file there.
class RoomServerProcess {
public:
    RoomServerProcess() {
        static int serial = 0;
        m_dir = ::testing::TempDir() + "roomserver-" + std::to_string(::getpid()) + "-" +
                std::to_string(++serial);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir + "/tmp");
    }
    bool Start(std::vector<std::string> args) {
        const std::string path = std::string(ZEVAD_BINARY_DIR) + "/apps/zevad-room-server";
        args.insert(args.begin(),
                    {path, "--address", "127.0.0.1", "--port", "0", "--max-seconds", "300"});
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const std::string log = m_dir + "/stderr.txt";
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Freed memory is filled, so that a use after free in code the sanitizer does not see
        // (the standard library's tree walk, say) fails as it would in a release build.
        std::string asan = "ASAN_OPTIONS=max_free_fill_size=4096";
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0)
                asan += std::string(":") + (*e + 13);
            else if (std::strncmp(*e, "TMPDIR=", 7) != 0)
                env.emplace_back(*e);
        }
        env.push_back("TMPDIR=" + TempDir());
        env.push_back(asan);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int rc =
            posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            m_pid = -1;
            ::close(out[0]);
            return false;
        }
        m_out = out[0];
        return ReadPort();
    }
    ~RoomServerProcess() {
        Stop(SIGTERM);
        if (m_out >= 0) ::close(m_out);
        if (std::getenv("ZEVAD_KEEP_LOGS") == nullptr) std::filesystem::remove_all(m_dir);
    }
    // The wait status of the stopped server (-1 when none runs).
    int Stop(const int nSignal) {
        if (m_pid <= 0) return -1;
        ::kill(m_pid, nSignal);
        return Wait(60);
    }
    // Waits for the server to end by itself; its wait status, or -1 after the seconds.
    int Wait(const int seconds) {
        if (m_pid <= 0) return -1;
        const auto deadline = Steady::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (Steady::now() > deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
        return status;
    }
    pid_t Pid() const { return m_pid; }
    int Port() const { return m_port; }
    const std::string& FirstLine() const { return m_line; }
    std::string TempDir() const { return m_dir + "/tmp"; }
    std::string Log() const {
        std::ifstream in(m_dir + "/stderr.txt");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    bool ReadPort() {
        const auto deadline = Steady::now() + std::chrono::seconds(20);
        char c = 0;
        while (Steady::now() < deadline) {
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, 200) != 1) continue;
            if (::read(m_out, &c, 1) != 1) return false;
            if (c == '\n') break;
            m_line.push_back(c);
        }
        const std::string prefix = "listening on 127.0.0.1:";
        if (m_line.rfind(prefix, 0) != 0) return false;
        m_port = std::atoi(m_line.c_str() + prefix.size());
        return m_port > 0;
    }

    std::string m_dir;
    pid_t m_pid = -1;
    int m_out = -1;
    int m_port = 0;
    std::string m_line;
};

}  // namespace testsupport

using testsupport::RoomServerProcess;
