#pragma once
// Key-value settings of the application (remembered account, offline identity
// and coins, sound settings), kept in one file.
//
// Values are strings; the typed getters parse them and fall back to the default
// when a key is missing or does not parse. Set* changes memory only; Flush
// writes the whole store atomically (a temporary file of its own in the same
// folder, fsync, rename, under a lock on the folder), so the file is either the
// old or the new content, never half of one, even when processes save at once.
//
// A missing or empty file is an empty store. A corrupt file also reads as
// empty, but it is never lost silently: it is moved beside the store as
// "<path>.corrupt" (then ".corrupt.2", ".corrupt.3", ... : an older copy is
// never overwritten), and LoadStatus() reports it. A path that is not a regular
// file (a folder, a device), or a file that cannot be read, is left untouched
// and never written.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace base {

class SettingsStore {
public:
    enum class LoadStatus { kNotLoaded, kLoaded, kMissing, kEmpty, kCorrupt, kUnreadable };

    // Reads the file at once.
    explicit SettingsStore(std::string path);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The process-wide store. Its file is $ZEVAD_SETTINGS_FILE, or
    // "zevad-settings.txt" in the working directory, unless SetSharedPath
    // chose another one.
    static SettingsStore& Shared();
    // Points the process-wide store at another file and reads it (unsaved
    // changes of the previous file are flushed first).
    static void SetSharedPath(const std::string& path);

    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    int64_t GetInt(const std::string& key, int64_t fallback = 0) const;
    bool GetBool(const std::string& key, bool fallback = false) const;
    double GetDouble(const std::string& key, double fallback = 0.0) const;

    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int64_t value);
    void SetBool(const std::string& key, bool value);
    void SetDouble(const std::string& key, double value);

    bool Has(const std::string& key) const;
    void Remove(const std::string& key);
    void Clear();

    // Writes the store to its file when it changed; true when the file holds
    // the current values. A failed write keeps the changes for the next flush
    // and LastError() says why.
    bool Flush();
    std::string LastError() const;

    // "" when a store can be kept at the path: its folder exists and the path
    // is not something other than a file. Otherwise why not, for a message.
    static std::string CheckPath(const std::string& path);

    // Re-reads the file, dropping unsaved changes.
    LoadStatus Reload();

    const std::string& Path() const { return m_path; }
    LoadStatus GetLoadStatus() const;
    bool IsDirty() const;

private:
    LoadStatus LoadLocked();
    bool WriteLocked();

    mutable std::mutex m_mutex;
    std::string m_path;
    std::map<std::string, std::string> m_values;
    LoadStatus m_loadStatus = LoadStatus::kNotLoaded;
    std::string m_lastError;
    bool m_dirty = false;
    bool m_synced = false;  // the file holds the values in memory
};

}  // namespace base
