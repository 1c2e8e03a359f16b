#pragma once

// The camera's movie of one recording: HEVC at the first frame's size in a QuickTime movie of
// its own, whose session starts where the screen movie's did so both share time zero. Lives on
// the main thread; encoding runs on the movie file's encoder thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Capture/Engine/CaptureMediaWriter.h"
#include "Vexelo/Capture/HostTime.h"

namespace vexelo {

class CaptureSampleBuffer;
class RecordingPauseClock;
class MovieFileWriter;

class WebcamMovieWriter {
public:
    // What one camera frame did, for the engine's observed state.
    struct SampleOutcome {
        // The frame passed the pause test and reached the writer path (`sawWebcamSample`).
        bool sawSample = false;
        bool appended = false;
        // A set-up failure's text for `recordingError`.
        std::optional<std::string> recordingError;
    };

    WebcamMovieWriter(std::filesystem::path outputURL,
                      std::shared_ptr<RecordingPauseClock> pauseClock);
    ~WebcamMovieWriter();
    WebcamMovieWriter(const WebcamMovieWriter&) = delete;
    WebcamMovieWriter& operator=(const WebcamMovieWriter&) = delete;

    // The average bit rate of the camera movie: width × height × 4.0, truncated.
    static std::int64_t webcamAverageBitRate(std::int64_t width, std::int64_t height);

    const std::filesystem::path& outputURL() const { return m_outputURL; }
    // Main thread. `screenStartTime` is the screen movie's session start when it has one.
    SampleOutcome handleWebcamSample(const CaptureSampleBuffer& sample,
                                     std::optional<HostTime> screenStartTime);

    bool hasWriter() const { return m_writer != nullptr; }
    bool sessionStarted() const { return m_sessionStarted; }
    std::int64_t framesAppended() const { return m_framesAppended; }
    // Ends the movie within the limit, like the screen movie's finish; a writer that never got
    // a frame finishes with writerFinishFailed and writes nothing.
    // `heldWhileIndexed` is kept until the movie's rewrite ends; `movieNow` tells where the movie
    // is by then.
    void finish(double timeoutSeconds, std::function<void(CaptureFinishOutcome)> completion,
                std::shared_ptr<const void> heldWhileIndexed = nullptr,
                MovieLocator movieNow = nullptr);

private:
    std::optional<std::string> setupWebcamWriter(const CaptureSampleBuffer& first);

    std::filesystem::path m_outputURL;
    std::shared_ptr<RecordingPauseClock> m_pauseClock;
    std::shared_ptr<MovieFileWriter> m_writer;
    bool m_sessionStarted = false;
    std::int64_t m_framesAppended = 0;
};

}  // namespace vexelo
