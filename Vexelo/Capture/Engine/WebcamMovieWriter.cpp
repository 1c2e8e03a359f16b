/*
 * Turns camera samples into an encoded movie, creating the file writer only when a frame outside
 * every pause arrives, because the picture size comes from that frame. Each sample is retimed,
 * starts the session if none has started, and is then appended if the encoder has room. A sample
 * that fails a step is dropped, and the returned outcome tells how far it got. Finishing hands the
 * same writer to the shared finishing code.
 */
#include "Vexelo/Capture/Engine/WebcamMovieWriter.h"

#include <cmath>
#include <system_error>

#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"

namespace vexelo {

WebcamMovieWriter::WebcamMovieWriter(std::filesystem::path outputURL,
                                     std::shared_ptr<RecordingPauseClock> pauseClock)
    : m_outputURL(std::move(outputURL)), m_pauseClock(std::move(pauseClock)) {}

WebcamMovieWriter::~WebcamMovieWriter() = default;

std::int64_t WebcamMovieWriter::webcamAverageBitRate(std::int64_t width, std::int64_t height) {
    // Multiplied as doubles, since a 64-bit integer product could overflow. 1280 × 720 gives
    // 3686400; a zero side gives 0.
    const double rate = double(width) * double(height) * 4.0;
    return std::isfinite(rate) && rate > 0 ? std::int64_t(rate) : 0;
}

std::optional<std::string> WebcamMovieWriter::setupWebcamWriter(const CaptureSampleBuffer& first) {
    const auto& image = first.imageBuffer();
    // No error is reported here although no writer exists, so the caller has to test `m_writer`
    // and not just the returned text.
    if (m_outputURL.empty() || !image) return std::nullopt;
    MovieVideoTrackSettings video;
    video.codec = MovieVideoCodec::hevc;
    video.width = image->width();
    video.height = image->height();
    video.averageBitRate = webcamAverageBitRate(image->width(), image->height());
    // The camera is encoded beside the screen in real time: the fastest preset keeps up.
    video.preset = "ultrafast";
    std::shared_ptr<MovieFileWriter> writer;
    try {
        // No folder is created here, and an existing movie is refused, never replaced.
        // In fragments, as the screen movie is.
        writer = std::make_shared<MovieFileWriter>(
            m_outputURL, video, std::vector<MovieAudioTrackSettings>{}, MovieWriterLimits{},
            MovieContainer::quickTime, MovieLayout::fragmented);
    } catch (const std::exception& error) {
        return std::string("Webcam writer setup failed: ") + error.what();
    }
    try {
        writer->startWriting();
    } catch (const std::exception&) {
        const std::string description = writer->errorDescription();
        return "Webcam writer failed to start: " + (description.empty() ? "unknown" : description);
    }
    // Stored only once writing has started. After a failure `m_writer` stays null, and the next
    // frame outside a pause tries the set-up again.
    m_writer = std::move(writer);
    return std::nullopt;
}

WebcamMovieWriter::SampleOutcome WebcamMovieWriter::handleWebcamSample(
    const CaptureSampleBuffer& sample, std::optional<HostTime> screenStartTime) {
    SampleOutcome outcome;
    const std::optional<CaptureSampleBuffer> retimed = m_pauseClock->retimedSampleBuffer(sample);
    if (!retimed) return outcome;
    outcome.sawSample = true;
    if (!m_writer) outcome.recordingError = setupWebcamWriter(*retimed);
    if (!m_writer || m_writer->status() != MovieFileWriter::Status::writing) return outcome;
    const std::optional<HostTime> presentation = retimed->presentationTimeStamp();
    if (!presentation) return outcome;
    // Runs once, before the first append. With a screen start of 5.0 s, a first camera frame at
    // 5.2 s lands 0.2 s into the movie; without one, that frame's own retimed time is the start.
    if (!m_sessionStarted) {
        m_sessionStarted = true;
        // Both movies share time zero once the screen movie has started.
        m_writer->startSession(screenStartTime.value_or(*presentation).nanoseconds);
    }
    const auto& image = retimed->imageBuffer();
    // A busy encoder costs this frame instead of making the calling thread wait.
    if (!image || !m_writer->isReadyForMoreVideo()) return outcome;
    MovieVideoFrame frame;
    frame.format = image->pixelFormat() == CapturePixelFormat::bgra
                       ? MoviePixelFormat::bgra
                       : MoviePixelFormat::nv12VideoRange;
    frame.width = image->width();
    frame.height = image->height();
    for (std::size_t i = 0; i < std::min<std::size_t>(2, image->planeCount()); ++i) {
        frame.planes[i] = image->plane(i).data;
        frame.bytesPerRow[i] = image->plane(i).bytesPerRow;
    }
    frame.presentationTime = presentation->nanoseconds;
    // The plane pointers lead into this image's memory and `retimed` ends with this call, so the
    // frame holds the image itself for the encoder thread.
    frame.storage = image;
    outcome.appended = m_writer->appendVideo(std::move(frame));
    if (outcome.appended) ++m_framesAppended;
    return outcome;
}

void WebcamMovieWriter::finish(double timeoutSeconds,
                               std::function<void(CaptureFinishOutcome)> completion,
                               std::shared_ptr<const void> heldWhileIndexed,
                               MovieLocator movieNow) {
    if (!m_writer) {
        // Called before `finish` returns, so the caller must be ready for its completion by then.
        completion(CaptureError::writerFinishFailed("The camera recorded no frames."));
        return;
    }
    finishMovieWithinLimit(
        m_writer, m_outputURL,
        {timeoutSeconds, timeoutSeconds, nullptr, std::move(heldWhileIndexed), std::move(movieNow)},
        std::move(completion));
}

}  // namespace vexelo
