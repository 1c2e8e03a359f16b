#pragma once

// The processing stages as running state, so that a long clip can go through them block by
// block with the same result as one pass over the whole array: the whole-array operations of
// AudioProcessor are built on these.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Vexelo/Audio/Processing/AudioProcessor.h"
#include "Vexelo/Model/TimelineAudioSettings.h"

namespace vexelo {

class RNNoiseProcessor;

// Direct form I with its history; starts from zero.
class BiquadStage {
public:
    explicit BiquadStage(const AudioBiquadCoefficients& c) : m_c(c) {}
    void process(float* samples, std::size_t count) {
        float x1 = m_x1, x2 = m_x2, y1 = m_y1, y2 = m_y2;
        const AudioBiquadCoefficients c = m_c;
        for (std::size_t i = 0; i < count; ++i) {
            const float x = samples[i];
            const float y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            samples[i] = y;
        }
        m_x1 = x1, m_x2 = x2, m_y1 = y1, m_y2 = y2;
    }

private:
    AudioBiquadCoefficients m_c;
    float m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// Noise reduction in 480-sample frames, scaled to 16-bit range and blended by the amount. Holds
// back the samples of an incomplete frame until more come or the stream ends.
class NoiseReductionStage {
public:
    explicit NoiseReductionStage(float amount);
    ~NoiseReductionStage();
    // Appends what is complete to `out`.
    void process(const float* samples, std::size_t count, std::vector<float>& out);
    // The held-back samples, denoised as a zero-padded frame.
    void finish(std::vector<float>& out);

private:
    void denoiseFrame(const float* samples, std::size_t count, std::vector<float>& out);

    std::unique_ptr<RNNoiseProcessor> m_processor;
    float m_amount;
    std::vector<float> m_held;
    std::vector<float> m_frame;
};

class DeEsserStage {
public:
    DeEsserStage(double sampleRate, double amount);
    void process(float* samples, std::size_t count);

private:
    BiquadStage m_highPass;
    BiquadStage m_lowPass;
    std::vector<float> m_detection;
    float m_attack;
    float m_release;
    float m_threshold;
    float m_ratio;
    float m_envelope = 0;
};

class CompressorStage {
public:
    explicit CompressorStage(double amount);
    void process(float* samples, std::size_t count);

private:
    float m_threshold;
    float m_ratio;
    float m_makeUp;
    float m_envelope = 0;
};

// The clean-up chain of one channel. Output lags input by less than one noise-reduction frame;
// finish() hands out the rest.
class VoiceChainStream {
public:
    VoiceChainStream(const TimelineAudioSettings& settings, double sampleRate);
    ~VoiceChainStream();
    VoiceChainStream(VoiceChainStream&&) noexcept;

    // With every switch off the chain passes samples through unchanged.
    bool isPassThrough() const { return m_passThrough; }
    // Processes `samples` and replaces `out` with what is ready.
    void process(const float* samples, std::size_t count, std::vector<float>& out);
    void finish(std::vector<float>& out);

private:
    void afterNoiseReduction(float* samples, std::size_t count);

    bool m_passThrough = true;
    std::vector<BiquadStage> m_before;
    std::unique_ptr<NoiseReductionStage> m_noise;
    std::unique_ptr<DeEsserStage> m_deEsser;
    std::vector<BiquadStage> m_equaliser;
    std::unique_ptr<CompressorStage> m_compressor;
};

// Linear interpolation of m input samples onto n output samples, fed in order.
class LinearResamplerStream {
public:
    LinearResamplerStream(std::int64_t inputCount, std::int64_t outputCount)
        : m_m(inputCount), m_n(outputCount) {}

    // Takes the next input samples; appends every output that they complete to `out`.
    void process(const float* samples, std::size_t count, std::vector<float>& out);
    std::int64_t produced() const { return m_produced; }

    // Output i's position in the input, as the whole-array resampler computes it.
    static void position(std::int64_t i, std::int64_t m, std::int64_t n, std::int64_t& i0,
                         std::int64_t& i1, float& frac) {
        const double pos = static_cast<double>(i) /
                           static_cast<double>(std::max<std::int64_t>(1, n - 1)) *
                           static_cast<double>(m - 1);
        const double whole = std::floor(pos);
        i0 = whole < 1 ? 0 : std::min(static_cast<std::int64_t>(whole), m - 1);
        i1 = std::min(i0 + 1, m - 1);
        frac = static_cast<float>(pos - static_cast<double>(i0));
    }
    static float interpolate(float a, float b, float frac) { return (1 - frac) * a + frac * b; }

private:
    std::int64_t m_m;
    std::int64_t m_n;
    std::int64_t m_consumed = 0;
    std::int64_t m_produced = 0;
    float m_last = 0;
};

// The pooled K-weighted mean square of several channels.
class LoudnessMeter {
public:
    LoudnessMeter(int channels, double sampleRate);
    void add(int channel, const float* samples, std::size_t count);
    float gain(double targetLUFS) const;

private:
    std::vector<std::vector<BiquadStage>> m_weighting;
    std::vector<float> m_scratch;
    double m_sum = 0;
    std::int64_t m_count = 0;
};

// The limiter's gain: for each frame in order, the gain from the largest peak of it and the next
// L frames, with instant attack and a 120 ms release. Peaks are pushed ahead of the gains.
class PeakLimiterGain {
public:
    explicit PeakLimiterGain(double sampleRate);
    std::int64_t lookAhead() const { return m_lookAhead; }
    void pushPeak(float peak);
    // The gain of the next frame; its window's peaks must have been pushed (or be all there is).
    float nextGain();

private:
    struct Entry {
        std::int64_t index;
        float peak;
    };
    std::int64_t m_lookAhead;
    float m_release;
    float m_gain = 1;
    std::vector<Entry> m_ring;
    std::size_t m_mask;
    std::size_t m_head = 0;
    std::size_t m_tail = 0;
    std::int64_t m_pushed = 0;
    std::int64_t m_produced = 0;
};

}  // namespace vexelo
