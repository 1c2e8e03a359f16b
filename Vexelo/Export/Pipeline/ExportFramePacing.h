#pragma once

// The writer-facing side of the export's frame loop: the start of writing, and around every
// frame the cancellation check, the wait for the writer's readiness, the append at the frame's
// presentation time, the frame's timing and the progress report.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace vexelo {

class ExportCancellationToken;
class ExportMovieWriter;
class PixelBuffer;
struct ExportPreparedFrame;

using ExportProgress = std::function<void(double)>;

// The wall clock in seconds and the pause of the readiness wait; injectable so the pacing can be
// driven without sleeping.
struct ExportClock {
    std::function<double()> now;
    std::function<void(std::chrono::nanoseconds)> sleep;
};
ExportClock systemExportClock();

// Above this a frame counts as slow.
inline constexpr double slowExportFrameMilliseconds = 45;

// What the frame loop hands to finishing.
struct ExportFrameTiming {
    std::int64_t slowFrameCount = 0;
    // Frames 0 … N − 2; the last frame's time is added by finishing.
    double accumulatedMilliseconds = 0;
    double lastFrameStart = 0;
    double lastFrameEnd = 0;

    double lastFrameMilliseconds() const { return (lastFrameEnd - lastFrameStart) * 1000; }
    // Mean over all frames, the last one included.
    double averageFrameMilliseconds(std::int64_t frameCount) const;
};

// Cancels the writer, removes the movie it was writing (errors ignored) and throws
// TimelineExportError::cancelled.
[[noreturn]] void cancelExportWriting(ExportMovieWriter& writer,
                                      const std::filesystem::path& movieFile);

// Starts writing: the audio input first when the movie needs one (refused: no audio, no error),
// then the writer; reports progress 0. Throws writerFailed with the writer's text or "unknown".
void startExportWriting(ExportMovieWriter& writer, bool needsAudio, const ExportProgress& progress);

class ExportFramePacer {
public:
    // `movieFile` is the file the writer writes, removed when the export is cancelled.
    ExportFramePacer(ExportMovieWriter& writer, std::filesystem::path movieFile,
                     const ExportCancellationToken* token, ExportProgress progress,
                     std::int64_t frameCount, ExportClock clock = systemExportClock());

    // Before frame i: cancellation, then the wait until the video input takes data, then the
    // frame's start stamp. Throws TimelineExportError.
    void waitForFrame(std::int64_t frameIndex);
    // After frame i is composed: appends it at i ÷ fps, times it and reports progress; after the
    // last frame marks the video input finished. Throws writerFailed when the append is refused.
    void appendFrame(const PixelBuffer& frame, std::int64_t frameIndex);
    // The same for a frame already converted for the encoder (ExportMovieWriter::prepareVideo).
    void appendPreparedFrame(ExportPreparedFrame frame, std::int64_t frameIndex);

    const ExportFrameTiming& timing() const { return m_timing; }

private:
    void checkCancelled();
    void frameAppended(bool appended, std::int64_t frameIndex);

    ExportMovieWriter& m_writer;
    std::filesystem::path m_movieFile;
    const ExportCancellationToken* m_token;
    ExportProgress m_progress;
    std::int64_t m_frameCount;
    ExportClock m_clock;
    ExportFrameTiming m_timing;
    double m_frameStart = 0;
};

}  // namespace vexelo
