#pragma once

// The bytes of a generated sound-effect file: 16-bit mono PCM at 48 kHz, normalised to a peak
// and faded out over its last 240 samples, behind a fixed 44-byte RIFF/WAVE header.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vexelo {

struct SoundEffectWAVWriter {
    static constexpr std::size_t headerSize = 44;
    static constexpr std::size_t fadeOutSamples = 240;

    // `peak` is the wanted absolute peak as a fraction of full scale. A silent buffer gives
    // silent data, never an error.
    static std::vector<std::uint8_t> write(std::span<const double> samples, double peak);

    // The header alone, for `sampleCount` samples of data.
    static std::vector<std::uint8_t> header(std::size_t sampleCount);
};

}  // namespace vexelo
