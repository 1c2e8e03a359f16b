#pragma once

// The agent layer's one error: every rejection the bridge, the edit plans, the recording
// commands and the project operations decide themselves. Its message is all the agent gets.

#include <stdexcept>
#include <string>

namespace vexelo {

class VexelAgentError : public std::runtime_error {
public:
    enum class Case {
        invalidRequest,
        invalidTarget,
        ambiguousTarget,
        projectNotFound,
        exportConflict,
        fileConflict,
    };

    VexelAgentError(Case errorCase, const std::string& message)
        : std::runtime_error(message), m_case(errorCase) {}

    static VexelAgentError invalidRequest(const std::string& message) {
        return {Case::invalidRequest, message};
    }
    static VexelAgentError invalidTarget(const std::string& message) {
        return {Case::invalidTarget, message};
    }
    static VexelAgentError ambiguousTarget(const std::string& message) {
        return {Case::ambiguousTarget, message};
    }
    static VexelAgentError projectNotFound(const std::string& message) {
        return {Case::projectNotFound, message};
    }
    static VexelAgentError exportConflict(const std::string& message) {
        return {Case::exportConflict, message};
    }
    static VexelAgentError fileConflict(const std::string& message) {
        return {Case::fileConflict, message};
    }

    Case kind() const { return m_case; }
    // The message exactly, with nothing added: the text the agent reads.
    std::string errorDescription() const { return what(); }

private:
    Case m_case;
};

}  // namespace vexelo
