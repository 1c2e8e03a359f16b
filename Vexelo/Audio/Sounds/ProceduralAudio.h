#pragma once

// Synthesis primitives shared by the generated clicks and whooshes: a seed that is stable
// across runs and machines, a noise source and a band-pass filter, all at 48 kHz.

#include <cstdint>
#include <string_view>

namespace vexelo {

struct ProceduralAudio {
    static constexpr double sampleRate = 48000;

    // FNV-1a over the UTF-8 bytes, so an id renders the same sound everywhere.
    static std::uint64_t stableSeed(std::string_view text);

    // Advances the state and returns a value in -1…1.
    static double nextNoise(std::uint64_t& state);

    // Constant-0-dB-peak band-pass, direct form I; b1 is always 0.
    struct BandPassFilter {
        double b0 = 0;
        double b2 = 0;
        double a1 = 0;
        double a2 = 0;
        double x1 = 0;
        double x2 = 0;
        double y1 = 0;
        double y2 = 0;

        // Leaves the state as it was, so a sweep stays smooth.
        void setCoefficients(double frequency, double q);
        double process(double x);
    };
};

}  // namespace vexelo
