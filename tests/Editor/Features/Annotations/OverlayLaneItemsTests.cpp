/*
 * Checks how overlays become bars in one lane: each interval gets a row, the rows give the lane
 * its height, and a bar's times and row give its frame. Some tests call the row, frame and naming
 * functions directly with plain values; others go through a lane over a store and edit the store
 * to see the bars change. The lane orders its bars by time without reordering the project.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OverlaysLaneTestStore.h"
#include "Vexelo/Editor/Features/Annotations/OverlayLaneItems.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyLaneItems.h"

namespace vexelo {
namespace overlay_lane_items_tests {

using fixtures::fixtureID;
using overlays_lane_testing::laneAnnotation;
using overlays_lane_testing::OverlaysLaneHarness;
using overlays_lane_testing::placedAsset;

// "asset 1 row 1" for each bar, in the lane's order.
std::vector<std::string> describe(const std::vector<OverlayLaneItem>& items) {
    std::vector<std::string> out;
    for (const OverlayLaneItem& item : items) {
        // The fixture number is the id's last byte.
        const std::string number =
            std::to_string(std::stoi(item.id.uuidString().substr(34), nullptr, 16));
        // The watermark's id does not carry a fixture number, so its bar is described without one.
        const std::string kind = item.isWatermark()   ? "watermark"
                                 : item.visualAsset() ? "asset " + number
                                                      : "annotation " + number;
        out.push_back(kind + " row " + std::to_string(item.row));
    }
    return out;
}

TEST(OverlayLaneRowsTest, PacksFirstFitByStartEndAndIdText) {
    using I = TimelineOverlayLaneInterval;
    struct Case {
        const char* name;
        std::vector<I> intervals;
        std::vector<int> rows;  // row of each interval, in input order
    };
    // In the last case the stored starts put 3 first, on row 0 until 5. Interval 1 comes next with
    // start 4 but spans 2 to 4, overlaps 3 and opens row 1; interval 2 starts at 4.5, after 1 has
    // ended, and joins it. Sorting by the lower end would put 1 first and give {0, 0, 1}.
    const Case cases[] = {
        {"empty", {}, {}},
        {"touching intervals share a row", {{fixtureID(1), 0, 2}, {fixtureID(2), 2, 4}}, {0, 0}},
        {"an overlap of 0.001 s opens a row",
         {{fixtureID(1), 0, 2}, {fixtureID(2), 1.999, 4}},
         {0, 1}},
        {"the lowest free row is taken",
         {{fixtureID(1), 0, 5}, {fixtureID(2), 1, 2}, {fixtureID(3), 3, 6}},
         {0, 1, 1}},
        {"order of the input does not matter",
         {{fixtureID(3), 3, 6}, {fixtureID(2), 1, 2}, {fixtureID(1), 0, 5}},
         {1, 1, 0}},
        {"equal spans go by the id's text",
         {{fixtureID(0xB), 1, 3}, {fixtureID(0xA), 1, 3}},
         {1, 0}},
        {"a reversed interval is taken by its stored start, spanning lower to higher end",
         {{fixtureID(1), 4, 2}, {fixtureID(2), 4.5, 6}, {fixtureID(3), 3, 5}},
         {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows come back keyed by id, while the expected ones follow the input order, so the ids
        // link the two.
        const auto rows = assignOverlayLaneRows(c.intervals);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(rows.at(c.intervals[i].id), c.rows[i]) << i;
    }
}

TEST(OverlayLaneItemsTest, WatermarkFirstThenAssetsThenAnnotationsPackedTogether) {
    // Stored out of time order; the project keeps its order.
    OverlaysLaneHarness h({placedAsset(2, 6, 9), placedAsset(1, 0, 4)},
                          {laneAnnotation(3, 3, 7), laneAnnotation(4, 9, 10)},
                          "assets/watermark-a.png");
    // By start, asset 1 (0 to 4) takes row 1 under the watermark, annotation 3 (3 to 7) overlaps
    // it and takes row 2, and asset 2 (6 to 9) and annotation 4 (9 to 10) fit back on row 1. Rows
    // are shared across kinds, but the list keeps assets ahead of annotations.
    EXPECT_EQ(describe(h.lane->overlayLaneItems()),
              (std::vector<std::string>{"watermark row 0", "asset 1 row 1", "asset 2 row 1",
                                        "annotation 3 row 2", "annotation 4 row 1"}));
    EXPECT_EQ(h.project().visualAssets[0].id, fixtureID(2));
    // Three rows: 20 points for the first and 19 for each further one, 20 + 2 × 19 = 58.
    EXPECT_EQ(h.lane->overlayLaneHeight(), 58);
    EXPECT_EQ(h.lane->overlayLaneItems().front().id.uuidString(),
              "00000000-0000-0000-0000-00000000AA11");

    // A disabled watermark keeps its bar; removing the path moves everything up one row.
    h.store->apply(TimelineEditOperation::SetWatermarkEnabled{false});
    EXPECT_TRUE(h.lane->overlayLaneItems().front().isWatermark());
    h.store->apply(TimelineEditOperation::SetWatermarkImageAssetPath{std::nullopt});
    EXPECT_EQ(describe(h.lane->overlayLaneItems()),
              (std::vector<std::string>{"asset 1 row 0", "asset 2 row 0", "annotation 3 row 1",
                                        "annotation 4 row 0"}));
    EXPECT_EQ(h.lane->overlayLaneHeight(), 39);
}

TEST(OverlayLaneItemsTest, HeightAndSummaryFollowTheBars) {
    struct Case {
        const char* name;
        std::vector<TimelineVisualAsset> assets;
        std::vector<TimelineAnnotation> annotations;
        std::optional<std::string> watermark;
        double height;
        std::string summary;
    };
    // An empty lane is as high as one row. In the last case the three others all overlap, so with
    // the watermark's own row there are four: 20 + 3 × 19 = 77. Beside a watermark the summary
    // lumps assets and annotations together.
    const Case cases[] = {
        {"nothing", {}, {}, std::nullopt, 20, "no overlays"},
        {"one asset", {placedAsset(1, 0, 2)}, {}, std::nullopt, 20, "1 asset"},
        {"two assets and an annotation",
         {placedAsset(1, 0, 2), placedAsset(2, 2, 4)},
         {laneAnnotation(3, 1, 3)},
         std::nullopt,
         39,
         "2 assets \u00B7 1 annotation"},
        {"annotations only",
         {},
         {laneAnnotation(3, 1, 3), laneAnnotation(4, 5, 6)},
         std::nullopt,
         20,
         "2 annotations"},
        {"watermark alone", {}, {}, "w.png", 20, "watermark"},
        {"watermark and an annotation",
         {},
         {laneAnnotation(3, 1, 3)},
         "w.png",
         39,
         "watermark \u00B7 1 other overlay"},
        {"watermark and three others",
         {placedAsset(1, 0, 1)},
         {laneAnnotation(3, 0, 1), laneAnnotation(4, 0, 1)},
         "w.png",
         77,
         "watermark \u00B7 3 other overlays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlaysLaneHarness h(c.assets, c.annotations, c.watermark);
        const auto items = h.lane->overlayLaneItems();
        EXPECT_DOUBLE_EQ(overlayLaneHeight(items), c.height);
        EXPECT_EQ(overlayLaneSummary(items), c.summary);
    }
}

TEST(OverlayLaneItemsTest, CollapsingChangesTheHeightButNotTheBars) {
    // The two spans overlap, so the open lane has two rows; collapsed, it shrinks to the height of
    // one while the items keep their rows.
    OverlaysLaneHarness h({placedAsset(1, 0, 4), placedAsset(2, 1, 3)}, {});
    const auto before = h.lane->overlayLaneItems();
    EXPECT_EQ(h.lane->laneHeight(), 39);
    h.lane->toggleCollapsed();
    EXPECT_TRUE(h.lane->isCollapsed());
    EXPECT_EQ(h.lane->laneHeight(), 20);
    EXPECT_EQ(h.lane->overlayLaneItems(), before);
    EXPECT_EQ(h.store->undoStack().size(), 1u);
}

TEST(OverlayLaneItemsTest, BarFramesSitInTheirBandAtTheLaneScale) {
    // 20 s over 406 points with no leading inset: 20 points a second.
    const TimelineLaneScale scale{20, 406, 0};
    // Start 2 gives x 2 × 20 = 40, and four seconds give a width of 80. Row 0 begins 3 points down
    // and row 2 two steps of 19 lower, at 41. Of the 406 points 6 stay unused, since 20 s take
    // 400.
    EXPECT_EQ(overlayLaneBarFrame(2, 6, 0, 14, scale), (OverlayLaneBarFrame{40, 3, 80, 14}));
    EXPECT_EQ(overlayLaneBarFrame(2, 6, 2, 14, scale), (OverlayLaneBarFrame{40, 41, 80, 14}));
    // A 0.1 s bar keeps its minimum width from its start: 14 points, 12 for an annotation.
    EXPECT_EQ(overlayLaneBarFrame(5, 5.1, 1, 14, scale).width, 14);
    // At 20 points a second the bar would be 2 points wide, so the minimum passed in decides.
    EXPECT_EQ(overlayLaneBarFrame(5, 5.1, 1, 12, scale).width, 12);
    // With the editor's 56-point inset the lane starts there.
    const TimelineLaneScale inset{20, 462, 56};
    EXPECT_EQ(overlayLaneBarFrame(0, 20, 0, 14, inset).x, 56);
    EXPECT_EQ(overlayLaneBarFrame(0, 20, 0, 14, inset).width, 400);
    // Times that are not finite never give a frame that is not.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const OverlayLaneBarFrame broken =
        overlayLaneBarFrame(nan, std::numeric_limits<double>::infinity(), 0, 14, scale);
    EXPECT_TRUE(std::isfinite(broken.x) && std::isfinite(broken.width));
    // A scale whose duration is not a number puts the bar at x 0.
    EXPECT_EQ(overlayLaneBarFrame(1, 2, 0, 14, TimelineLaneScale{nan, 406, 0}).x, 0);
}

TEST(OverlayLaneItemsTest, BarNames) {
    OverlaysLaneHarness h({placedAsset(1, 0, 2), placedAsset(2, 0, 2, fixtureID(99))}, {});
    EXPECT_EQ(visualAssetLaneDisplayName(h.project(), h.asset(1)), "logo.final");
    // Asset 2 refers to library item 99 and gets the generic name.
    EXPECT_EQ(visualAssetLaneDisplayName(h.project(), h.asset(2)), "Asset");

    struct Case {
        TimelineAnnotationKind kind;
        std::string title;
    };
    // Text wins where there is some: a lower third uses its title and not the subtitle, code its
    // first line. The callout's text is just blanks, so it falls back to the name of its kind, as
    // does the spotlight, which is given no text.
    const Case cases[] = {
        {{TitleCardStyle{.text = "Welcome"}}, "Welcome"},
        {{LowerThirdStyle{.title = "Ada", .subtitle = "Engineer"}}, "Ada"},
        {{CodeSnippetStyle{.code = "let x = 1\nlet y = 2"}}, "let x = 1"},
        {{StepCounterStyle{.stepNumber = 3}}, "Step 3"},
        {{CalloutStyle{.text = "  "}}, "Callout"},
        {{SpotlightStyle{}}, "Spotlight"},
    };
    for (const Case& c : cases) {
        TimelineAnnotation annotation;
        annotation.kind = c.kind;
        EXPECT_EQ(annotationLaneTitle(annotation), c.title);
    }
}

}  // namespace overlay_lane_items_tests
}  // namespace vexelo
