/*
 * Covers the way from a click ID to a rendered 16-bit sound. parseID splits the ID into a base ID,
 * a phase and a variant; the base ID finds a voice in the table, applyPhase and applyVariant
 * reshape copies of it, and render turns the result into the bytes of a WAV file, with noise
 * seeded by a string. The tests check each step alone and then the whole path against fixed
 * renders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "Vexelo/Audio/Sounds/GeneratedClickSounds.h"
#include "Vexelo/Audio/Sounds/ProceduralAudio.h"

namespace vexelo {
namespace click_sounds_tests {

using G = GeneratedClickSounds;
using P = G::Phase;

// Hashes the whole file, header included, so a change in a single byte shows.
std::uint64_t fingerprint(const std::vector<std::uint8_t>& bytes) {
    return ProceduralAudio::stableSeed(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::int16_t sampleAt(const std::vector<std::uint8_t>& bytes, std::size_t i) {
    std::int16_t v;
    // Samples follow the 44-byte header, two bytes each. memcpy avoids a misaligned read; the
    // caller keeps i below G::sampleCount.
    std::memcpy(&v, bytes.data() + 44 + 2 * i, 2);
    return v;
}

std::vector<std::uint8_t> renderID(std::string_view id) {
    const auto parsed = G::parseID(id);
    // The table knows base IDs alone, so the suffixes have to be parsed off first.
    const G::ClickVoice* voice = G::voice(parsed.baseID);
    // ASSERT macros need a function that returns void, so this one records the failure and returns
    // no bytes; the size check in the caller then ends that test.
    EXPECT_NE(voice, nullptr) << id;
    if (!voice) return {};
    // The seed is the full ID with its suffixes, so a press, a release and each variant get noise
    // of their own.
    return G::render(G::applyVariant(G::applyPhase(*voice, parsed.phase), parsed.variant), id);
}

TEST(GeneratedClickSounds, ParseID) {
    struct Row {
        const char* id;
        G::ParsedID expected;
    };
    // The variant is taken off the end first, then the phase. In "~2-press" the text after the
    // tilde is no number, so the tilde part stays in the base ID and just the phase goes. One sign
    // is accepted, but an empty, malformed or overflowing number leaves the suffix in the base ID.
    const Row rows[] = {
        {"vexel-click-001", {"vexel-click-001", P::full, 0}},
        {"vexel-click-003-press~2", {"vexel-click-003", P::press, 2}},
        {"vexel-click-003-release", {"vexel-click-003", P::release, 0}},
        {"vexel-click-003~2-press", {"vexel-click-003~2", P::press, 0}},
        {"vexel-click-003~", {"vexel-click-003~", P::full, 0}},
        {"vexel-click-003~x", {"vexel-click-003~x", P::full, 0}},
        {"vexel-click-003~0", {"vexel-click-003", P::full, 0}},
        {"vexel-click-003~-1", {"vexel-click-003", P::full, -1}},
        {"vexel-click-003~+2", {"vexel-click-003", P::full, 2}},
        {"vexel-click-003~+-2", {"vexel-click-003~+-2", P::full, 0}},
        {"vexel-click-003~2x", {"vexel-click-003~2x", P::full, 0}},
        {"vexel-click-003~99999999999999999999",
         {"vexel-click-003~99999999999999999999", P::full, 0}},
        {"vexel-click-003-release~7", {"vexel-click-003", P::release, 7}},
        {"-press", {"", P::press, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(G::parseID(row.id), row.expected);
    }
}

TEST(GeneratedClickSounds, VariantIDKeepsTheLowTwoBits) {
    const std::string id = "vexel-click-002";
    EXPECT_EQ(G::variantID(id, 0), id);
    EXPECT_EQ(G::variantID(id, 4), id);
    EXPECT_EQ(G::variantID(id, 8), id);
    // 5 is 101 in binary, so its low bits give 1. -1 has both low bits set and gives 3, where a
    // plain % 4 would give -1. A result of 0 adds no suffix, so variant 0 keeps the plain ID.
    EXPECT_EQ(G::variantID(id, 5), id + "~1");
    EXPECT_EQ(G::variantID(id, 3), id + "~3");
    EXPECT_EQ(G::variantID(id, -1), id + "~3");
}

TEST(GeneratedClickSounds, VoiceTable) {
    EXPECT_EQ(G::voices().size(), 6u);
    for (const auto& [id, voice] : G::voices()) {
        SCOPED_TRACE(id);
        EXPECT_EQ(voice.transients.size(), id == "vexel-click-006" ? 1u : 2u);
        EXPECT_EQ(voice.transients.front().onset, 0);
    }
    EXPECT_EQ(*G::voice("vexel-click-004"),
              (G::ClickVoice{{{320, 1.3, 1.0}, {1500, 1.8, 0.5}},
                             {{0, 1.0, 1100, 1.0}, {0.07, 0.5, 1600, 1.15}}}));
    EXPECT_EQ(G::voice("vexel-click-007"), nullptr);
    // A lookup does not strip suffixes; an ID with a phase finds nothing.
    EXPECT_EQ(G::voice("vexel-click-001-press"), nullptr);
}

TEST(GeneratedClickSounds, PhasesAndVariantsReshapeTheBursts) {
    using T = G::Transient;
    const G::ClickVoice& v6 = *G::voice("vexel-click-006");
    // This voice has a single burst, so its release is made from that same burst with the
    // frequency scale raised to 1.12.
    EXPECT_EQ(G::applyPhase(v6, P::release).transients, (std::vector<T>{{0, 1.0, 3500, 1.12}}));
    EXPECT_EQ(G::applyPhase(v6, P::press).transients, (std::vector<T>{{0, 1.0, 3500, 1.0}}));
    EXPECT_EQ(G::applyPhase(v6, P::full), v6);

    const G::ClickVoice& v1 = *G::voice("vexel-click-001");
    const auto release = G::applyPhase(v1, P::release);
    // A release on its own starts at once and at full level, so its onset is 0 and its level 1.
    EXPECT_EQ(release.transients, (std::vector<T>{{0, 1.0, 2800, 1.18}}));
    EXPECT_EQ(release.stages, v1.stages);
    const auto released1 = G::applyVariant(release, 1);
    ASSERT_EQ(released1.transients.size(), 1u);
    // Variant 1 multiplies the decay by 1.12: 2800 * 1.12 = 3136. It lowers the stage frequencies
    // too, but leaves q and the burst's frequency scale alone.
    EXPECT_DOUBLE_EQ(released1.transients[0].burstDecay, 3136);
    EXPECT_EQ(released1.transients[0].frequencyScale, 1.18);
    EXPECT_DOUBLE_EQ(released1.stages[0].frequency, 2496);
    EXPECT_DOUBLE_EQ(released1.stages[1].frequency, 864);
    EXPECT_EQ(released1.stages[1].q, 1.2);

    const auto v2 = G::applyVariant(*G::voice("vexel-click-002"), 2);
    // Variant 2 moves the second burst 5 ms earlier, from 0.048 to 0.043 s, and changes its level;
    // the first burst keeps its onset and level.
    EXPECT_DOUBLE_EQ(v2.transients[1].onset, 0.043);
    EXPECT_DOUBLE_EQ(v2.transients[1].level, 0.702);
    EXPECT_EQ(v2.transients[0].onset, 0);
    EXPECT_EQ(v2.transients[0].level, 1.0);
    EXPECT_DOUBLE_EQ(v2.transients[0].burstDecay, 2700);

    // A shift below zero stops at zero; an empty voice has nothing to reshape.
    G::ClickVoice early{{{1000, 1, 1}}, {{0, 1, 100, 1}, {0.002, 1, 100, 1}}};
    // 0.002 - 0.005 would be -0.003 s, a start before the first sample.
    EXPECT_EQ(G::applyVariant(early, 2).transients[1].onset, 0);
    EXPECT_EQ(G::applyPhase(G::ClickVoice{{{1000, 1, 1}}, {}}, P::press).transients.size(), 0u);
    EXPECT_EQ(G::applyVariant(v1, 0), v1);
}

// Reference renders made independently from the synthesis rules; any change to the noise,
// filters, envelope or writer changes these bytes.
TEST(GeneratedClickSounds, RendersAreByteExact) {
    struct Row {
        const char* id;
        std::uint64_t fingerprint;
        std::int16_t first[5];
        std::int16_t min;
        std::int16_t max;
    };
    // In each row the larger extreme has the size 26868, about 0.82 of 32767, so the renders share
    // one peak level whatever their voice.
    const Row rows[] = {
        {"vexel-click-001",
         4947814790900570486ull,
         {-14686, -11057, 2777, 3980, 1316},
         -26868,
         24035},
        {"vexel-click-003-press~2",
         4534027592611836764ull,
         {7181, 17011, 20504, 20114, 15957},
         -26057,
         26868},
        {"vexel-click-006-release",
         2051174923250951316ull,
         {4983, -3593, -21884, -25877, -3520},
         -25877,
         26868},
        {"vexel-click-002~3",
         7520466464489326642ull,
         {-6481, -7870, 4738, 8150, 6967},
         -22737,
         26868},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const auto bytes = renderID(row.id);
        ASSERT_EQ(bytes.size(), 44u + 2 * G::sampleCount);
        // The first samples and the extremes are compared before the fingerprint, because a
        // differing hash alone does not tell where the sound changed.
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(sampleAt(bytes, i), row.first[i]) << i;
        std::int16_t lo = 0, hi = 0;
        for (std::size_t i = 0; i < G::sampleCount; ++i) {
            lo = std::min(lo, sampleAt(bytes, i));
            hi = std::max(hi, sampleAt(bytes, i));
        }
        EXPECT_EQ(lo, row.min);
        EXPECT_EQ(hi, row.max);
        EXPECT_EQ(fingerprint(bytes), row.fingerprint);
    }
}

TEST(GeneratedClickSounds, SeedChangesTheNoiseOnly) {
    const G::ClickVoice& voice = *G::voice("vexel-click-002");
    EXPECT_EQ(G::render(voice, "a"), G::render(voice, "a"));
    const auto a = G::synthesize(voice, "a");
    const auto b = G::synthesize(voice, "b");
    EXPECT_NE(a, b);
    // The envelope is the same: both bursts fade to silence long before the end, and the
    // release burst starts at the same sample in both.
    const std::size_t releaseStart = static_cast<std::size_t>(0.048 * 48000);
    for (const auto* s : {&a, &b}) {
        EXPECT_LT(std::abs((*s)[G::sampleCount - 1]), 1e-12);
        EXPECT_LT(std::abs((*s)[releaseStart - 1]), 1e-12);
        double burst = 0;
        for (std::size_t i = releaseStart; i < releaseStart + 48; ++i)
            burst = std::max(burst, std::abs((*s)[i]));
        EXPECT_GT(burst, 1e-2);
    }
}

TEST(GeneratedClickSounds, BurstsPastTheEndAreSkipped) {
    // The onset of 0.2 s is sample 9600. Starting a burst there would write outside the buffer, so
    // it is left out, and with no other burst each sample stays exactly 0.
    G::ClickVoice late{{{1000, 1, 1}}, {{0.2, 1, 100, 1}}};
    for (double s : G::synthesize(late, "x")) EXPECT_EQ(s, 0);
}

}  // namespace click_sounds_tests
}  // namespace vexelo
