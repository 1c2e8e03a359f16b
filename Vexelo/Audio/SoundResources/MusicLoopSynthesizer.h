#pragma once

// The background-music loops the project ships: a few bars per track, synthesised by the build
// from simple voices (pad, bass, plucked arpeggio, and drums made from the click voices),
// chosen by the track's style and varied by its id. Deterministic: the same ids give the same
// bytes. Each loop wraps: notes that ring past the end continue at its start.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vexelo {

struct MusicLoopSynthesizer {
    static constexpr int sampleRate = 48000;

    struct Style {
        double tempo = 90;  // beats per minute, four beats a bar
        int rootMidi = 57;  // key note of the loop
        bool minor = false;
        std::array<int, 4> progression = {0, 4, 5, 3};  // scale degree of each bar's chord
        bool sevenths = false;
        double padLevel = 0.5;
        int padHarmonics = 4;
        double bassLevel = 0.5;
        double pluckLevel = 0.3;
        double pluckStep = 0.5;  // beats between arpeggio notes; 0 for none
        double swing = 0;        // delay of every second arpeggio note, as a fraction of a step
        double drumLevel = 0.5;  // 0 for none
    };

    struct Loop {
        std::vector<float> left;
        std::vector<float> right;
    };

    // A known style id gets its own character; any other id one of those, picked by its hash.
    static const Style& style(std::string_view styleID);

    static std::size_t loopLength(const Style& style);
    static Loop synthesize(std::string_view styleID, std::string_view trackID);

    // 16-bit stereo PCM WAV bytes at 48 kHz.
    static std::vector<std::uint8_t> stereoWAV(const Loop& loop);
    static std::vector<std::uint8_t> render(std::string_view styleID, std::string_view trackID);
};

}  // namespace vexelo
