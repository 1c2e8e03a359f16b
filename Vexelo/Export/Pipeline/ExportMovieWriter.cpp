/*
 * Adapts MovieFileWriter to the export's writer interface, turning frame and sample indices into
 * nanosecond times and writer exceptions into statuses, texts or export errors. Until startWriting
 * the settings are only collected; the underlying writer is built there, and appends before it
 * return false. Video and audio meet in a few atomics: each accepted frame advances the video's
 * reach, and audio is admitted only within a fixed lead of it until the video is marked finished.
 * The factory at the end checks the picture size and the folder before handing out a writer.
 */
#include "Vexelo/Export/Pipeline/ExportMovieWriter.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"

namespace vexelo {

namespace {

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
// How far the audio may run ahead of the video handed over. The muxer holds each audio packet
// until the video reaches its time, and the audio is mixed in seconds: let through at once, the
// whole movie's sound would wait in memory for the frames.
constexpr std::int64_t audioLeadNanoseconds = 2 * nanosecondsPerSecond;

// m_writer stays null until startWriting builds it, so the null tests in the methods mean "not
// started yet". m_cancelled is kept beside the underlying writer's status so that appends are
// refused from the moment cancelWriting begins.
class FFmpegExportMovieWriter final : public ExportMovieWriter {
public:
    FFmpegExportMovieWriter(std::filesystem::path path, TimelineExportContainer container,
                            const ExportVideoSettings& video)
        : m_path(std::move(path)), m_container(container), m_video(video) {}

    // A writer dropped in mid-movie, neither finished nor cancelled, is cancelled here; one in any
    // other state is left as it is.
    ~FFmpegExportMovieWriter() override {
        if (m_writer && m_writer->status() == MovieFileWriter::Status::writing)
            m_writer->cancelWriting();
    }

    bool addAudioInput(const ExportAudioSettings& settings) override {
        // Takes one audio input at most, and only before the start, because startWriting builds
        // the track list from m_audio once.
        if (m_writer || m_audio) return false;
        m_audio = settings;
        return true;
    }
    bool hasAudioInput() const override { return m_audio.has_value(); }

    bool startWriting() override {
        if (m_writer) return false;
        MovieVideoTrackSettings video;
        video.codec = m_video.codec == TimelineExportCodec::hevc ? MovieVideoCodec::hevc
                                                                 : MovieVideoCodec::h264;
        video.width = m_video.width;
        video.height = m_video.height;
        video.averageBitRate = m_video.averageBitRate;
        // The same lower bound of 1 as in presentationTime, so the track's frame rate and the
        // frames' times agree.
        video.frameRate = std::max(1, m_video.frameRate);
        video.preset = m_video.preset;
        // Seconds become frames: 2 seconds at 30 fps allow a key frame distance of 60.
        video.keyFrameInterval = std::max(1, m_video.maxKeyFrameIntervalSeconds) * video.frameRate;
        // Composed frames are 32-bit pixels of the movie's size.
        video.preparesBGRAConversion = true;
        video.threads = std::max(0, m_video.encoderThreads);
        video.lookahead = std::max(0, m_video.encoderLookahead);
        std::vector<MovieAudioTrackSettings> audio;
        if (m_audio)
            audio.push_back(
                MovieAudioTrackSettings{m_audio->sampleRate, m_audio->channels, m_audio->bitRate});
        // A few frames in flight: enough for composing n + 1 to overlap encoding n, bounded so
        // memory stays flat however long the movie.
        MovieWriterLimits limits;
        // A caller's own count is only raised to 2 (1 becomes 2, 10 stays 10), while the default
        // derived from the frame size is held between 2 and 6.
        limits.videoQueue =
            m_video.queuedFrames > 0
                ? std::max(2, m_video.queuedFrames)
                : std::clamp(movieVideoQueueLimit(m_video.width, m_video.height), 2, 6);
        limits.audioQueue = 64;
        try {
            m_writer = std::make_unique<MovieFileWriter>(m_path, video, std::move(audio), limits,
                                                         m_container == TimelineExportContainer::mp4
                                                             ? MovieContainer::mpeg4
                                                             : MovieContainer::quickTime);
            m_writer->startWriting();
            // The session begins at time 0, which is where presentationTime puts frame 0.
            m_writer->startSession(0);
            return true;
        } catch (const MovieWriterError& error) {
            // If the constructor throws, m_writer stays null. The text kept here then makes
            // status() answer failed instead of unknown, and errorDescription() returns it.
            m_startError = error.what();
            return false;
        }
    }

    ExportWriterStatus status() const override {
        if (!m_writer)
            return m_startError ? ExportWriterStatus::failed : ExportWriterStatus::unknown;
        switch (m_writer->status()) {
            case MovieFileWriter::Status::unknown:
                return ExportWriterStatus::unknown;
            case MovieFileWriter::Status::writing:
                // The own flag wins while the underlying writer still reports writing, so a
                // cancellation shows at once.
                return m_cancelled ? ExportWriterStatus::cancelled : ExportWriterStatus::writing;
            case MovieFileWriter::Status::completed:
                return ExportWriterStatus::completed;
            case MovieFileWriter::Status::failed:
                return ExportWriterStatus::failed;
            case MovieFileWriter::Status::cancelled:
                return ExportWriterStatus::cancelled;
        }
        return ExportWriterStatus::unknown;
    }

    std::optional<std::string> errorDescription() const override {
        if (m_startError) return m_startError;
        if (!m_writer) return std::nullopt;
        std::string text = m_writer->errorDescription();
        // An empty text becomes no value, so that callers' value_or fallbacks such as "failed to
        // append video frame" take effect.
        if (text.empty()) return std::nullopt;
        return text;
    }

    bool isReadyForMoreVideo() const override {
        return m_writer && !m_cancelled && m_writer->isReadyForMoreVideo();
    }

    bool waitForVideoReadiness(std::chrono::milliseconds timeout) const override {
        // Not ready after the wait (its end, or writing stopped): the caller pauses rather than
        // asking again at once.
        return m_writer && !m_cancelled && m_writer->waitForVideoSpace(timeout);
    }

    bool appendVideo(const PixelBuffer& frame, std::int64_t frameIndex) override {
        if (!m_writer || m_cancelled || frame.isEmpty()) return false;
        MovieVideoFrame video = movieFrame(frame, frameIndex);
        // movieFrame only points into the frame's pixels. This PixelBuffer is the share that keeps
        // them alive while the frame waits in the queue after this call has returned.
        video.storage = std::make_shared<PixelBuffer>(frame);
        if (!m_writer->appendVideo(std::move(video))) return false;
        // Advanced only once the frame is accepted; a refused frame must not let more audio
        // through.
        videoHandedOverUntil(frameIndex);
        return true;
    }

    ExportPreparedFrame prepareVideo(const PixelBuffer& frame) override {
        if (!m_writer || m_cancelled || frame.isEmpty()) return {};
        MovieConvertedFrame converted;
        try {
            // The time of frame 0 is only a placeholder here; appendPreparedVideo sets the real
            // one when the frame's index is known.
            converted = m_writer->convertVideo(movieFrame(frame, 0));
        } catch (const MovieWriterError& error) {
            throw TimelineExportError::writerFailed(error.what());
        }
        if (!converted.picture) return {};
        return {std::make_shared<MovieConvertedFrame>(std::move(converted))};
    }

    ExportPreparedFrame encoderPicture() override {
        if (!m_writer || m_cancelled) return {};
        MovieConvertedFrame blank = m_writer->blankPicture();
        if (!blank.picture) return {};
        ExportPreparedFrame prepared;
        prepared.encoded.layout =
            blank.threePlanes ? EncoderPictureLayout::yuv420p : EncoderPictureLayout::nv12;
        prepared.encoded.width = m_video.width;
        prepared.encoded.height = m_video.height;
        // Plane addresses and strides are copied out before blank is moved from. The moved
        // picture, owned by prepared.picture, is what keeps the memory behind them.
        for (int p = 0; p < 3; ++p) {
            prepared.encoded.planes[p] = blank.planes[p];
            prepared.encoded.bytesPerRow[p] = blank.bytesPerRow[p];
        }
        // A layout the compositor cannot draw into is given up as an empty result, which tells the
        // caller to compose BGRA frames instead.
        if (!prepared.encoded.isUsable()) return {};
        prepared.picture = std::make_shared<MovieConvertedFrame>(std::move(blank));
        return prepared;
    }

    bool appendPreparedVideo(ExportPreparedFrame frame, std::int64_t frameIndex) override {
        if (!m_writer || m_cancelled || frame.isEmpty()) return false;
        // The cast holds only for frames from prepareVideo or encoderPicture, which both store a
        // MovieConvertedFrame behind the untyped pointer. The content is moved out, and copies of
        // an ExportPreparedFrame share one picture, so a prepared frame can be appended only once.
        MovieConvertedFrame converted =
            std::move(*static_cast<MovieConvertedFrame*>(frame.picture.get()));
        frame.picture.reset();
        converted.presentationTime = presentationTime(frameIndex);
        if (!m_writer->appendConvertedVideo(std::move(converted))) return false;
        videoHandedOverUntil(frameIndex);
        return true;
    }

    // Lifts the audio lead limit. Sound reaching more than two seconds past the last frame would
    // otherwise never be admitted.
    void markVideoFinished() override { m_videoFinished = true; }

    bool isReadyForMoreAudio() const override {
        if (!m_writer || !m_audio || m_cancelled || !m_writer->isReadyForMoreAudio(0)) return false;
        // With video handed over up to 5 s, audio is admitted while it reaches no further than 7
        // s. The test looks at what is already appended, so the next block may run past that
        // limit.
        return m_videoFinished || m_audioUntil <= m_videoUntil + audioLeadNanoseconds;
    }

    bool appendAudio(const std::int16_t* samples, std::int64_t frames, int channels,
                     std::int64_t firstFrame) override {
        if (!m_writer || !m_audio || m_cancelled || frames <= 0 || channels <= 0) return false;
        auto converted = std::make_shared<std::vector<float>>(std::size_t(frames * channels));
        // Scales 16-bit samples to floats from -1 to just under 1: -32768 gives -1.0 and 16384
        // gives 0.5.
        for (std::size_t i = 0; i < converted->size(); ++i)
            (*converted)[i] = float(samples[i]) / 32768.0f;
        MovieAudioSamples block;
        block.samples = converted->data();
        block.frames = frames;
        block.channels = channels;
        block.sampleRate = m_audio->sampleRate;
        // Multiplying before dividing keeps the fraction of a second: sample frame 24000 at 48000
        // Hz gives 500,000,000 ns, where dividing first would give 0.
        block.presentationTime = firstFrame * nanosecondsPerSecond / m_audio->sampleRate;
        block.storage = converted;
        if (!m_writer->appendAudio(0, std::move(block))) return false;
        // Computed from the absolute sample position rather than by adding up block lengths, so
        // rounding does not build up over the movie.
        m_audioUntil = (firstFrame + frames) * nanosecondsPerSecond / m_audio->sampleRate;
        return true;
    }

    // Nothing in this class waits for the audio's end, unlike the video's end, which opens the
    // audio gate.
    void markAudioFinished() override {}

    void finishWriting() override {
        if (!m_writer) return;
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        // The callback uses this function's locals by reference, so the function must not return
        // before it has run. Notifying under the lock keeps the waiter from leaving, and
        // destroying the condition variable, while the callback still uses it. The flag covers a
        // callback that runs before the wait begins. How the movie ended is left to status().
        m_writer->finishWriting([&](MovieFinishStatus) {
            std::lock_guard lock(mutex);
            finished = true;
            done.notify_all();
        });
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return finished; });
    }

    void cancelWriting() override {
        // Set before the underlying writer is told, so that calls from the audio pass's thread are
        // already refused while it stops.
        m_cancelled = true;
        if (m_writer) m_writer->cancelWriting();
    }

private:
    // The end of frame `frameIndex`, the latest handed over.
    void videoHandedOverUntil(std::int64_t frameIndex) {
        // A frame lasts until the next one starts: handing over frame 29 at 30 fps takes the
        // video's reach to 1 s.
        const std::int64_t end = presentationTime(frameIndex + 1);
        std::int64_t seen = m_videoUntil.load();
        // An atomic maximum: a failed exchange reloads seen, and the loop ends once the stored
        // reach is at least this end. The reach therefore never moves back.
        while (seen < end && !m_videoUntil.compare_exchange_weak(seen, end)) {
        }
    }

    // Exactly i ÷ fps: the writer's 1/90000 time base holds 24, 30 and 60 fps without error.
    std::int64_t presentationTime(std::int64_t frameIndex) const {
        // Derived from the index each time, so the cut to whole nanoseconds never adds up: at 30
        // fps frame 1 falls at 33,333,333 ns and frame 3 at 100,000,000.
        return frameIndex * nanosecondsPerSecond / std::max(1, m_video.frameRate);
    }

    // The frame's pixels as they are, without a share of them.
    MovieVideoFrame movieFrame(const PixelBuffer& frame, std::int64_t frameIndex) const {
        MovieVideoFrame video;
        video.format = MoviePixelFormat::bgra;
        video.width = frame.width();
        video.height = frame.height();
        video.planes[0] = frame.data();
        video.bytesPerRow[0] = int(frame.bytesPerRow());
        video.presentationTime = presentationTime(frameIndex);
        return video;
    }

    std::filesystem::path m_path;
    TimelineExportContainer m_container;
    ExportVideoSettings m_video;
    std::optional<ExportAudioSettings> m_audio;
    std::unique_ptr<MovieFileWriter> m_writer;
    std::optional<std::string> m_startError;
    // Read by the audio pass's thread too.
    std::atomic<bool> m_cancelled{false};
    // Where the video handed over and the audio appended reach (nanoseconds of the movie), and
    // whether the video is complete; read by the audio pass, written by the frame loop.
    std::atomic<std::int64_t> m_videoUntil{0};
    std::atomic<std::int64_t> m_audioUntil{0};
    std::atomic<bool> m_videoFinished{false};
};

}  // namespace

// Answering false at once sends ExportFramePacer::waitForFrame to its own clock's pause.
bool ExportMovieWriter::waitForVideoReadiness(std::chrono::milliseconds) const {
    return false;
}

ExportPreparedFrame ExportMovieWriter::prepareVideo(const PixelBuffer&) {
    return {};
}

ExportPreparedFrame ExportMovieWriter::encoderPicture() {
    return {};
}

// Goes with the two defaults above: a writer that hands out no prepared frames has none to queue.
bool ExportMovieWriter::appendPreparedVideo(ExportPreparedFrame, std::int64_t) {
    return false;
}

std::unique_ptr<ExportMovieWriter> makeExportMovieWriter(const std::filesystem::path& path,
                                                         TimelineExportContainer container,
                                                         const ExportVideoSettings& video) {
    // A bare name such as "movie.mp4" has no parent path, so the current folder is tested in its
    // place.
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // Also catches settings left at their default size of 0 × 0.
    if (video.width < 2 || video.height < 2)
        throw MovieWriterError("A movie needs a picture of at least 2 × 2 pixels.");
    // Fails early, before a writer exists: the constructor only stores its arguments, and the
    // underlying writer is not built until startWriting.
    if (::access(folder.c_str(), W_OK) != 0)
        throw MovieWriterError("The folder " + folder.string() + " cannot be written.");
    return std::make_unique<FFmpegExportMovieWriter>(path, container, video);
}

}  // namespace vexelo
