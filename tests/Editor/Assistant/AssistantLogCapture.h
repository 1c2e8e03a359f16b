#pragma once

// The lines the assistant logs while one of these lives, each "<level> <message>".

#include <string>
#include <vector>

#include "Vexelo/Foundation/Log.h"

namespace vexelo {

class AssistantLogCapture {
public:
    AssistantLogCapture() {
        Logger::setMinimumLevel(LogLevel::debug);
        Logger::setSink([this](LogLevel level, std::string_view category, std::string_view text) {
            if (category == "com.kelvar.TimelineAssistant")
                lines.push_back(std::string(logLevelName(level)) + " " + std::string(text));
        });
    }
    ~AssistantLogCapture() {
        Logger::setSink({});
        Logger::setMinimumLevel(LogLevel::notice);
    }
    AssistantLogCapture(const AssistantLogCapture&) = delete;
    AssistantLogCapture& operator=(const AssistantLogCapture&) = delete;

    std::vector<std::string> lines;
};

}  // namespace vexelo
