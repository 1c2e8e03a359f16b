/*
 * Runs the writer-facing half of the export's frame loop: wait for room, stamp the start, append,
 * then time and report. waitForFrame has to come before each append, because the start stamp it
 * sets is what the append measures from. Failures and cancellation leave as TimelineExportError,
 * and only cancellation also removes the movie file here. The timing gathered along the way keeps
 * the last frame apart from the running sum.
 */
#include "Vexelo/Export/Pipeline/ExportFramePacing.h"

#include <thread>
#include <utility>

#include "Vexelo/Export/Pipeline/ExportMovieWriter.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"

namespace vexelo {

ExportClock systemExportClock() {
    return ExportClock{[] {
                           return std::chrono::duration<double>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                               .count();
                       },
                       [](std::chrono::nanoseconds pause) { std::this_thread::sleep_for(pause); }};
}

double ExportFrameTiming::averageFrameMilliseconds(std::int64_t frameCount) const {
    // The running sum leaves out the last frame, so it is added here. Frames of 10, 20 and 30 ms
    // give (30 + 30) / 3 = 20. A count of zero or less divides by 1.
    return (accumulatedMilliseconds + lastFrameMilliseconds()) /
           double(frameCount > 0 ? frameCount : 1);
}

void cancelExportWriting(ExportMovieWriter& writer, const std::filesystem::path& movieFile) {
    // The writer is told to stop before its file goes. The error_code overload keeps a failed
    // removal from throwing a filesystem error in place of the cancellation.
    writer.cancelWriting();
    std::error_code ignored;
    std::filesystem::remove(movieFile, ignored);
    throw TimelineExportError::cancelled();
}

void startExportWriting(ExportMovieWriter& writer, bool needsAudio,
                        const ExportProgress& progress) {
    // Has to precede startWriting: the FFmpeg writer refuses an audio input once it has started.
    if (needsAudio) writer.addAudioInput(ExportAudioSettings{});
    if (!writer.startWriting())
        throw TimelineExportError::writerFailed(writer.errorDescription().value_or("unknown"));
    if (progress) progress(0);
}

// The writer is held by reference and the token by pointer, so both must outlive the pacer. A
// frame count below 1 becomes 1, which keeps the progress division in frameAppended defined.
ExportFramePacer::ExportFramePacer(ExportMovieWriter& writer, std::filesystem::path movieFile,
                                   const ExportCancellationToken* token, ExportProgress progress,
                                   std::int64_t frameCount, ExportClock clock)
    : m_writer(writer),
      m_movieFile(std::move(movieFile)),
      m_token(token),
      m_progress(std::move(progress)),
      m_frameCount(frameCount > 0 ? frameCount : 1),
      m_clock(std::move(clock)) {}

void ExportFramePacer::checkCancelled() {
    // A null token means the export cannot be cancelled. cancelExportWriting throws, so nothing
    // after a cancelled check runs.
    if (m_token && m_token->isCancelled()) cancelExportWriting(m_writer, m_movieFile);
}

void ExportFramePacer::waitForFrame(std::int64_t) {
    checkCancelled();
    while (!m_writer.isReadyForMoreVideo()) {
        checkCancelled();
        // A writer that has failed or ended may never turn ready, so its status is read on every
        // turn; otherwise the loop could wait forever.
        const ExportWriterStatus status = m_writer.status();
        if (status == ExportWriterStatus::failed)
            throw TimelineExportError::writerFailed(
                m_writer.errorDescription().value_or("video input failed"));
        if (status == ExportWriterStatus::completed || status == ExportWriterStatus::cancelled)
            throw TimelineExportError::writerFailed(
                "video writer ended unexpectedly while waiting for readiness");
        // Woken as soon as the encoder takes a frame off its queue, where the writer can tell;
        // the pause is the longest the cancellation goes unseen.
        if (!m_writer.waitForVideoReadiness(std::chrono::milliseconds(2)))
            m_clock.sleep(std::chrono::milliseconds(2));
    }
    // Waiting for the writer is not the frame's own time.
    m_frameStart = m_clock.now();
}

void ExportFramePacer::appendFrame(const PixelBuffer& frame, std::int64_t frameIndex) {
    frameAppended(m_writer.appendVideo(frame, frameIndex), frameIndex);
}

void ExportFramePacer::appendPreparedFrame(ExportPreparedFrame frame, std::int64_t frameIndex) {
    frameAppended(m_writer.appendPreparedVideo(std::move(frame), frameIndex), frameIndex);
}

void ExportFramePacer::frameAppended(bool appended, std::int64_t frameIndex) {
    if (!appended)
        throw TimelineExportError::writerFailed(
            m_writer.errorDescription().value_or("failed to append video frame"));
    // Stamped before the progress callback runs, so the callback's own time is not charged to the
    // frame.
    const double end = m_clock.now();
    const double milliseconds = (end - m_frameStart) * 1000;
    if (milliseconds > slowExportFrameMilliseconds) ++m_timing.slowFrameCount;
    // With 100 frames, index 49 reports 50 / 100 * 0.85 = 0.425, and the last frame reports 0.85
    // rather than 1.
    if (m_progress) m_progress(double(frameIndex + 1) / double(m_frameCount) * 0.85);
    m_timing.lastFrameStart = m_frameStart;
    m_timing.lastFrameEnd = end;
    // Returns before the sum below: averageFrameMilliseconds adds the last frame from its stamps,
    // and summing it here would count it twice.
    if (frameIndex + 1 >= m_frameCount) {
        m_writer.markVideoFinished();
        return;
    }
    m_timing.accumulatedMilliseconds += milliseconds;
}

}  // namespace vexelo
