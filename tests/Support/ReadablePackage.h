#pragma once

// A package that opens: a one-second movie and its sidecar.

#include <filesystem>

#include "TestMedia.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"

namespace vexelo::test {

// False when ffmpeg made no movie.
inline bool makeReadablePackage(const std::filesystem::path& package) {
    std::filesystem::create_directories(package);
    if (!testmedia::makeMovie(package / "recording.mov", 1, false, 64, 48)) return false;
    RecordingTelemetrySidecar s;
    s.createdAt = "2026-12-30T10:00:00.000Z";
    s.sessionID = Uuid::random();
    s.recordingFileName = "recording.mov";
    s.recordingRelativePath = "./recording.mov";
    s.frameRate = 10;
    s.recordingDuration = 1;
    s.captureSize = {64, 48};
    s.captureSourceType = "display";
    s.tracks = recordingTimelineTracks(s, RecordingTrackFacts{});
    s.write(package / "session.vexelo.json");
    return true;
}

}  // namespace vexelo::test
