/*
 * Puts a sink into the shared Logger for the lifetime of one object and keeps each line as its
 * level and "category text". The sink holds this, so the object has to stay where it was built.
 */
#pragma once

// Collects what the helper logs while a test runs, every level included.

#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/Log.h"

namespace vexelo::test {

class WindowHelperLogCapture {
public:
    WindowHelperLogCapture() {
        Logger::setMinimumLevel(LogLevel::debug);
        Logger::setSink([this](LogLevel level, std::string_view category, std::string_view text) {
            lines.push_back({level, std::string(category) + " " + std::string(text)});
        });
    }
    ~WindowHelperLogCapture() {
        // The sink goes before lines is destroyed. The level is set to notice, whatever it was
        // before.
        Logger::setSink({});
        Logger::setMinimumLevel(LogLevel::notice);
    }

    // Counts lines, not occurrences: a line holding the part twice counts once.
    int countContaining(std::string_view part) const {
        int n = 0;
        for (const auto& [level, text] : lines)
            if (text.find(part) != std::string::npos) ++n;
        return n;
    }

    std::vector<std::pair<LogLevel, std::string>> lines;
};

}  // namespace vexelo::test
