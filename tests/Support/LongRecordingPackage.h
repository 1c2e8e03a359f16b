#pragma once

// A package whose sidecar holds 2,000,000 pointer samples (about nine hours at 60 a second)
// beside a short movie: reading it takes seconds, as a long take's does.

#include <filesystem>

#include "TestMedia.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"

namespace vexelo::testmedia {

inline constexpr int longRecordingPointerSamples = 2'000'000;

// Made once for the program; empty when ffmpeg made no movie.
inline const std::filesystem::path& longRecordingPackage() {
    static TemporaryFolder folder;
    static const std::filesystem::path package = [] {
        const std::filesystem::path made = folder / "Long.vexelo";
        std::filesystem::create_directories(made);
        if (!makeMovie(made / "recording.mov", 2, false, 64, 48)) return std::filesystem::path();
        RecordingTelemetrySidecar s;
        s.createdAt = "2026-12-30T10:00:00.000Z";
        s.sessionID = Uuid::random();
        s.recordingFileName = "recording.mov";
        s.recordingRelativePath = "./recording.mov";
        s.frameRate = 60;
        s.recordingDuration = longRecordingPointerSamples / 60.0;
        s.captureSize = {64, 48};
        s.captureSourceType = "display";
        s.cursorCaptureMode = CursorCaptureMode::syntheticOverlay;
        s.cursorEnabled = true;
        s.cursorSamples.reserve(longRecordingPointerSamples);
        for (int i = 0; i < longRecordingPointerSamples; ++i)
            s.cursorSamples.push_back(
                {i / 60.0, {0.1 + 0.8 * (i % 97) / 97.0, 0.5}, 1.0, std::nullopt});
        s.tracks = recordingTimelineTracks(s, RecordingTrackFacts{});
        s.write(made / "session.vexelo.json");
        return made;
    }();
    return package;
}

}  // namespace vexelo::testmedia
