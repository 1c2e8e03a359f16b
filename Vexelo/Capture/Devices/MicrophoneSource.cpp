/*
 * Picks a capture source from the sound server's list and measures the loudness of interleaved
 * samples. The choice goes from the requested name to the server's default, and both lookups pass
 * over monitors.
 */
#include "Vexelo/Capture/Devices/MicrophoneSource.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

std::optional<PulseAudioSource> microphoneNamed(const std::vector<PulseAudioSource>& sources,
                                                const std::string& name) {
    for (const auto& source : sources)
        if (source.name == name && !source.isMonitor) return source;
    return std::nullopt;
}

}  // namespace

std::optional<PulseAudioSource> chosenMicrophoneSource(PulseAudioConnection& connection,
                                                       const std::optional<std::string>& deviceID) {
    const auto sources = connection.sources();
    // An ID that matches no microphone falls through to the default instead of failing. If the
    // default is itself a monitor, the result is empty.
    if (deviceID && !deviceID->empty())
        if (auto named = microphoneNamed(sources, *deviceID)) return named;
    if (auto name = connection.defaultSourceName())
        if (auto fallback = microphoneNamed(sources, *name)) return fallback;
    return std::nullopt;
}

unsigned averageChannelPowers(const float* samples, std::size_t frames, unsigned channels,
                              std::array<float, maximumMeteredChannels>& powers) {
    channels = std::min(channels, maximumMeteredChannels);
    std::array<double, maximumMeteredChannels> sums{};
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const float* row = samples + frame * channels;
        for (unsigned c = 0; c < channels; ++c) sums[c] += double(row[c]) * double(row[c]);
    }
    for (unsigned c = 0; c < channels; ++c) {
        const double meanSquare = frames ? sums[c] / double(frames) : 0.0;
        // A channel at a constant 0.5 has mean square 0.25, about -6 dB. Silence or zero frames
        // give minus infinity without taking the logarithm of zero.
        powers[c] = meanSquare > 0 ? float(10.0 * std::log10(meanSquare)) : -HUGE_VALF;
    }
    return channels;
}

}  // namespace vexelo
