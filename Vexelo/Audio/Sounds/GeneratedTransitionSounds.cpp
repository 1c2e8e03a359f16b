/*
 * Renders a transition sound from a handful of numbers: seeded noise runs through two band-pass
 * filters that sweep together, an envelope shapes the sum, and the WAV writer normalises it.
 * render calls synthesize, which takes its length from sampleCount. The noise state and both
 * filters live inside one call, so the same voice and seed text give the same samples.
 */
#include "Vexelo/Audio/Sounds/GeneratedTransitionSounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Vexelo/Audio/Sounds/ProceduralAudio.h"
#include "Vexelo/Audio/Sounds/SoundEffectWAVWriter.h"

namespace vexelo {
namespace {

// Coefficients follow the sweep every few samples; the filter state carries over.
constexpr std::size_t whooshRetuneInterval = 8;

}  // namespace

const GeneratedTransitionSounds::VoiceTable& GeneratedTransitionSounds::voices() {
    // Values follow the field order of WhooshVoice, from duration in seconds to rumble gain. The
    // whip is the one voice that sweeps downwards, from 3400 to 900 Hz.
    static const VoiceTable table = {
        {"vexel-whoosh-soft", {0.55, 500, 1400, 1.4, 0.5, 0.35, 0}},
        {"vexel-whoosh-slide", {0.45, 700, 2600, 2.2, 0.38, 0.3, 0.08}},
        {"vexel-whoosh-whip", {0.32, 3400, 900, 3.2, 0.22, 0.45, 0.05}},
        {"vexel-whoosh-deep", {0.7, 220, 950, 1.8, 0.62, 0.22, 0.3}},
        {"vexel-whoosh-shimmer", {0.5, 2200, 5200, 4.0, 0.45, 0.5, 0}},
    };
    return table;
}

const GeneratedTransitionSounds::WhooshVoice* GeneratedTransitionSounds::voice(
    std::string_view id) {
    const auto& table = voices();
    auto it = table.find(id);
    // The pointer leads into the static table, so it stays valid after the call.
    return it == table.end() ? nullptr : &it->second;
}

std::size_t GeneratedTransitionSounds::sampleCount(const WhooshVoice& voice) {
    const double length = voice.duration * ProceduralAudio::sampleRate;
    // A non-finite or absurd duration renders nothing rather than a huge buffer.
    return length > 0 && length < 1e9 ? static_cast<std::size_t>(length) : 0;
}

std::vector<double> GeneratedTransitionSounds::synthesize(const WhooshVoice& voice,
                                                          std::string_view seedID) {
    const std::size_t n = sampleCount(voice);
    std::vector<double> samples(n, 0.0);
    std::uint64_t noise = ProceduralAudio::stableSeed(seedID);
    ProceduralAudio::BandPassFilter air;
    ProceduralAudio::BandPassFilter body;
    const double airQ = std::max(0.8 * voice.q, 0.1);
    const double bodyQ = std::max(voice.q, 0.1);
    // Keeps both envelope divisors, peakAt and 1 - peakAt, away from zero.
    const double peakAt = std::clamp(voice.peakPosition, 0.05, 0.95);
    // A ratio, so equal times cover equal musical intervals: halfway through the soft voice the
    // centre is 500 * 2.8^0.5, about 837 Hz, not 950.
    const double sweep = voice.endFrequency / voice.startFrequency;
    double rumblePhase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double p = static_cast<double>(i) / static_cast<double>(n);
        const double fc = voice.startFrequency * std::pow(sweep, p);
        // This must hold for the first sample too: a fresh filter has zero coefficients and would
        // stay silent.
        if (i % whooshRetuneInterval == 0) {
            air.setCoefficients(2 * fc, airQ);
            body.setCoefficients(fc, bodyQ);
        }
        const double env = p < peakAt
                               ? std::sin(std::numbers::pi / 2 * p / peakAt)
                               : std::cos(std::numbers::pi / 2 * (p - peakAt) / (1 - peakAt));
        const double x = ProceduralAudio::nextNoise(noise);
        double y = body.process(x) + voice.airGain * air.process(x);
        if (voice.rumbleGain > 0) {
            // The phase is accumulated because fc moves; computing it from i alone would bend the
            // pitch. The sine runs two octaves below the centre.
            rumblePhase += fc * 0.25 * 2 * std::numbers::pi / ProceduralAudio::sampleRate;
            y += std::sin(rumblePhase) * voice.rumbleGain;
        }
        samples[i] = env * env * y;
    }
    return samples;
}

std::vector<std::uint8_t> GeneratedTransitionSounds::render(const WhooshVoice& voice,
                                                            std::string_view seedID) {
    return SoundEffectWAVWriter::write(synthesize(voice, seedID), peak);
}

}  // namespace vexelo
