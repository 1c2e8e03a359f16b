/*
 * Supplies repeatable noise and a filter to shape it: stableSeed turns a text into a start state,
 * and nextNoise steps that state on each call. A filter outputs zero until setCoefficients has
 * run.
 */
#include "Vexelo/Audio/Sounds/ProceduralAudio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexelo {

std::uint64_t ProceduralAudio::stableSeed(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

double ProceduralAudio::nextNoise(std::uint64_t& state) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The top 53 bits fit a double exactly; dividing by 2^53 - 1 makes both -1 and 1 reachable.
    return static_cast<double>(state >> 11) / 9007199254740991.0 * 2 - 1;
}

void ProceduralAudio::BandPassFilter::setCoefficients(double frequency, double q) {
    // The upper limit stays below 24000 Hz, half the sample rate, where sin(w) would fall to zero.
    const double w = frequency <= 20
                         ? 2 * std::numbers::pi * 20 / sampleRate
                         : 2 * std::numbers::pi * std::min(frequency, 21600.0) / sampleRate;
    const double alpha = std::sin(w) / (2 * std::max(q, 0.1));
    const double a0 = 1 + alpha;
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
}

double ProceduralAudio::BandPassFilter::process(double x) {
    const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

}  // namespace vexelo
