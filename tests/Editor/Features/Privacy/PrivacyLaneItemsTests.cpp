/*
 * Checks how project data becomes lane items, rows, heights, summaries, titles and block frames.
 * Manual redactions and text replacements are sorted, and each takes the lowest row that is free
 * at its start. Height and summary follow from that result, while frames turn a range and a row
 * into points through TimelineLaneScale.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrivacyLaneTestStore.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyLaneItems.h"

namespace vexelo {
namespace privacy_lane_items_tests {

using fixtures::fixtureID;
using privacy_lane_testing::drawnRedaction;
using privacy_lane_testing::replacementOverlay;
using privacy_lane_testing::samplesAt;

struct Block {
    char kind;  // 'r' a drawn redaction, 'o' a scan result, 't' a text replacement
    double start;
    double end;
};

// Ids count up from 101 in input order across both kinds, so the block at position 2 gets 103
// whatever its kind. The packing test relies on this to turn an id back into a position. The
// std::uint8_t counter leaves room for 155 blocks before it wraps.
TimelineProject projectWith(const std::vector<Block>& blocks) {
    TimelineProject project = fixtures::makeEditorFixture().project;
    std::vector<TimelineRedactionDetection> redactions;
    std::vector<TimelineTextReplacementOverlay> replacements;
    std::uint8_t n = 100;
    for (const Block& b : blocks) {
        ++n;
        if (b.kind == 't')
            replacements.push_back(replacementOverlay(n, b.start, b.end));
        else
            redactions.push_back(drawnRedaction(
                n, b.start, b.end,
                b.kind == 'o' ? TimelineRedactionOrigin::ocr : TimelineRedactionOrigin::manual));
    }
    project.redactionDetections = TimelineRedactionLane(redactions);
    project.textReplacementOverlays = TimelineTextReplacementLane(replacements);
    return project;
}

// Each block is named by its position in the input (0, 1, 2 ...); the lane lists them in its
// sorted order with their rows.
struct PackingCase {
    const char* name;
    std::vector<Block> blocks;
    std::vector<std::pair<int, int>> positionAndRow;
    // One row takes 20 points and each further row 19 more: 39 for two, 58 for three.
    double height;
    const char* summary;
};

// In the long block case 0…5 takes row 0, 1…2 opens row 1, and 3…4 reuses row 1 because 1…2 has
// ended. In the last case rows 0 and 1 are both free at 6, and the lower one is taken.
TEST(PrivacyLaneItemsTest, PacksRowsFirstFitInStartThenEndOrder) {
    const std::vector<PackingCase> cases = {
        {"empty", {}, {}, 20, "no privacy segments"},
        {"touching blocks share a row",
         {{'r', 0, 2}, {'r', 2, 4}},
         {{0, 0}, {1, 0}},
         20,
         "2 manual redactions"},
        {"overlap opens a row",
         {{'r', 0, 2}, {'r', 1.9, 3}},
         {{0, 0}, {1, 1}},
         39,
         "2 manual redactions"},
        {"a long block keeps row 0 busy",
         {{'r', 0, 5}, {'r', 1, 2}, {'r', 3, 4}},
         {{0, 0}, {1, 1}, {2, 1}},
         39,
         "3 manual redactions"},
        {"shorter of equal starts first",
         {{'t', 1, 3}, {'t', 1, 2}},
         {{1, 0}, {0, 1}},
         39,
         "2 text replacements"},
        {"redaction before a replacement of the same range",
         {{'t', 2, 4}, {'r', 2, 4}},
         {{1, 0}, {0, 1}},
         39,
         "1 redaction \u00B7 1 replacement"},
        {"scan results are not lane items",
         {{'o', 0, 9}, {'r', 1, 2}, {'o', 1, 2}},
         {{1, 0}},
         20,
         "1 manual redaction"},
        {"three deep",
         {{'r', 0, 6}, {'t', 1, 6}, {'t', 2, 3}, {'r', 6, 7}},
         {{0, 0}, {1, 1}, {2, 2}, {3, 0}},
         58,
         "2 redactions \u00B7 2 replacements"},
    };
    for (const PackingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineProject project = projectWith(c.blocks);
        const std::vector<PrivacyLaneItem> items = privacyLaneItems(project);
        std::vector<std::pair<int, int>> got;
        for (const PrivacyLaneItem& item : items) {
            // Counts up from id 101; the search ends because the items stem from blocks that
            // projectWith numbered.
            int position = 0;
            while (fixtureID(static_cast<std::uint8_t>(101 + position)) != item.id) ++position;
            got.emplace_back(position, item.row);
        }
        EXPECT_EQ(got, c.positionAndRow);
        EXPECT_EQ(privacyLaneHeight(project), c.height);
        EXPECT_EQ(privacyLaneSummary(items), c.summary);
    }
}

TEST(PrivacyLaneItemsTest, ItemsCarryTheStoredTimesAndAFreshRowOnEveryBuild) {
    TimelineProject project = projectWith({{'r', 0, 5}, {'r', 1, 2}});
    // Index 1 is the block 1…2. Its stored row of 7 differs from the computed 1, and 1.25 differs
    // from its middle, 1.5.
    project.redactionDetections.update(1, [](TimelineRedactionDetection& d) {
        d.row = 7;  // the reducer's row plays no part in the layout
        d.representativeTime = 1.25;
    });
    std::vector<PrivacyLaneItem> items = privacyLaneItems(project);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].row, 1);
    EXPECT_EQ(items[1].representativeTime, 1.25);
    EXPECT_TRUE(items[1].isRedaction());

    // With 0…5 gone nothing keeps row 0 busy, so the same item drops from row 1 to row 0.
    project.redactionDetections = TimelineRedactionLane(
        std::vector<TimelineRedactionDetection>{project.redactionDetections[1]});
    items = privacyLaneItems(project);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].row, 0);
}

TEST(PrivacyLaneItemsTest, SummaryTextsFollowTheCounts) {
    // The arguments are the total, the redactions and the replacements. A single kind is named in
    // full; a mix uses the short words.
    EXPECT_EQ(privacyLaneSummary(0, 0, 0), "no privacy segments");
    EXPECT_EQ(privacyLaneSummary(1, 1, 0), "1 manual redaction");
    EXPECT_EQ(privacyLaneSummary(3, 0, 3), "3 text replacements");
    EXPECT_EQ(privacyLaneSummary(1, 0, 1), "1 text replacement");
    EXPECT_EQ(privacyLaneSummary(3, 2, 1), "2 redactions \u00B7 1 replacement");
    EXPECT_EQ(privacyLaneSummary(1001, 1000, 1), "1000 redactions \u00B7 1 replacement");
}

TEST(PrivacyLaneItemsTest, BlocksSitOnTheirRowAtTheLaneScale) {
    // 20 s over 406 points with no inset: 20 points a second.
    const TimelineLaneScale scale{20, 406, 0};
    // x is 2 · 20 = 40 and the width 4 · 20 = 80. Rows are 19 apart and blocks start 2 below the
    // top, so row 2 gives 2 + 2 · 19 = 40.
    EXPECT_EQ(privacyLaneBlockFrame({2, 6}, 0, scale), (PrivacyLaneBlockFrame{40, 2, 80, 16}));
    EXPECT_EQ(privacyLaneBlockFrame({2, 6}, 2, scale).y, 40);
    // Zero length and sub-14-point blocks are drawn 14 wide from their start.
    EXPECT_EQ(privacyLaneBlockFrame({3, 3}, 1, scale), (PrivacyLaneBlockFrame{60, 21, 14, 16}));
    EXPECT_EQ(privacyLaneBlockFrame({3, 3.5}, 0, scale).width, 14);
    // Times past the project's end stop at the last point.
    EXPECT_EQ(privacyLaneBlockFrame({19, 25}, 0, scale).width, 20);

    // Six points of the width stay outside the scale: (116 − 10 − 6) / 10 s gives 10 points a
    // second, just as (406 − 6) / 20 s gives 20 above.
    const TimelineLaneScale inset{10, 116, 10};
    EXPECT_EQ(inset.timelineX(0), 10);
    EXPECT_EQ(inset.timelineX(5), 60);
    EXPECT_EQ(inset.timeSpan(-25), -2.5);
    // Without a duration there is no scale, and the position is 0 rather than the inset.
    EXPECT_EQ((TimelineLaneScale{0, 116, 10}.timelineX(5)), 0);
}

TEST(PrivacyLaneItemsTest, CoverageWithinFiveHundredthsCountsAsTracked) {
    struct CoverageCase {
        std::initializer_list<double> sampleTimes;
        bool needsRefresh;
    };
    // The item spans 2…6. A first sample at 2.04 is close enough to the start, one at 2.06 is not;
    // 5.96 and 5.94 test the end the same way. The values avoid 0.05 itself, so rounding cannot
    // decide a case.
    const CoverageCase cases[] = {
        {{}, true},         {{2.04, 6}, false}, {{2.06, 6}, true},
        {{2, 5.96}, false}, {{2, 5.94}, true},  {{1, 7}, false},
    };
    for (const CoverageCase& c : cases) {
        TimelineRedactionDetection redaction = drawnRedaction(1, 2, 6);
        TimelineTextReplacementOverlay overlay = replacementOverlay(2, 2, 6);
        redaction.samples = samplesAt(c.sampleTimes);
        overlay.samples = samplesAt(c.sampleTimes);
        EXPECT_EQ(privacyLaneItemNeedsTrackingRefresh(redaction), c.needsRefresh);
        EXPECT_EQ(privacyLaneItemNeedsTrackingRefresh(overlay), c.needsRefresh);
    }
    // Without samples a manual redaction needs a refresh, but a scan result does not.
    TimelineRedactionDetection scanned = drawnRedaction(3, 2, 6, TimelineRedactionOrigin::ocr);
    scanned.samples = {};
    EXPECT_FALSE(privacyLaneItemNeedsTrackingRefresh(scanned));
}

TEST(PrivacyLaneItemsTest, TitlesAndFillOpacity) {
    TimelineRedactionDetection redaction = drawnRedaction(1, 0, 1);
    // A label that is not empty wins, then the preview with surrounding white space removed, then
    // a fixed text.
    redaction.preview = "  sk-live\n";
    EXPECT_EQ(redactionLaneTitle(redaction), "sk-live");
    redaction.userLabel = " ";  // present and not empty: taken as stored
    EXPECT_EQ(redactionLaneTitle(redaction), " ");
    redaction.userLabel = "";
    redaction.preview = " \n";
    EXPECT_EQ(redactionLaneTitle(redaction), "Custom region");

    TimelineTextReplacementOverlay overlay = replacementOverlay(2, 0, 1);
    overlay.replacementText = "";
    EXPECT_EQ(privacyLaneItemTitle(overlay), "Text replacement");

    // The second flag multiplies the opacity by 0.55 whatever the first says: 0.44 · 0.55 = 0.242.
    EXPECT_DOUBLE_EQ(privacyLaneItemFillOpacity(true, false), 1);
    EXPECT_DOUBLE_EQ(privacyLaneItemFillOpacity(false, false), 0.44);
    EXPECT_DOUBLE_EQ(privacyLaneItemFillOpacity(true, true), 0.55);
    EXPECT_DOUBLE_EQ(privacyLaneItemFillOpacity(false, true), 0.242);
}

}  // namespace privacy_lane_items_tests
}  // namespace vexelo
