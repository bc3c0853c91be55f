/*
 * Keeps string settings in a map and mirrors them in one text file, which has a header line, one
 * escaped key and value per line, and a closing line with the entry count. Loading fills the map
 * only after the whole file has parsed, and saving builds the whole text again and swaps it in by
 * rename. The load status decides whether a later save is allowed, while m_dirty and m_synced
 * decide whether one is needed. The methods ending in Locked expect the caller to hold m_mutex,
 * which is not recursive, so they must not call the public methods that lock it.
 */
#include "Base/SettingsStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace base {
namespace {

// Parse compares the first line with this text exactly, so changing it makes existing files count
// as damaged.
constexpr const char* kHeader = "zevad-settings 1";
constexpr const char* kEndPrefix = "end ";
constexpr const char* kDefaultFile = "zevad-settings.txt";

// A raw tab separates key from value and a raw newline ends an entry, so neither may appear inside
// the text. The backslash is doubled so that Unescape can tell a real one from the start of an
// escape.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reverses Escape. An unknown escape or a lone backslash at the end gives false, and out may then
// hold the part already decoded.
bool Unescape(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}

// Parses the whole file; false when it is not a complete store.
bool Parse(const std::string& content, std::map<std::string, std::string>& values) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        const size_t end = content.find('\n', start);
        // A last line without its newline is a sign of a file cut short, so the whole content is
        // refused.
        if (end == std::string::npos) return false;  // every line ends with a newline
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 2 || lines.front() != kHeader) return false;
    const std::string& last = lines.back();
    if (last.rfind(kEndPrefix, 0) != 0) return false;
    size_t count = 0;
    // Skips the four characters of kEndPrefix; the two must change together.
    const char* const first = last.data() + 4;
    const char* const stop = last.data() + last.size();
    const auto [ptr, ec] = std::from_chars(first, stop, count);
    // The number must fill the rest of the line and match the entries between header and end line.
    // A file with two entries has four lines, and 4 - 2 = 2 must equal the count in "end 2".
    if (ec != std::errc() || ptr != stop || count != lines.size() - 2) return false;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        // The first raw tab is the separator, because Escape leaves none inside a key.
        const size_t tab = lines[i].find('\t');
        if (tab == std::string::npos) return false;
        std::string key, value;
        if (!Unescape(lines[i].substr(0, tab), key) || !Unescape(lines[i].substr(tab + 1), value))
            return false;
        // If a key appears twice, the later line wins.
        values[key] = value;
    }
    return true;
}

// write may accept only part of the data, so the loop goes on from the byte after the last one
// taken. A signal that interrupts the call just repeats it; on other errors errno is left for the
// caller to report.
bool WriteAll(const int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Gives "a" for "a/b.txt", "/" for "/b.txt" and "." for a bare "b.txt", so the result can always
// be opened as a folder name.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string Reason(const char* what, const std::string& path, const int error) {
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

// Moves a damaged file to the first free "<path>.corrupt[.N]" name without replacing any
// older copy. False when no copy could be made (the file then stays where it is).
bool KeepCorruptCopy(const std::string& path) {
    constexpr int kMaxCopies = 1000;
    for (int n = 1; n <= kMaxCopies; ++n) {
        const std::string kept = path + ".corrupt" + (n == 1 ? "" : "." + std::to_string(n));
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        // The name is taken by an older copy, so the next number is tried.
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A file system without the no-replace rename: a new link never replaces either.
        if (::link(path.c_str(), kept.c_str()) == 0) return ::unlink(path.c_str()) == 0;
        if (errno != EEXIST) return false;
    }
    return false;
}

// The folder of a store, open and locked for one save; closed (and unlocked) on destruction.
class FolderLock {
public:
    // Waits until no other holder has the lock. flock is advisory: it orders only those writers
    // that also lock the folder. When opening or locking fails, Held() is false and Error() holds
    // the errno.
    explicit FolderLock(const std::string& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may change errno.
            m_error = errno;
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
    ~FolderLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return m_fd >= 0; }
    int Error() const { return m_error; }
    // Syncing the folder asks for the renamed entry itself to reach the disk, which syncing the
    // file's content does not cover.
    void Sync() const {
        if (m_fd >= 0) ::fsync(m_fd);
    }

private:
    int m_fd;
    int m_error = 0;
};

// A variable that is set but empty counts as unset.
std::string DefaultSharedPath() {
    const char* const env = std::getenv("ZEVAD_SETTINGS_FILE");
    return env != nullptr && env[0] != '\0' ? std::string(env) : std::string(kDefaultFile);
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : m_path(std::move(path)) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_loadStatus = LoadLocked();
}

// The static is built once, on the first call, also when threads race; the environment variable is
// read at that moment only.
SettingsStore& SettingsStore::Shared() {
    static SettingsStore shared(DefaultSharedPath());
    return shared;
}

void SettingsStore::SetSharedPath(const std::string& path) {
    SettingsStore& shared = Shared();
    const std::lock_guard<std::mutex> lock(shared.m_mutex);
    // Must come before m_path changes, or the old values would go to the new file. WriteLocked is
    // used because Flush would lock the mutex a second time.
    if (shared.m_dirty) shared.WriteLocked();
    shared.m_path = path;
    shared.m_loadStatus = shared.LoadLocked();
}

// The caller holds m_mutex. State is reset first, so each result other than kLoaded leaves an
// empty store with m_synced false. The caller stores the returned status in m_loadStatus, which
// WriteLocked relies on.
SettingsStore::LoadStatus SettingsStore::LoadLocked() {
    m_values.clear();
    m_dirty = false;
    m_synced = false;
    m_lastError.clear();
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0) {
        if (errno == ENOENT) return LoadStatus::kMissing;
        m_lastError = Reason("cannot look at", m_path, errno);
        return LoadStatus::kUnreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        m_lastError = m_path + " is not a regular file";
        return LoadStatus::kUnreadable;
    }
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        m_lastError = Reason("cannot read", m_path, errno);
        return LoadStatus::kUnreadable;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        m_lastError = "cannot read " + m_path;
        return LoadStatus::kUnreadable;
    }
    const std::string content = buffer.str();
    // Checked before Parse, which would refuse empty content for lack of a header and cause the
    // file to be moved aside as damaged.
    if (content.empty()) return LoadStatus::kEmpty;
    // Parse may fail after some entries, so it fills a local map and m_values never holds half a
    // file.
    std::map<std::string, std::string> values;
    if (!Parse(content, values)) {
        // Keep the damaged file for inspection; the store starts empty. Without a copy the
        // file is not replaced either.
        if (!KeepCorruptCopy(m_path)) {
            m_lastError = Reason("cannot keep a copy of the damaged", m_path, errno);
            return LoadStatus::kUnreadable;
        }
        return LoadStatus::kCorrupt;
    }
    m_values = std::move(values);
    m_synced = true;
    return LoadStatus::kLoaded;
}

// The caller holds m_mutex. On failure m_dirty and m_synced keep their values, so the next Flush
// tries again.
bool SettingsStore::WriteLocked() {
    // A file that exists but could not be read is not replaced by what we have.
    if (m_loadStatus == LoadStatus::kUnreadable) {
        // The message from the failed load is kept, as it names the actual cause.
        if (m_lastError.empty()) m_lastError = "cannot read " + m_path;
        return false;
    }
    std::string data = std::string(kHeader) + "\n";
    // The map is sorted by key, so equal values give an identical file. A single entry sound =
    // true becomes the header, "sound", a tab and "true", then "end 1".
    for (const auto& [key, value] : m_values) data += Escape(key) + "\t" + Escape(value) + "\n";
    data += kEndPrefix + std::to_string(m_values.size()) + "\n";

    // One save at a time in the folder, each through a temporary file of its own.
    const FolderLock lock(FolderOf(m_path));
    if (!lock.Held()) {
        m_lastError = Reason("cannot open the folder of", m_path, lock.Error());
        return false;
    }
    // mkostemp replaces the six X characters in place, so temp afterwards holds the real name for
    // the rename or unlink. Being in the same folder keeps the rename within one file system.
    std::string temp = m_path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        m_lastError = Reason("cannot create a file beside", m_path, errno);
        return false;
    }
    // The store holds the account's password digest: the owner's only. A file
    // that exists keeps its owner bits and loses any others.
    struct stat st {};
    // Keeps the owner bits and makes sure of read and write: 0644 becomes 0600, and 0755 becomes
    // 0700. With no file to copy from, the 0600 that mkostemp sets remains.
    if (::stat(m_path.c_str(), &st) == 0) ::fchmod(fd, (st.st_mode & 0700) | 0600);
    bool written = WriteAll(fd, data);
    // Taken at once because later calls may change errno. The steps below replace it only while
    // written is still true, so the first failure is the one reported.
    int error = errno;
    // The content must be on disk before the rename; otherwise a crash could leave the final name
    // pointing at incomplete data.
    if (written && ::fsync(fd) != 0) {
        written = false;
        error = errno;
    }
    // close runs even after a failed write so that the descriptor is released, but its error
    // counts only if all went well before.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    // Replaces the old file in one step, so a reader opening the path finds either the old content
    // or the new.
    if (written && std::rename(temp.c_str(), m_path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        m_lastError = Reason("cannot save", m_path, error);
        return false;
    }
    // Must follow the rename, since that is the folder change to be synced.
    lock.Sync();
    m_lastError.clear();
    m_dirty = false;
    m_synced = true;
    return true;
}

// Looks without creating or opening anything, and an empty result means no objection. It checks
// existence and kind, not permission to write.
std::string SettingsStore::CheckPath(const std::string& path) {
    if (path.empty()) return "no file named";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        return S_ISREG(st.st_mode) ? "" : path + " is not a regular file";
    }
    // ENOENT is also what stat gives when the parent folder is missing, so the folder is looked at
    // next to tell the two cases apart.
    if (errno != ENOENT) return Reason("cannot look at", path, errno);
    const std::string folder = FolderOf(path);
    if (::stat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT) return "folder " + folder + " does not exist";
        return Reason("cannot look at", folder, errno);
    }
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    return "";
}

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

// GetString does the locking, so this method must not hold m_mutex itself. The whole text must be
// a number in range: "12" gives 12, while "12x", "+5", an empty value or one too large for int64_t
// gives the fallback.
int64_t SettingsStore::GetInt(const std::string& key, const int64_t fallback) const {
    const std::string text = GetString(key);
    int64_t value = 0;
    const char* const stop = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), stop, value);
    return text.empty() || ec != std::errc() || ptr != stop ? fallback : value;
}

// Matches the exact spellings only, so "True" or "yes" gives the fallback.
bool SettingsStore::GetBool(const std::string& key, const bool fallback) const {
    const std::string text = GetString(key);
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return fallback;
}

// Follows the same whole-text rule as GetInt. from_chars ignores the locale, so the decimal
// separator is a point everywhere.
double SettingsStore::GetDouble(const std::string& key, const double fallback) const {
    const std::string text = GetString(key);
    double value = 0;
    const char* const stop = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), stop, value);
    return text.empty() || ec != std::errc() || ptr != stop ? fallback : value;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_values.find(key);
    // Setting an equal value leaves the store clean and spares the next Flush a write.
    if (it != m_values.end() && it->second == value) return;
    m_values[key] = value;
    m_dirty = true;
}

void SettingsStore::SetInt(const std::string& key, const int64_t value) {
    SetString(key, std::to_string(value));
}

void SettingsStore::SetBool(const std::string& key, const bool value) {
    SetString(key, value ? "true" : "false");
}

// Without a precision, to_chars writes the shortest text that reads back as the same double, such
// as "0.1", again whatever the locale.
void SettingsStore::SetDouble(const std::string& key, const double value) {
    char buffer[64];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    SetString(key, ec == std::errc() ? std::string(buffer, ptr) : std::string("0"));
}

// Also true for a key stored with an empty value, which GetString with its default fallback cannot
// tell from a missing key.
bool SettingsStore::Has(const std::string& key) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_values.count(key) != 0;
}

void SettingsStore::Remove(const std::string& key) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Removing a key that is not there changes nothing and does not mark the store dirty.
    if (m_values.erase(key) != 0) m_dirty = true;
}

void SettingsStore::Clear() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Must be tested before the map is emptied; clearing an empty store is not a change.
    if (!m_values.empty()) m_dirty = true;
    m_values.clear();
}

bool SettingsStore::Flush() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Being clean is not enough: after loading a missing, empty or damaged file nothing is dirty,
    // yet the file does not hold the store. m_synced is then false, and Flush writes a valid file
    // even with no entries.
    if (!m_dirty && m_synced) return true;
    return WriteLocked();
}

std::string SettingsStore::LastError() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

SettingsStore::LoadStatus SettingsStore::Reload() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The new status replaces the old one, so a store that was barred from saving as unreadable
    // can save again once its file loads.
    m_loadStatus = LoadLocked();
    return m_loadStatus;
}

SettingsStore::LoadStatus SettingsStore::GetLoadStatus() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_loadStatus;
}

bool SettingsStore::IsDirty() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_dirty;
}

}  // namespace base
