#pragma once
// The process log. Lines go to stderr (or to a sink that tests install);
// nothing in the product depends on what is logged.

#include <functional>
#include <string>

namespace base {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    // printf-style line at the given level; dropped below the minimum level.
    static void Write(LogLevel level, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    static void Debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Info(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Writes the line only the first time this key is seen in the process
    // (a missing picture is reported once, not every frame). True when written.
    static bool Once(const std::string& key, LogLevel level, const std::string& line);
    static void ForgetOnce();

    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // Replaces the stderr writer; an empty sink restores it.
    static void SetSink(Sink sink);
};

}  // namespace base
