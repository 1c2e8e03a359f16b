#pragma once

// The glyphs of the seven-segment readout: which segments a digit lights, how the readout's text
// becomes glyphs, and the sizes of the glyphs and separator dots. Plain values, no drawing.

#include <cstdint>
#include <string_view>
#include <vector>

namespace vexelo {

// In drawing order.
enum class Segment { top, upperLeft, upperRight, middle, lowerLeft, lowerRight, bottom };
inline constexpr Segment allSegments[] = {Segment::top,    Segment::upperLeft, Segment::upperRight,
                                          Segment::middle, Segment::lowerLeft, Segment::lowerRight,
                                          Segment::bottom};

// A set of segments, one bit per case in declaration order.
struct SegmentSet {
    std::uint8_t bits = 0;

    bool contains(Segment segment) const { return bits & (1u << static_cast<int>(segment)); }
    bool empty() const { return bits == 0; }
    bool operator==(const SegmentSet&) const = default;
};

struct SegmentedGlyph {
    enum class Kind { digit, colon, decimal };
    Kind kind = Kind::digit;
    // The digit shown; only for `digit`.
    std::int64_t digit = 0;

    static SegmentedGlyph makeDigit(std::int64_t value) { return {Kind::digit, value}; }
    static SegmentedGlyph colon() { return {Kind::colon, 0}; }
    static SegmentedGlyph decimal() { return {Kind::decimal, 0}; }
    bool operator==(const SegmentedGlyph&) const = default;
};

// The segments a digit lights; none outside 0 to 9.
SegmentSet segmentedDigitLitSegments(std::int64_t digit);

// The glyphs of a UTF-8 text: ":" a colon, "." a point, a numeric character (any script) a digit
// of its plain decimal value, 0 for other numerals, and anything else dropped.
std::vector<SegmentedGlyph> segmentedGlyphsOfText(std::string_view text);

// Whether a character may stand in a typed time: numeric, ":" or ".".
bool isSegmentedTimeDraftCharacter(char32_t c);

// The reference box of the segment artwork.
inline constexpr double segmentReferenceWidth = 68.29;
inline constexpr double segmentReferenceHeight = 113.71;
// The width over height of a digit that keeps the artwork's proportions.
inline constexpr double segmentedDigitWidthRatio = segmentReferenceWidth / segmentReferenceHeight;

// Widths of the glyphs beside digits `height` tall.
double segmentedColonWidth(double height);
double segmentedDecimalWidth(double height);
double segmentedGlyphWidth(const SegmentedGlyph& glyph, double height);

// One separator dot: a rounded square of `side` with corner `cornerRadius`, its centre moved by
// (dx, dy) from the centre of the separator's frame.
struct SegmentedSeparatorDot {
    double side = 0;
    double cornerRadius = 0;
    double dx = 0;
    double dy = 0;
    bool operator==(const SegmentedSeparatorDot&) const = default;
};
std::vector<SegmentedSeparatorDot> segmentedSeparatorDots(SegmentedGlyph::Kind kind,
                                                          double digitHeight);

}  // namespace vexelo
