#pragma once

// The capture engine's failures, each with the text the recording window shows.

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
        // Refusals and failures a recording must not hide.
        alreadyRecording,
        alreadyStopping,
        invalidFrameRate,
        streamFailed,
        writerFailed,
        noFramesRecorded,
        webcamFinishTimedOut,
    };

    static CaptureError writerStartFailed(const std::string& reason);
    static CaptureError writerSetupFailed();
    static CaptureError stopCaptureTimedOut();
    static CaptureError writerFinishTimedOut();
    static CaptureError alreadyRecording();
    static CaptureError alreadyStopping();
    static CaptureError invalidFrameRate();
    static CaptureError streamFailed(const std::string& reason);
    static CaptureError writerFailed(const std::string& reason);
    static CaptureError noFramesRecorded();
    static CaptureError webcamFinishTimedOut();

    Case kind() const { return m_case; }
    // The user-facing text.
    std::string errorDescription() const { return what(); }

private:
    CaptureError(Case c, const std::string& text) : std::runtime_error(text), m_case(c) {}
    Case m_case;
};

}  // namespace vexelo
