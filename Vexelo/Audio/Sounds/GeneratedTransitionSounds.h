#pragma once

// The synthesised transition whooshes: swept band-passed noise under a rise-and-fall envelope,
// optionally over a low sine rumble. Their ids take no suffixes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vexelo {

struct GeneratedTransitionSounds {
    static constexpr double peak = 0.78;

    struct WhooshVoice {
        double duration = 0;
        double startFrequency = 0;
        double endFrequency = 0;
        double q = 0;
        double peakPosition = 0;
        double airGain = 0;
        double rumbleGain = 0;
        bool operator==(const WhooshVoice&) const = default;
    };

    using VoiceTable = std::map<std::string, WhooshVoice, std::less<>>;

    // Built once, on first use from any thread.
    static const VoiceTable& voices();
    static const WhooshVoice* voice(std::string_view id);

    // duration x 48000, truncated; 0 for a duration that is not a positive finite length.
    static std::size_t sampleCount(const WhooshVoice& voice);

    // The samples before normalisation, and the finished WAV file bytes.
    static std::vector<double> synthesize(const WhooshVoice& voice, std::string_view seedID);
    static std::vector<std::uint8_t> render(const WhooshVoice& voice, std::string_view seedID);
};

}  // namespace vexelo
