/*
 * Synthesises short clicks by passing decaying noise bursts through band-pass filters. parseID
 * splits an id into base, phase and variant; the base finds a voice in the table, and applyPhase
 * and applyVariant each return a changed copy of a voice, so the shared table is never altered.
 * synthesize mixes the voice's bursts into a fixed-length buffer, and render turns that into WAV
 * bytes. The seed id sets the starting noise state.
 */
#include "Vexelo/Audio/Sounds/GeneratedClickSounds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "Vexelo/Audio/Sounds/ProceduralAudio.h"
#include "Vexelo/Audio/Sounds/SoundEffectWAVWriter.h"

namespace vexelo {
namespace {

struct ClickVariantFactors {
    double frequency;
    double decay;
    double onsetShift;  // bursts after the first
    double level;       // bursts after the first
};

// Indexed by variant number; row 0 changes nothing, and the row count sets the range applyVariant
// accepts.
constexpr ClickVariantFactors clickVariantFactors[] = {
    {1.0, 1.0, 0, 1.0},
    {0.96, 1.12, 0.007, 0.88},
    {1.05, 0.9, -0.005, 1.08},
    {0.93, 1.06, 0.011, 0.93},
};

// A base-10 integer with an optional sign and at least one digit, and nothing else.
std::optional<int> clickVariantNumber(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    // The sign is removed by hand because from_chars does not accept "+". Only one is removed, so
    // "+-3" fails the digit test below.
    if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits that do not fit an int are refused, so the negation below cannot overflow.
    if (error != std::errc{}) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

// Each voice lists its filter stages, then its bursts. In the first, the second burst starts at
// 0.062 s and scales the filters by 1.18, so 2600 becomes 3068.
const GeneratedClickSounds::VoiceTable& GeneratedClickSounds::voices() {
    static const VoiceTable table = {
        {"vexel-click-001",
         {{{2600, 1.6, 1.0}, {900, 1.2, 0.55}}, {{0, 1.0, 2200, 1.0}, {0.062, 0.55, 2800, 1.18}}}},
        {"vexel-click-002",
         {{{4300, 2.2, 1.0}, {1800, 1.5, 0.35}}, {{0, 1.0, 3000, 1.0}, {0.048, 0.65, 3600, 1.1}}}},
        {"vexel-click-003",
         {{{1100, 1.1, 1.0}, {420, 1.0, 0.8}}, {{0, 1.0, 1400, 1.0}, {0.075, 0.3, 1800, 1.25}}}},
        {"vexel-click-004",
         {{{320, 1.3, 1.0}, {1500, 1.8, 0.5}}, {{0, 1.0, 1100, 1.0}, {0.07, 0.5, 1600, 1.15}}}},
        {"vexel-click-005",
         {{{2000, 1.5, 0.9}, {700, 1.1, 0.6}}, {{0, 1.0, 2000, 1.0}, {0.058, 0.6, 2600, 1.2}}}},
        {"vexel-click-006", {{{5200, 3.0, 1.0}}, {{0, 1.0, 3500, 1.0}}}},
    };
    return table;
}

const GeneratedClickSounds::ClickVoice* GeneratedClickSounds::voice(std::string_view id) {
    const auto& table = voices();
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

// "vexel-click-001-press~2" gives base "vexel-click-001", phase press and variant 2. The base is
// not checked against the table, nor the variant against its range.
GeneratedClickSounds::ParsedID GeneratedClickSounds::parseID(std::string_view id) {
    ParsedID parsed;
    std::string_view rest = id;
    if (auto tilde = id.find('~'); tilde != std::string_view::npos) {
        // When the text after the first tilde is not a number, the tilde stays in the id: "a~1~2"
        // keeps its whole text as the base.
        if (auto variant = clickVariantNumber(id.substr(tilde + 1))) {
            parsed.variant = *variant;
            rest = id.substr(0, tilde);
        }
    }
    constexpr std::string_view press = "-press";
    constexpr std::string_view release = "-release";
    // Tested after the variant is cut off, since the phase stands before the tilde. Just one
    // suffix is removed: "x-press-release" gives release with base "x-press".
    if (rest.ends_with(press)) {
        parsed.phase = Phase::press;
        rest.remove_suffix(press.size());
    } else if (rest.ends_with(release)) {
        parsed.phase = Phase::release;
        rest.remove_suffix(release.size());
    }
    parsed.baseID = std::string(rest);
    return parsed;
}

std::string GeneratedClickSounds::variantID(std::string_view id, int variant) {
    // Wraps other numbers into 0 to 3: 5 becomes 1, 4 becomes 0 and -1 becomes 3.
    const int r = variant & 3;
    std::string out(id);
    if (r != 0) out += "~" + std::to_string(r);
    return out;
}

GeneratedClickSounds::ClickVoice GeneratedClickSounds::applyPhase(ClickVoice voice, Phase phase) {
    // front() and back() below need at least one burst.
    if (voice.transients.empty()) return voice;
    // Copies, because the assignments below replace the vector these come from.
    const Transient first = voice.transients.front();
    const Transient last = voice.transients.back();
    switch (phase) {
        case Phase::full:
            break;
        case Phase::press:
            voice.transients = {{0, 1.0, first.burstDecay, first.frequencyScale}};
            break;
        case Phase::release: {
            // A voice with a single burst would otherwise release at the same pitch as its press,
            // so it gets 1.12. "vexel-click-006" thus releases with scale 1.12, and
            // "vexel-click-001" with the 1.18 of its last burst.
            const double scale = voice.transients.size() == 1 ? 1.12 : last.frequencyScale;
            voice.transients = {{0, 1.0, last.burstDecay, scale}};
            break;
        }
    }
    return voice;
}

GeneratedClickSounds::ClickVoice GeneratedClickSounds::applyVariant(ClickVoice voice, int variant) {
    if (variant <= 0 || variant >= static_cast<int>(std::size(clickVariantFactors))) return voice;
    const ClickVariantFactors& f = clickVariantFactors[variant];
    // Variant 1 turns a 2600 stage into 2496.
    for (FilterStage& stage : voice.stages) stage.frequency *= f.frequency;
    for (std::size_t i = 0; i < voice.transients.size(); ++i) {
        Transient& t = voice.transients[i];
        t.burstDecay *= f.decay;
        // The first burst keeps its level and is not shifted. After applyPhase it is the only one,
        // so variants then differ just in frequency and decay.
        if (i == 0) {
            t.onset = std::max(t.onset, 0.0);
        } else {
            // Variant 2 moves an onset of 0.062 to 0.057 and raises a level of 0.55 to 0.594. The
            // clamp keeps an early burst from moving before the start.
            t.onset = std::max(t.onset + f.onsetShift, 0.0);
            t.level *= f.level;
        }
    }
    return voice;
}

std::vector<double> GeneratedClickSounds::synthesize(const ClickVoice& voice,
                                                     std::string_view seedID) {
    std::vector<double> samples(sampleCount, 0.0);
    // The noise state runs on from burst to burst, so bursts do not restart the same sequence.
    std::uint64_t noise = ProceduralAudio::stableSeed(seedID);
    std::vector<ProceduralAudio::BandPassFilter> filters;
    for (const Transient& t : voice.transients) {
        const double onsetSample = t.onset * ProceduralAudio::sampleRate;
        // Skips bursts at or past the end (and a non-finite onset) before converting.
        if (!(onsetSample < static_cast<double>(sampleCount))) continue;
        const auto start = static_cast<std::int64_t>(onsetSample);
        // Each burst starts with fresh filters, so ringing from the one before does not carry over
        // into it.
        filters.assign(voice.stages.size(), {});
        for (std::size_t s = 0; s < voice.stages.size(); ++s)
            filters[s].setCoefficients(voice.stages[s].frequency * t.frequencyScale,
                                       voice.stages[s].q);
        // A negative onset starts at sample 0, but the decay still counts from start, so the burst
        // enters partly faded.
        for (std::int64_t i = std::max<std::int64_t>(start, 0);
             i < static_cast<std::int64_t>(sampleCount); ++i) {
            const double n = ProceduralAudio::nextNoise(noise);
            // burstDecay is a rate per second: at 2200 the burst falls to 1/e in about 22 samples.
            const double e = std::exp(-static_cast<double>(i - start) /
                                      ProceduralAudio::sampleRate * t.burstDecay);
            const double x = n * e;
            double sum = 0;
            for (std::size_t s = 0; s < filters.size(); ++s)
                sum += voice.stages[s].gain * filters[s].process(x);
            // Added rather than assigned, because later bursts overlap the tails of earlier ones.
            samples[static_cast<std::size_t>(i)] += sum * t.level;
        }
    }
    return samples;
}

std::vector<std::uint8_t> GeneratedClickSounds::render(const ClickVoice& voice,
                                                       std::string_view seedID) {
    // The mixed samples have no fixed range of their own; the writer is given the peak of 0.82.
    return SoundEffectWAVWriter::write(synthesize(voice, seedID), peak);
}

}  // namespace vexelo
