/*
 * Closes an export step by step, each step running only if those before it did not throw. An error
 * from the audio pass, the writer or completeMovie therefore keeps both the summary and progress 1
 * from being reported.
 */
#include "Vexelo/Export/Pipeline/ExportFinish.h"

#include <fmt/format.h>

#include "Vexelo/Export/Pipeline/ExportMovieWriter.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"

namespace vexelo {

std::string exportSummaryLine(std::int64_t frames, double averageFrameMilliseconds,
                              std::int64_t slowFrames, double totalMilliseconds) {
    return fmt::format("Export summary frames={} avgFrameMs={:.2f} slowFrames={} totalMs={:.2f}",
                       frames, averageFrameMilliseconds, slowFrames, totalMilliseconds);
}

void finishExport(const ExportFinishing& f, const ExportClock& clock) {
    // The writer must be set; the token, progress, audioPass and completeMovie may each be empty.
    ExportMovieWriter& writer = *f.writer;
    if (f.audioPass) {
        try {
            f.audioPass();
        } catch (const TimelineExportError& error) {
            // Only a cancel goes through cancelExportWriting here; other errors pass on with the
            // writer untouched.
            if (error.kind() == TimelineExportError::Kind::cancelled)
                cancelExportWriting(writer, f.movieFile);
            throw;
        }
    } else if (f.token && f.token->isCancelled()) {
        cancelExportWriting(writer, f.movieFile);
    }

    const auto writerFailed = [&] {
        return TimelineExportError::writerFailed(writer.errorDescription().value_or("unknown"));
    };
    switch (writer.status()) {
        case ExportWriterStatus::writing:
            writer.finishWriting();
            // The status is read again because finishWriting itself can end in failure.
            if (writer.status() == ExportWriterStatus::failed) throw writerFailed();
            break;
        case ExportWriterStatus::failed:
            throw writerFailed();
        default:
            break;
    }
    if (f.completeMovie) f.completeMovie();

    const double averageMs = f.timing.averageFrameMilliseconds(f.frameCount);
    // The clock counts seconds: 12.5 s since startTime is logged as 12500.00.
    const double totalMs = (clock.now() - f.startTime) * 1000;
    static const Logger log("ExportPerformance");
    log.info("{}", exportSummaryLine(f.frameCount, averageMs, f.timing.slowFrameCount, totalMs));
    if (f.progress) f.progress(1.0);
}

}  // namespace vexelo
