#pragma once

// What the level meter and the voice-over recorder share of a microphone: which of the sound
// server's sources a capture takes, and the loudness of each channel of its sound.

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "Vexelo/Platform/PulseAudio/PulseAudioConnection.h"

namespace vexelo {

// The microphone that `deviceID` names, else the server's default one (monitors of outputs are
// not microphones).
std::optional<PulseAudioSource> chosenMicrophoneSource(PulseAudioConnection& connection,
                                                       const std::optional<std::string>& deviceID);

constexpr unsigned maximumMeteredChannels = 32;
// The average power, in dB relative to full scale, of each channel of interleaved samples (at
// most the first 32 channels); returns how many channels it measured.
unsigned averageChannelPowers(const float* samples, std::size_t frames, unsigned channels,
                              std::array<float, maximumMeteredChannels>& powers);

}  // namespace vexelo
