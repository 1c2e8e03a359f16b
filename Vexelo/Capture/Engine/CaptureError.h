#pragma once

// The capture engine's errors, each with the text people see.

#include <stdexcept>
#include <string>

namespace vexelo {

class CaptureError : public std::runtime_error {
public:
    enum class Case {
        writerStartFailed,
        writerSetupFailed,
        stopCaptureTimedOut,
        writerFinishTimedOut,
        // A movie that could not be completed: no frames, a failed encoder or file.
        writerFinishFailed,
    };

    static CaptureError writerStartFailed(std::string description);
    static CaptureError writerSetupFailed();
    static CaptureError stopCaptureTimedOut();
    static CaptureError writerFinishTimedOut();
    static CaptureError writerFinishFailed(std::string reason);

    Case kind() const { return m_case; }
    // The description or reason a case carries; empty for the others.
    const std::string& payload() const { return m_payload; }

private:
    CaptureError(Case kind, std::string payload, const std::string& text);
    Case m_case;
    std::string m_payload;
};

}  // namespace vexelo
