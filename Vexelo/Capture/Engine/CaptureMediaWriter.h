#pragma once

// The screen movie of one recording: one H.264 video track and AAC tracks for system audio and
// the microphone in a QuickTime movie, set up from the first usable frame. Every sample goes
// through the pause clock first. All work runs on the writer's own serial queue; encoding runs
// behind it on the movie file's encoder thread, so a full encoder drops a frame instead of
// holding up the queue.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Vexelo/Capture/Engine/CaptureError.h"
#include "Vexelo/Capture/HostTime.h"
#include "Vexelo/Capture/Telemetry/RecordingConfig.h"

namespace vexelo {

class CaptureSampleBuffer;
class RecordingPauseClock;
class SerialDispatchQueue;
class MovieFileWriter;

struct CaptureVideoWriteResult {
    enum class Status { failed, appended, dropped, notWriting };

    Status status = Status::notWriting;
    // The failure's text for `failed`; empty otherwise.
    std::string message;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::optional<HostTime> sessionStartTime;
    // The retimed presentation time, for `appended` and `dropped`.
    std::optional<HostTime> presentationTime;

    bool operator==(const CaptureVideoWriteResult&) const = default;
};

enum class CaptureAudioSource { system, microphone };

// A movie whose finish ran out of time: the writer was stopped and what it had written closed
// as a movie, whose picture ends at `lengthOnDisk` (none when that could not be told).
struct CaptureUnfinishedMovie {
    std::filesystem::path url;
    std::optional<double> lengthOnDisk;
};

// The movie's file, or why finishing failed, or what a finish out of time left.
using CaptureFinishOutcome =
    std::variant<std::filesystem::path, CaptureError, CaptureUnfinishedMovie>;

// What the encoder behind the writer did, for the capture summary.
struct CaptureEncoderStatistics {
    std::int64_t videoFramesEncoded = 0;
    // Frames the encoder's queue had no room for (also reported as `dropped` results).
    std::int64_t videoFramesDropped = 0;
    std::int64_t audioBuffersDropped = 0;
};

// Where a movie written at a path is now: a package renamed or moved on its disk meanwhile
// takes it along. None when its folder is gone.
using MovieLocator =
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& written)>;

// How long a movie's finish may take. A busy take drains seconds of queued frames: the finish is
// cut off only once it stops making progress (frames encoded, samples written) for
// `stallSeconds`, or when `totalSeconds` pass in all.
struct MovieFinishLimits {
    double stallSeconds = 8.0;
    double totalSeconds = 40.0;
    // Tests: runs on a thread of its own once the limits count, and the movie is asked to finish
    // only when it returns, as a writer that stops making progress holds its finish.
    std::function<void()> hold;
    // Kept until the finished movie's rewrite ends (the take's hold on its package).
    std::shared_ptr<const void> heldWhileIndexed;
    // Where the finished movie is, for its rewrite and the outcome; the path it was written at
    // when not given.
    MovieLocator movieNow;
};

// Finishes `movie` within `limits`: `completion` runs once, with `url` when the movie was
// completed (a fragmented one is then written again with its index at the end in the
// background, past the limit), writerFinishFailed with the reason when it was not, or
// CaptureUnfinishedMovie when a limit passed first (the writer is then cancelled, and what it had
// written is closed as a movie). `limits.heldWhileIndexed` is let go of once the rewrite ends, or
// at once when none starts. A movie whose folder is gone is not written again. Used by the screen
// and the webcam movie writers.
void finishMovieWithinLimit(const std::shared_ptr<MovieFileWriter>& movie,
                            std::filesystem::path url, MovieFinishLimits limits,
                            std::function<void(CaptureFinishOutcome)> completion);

// The screen movie's encoder threads: as many as the encoder would take (one and a half a core),
// but never more than eight.
int screenEncoderThreads();

// Frames the screen movie's encoder queue holds: two seconds, so that a recording rides out a
// stall of a busy machine, but never more than about 192 MB of NV12 pictures, nor fewer than 8.
// The pictures are paged in only as a backlog needs them.
int screenMovieVideoQueueLimit(std::int64_t width, std::int64_t height, std::int64_t frameRate);

class CaptureMediaWriter : public std::enable_shared_from_this<CaptureMediaWriter> {
public:
    static constexpr const char* queueLabel = "com.kelvar.capture.media-writer";

    CaptureMediaWriter(std::filesystem::path outputURL, RecordingConfig config,
                       std::shared_ptr<RecordingPauseClock> pauseClock);
    ~CaptureMediaWriter();
    CaptureMediaWriter(const CaptureMediaWriter&) = delete;
    CaptureMediaWriter& operator=(const CaptureMediaWriter&) = delete;

    const std::filesystem::path& outputURL() const { return m_outputURL; }
    const RecordingConfig& config() const { return m_config; }
    // Samples are handed to the writer by running its operations on this queue.
    SerialDispatchQueue& queue() const { return *m_queue; }

    // On `queue`. Creates the movie for frames of this size; refuses a file that already exists
    // instead of replacing it. Throws CaptureError (writerStartFailed) or std::runtime_error.
    void setup(std::int64_t width, std::int64_t height);
    // On `queue`; `completion` runs once, synchronously, on `queue`.
    void appendVideo(const CaptureSampleBuffer& sample,
                     const std::function<void(const CaptureVideoWriteResult&)>& completion);
    // On `queue`; `completion` gets whether the source's input is live in a running session.
    // Sound that comes before the first frame started the session is reported false but kept
    // (its last two seconds): the part of it from the session's start on goes into the movie.
    void appendAudio(const CaptureSampleBuffer& sample, CaptureAudioSource source,
                     const std::function<void(bool)>& completion);
    // From any thread. Ends the movie; `completion` runs once, on the writer's queue or another
    // thread: the file when the movie was completed, CaptureUnfinishedMovie past a limit (what
    // was written kept), writerFinishFailed when no frame was written or the movie could not be
    // completed.
    void finish(MovieFinishLimits limits, std::function<void(CaptureFinishOutcome)> completion);
    void finish(double timeoutSeconds, std::function<void(CaptureFinishOutcome)> completion) {
        finish(MovieFinishLimits{timeoutSeconds, timeoutSeconds, nullptr}, std::move(completion));
    }

    static std::int64_t videoAverageBitRate(std::int64_t width, std::int64_t height,
                                            const RecordingConfig& config);
    // The H.264 encoder's speed preset: the screen is encoded in real time, so larger pictures
    // and higher rates take faster presets.
    static std::string encoderPreset(std::int64_t width, std::int64_t height,
                                     std::int64_t frameRate);

    // On `queue`.
    std::int64_t width() const { return m_width; }
    std::int64_t height() const { return m_height; }
    std::optional<HostTime> sessionStartTime() const { return m_sessionStartTime; }
    bool isFinishing() const { return m_isFinishing; }
    bool hasWriter() const { return m_writer != nullptr; }
    // From any thread.
    CaptureEncoderStatistics encoderStatistics() const;
    // From any thread, once finished: the take's length, where its picture's samples end, known
    // without reading the movie back; none without a movie.
    std::optional<double> movieLength() const;

private:
    static constexpr std::int64_t audioKeptBeforeSessionFrames = 2 * 48000;

    void keepBeforeSession(const CaptureSampleBuffer& retimed, CaptureAudioSource source);
    void writeAudio(const CaptureSampleBuffer& retimed, CaptureAudioSource source);

    std::filesystem::path m_outputURL;
    RecordingConfig m_config;
    std::shared_ptr<RecordingPauseClock> m_pauseClock;
    std::unique_ptr<SerialDispatchQueue> m_queue;
    std::shared_ptr<MovieFileWriter> m_writer;
    bool m_hasSystemAudioInput = false;
    bool m_hasMicrophoneAudioInput = false;
    std::optional<HostTime> m_sessionStartTime;
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
    bool m_isFinishing = false;
    std::vector<std::pair<CaptureSampleBuffer, CaptureAudioSource>> m_audioBeforeSession;
    // Frames the encoder had no room for.
    std::atomic<std::int64_t> m_framesNotReady{0};
};

}  // namespace vexelo
