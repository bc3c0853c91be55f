#pragma once
// Resource files and the writable folder. A resource name ("Game/sprGameCard.plist")
// is resolved through the search paths in order; the first folder that holds it wins.
// Names that climb out of a folder ("../x") are refused.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace base {

class FileUtils {
public:
    // Largest file a whole-file read accepts unless told otherwise.
    static constexpr size_t kDefaultMaxRead = 64u * 1024u * 1024u;

    // Search folders, each kept with a trailing '/'. An empty list means the
    // current directory only.
    static void SetSearchPaths(const std::vector<std::string>& paths);
    static void AddSearchPath(const std::string& path, bool front = false);
    static std::vector<std::string> SearchPaths();

    // The folder where the application may write (created on demand).
    // Defaults to $ZEVAD_WRITABLE, else $HOME/.zevad/, else /tmp/zevad/.
    static void SetWritablePath(const std::string& path);
    static std::string WritablePath();

    // The full path of a resource, or "" when no search folder holds it.
    // An absolute name is returned as it is when the file exists.
    static std::string FullPath(const std::string& name);
    static bool Exists(const std::string& name);

    // Whole-file reads of a resource name (resolved as above). False when the
    // file is missing, unreadable or larger than maxBytes; out is then empty.
    static bool ReadText(const std::string& name, std::string& out,
                         size_t maxBytes = kDefaultMaxRead);
    static bool ReadBytes(const std::string& name, std::vector<uint8_t>& out,
                          size_t maxBytes = kDefaultMaxRead);

    // Writes a whole file at a path (absolute, or relative to the writable
    // folder), creating its folders. False on any failure.
    static bool WriteText(const std::string& path, const std::string& data);

    // True for names that are empty, hold a NUL or a ".." segment.
    static bool IsUnsafeName(const std::string& name);
    static bool IsAbsolute(const std::string& name) { return !name.empty() && name[0] == '/'; }
};

}  // namespace base
