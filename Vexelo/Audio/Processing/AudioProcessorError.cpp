/*
 * Builds each error from its kind and a fixed description; a message, where one is taken, is kept
 * as the payload and also appended, so processingFailed("x") reads "Audio processing failed: x".
 */
#include "Vexelo/Audio/Processing/AudioProcessorError.h"

namespace vexelo {

AudioProcessorError AudioProcessorError::engineStartFailed(const std::string& message) {
    return {Kind::engineStartFailed, message, "Audio engine failed to start: " + message};
}

AudioProcessorError AudioProcessorError::processingFailed(const std::string& message) {
    return {Kind::processingFailed, message, "Audio processing failed: " + message};
}

AudioProcessorError AudioProcessorError::noAudioTrack() {
    return {Kind::noAudioTrack, {}, "No audio track found in source asset."};
}

AudioProcessorError AudioProcessorError::readerCreationFailed() {
    return {Kind::readerCreationFailed, {}, "Failed to create audio reader."};
}

}  // namespace vexelo
