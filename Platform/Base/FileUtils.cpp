/*
 * Turns resource names into file paths, reads whole files and writes files under one writable
 * folder. Reads run name check, then folder search, then size check, then load, so a caller's
 * buffer is filled only from a regular file that FullPath accepted. The search folders and the
 * writable folder are process-wide values guarded by one mutex. That mutex is not recursive, so
 * methods copy what they need under it and do their file system work after releasing it.
 */
#include "Base/FileUtils.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace base {
namespace {

std::mutex g_mutex;
std::vector<std::string> g_searchPaths;
std::string g_writable;

// Lets callers join folder and name by plain concatenation. An empty path stays empty, since
// adding a slash would turn it into the root folder.
std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Shared by ReadText and ReadBytes. The size is taken by seeking to the end and compared with
// maxBytes before the resize, so an oversized file costs no allocation. A failed tellg gives -1
// and is refused, while an empty file succeeds with out empty.
template <typename Container>
bool ReadWhole(const std::string& name, Container& out, const size_t maxBytes) {
    out.clear();
    const std::string path = FileUtils::FullPath(name);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > maxBytes) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace

void FileUtils::SetSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_searchPaths.clear();
    for (const auto& p : paths) g_searchPaths.push_back(WithSlash(p));
}

void FileUtils::AddSearchPath(const std::string& path, const bool front) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string p = WithSlash(path);
    // A folder already listed keeps its place, even when front is set. The comparison works
    // because both sides went through WithSlash.
    for (const auto& existing : g_searchPaths)
        if (existing == p) return;
    if (front)
        g_searchPaths.insert(g_searchPaths.begin(), p);
    else
        g_searchPaths.push_back(p);
}

std::vector<std::string> FileUtils::SearchPaths() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_searchPaths;
}

void FileUtils::SetWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_writable = WithSlash(path);
}

std::string FileUtils::WritablePath() {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The default is worked out on first use and then kept, so later environment changes have
        // no effect until the path is set to empty again. With HOME as /home/u the result is
        // /home/u/.zevad/.
        if (g_writable.empty()) {
            if (const char* env = std::getenv("ZEVAD_WRITABLE"); env && *env)
                g_writable = WithSlash(env);
            else if (const char* home = std::getenv("HOME"); home && *home)
                g_writable = WithSlash(home) + ".zevad/";
            else
                g_writable = "/tmp/zevad/";
        }
        path = g_writable;
    }
    std::error_code ec;
    // The error code overload keeps a failed creation from throwing; the path is returned either
    // way, and the failure shows when a file is opened there.
    std::filesystem::create_directories(path, ec);
    return path;
}

bool FileUtils::IsUnsafeName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return true;
    size_t start = 0;
    // Looks at each segment between slashes, so "a/../b" is refused but "a..b" passes. The bound
    // includes name.size() so that a name ending in a slash still has its empty last segment
    // checked, after which start moves past the end.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

std::string FileUtils::FullPath(const std::string& name) {
    if (IsUnsafeName(name)) return "";
    if (IsAbsolute(name)) return IsRegularFile(name) ? name : "";
    // Works on a copy of the list, so the file checks below run without holding the mutex.
    const std::vector<std::string> paths = SearchPaths();
    if (paths.empty()) return IsRegularFile(name) ? name : "";
    for (const auto& folder : paths) {
        const std::string candidate = folder + name;
        if (IsRegularFile(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::Exists(const std::string& name) {
    return !FullPath(name).empty();
}

bool FileUtils::ReadText(const std::string& name, std::string& out, const size_t maxBytes) {
    return ReadWhole(name, out, maxBytes);
}

bool FileUtils::ReadBytes(const std::string& name, std::vector<uint8_t>& out,
                          const size_t maxBytes) {
    return ReadWhole(name, out, maxBytes);
}

bool FileUtils::WriteText(const std::string& path, const std::string& data) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    const std::string full = IsAbsolute(path) ? path : WritablePath() + path;
    std::error_code ec;
    const auto parent = std::filesystem::path(full).parent_path();
    // A failure here is not reported by itself; opening the file below then fails and gives the
    // false result.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

}  // namespace base
