#pragma once

// The output and delegate object of one screen stream: it hands each valid sample to the
// callback for its kind and a stream that stopped on an error to `onStreamError`. It keeps no
// state besides its callbacks, which are set before the stream starts, so its two sample queues
// may call it at once.

#include <exception>
#include <functional>

namespace vexelo {

class CaptureStream;
struct CaptureSampleBuffer;
enum class CaptureAudioSource;
enum class CaptureStreamOutputType;

class StreamHandler {
public:
    using VideoSampleCallback = std::function<void(const CaptureSampleBuffer&)>;
    using AudioSampleCallback = std::function<void(const CaptureSampleBuffer&, CaptureAudioSource)>;

    explicit StreamHandler(std::function<void()> onStreamError);
    StreamHandler() = delete;
    StreamHandler(const StreamHandler&) = delete;
    StreamHandler& operator=(const StreamHandler&) = delete;

    std::function<void()> onStreamError;
    VideoSampleCallback onVideoSample;
    AudioSampleCallback onAudioSample;

    // Called by the stream on the queue given for the output type.
    void streamDidOutputSampleBuffer(const CaptureStream& stream, const CaptureSampleBuffer& sample,
                                     CaptureStreamOutputType type) const;
    // Called by the stream when it stopped on an error; the error is not passed on.
    void streamDidStopWithError(const CaptureStream& stream, std::exception_ptr error) const;
};

}  // namespace vexelo
