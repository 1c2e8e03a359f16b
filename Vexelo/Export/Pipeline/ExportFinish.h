#pragma once

// The last stage of an export: the audio pass (or a last cancellation check), finishing the
// file, the summary line and progress 1.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "Vexelo/Export/Pipeline/ExportFramePacing.h"

namespace vexelo {

class ExportCancellationToken;
class ExportMovieWriter;

struct ExportFinishing {
    ExportMovieWriter* writer = nullptr;
    // The file the writer writes; removed when the export is cancelled.
    std::filesystem::path movieFile;
    const ExportCancellationToken* token = nullptr;
    ExportProgress progress;
    std::int64_t frameCount = 1;
    ExportFrameTiming timing;
    // Wall-clock seconds at the start of the export (ExportClock::now).
    double startTime = 0;
    // The audio pass; empty when the movie has no audio input.
    std::function<void()> audioPass;
    // Runs after the file is complete and before progress 1 (the move into place).
    std::function<void()> completeMovie;
};

// "Export summary frames=… avgFrameMs=….2f slowFrames=… totalMs=….2f".
std::string exportSummaryLine(std::int64_t frames, double averageFrameMilliseconds,
                              std::int64_t slowFrames, double totalMilliseconds);

// Throws TimelineExportError (cancelled, writerFailed) or the audio pass's error unchanged.
void finishExport(const ExportFinishing& finishing, const ExportClock& clock);

}  // namespace vexelo
