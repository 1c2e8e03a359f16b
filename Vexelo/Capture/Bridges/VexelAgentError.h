#pragma once

// The agent layer's error as editor automation raises it: the case and the message the agent
// reads.

#include <stdexcept>
#include <string>

namespace vexelo {

class VexelAgentError : public std::runtime_error {
public:
    enum class Case { invalidRequest };

    static VexelAgentError invalidRequest(const std::string& message) {
        return VexelAgentError(Case::invalidRequest, message);
    }

    Case kind() const { return m_case; }
    std::string message() const { return what(); }

private:
    VexelAgentError(Case c, const std::string& message) : std::runtime_error(message), m_case(c) {}

    Case m_case;
};

}  // namespace vexelo
