#pragma once

// One export of a project into an H.264 or HEVC movie in an MP4 or MOV file: set-up, the start
// of writing, the frame loop with the audio pass running beside it, and the finish. The movie is
// written to a temporary file beside the target and moved over it only when complete, so a failed
// or cancelled export leaves the previous movie as it was.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Vexelo/Export/Pipeline/ExportAudioTrack.h"
#include "Vexelo/Export/Pipeline/ExportFramePacing.h"
#include "Vexelo/Export/Pipeline/ExportMovieWriter.h"

namespace vexelo {

class ExportCancellationToken;
struct TimelineProject;
struct TimelineExportSettings;

namespace TimelineExporter {

using ExportWriterFactory = std::function<std::unique_ptr<ExportMovieWriter>(
    const std::filesystem::path&, TimelineExportContainer, const ExportVideoSettings&)>;

// What an export takes from its surroundings; the defaults are the real ones.
struct ExportEnvironment {
    ExportClock clock = systemExportClock();
    ExportWriterFactory makeWriter = makeExportMovieWriter;
    ExportMixdown mixdown = processedAudioMixdown();
    // Where the audio pass puts its temporary mix; empty: the system's temporary folder.
    std::filesystem::path temporaryFolder;
    // The encoder's speed preset; empty takes the writer's default.
    std::string encoderPreset;
};

// Throws TimelineExportError, or the media, mixdown and file errors unchanged. Progress runs
// 0 … 0.85 over the frames and on to 1 over what remains of the audio pass and the finish; it
// is called on the calling thread. The token is polled before every frame, while waiting for
// the writer, and in the audio pass; a cancel before the movie is complete is a cancel. An
// audio pass that fails ends the export at its next frame with the pass's error.
void exportMovie(const TimelineProject& project, const TimelineExportSettings& settings,
                 const std::filesystem::path& outputURL,
                 const ExportCancellationToken* cancellationToken = nullptr,
                 const ExportProgress& onProgress = {}, const ExportEnvironment& environment = {});

}  // namespace TimelineExporter

}  // namespace vexelo
