/*
 * Sends log lines to one process-wide sink, or to stderr while none is set. OnceLog filters
 * repeated keys before passing lines on.
 */
#include "Engine/ServiceLog.h"

#include <cstdio>

namespace engine {
namespace {

// Created on first use, so logging works even during static initialisation.
std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& Sink() {
    static LogSink sink;
    return sink;
}

}  // namespace

LogSink SetServiceLogSink(LogSink sink) {
    const std::lock_guard<std::mutex> lock(SinkMutex());
    LogSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

void ServiceLog(const std::string& line) {
    const std::lock_guard<std::mutex> lock(SinkMutex());
    if (Sink()) {
        // Runs under the lock, so a sink must not call ServiceLog or SetServiceLogSink.
        Sink()(line);
    } else {
        std::fprintf(stderr, "[engine] %s\n", line.c_str());
    }
}

bool OnceLog::log(const std::string& key, const std::string& line) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_seen.insert(key).second) return false;
    }
    ServiceLog(line);
    return true;
}

void OnceLog::forget() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_seen.clear();
}

}  // namespace engine
