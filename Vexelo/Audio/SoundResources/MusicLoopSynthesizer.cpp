/*
 * Renders a short stereo music loop from a style and a track id and packs it as WAV bytes. The
 * style supplies tempo, harmony and layer levels, while a hash of the track id shifts the key and
 * the start of the progression. From these, synthesize builds one chord per bar, and the pad,
 * bass, pluck and drum layers add themselves to a shared circular buffer. Normalising comes after
 * the last layer, because a tail wrapped from the end can raise the level at the start. Timing
 * rests on a beat rounded to whole samples, which loopLength and synthesize must compute alike.
 */
#include "Vexelo/Audio/SoundResources/MusicLoopSynthesizer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>

#include "Vexelo/Audio/Sounds/GeneratedClickSounds.h"
#include "Vexelo/Audio/Sounds/ProceduralAudio.h"

namespace vexelo {
namespace {

using Style = MusicLoopSynthesizer::Style;

constexpr double musicRate = MusicLoopSynthesizer::sampleRate;
constexpr double musicPeak = 0.8;

// The transparent comparator lets a string_view be looked up without building a string. Key order
// matters too: style() picks by position for unknown ids, so adding, removing or renaming an entry
// changes which style they get.
const std::map<std::string, Style, std::less<>>& musicStyles() {
    // tempo, root, minor, progression, sevenths, pad, harmonics, bass, pluck, step, swing, drums
    static const std::map<std::string, Style, std::less<>> styles = {
        {"lofi", {80, 57, false, {1, 4, 0, 5}, true, 0.45, 3, 0.55, 0.3, 1, 0, 0.45}},
        {"ambient", {70, 52, true, {0, 5, 2, 6}, false, 0.8, 5, 0.3, 0.2, 2, 0, 0}},
        {"upbeat", {120, 60, false, {0, 4, 5, 3}, false, 0.35, 4, 0.6, 0.35, 0.5, 0, 0.6}},
        {"corporate", {110, 55, false, {0, 5, 3, 4}, false, 0.4, 4, 0.5, 0.35, 0.5, 0.0, 0.4}},
        {"cinematic", {76, 50, true, {0, 5, 2, 6}, false, 0.9, 5, 0.5, 0.2, 1, 0, 0.3}},
        {"electronic", {124, 53, true, {0, 0, 5, 6}, true, 0.35, 6, 0.6, 0.3, 0.25, 0, 0.7}},
        {"chill", {92, 58, false, {0, 2, 3, 4}, true, 0.5, 3, 0.5, 0.3, 0.5, 0.25, 0.4}},
        {"acoustic", {100, 55, false, {0, 3, 0, 4}, false, 0.3, 2, 0.45, 0.45, 0.5, 0.1, 0.35}},
    };
    return styles;
}

// A sine table with linear interpolation: the loops need many oscillators, not precision.
class SineTable {
public:
    SineTable() {
        for (std::size_t i = 0; i <= size; ++i)
            m_values[i] = std::sin(2 * std::numbers::pi * static_cast<double>(i) / size);
    }
    // `phase` in cycles.
    double operator()(double phase) const {
        // Dropping the whole cycles leaves a position within the table: phase 2.25 becomes 0.25
        // and lands on entry 2048, the crest of the sine.
        const double position = (phase - std::floor(phase)) * size;
        const auto i = static_cast<std::size_t>(position);
        const double fraction = position - static_cast<double>(i);
        return m_values[i] + (m_values[i + 1] - m_values[i]) * fraction;
    }

private:
    static constexpr std::size_t size = 8192;
    // The extra entry repeats the start of the cycle, so interpolating from the last step, 8191,
    // can read its right-hand neighbour without a wrap test.
    std::array<double, size + 1> m_values{};
};

const SineTable& sineTable() {
    static const SineTable table;
    return table;
}

// Note 69 is 440 Hz and 12 notes make an octave, so 57 gives 220 Hz. The note is a double so that
// the pad can detune by fractions of a semitone.
double midiFrequency(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12);
}

// Semitones above the key note of scale degree `degree` (any integer; octaves wrap).
int scaleSemitones(bool minor, int degree) {
    static constexpr int major[] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr int minorScale[] = {0, 2, 3, 5, 7, 8, 10};
    // Integer division truncates towards zero, so negative degrees are shifted by 6 to round down.
    // Degree -1 gives octave -1 and step 6, which in major is -12 + 11 = -1 semitone; plain
    // division would give step -1, outside the table.
    const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    const int step = degree - octave * 7;
    return octave * 12 + (minor ? minorScale[step] : major[step]);
}

// Stacks every second scale degree, giving a triad or a seventh chord in the key. Degree 4 in
// major takes degrees 4, 6 and 8, which are 7, 11 and 14 semitones above the root. The chord's
// root comes first, and synthesize relies on that for the bass line.
std::vector<int> chordNotes(const Style& style, int root, int degree) {
    std::vector<int> notes;
    const int count = style.sevenths ? 4 : 3;
    for (int k = 0; k < count; ++k)
        notes.push_back(root + scaleSemitones(style.minor, degree + 2 * k));
    return notes;
}

// A mix buffer in which everything written past the end continues at the start.
struct LoopBuffer {
    std::vector<double> left;
    std::vector<double> right;
    explicit LoopBuffer(std::size_t n) : left(n, 0.0), right(n, 0.0) {}
    // Pan runs from -1 (left) to 1 (right), and the two gains always sum to 2: 0.6 gives 0.4 left
    // and 1.6 right, while 0 gives 1 on both. The buffer must not be empty, because the index is
    // taken modulo its length.
    void add(std::size_t at, double value, double pan) {
        const std::size_t i = at % left.size();
        left[i] += value * (1 - pan);
        right[i] += value * (1 + pan);
    }
};

// Holds each chord for its bar and lets it fade for 0.6 s into the next one, whose 0.35 s attack
// rises underneath. The last bar's fade lands on the first bar, which hides the seam of the loop.
void addPad(LoopBuffer& out, const Style& style, const std::vector<std::vector<int>>& chords,
            std::size_t barSamples) {
    if (style.padLevel <= 0) return;
    const auto attack = static_cast<std::size_t>(0.35 * musicRate);
    const auto release = static_cast<std::size_t>(0.6 * musicRate);
    const SineTable& sine = sineTable();
    std::vector<double> harmonicLevels;
    for (int h = 1; h <= style.padHarmonics; ++h) harmonicLevels.push_back(1 / std::pow(h, 1.6));
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        // Dividing by the chord size keeps a seventh chord from being louder than a triad; the 0.5
        // further down does the same for the two detuned copies.
        const double level = style.padLevel / static_cast<double>(chords[bar].size());
        for (int note : chords[bar]) {
            for (double detune : {-0.05, 0.05}) {  // a twentieth of a semitone, spread wide
                const double frequency = midiFrequency(note + detune);
                const double pan = detune < 0 ? -0.6 : 0.6;
                for (std::size_t i = 0; i < barSamples + release; ++i) {
                    double env = i < attack ? std::sin(std::numbers::pi / 2 * i / attack) : 1.0;
                    if (i >= barSamples) env *= 1.0 - static_cast<double>(i - barSamples) / release;
                    const double t = static_cast<double>(i) / musicRate;
                    double v = 0;
                    for (std::size_t h = 0; h < harmonicLevels.size(); ++h)
                        v += sine(frequency * static_cast<double>(h + 1) * t) * harmonicLevels[h];
                    out.add(bar * barSamples + i, level * env * v * 0.5, pan);
                }
            }
        }
    }
}

void addBass(LoopBuffer& out, const Style& style, const std::vector<int>& roots,
             std::size_t beatSamples) {
    if (style.bassLevel <= 0) return;
    const SineTable& sine = sineTable();
    const std::size_t length = beatSamples * 9 / 10;
    const auto fade = static_cast<std::size_t>(0.03 * musicRate);
    for (std::size_t beat = 0; beat < roots.size() * 4; ++beat) {
        // Two octaves below the chord root, then raised by octaves until it is at least note 28,
        // about 41 Hz. A root of 48 drops to 24 and comes back up to 36.
        int note = roots[beat / 4] - 24;
        while (note < 28) note += 12;
        const double frequency = midiFrequency(note);
        // The note sounds for nine tenths of a beat plus a 30 ms fade. At the tempos in the table
        // this ends before the next beat, so bass notes do not overlap.
        for (std::size_t i = 0; i < length + fade; ++i) {
            const double t = static_cast<double>(i) / musicRate;
            double env = std::min(1.0, t / 0.005) * std::exp(-t * 3.5);
            if (i >= length) env *= 1.0 - static_cast<double>(i - length) / fade;
            const double phase = frequency * t;
            const double v = sine(phase) + 0.25 * sine(2 * phase) + 0.1 * sine(3 * phase);
            out.add(beat * beatSamples + i, style.bassLevel * env * v, 0);
        }
    }
}

void addPlucks(LoopBuffer& out, const Style& style, const std::vector<std::vector<int>>& chords,
               std::size_t beatSamples) {
    if (style.pluckLevel <= 0 || style.pluckStep <= 0) return;
    const SineTable& sine = sineTable();
    const double stepSamples = style.pluckStep * static_cast<double>(beatSamples);
    // A step of 0.25 beats gives 16 notes a bar, a step of 2 gives two.
    const auto perBar = static_cast<std::size_t>(std::lround(4 / style.pluckStep));
    const auto length = static_cast<std::size_t>(0.6 * musicRate);
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const std::vector<int>& chord = chords[bar];
        for (std::size_t k = 0; k < perBar; ++k) {
            // Up the chord and back down, an octave above the pad.
            const std::size_t cycle = 2 * chord.size() - 2;
            // A triad has a cycle of 4 and plays notes 0, 1, 2, 1; a seventh chord has a cycle of
            // 6 and plays 0, 1, 2, 3, 2, 1. The turning notes are not repeated. A chord needs at
            // least two notes, or the cycle would be zero.
            const std::size_t position = k % cycle;
            const std::size_t index = position < chord.size() ? position : cycle - position;
            const double frequency = midiFrequency(chord[index] + 12);
            double start = static_cast<double>(bar * beatSamples * 4) + k * stepSamples;
            // Only odd notes are delayed. At 92 beats per minute a half-beat step is 15652
            // samples, so a swing of 0.25 moves them by 3913.
            if (k % 2 == 1) start += style.swing * stepSamples;
            const auto at = static_cast<std::size_t>(start);
            const double pan = k % 2 == 0 ? -0.35 : 0.35;
            for (std::size_t i = 0; i < length; ++i) {
                const double t = static_cast<double>(i) / musicRate;
                // Harmonic h decays h times as fast as the fundamental and starts 2^(h-1) lower.
                const double decay = std::exp(-t * 7);
                double v = 0;
                double level = 1;
                for (int h = 1; h <= 4; ++h) {
                    level *= decay;
                    v += sine(frequency * h * t) * level;
                    level *= 0.5;
                }
                // A 2 ms rise avoids a click at the onset, and the linear fall brings the note to
                // silence at its end, where the exponential decay alone would not reach zero.
                v *= std::min(1.0, t / 0.002) * (1.0 - static_cast<double>(i) / length);
                out.add(at + i, style.pluckLevel * v, pan);
            }
        }
    }
}

// A click voice's burst, normalised, to play as a drum hit.
std::vector<double> drumHit(const GeneratedClickSounds::ClickVoice& voice, std::string_view seed) {
    std::vector<double> hit = GeneratedClickSounds::synthesize(voice, seed);
    double peak = 0;
    for (double v : hit) peak = std::max(peak, std::abs(v));
    const std::size_t fade = 480;
    for (std::size_t i = 0; i < hit.size(); ++i) {
        // Scaling to a peak of 1 makes the mix factors in addDrums comparable between hits; a
        // silent burst stays silent instead of dividing by zero.
        hit[i] = peak > 0 ? hit[i] / peak : 0;
        // The last 480 samples fade out linearly. Adding on the left side of the test, rather than
        // subtracting from the size, keeps a hit shorter than the fade from wrapping the unsigned
        // value.
        if (i + fade > hit.size()) hit[i] *= static_cast<double>(hit.size() - i) / fade;
    }
    return hit;
}

// Puts a kick on beats 1 and 3 of the bar, a snare on 2 and 4, and hats on every half beat, louder
// off the beat. Snare and hat are rendered once with seeds made from the track id and reused
// throughout the loop.
void addDrums(LoopBuffer& out, const Style& style, std::size_t bars, std::size_t beatSamples,
              std::string_view trackID) {
    if (style.drumLevel <= 0) return;
    const std::string id(trackID);
    const GeneratedClickSounds::ClickVoice snareVoice{{{1900, 0.8, 1.0}, {220, 1.2, 0.6}},
                                                      {{0, 1.0, 30, 1.0}}};
    const std::vector<double> snare = drumHit(snareVoice, id + "-snare");
    const std::vector<double> hat =
        drumHit(*GeneratedClickSounds::voice("vexel-click-006"), id + "-hat");
    const SineTable& sine = sineTable();
    const auto kickLength = static_cast<std::size_t>(0.35 * musicRate);
    for (std::size_t beat = 0; beat < bars * 4; ++beat) {
        const std::size_t at = beat * beatSamples;
        if (beat % 2 == 0) {
            double phase = 0;
            for (std::size_t i = 0; i < kickLength; ++i) {
                const double t = static_cast<double>(i) / musicRate;
                // The pitch falls from 120 Hz towards 45 Hz, so the phase is summed sample by
                // sample. Multiplying the current frequency by the time would give a different,
                // wrong sweep.
                phase += (45 + 75 * std::exp(-t * 30)) / musicRate;
                const double env = std::exp(-t * 9) * (1.0 - static_cast<double>(i) / kickLength);
                out.add(at + i, style.drumLevel * 0.9 * env * sine(phase), 0);
            }
        } else {
            for (std::size_t i = 0; i < snare.size(); ++i)
                out.add(at + i, style.drumLevel * 0.45 * snare[i], 0.05);
        }
        for (std::size_t half = 0; half < 2; ++half) {
            const double level = half == 0 ? 0.12 : 0.2;
            for (std::size_t i = 0; i < hat.size(); ++i)
                out.add(at + half * beatSamples / 2 + i, style.drumLevel * level * hat[i], 0.3);
        }
    }
}

}  // namespace

const Style& MusicLoopSynthesizer::style(std::string_view styleID) {
    const auto& styles = musicStyles();
    if (auto it = styles.find(styleID); it != styles.end()) return it->second;
    auto it = styles.begin();
    // The hash modulo the number of styles selects an entry, so an unknown id gets the same style
    // on each call.
    std::advance(it, ProceduralAudio::stableSeed(styleID) % styles.size());
    return it->second;
}

std::size_t MusicLoopSynthesizer::loopLength(const Style& style) {
    // Rounding the beat instead of the whole loop keeps the length an exact multiple of it. At 124
    // beats per minute a beat is 23226 samples, and eight bars are 743232.
    const auto beatSamples = static_cast<std::size_t>(std::lround(musicRate * 60 / style.tempo));
    // Four bars, or eight when four would last under eight seconds.
    const std::size_t bars = style.tempo > 120 ? 8 : 4;
    return bars * 4 * beatSamples;
}

MusicLoopSynthesizer::Loop MusicLoopSynthesizer::synthesize(std::string_view styleID,
                                                            std::string_view trackID) {
    const Style& s = style(styleID);
    const std::uint64_t seed = ProceduralAudio::stableSeed(trackID);
    const auto beatSamples = static_cast<std::size_t>(std::lround(musicRate * 60 / s.tempo));
    const std::size_t n = loopLength(s);
    const std::size_t bars = n / (4 * beatSamples);
    // Tracks of one style differ in key and in where their progression starts.
    const int root = s.rootMidi + static_cast<int>(seed % 6) - 2;
    const std::size_t rotation = (seed >> 8) % 4;
    std::vector<std::vector<int>> chords;
    std::vector<int> roots;
    for (std::size_t bar = 0; bar < bars; ++bar) {
        // With progression 1, 4, 0, 5 and a rotation of 2 the bars take 0, 5, 1, 4; an eight-bar
        // loop goes through the four twice.
        const int degree = s.progression[(bar + rotation) % 4];
        chords.push_back(chordNotes(s, root, degree));
        roots.push_back(chords.back().front());
    }

    LoopBuffer mix(n);
    addPad(mix, s, chords, 4 * beatSamples);
    addBass(mix, s, roots, beatSamples);
    addPlucks(mix, s, chords, beatSamples);
    addDrums(mix, s, bars, beatSamples, trackID);

    double peak = 0;
    for (std::size_t i = 0; i < n; ++i)
        peak = std::max({peak, std::abs(mix.left[i]), std::abs(mix.right[i])});
    // One gain for both channels preserves the stereo balance while the louder one peaks at 0.8. A
    // silent mix gets gain 0, which avoids a division by zero.
    const double gain = peak > 0 ? musicPeak / peak : 0;
    Loop loop;
    loop.left.resize(n);
    loop.right.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        loop.left[i] = static_cast<float>(mix.left[i] * gain);
        loop.right[i] = static_cast<float>(mix.right[i] * gain);
    }
    return loop;
}

std::vector<std::uint8_t> MusicLoopSynthesizer::stereoWAV(const Loop& loop) {
    // Channels of unequal length are cut to the shorter one. The byte count must fit in 32 bits;
    // the longest style here needs under 3 MB.
    const std::size_t frames = std::min(loop.left.size(), loop.right.size());
    const auto dataSize = static_cast<std::uint32_t>(frames * 4);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataSize);
    auto text = [&](std::string_view s) { out.insert(out.end(), s.begin(), s.end()); };
    auto u32 = [&](std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(v >> shift));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    text("RIFF");
    // The 44-byte header less the 8 bytes of the RIFF tag and this field.
    u32(dataSize + 36);
    text("WAVEfmt ");
    u32(16);
    u16(1);  // integer PCM
    u16(2);  // stereo
    u32(sampleRate);
    u32(sampleRate * 4);
    u16(4);
    u16(16);
    text("data");
    u32(dataSize);
    auto sample = [&](float v) {
        const double clamped = std::clamp(static_cast<double>(v), -1.0, 1.0);
        // Scaling by 32767 keeps both signs symmetric, and the clamp keeps the value within 16
        // bits: 0.8 becomes 26214. The cast to unsigned preserves the two's complement bits that
        // u16 splits into bytes.
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lrint(clamped * 32767))));
    };
    for (std::size_t i = 0; i < frames; ++i) {
        sample(loop.left[i]);
        sample(loop.right[i]);
    }
    return out;
}

std::vector<std::uint8_t> MusicLoopSynthesizer::render(std::string_view styleID,
                                                       std::string_view trackID) {
    return stereoWAV(synthesize(styleID, trackID));
}

}  // namespace vexelo
