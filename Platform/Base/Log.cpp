/*
 * Formats log lines, filters them by level and hands them to the installed sink or to stderr. The
 * printf-style methods pass through EmitV into Emit, while Once goes to Emit directly after
 * checking its key. One mutex guards the level, the sink and the remembered keys, and it also
 * keeps lines from different threads apart.
 */
#include "Base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace base {
namespace {

std::mutex g_mutex;
LogLevel g_level = LogLevel::Info;
Log::Sink g_sink;
std::set<std::string> g_onceKeys;

const char* LevelName(const LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
        case LogLevel::Off:
            break;
    }
    return "";
}

// The sink is called with g_mutex held, so it must not call back into Log. Off is the highest
// level: as the minimum it drops the other four, and a line sent at Off is dropped too.
void Emit(const LogLevel level, const std::string& line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (level < g_level || level == LogLevel::Off) return;
    if (g_sink) {
        g_sink(level, line);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
}

void EmitV(const LogLevel level, const char* format, va_list args) {
    // vsnprintf cuts longer lines to 1023 characters plus the closing NUL.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    Emit(level, buffer);
}

}  // namespace

void Log::Write(const LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    EmitV(level, format, args);
    va_end(args);
}

// Each method needs its own va_start and va_end, because C++ cannot pass on a bare "..." argument
// list; EmitV therefore takes a va_list.
#define ZEVAD_LOG_AT(name, level)             \
    void Log::name(const char* format, ...) { \
        va_list args;                         \
        va_start(args, format);               \
        EmitV(level, format, args);           \
        va_end(args);                         \
    }
ZEVAD_LOG_AT(Debug, LogLevel::Debug)
ZEVAD_LOG_AT(Info, LogLevel::Info)
ZEVAD_LOG_AT(Warn, LogLevel::Warn)
ZEVAD_LOG_AT(Error, LogLevel::Error)
#undef ZEVAD_LOG_AT

bool Log::Once(const std::string& key, const LogLevel level, const std::string& line) {
    {
        // The lock must end with this block, since Emit takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_onceKeys.insert(key).second) return false;
    }
    Emit(level, line);
    return true;
}

void Log::ForgetOnce() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_onceKeys.clear();
}

void Log::SetLevel(const LogLevel level) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_level = level;
}

LogLevel Log::Level() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_level;
}

void Log::SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

}  // namespace base
