#pragma once

// The movie's sound: the project's processed mix rendered into a temporary WAV file, read back
// as 16-bit samples and appended to the writer's audio input, with progress 0.85 … 0.99.

#include <filesystem>

#include "Vexelo/Export/Pipeline/ExportFramePacing.h"

namespace vexelo {

class ExportCancellationToken;
class ExportMovieWriter;
struct TimelineProject;

namespace TimelineExporter {

// How the pass renders the mix; the real one is AudioProcessor::renderMixdown.
using ExportMixdown =
    std::function<void(const TimelineProject&, const std::filesystem::path& source,
                       const std::filesystem::path& destination, const ExportCancellationToken*,
                       const ExportProgress&)>;
ExportMixdown processedAudioMixdown();

// Renders the mix of `project` (whose recording is `sourceAsset`) into "kelvar-audio-<UUID>.wav"
// in `temporaryFolder`, appends it to the writer's audio input and marks that input finished.
// The temporary file is removed on every exit. Throws TimelineExportError (cancelled,
// readerFailed, failedToCreateReader, writerFailed) or the mixdown's error unchanged.
void writeAudioTrack(const TimelineProject& project, const std::filesystem::path& sourceAsset,
                     ExportMovieWriter& writer, const ExportCancellationToken* token,
                     const ExportProgress& progress, const std::filesystem::path& temporaryFolder,
                     const ExportMixdown& mixdown, const ExportClock& clock);

}  // namespace TimelineExporter

}  // namespace vexelo
