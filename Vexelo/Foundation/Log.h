#pragma once

// One log category per component, "com.kelvar.<Component>". Messages go to a sink (standard
// error unless replaced); the Qt layers route the same categories through QLoggingCategory.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace vexelo {

enum class LogLevel { debug, info, notice, error, fault };

using LogSink = std::function<void(LogLevel, std::string_view category, std::string_view message)>;

class Logger {
public:
    explicit Logger(std::string_view component);

    const std::string& category() const { return m_category; }

    template <class... A>
    void debug(fmt::format_string<A...> f, A&&... a) const {
        log(LogLevel::debug, f, std::forward<A>(a)...);
    }
    template <class... A>
    void info(fmt::format_string<A...> f, A&&... a) const {
        log(LogLevel::info, f, std::forward<A>(a)...);
    }
    template <class... A>
    void notice(fmt::format_string<A...> f, A&&... a) const {
        log(LogLevel::notice, f, std::forward<A>(a)...);
    }
    template <class... A>
    void error(fmt::format_string<A...> f, A&&... a) const {
        log(LogLevel::error, f, std::forward<A>(a)...);
    }
    template <class... A>
    void fault(fmt::format_string<A...> f, A&&... a) const {
        log(LogLevel::fault, f, std::forward<A>(a)...);
    }

    template <class... A>
    void log(LogLevel level, fmt::format_string<A...> f, A&&... a) const {
        if (!enabled(level)) return;
        write(level, fmt::format(f, std::forward<A>(a)...));
    }

    static bool enabled(LogLevel level);
    // Messages below this level are dropped; VEXELO_LOG=debug|info|notice|error|fault sets it.
    static void setMinimumLevel(LogLevel level);
    // Replaces the sink for every logger; an empty sink restores standard error.
    static void setSink(LogSink sink);

private:
    void write(LogLevel level, const std::string& message) const;

    std::string m_category;
};

std::string_view logLevelName(LogLevel level);

}  // namespace vexelo
