/*
 * Drops messages below one process-wide level and hands the rest to a shared sink, or to standard
 * error when none is set. The level is atomic, so filtering takes no lock; a mutex guards the
 * sink. These are function-local statics, so loggers work even during static initialization.
 */
#include "Vexelo/Foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace vexelo {

namespace {

// Names match exactly: unset, "DEBUG" or an unknown word all give notice.
LogLevel levelFromEnvironment() {
    const char* v = std::getenv("VEXELO_LOG");
    if (!v) return LogLevel::notice;
    std::string_view s(v);
    for (auto l :
         {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::error, LogLevel::fault})
        if (s == logLevelName(l)) return l;
    return LogLevel::notice;
}

std::atomic<int>& minimumLevel() {
    // The environment is read once, at first use; later changes to it have no effect.
    static std::atomic<int> level{static_cast<int>(levelFromEnvironment())};
    return level;
}

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "debug";
        case LogLevel::info:
            return "info";
        case LogLevel::notice:
            return "notice";
        case LogLevel::error:
            return "error";
        case LogLevel::fault:
            return "fault";
    }
    return "notice";
}

Logger::Logger(std::string_view component) : m_category("com.kelvar." + std::string(component)) {}

bool Logger::enabled(LogLevel level) {
    return static_cast<int>(level) >= minimumLevel().load(std::memory_order_relaxed);
}

void Logger::setMinimumLevel(LogLevel level) {
    minimumLevel() = static_cast<int>(level);
}

void Logger::setSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

void Logger::write(LogLevel level, const std::string& message) const {
    // Held through the sink call, so messages never interleave; a sink must not log or call
    // setSink itself, as the mutex is not recursive.
    std::lock_guard lock(sinkMutex());
    if (currentSink()) {
        currentSink()(level, m_category, message);
        return;
    }
    // The message whole: a NUL from outside input must not end it early.
    std::string line = "[" + m_category + "] " + std::string(logLevelName(level)) + ": ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace vexelo
