/*
 * Measures loudness and limits peaks. LoudnessMeter filters each channel, pools the squares of the
 * audible samples and turns their mean into a gain in dB. PeakLimiterGain keeps a sliding maximum
 * of the peaks ahead and yields one gain per frame, so the peaks up to the look-ahead must be
 * pushed before nextGain() is called for a frame. limitPeaks() drives it over whole channels, then
 * clips what is left.
 */
#include <algorithm>
#include <bit>
#include <cmath>

#include "Vexelo/Audio/Processing/AudioProcessor.h"
#include "Vexelo/Audio/Processing/AudioStreamStages.h"

namespace vexelo {

namespace {

// The two K-weighting stages at 48 kHz.
constexpr AudioBiquadCoefficients shelfOfKWeighting{1.5351249f, -2.6916962f, 1.1983929f,
                                                    -1.6906593f, 0.7324808f};
constexpr AudioBiquadCoefficients highPassOfKWeighting{1.0f, -2.0f, 1.0f, -1.9900475f, 0.99007225f};
constexpr float audibleMagnitude = 0.00001f;

}  // namespace

LoudnessMeter::LoudnessMeter(int channels, double sampleRate) {
    for (int c = 0; c < channels; ++c) {
        std::vector<BiquadStage> stages;
        // The K-weighting coefficients hold for 48000 Hz, so another rate gets a plain 60 Hz
        // high-pass instead.
        if (std::fabs(sampleRate - 48000) <= 1) {
            stages.emplace_back(shelfOfKWeighting);
            stages.emplace_back(highPassOfKWeighting);
        } else {
            stages.emplace_back(AudioBiquadCoefficients::highPass(60, sampleRate));
        }
        m_weighting.push_back(std::move(stages));
    }
}

void LoudnessMeter::add(int channel, const float* samples, std::size_t count) {
    m_scratch.assign(samples, samples + count);
    for (BiquadStage& stage : m_weighting[static_cast<std::size_t>(channel)])
        stage.process(m_scratch.data(), count);
    for (const float y : m_scratch) {
        // Near-silent samples stay out of both sum and count, so pauses do not lower the mean. Two
        // identical channels double both and measure the same as one.
        if (std::fabs(y) > audibleMagnitude) {
            m_sum += static_cast<double>(y) * static_cast<double>(y);
            ++m_count;
        }
    }
}

float LoudnessMeter::gain(double targetLUFS) const {
    if (m_count == 0 || !(m_sum > 0)) return 0;
    // A mean square of 0.01 gives -20.691, so a target of -14 asks for +6.691 dB.
    const double loudness = 10 * std::log10(m_sum / static_cast<double>(m_count)) - 0.691;
    return static_cast<float>(std::clamp(targetLUFS - loudness, -20.0, 12.0));
}

PeakLimiterGain::PeakLimiterGain(double sampleRate)
    : m_lookAhead(std::max<std::int64_t>(1, static_cast<std::int64_t>(0.005 * sampleRate))),
      m_release(std::exp(-1.0f / static_cast<float>(sampleRate * 0.12))) {
    // A power of two lets the mask replace a modulo. At 48000 Hz the look-ahead is 240 frames and
    // the ring has 256 entries.
    const std::size_t capacity = std::bit_ceil(static_cast<std::size_t>(m_lookAhead) + 2);
    m_ring.resize(capacity);
    m_mask = capacity - 1;
}

// The ring holds peaks in falling order, oldest and largest at the head: with 0.9 and 0.5 inside,
// pushing 0.7 drops 0.5 and leaves 0.9 and 0.7.
void PeakLimiterGain::pushPeak(float peak) {
    // Peaks not above the new one can never be a window's maximum again.
    while (m_tail != m_head && m_ring[(m_tail - 1) & m_mask].peak <= peak) --m_tail;
    if (m_tail - m_head == m_ring.size()) {
        // More peaks ahead than the look-ahead needs: make room rather than overwrite.
        std::vector<Entry> larger(m_ring.size() * 2);
        // Laid out again from slot 0, as the old masked positions do not hold under the larger
        // mask.
        for (std::size_t i = m_head; i != m_tail; ++i) larger[i - m_head] = m_ring[i & m_mask];
        m_tail -= m_head;
        m_head = 0;
        m_ring.swap(larger);
        m_mask = m_ring.size() - 1;
    }
    m_ring[m_tail & m_mask] = {m_pushed, peak};
    ++m_tail;
    ++m_pushed;
}

float PeakLimiterGain::nextGain() {
    const std::int64_t u = m_produced++;
    while (m_tail != m_head && m_ring[m_head & m_mask].index < u) ++m_head;
    const float e = m_tail != m_head ? m_ring[m_head & m_mask].peak : 0.0f;
    const float target =
        e > AudioProcessor::limiterCeiling ? AudioProcessor::limiterCeiling / e : 1.0f;
    // Drops to the target at once but recovers toward 1, not toward the target. With the target
    // steady at 0.5, a gain of 0.5 rises to about 0.50009 at 48000 Hz and is pulled back on the
    // next frame, so limitPeaks() still needs its hard clip.
    m_gain = m_gain > target ? target : m_gain * m_release + (1 - m_release);
    return m_gain;
}

namespace AudioProcessor {

float loudnessGain(const AudioChannelSet& channels, double sampleRate, double targetLUFS) {
    LoudnessMeter meter(static_cast<int>(channels.size()), sampleRate);
    for (std::size_t c = 0; c < channels.size(); ++c)
        meter.add(static_cast<int>(c), channels[c].data(), channels[c].size());
    return meter.gain(targetLUFS);
}

void limitPeaks(AudioChannelSet& channels, const AudioProgress& progress, double sampleRate) {
    auto report = [&](double value) {
        if (progress) progress(value);
    };
    report(0);
    std::size_t n = channels.empty() ? 0 : channels[0].size();
    for (const AudioChannel& channel : channels) n = std::min(n, channel.size());
    if (n == 0) {
        report(1);
        return;
    }
    const std::size_t stride = std::max<std::size_t>(262144, n / 200);
    std::vector<float> peak(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        if (i % stride == 0) report(static_cast<double>(i) / static_cast<double>(n) * 0.35);
        float p = 0;
        for (const AudioChannel& channel : channels) p = std::max(p, std::fabs(channel[i]));
        peak[i] = p;
    }
    PeakLimiterGain gain(sampleRate);
    const auto lookAhead = static_cast<std::size_t>(gain.lookAhead());
    std::size_t pushed = 0;
    for (std::size_t u = 0; u < n; ++u) {
        if (u % stride == 0) report(static_cast<double>(u) / static_cast<double>(n) * 0.55 + 0.35);
        // The window shrinks near the end: the last frame sees only its own peak.
        const std::size_t last = std::min(u + lookAhead, n - 1);
        while (pushed <= last) gain.pushPeak(peak[pushed++]);
        const float g = gain.nextGain();
        // One gain for all channels keeps the balance between them.
        for (AudioChannel& channel : channels) channel[u] *= g;
    }
    for (std::size_t c = 0; c < channels.size(); ++c) {
        AudioChannel& channel = channels[c];
        // Only the last channel reports, so progress does not fall back to 0.9 for each channel.
        const bool lastChannel = c + 1 == channels.size();
        // Covers the channel's full length, so samples past the shortest channel, which got no
        // gain, are bounded too.
        for (std::size_t k = 0; k < channel.size(); ++k) {
            if (lastChannel && k % stride == 0)
                report(static_cast<double>(k) / static_cast<double>(channel.size()) * 0.1 + 0.9);
            channel[k] = std::clamp(channel[k], -limiterCeiling, limiterCeiling);
        }
    }
    report(1);
}

}  // namespace AudioProcessor

}  // namespace vexelo
