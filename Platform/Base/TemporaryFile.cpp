/*
 * Makes an empty file with a unique name and ties its removal to the object's life. The
 * constructor fills either m_path or m_error, and the other methods take an empty m_path as
 * nothing to do. RemoveOnSignal() copies the path into a global buffer, which the destructor
 * clears if it still holds that path.
 */
#include "Base/TemporaryFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace base {
namespace {

// The path a signal handler removes: plain storage, read by the handler only.
char g_szSignalPath[4096] = {};

// The signal is blocked while its handler runs, so the raised one arrives after the return and
// ends the process by the default action.
void RemoveAndStop(const int nSignal) {
    if (g_szSignalPath[0] != '\0') ::unlink(g_szSignalPath);
    ::signal(nSignal, SIG_DFL);
    ::raise(nSignal);
}

}  // namespace

std::string TemporaryFile::Folder() {
    const char* const env = std::getenv("TMPDIR");
    if (env != nullptr && env[0] != '\0') return env;
    return ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
}

TemporaryFile::TemporaryFile(const std::string& prefix) {
    std::string path = Folder() + "/" + prefix + "XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        m_error = "cannot create " + path + ": " + std::strerror(errno);
        return;
    }
    ::close(fd);
    m_path = std::move(path);
}

TemporaryFile::~TemporaryFile() {
    if (m_path.empty()) return;
    if (m_path == g_szSignalPath) g_szSignalPath[0] = '\0';
    ::unlink(m_path.c_str());
}

void TemporaryFile::RemoveOnSignal() {
    // The path must fit with its terminating zero: 4095 characters at most.
    if (m_path.empty() || m_path.size() >= sizeof(g_szSignalPath)) return;
    std::memcpy(g_szSignalPath, m_path.c_str(), m_path.size() + 1);
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(nSignal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = RemoveAndStop;
        sigemptyset(&action.sa_mask);
        ::sigaction(nSignal, &action, nullptr);
    }
}

}  // namespace base
