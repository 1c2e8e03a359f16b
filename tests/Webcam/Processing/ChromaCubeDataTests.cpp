/*
 * Checks the colour lookup tables used for green-screen keying, by reading single entries of
 * makeChromaCubeData() and by comparing whole tables. A mask table holds how much of a colour is
 * kept, 0 for the key colour and 1 for greys under a green key; a despill table holds the colour
 * itself with the key's dominant channel lowered. The tests start from workedExampleSettings() and
 * vary a setting or the key from there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Vexelo/Webcam/Processing/WebcamSegmentationProcessor.h"

namespace vexelo {
namespace chroma_cube_data_tests {

using Kind = WebcamSegmentationProcessor::ChromaCubeCacheKey::Kind;

std::vector<float> table(const TimelineGreenScreenSettings& s, std::int64_t n, Kind kind) {
    return WebcamSegmentationProcessor::makeChromaCubeData(s, n, kind);
}

// Entry of grid indices (i, j, k): red fastest.
std::array<float, 4> entry(const std::vector<float>& t, int n, int i, int j, int k) {
    // Four floats make an entry. With n = 6, (1, 4, 1) is entry 1 + 24 + 36 = 61 and begins at
    // float 244. Indices must lie in 0 … n − 1; nothing here checks them.
    const std::size_t at = (i + n * j + n * n * k) * 4;
    return {t[at], t[at + 1], t[at + 2], t[at + 3]};
}

TimelineGreenScreenSettings workedExampleSettings() {
    TimelineGreenScreenSettings s;
    // Green leads red and blue by 0.8 − 0.2 = 0.6, and the colour falls on a point of the
    // six-point grid, so its entry can be read without interpolating.
    s.keyColor = {0.2, 0.8, 0.2, 1};
    s.strength = 0.5;
    s.tolerance = 0.35;
    s.edgeSoftness = 0.1;
    s.spillReduction = 0.5;
    return s;
}

TEST(ChromaCubeDataTests, WorkedExampleOfSixPoints) {
    const auto settings = workedExampleSettings();
    const auto mask = table(settings, 6, Kind::mask);
    const auto despill = table(settings, 6, Kind::despill);
    // 864 floats. A shorter table would let the entry() calls below read past its end, so the test
    // stops here if the size is wrong.
    ASSERT_EQ(mask.size(), 6u * 6 * 6 * 4);
    // Grid values 0, 0.2, …, 1: (0.2, 0.8, 0.2) is index (1, 4, 1).
    EXPECT_FLOAT_EQ(entry(mask, 6, 1, 4, 1)[0], 0);
    // Pure green, more saturated than the key, is removed as well.
    EXPECT_FLOAT_EQ(entry(mask, 6, 0, 5, 0)[0], 0);
    for (int v = 0; v < 6; ++v) {
        // No channel of a grey leads the others: the mask keeps it whole, with the same value in
        // all three channels, and the despill table returns it unchanged.
        const auto grey = entry(mask, 6, v, v, v);
        EXPECT_FLOAT_EQ(grey[0], 1) << v;
        EXPECT_FLOAT_EQ(grey[1], 1) << v;
        EXPECT_FLOAT_EQ(grey[2], 1) << v;
        const auto unchanged = entry(despill, 6, v, v, v);
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(unchanged[c], v / 5.0f) << v;
    }
    const auto key = entry(despill, 6, 1, 4, 1);
    EXPECT_FLOAT_EQ(key[0], 0.2f);
    // Green gives up spillReduction times its lead: 0.8 − 0.5 × 0.6 = 0.5.
    EXPECT_NEAR(key[1], 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(key[2], 0.2f);
    for (const auto* t : {&mask, &despill})
        for (std::size_t i = 3; i < t->size(); i += 4) ASSERT_EQ((*t)[i], 1.0f);
}

TEST(ChromaCubeDataTests, SettingsAreClampedNotRejected) {
    const auto base = workedExampleSettings();
    // Returns a changed copy; base itself stays as it is for the next case.
    const auto with = [&](auto change) {
        auto s = base;
        change(s);
        return s;
    };
    struct Case {
        std::string name;
        TimelineGreenScreenSettings settings, sameAs;
    };
    const Case cases[] = {
        {"tolerance 0 is 0.02", with([](auto& s) { s.tolerance = 0; }),
         with([](auto& s) { s.tolerance = 0.02; })},
        {"tolerance 1 is 0.8", with([](auto& s) { s.tolerance = 1; }),
         with([](auto& s) { s.tolerance = 0.8; })},
        {"edge softness 0 is 0.005", with([](auto& s) { s.edgeSoftness = 0; }),
         with([](auto& s) { s.edgeSoftness = 0.005; })},
        {"strength below 0", with([](auto& s) { s.strength = -2; }),
         with([](auto& s) { s.strength = 0; })},
        {"strength above 1", with([](auto& s) { s.strength = 3; }),
         with([](auto& s) { s.strength = 1; })},
        {"spill above 1", with([](auto& s) { s.spillReduction = 7; }),
         with([](auto& s) { s.spillReduction = 1; })},
        {"key alpha ignored", with([](auto& s) { s.keyColor.a = 0; }), base},
    };
    // Exact equality is right here: a clamped setting becomes the limit itself, so both tables are
    // computed from the same numbers.
    for (const auto& c : cases)
        for (const Kind kind : {Kind::mask, Kind::despill})
            EXPECT_EQ(table(c.settings, 9, kind), table(c.sameAs, 9, kind)) << c.name;
    // And the settings do matter.
    EXPECT_NE(table(with([](auto& s) { s.tolerance = 0.6; }), 9, Kind::mask),
              table(base, 9, Kind::mask));
    // A grid of no points gives an empty table, not an error.
    EXPECT_TRUE(table(base, 0, Kind::mask).empty());
}

TEST(ChromaCubeDataTests, DespillLowersOnlyTheKeyChannel) {
    struct Case {
        std::string name;
        TimelineRGBAColor key;
        int channel;
    };
    // The channel is the index of the key's largest component, the one that despill may lower.
    const Case cases[] = {
        {"green", {0.1, 0.8, 0.2, 1}, 1},
        {"blue", {0.1, 0.2, 0.9, 1}, 2},
        {"red", {0.9, 0.2, 0.1, 1}, 0},
    };
    for (const auto& c : cases) {
        auto s = workedExampleSettings();
        s.keyColor = c.key;
        s.spillReduction = 1;
        const int n = 11;
        const auto despill = table(s, n, Kind::despill);
        // A table that changed nothing would pass both assertions in the loop, so the entries that
        // really went down are counted too.
        int lowered = 0;
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const auto e = entry(despill, n, i, j, k);
                    const float grid[3] = {i / 10.0f, j / 10.0f, k / 10.0f};
                    for (int ch = 0; ch < 3; ++ch) {
                        if (ch != c.channel) {
                            ASSERT_EQ(e[ch], grid[ch]) << c.name;
                        } else {
                            ASSERT_LE(e[ch], grid[ch]) << c.name;
                            lowered += e[ch] < grid[ch];
                        }
                    }
                }
        EXPECT_GT(lowered, 0) << c.name;
    }
}

// A grey key has no dominance: no penalty or bonus, and the despill divisor is 0.0001.
TEST(ChromaCubeDataTests, GreyKeyHasNoDominance) {
    auto s = workedExampleSettings();
    s.keyColor = {0.5, 0.5, 0.5, 1};
    const auto mask = table(s, 6, Kind::mask);
    const auto despill = table(s, 6, Kind::despill);
    // Greys are pushed out only by the grey term, 0.144, in the band 0 … 0.1775.
    const float x = 0.144f / 0.1775f;
    for (int v = 0; v < 6; ++v) {
        // Smoothstep of x = 0.811 is 0.658 × 1.377 ≈ 0.907: with a grey key, greys lose a little,
        // where the green key of the worked example keeps them at 1.
        EXPECT_NEAR(entry(mask, 6, v, v, v)[0], x * x * (3 - 2 * x), 1e-5) << v;
        EXPECT_FLOAT_EQ(entry(despill, 6, v, v, v)[1], v / 5.0f) << v;
    }
    // Dividing by a dominance of zero would show here as an infinity or NaN.
    for (const float v : despill) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace chroma_cube_data_tests
}  // namespace vexelo
