/*
 * Synthesizes music loops by style and measures them as a listener would meet them: length,
 * loudness, and the seam where the end runs into the start. Style lookup and the conversion of a
 * loop to a stereo WAV are checked separately on small inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Vexelo/Audio/SoundResources/MusicLoopSynthesizer.h"

namespace vexelo {
namespace music_loop_tests {

using M = MusicLoopSynthesizer;

TEST(MusicLoopSynthesizer, LoopsAreSeveralSecondsAndPlayable) {
    for (const char* style : {"lofi", "electronic", "no-such-style"}) {
        SCOPED_TRACE(style);
        const M::Loop loop = M::synthesize(style, std::string(style) + "-track");
        const std::size_t n = loop.left.size();
        ASSERT_EQ(loop.right.size(), n);
        EXPECT_EQ(n, M::loopLength(M::style(style)));
        // At 48000 samples a second this allows 384000 to 768000 samples, or 8 to 16 seconds.
        EXPECT_GE(n, 8u * 48000);
        EXPECT_LE(n, 16u * 48000);

        double peak = 0, energy = 0, largestStep = 0;
        for (std::size_t i = 0; i < n; ++i) {
            for (const auto* channel : {&loop.left, &loop.right}) {
                const double v = (*channel)[i];
                ASSERT_TRUE(std::isfinite(v));
                peak = std::max(peak, std::abs(v));
                energy += v * v;
                // The first sample has no predecessor inside the loop; its step from the last
                // sample is the seam, compared with this maximum below.
                if (i > 0) largestStep = std::max(largestStep, std::abs(v - (*channel)[i - 1]));
            }
        }
        EXPECT_NEAR(peak, 0.8, 1e-6);
        // Energy was summed over both channels, hence the division by 2n.
        const double rmsDB = 10 * std::log10(energy / (2.0 * n));
        EXPECT_GT(rmsDB, -30);
        // Played round and round, the seam is no jump larger than the music makes itself.
        for (const auto* channel : {&loop.left, &loop.right})
            EXPECT_LE(std::abs(channel->front() - channel->back()), largestStep);
    }
}

TEST(MusicLoopSynthesizer, UnknownStylesBorrowAKnownOne) {
    const M::Style& borrowed = M::style("polka");
    bool known = false;
    // Compares addresses, not contents: the fallback has to be one of the known style objects
    // itself, and the same one on a repeated call.
    for (const char* style :
         {"lofi", "ambient", "upbeat", "corporate", "cinematic", "electronic", "chill", "acoustic"})
        known = known || &M::style(style) == &borrowed;
    EXPECT_TRUE(known);
    EXPECT_EQ(&M::style("polka"), &borrowed);
}

TEST(MusicLoopSynthesizer, StereoWAVHeaderAndRounding) {
    M::Loop loop{{0.5f, -1.5f, 0.0f}, {-0.5f, 1.0f, 1e-6f}};
    const auto bytes = M::stereoWAV(loop);
    ASSERT_EQ(bytes.size(), 44u + 12u);
    auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto u16 = [&](std::size_t at) {
        std::uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 56 - 8 = 48.
    EXPECT_EQ(u32(4), 48u);
    EXPECT_EQ(u16(22), 2);
    EXPECT_EQ(u32(24), 48000u);
    // 48000 frames of 4 bytes, two channels of 16 bits each.
    EXPECT_EQ(u32(28), 192000u);
    EXPECT_EQ(u16(32), 4);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(u32(40), 12u);
    // Samples alternate left and right, so s[2] and s[3] are the second frame. 0.5 * 32767 is
    // 16383.5 and becomes 16384, while 1e-6 scales to about 0.03 and rounds to 0.
    std::int16_t s[6];
    std::memcpy(s, bytes.data() + 44, 12);
    EXPECT_EQ(s[0], 16384);   // left 0.5, rounded
    EXPECT_EQ(s[1], -16384);  // right -0.5
    EXPECT_EQ(s[2], -32767);  // beyond full scale: limited
    EXPECT_EQ(s[3], 32767);
    EXPECT_EQ(s[4], 0);
    EXPECT_EQ(s[5], 0);
}

}  // namespace music_loop_tests
}  // namespace vexelo
