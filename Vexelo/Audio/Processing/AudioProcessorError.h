#pragma once

// The audio processing's errors; what() is the user-facing description.

#include <stdexcept>
#include <string>

namespace vexelo {

class AudioProcessorError : public std::runtime_error {
public:
    enum class Kind { engineStartFailed, processingFailed, noAudioTrack, readerCreationFailed };

    static AudioProcessorError engineStartFailed(const std::string& message);
    static AudioProcessorError processingFailed(const std::string& message);
    static AudioProcessorError noAudioTrack();
    static AudioProcessorError readerCreationFailed();

    Kind kind() const { return m_kind; }
    // The message of engineStartFailed and processingFailed; empty for the other cases.
    const std::string& payload() const { return m_payload; }
    std::string errorDescription() const { return what(); }

private:
    AudioProcessorError(Kind kind, std::string payload, const std::string& description)
        : std::runtime_error(description), m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind;
    std::string m_payload;
};

}  // namespace vexelo
