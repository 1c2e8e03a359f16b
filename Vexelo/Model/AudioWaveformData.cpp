/*
 * Reduces a decoded audio track to peaks by pulling blocks from the reader until it has no more.
 * The running peak and frame counter outlive each block, so one bucket can span several blocks.
 */
#include "Vexelo/Model/AudioWaveformData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace vexelo {

namespace {

// 48000 Hz at 50 peaks per second gives 960 frames. The negated test also turns NaN into 0, and
// the upper clamp matters because casting an out-of-range double to an integer is undefined.
std::int64_t bucketLength(double sampleRate, double peaksPerSecond) {
    const double frames = std::trunc(sampleRate / peaksPerSecond);
    if (!(frames > 0)) return 0;
    if (frames >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(frames);
}

}  // namespace

AudioWaveformData extractWaveform(AudioSampleBufferReader& reader, double peaksPerSecond) {
    if (!(std::isfinite(peaksPerSecond) && peaksPerSecond > 0))
        throw std::invalid_argument("The waveform resolution must be a number above 0.");
    AudioWaveformData result;
    result.sampleRate = peaksPerSecond;
    if (!reader.startReading()) return result;

    int channels = 2;
    double rate = 48000;
    float bucketPeak = 0;
    std::int64_t framesInBucket = 0;
    std::int64_t framesRead = 0;
    AudioSampleBuffer buffer;
    while (reader.nextBuffer(buffer)) {
        // The layout is fixed once a frame has been counted; an empty described block still lets a
        // later one replace it.
        if (framesRead == 0 && buffer.description) {
            channels = buffer.description->channelsPerFrame;
            rate = buffer.description->sampleRate;
        }
        const std::size_t step = static_cast<std::size_t>(std::max(1, channels));
        // Samples that do not fill a frame are dropped: 5 stereo samples make 2 frames.
        const std::size_t frames = buffer.samples.size() / step;
        const std::int64_t length = bucketLength(rate, peaksPerSecond);
        const std::int16_t* sample = buffer.samples.data();
        for (std::size_t frame = 0; frame < frames; ++frame, sample += step) {
            float framePeak = 0;
            for (std::size_t c = 0; c < step; ++c)
                framePeak = std::max(framePeak, std::abs(static_cast<float>(sample[c]) / 32767.0f));
            bucketPeak = std::max(bucketPeak, framePeak);
            ++framesInBucket;
            ++framesRead;
            if (framesInBucket >= length) {
                result.peaks.push_back(bucketPeak);
                bucketPeak = 0;
                framesInBucket = 0;
            }
        }
    }
    if (framesInBucket > 0) result.peaks.push_back(bucketPeak);
    // The lower bound of 1 avoids dividing by a zero rate.
    result.duration = static_cast<double>(framesRead) / std::max(1.0, rate);
    return result;
}

}  // namespace vexelo
