#pragma once

// The synthesised click voices ("vexel-click-001" to "vexel-click-006") and the ids that derive
// press, release and variant sounds from them: "<voice>[-press|-release][~<variant>]".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

struct GeneratedClickSounds {
    static constexpr std::size_t sampleCount = 7680;  // 0.16 s
    static constexpr double peak = 0.82;

    struct FilterStage {
        double frequency = 0;
        double q = 0;
        double gain = 0;
        bool operator==(const FilterStage&) const = default;
    };

    struct Transient {
        double onset = 0;
        double level = 0;
        double burstDecay = 0;
        double frequencyScale = 0;
        bool operator==(const Transient&) const = default;
    };

    struct ClickVoice {
        std::vector<FilterStage> stages;
        std::vector<Transient> transients;
        bool operator==(const ClickVoice&) const = default;
    };

    enum class Phase { full, press, release };

    struct ParsedID {
        std::string baseID;
        Phase phase = Phase::full;
        int variant = 0;
        bool operator==(const ParsedID&) const = default;
    };

    using VoiceTable = std::map<std::string, ClickVoice, std::less<>>;

    // Built once, on first use from any thread.
    static const VoiceTable& voices();
    // The voice of a plain voice id (no suffixes), or null.
    static const ClickVoice* voice(std::string_view id);

    static ParsedID parseID(std::string_view id);
    // Only the low two bits of the variant count; variant 0 leaves the id as it is.
    static std::string variantID(std::string_view id, int variant);

    static ClickVoice applyPhase(ClickVoice voice, Phase phase);
    // `variant` 0…3; 0 (and anything else) leaves the voice unchanged.
    static ClickVoice applyVariant(ClickVoice voice, int variant);

    // The samples before normalisation, and the finished WAV file bytes.
    static std::vector<double> synthesize(const ClickVoice& voice, std::string_view seedID);
    static std::vector<std::uint8_t> render(const ClickVoice& voice, std::string_view seedID);
};

template <>
struct EnumTraits<GeneratedClickSounds::Phase> {
    static constexpr std::string_view name = "Phase";
    static constexpr EnumCase<GeneratedClickSounds::Phase> cases[] = {
        {GeneratedClickSounds::Phase::full, "full"},
        {GeneratedClickSounds::Phase::press, "press"},
        {GeneratedClickSounds::Phase::release, "release"},
    };
};

}  // namespace vexelo
