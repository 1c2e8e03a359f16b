/*
 * Cleans up one channel of speech by running it through a chain of stages: an 80 Hz high-pass, hum
 * notches, noise reduction, de-essing, equaliser and compressor, in that order. VoiceChainStream
 * builds the stages its settings ask for and feeds them block by block; envelopes and held samples
 * carry over, so the blocks of one channel must come in order. Noise reduction works on whole
 * frames and may give back fewer or more samples than it was handed, so finish() has to follow the
 * last block. The functions in AudioProcessor run the same stages over a complete channel and
 * leave the result in it.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Vexelo/Audio/Processing/AudioProcessor.h"
#include "Vexelo/Audio/Processing/AudioStreamStages.h"
#include "Vexelo/Audio/RNNoise/RNNoiseProcessor.h"
#include "Vexelo/Model/TimelineAudioSettings.h"

namespace vexelo {

namespace {

struct BiquadAngle {
    float c;
    float s;
};

// The angle in double precision, its sine and cosine in single precision.
BiquadAngle biquadAngle(double frequency, double sampleRate) {
    const auto w0 = static_cast<float>(2 * std::numbers::pi * frequency / sampleRate);
    return {std::cos(w0), std::sin(w0)};
}

// Divides by a0 so the filter needs five coefficients, stored in the order b0, b1, b2, a1, a2. The
// callers pass an a0 above 1 as long as the frequency lies between 0 and half the sample rate.
AudioBiquadCoefficients normalisedBiquad(float b0, float b1, float b2, float a0, float a1,
                                         float a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// The gain reduction of a level `ratio`-compressed above `threshold`, as a factor.
float compressionFactor(float envelope, float threshold, float ratio) {
    // The floor keeps the logarithm finite for a silent envelope. With the envelope at twice the
    // threshold and a ratio of 4, `over` is 0.301 and the factor 0.595, so a level of 2 thresholds
    // comes out at 1.19.
    const float over = std::log10(std::max(1e-10f, envelope / threshold));
    return std::pow(10.0f, over * -20.0f * (1 - 1 / ratio) / 20.0f);
}

// The denoiser works on floats in the 16-bit range, while the chain's samples have full scale at
// 1.0.
constexpr float noiseScale = 32768.0f;
constexpr float noiseUnscale = 1.0f / 32768.0f;

}  // namespace

AudioBiquadCoefficients AudioBiquadCoefficients::highPass(double frequency, double sampleRate) {
    const auto [c, s] = biquadAngle(frequency, sampleRate);
    // Alpha is s / (2Q), so 1.414 means a Q of about 0.707: the flattest pass band, with no peak
    // at the corner.
    const float alpha = s / 1.414f;
    return normalisedBiquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

AudioBiquadCoefficients AudioBiquadCoefficients::lowPass(double frequency, double sampleRate) {
    const auto [c, s] = biquadAngle(frequency, sampleRate);
    const float alpha = s / 1.414f;
    return normalisedBiquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

AudioBiquadCoefficients AudioBiquadCoefficients::notch(double frequency, double sampleRate) {
    const auto [c, s] = biquadAngle(frequency, sampleRate);
    // A Q of 30: at 50 Hz the notch is less than 2 Hz wide, so the voice around it is hardly
    // touched.
    const float alpha = s / 60.0f;
    return normalisedBiquad(1, -2 * c, 1, 1 + alpha, -2 * c, 1 - alpha);
}

AudioBiquadCoefficients AudioBiquadCoefficients::peaking(double frequency, double gainDB,
                                                         double sampleRate) {
    const auto [c, s] = biquadAngle(frequency, sampleRate);
    const float alpha = s * 0.5f;
    // Divided by 40, not 20, because the gain at the centre is a squared: for 6 dB, a is 1.41 and
    // the centre gain 2.0.
    const auto a = static_cast<float>(std::pow(10.0, gainDB / 40));
    return normalisedBiquad(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c,
                            1 - alpha / a);
}

NoiseReductionStage::NoiseReductionStage(float amount)
    : m_processor(std::make_unique<RNNoiseProcessor>()),
      m_amount(amount),
      m_frame(RNNoiseProcessor::frameSize) {
    // Room for one frame is enough, since process() never lets more than that gather.
    m_held.reserve(RNNoiseProcessor::frameSize);
}

NoiseReductionStage::~NoiseReductionStage() = default;

// Appends `count` samples to `out`, mixing the original with the denoised signal: an amount of
// 0.25 keeps 75% of the original. `count` may be below the frame size, but not above it.
void NoiseReductionStage::denoiseFrame(const float* samples, std::size_t count,
                                       std::vector<float>& out) {
    // The buffer still holds the previous frame's output, which would otherwise follow the samples
    // of a short last frame into the denoiser.
    std::fill(m_frame.begin(), m_frame.end(), 0.0f);
    for (std::size_t i = 0; i < count; ++i) m_frame[i] = samples[i] * noiseScale;
    m_processor->processFrame(m_frame.data());
    const float a = m_amount;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(samples[i] * (1 - a) + m_frame[i] * noiseUnscale * a);
}

// Appends whole denoised frames and holds back the rest, less than one frame, for the next call.
// For a frame size of 480 with 100 samples held, 1000 new ones split into 380 that fill the held
// frame, one frame taken straight from the input, and 140 held.
void NoiseReductionStage::process(const float* samples, std::size_t count,
                                  std::vector<float>& out) {
    constexpr std::size_t size = RNNoiseProcessor::frameSize;
    std::size_t i = 0;
    if (!m_held.empty()) {
        const std::size_t take = std::min(size - m_held.size(), count);
        m_held.insert(m_held.end(), samples, samples + take);
        i = take;
        if (m_held.size() < size) return;
        denoiseFrame(m_held.data(), size, out);
        m_held.clear();
    }
    for (; i + size <= count; i += size) denoiseFrame(samples + i, size, out);
    m_held.insert(m_held.end(), samples + i, samples + count);
}

// Pads the held samples with silence to a frame but returns just their own number, so the total
// output is as long as the input. A second call adds nothing.
void NoiseReductionStage::finish(std::vector<float>& out) {
    if (m_held.empty()) return;
    denoiseFrame(m_held.data(), m_held.size(), out);
    m_held.clear();
}

// Attack and release are one-pole factors for 1 ms and 50 ms at the given rate. From amount 0 to 1
// the threshold falls from 0.02 to 0.004 and the ratio rises from 2 to 8.
DeEsserStage::DeEsserStage(double sampleRate, double amount)
    : m_highPass(AudioBiquadCoefficients::highPass(4000, sampleRate)),
      m_lowPass(AudioBiquadCoefficients::lowPass(9000, sampleRate)),
      m_attack(std::exp(-1.0f / (0.001f * static_cast<float>(sampleRate)))),
      m_release(std::exp(-1.0f / (0.05f * static_cast<float>(sampleRate)))),
      m_threshold((1 - 0.8f * static_cast<float>(amount)) * 0.02f),
      m_ratio(6 * static_cast<float>(amount) + 2) {}

void DeEsserStage::process(float* samples, std::size_t count) {
    // The level is measured on a filtered copy, roughly 4 to 9 kHz, while the gain is applied to
    // the full-range sample.
    m_detection.assign(samples, samples + count);
    m_highPass.process(m_detection.data(), count);
    m_lowPass.process(m_detection.data(), count);
    float e = m_envelope;
    for (std::size_t i = 0; i < count; ++i) {
        const float d = std::fabs(m_detection[i]);
        // A smaller factor follows the input faster, so the envelope rises quickly on a hiss and
        // falls back slowly.
        const float k = e < d ? m_attack : m_release;
        e = (1 - k) * d + k * e;
        if (e > m_threshold) samples[i] *= compressionFactor(e, m_threshold, m_ratio);
    }
    m_envelope = e;
}

// From amount 0 to 1 the threshold falls from 0.2 to 0.05, the ratio rises from 2 to 8 and the
// make-up gain from 1 to 1.2.
CompressorStage::CompressorStage(double amount)
    : m_threshold(0.2f - 0.15f * static_cast<float>(amount)),
      m_ratio(6 * static_cast<float>(amount) + 2),
      m_makeUp(1 + 0.2f * static_cast<float>(amount)) {}

void CompressorStage::process(float* samples, std::size_t count) {
    // Fixed for 48000 Hz: 5 ms attack, 100 ms release.
    constexpr float attack = 0.99584198f;
    // One minus `attack`, as `releaseIn` is one minus `release`, so a steady input brings the
    // envelope to its own level.
    constexpr float attackIn = 0.0041580200f;
    constexpr float release = 0.99979168f;
    constexpr float releaseIn = 0.00020831823f;
    float e = m_envelope;
    for (std::size_t i = 0; i < count; ++i) {
        const float d = std::fabs(samples[i]);
        e = d > e ? e * attack + d * attackIn : e * release + d * releaseIn;
        if (e > m_threshold) samples[i] *= compressionFactor(e, m_threshold, m_ratio) * m_makeUp;
    }
    m_envelope = e;
}

VoiceChainStream::VoiceChainStream(const TimelineAudioSettings& settings, double sampleRate) {
    // Decided by the switches, not the amounts: noise reduction enabled with amount 0 still gets
    // the high-pass below.
    m_passThrough = !(settings.deHumEnabled || settings.noiseReductionEnabled ||
                      settings.deEssEnabled || settings.eqEnabled || settings.compressorEnabled);
    if (m_passThrough) return;
    m_before.emplace_back(AudioBiquadCoefficients::highPass(80, sampleRate));
    if (settings.deHumEnabled) {
        const double base = settings.deHumFrequency == AudioDeHumFrequency::hz50 ? 50 : 60;
        // The hum's base frequency and its next three multiples: 50, 100, 150 and 200 Hz, or 60 to
        // 240 Hz.
        for (int k = 1; k <= 4; ++k)
            m_before.emplace_back(AudioBiquadCoefficients::notch(k * base, sampleRate));
    }
    if (settings.noiseReductionEnabled) {
        const auto amount = static_cast<float>(settings.noiseReductionAmount);
        // Without a stage here process() takes its direct path, where the output is as long as the
        // input.
        if (amount > 0) m_noise = std::make_unique<NoiseReductionStage>(std::min(amount, 1.0f));
    }
    if (settings.deEssEnabled)
        m_deEsser = std::make_unique<DeEsserStage>(sampleRate, settings.deEssAmount);
    if (settings.eqEnabled) {
        const double bands[3][2] = {
            {200, settings.eqLowGain}, {1000, settings.eqMidGain}, {4000, settings.eqHighGain}};
        // A band within 0.1 dB of flat is left out, as it would cost time and change next to
        // nothing.
        for (const auto& band : bands)
            if (!(std::fabs(band[1]) <= 0.1))
                m_equaliser.emplace_back(
                    AudioBiquadCoefficients::peaking(band[0], band[1], sampleRate));
    }
    if (settings.compressorEnabled)
        m_compressor = std::make_unique<CompressorStage>(settings.compressorAmount);
}

VoiceChainStream::~VoiceChainStream() = default;
VoiceChainStream::VoiceChainStream(VoiceChainStream&&) noexcept = default;

// Called for the output of both process() and finish(), so these stages see one unbroken signal;
// `count` is 0 while the noise stage is still filling a frame.
void VoiceChainStream::afterNoiseReduction(float* samples, std::size_t count) {
    if (m_deEsser) m_deEsser->process(samples, count);
    for (BiquadStage& band : m_equaliser) band.process(samples, count);
    if (m_compressor) m_compressor->process(samples, count);
}

// Replaces the contents of `out`, so `samples` must not point into it.
void VoiceChainStream::process(const float* samples, std::size_t count, std::vector<float>& out) {
    out.clear();
    if (m_passThrough) {
        out.assign(samples, samples + count);
        return;
    }
    if (!m_noise) {
        out.assign(samples, samples + count);
        for (BiquadStage& stage : m_before) stage.process(out.data(), count);
        afterNoiseReduction(out.data(), count);
        return;
    }
    // The noise stage appends to `out`, so the filters before it need a buffer of their own.
    std::vector<float> filtered(samples, samples + count);
    for (BiquadStage& stage : m_before) stage.process(filtered.data(), count);
    m_noise->process(filtered.data(), count, out);
    afterNoiseReduction(out.data(), out.size());
}

void VoiceChainStream::finish(std::vector<float>& out) {
    out.clear();
    if (!m_noise) return;
    m_noise->finish(out);
    afterNoiseReduction(out.data(), out.size());
}

namespace AudioProcessor {

void processChannel(AudioChannel& channel, const TimelineAudioSettings& settings,
                    double sampleRate) {
    VoiceChainStream chain(settings, sampleRate);
    if (chain.isPassThrough() || channel.empty()) return;
    std::vector<float> processed;
    processed.reserve(channel.size());
    chain.process(channel.data(), channel.size(), processed);
    // A separate vector, because finish() clears the one it is given and would wipe the processed
    // samples.
    std::vector<float> tail;
    chain.finish(tail);
    processed.insert(processed.end(), tail.begin(), tail.end());
    channel.swap(processed);
}

void applyBiquad(AudioChannel& channel, const AudioBiquadCoefficients& coefficients) {
    BiquadStage(coefficients).process(channel.data(), channel.size());
}

// An amount that is 0, negative or not a number leaves the channel as it is; one above 1 counts as
// 1.
void reduceNoise(AudioChannel& channel, double amount) {
    const auto a = static_cast<float>(amount);
    if (!(a > 0) || channel.empty()) return;
    NoiseReductionStage stage(std::min(a, 1.0f));
    std::vector<float> out;
    out.reserve(channel.size());
    stage.process(channel.data(), channel.size(), out);
    stage.finish(out);
    channel.swap(out);
}

void deEss(AudioChannel& channel, double sampleRate, double amount) {
    DeEsserStage(sampleRate, amount).process(channel.data(), channel.size());
}

// Takes no sample rate because the envelope's timing is fixed: at 24000 Hz the same factors would
// last twice as long, 10 ms and 200 ms.
void compress(AudioChannel& channel, double amount) {
    CompressorStage(amount).process(channel.data(), channel.size());
}

}  // namespace AudioProcessor

}  // namespace vexelo
