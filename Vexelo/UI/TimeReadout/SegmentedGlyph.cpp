/*
 * Turns a time text into glyphs and works out what a glyph looks like: its lit segments, width and
 * separator dots. The functions keep no state and measure from the digit height, so the separator
 * widgets and the editor's caret placement use the same widths. Separator sizes grow in proportion
 * to that height but stop shrinking at fixed minimums.
 */
#include "Vexelo/UI/TimeReadout/SegmentedGlyph.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {
namespace {

constexpr std::uint8_t segmentBit(Segment s) {
    return static_cast<std::uint8_t>(1u << static_cast<int>(s));
}

// Indexed by the digit itself. For 7 the bits are top (1), upperRight (4) and lowerRight (32),
// together 0x25; 0 is 0x7F without middle (8), which gives 0x77.
constexpr std::uint8_t litTable[10] = {
    // 0: all but the middle
    static_cast<std::uint8_t>(0x7F & ~segmentBit(Segment::middle)),
    segmentBit(Segment::upperRight) | segmentBit(Segment::lowerRight),
    segmentBit(Segment::top) | segmentBit(Segment::upperRight) | segmentBit(Segment::middle) |
        segmentBit(Segment::lowerLeft) | segmentBit(Segment::bottom),
    segmentBit(Segment::top) | segmentBit(Segment::upperRight) | segmentBit(Segment::middle) |
        segmentBit(Segment::lowerRight) | segmentBit(Segment::bottom),
    segmentBit(Segment::upperLeft) | segmentBit(Segment::upperRight) | segmentBit(Segment::middle) |
        segmentBit(Segment::lowerRight),
    segmentBit(Segment::top) | segmentBit(Segment::upperLeft) | segmentBit(Segment::middle) |
        segmentBit(Segment::lowerRight) | segmentBit(Segment::bottom),
    static_cast<std::uint8_t>(0x7F & ~segmentBit(Segment::upperRight)),
    segmentBit(Segment::top) | segmentBit(Segment::upperRight) | segmentBit(Segment::lowerRight),
    0x7F,
    static_cast<std::uint8_t>(0x7F & ~segmentBit(Segment::lowerLeft)),
};

// Any numeric type counts, so fractions and Roman numeral signs pass along with decimal digits.
bool isNumericCharacter(char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

SegmentSet segmentedDigitLitSegments(std::int64_t digit) {
    if (digit < 0 || digit > 9) return {};
    return {litTable[digit]};
}

// Must accept the same characters segmentedGlyphsOfText turns into glyphs: the editor's
// caretOffset uses an index into the draft's characters as a count of glyphs.
bool isSegmentedTimeDraftCharacter(char32_t c) {
    return c == U':' || c == U'.' || isNumericCharacter(c);
}

std::vector<SegmentedGlyph> segmentedGlyphsOfText(std::string_view text) {
    std::vector<SegmentedGlyph> glyphs;
    // Each glyph uses up at least one byte, so the byte count is enough room.
    glyphs.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // The playhead's readout is made again at every tick of playback: plain digits, the
        // whole of its text, need no look-up of the character's properties.
        if (text[i] >= '0' && text[i] <= '9') {
            glyphs.push_back(SegmentedGlyph::makeDigit(text[i] - '0'));
            ++i;
            continue;
        }
        const auto scalar = decodeUTF8Scalar(text, i);
        if (!scalar) {
            // A byte that does not decode is skipped alone, so reading goes on at the next byte
            // and the loop still ends.
            ++i;
            continue;
        }
        i += scalar->length;
        const char32_t c = scalar->value;
        if (c == U':') {
            glyphs.push_back(SegmentedGlyph::colon());
        } else if (c == U'.') {
            glyphs.push_back(SegmentedGlyph::decimal());
        } else if (isNumericCharacter(c)) {
            // Only plain decimal digits have a value here; other numerals show as 0.
            glyphs.push_back(SegmentedGlyph::makeDigit(c >= U'0' && c <= U'9' ? c - U'0' : 0));
        }
    }
    return glyphs;
}

// The minimum takes over below a height of about 44.4; at height 100 the width is 18.
double segmentedColonWidth(double height) {
    return std::max(0.18 * height, 8.0);
}

double segmentedDecimalWidth(double height) {
    return std::max(0.14 * height, 7.0);
}

double segmentedGlyphWidth(const SegmentedGlyph& glyph, double height) {
    switch (glyph.kind) {
        case SegmentedGlyph::Kind::digit:
            return height * segmentedDigitWidthRatio;
        case SegmentedGlyph::Kind::colon:
            return segmentedColonWidth(height);
        case SegmentedGlyph::Kind::decimal:
            return segmentedDecimalWidth(height);
    }
    return 0;
}

std::vector<SegmentedSeparatorDot> segmentedSeparatorDots(SegmentedGlyph::Kind kind,
                                                          double digitHeight) {
    // At digit height 100 the side is 12 and the radius 4.2, with colon dots 17 above and below
    // the centre; the decimal dot sits 0.56 left of it and 28 below. Under height 25 the side
    // stays at 3.
    const double side = std::max(0.12 * digitHeight, 3.0);
    const double radius = 0.35 * side;
    switch (kind) {
        case SegmentedGlyph::Kind::colon:
            return {{side, radius, 0, -0.17 * digitHeight}, {side, radius, 0, 0.17 * digitHeight}};
        case SegmentedGlyph::Kind::decimal:
            return {{side, radius, -0.04 * segmentedDecimalWidth(digitHeight), 0.28 * digitHeight}};
        case SegmentedGlyph::Kind::digit:
            break;
    }
    return {};
}

}  // namespace vexelo
