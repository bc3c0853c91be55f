#pragma once
// The log line of the engine services. Goes to stderr unless a sink is set
// (tests set one to see what was logged). Safe from any thread.

#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace engine {

using LogSink = std::function<void(const std::string& line)>;

// Replaces the sink; an empty sink restores stderr. Returns the previous sink.
LogSink SetServiceLogSink(LogSink sink);
void ServiceLog(const std::string& line);

// Logs a line only the first time its key is seen (a missing picture, a missing
// sound file), so a screen that asks every frame does not flood the log.
class OnceLog {
public:
    // True when the line was logged now, false when the key was seen before.
    bool log(const std::string& key, const std::string& line);
    void forget();

private:
    std::mutex m_mutex;
    std::set<std::string> m_seen;
};

}  // namespace engine
