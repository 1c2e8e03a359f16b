/*
 * Reads sample ranges into planar channels and holds the shared channel, gain and resampling
 * helpers. readSamples gathers a range in memory through appendConverted, which the streaming
 * mixdown also uses for its blocks. resample works on a whole channel and
 * LinearResamplerStream::process on successive blocks; both use the same position and
 * interpolation functions.
 */
#include <algorithm>
#include <cmath>

#include "Vexelo/Audio/Processing/AudioProcessor.h"
#include "Vexelo/Audio/Processing/AudioRangeReader.h"
#include "Vexelo/Audio/Processing/AudioStreamStages.h"
#include "Vexelo/Model/ExportCancellationToken.h"

namespace vexelo {

namespace {

constexpr std::size_t readBlockFrames = 16384;
// Room for more frames than the range asks for, which saves a late reallocation. The progress
// total includes it as well.
constexpr std::size_t reserveSlack = 4096;
// A span far beyond the file's end must not reserve its size up front; past this the channels
// grow as they fill.
constexpr std::size_t largestReservation = std::size_t{1} << 24;

void reportReadProgress(const AudioProgress& progress, double value) {
    if (progress) progress(value);
}

}  // namespace

namespace AudioProcessor {

// Cancellation ends the read without an exception and returns the frames so far, so a caller that
// needs the full range must check the token afterwards.
AudioChannelSet readSamples(const AudioAssetTrack& track, AudioTimeRange range, int channelCount,
                            const ExportCancellationToken* token, const AudioProgress& progress) {
    reportReadProgress(progress, 0);
    const int count = std::max(1, channelCount);
    AudioRangeReader reader(track, range, AudioRangeReader::Ending::whereSamplesEnd);
    AudioChannelSet channels(static_cast<std::size_t>(count));
    // A reader that cannot start gives the requested number of channels, all empty.
    if (!reader.start()) return channels;
    const std::int64_t expected = reader.requestedFrames();
    for (AudioChannel& channel : channels)
        channel.reserve(
            std::min(static_cast<std::size_t>(expected) + reserveSlack, largestReservation));
    std::vector<float> block;
    std::int64_t framesRead = 0;
    for (;;) {
        if (token && token->isCancelled()) break;
        // Zero frames marks the end of the samples, which may come before the end of the requested
        // range.
        const std::size_t frames = reader.read(block, readBlockFrames);
        if (frames == 0) break;
        appendConverted(block.data(), frames, reader.channels(), channels);
        framesRead += static_cast<std::int64_t>(frames);
        // Since the total includes the slack, a complete read stays just below 1 here, and the
        // final report after the loop closes the gap.
        reportReadProgress(
            progress,
            std::min(1.0, static_cast<double>(framesRead) /
                              static_cast<double>(std::max<std::int64_t>(
                                  1, expected + static_cast<std::int64_t>(reserveSlack)))));
    }
    reportReadProgress(progress, 1);
    return channels;
}

// Appends interleaved frames to one or two planar channels; further target channels are not
// filled, and source channels after the second are ignored.
void appendConverted(const float* block, std::size_t frames, int sourceChannels,
                     AudioChannelSet& channels) {
    if (channels.empty() || frames == 0) return;
    const auto s = static_cast<std::size_t>(std::max(1, sourceChannels));
    AudioChannel& left = channels[0];
    if (channels.size() == 1) {
        const std::size_t base = left.size();
        left.resize(base + frames);
        float* out = left.data() + base;
        if (s > 1) {
            // One target channel takes the average of the first two source channels, so 0.5 and
            // 0.1 give 0.3 and full-scale input cannot exceed full scale.
            for (std::size_t i = 0; i < frames; ++i)
                out[i] = (block[s * i] + block[s * i + 1]) * 0.5f;
        } else {
            std::copy(block, block + frames, out);
        }
        return;
    }
    AudioChannel& right = channels[1];
    // The bases are taken before resizing and the pointers after it, because growing a vector may
    // move its samples.
    const std::size_t leftBase = left.size();
    const std::size_t rightBase = right.size();
    left.resize(leftBase + frames);
    right.resize(rightBase + frames);
    float* l = left.data() + leftBase;
    float* r = right.data() + rightBase;
    if (s > 1) {
        for (std::size_t i = 0; i < frames; ++i) {
            l[i] = block[s * i];
            r[i] = block[s * i + 1];
        }
    } else {
        // A mono source goes to both sides at full level.
        std::copy(block, block + frames, l);
        std::copy(block, block + frames, r);
    }
}

// Stretches or shrinks a channel to targetCount samples by linear interpolation. Empty input gives
// silence of that length, and a target below 1 gives an empty channel.
AudioChannel resample(const AudioChannel& channel, std::int64_t targetCount,
                      const AudioProgress& progress) {
    reportReadProgress(progress, 0);
    if (targetCount < 1) return {};
    const auto m = static_cast<std::int64_t>(channel.size());
    const auto n = targetCount;
    if (m == 0) {
        reportReadProgress(progress, 1);
        return AudioChannel(static_cast<std::size_t>(n), 0.0f);
    }
    if (m == n) {
        reportReadProgress(progress, 1);
        return channel;
    }
    // A single sample has no neighbour to interpolate with, so its value is held throughout.
    if (m == 1) {
        reportReadProgress(progress, 1);
        return AudioChannel(static_cast<std::size_t>(n), channel[0]);
    }
    AudioChannel out(static_cast<std::size_t>(n));
    // Limits reporting to about 200 calls, at least 262144 samples apart: 100 million samples
    // report every 500000.
    const std::int64_t stride = n / 200 > 262144 ? n / 200 : 262144;
    for (std::int64_t i = 0; i < n; ++i) {
        if (progress && i % stride == 0) progress(static_cast<double>(i) / static_cast<double>(n));
        std::int64_t i0 = 0, i1 = 0;
        float frac = 0;
        LinearResamplerStream::position(i, m, n, i0, i1, frac);
        out[static_cast<std::size_t>(i)] = LinearResamplerStream::interpolate(
            channel[static_cast<std::size_t>(i0)], channel[static_cast<std::size_t>(i1)], frac);
    }
    reportReadProgress(progress, 1);
    return out;
}

// Surplus channels are dropped and missing ones become copies of the first. Unless keepLengths is
// set, all are cut or padded with silence to the given length.
AudioChannelSet fitChannels(const AudioChannelSet& channels, int count, std::int64_t length,
                            bool keepLengths) {
    AudioChannelSet result(static_cast<std::size_t>(std::max(1, count)));
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (i < channels.size())
            result[i] = channels[i];
        else if (!channels.empty())
            result[i] = channels[0];
        if (!keepLengths)
            result[i].resize(static_cast<std::size_t>(std::max<std::int64_t>(0, length)), 0.0f);
    }
    return result;
}

// Changes the samples in place; a gain within 0.001 of 1 is skipped.
void applyGain(AudioChannelSet& channels, float gain) {
    if (std::fabs(gain - 1) <= 0.001f) return;
    for (AudioChannel& channel : channels)
        for (float& sample : channel) sample *= gain;
}

}  // namespace AudioProcessor

// Appends as many output samples as the input so far allows. Blocks must arrive in order, since
// positions count from the first sample of the whole stream.
void LinearResamplerStream::process(const float* samples, std::size_t count,
                                    std::vector<float>& out) {
    // An empty block must leave the remembered sample alone; reading samples[count - 1] would be
    // out of bounds.
    if (count == 0 || m_n < 1) return;
    const std::int64_t base = m_consumed;
    const std::int64_t end = base + static_cast<std::int64_t>(count);
    // Samples at `base - 1` come from the previous block.
    auto at = [&](std::int64_t index) { return index < base ? m_last : samples[index - base]; };
    // Ends at the full output length, so input beyond what that needs is ignored.
    while (m_produced < m_n) {
        float value = 0;
        if (m_m == m_n) {
            if (m_produced >= end) break;
            value = at(m_produced);
        } else if (m_m == 1) {
            value = at(0);
        } else {
            std::int64_t i0 = 0, i1 = 0;
            float frac = 0;
            position(m_produced, m_m, m_n, i0, i1, frac);
            // The right-hand neighbour lies in a later block, so this output sample waits. With
            // neighbours one apart, its left-hand one is at worst this block's last sample, which
            // is why remembering one sample is enough.
            if (i1 >= end) break;
            value = interpolate(at(i0), at(i1), frac);
        }
        out.push_back(value);
        ++m_produced;
    }
    // Updated only after the loop, which still needs the previous block's last sample.
    m_last = samples[count - 1];
    m_consumed = end;
}

}  // namespace vexelo
