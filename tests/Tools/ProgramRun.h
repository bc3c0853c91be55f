#pragma once
// Runs the built programs as a user would: a command line with its output and exit code, or
// a session that answers the program's prompts.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

inline std::string Program(const std::string& name) {
    return std::string(ZEVAD_BINARY_DIR) + "/apps/" + name;
}

struct ProgramRun {
    int code = -1;
    std::string out;  // standard output and error together
};

// Runs "program args" through the shell, standard input from /dev/null.
inline ProgramRun RunProgram(const std::string& name, const std::string& args) {
    const std::string command = Program(name) + " " + args + " </dev/null 2>&1";
    ProgramRun run;
    FILE* const pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof(buf), pipe)) > 0) run.out.append(buf, n);
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// A program whose standard input the test writes and whose output it reads as it comes.
class ProgramSession {
public:
    ProgramSession(const std::string& name, const std::vector<std::string>& args) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(in[1]);
            close(out[0]);
            std::vector<char*> argv;
            const std::string path = Program(name);
            argv.push_back(const_cast<char*>(path.c_str()));
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~ProgramSession() {
        if (m_in >= 0) close(m_in);
        if (m_out >= 0) close(m_out);
        if (m_pid > 0 && m_code < 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // Reads until the output seen since the last call ends with one of the endings, the
    // program closes its output or the time runs out. Returns what was read.
    std::string ReadUntilPrompt(const std::vector<std::string>& endings, const int nSeconds = 30) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const std::string& ending : endings) {
                if (text.size() >= ending.size() &&
                    text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
                    return Seen(text);
            }
            pollfd fd{m_out, POLLIN, 0};
            if (poll(&fd, 1, 200) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(m_out, buf, sizeof(buf));
            if (n <= 0) {
                m_bClosed = true;
                return Seen(text);
            }
            text.append(buf, static_cast<size_t>(n));
        }
        return Seen(text);
    }
    void Send(const std::string& line) {
        const std::string text = line + "\n";
        if (write(m_in, text.data(), text.size()) < 0) m_bClosed = true;
    }
    bool Closed() const { return m_bClosed; }
    void Signal(const int nSignal) {
        if (m_pid > 0) kill(m_pid, nSignal);
    }
    const std::string& All() const { return m_all; }
    int Wait() {
        if (m_in >= 0) close(m_in);
        m_in = -1;
        ReadUntilPrompt({}, 30);
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid)
            m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_code;
    }

private:
    std::string Seen(const std::string& text) {
        m_all += text;
        return text;
    }
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_code = -1;
    bool m_bClosed = false;
    std::string m_all;
};
