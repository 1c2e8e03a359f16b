/*
 * The signals are computed from their arguments alone, so a test can build the same one twice.
 * Files go out through FloatWAVFileWriter and come back through AudioProcessor::readSamples, so a
 * round trip tests both together. The level measures take half-open ranges of sample indices.
 */
#pragma once

// Tones, noise and float WAV files for the audio processing tests, and level measures of what
// comes back.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <random>
#include <vector>

#include "Vexelo/Audio/Processing/AudioProcessor.h"
#include "Vexelo/Audio/Processing/FloatWAVFileWriter.h"

namespace vexelo::audiotest {

inline AudioChannel sine(double frequency, double amplitude, std::size_t count,
                         double rate = 48000) {
    AudioChannel out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    return out;
}

// The seed is fixed, so equal arguments give equal noise. Two channels that should differ need
// different seeds.
inline AudioChannel noise(double amplitude, std::size_t count, unsigned seed = 7) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-1, 1);
    AudioChannel out(count);
    for (float& sample : out) sample = static_cast<float>(amplitude) * uniform(generator);
    return out;
}

// A float WAV of the channels (all of one length) at `rate`.
inline void writeFloatWAV(const std::filesystem::path& file, const AudioChannelSet& channels,
                          int rate = 48000) {
    std::filesystem::create_directories(file.parent_path());
    // The first channel sets the length, so there must be at least one, and a shorter one after it
    // would be read past its end.
    const std::size_t frames = channels[0].size();
    std::vector<float> interleaved(frames * channels.size());
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < channels.size(); ++c)
            interleaved[i * channels.size() + c] = channels[c][i];
    FloatWAVFileWriter writer(file, static_cast<int>(channels.size()), rate, frames);
    writer.append(interleaved.data(), frames);
    // The file appears under its name with this call; a writer destroyed without it leaves nothing
    // behind.
    writer.commit();
}

// The whole file as channels at 48000 Hz.
inline AudioChannelSet readAll(const std::filesystem::path& file, int channels = 2) {
    // The span of 1e6 s is far longer than the test files, so the read ends with the file.
    return AudioProcessor::readSamples({file, 0}, {0, 1e6}, channels);
}

inline double rms(const AudioChannel& x, std::size_t from, std::size_t to) {
    // The end is clamped to the signal, and an empty range gives 0 instead of a division by zero.
    to = std::min(to, x.size());
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

inline float peak(const AudioChannel& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    // This clamp is what makes the default end of SIZE_MAX mean the whole signal.
    to = std::min(to, x.size());
    float p = 0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::fabs(x[i]));
    return p;
}

}  // namespace vexelo::audiotest
