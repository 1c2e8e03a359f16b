/*
 * Tests the steps that turn a time text into seven-segment shapes. A text becomes glyphs, a digit
 * becomes a set of lit segments, and separators become dots sized by the digit height. Segment
 * outlines come from compact path text: the tokenizer splits it, makePath turns relative commands
 * into absolute elements, and LCDSegmentShape stretches the result to a rectangle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Vexelo/UI/TimeReadout/LCDPathData.h"
#include "Vexelo/UI/TimeReadout/SegmentedGlyph.h"

namespace vexelo {
namespace segmentedGlyphTests {

// Sets one bit per segment at the position of its enumerator, so order and repeats do not matter.
// Enumerators must stay below 8, because the cast to a byte drops higher bits.
SegmentSet segmentsOf(std::initializer_list<Segment> segments) {
    SegmentSet set;
    for (const Segment s : segments) set.bits |= static_cast<std::uint8_t>(1u << int(s));
    return set;
}

TEST(SegmentedDigit, LightsTheSegmentsOfEachDigit) {
    using S = Segment;
    const SegmentSet all = segmentsOf(
        {S::top, S::upperLeft, S::upperRight, S::middle, S::lowerLeft, S::lowerRight, S::bottom});
    // Numbers outside 0 to 9 light nothing, as -1 and 10 show.
    const struct {
        std::int64_t digit;
        SegmentSet lit;
    } cases[] = {
        {0,
         segmentsOf({S::top, S::upperLeft, S::upperRight, S::lowerLeft, S::lowerRight, S::bottom})},
        {1, segmentsOf({S::upperRight, S::lowerRight})},
        {2, segmentsOf({S::top, S::upperRight, S::middle, S::lowerLeft, S::bottom})},
        {3, segmentsOf({S::top, S::upperRight, S::middle, S::lowerRight, S::bottom})},
        {4, segmentsOf({S::upperLeft, S::upperRight, S::middle, S::lowerRight})},
        {5, segmentsOf({S::top, S::upperLeft, S::middle, S::lowerRight, S::bottom})},
        {6, segmentsOf({S::top, S::upperLeft, S::middle, S::lowerLeft, S::lowerRight, S::bottom})},
        {7, segmentsOf({S::top, S::upperRight, S::lowerRight})},
        {8, all},
        {9, segmentsOf({S::top, S::upperLeft, S::upperRight, S::middle, S::lowerRight, S::bottom})},
        {-1, {}},
        {10, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(segmentedDigitLitSegments(c.digit), c.lit) << c.digit;
}

TEST(SegmentedGlyphs, TextBecomesDigitsColonsAndPoints) {
    using G = SegmentedGlyph;
    EXPECT_EQ(segmentedGlyphsOfText("1:15.50"),
              (std::vector<G>{G::makeDigit(1), G::colon(), G::makeDigit(1), G::makeDigit(5),
                              G::decimal(), G::makeDigit(5), G::makeDigit(0)}));
    // Other characters are dropped; a numeral of another script shows as 0.
    EXPECT_EQ(segmentedGlyphsOfText("a1 -\u0663"),
              (std::vector<G>{G::makeDigit(1), G::makeDigit(0)}));
    EXPECT_TRUE(segmentedGlyphsOfText("").empty());
    // The draft filter goes by numeral, not by ASCII digit: it accepts the Arabic-Indic three,
    // which the glyphs above show as 0, and even a fraction sign.
    EXPECT_TRUE(isSegmentedTimeDraftCharacter(U'\u0663'));
    EXPECT_TRUE(isSegmentedTimeDraftCharacter(U'\u00BD'));  // one half
    EXPECT_FALSE(isSegmentedTimeDraftCharacter(U'-'));
    EXPECT_FALSE(isSegmentedTimeDraftCharacter(U'x'));
}

TEST(SegmentedSeparator, DotsSitAboveAndBelowTheCentre) {
    using K = SegmentedGlyph::Kind;
    // Widths do not simply scale. In proportion to height 100, the colon at 20 would be 3.6 wide
    // and the point 2.8, but 8 and 7 are expected.
    EXPECT_DOUBLE_EQ(segmentedColonWidth(20), 8);
    EXPECT_DOUBLE_EQ(segmentedDecimalWidth(20), 7);
    EXPECT_DOUBLE_EQ(segmentedColonWidth(100), 18);
    EXPECT_DOUBLE_EQ(segmentedDecimalWidth(100), 14);
    // Offsets run from the glyph's centre, with y downward. At height 100 a dot's side is 12; the
    // same share at 20 would be 2.4, but 3 is expected. The corner radius is 0.35 of the side, 4.2
    // and 1.05. The colon's offset does scale, from 17 to 3.4. The point's shift to the left is
    // 0.04 of its width: 0.28 at width 7 and 0.56 at width 14.
    const struct {
        K kind;
        double height;
        std::vector<SegmentedSeparatorDot> dots;
    } cases[] = {
        {K::colon, 20, {{3, 1.05, 0, -3.4}, {3, 1.05, 0, 3.4}}},
        {K::decimal, 20, {{3, 1.05, -0.28, 5.6}}},
        {K::colon, 100, {{12, 4.2, 0, -17}, {12, 4.2, 0, 17}}},
        {K::decimal, 100, {{12, 4.2, -0.56, 28}}},
    };
    for (const auto& c : cases) {
        const auto dots = segmentedSeparatorDots(c.kind, c.height);
        ASSERT_EQ(dots.size(), c.dots.size());
        for (std::size_t i = 0; i < dots.size(); ++i) {
            EXPECT_NEAR(dots[i].side, c.dots[i].side, 1e-9);
            EXPECT_NEAR(dots[i].cornerRadius, c.dots[i].cornerRadius, 1e-9);
            EXPECT_NEAR(dots[i].dx, c.dots[i].dx, 1e-9);
            EXPECT_NEAR(dots[i].dy, c.dots[i].dy, 1e-9);
        }
    }
}

TEST(LCDPathData, TokensSplitAtSignsLettersCommasAndBlanks) {
    using Tokens = std::vector<std::string>;
    // A sign starts a new number without a blank, as in 19.745-5.084, except right after an
    // exponent's e. Numbers are not judged here: 0.5.5 passes through whole and is left to
    // makePath.
    const struct {
        const char* name;
        const char* text;
        Tokens tokens;
    } cases[] = {
        {"the start of the top segment",
         "m15.291 19.745-5.084-4.835 12.826-0.044c7.055",
         {"m", "15.291", "19.745", "-5.084", "-4.835", "12.826", "-0.044", "c", "7.055"}},
        {"a comma is a blank", "l1,2 3", {"l", "1", "2", "3"}},
        {"an exponent with its sign", "l1.5e-3-2E+2", {"l", "1.5e-3", "-2E+2"}},
        {"a lone e is a letter", "e1", {"e", "1"}},
        {"line breaks and tabs", "h1\n\t2", {"h", "1", "2"}},
        {"two points stay one token", "v0.5.5", {"v", "0.5.5"}},
        {"letters end numbers", "1z2", {"1", "z", "2"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(LCDPathData::tokenize(c.text), c.tokens) << c.name;
}

TEST(LCDPathData, ReadsRelativeCommands) {
    using K = LCDPathElement::Kind;
    // Pairs after the first in m are lines, so 5 0 leads from (10, 20) to (15, 20). h2 and v3 move
    // one axis each to (17, 23), the curve ends at (20, 27), and l-1-1 gives (19, 26).
    const LCDPath path = LCDPathData::makePath("m10 20 5 0h2v3c1 0 2 0 3 4l-1-1z");
    const std::vector<LCDPathElement> expected = {
        {K::moveTo, {{10, 20}}},
        {K::lineTo, {{15, 20}}},
        {K::lineTo, {{17, 20}}},
        {K::lineTo, {{17, 23}}},
        // Control points and end taken from the curve's start.
        {K::curveTo, {{18, 23}, {19, 23}, {20, 27}}},
        {K::lineTo, {{19, 26}}},
        {K::close, {}},
    };
    EXPECT_EQ(path.elements, expected);
}

TEST(LCDPathData, StopsQuietlyWhereTheTextStopsMakingSense) {
    EXPECT_TRUE(LCDPathData::makePath("").empty());
    EXPECT_TRUE(LCDPathData::makePath("10 20 l 5 5").empty()) << "a number with no command";
    EXPECT_TRUE(LCDPathData::makePath("M10 20 l5 5").empty()) << "absolute commands are unknown";
    // Numbers after a close with no new command end the outline with all that follows.
    const LCDPath closed = LCDPathData::makePath("m1 1l1 0z 5 5 m3 3");
    ASSERT_EQ(closed.elements.size(), 3u);
    EXPECT_EQ(closed.elements.back().kind, LCDPathElement::Kind::close);
    // Groups cut short by the end of the text are not read past it.
    EXPECT_EQ(LCDPathData::makePath("m1 1l2").elements.size(), 1u);
    EXPECT_EQ(LCDPathData::makePath("m1 1c1 2 3").elements.size(), 1u);
    EXPECT_TRUE(LCDPathData::makePath("m1").empty());
    // A number that does not convert counts as 0.
    const LCDPath odd = LCDPathData::makePath("m1 1l0.5.5 2");
    ASSERT_EQ(odd.elements.size(), 2u);
    // 0.5.5 counts as 0 but still takes its place as x, so the line goes from (1, 1) by (0, 2) to
    // (1, 3).
    EXPECT_EQ(odd.elements[1].points[0], (LCDPoint{1, 3}));
}

struct Span {
    Segment segment;
    LCDPoint start;
    double minX, maxX, minY, maxY;
};

// Brings sums of relative steps to the three decimals of the table: 10.2071 becomes 10.207.
double rounded3(double v) {
    return std::round(v * 1000) / 1000;
}

TEST(LCDSegmentShape, BuiltInOutlinesCloseAndSpanTheirSegment) {
    using S = Segment;
    const Span spans[] = {
        {S::top, {15.291, 19.745}, 10.207, 61.733, 14.866, 24.580},
        {S::upperLeft, {11.711, 56.685}, 9.357, 19.457, 15.901, 58.934},
        {S::upperRight, {55.173, 56.347}, 52.473, 62.583, 15.772, 58.934},
        {S::middle, {17.697, 62.36}, 14.996, 56.953, 54.702, 64.969},
        {S::lowerLeft, {9.3588, 84.65}, 9.359, 19.457, 60.716, 104.140},
        {S::lowerRight, {57.503, 98.86}, 52.493, 62.603, 60.714, 104.080},
        {S::bottom, {11.698, 103.58}, 10.529, 61.413, 95.120, 104.850},
    };
    for (const Span& span : spans) {
        const LCDPath path = LCDSegmentShape::referencePath(span.segment);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.elements.back().kind, LCDPathElement::Kind::close);
        // Control points are left out, so the bounds below are those of points the outline passes
        // through, not of handles that may lie outside it.
        const std::vector<LCDPoint> points = path.onCurvePoints();
        EXPECT_NEAR(points.front().x, span.start.x, 1e-9);
        EXPECT_NEAR(points.front().y, span.start.y, 1e-9);
        // Looser than the start, because the last point is a sum of many relative steps, each with
        // its rounding error.
        EXPECT_NEAR(points.back().x, span.start.x, 1e-6) << "ends where it starts";
        EXPECT_NEAR(points.back().y, span.start.y, 1e-6);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const LCDPoint& p : points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        EXPECT_DOUBLE_EQ(rounded3(minX), span.minX) << int(span.segment);
        EXPECT_DOUBLE_EQ(rounded3(maxX), span.maxX) << int(span.segment);
        EXPECT_DOUBLE_EQ(rounded3(minY), span.minY) << int(span.segment);
        EXPECT_DOUBLE_EQ(rounded3(maxY), span.maxY) << int(span.segment);
    }
}

TEST(LCDSegmentShape, FitsTheOutlineToARectangleAxisByAxis) {
    const LCDSegmentShape shape{Segment::lowerLeft};
    const LCDPath reference = LCDSegmentShape::referencePath(Segment::lowerLeft);
    // The reference size at the origin must leave the outline unchanged; half that size at (10,
    // 20) must give 10 + x/2 and 20 + y/2.
    const LCDPath same = shape.path(0, 0, segmentReferenceWidth, segmentReferenceHeight);
    const LCDPath half = shape.path(10, 20, segmentReferenceWidth / 2, segmentReferenceHeight / 2);
    ASSERT_EQ(same.elements.size(), reference.elements.size());
    ASSERT_EQ(half.elements.size(), reference.elements.size());
    for (std::size_t i = 0; i < reference.elements.size(); ++i) {
        // Compares the three point slots of each element, used or not, so unused slots must go
        // through the same mapping: one at (0, 0) becomes (10, 20).
        for (int p = 0; p < 3; ++p) {
            const LCDPoint r = reference.elements[i].points[p];
            EXPECT_NEAR(same.elements[i].points[p].x, r.x, 1e-9);
            EXPECT_NEAR(same.elements[i].points[p].y, r.y, 1e-9);
            EXPECT_NEAR(half.elements[i].points[p].x, 10 + r.x / 2, 1e-9);
            EXPECT_NEAR(half.elements[i].points[p].y, 20 + r.y / 2, 1e-9);
        }
    }
}

}  // namespace segmentedGlyphTests
}  // namespace vexelo
