/*
 * Checks how a caption is laid out over a video frame. A style and a frame size go into
 * SubtitleOverlayMetrics::make, and the metrics then feed placeSubtitleCaption, which turns a
 * measured text size into a box and a text rectangle. The stroke offsets and the lookup of the
 * segment at a time are tested apart from that path. Tables hold the worked numbers, and the row
 * name is printed when a check fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Vexelo/Subtitles/Transcripts/SubtitleOverlayLayout.h"

namespace vexelo {
namespace subtitle_overlay_layout_tests {

// Baseline with stroke, shadow and vertical offset switched off, so a test sees only the effect of
// the settings it changes itself. The expected numbers in the tables depend on font size 38 and
// padding 10.
SubtitleStyleSettings plainStyle() {
    SubtitleStyleSettings style;
    style.fontSize = 38;
    style.backgroundPadding = 10;
    style.strokeEnabled = false;
    style.strokeWidth = 0;
    style.shadowEnabled = false;
    style.verticalOffset = 0;
    style.maxWidth = 0.8;
    return style;
}

// The scale is the output height over 1080, held at 0.7 or more: 540 / 1080 = 0.5 becomes 0.7.
// Font size follows the scale but does not drop below 14, so 16 × 0.7 = 11.2 is raised to 14.
// Padding 10 gives insets of 18 and 10 at scale 1, and zero padding still leaves 6 and 4.
TEST(SubtitleOverlayMetrics, ScaleFontSizeAndInsets) {
    struct Row {
        const char* name;
        double fontSize, padding, outputHeight;
        double scale, font, horizontal, vertical;
    };
    const std::vector<Row> rows = {
        {"full height draws at its size", 38, 10, 1080, 1, 38, 18, 10},
        {"half height is held at 0.7", 38, 10, 540, 0.7, 26.6, 12.6, 7},
        {"small size is raised to 14", 16, 10, 540, 0.7, 14, 12.6, 7},
        {"no padding keeps minimum insets", 38, 0, 1080, 1, 38, 6, 4},
        {"taller frames scale up", 38, 10, 2160, 2, 76, 36, 20},
    };
    for (const Row& row : rows) {
        SubtitleStyleSettings style = plainStyle();
        style.fontSize = row.fontSize;
        style.backgroundPadding = row.padding;
        const auto m = SubtitleOverlayMetrics::make(style, 1920, row.outputHeight);
        EXPECT_NEAR(m.scale, row.scale, 1e-12) << row.name;
        EXPECT_NEAR(m.fontSize, row.font, 1e-9) << row.name;
        EXPECT_NEAR(m.horizontalBoxInset, row.horizontal, 1e-9) << row.name;
        EXPECT_NEAR(m.verticalBoxInset, row.vertical, 1e-9) << row.name;
    }
}

// The bleed is the room needed outside the text for its effects. Stroke and shadow overlap, so the
// larger one counts and they are not added up. An enabled stroke of width 0 has radius 0, which
// leaves the shadow's 9 to decide.
TEST(SubtitleOverlayMetrics, BleedTakesTheLargerOfStrokeAndShadow) {
    SubtitleStyleSettings style = plainStyle();
    style.strokeEnabled = true;
    style.strokeWidth = 0;
    style.shadowEnabled = true;
    style.shadowRadius = 6;
    style.shadowOffsetX = -2;
    style.shadowOffsetY = 3;
    auto m = SubtitleOverlayMetrics::make(style, 1920, 1080);
    EXPECT_EQ(m.strokeRadius, 0);
    EXPECT_EQ(m.shadowReach, 9) << "max(|-2|, |3|) + 6";
    EXPECT_EQ(m.bleedInset, 9);

    // The shadow's radius and offsets are still set here, so a reach of 0 shows that the enabled
    // flag alone switches them off.
    style.strokeWidth = 12;
    style.shadowEnabled = false;
    m = SubtitleOverlayMetrics::make(style, 1920, 1080);
    EXPECT_EQ(m.shadowReach, 0);
    EXPECT_EQ(m.bleedInset, 12);
}

// Margins are a share of the frame height with a fixed minimum. At height 200 the bottom share is
// 200 × 0.045 = 9, so 12 applies, and the top share is 7, so 10 applies. Y grows downwards, yet a
// positive vertical offset moves the caption up: 0.1 × 1080 takes the centred box from 510 to 402.
TEST(SubtitleOverlayPlacement, PositionsMarginsAndOffsets) {
    struct Row {
        const char* name;
        SubtitlePosition position;
        double verticalOffset;
        double outputHeight;
        double boxY;
    };
    // A 200 × 40 text block; padding 10 at scale 1 gives a 236 × 60 box (54 high at 0.7).
    const std::vector<Row> rows = {
        {"bottom sits above the 4.5% margin", SubtitlePosition::bottom, 0, 1080, 1080 - 48.6 - 60},
        {"bottom on a small frame keeps 12 points", SubtitlePosition::bottom, 0, 200,
         200 - 12 - (40 + 2 * 7)},
        {"top below the 3.5% margin", SubtitlePosition::top, 0, 1080, 37.8},
        {"top on a small frame keeps 10 points", SubtitlePosition::top, 0, 200, 10},
        {"center has no margin", SubtitlePosition::center, 0, 1080, 510},
        {"center moved up by 10% of 1080", SubtitlePosition::center, 0.1, 1080, 510 - 108},
        {"center moved down by 10% of 1080", SubtitlePosition::center, -0.1, 1080, 510 + 108},
    };
    for (const Row& row : rows) {
        SubtitleStyleSettings style = plainStyle();
        style.position = row.position;
        style.verticalOffset = row.verticalOffset;
        const auto m = SubtitleOverlayMetrics::make(style, 1000, row.outputHeight);
        // The frame size must match the one the metrics were made from, because the scale inside
        // them already depends on its height.
        const auto place =
            placeSubtitleCaption(m, row.position, {200, 40}, {1000, row.outputHeight});
        const double scale = m.scale;
        // The box is the text plus both insets, centred across the frame. At scale 1 that is 200 +
        // 36 = 236 wide, starting at (1000 - 236) / 2 = 382.
        EXPECT_NEAR(place.box.width, 200 + 2 * 18 * scale, 1e-9) << row.name;
        EXPECT_NEAR(place.box.x, (1000 - place.box.width) / 2, 1e-9) << row.name;
        EXPECT_NEAR(place.box.y, row.boxY, 1e-9) << row.name;
        EXPECT_NEAR(place.text.x - place.box.x, 18 * scale, 1e-9) << row.name;
        EXPECT_NEAR(place.text.y - place.box.y, 10 * scale, 1e-9) << row.name;
    }
}

// The box may take half of 800, which is 400. Each side then loses the inset of 18 and the stroke
// bleed of 2, leaving 360 for the text.
TEST(SubtitleOverlayPlacement, TextWrapsAgainstTheMaxWidthLessInsetsAndBleed) {
    SubtitleStyleSettings style = plainStyle();
    style.maxWidth = 0.5;
    style.strokeEnabled = true;
    style.strokeWidth = 2;
    const auto m = SubtitleOverlayMetrics::make(style, 800, 1080);
    EXPECT_EQ(m.wrapBoxWidth, 400);
    EXPECT_EQ(m.textWrapWidth(), 400 - 2 * (18 + 2));
}

// Offsets lie on concentric rings around the origin, ordered ring by ring from the inside out. A
// radius that is zero, negative or not a number gives no offsets.
TEST(SubtitleStrokeOffsets, RingsAndDirections) {
    EXPECT_TRUE(subtitleStrokeOffsets(0).empty());
    EXPECT_TRUE(subtitleStrokeOffsets(-1).empty());
    EXPECT_TRUE(subtitleStrokeOffsets(NAN).empty());
    struct Row {
        double radius;
        size_t count;
    };
    // The number of points grows with the radius and then stops growing: 8 and 20 both give 160,
    // which bounds the work for thick strokes.
    for (const Row& row : std::vector<Row>{{0.5, 16}, {2, 32}, {6, 4 * 24}, {8, 160}, {20, 160}})
        EXPECT_EQ(subtitleStrokeOffsets(row.radius).size(), row.count) << row.radius;

    // Radius 2 gives two rings of 16 points, so index 4 is a quarter turn on the inner ring, index
    // 16 opens the outer ring and index 31 is its last point.
    const auto two = subtitleStrokeOffsets(2);
    EXPECT_NEAR(two[0].dx, 1, 1e-12) << "inner ring at distance 1, angle 0";
    EXPECT_NEAR(two[0].dy, 0, 1e-12);
    EXPECT_NEAR(two[4].dx, 0, 1e-12) << "a quarter turn: y downwards";
    EXPECT_NEAR(two[4].dy, 1, 1e-12);
    EXPECT_NEAR(two[16].dx, 2, 1e-12) << "outer ring starts at angle 0";
    EXPECT_NEAR(std::hypot(two[31].dx, two[31].dy), 2, 1e-12);
}

// A segment covers its start but not its end. At 2.5 both segments match and the earlier entry in
// the list wins; at 3 the first has ended, so the second is found.
TEST(SubtitleSegmentAt, StartIsInsideEndIsOutsideFirstWins) {
    const std::vector<TimelineSubtitleSegment> segments = {
        {Uuid::random(), 1, 3, "first"},
        {Uuid::random(), 2, 5, "overlapping"},
    };
    struct Row {
        double time;
        std::string text;
    };
    for (const Row& row :
         std::vector<Row>{{0.5, ""}, {1, "first"}, {2.5, "first"}, {3, "overlapping"}, {5, ""}}) {
        // Finding no segment is turned into an empty text, which is why the rows for 0.5 and 5
        // expect one.
        const auto found = subtitleSegmentAt(segments, row.time);
        EXPECT_EQ(found ? found->text : std::string(), row.text) << row.time;
    }
    EXPECT_FALSE(subtitleSegmentAt(std::vector<TimelineSubtitleSegment>{}, 1));
}

}  // namespace subtitle_overlay_layout_tests
}  // namespace vexelo
