/*
 * Checks redaction rendering from the arithmetic up to finished pixels. The first tests pin which
 * redactions are active at a time, how their regions are padded and rounded to pixels, and how
 * strong the filter is. The later ones burn redactions into textured frames and compare bytes with
 * an untouched clone or with tiles made directly by filteredTile. Frames are changed in place, so
 * a test that needs the original content clones it before calling applyRedactions.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <limits>

#include "PrivacyRenderingTestSupport.h"
#include "Vexelo/Privacy/Rendering/TimelineRedactionRenderer.h"

namespace vexelo {
namespace timeline_redaction_renderer_tests {

using namespace privacy_rendering_test_support;
using namespace TimelineRedactionRenderer;

// Stands in for a broken bleed, time, intensity or coordinate. NaN compares false with everything,
// so a plain range check does not catch it, and the rows that use it fix the fallback.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

void expectRectNear(const TimelineNormalizedRect& actual, const TimelineNormalizedRect& expected,
                    const std::string& label) {
    // Names the row in the output of a failing check, since the checks in this helper all report
    // the same few lines.
    SCOPED_TRACE(label);
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

TEST(TimelineRedactionRendererTest, PaddingGrowsByBleedAndStaysInsideTheFrame) {
    struct Row {
        const char* name;
        TimelineNormalizedRect region;
        double bleed;
        TimelineNormalizedRect expected;
    };
    // In the worked example bleed 1 adds 0.016 on the left and right and 0.014 at the top and
    // bottom: 0.2 + 2 x 0.016 = 0.232 and 0.05 + 2 x 0.014 = 0.078. The right and bottom edges are
    // cut at 1, so x 0.938 leaves a width of 0.062. On the left and top only the origin moves to
    // 0: the width stays 0.1 + 2 x 0.012 = 0.124, although 0.007 of it fell outside the frame.
    const Row rows[] = {
        {"worked example", {0.5, 0.5, 0.2, 0.05}, 1, {0.484, 0.486, 0.232, 0.078}},
        {"bleed 0 keeps the region", {0.5, 0.5, 0.2, 0.05}, 0, {0.5, 0.5, 0.2, 0.05}},
        {"negative bleed is bleed 0", {0.5, 0.5, 0.2, 0.05}, -2, {0.5, 0.5, 0.2, 0.05}},
        {"NaN bleed is bleed 0", {0.5, 0.5, 0.2, 0.05}, notANumber, {0.5, 0.5, 0.2, 0.05}},
        {"bleed 0 clamps into the frame", {0.9, 0.9, 0.3, 0.3}, 0, {0.9, 0.9, 0.1, 0.1}},
        {"right and bottom edges cut", {0.95, 0.97, 0.1, 0.05}, 1, {0.938, 0.956, 0.062, 0.044}},
        {"left and top edges start at 0", {0.005, 0.0, 0.1, 0.05}, 1, {0, 0, 0.124, 0.078}},
        {"large region pads by its size", {0.2, 0.2, 0.5, 0.5}, 0.5, {0.18, 0.155, 0.54, 0.59}},
    };
    for (const auto& row : rows)
        expectRectNear(paddedRegion(row.region, row.bleed), row.expected, row.name);
}

TEST(TimelineRedactionRendererTest, TimeWindowHasTenMillisecondsOfSlack) {
    const TimelineNormalizedRect region{0.1, 0.1, 0.2, 0.1};
    const auto project = projectWithRedactions({redaction(10, 20, {sampleAt(10, region)})});
    struct Row {
        double t;
        bool drawn;
    };
    // The redaction runs from 10 to 20. The times lie on either side of the 10 ms limit and not on
    // it, because 9.99 and 20.01 have no exact binary value. A NaN time draws nothing.
    const Row rows[] = {{9.995, true},  {9.98, false},  {15, true},
                        {20.009, true}, {20.02, false}, {notANumber, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.t);
        EXPECT_EQ(activeRedactions(project, row.t).size(), row.drawn ? 1u : 0u);
    }
}

TEST(TimelineRedactionRendererTest, SkipsSwitchedOffDismissedAndUntrackedRedactions) {
    const TimelineNormalizedRect region{0.1, 0.1, 0.2, 0.1};
    auto drawn = redaction(0, 10, {sampleAt(1, region)}, TimelineRedactionOrigin::manual);
    auto scanned = redaction(0, 10, {sampleAt(1, region)}, TimelineRedactionOrigin::ocr);
    auto untracked = redaction(0, 10, {});
    // Set by hand, as redaction() leaves the region at its default when there are no samples. A
    // region alone is not enough to be drawn; it takes a tracked sample.
    untracked.region = region;
    auto kept = redaction(0, 10, {sampleAt(1, {0.5, 0.5, 0.1, 0.1})});
    auto project = projectWithRedactions({drawn, scanned, untracked, kept});

    const auto all = activeRedactions(project, 2);
    // Manual and scanned redactions are both drawn, in the order of the project's list. The count
    // is asserted first because the lines below index the result.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].detectionID, drawn.id);
    EXPECT_EQ(all[1].detectionID, scanned.id);
    EXPECT_EQ(all[2].detectionID, kept.id);

    // Dismissal goes by id, which works here because redaction() gives each detection a random
    // one. Only `kept` is left, and its region must survive unchanged.
    project.redactionSettings.dismissedDetectionIDs = {drawn.id, scanned.id};
    const auto active = activeRedactions(project, 2);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0], (ActiveRedaction{kept.id, {0.5, 0.5, 0.1, 0.1}}));
    EXPECT_EQ(activeRedactionRegions(project, 2), std::vector{active[0].region});

    // The project-wide switch overrides the detections: `kept` is neither dismissed nor out of its
    // time range, yet it disappears too.
    project.redactionSettings.isEnabled = false;
    EXPECT_TRUE(activeRedactions(project, 2).empty());
}

TEST(TimelineRedactionRendererTest, CoversTheUnionOfTheSamplesAroundTheTime) {
    const TimelineNormalizedRect first{0.1, 0.2, 0.2, 0.1};
    const TimelineNormalizedRect second{0.4, 0.3, 0.2, 0.1};
    // The bounding box of the two: x runs from 0.1 to 0.4 + 0.2 = 0.6 and y from 0.2 to 0.3 + 0.1
    // = 0.4. Covering both hides the content wherever it is on its way from one sample to the
    // next.
    const TimelineNormalizedRect both{0.1, 0.2, 0.5, 0.2};
    // Stored out of order: the renderer sorts by time.
    const auto project =
        projectWithRedactions({redaction(0, 3, {sampleAt(2.0, second), sampleAt(1.0, first)})});
    struct Row {
        const char* name;
        double t;
        TimelineNormalizedRect expected;
    };
    // Before the first and after the last sample the nearest one holds. Between them both are
    // covered, until the next sample is so close that it counts as reached: 3 ms ahead of 2.0 is
    // still the union, 1 ms ahead is the second region alone.
    const Row rows[] = {
        {"before the first sample", 0.5, first},  {"at the first sample", 1.0, first},
        {"between samples", 1.5, both},           {"just before the second", 1.997, both},
        {"within the look-ahead", 1.999, second}, {"after the last sample", 2.5, second},
    };
    for (const auto& row : rows) {
        const auto active = activeRedactions(project, row.t);
        ASSERT_EQ(active.size(), 1u) << row.name;
        expectRectNear(active[0].region, row.expected, row.name);
    }
}

TEST(TimelineRedactionRendererTest, FilterStrengthFollowsTheShorterSideAndIntensity) {
    struct Row {
        const char* name;
        double m;
        double intensity;
        double cell;
        double radius;
    };
    // For a shorter side of 40 the values rise evenly with intensity: the cell from 6 to 24, so 6
    // + 0.5 x 18 = 15, and the radius from 4 to 22, so 4 + 0.5 x 18 = 13. Intensity above 1 is
    // held at 1, and NaN falls back to the strongest filter, so a broken setting hides more and
    // not less.
    const Row rows[] = {
        {"worked example", 40, 0.5, 15, 13},
        {"intensity 0 still obscures", 40, 0, 6, 4},
        {"intensity 1", 40, 1, 24, 22},
        {"intensity 2 is 1", 40, 2, 24, 22},
        {"NaN intensity is 1", 40, notANumber, 24, 22},
        {"small rectangle has a floor", 10, 1, 10, 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(pixelateCellSize(row.m, row.intensity), row.cell);
        EXPECT_DOUBLE_EQ(blurRadius(row.m, row.intensity), row.radius);
    }
}

TEST(TimelineRedactionRendererTest, PixelRectanglesRoundOutwards) {
    // The left edge 12.5 rounds down to 12 and the right edge 43.75 up to 44, which gives 32
    // columns. Vertically 10 stays and 12.5 goes up to 13, which gives 3 rows. Rounding inwards
    // would leave partly covered pixels unfiltered.
    EXPECT_EQ(pixelRectOf({0.125, 0.25, 0.3125, 0.0625}, 100, 40), (PixelRect{12, 10, 32, 3}));
    // The far edges would land at 110 and are cut at the frame, which leaves 10 pixels each way.
    EXPECT_EQ(pixelRectOf({0.9, 0.9, 0.2, 0.2}, 100, 100), (PixelRect{90, 90, 10, 10}));
    // An unusable coordinate gives the empty rectangle, so no NaN is ever turned into a pixel
    // index.
    EXPECT_EQ(pixelRectOf({notANumber, 0, 0.1, 0.1}, 100, 100), PixelRect{});
    // Each edge from its own product: (0.2 + 0.4) x 100 would round up to a 41-pixel box.
    EXPECT_EQ(pixelRectOf({0.2, 0.2, 0.4, 0.4}, 100, 100), (PixelRect{20, 20, 40, 40}));
}

// Draws a fake key in pure red on a textured frame and returns its pixel bounds.
QRect drawFakeKey(PixelBuffer& frame, const QPoint& baseline) {
    // Wraps the frame's own memory without copying it, so the painter writes straight into the
    // frame. The stride is passed along because rows may be longer than 4 x width bytes.
    QImage image(frame.data(), frame.width(), frame.height(),
                 static_cast<qsizetype>(frame.bytesPerRow()), QImage::Format_ARGB32_Premultiplied);
    {
        // The inner scope ends the painter, and with it all drawing, before the pixels are read
        // below.
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(QColor(255, 0, 0));
        painter.drawText(baseline, QStringLiteral("sk_live_9fA2kQ7xZ4"));
    }
    // Counts pixels where red clearly dominates. Glyph edges that blend mostly with the light
    // frame fail the test and can lie just outside these bounds.
    return boundsOf(frame, [](Bgra p) { return p.r >= 200 && p.g <= 80 && p.b <= 80; });
}

TEST(TimelineRedactionRendererTest, BurntBoxLeavesNoPixelOfTheKeyAndNothingOutsideChanges) {
    ensurePrivacyRenderingTestApplication();
    struct Row {
        const char* name;
        TimelineRedactionStyle style;
        double intensity;
        double bleed;
    };
    const Row rows[] = {
        {"blur, default", TimelineRedactionStyle::blur, 0.72, 0},
        {"blur, weakest", TimelineRedactionStyle::blur, 0, 0},
        {"pixelate, default", TimelineRedactionStyle::pixelate, 0.72, 0},
        {"pixelate, weakest", TimelineRedactionStyle::pixelate, 0, 0},
        {"pixelate, padded", TimelineRedactionStyle::pixelate, 0.3, 1},
    };
    // One context serves all rows, so later rows also run with whatever scratch memory earlier
    // ones left in it.
    RenderingContext context(2);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PixelBuffer frame = texturedFrame(320, 180);
        const QRect key = drawFakeKey(frame, {40, 100});
        // Without this check a key that was never drawn would make the search for leftover red
        // pass trivially.
        ASSERT_FALSE(key.isNull());
        // The region is the key's own bounds: its edge pixels lie on the box's edge.
        const TimelineNormalizedRect region{key.left() / 320.0, key.top() / 180.0,
                                            key.width() / 320.0, key.height() / 180.0};
        const auto project = projectWithRedactions({redaction(0, 5, {sampleAt(0, region)})},
                                                   row.style, row.intensity, row.bleed);
        // Cloned after the key is drawn, so the comparisons below measure the redaction alone.
        const PixelBuffer before = frame.clone();

        applyRedactions(frame, project, context, 1);

        // The box is worked out in two steps, padding first and rounding to pixels second. Padding
        // is done in fractions of the frame, so the order cannot be swapped.
        const PixelRect burnt = pixelRectOf(paddedRegion(region, row.bleed), 320, 180);
        const QRect box(burnt.x, burnt.y, burnt.width, burnt.height);
        EXPECT_TRUE(box.contains(key));
        EXPECT_TRUE(
            boundsOf(frame, [](Bgra p) { return p.r >= 200 && p.g <= 80 && p.b <= 80; }).isNull());
        EXPECT_TRUE(sameOutside(frame, before, box));
        // More than half of the box has to change, not just the red pixels: the filter must rework
        // the whole area, including the background around the glyphs.
        int changed = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                changed += !(pixelAt(frame, x, y) == pixelAt(before, x, y));
        EXPECT_GT(changed, box.width() * box.height() / 2);
        // The frame starts opaque and must stay so; a filter that mixed in transparent pixels at
        // the box's edge would lower the alpha here.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                ASSERT_EQ(pixelAt(frame, x, y).a, 255) << x << "," << y;
    }
}

TEST(TimelineRedactionRendererTest, BlurTakesNothingFromOutsideTheBox) {
    // A uniform box on a white frame stays exactly uniform: no white bleeds in at the edges and
    // no edge pixel turns partly transparent.
    PixelBuffer frame(100, 60);
    fill(frame, {255, 255, 255, 255});
    const PixelRect rect{20, 10, 40, 30};
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            std::memcpy(frame.row(y) + 4 * x, "\x80\x10\x20\xff", 4);
    RenderingContext context(1);
    // False runs the blur and true the pixelation, both at full strength, where the filter reaches
    // furthest beyond the box. Averaging equal pixels must give exactly the same bytes back.
    for (const bool pixelate : {false, true}) {
        std::vector<std::uint8_t> tile;
        filteredTile(frame, pixelate, rect, 1, tile, context);
        // The tile is packed: 40 x 30 pixels of 4 bytes with no padding between rows, whatever the
        // frame's stride is.
        ASSERT_EQ(tile.size(), 40u * 30u * 4u);
        for (std::size_t i = 0; i < tile.size(); i += 4)
            ASSERT_EQ(std::memcmp(tile.data() + i, "\x80\x10\x20\xff", 4), 0) << pixelate << i;
    }
}

TEST(TimelineRedactionRendererTest, PixelateCellsAreCentredOnTheRectangle) {
    // A horizontal ramp: every column differs, so cell edges show as changes along a row.
    PixelBuffer frame(100, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            std::uint8_t* p = frame.row(y) + 4 * x;
            // The largest value is 2 x 99 + 39 = 237, so the ramp never wraps and two neighbouring
            // cells cannot average to the same value by wrapping.
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(2 * x + y);
            p[3] = 255;
        }
    RenderingContext context(1);
    std::vector<std::uint8_t> tile;
    filteredTile(frame, true, {0, 0, 100, 40}, 0.5, tile, context);  // 15-pixel cells
    std::vector<int> columnEdges, rowEdges;
    // Compares the blue byte along the first row here and down the first column below, where one
    // tile row is 400 bytes.
    for (int x = 1; x < 100; ++x)
        if (tile[4 * x] != tile[4 * (x - 1)]) columnEdges.push_back(x);
    for (int y = 1; y < 40; ++y)
        if (tile[400 * y] != tile[400 * (y - 1)]) rowEdges.push_back(y);
    // The 5-pixel cells left at the ends join their neighbours.
    EXPECT_EQ(columnEdges, (std::vector<int>{20, 35, 50, 65, 80}));
    // From the centre at 20 the next edges would be 5 and 35, each leaving 5 rows, so both are
    // dropped and two cells of 20 rows remain.
    EXPECT_EQ(rowEdges, (std::vector<int>{20}));
}

// The shortest run of equal pixels along any row (or any column) of a tile: a run of one means
// that pixel kept its own value along that direction.
int shortestRun(const std::vector<std::uint8_t>& tile, int width, int height, bool alongRows) {
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const auto at = [&](int line, int i) {
        const int x = alongRows ? i : line;
        const int y = alongRows ? line : i;
        return tile.data() + 4 * (static_cast<std::size_t>(y) * width + x);
    };
    // Starts at the full length, which is the answer when every line is uniform.
    int shortest = length;
    for (int line = 0; line < lines; ++line) {
        int run = 1;
        // Goes one step past the end so that the last run is closed as well; the length check
        // comes first and keeps that step from reading a pixel. A line AABBB closes a run of 2 at
        // i = 2 and one of 3 at i = 5, and the result is 2.
        for (int i = 1; i <= length; ++i) {
            if (i < length && std::memcmp(at(line, i), at(line, i - 1), 4) == 0) {
                ++run;
                continue;
            }
            shortest = std::min(shortest, run);
            run = 1;
        }
    }
    return shortest;
}

TEST(TimelineRedactionRendererTest, PixelateFiltersEveryPixelOfTheBoxAtEverySize) {
    // Cells laid out from the centre leave slivers at the ends; a sliver one pixel wide keeps
    // its column (or row) as it was. No cell may be that thin at any size or strength.
    const PixelBuffer frame = texturedFrame(120, 60);
    RenderingContext context(1);
    std::vector<std::uint8_t> tile;
    // Neighbouring pixels of the frame differ, so an unfiltered column or row shows up as a run of
    // 1. Boxes of 2 pixels must be uniform in that direction, and wider ones need runs of at least
    // 3. The largest box ends at 107 x 49 and stays inside the 120 x 60 frame.
    for (const double intensity : {0.0, 0.3, 0.72, 1.0})
        for (const int height : {2, 3, 5, 8, 13, 21, 30, 44})
            for (int width = 2; width <= 100; ++width) {
                filteredTile(frame, true, {7, 5, width, height}, intensity, tile, context);
                ASSERT_GE(shortestRun(tile, width, height, true), std::min(width, 3))
                    << width << "x" << height << " at " << intensity;
                ASSERT_GE(shortestRun(tile, width, height, false), std::min(height, 3))
                    << width << "x" << height << " at " << intensity;
            }
}

TEST(TimelineRedactionRendererTest, OverlappingRedactionsAreFilteredFromTheUnfilteredFrame) {
    // Kept unfiltered to the end: the frame under test is a clone, and the expected tiles are made
    // from this one.
    const PixelBuffer original = texturedFrame(200, 100);
    const TimelineNormalizedRect first{0.1, 0.1, 0.5, 0.6};
    const TimelineNormalizedRect second{0.4, 0.3, 0.5, 0.6};
    const auto project = projectWithRedactions(
        {redaction(0, 5, {sampleAt(0, first)}), redaction(0, 5, {sampleAt(0, second)})},
        TimelineRedactionStyle::pixelate, 0.4);
    RenderingContext context(1);
    PixelBuffer frame = original.clone();
    applyRedactions(frame, project, context, 1);

    // The boxes are 100 x 60 pixels at (20, 10) and (80, 30), so they share a 40 x 40 area.
    // Filtering the second box from an already burnt frame would give other bytes than tileB
    // there.
    const PixelRect a = pixelRectOf(first, 200, 100);
    const PixelRect b = pixelRectOf(second, 200, 100);
    std::vector<std::uint8_t> tileA, tileB;
    filteredTile(original, true, a, 0.4, tileA, context);
    filteredTile(original, true, b, 0.4, tileB, context);
    const QRect boxB(b.x, b.y, b.width, b.height);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const std::uint8_t* got = frame.row(y) + 4 * x;
            // The second box is tested first because the later redaction is drawn on top: in the
            // shared area only its tile may show.
            if (boxB.contains(x, y)) {
                ASSERT_EQ(std::memcmp(got, tileB.data() + 4 * ((y - b.y) * b.width + x - b.x), 4),
                          0);
            } else if (QRect(a.x, a.y, a.width, a.height).contains(x, y)) {
                ASSERT_EQ(std::memcmp(got, tileA.data() + 4 * ((y - a.y) * a.width + x - a.x), 4),
                          0);
            }
        }
}

TEST(TimelineRedactionRendererTest, LeavesTheBufferAloneWhenNothingIsBurnt) {
    const PixelBuffer original = texturedFrame(100, 100);
    RenderingContext context(1);
    // One pixel wide on a frame of 100, which is too thin to be burnt even though it is 30 pixels
    // high.
    auto tiny = projectWithRedactions({redaction(0, 5, {sampleAt(0, {0.5, 0.5, 0.01, 0.3})})});
    auto off = projectWithRedactions({redaction(0, 5, {sampleAt(0, {0.1, 0.1, 0.5, 0.5})})});
    off.redactionSettings.isEnabled = false;
    // Starts at 3, while the frame is drawn at time 1.
    auto later = projectWithRedactions({redaction(3, 5, {sampleAt(3, {0.1, 0.1, 0.5, 0.5})})});
    for (const auto* project : {&tiny, &off, &later}) {
        PixelBuffer frame = original.clone();
        applyRedactions(frame, *project, context, 1);
        // Covers whole rows, including any padding bytes at their ends.
        EXPECT_EQ(std::memcmp(frame.data(), original.data(), original.bytesPerRow() * 100), 0);
    }
    PixelBuffer empty;
    applyRedactions(empty, off, context, 1);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(TimelineRedactionRendererTest, ThreadCountDoesNotChangeTheResult) {
    const PixelBuffer original = texturedFrame(640, 360);
    for (const auto style : {TimelineRedactionStyle::blur, TimelineRedactionStyle::pixelate}) {
        // Two overlapping, padded boxes, so the result also depends on the order in which they are
        // written, and threads must not change it.
        const auto project =
            projectWithRedactions({redaction(0, 5, {sampleAt(0, {0.05, 0.1, 0.6, 0.5})}),
                                   redaction(0, 5, {sampleAt(0, {0.5, 0.4, 0.45, 0.55})})},
                                  style, 0.6, 0.5);
        PixelBuffer single = original.clone();
        RenderingContext one(1);
        applyRedactions(single, project, one, 1);
        // Twice on one context: the second frame reuses the first one's scratch tiles.
        RenderingContext four(4);
        PixelBuffer several = original.clone();
        applyRedactions(several, project, four, 1);
        // Starts again from the unfiltered frame; running on the filtered one would blur it twice
        // and could not match the single-threaded result.
        several = original.clone();
        applyRedactions(several, project, four, 1);
        EXPECT_EQ(std::memcmp(single.data(), several.data(), single.bytesPerRow() * 360), 0);
    }
}

}  // namespace timeline_redaction_renderer_tests
}  // namespace vexelo
