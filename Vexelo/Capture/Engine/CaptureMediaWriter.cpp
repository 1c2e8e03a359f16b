#include "Vexelo/Capture/Engine/CaptureMediaWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "Vexelo/Capture/Devices/SerialDispatchQueue.h"
#include "Vexelo/Capture/Engine/CaptureEngineSupport.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/CaptureTimeoutBox.h"
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo {

namespace {

// The limits' side of the race: wakes when the finish ends, and once a limit passed first, the
// finish's own end only tells it that the cancelled movie is closed.
struct FinishDeadline {
    std::mutex mutex;
    std::condition_variable wake;
    bool ended = false;
    bool timedOut = false;
};

// What a finish shows of its progress: frames encoded and where the written samples end.
std::pair<std::int64_t, std::optional<double>> finishProgress(const MovieFileWriter& movie) {
    return {movie.videoFramesEncoded(), movie.samplesEnd()};
}

// A take lasts as long as its picture: sound that runs on past the last frame (its encoder ran
// ahead of the picture's, or a cut dropped the frames still queued) would leave the project
// holding that frame.
std::optional<double> takeLengthOf(const MovieFileWriter& movie) {
    if (std::optional<double> picture = movie.pictureSamplesEnd()) return picture;
    return movie.samplesEnd();
}

MovieVideoFrame movieFrameOf(const CaptureSampleBuffer& sample, HostTime presentation) {
    const CapturePixelBuffer& image = *sample.imageBuffer();
    MovieVideoFrame frame;
    frame.format = image.pixelFormat() == CapturePixelFormat::bgra
                       ? MoviePixelFormat::bgra
                       : MoviePixelFormat::nv12VideoRange;
    frame.width = image.width();
    frame.height = image.height();
    for (std::size_t i = 0; i < std::min<std::size_t>(2, image.planeCount()); ++i) {
        frame.planes[i] = image.plane(i).data;
        frame.bytesPerRow[i] = image.plane(i).bytesPerRow;
    }
    frame.presentationTime = presentation.nanoseconds;
    // The pixel buffer stays alive, and out of its pool, until the encoder has read it.
    frame.storage = sample.imageBuffer();
    return frame;
}

}  // namespace

void finishMovieWithinLimit(const std::shared_ptr<MovieFileWriter>& movie,
                            std::filesystem::path url, MovieFinishLimits limits,
                            std::function<void(CaptureFinishOutcome)> completion) {
    auto box = std::make_shared<CaptureTimeoutBox<CaptureFinishOutcome>>(std::move(completion));
    auto deadline = std::make_shared<FinishDeadline>();
    const bool fragmented = movie->layout() == MovieLayout::fragmented;
    auto finished = [box, deadline, url, fragmented, held = std::move(limits.heldWhileIndexed),
                     movieNow = std::move(limits.movieNow)](MovieFinishStatus status) {
        bool late = false;
        {
            std::lock_guard lock(deadline->mutex);
            deadline->ended = true;
            late = deadline->timedOut;
        }
        deadline->wake.notify_all();
        // Out of time, the limits' side reports what was left.
        if (late) return;
        if (!status.completed) {
            box->resumeOnce(CaptureError::writerFinishFailed(status.failureReason));
            return;
        }
        // Written in fragments, so that a recording whose process died keeps what reached the
        // disk; finished, the movie gets its one index at the end, as most readers expect, in the
        // background: the copy grows with the take, and the fragments play meanwhile. It takes
        // the movie's place whole, so a reader never meets half of it. A rewrite that fails or
        // is cut short leaves the fragments, which play as they are.
        // Written again where its package is now, which a rename while it recorded changed.
        const std::optional<std::filesystem::path> now = movieNow ? movieNow(url) : url;
        if (!now) {
            captureEngineLog().error("The movie {} is not written again: its folder is gone",
                                     url.string());
            box->resumeOnce(url);
            return;
        }
        if (fragmented)
            rewriteMovieIndexedAtEndInBackground(*now, [now, held](const std::string& failure) {
                if (!failure.empty())
                    captureEngineLog().error("The movie {} keeps its fragments: {}", now->string(),
                                             failure);
            });
        box->resumeOnce(*now);
    };
    const auto seconds = [](double value) {
        return std::chrono::duration<double>(std::isfinite(value) ? std::max(0.0, value) : 0.0);
    };
    const auto stall = seconds(limits.stallSeconds);
    const auto total = seconds(std::max(limits.totalSeconds, limits.stallSeconds));
    std::weak_ptr<MovieFileWriter> weakMovie = movie;
    std::thread([box, deadline, weakMovie, url, stall, total] {
        using Clock = std::chrono::steady_clock;
        const auto began = Clock::now();
        auto progressed = began;
        std::pair<std::int64_t, std::optional<double>> seen;
        if (auto movie = weakMovie.lock()) seen = finishProgress(*movie);
        const auto look =
            std::min<std::chrono::duration<double>>(stall, std::chrono::milliseconds(250));
        std::unique_lock lock(deadline->mutex);
        for (;;) {
            if (deadline->wake.wait_for(lock, look, [&] { return deadline->ended; })) return;
            lock.unlock();
            const auto now = Clock::now();
            if (auto movie = weakMovie.lock()) {
                const auto progress = finishProgress(*movie);
                if (progress != seen) {
                    seen = progress;
                    progressed = now;
                }
            }
            lock.lock();
            if (deadline->ended) return;
            if (now - progressed >= stall || now - began >= total) break;
        }
        deadline->timedOut = true;
        lock.unlock();
        captureEngineLog().error("The movie {} stopped finishing: it is closed as it stands",
                                 url.string());
        std::shared_ptr<MovieFileWriter> movie = weakMovie.lock();
        // Cancelled, the writer drops what is still queued and closes what it wrote as a movie
        // once the encoder's step in hand returns.
        if (movie) movie->cancelWriting();
        lock.lock();
        const bool closed =
            deadline->wake.wait_for(lock, std::chrono::seconds(3), [&] { return deadline->ended; });
        lock.unlock();
        std::optional<double> length;
        if (closed && movie) {
            length = takeLengthOf(*movie);
        } else {
            // Still not closed: the fragments that are whole on the disk are what plays.
            try {
                const MediaFileInfo probed = probeMediaFile(url, MediaProbeReach::samplesEnd);
                length = probed.pictureSamplesEnd ? probed.pictureSamplesEnd : probed.samplesEnd;
            } catch (const std::exception&) {
                length.reset();
            }
        }
        if (length && !(std::isfinite(*length) && *length > 0)) length.reset();
        box->resumeOnce(CaptureUnfinishedMovie{url, length});
    }).detach();
    if (!limits.hold) return movie->finishWriting(std::move(finished));
    std::thread([movie, hold = std::move(limits.hold), finished = std::move(finished)]() mutable {
        hold();
        movie->finishWriting(std::move(finished));
    }).detach();
}

int screenEncoderThreads() {
    // Each of the encoder's frame threads holds a picture back from the file; a take cut off by
    // a crash loses what the encoder holds. Eight keep a screen in real time.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return int(std::min(8u, cores + cores / 2));
}

int screenMovieVideoQueueLimit(std::int64_t width, std::int64_t height, std::int64_t frameRate) {
    const double frameBytes = std::max(1.0, double(width) * double(height) * 1.5);
    const double twoSeconds = 2.0 * double(std::clamp<std::int64_t>(frameRate, 1, 1000));
    return int(std::clamp(std::min(twoSeconds, 192.0 * 1024 * 1024 / frameBytes), 8.0, 120.0));
}

CaptureMediaWriter::CaptureMediaWriter(std::filesystem::path outputURL, RecordingConfig config,
                                       std::shared_ptr<RecordingPauseClock> pauseClock)
    : m_outputURL(std::move(outputURL)),
      m_config(std::move(config)),
      m_pauseClock(std::move(pauseClock)),
      m_queue(std::make_unique<SerialDispatchQueue>(queueLabel)) {}

CaptureMediaWriter::~CaptureMediaWriter() {
    // The queue's tasks use the writer's fields: let them finish before the fields go.
    m_queue.reset();
}

std::int64_t CaptureMediaWriter::videoAverageBitRate(std::int64_t width, std::int64_t height,
                                                     const RecordingConfig& config) {
    return vexelo::videoAverageBitRate(width, height, config);
}

std::string CaptureMediaWriter::encoderPreset(std::int64_t width, std::int64_t height,
                                              std::int64_t frameRate) {
    const double pixelsPerSecond = double(width) * double(height) * double(frameRate);
    constexpr double fullHD30 = 1920.0 * 1080.0 * 30.0;
    if (pixelsPerSecond <= fullHD30 * 1.01) return "veryfast";
    if (pixelsPerSecond <= fullHD30 * 2.01) return "superfast";
    return "ultrafast";
}

void CaptureMediaWriter::setup(std::int64_t width, std::int64_t height) {
    m_width = width;
    m_height = height;
    if (m_config.frameRate <= 0) throw std::invalid_argument("The frame rate must be above 0.");
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        throw std::invalid_argument("The frame size is not one a movie can hold.");
    if (m_outputURL.has_parent_path())
        std::filesystem::create_directories(m_outputURL.parent_path());

    using Mode = RecordingAudioInputMode;
    const Mode mode = m_config.audioMode;
    const bool system = mode == Mode::system || mode == Mode::both;
    const bool microphone = mode == Mode::microphone || mode == Mode::both;
    MovieVideoTrackSettings video;
    video.codec = MovieVideoCodec::h264;
    video.width = int(width);
    video.height = int(height);
    video.averageBitRate = videoAverageBitRate(width, height, m_config);
    video.frameRate = int(std::min<std::int64_t>(m_config.frameRate, 1000));
    video.preset = encoderPreset(width, height, m_config.frameRate);
    video.threads = screenEncoderThreads();
    std::vector<MovieAudioTrackSettings> audio;
    // Tracks in the order video, system audio, microphone, each named by the id of the project
    // track that plays it.
    if (system) audio.push_back({48000, 2, 192000, "system_audio"});
    if (microphone) audio.push_back({48000, 2, 192000, "microphone"});
    // Refuses an existing file: a recording never replaces a movie.
    MovieWriterLimits limits;
    limits.videoQueue = screenMovieVideoQueueLimit(video.width, video.height, m_config.frameRate);
    // Ten seconds of 10 ms buffers: a busy machine that holds the audio encoder up a while must
    // not cost sound that arrived.
    limits.audioQueue = 1000;
    // In fragments, so that a recording whose process dies keeps what reached the disk; the
    // stop gives the finished movie its one index at the end.
    auto writer = std::make_shared<MovieFileWriter>(
        m_outputURL, video, audio, limits, MovieContainer::quickTime, MovieLayout::fragmented);
    try {
        writer->startWriting();
    } catch (const MovieWriterError& error) {
        const std::string description = error.what();
        throw CaptureError::writerStartFailed(description.empty() ? "unknown" : description);
    }
    m_hasSystemAudioInput = system;
    m_hasMicrophoneAudioInput = microphone;
    m_writer = std::move(writer);
}

void CaptureMediaWriter::appendVideo(
    const CaptureSampleBuffer& sample,
    const std::function<void(const CaptureVideoWriteResult&)>& completion) {
    CaptureVideoWriteResult result;
    const auto finish = [&](CaptureVideoWriteResult::Status status) {
        result.status = status;
        result.width = m_width;
        result.height = m_height;
        result.sessionStartTime = m_sessionStartTime;
        if (status != CaptureVideoWriteResult::Status::appended &&
            status != CaptureVideoWriteResult::Status::dropped)
            result.presentationTime.reset();
        completion(result);
    };
    using Status = CaptureVideoWriteResult::Status;
    if (m_isFinishing) return finish(Status::notWriting);
    const std::optional<CaptureSampleBuffer> retimed = m_pauseClock->retimedSampleBuffer(sample);
    if (!retimed) return finish(Status::notWriting);
    const auto& image = retimed->imageBuffer();
    if (!image) return finish(Status::notWriting);
    if (!m_writer) {
        try {
            setup(image->width(), image->height());
        } catch (const std::exception& error) {
            result.message = std::string("Asset writer setup failed: ") + error.what();
            return finish(Status::failed);
        }
    }
    if (m_writer->status() != MovieFileWriter::Status::writing) {
        const std::string description = m_writer->errorDescription();
        if (description.empty()) return finish(Status::notWriting);
        result.message = "Writer failed: " + description;
        return finish(Status::failed);
    }
    const std::optional<HostTime> presentation = retimed->presentationTimeStamp();
    if (!presentation) return finish(Status::notWriting);
    result.presentationTime = presentation;
    if (!m_sessionStartTime) {
        m_sessionStartTime = presentation;
        m_writer->startSession(presentation->nanoseconds);
        // Sound that came before this frame may reach past it (a source that delivers ahead, or
        // a frame that took longer on its way here than the sound): the movie keeps what lies
        // from the session's start on.
        for (const auto& [buffer, source] : m_audioBeforeSession) writeAudio(buffer, source);
        m_audioBeforeSession.clear();
    }
    if (!m_writer->isReadyForMoreVideo()) {
        ++m_framesNotReady;
        return finish(Status::dropped);
    }
    if (m_writer->appendVideo(movieFrameOf(*retimed, *presentation)))
        return finish(Status::appended);
    if (m_writer->status() == MovieFileWriter::Status::failed) {
        const std::string description = m_writer->errorDescription();
        result.message = "Writer failed: " + (description.empty() ? "unknown" : description);
        return finish(Status::failed);
    }
    finish(Status::dropped);
}

void CaptureMediaWriter::appendAudio(const CaptureSampleBuffer& sample, CaptureAudioSource source,
                                     const std::function<void(bool)>& completion) {
    const std::optional<CaptureSampleBuffer> retimed = m_pauseClock->retimedSampleBuffer(sample);
    if (!retimed || m_isFinishing) return completion(false);
    if (!m_sessionStartTime) {
        keepBeforeSession(*retimed, source);
        return completion(false);
    }
    if (!m_writer || m_writer->status() != MovieFileWriter::Status::writing)
        return completion(false);
    const bool microphone = source == CaptureAudioSource::microphone;
    if (microphone ? !m_hasMicrophoneAudioInput : !m_hasSystemAudioInput) return completion(false);
    writeAudio(*retimed, source);
    completion(true);
}

void CaptureMediaWriter::keepBeforeSession(const CaptureSampleBuffer& retimed,
                                           CaptureAudioSource source) {
    if (!retimed.audioBuffer() || !retimed.presentationTimeStamp()) return;
    m_audioBeforeSession.push_back({retimed, source});
    // Only the sound just before the first frame can reach into the movie.
    std::int64_t kept = 0;
    for (const auto& [buffer, from] : m_audioBeforeSession)
        if (from == source) kept += buffer.audioBuffer()->frames;
    for (auto it = m_audioBeforeSession.begin(); it != m_audioBeforeSession.end();) {
        if (it->second != source) {
            ++it;
            continue;
        }
        const std::int64_t frames = it->first.audioBuffer()->frames;
        if (kept - frames < audioKeptBeforeSessionFrames) break;
        kept -= frames;
        it = m_audioBeforeSession.erase(it);
    }
}

void CaptureMediaWriter::writeAudio(const CaptureSampleBuffer& retimed, CaptureAudioSource source) {
    const bool microphone = source == CaptureAudioSource::microphone;
    if (microphone ? !m_hasMicrophoneAudioInput : !m_hasSystemAudioInput) return;
    const int track = microphone && m_hasSystemAudioInput ? 1 : 0;
    const auto& audio = retimed.audioBuffer();
    const std::optional<HostTime> presentation = retimed.presentationTimeStamp();
    // A buffer that finds its input busy is not written, but the input is live all the same.
    if (audio && presentation && m_writer->isReadyForMoreAudio(track)) {
        MovieAudioSamples samples;
        samples.samples = audio->samples.data();
        samples.frames = std::min<std::int64_t>(
            audio->frames, std::int64_t(audio->samples.size()) / std::max(1, audio->channels));
        samples.channels = audio->channels;
        samples.sampleRate = audio->sampleRate;
        samples.presentationTime = presentation->nanoseconds;
        samples.storage = audio;
        m_writer->appendAudio(track, std::move(samples));
    }
}

void CaptureMediaWriter::finish(MovieFinishLimits limits,
                                std::function<void(CaptureFinishOutcome)> completion) {
    auto self = shared_from_this();
    m_queue->async(
        [self, limits = std::move(limits), completion = std::move(completion)]() mutable {
            self->m_isFinishing = true;
            if (!self->m_writer) {
                // Nothing was recorded: there is no movie to hand back, nor one to rewrite, so
                // the take's hold goes before the stop hears of it.
                limits.heldWhileIndexed.reset();
                completion(CaptureError::writerFinishFailed("The recording has no frames."));
                return;
            }
            finishMovieWithinLimit(self->m_writer, self->m_outputURL, std::move(limits),
                                   std::move(completion));
        });
}

std::optional<double> CaptureMediaWriter::movieLength() const {
    std::shared_ptr<MovieFileWriter> writer;
    m_queue->sync([&] { writer = m_writer; });
    return writer ? takeLengthOf(*writer) : std::nullopt;
}

CaptureEncoderStatistics CaptureMediaWriter::encoderStatistics() const {
    CaptureEncoderStatistics statistics;
    std::shared_ptr<MovieFileWriter> writer;
    m_queue->sync([&] { writer = m_writer; });
    if (!writer) return statistics;
    statistics.videoFramesEncoded = writer->videoFramesEncoded();
    statistics.videoFramesDropped = writer->videoFramesDropped() + m_framesNotReady;
    statistics.audioBuffersDropped = writer->audioBuffersDropped();
    return statistics;
}

}  // namespace vexelo
