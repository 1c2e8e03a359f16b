/*
 * Encodes samples as a complete WAV file in memory. write measures the loudest sample, derives one
 * gain from it, fades the tail and stores each result as a 16-bit integer behind the header. The
 * header function and write share appendHeader, so their headers agree for the same sample count.
 * Numbers go out byte by byte, low byte first, whatever the machine's own byte order.
 */
#include "Vexelo/Audio/Sounds/SoundEffectWAVWriter.h"

#include <algorithm>
#include <cmath>

namespace vexelo {
namespace {

void appendLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void appendLittleEndian16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void appendText(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

void appendHeader(std::vector<std::uint8_t>& out, std::size_t sampleCount) {
    const auto dataSize = static_cast<std::uint32_t>(sampleCount * 2);
    appendText(out, "RIFF");
    // RIFF counts the bytes after its first 8, which is 36 of the 44 header bytes plus the data.
    // For 26400 samples the data is 52800 bytes and this field is 52836.
    appendLittleEndian32(out, dataSize + 36);
    appendText(out, "WAVEfmt ");
    appendLittleEndian32(out, 16);
    appendLittleEndian16(out, 1);  // integer PCM
    appendLittleEndian16(out, 1);  // mono
    appendLittleEndian32(out, 48000);
    // Bytes per second: 48000 samples of 2 bytes.
    appendLittleEndian32(out, 96000);
    appendLittleEndian16(out, 2);
    appendLittleEndian16(out, 16);
    appendText(out, "data");
    appendLittleEndian32(out, dataSize);
}

}  // namespace

std::vector<std::uint8_t> SoundEffectWAVWriter::header(std::size_t sampleCount) {
    std::vector<std::uint8_t> out;
    out.reserve(headerSize);
    appendHeader(out, sampleCount);
    return out;
}

std::vector<std::uint8_t> SoundEffectWAVWriter::write(std::span<const double> samples,
                                                      double peak) {
    double inputPeak = 0;
    // std::max keeps its first argument when the second is NaN, so a NaN sample does not spoil the
    // peak.
    for (double s : samples) inputPeak = std::max(inputPeak, std::abs(s));
    // All-zero input takes a gain of 0 instead of dividing by zero.
    const double gain = inputPeak > 0 ? peak / inputPeak : (samples.empty() ? peak : 0);

    std::vector<std::uint8_t> out;
    out.reserve(headerSize + samples.size() * 2);
    appendHeader(out, samples.size());
    const std::size_t n = samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The last sample keeps 1/240 of its level. A buffer shorter than 240 samples is faded
        // from its start: one of 120 begins at half level.
        const double fade =
            std::min(1.0, static_cast<double>(n - i) / static_cast<double>(fadeOutSamples));
        const double x = samples[i] * gain * fade;
        // Symmetric range: -32768 is never produced. A NaN sample fails both tests and gives 0.
        std::int16_t value = 0;
        if (x >= 1)
            value = 32767;
        else if (x > -1 || x <= -1)
            value = static_cast<std::int16_t>(std::max(x, -1.0) * 32767);
        appendLittleEndian16(out, static_cast<std::uint16_t>(value));
    }
    return out;
}

}  // namespace vexelo
