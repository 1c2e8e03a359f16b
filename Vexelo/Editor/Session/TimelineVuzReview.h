#pragma once

// The voice-over recorder's step and the take the user is listening to before keeping it; the
// preview's players play that take in place of the timeline's voice-over and camera clips.

#include <filesystem>
#include <optional>
#include <string>

#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

struct TimelineVuzPhase {
    enum class Kind { idle, setup, countdown, starting, recording, review };
    Kind kind = Kind::idle;
    // Seconds left while counting down.
    int countdown = 0;

    bool isReview() const { return kind == Kind::review; }
    bool operator==(const TimelineVuzPhase&) const = default;
};

struct TimelineVuzReviewTake {
    // The recorded movie, and its path in the package.
    std::filesystem::path url;
    std::string mediaRelativePath;
    // Where it sits on the timeline, and from where in the movie it plays.
    double start = 0;
    double duration = 0;
    bool includesWebcam = false;
    double sourceStart = 0;
    Uuid audioClipID;
    std::optional<Uuid> webcamClipID;

    bool operator==(const TimelineVuzReviewTake&) const = default;
};

}  // namespace vexelo
