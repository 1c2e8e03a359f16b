#pragma once

// Pointer pictures as the X server holds them: the cursor shown now (XFixes), and the cursors of
// the server's core cursor font, built as the server builds a glyph cursor so that the two can
// be compared pixel for pixel.

#include <cstdint>
#include <optional>
#include <vector>

namespace vexelo {

class X11Connection;

struct X11CursorImage {
    int width = 0;
    int height = 0;
    // From the top-left corner of the picture, in pixels.
    int xhot = 0;
    int yhot = 0;
    // Premultiplied ARGB, one word per pixel, row after row without padding.
    std::vector<std::uint32_t> pixels;

    bool operator==(const X11CursorImage&) const = default;
};

// Glyph numbers of the core cursor font (the mask of each is the glyph after it).
namespace X11CursorGlyph {
inline constexpr std::uint16_t bottomLeftCorner = 12;
inline constexpr std::uint16_t bottomRightCorner = 14;
inline constexpr std::uint16_t crosshair = 34;
inline constexpr std::uint16_t fleur = 52;
inline constexpr std::uint16_t hand1 = 58;
inline constexpr std::uint16_t hand2 = 60;
inline constexpr std::uint16_t leftPointer = 68;
inline constexpr std::uint16_t downArrow = 106;
inline constexpr std::uint16_t horizontalDoubleArrow = 108;
inline constexpr std::uint16_t leftArrow = 110;
inline constexpr std::uint16_t rightArrow = 112;
inline constexpr std::uint16_t upArrow = 114;
inline constexpr std::uint16_t verticalDoubleArrow = 116;
inline constexpr std::uint16_t topLeftCorner = 134;
inline constexpr std::uint16_t topRightCorner = 136;
inline constexpr std::uint16_t xterm = 152;
}  // namespace X11CursorGlyph

// The picture of the pointer the server shows now; nothing without XFixes or a reply.
std::optional<X11CursorImage> currentX11CursorImage(X11Connection& connection);

// The picture the server makes of a cursor-font glyph in black on white (the colours toolkits
// give font cursors). Nothing when the font or the glyph is missing.
std::optional<X11CursorImage> x11CursorFontImage(X11Connection& connection, std::uint16_t glyph);

}  // namespace vexelo
