/*
 * Renders the built-in whoosh voices and compares them with fixed numbers, then takes the
 * synthesis apart to check its envelope and its limits. A rendered sound is a 44-byte header
 * followed by 16-bit samples, and the byte helpers here read it in that layout. The envelope
 * cannot be read directly, so it is recovered by subtracting two renders that differ in a single
 * setting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "Vexelo/Audio/Sounds/GeneratedTransitionSounds.h"
#include "Vexelo/Audio/Sounds/ProceduralAudio.h"

namespace vexelo {
namespace transition_sounds_tests {

using G = GeneratedTransitionSounds;

// Hashes header and samples together, so a change in a single byte shows even when the extremes
// and sample 1000 stay the same.
std::uint64_t fingerprint(const std::vector<std::uint8_t>& bytes) {
    return ProceduralAudio::stableSeed(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Copies the two bytes out, since the byte buffer gives no alignment for a 16-bit read. Sample
// 1000 starts at byte 2044. The caller must keep i below the sample count; nothing is checked
// here.
std::int16_t sampleAt(const std::vector<std::uint8_t>& bytes, std::size_t i) {
    std::int16_t v;
    std::memcpy(&v, bytes.data() + 44 + 2 * i, 2);
    return v;
}

// Reference renders made independently from the synthesis rules.
TEST(GeneratedTransitionSounds, RendersAreByteExact) {
    struct Row {
        const char* id;
        std::size_t samples;
        std::uint64_t fingerprint;
        std::int16_t at1000;
        std::int16_t min;
        std::int16_t max;
    };
    const Row rows[] = {
        {"vexel-whoosh-soft", 26400, 7742373082937243310ull, -187, -25558, 25512},
        {"vexel-whoosh-slide", 21600, 11256495149061266197ull, -80, -21294, 25558},
        {"vexel-whoosh-whip", 15360, 10487483594406605948ull, -2666, -20930, 25558},
        {"vexel-whoosh-deep", 33600, 11081501409515319954ull, 81, -25558, 21482},
        {"vexel-whoosh-shimmer", 24000, 4855247111563007601ull, 51, -20162, 25558},
    };
    // Ties the table to the voice list: a voice added without a row fails here.
    ASSERT_EQ(G::voices().size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const G::WhooshVoice* voice = G::voice(row.id);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(G::sampleCount(*voice), row.samples);
        const auto bytes = G::render(*voice, row.id);
        ASSERT_EQ(bytes.size(), 44 + 2 * row.samples);
        EXPECT_EQ(sampleAt(bytes, 0), 0);
        EXPECT_EQ(sampleAt(bytes, 1000), row.at1000);
        std::int16_t lo = 0, hi = 0;
        for (std::size_t i = 0; i < row.samples; ++i) {
            lo = std::min(lo, sampleAt(bytes, i));
            hi = std::max(hi, sampleAt(bytes, i));
        }
        EXPECT_EQ(lo, row.min);
        EXPECT_EQ(hi, row.max);
        EXPECT_EQ(fingerprint(bytes), row.fingerprint);
        // A second render must match the first, so no noise or filter state may carry over between
        // calls.
        EXPECT_EQ(G::render(*voice, row.id), bytes);
    }
    EXPECT_EQ(G::voice("vexel-whoosh-whip~1"), nullptr);
    EXPECT_EQ(G::voice("vexel-click-001"), nullptr);
}

// The rumble is the only difference between a voice with and without it, so that difference
// shows the squared envelope: at a fixed rumble of a quarter of the sample rate the sine is 1
// at every fourth sample.
std::vector<double> squaredEnvelope(double peakPosition) {
    // Both renders get the same seed text, so their noise is identical and cancels in the
    // subtraction, leaving the rumble alone.
    G::WhooshVoice plain{0.1, 48000, 48000, 1.0, peakPosition, 0.5, 0};
    G::WhooshVoice rumbling = plain;
    rumbling.rumbleGain = 1;
    const auto a = G::synthesize(plain, "envelope");
    const auto b = G::synthesize(rumbling, "envelope");
    std::vector<double> out;
    for (std::size_t i = 0; i < a.size(); i += 4) out.push_back(b[i] - a[i]);
    return out;
}

TEST(GeneratedTransitionSounds, EnvelopeRisesToItsPeakAndFalls) {
    // Value i comes from sample 4i, so env[150] is sample 600 of 4800, which is p = 0.125.
    const auto env = squaredEnvelope(0.25);  // 4800 samples, 1200 values
    ASSERT_EQ(env.size(), 1200u);
    EXPECT_NEAR(env[0], 0, 1e-9);
    EXPECT_NEAR(env[150], 0.5, 1e-6);  // p = 0.125: sin²(π/4)
    EXPECT_NEAR(env[300], 1, 1e-6);    // p = 0.25
    EXPECT_NEAR(env[750], 0.5, 1e-6);  // p = 0.625: cos²(π/4)
    EXPECT_LT(env.back(), 1e-4);
    EXPECT_GT(env[299], env[298]);
    EXPECT_GT(env[300], env[301]);

    // Peak positions beyond 0.05…0.95 act as the limit.
    const G::WhooshVoice base = *G::voice("vexel-whoosh-slide");
    auto at = [&](double peakPosition) {
        G::WhooshVoice v = base;
        v.peakPosition = peakPosition;
        return G::synthesize(v, "limits");
    };
    EXPECT_EQ(at(0.01), at(0.05));
    EXPECT_EQ(at(0.99), at(0.95));
    EXPECT_NE(at(0.05), at(0.06));
}

TEST(GeneratedTransitionSounds, BrokenDurationsRenderNothing) {
    G::WhooshVoice v = *G::voice("vexel-whoosh-soft");
    // Zero, negative, not-a-number and absurdly long durations all count as no samples, and render
    // still returns the bare 44-byte header.
    for (double d : {0.0, -1.0, std::nan(""), 1e12}) {
        v.duration = d;
        EXPECT_EQ(G::sampleCount(v), 0u) << d;
        EXPECT_EQ(G::render(v, "x").size(), 44u);
    }
}

}  // namespace transition_sounds_tests
}  // namespace vexelo
