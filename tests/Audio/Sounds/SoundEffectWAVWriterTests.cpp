/*
 * Feeds sample buffers to the WAV writer and compares the resulting bytes or 16-bit samples with
 * numbers worked out by hand. Some tests look at the 44-byte header, the others strip it with
 * dataOf and check level, fade and sign. The expected values depend on the order of scaling:
 * normalise to the peak, multiply by 32767, fade the end, then truncate toward zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "Vexelo/Audio/Sounds/SoundEffectWAVWriter.h"

namespace vexelo {
namespace wav_writer_tests {

// Needs at least a full header: the subtraction is unsigned, so shorter input would wrap to a huge
// count. The copy keeps the host's byte order, so the samples read correctly on a little-endian
// machine.
std::vector<std::int16_t> dataOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int16_t> out((bytes.size() - SoundEffectWAVWriter::headerSize) / 2);
    std::memcpy(out.data(), bytes.data() + SoundEffectWAVWriter::headerSize, out.size() * 2);
    return out;
}

TEST(SoundEffectWAVWriter, EmptyBufferIsExactlyTheHeader) {
    // Little-endian fields: 0x80 0xBB is 48000 Hz, and 0x00 0x77 0x01 is 96000 bytes per second,
    // two for each mono sample.
    const std::vector<std::uint8_t> expected = {
        'R',  'I', 'F', 'F', 36, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
        ' ',  16,  0,   0,   0,  1, 0,   1,   0,   0x80, 0xBB, 0,   0,   0x00, 0x77,
        0x01, 0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    EXPECT_EQ(SoundEffectWAVWriter::write({}, 0.82), expected);
}

TEST(SoundEffectWAVWriter, SizesFollowTheSampleCount) {
    const std::vector<double> samples(1000, 0.25);
    const auto bytes = SoundEffectWAVWriter::write(samples, 0.82);
    ASSERT_EQ(bytes.size(), 44u + 2000u);
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
               std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
    };
    // The RIFF size leaves out its own first 8 bytes: 44 + 2000 - 8 = 2036.
    EXPECT_EQ(u32(4), 2036u);
    EXPECT_EQ(u32(40), 2000u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 44),
              SoundEffectWAVWriter::header(1000));
}

TEST(SoundEffectWAVWriter, NormalisesToThePeakAndTruncates) {
    struct Row {
        const char* name;
        double peak;
        double loudest;
        std::int16_t expected;
    };
    const Row rows[] = {
        {"click peak", 0.82, 0.3, 26868},     // 26868.94
        {"whoosh peak", 0.78, -5.0, -25558},  // sign kept
        {"full scale negative", 1.0, -2.0, -32767},
        {"full scale positive", 1.0, 0.5, 32767},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<double> samples(1000, 0.0);
        // The background reaches at most 0.06 of the loudest value, so index 100 alone sets the
        // gain. Both checked indexes, 6 and 100, lie before the fade, which starts at 760.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = row.loudest * 0.01 * (i % 7);
        samples[100] = row.loudest;
        const auto data = dataOf(SoundEffectWAVWriter::write(samples, row.peak));
        EXPECT_EQ(data[100], row.expected);
        // A quieter sample scales by the same gain: 0.06 of the peak.
        const double sign = row.loudest < 0 ? -1 : 1;
        EXPECT_NEAR(data[6], sign * 0.06 * row.peak * 32767, 1);
    }
}

TEST(SoundEffectWAVWriter, FadesTheLast240SamplesLinearly) {
    const std::vector<double> samples(1000, -1.0);
    const auto data = dataOf(SoundEffectWAVWriter::write(samples, 1.0));
    EXPECT_EQ(data[1000 - 241], -32767);
    EXPECT_EQ(data[1000 - 240], -32767);  // factor 240/240
    // 239/240 of full scale is 32630.47, which the cast cuts to -32630; rounding down would give
    // -32631.
    EXPECT_EQ(data[1000 - 239], static_cast<std::int16_t>(-239.0 / 240 * 32767));
    EXPECT_EQ(data[999], static_cast<std::int16_t>(-1.0 / 240 * 32767));
    for (std::int16_t v : data) EXPECT_NE(v, -32768);
}

TEST(SoundEffectWAVWriter, SingleSampleIsScaledByTheLastFadeStep) {
    for (double v : {0.001, 3.0, -7.5}) {
        SCOPED_TRACE(v);
        const auto data = dataOf(SoundEffectWAVWriter::write(std::vector<double>{v}, 0.82));
        ASSERT_EQ(data.size(), 1u);
        EXPECT_EQ(data[0], v > 0 ? 111 : -111);  // 0.82 x 32767 / 240 = 111.95
    }
}

TEST(SoundEffectWAVWriter, SilenceAndUnplayableInputGiveSilence) {
    const std::vector<double> zeros(500, 0.0);
    for (std::int16_t v : dataOf(SoundEffectWAVWriter::write(zeros, 0.82))) EXPECT_EQ(v, 0);

    // Non-finite input has no level to normalise to; it must not become noise or a crash.
    std::vector<double> broken(500, 0.5);
    broken[10] = std::numeric_limits<double>::quiet_NaN();
    const auto data = dataOf(SoundEffectWAVWriter::write(broken, 0.82));
    EXPECT_EQ(data[10], 0);
    // The neighbour still reaches the full peak, so the NaN neither set the gain nor spread
    // through it. Index 11 is also well before the fade at 260.
    EXPECT_EQ(data[11], 26868);
}

}  // namespace wav_writer_tests
}  // namespace vexelo
