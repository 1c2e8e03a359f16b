#pragma once

// The runtime manager's failure: a sentence shown to the user as it stands.

#include <stdexcept>
#include <string>

namespace vexelo {

class BrowserAutomationRuntimeError : public std::runtime_error {
public:
    explicit BrowserAutomationRuntimeError(const std::string& message)
        : std::runtime_error(message.empty() ? "Browser Automation failed." : message) {}
};

}  // namespace vexelo
