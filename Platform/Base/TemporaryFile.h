#pragma once
// A file of the process's own in the temporary folder (a throw-away settings store, say),
// removed when the object goes and, once asked, when the process is stopped by a signal.

#include <string>

namespace base {

class TemporaryFile {
public:
    // Creates "<folder>/<prefix>XXXXXX" (empty, the owner's only) in $TMPDIR when it is set,
    // else in /dev/shm when it is writable (a memory folder: an fsync there costs nothing),
    // else in /tmp. Path() is "" when no file could be made; Error() then says why.
    explicit TemporaryFile(const std::string& prefix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const { return m_path; }
    const std::string& Error() const { return m_error; }

    // Removes the file also when SIGINT, SIGTERM or SIGHUP ends the process (signals that
    // already have a handler keep it). One file per process; the last one asked wins.
    void RemoveOnSignal();

    // The folder new temporary files go to.
    static std::string Folder();

private:
    std::string m_path;
    std::string m_error;
};

}  // namespace base
