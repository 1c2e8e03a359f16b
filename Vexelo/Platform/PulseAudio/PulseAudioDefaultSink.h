#pragma once

// The source that hears what the default sink plays (its monitor): what "system audio" means
// on a PulseAudio desktop.

#include <chrono>
#include <optional>
#include <string>

namespace vexelo {

// Nothing when the server cannot be reached in time or has no default sink. An empty `server`
// means the one the environment names.
std::optional<std::string> pulseAudioDefaultSinkMonitor(
    const std::string& server = {},
    std::chrono::milliseconds timeLimit = std::chrono::milliseconds(3000));

}  // namespace vexelo
