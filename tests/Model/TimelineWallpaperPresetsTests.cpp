/*
 * Pins the built-in wallpaper and gradient tables: their sizes, order, exact ids, colours and
 * lookups. The image table holds twelve procedural entries followed by eighteen picture entries,
 * and the tests tie those twelve to the procedural table, to the list from proceduralPresets() and
 * to the first palettes by index. Reordering one table therefore breaks checks in several tests at
 * once. The last test covers the raw strings by which styles and categories are read and written.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Vexelo/Model/TimelineWallpaperPresets.h"

namespace vexelo {
namespace {

TEST(TimelineWallpaperImagePreset, LookupFindsProceduralAndPictureEntries) {
    auto sky = TimelineWallpaperImagePreset::preset("minimal-sky-mesh");
    ASSERT_TRUE(sky);
    // Position 6 matters beyond this test: the palette test expects palettes()[6] to hold the
    // colours of this same preset.
    EXPECT_EQ(*sky, TimelineWallpaperImagePreset::all()[6]);
    EXPECT_FALSE(sky->assetName);
    EXPECT_EQ(sky->category, TimelineWallpaperCategory::minimal);
    ASSERT_TRUE(sky->proceduralPreset);
    EXPECT_EQ(sky->proceduralPreset->id, "minimal-sky-mesh");
    EXPECT_EQ(sky->proceduralPreset->label, "Sky Mesh");
    EXPECT_EQ(sky->proceduralPreset->style, TimelineProceduralWallpaperStyle::softMeshField);
    EXPECT_EQ(sky->proceduralPreset->seed, 83);
    EXPECT_EQ(sky->proceduralPreset->colors,
              (std::vector<TimelineRGBAColor>{{0.02, 0.16, 0.3, 1},
                                              {0.1, 0.54, 0.8, 1},
                                              {0.26, 0.86, 0.94, 1},
                                              {0.82, 0.98, 1.0, 1}}));

    auto ripple = TimelineWallpaperImagePreset::preset("abstract-ripple");
    ASSERT_TRUE(ripple);
    EXPECT_EQ(ripple->assetName, "wallpaper-abstract-ripple");
    EXPECT_EQ(ripple->category, TimelineWallpaperCategory::abstract);
    EXPECT_FALSE(ripple->proceduralPreset);

    // The category is stored with the entry and does not follow from the id prefix: this id starts
    // with "minimal-" but belongs to textures.
    auto stone = TimelineWallpaperImagePreset::preset("minimal-stone-pale");
    ASSERT_TRUE(stone);
    EXPECT_EQ(stone->category, TimelineWallpaperCategory::textures);

    // Lookup compares whole ids. A change of case, a trailing space or the asset name in place of
    // the id finds nothing, and an unknown or empty id gives an empty result, not a fallback
    // preset.
    for (const char* id : {"nope", "", "MINIMAL-SKY-MESH", "Minimal-sky-mesh", "custom",
                           "minimal-sky-mesh ", "wallpaper-abstract-ripple"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(TimelineWallpaperImagePreset::preset(id));
    }
}

TEST(TimelineWallpaperImagePreset, TableShape) {
    const auto& all = TimelineWallpaperImagePreset::all();
    ASSERT_EQ(all.size(), 30u);
    // Equal addresses show that both calls return a reference to one shared table, so callers may
    // hold on to references into it.
    EXPECT_EQ(&all, &TimelineWallpaperImagePreset::all());
    const auto& procedural = TimelineProceduralWallpaperPreset::all();
    ASSERT_EQ(procedural.size(), 12u);

    std::set<std::string> ids;
    std::map<TimelineWallpaperCategory, int> perCategory;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& e = all[i];
        SCOPED_TRACE(e.id);
        ids.insert(e.id);
        ++perCategory[e.category];
        // Exactly one of the two sources is set. An entry with both or with neither makes the two
        // flags equal and fails here.
        EXPECT_NE(e.assetName.has_value(), e.proceduralPreset.has_value());
        // The first twelve entries must mirror the procedural table index by index, id included.
        // From index 12 on, the asset name is derived from the id: "abstract-ripple" gives
        // "wallpaper-abstract-ripple".
        if (i < 12) {
            ASSERT_TRUE(e.proceduralPreset);
            EXPECT_EQ(*e.proceduralPreset, procedural[i]);
            EXPECT_EQ(e.id, procedural[i].id);
            EXPECT_EQ(e.category, TimelineWallpaperCategory::minimal);
            EXPECT_EQ(e.proceduralPreset->colors.size(), 4u);
        } else {
            EXPECT_EQ(e.assetName, "wallpaper-" + e.id);
        }
    }
    // A set drops duplicates, so 30 ids left from 30 entries means no id occurs twice. The
    // category counts below add up to the same 30: 12 + 6 + 6 + 6.
    EXPECT_EQ(ids.size(), 30u);
    EXPECT_EQ(perCategory[TimelineWallpaperCategory::minimal], 12);
    EXPECT_EQ(perCategory[TimelineWallpaperCategory::nature], 6);
    EXPECT_EQ(perCategory[TimelineWallpaperCategory::textures], 6);
    EXPECT_EQ(perCategory[TimelineWallpaperCategory::abstract], 6);

    EXPECT_EQ(procedural.front().id, "minimal-iridescent");
    EXPECT_EQ(procedural.front().label, "Crimson Mesh");
    EXPECT_EQ(procedural.back().id, "minimal-rose-rounded");
    EXPECT_EQ(procedural.back().style, TimelineProceduralWallpaperStyle::roundedShapes);
    EXPECT_EQ(procedural.back().seed, 149);
    EXPECT_EQ(procedural.back().colors[3], (TimelineRGBAColor{1.0, 0.8, 0.78, 1}));
    EXPECT_EQ(all[12].id, "nature-forest-fog");
    EXPECT_EQ(all.back().id, "abstract-ripple");
}

TEST(TimelineBackgroundGradientPreset, Table) {
    const auto& all = TimelineBackgroundGradientPreset::all();
    ASSERT_EQ(all.size(), 6u);
    std::vector<std::string> ids;
    for (const auto& p : all) ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"violet-dawn", "midnight", "sunset", "teal", "rose",
                                             "mono"}));
    EXPECT_EQ(all[0].start, (TimelineRGBAColor{0.247, 0.216, 0.788, 1.0}));
    EXPECT_EQ(all[0].end, (TimelineRGBAColor{0.549, 0.529, 0.875, 1.0}));
    EXPECT_EQ(all[5].end, (TimelineRGBAColor{0.29, 0.29, 0.31, 1.0}));

    // Both colours are still present after the swap, just in the other role. Equality and hash
    // must therefore depend on which colour is the start and which is the end.
    auto swapped = all[0];
    std::swap(swapped.start, swapped.end);
    EXPECT_NE(swapped, all[0]);
    EXPECT_NE(hashValue(swapped), hashValue(all[0]));
}

TEST(TimelineBackgroundGradientPreset, LookupIsExact) {
    auto violet = TimelineBackgroundGradientPreset::preset("violet-dawn");
    ASSERT_TRUE(violet);
    EXPECT_EQ(violet->start, (TimelineRGBAColor{0.247, 0.216, 0.788, 1.0}));
    EXPECT_EQ(violet->end, (TimelineRGBAColor{0.549, 0.529, 0.875, 1.0}));
    EXPECT_EQ(TimelineBackgroundGradientPreset::preset("mono"),
              TimelineBackgroundGradientPreset::all().back());
    // Gradient ids are matched whole and with case, so the prefix "violet" finds nothing. A
    // wallpaper id finds nothing either, because the two tables are looked up separately.
    for (const char* id : {"Violet-Dawn", "VIOLET-DAWN", "violet", "", "minimal-sky-mesh"})
        EXPECT_FALSE(TimelineBackgroundGradientPreset::preset(id)) << id;
}

TEST(TimelineWallpaperImagePreset, ProceduralPresetsAreTheTwelveProceduralEntriesInOrder) {
    const auto& entries = TimelineWallpaperImagePreset::proceduralPresets();
    const auto& all = TimelineWallpaperImagePreset::all();
    ASSERT_EQ(entries.size(), 12u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Compares against the head of the image table, so the procedural entries must stay in
        // front there and in the same order.
        EXPECT_EQ(entries[i], all[i]);
        EXPECT_FALSE(entries[i].assetName);
    }
}

TEST(TimelineProceduralWallpaperPreset, PalettesAreThePresetColoursThenEightMore) {
    const auto& palettes = TimelineProceduralWallpaperPreset::palettes();
    ASSERT_EQ(palettes.size(), 20u);
    EXPECT_EQ(&palettes, &TimelineProceduralWallpaperPreset::palettes());
    // Palettes 0 to 11 line up with the twelve presets, so index 6 is the sky mesh. The additional
    // ones take indices 12 to 19, and the spot checks below cover the first and the last of them.
    EXPECT_EQ(palettes[6],
              TimelineWallpaperImagePreset::preset("minimal-sky-mesh")->proceduralPreset->colors);
    EXPECT_EQ(palettes[12][0], (TimelineRGBAColor{0.08, 0.1, 0.17, 1}));
    EXPECT_EQ(palettes[14][0], (TimelineRGBAColor{0.91, 0.9, 0.82, 1}));
    EXPECT_EQ(palettes[19][3], (TimelineRGBAColor{0.24, 0.18, 0.28, 1}));
}

TEST(TimelineProceduralWallpaperStyle, RawValues) {
    using S = TimelineProceduralWallpaperStyle;
    EXPECT_EQ(allCases<S>(), (std::vector<S>{S::softMeshField, S::organicBlobs, S::foldedPlanes,
                                             S::wavyBands, S::roundedShapes, S::liquidRipple}));
    EXPECT_EQ(decodeJSONText<S>(R"("softMeshField")"), S::softMeshField);
    EXPECT_EQ(encodeJSON(S::liquidRipple), "liquidRipple");
    EXPECT_FALSE(enumFromRawValue<S>("SoftMeshField"));
    // A string that names no case is reported as corrupted data, not as a type mismatch. The
    // ADD_FAILURE line is reached only if decoding wrongly succeeds without throwing.
    try {
        decodeJSONText<S>(R"("SoftMeshField")");
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind, DecodingError::Kind::dataCorrupted);
    }
    EXPECT_EQ(enumFromRawValue<TimelineWallpaperCategory>("textures"),
              TimelineWallpaperCategory::textures);
    EXPECT_FALSE(enumFromRawValue<TimelineWallpaperCategory>("Nature"));
}

}  // namespace
}  // namespace vexelo
