#pragma once
// zevad-web started as its user starts it: a child process on 127.0.0.1, port 0,
// its first line read for the port; stopped with a signal.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace webtest {

inline std::string WebBinary() {
    return std::string(ZEVAD_BINARY_DIR) + "/apps/zevad-web";
}

inline std::string AppBinary(const std::string& name) {
    return std::string(ZEVAD_BINARY_DIR) + "/apps/" + name;
}

class WebProcess {
public:
    WebProcess() = default;
    // Another of the programs that print "listening on ADDRESS:PORT" first.
    explicit WebProcess(std::string binary) : m_binary(std::move(binary)) {}

    // Starts the service with the arguments; false when it did not print its address.
    bool start(const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) return false;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 2);
            std::vector<char*> argv;
            std::string bin = m_binary;
            argv.push_back(bin.data());
            std::vector<std::string> copy = args;
            for (std::string& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(bin.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        m_out = fdopen(out[0], "r");
        char line[256] = {};
        if (m_out == nullptr || std::fgets(line, sizeof line, m_out) == nullptr) return false;
        m_firstLine = line;
        const size_t colon = m_firstLine.rfind(':');
        if (m_firstLine.rfind("listening on ", 0) != 0 || colon == std::string::npos) return false;
        m_port = std::atoi(m_firstLine.c_str() + colon + 1);
        return m_port > 0;
    }
    // Sends the signal and waits; the exit status (or 128 + signal).
    int stop(const int sig = SIGTERM) {
        if (m_pid <= 0) return -1;
        kill(m_pid, sig);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
        if (m_out != nullptr) std::fclose(m_out);
        m_out = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ~WebProcess() {
        if (m_pid > 0) stop(SIGKILL);
    }
    int port() const { return m_port; }
    const std::string& firstLine() const { return m_firstLine; }

private:
    std::string m_binary = WebBinary();
    pid_t m_pid = 0;
    FILE* m_out = nullptr;
    int m_port = 0;
    std::string m_firstLine;
};

}  // namespace webtest
