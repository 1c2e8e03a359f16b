/*
 * Routes each sample of a stream by its output type, with system audio and microphone sharing one
 * callback and told apart by the source argument. Callbacks run on the calling thread before the
 * method returns, so a slow one holds up that stream's delivery.
 */
#include "Vexelo/Capture/Engine/StreamHandler.h"

#include "Vexelo/Capture/Engine/CaptureMediaWriter.h"

namespace vexelo {

StreamHandler::StreamHandler(StreamErrorCallback onStreamError)
    : onStreamError(std::move(onStreamError)) {}

void StreamHandler::didOutputSampleBuffer(CaptureStream&, const CaptureSampleBuffer& sample,
                                          CaptureStreamOutputType type) {
    if (!sample.isValid()) return;
    switch (type) {
        case CaptureStreamOutputType::screen:
            // Calling an empty std::function throws, so an output without a callback drops its
            // samples.
            if (onVideoSample) onVideoSample(sample);
            return;
        case CaptureStreamOutputType::audio:
            if (onAudioSample) onAudioSample(sample, CaptureAudioSource::system);
            return;
        case CaptureStreamOutputType::microphone:
            if (onAudioSample) onAudioSample(sample, CaptureAudioSource::microphone);
            return;
    }
}

void StreamHandler::didStopWithError(CaptureStream&, const CaptureStreamError& error) {
    if (onStreamError) onStreamError(error.what());
}

}  // namespace vexelo
