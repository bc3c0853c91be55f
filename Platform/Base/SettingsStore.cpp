#include "Base/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace base {
namespace {

constexpr const char* kHeader = "zevad-settings 1";
constexpr const char* kEndPrefix = "end ";
constexpr const char* kDefaultFile = "zevad-settings.txt";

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
        if (end == std::string::npos) return false;  // every line ends with a newline
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 2 || lines.front() != kHeader) return false;
    const std::string& last = lines.back();
    if (last.rfind(kEndPrefix, 0) != 0) return false;
    size_t count = 0;
    const char* const first = last.data() + 4;
    const char* const stop = last.data() + last.size();
    const auto [ptr, ec] = std::from_chars(first, stop, count);
    if (ec != std::errc() || ptr != stop || count != lines.size() - 2) return false;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const size_t tab = lines[i].find('\t');
        if (tab == std::string::npos) return false;
        std::string key, value;
        if (!Unescape(lines[i].substr(0, tab), key) || !Unescape(lines[i].substr(tab + 1), value))
            return false;
        values[key] = value;
    }
    return true;
}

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

void SyncDirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir =
        slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string DefaultSharedPath() {
    const char* const env = std::getenv("ZEVAD_SETTINGS_FILE");
    return env != nullptr && env[0] != '\0' ? std::string(env) : std::string(kDefaultFile);
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : m_path(std::move(path)) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_loadStatus = LoadLocked();
}

SettingsStore& SettingsStore::Shared() {
    static SettingsStore shared(DefaultSharedPath());
    return shared;
}

void SettingsStore::SetSharedPath(const std::string& path) {
    SettingsStore& shared = Shared();
    const std::lock_guard<std::mutex> lock(shared.m_mutex);
    if (shared.m_dirty) shared.WriteLocked();
    shared.m_path = path;
    shared.m_loadStatus = shared.LoadLocked();
}

SettingsStore::LoadStatus SettingsStore::LoadLocked() {
    m_values.clear();
    m_dirty = false;
    m_synced = false;
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        struct stat st {};
        return ::stat(m_path.c_str(), &st) == 0 ? LoadStatus::kUnreadable : LoadStatus::kMissing;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return LoadStatus::kUnreadable;
    std::map<std::string, std::string> values;
    if (!Parse(buffer.str(), values)) {
        // Keep the damaged file for inspection; the store starts empty.
        const std::string kept = m_path + ".corrupt";
        std::rename(m_path.c_str(), kept.c_str());
        return LoadStatus::kCorrupt;
    }
    m_values = std::move(values);
    m_synced = true;
    return LoadStatus::kLoaded;
}

bool SettingsStore::WriteLocked() {
    // A file that exists but could not be read is not replaced by what we have.
    if (m_loadStatus == LoadStatus::kUnreadable) return false;
    std::string data = std::string(kHeader) + "\n";
    for (const auto& [key, value] : m_values) data += Escape(key) + "\t" + Escape(value) + "\n";
    data += kEndPrefix + std::to_string(m_values.size()) + "\n";

    const std::string temp = m_path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), m_path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncDirectoryOf(m_path);
    m_dirty = false;
    m_synced = true;
    return true;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

int64_t SettingsStore::GetInt(const std::string& key, const int64_t fallback) const {
    const std::string text = GetString(key);
    int64_t value = 0;
    const char* const stop = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), stop, value);
    return text.empty() || ec != std::errc() || ptr != stop ? fallback : value;
}

bool SettingsStore::GetBool(const std::string& key, const bool fallback) const {
    const std::string text = GetString(key);
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return fallback;
}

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

void SettingsStore::SetDouble(const std::string& key, const double value) {
    char buffer[64];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    SetString(key, ec == std::errc() ? std::string(buffer, ptr) : std::string("0"));
}

bool SettingsStore::Has(const std::string& key) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_values.count(key) != 0;
}

void SettingsStore::Remove(const std::string& key) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_values.erase(key) != 0) m_dirty = true;
}

void SettingsStore::Clear() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_values.empty()) m_dirty = true;
    m_values.clear();
}

bool SettingsStore::Flush() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_dirty && m_synced) return true;
    return WriteLocked();
}

SettingsStore::LoadStatus SettingsStore::Reload() {
    const std::lock_guard<std::mutex> lock(m_mutex);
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
