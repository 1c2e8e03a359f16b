#pragma once

// The output and delegate object of one screen stream: it hands each valid sample to the
// callback for its kind and a stream that stopped on an error, with its reason, to
// `onStreamError`. It keeps no
// state besides its callbacks, which are set before the stream starts, so its two sample queues
// may call it at once.

#include <functional>
#include <string>

#include "Vexelo/Capture/Engine/CaptureStream.h"

namespace vexelo {

enum class CaptureAudioSource;

class StreamHandler final : public CaptureStreamOutput, public CaptureStreamDelegate {
public:
    using VideoSampleCallback = std::function<void(const CaptureSampleBuffer&)>;
    using AudioSampleCallback = std::function<void(const CaptureSampleBuffer&, CaptureAudioSource)>;

    using StreamErrorCallback = std::function<void(const std::string& reason)>;

    explicit StreamHandler(StreamErrorCallback onStreamError);
    StreamHandler() = delete;
    StreamHandler(const StreamHandler&) = delete;
    StreamHandler& operator=(const StreamHandler&) = delete;

    StreamErrorCallback onStreamError;
    VideoSampleCallback onVideoSample;
    AudioSampleCallback onAudioSample;

    void didOutputSampleBuffer(CaptureStream& stream, const CaptureSampleBuffer& sample,
                               CaptureStreamOutputType type) override;
    void didStopWithError(CaptureStream& stream, const CaptureStreamError& error) override;
};

}  // namespace vexelo
