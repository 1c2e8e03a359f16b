#pragma once

// The capture engine's failures, each with the text the recording window shows.

#include <optional>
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
        // Refusals and failures a recording must not hide.
        alreadyRecording,
        alreadyStopping,
        invalidFrameRate,
        streamFailed,
        noFramesRecorded,
        webcamFinishTimedOut,
        // The take's package folder was removed while it recorded.
        packageRemoved,
    };

    static CaptureError writerStartFailed(std::string description);
    static CaptureError writerSetupFailed();
    static CaptureError stopCaptureTimedOut();
    static CaptureError writerFinishTimedOut();
    // A finish cut off with what the writer had written kept as a take of `keptSeconds`.
    static CaptureError writerFinishTimedOut(std::optional<double> keptSeconds);
    static CaptureError writerFinishFailed(std::string reason);
    static CaptureError alreadyRecording();
    static CaptureError alreadyStopping();
    static CaptureError invalidFrameRate();
    static CaptureError streamFailed(std::string reason);
    static CaptureError noFramesRecorded();
    static CaptureError webcamFinishTimedOut();
    static CaptureError packageRemoved(std::string packagePath);

    Case kind() const { return m_case; }
    // The description or reason a case carries; empty for the others.
    const std::string& payload() const { return m_payload; }
    // A cut-off finish's kept take: its length in seconds; none for the others, or when it is
    // not known.
    std::optional<double> keptSeconds() const { return m_keptSeconds; }
    // The user-facing text.
    std::string errorDescription() const { return what(); }

private:
    CaptureError(Case kind, std::string payload, const std::string& text);
    Case m_case;
    std::string m_payload;
    std::optional<double> m_keptSeconds;
};

}  // namespace vexelo
