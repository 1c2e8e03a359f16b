#pragma once

// The movie writer as one export sees it: a writer with a video input fed with composed BGRA
// frames at (frame index ÷ frame rate) and an optional audio input, started once, then
// finished or cancelled. The interface lets the export's pacing and finishing be driven by a
// writer that fails on cue; `makeExportMovieWriter` gives the real one on FFmpeg.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Rendering/Compositor/EncoderPicture.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

enum class ExportWriterStatus {
    unknown = 0,
    writing = 1,
    completed = 2,
    failed = 3,
    cancelled = 4
};

struct ExportVideoSettings {
    TimelineExportCodec codec = TimelineExportCodec::h264;
    int width = 0;
    int height = 0;
    std::int64_t averageBitRate = 0;
    int frameRate = 30;
    // Seconds from one key frame to the next at most.
    int maxKeyFrameIntervalSeconds = 2;
    // The encoder's speed preset; empty takes the writer's default.
    std::string preset;
    // Frames waiting for the encoder at most (at least 2); 0 takes the writer's default, a few
    // by the frame's size. A caller that keeps frames in flight itself needs fewer, and each one
    // is a frame-sized buffer.
    int queuedFrames = 0;
    // Encoder threads; 0 lets the encoder take the cores the compositor leaves idle. With several
    // frame threads libx265 may encode the same frames differently from one run to the next.
    int encoderThreads = 0;
    // Frames the encoder looks ahead at most; 0 takes the preset's.
    int encoderLookahead = 0;
};

struct ExportAudioSettings {
    int sampleRate = 48000;
    int channels = 2;
    std::int64_t bitRate = 192000;
};

// A composed frame already in the encoder's own format (ExportMovieWriter::prepareVideo), or a
// picture of that format to compose a frame into (ExportMovieWriter::encoderPicture, its planes
// in `encoded`); empty when the writer converts its frames itself.
struct ExportPreparedFrame {
    std::shared_ptr<void> picture;
    EncoderPicture encoded;
    bool isEmpty() const { return !picture; }
};

class ExportMovieWriter {
public:
    virtual ~ExportMovieWriter() = default;

    // Adds the audio input; false when the writer cannot take one (the movie then has none).
    virtual bool addAudioInput(const ExportAudioSettings& settings) = 0;
    virtual bool hasAudioInput() const = 0;
    // False on failure; errorDescription() then says why.
    virtual bool startWriting() = 0;
    virtual ExportWriterStatus status() const = 0;
    // None when the writer has no error to tell.
    virtual std::optional<std::string> errorDescription() const = 0;

    virtual bool isReadyForMoreVideo() const = 0;
    // Blocks at most `timeout` until the video input is ready again; true when it is. A writer
    // that cannot wait answers false at once; after a false answer the caller pauses.
    virtual bool waitForVideoReadiness(std::chrono::milliseconds timeout) const;
    // Queues a composed frame shown at frameIndex ÷ frame rate. The writer keeps its own share of
    // the pixels until encoded: the caller must not draw into them again.
    virtual bool appendVideo(const PixelBuffer& frame, std::int64_t frameIndex) = 0;
    // Converts a composed frame into the encoder's own format on the calling thread, so the
    // writer's threads only encode it; safe from several threads at once. Empty when this writer
    // converts frames itself: append the frame with appendVideo then. Throws
    // TimelineExportError.writerFailed when the frame cannot be converted.
    virtual ExportPreparedFrame prepareVideo(const PixelBuffer& frame);
    // A picture of the encoder's own format and the movie's size for the caller to compose a
    // frame straight into (its `encoded` planes), then queue with appendPreparedVideo; safe from
    // several threads at once. Empty when this writer takes composed BGRA frames only.
    virtual ExportPreparedFrame encoderPicture();
    // Queues a frame prepareVideo made, or a picture from encoderPicture filled, shown at
    // frameIndex ÷ frame rate; as appendVideo otherwise.
    virtual bool appendPreparedVideo(ExportPreparedFrame frame, std::int64_t frameIndex);
    virtual void markVideoFinished() = 0;

    virtual bool isReadyForMoreAudio() const = 0;
    // Interleaved 16-bit samples starting at `firstFrame` (in sample frames of the input's rate).
    virtual bool appendAudio(const std::int16_t* samples, std::int64_t frames, int channels,
                             std::int64_t firstFrame) = 0;
    virtual void markAudioFinished() = 0;

    // Blocks until the movie is complete or has failed.
    virtual void finishWriting() = 0;
    virtual void cancelWriting() = 0;
};

// A writer of a new file at `path` (never over an existing one) with the container's muxer
// ("mp4" or "mov"), libx264 or libx265, AAC audio, and a bounded frame queue whose encoder thread
// converts and encodes frame n while the caller composes frame n + 1. Throws MovieWriterError
// when the file cannot be created.
std::unique_ptr<ExportMovieWriter> makeExportMovieWriter(const std::filesystem::path& path,
                                                         TimelineExportContainer container,
                                                         const ExportVideoSettings& video);

}  // namespace vexelo
