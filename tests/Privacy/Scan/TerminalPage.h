#pragma once

// Pages of a terminal as a coding demo shows one: DejaVu Sans Mono at a demo's pixel size, or
// xterm's own core bitmap font (misc-fixed 6x13, from the font file the X server serves it
// from, so every pixel is xterm's), dark on light as xterm draws by default or light on dark,
// lines wrapped at the terminal's last column, alone on the frame or beside another window. The
// secret scan's rules are judged on what the recogniser reads off such pages, where an
// underscore comes back as a space and a long word in pieces, not on the text that was typed.

#include <QRect>
#include <cstddef>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo::scan_test_support {

enum class TerminalFont {
    dejaVuSansMono,
    // xterm's default font, "fixed": 6 pixels a cell, 13 a row, whatever `pixelSize` says.
    xtermFixed,
};

enum class TerminalColours { darkOnLight, lightOnDark };

struct TerminalLook {
    int pixelSize = 13;
    int columns = 120;
    int width = 1920;
    int height = 1080;
    int margin = 8;
    TerminalFont font = TerminalFont::dejaVuSansMono;
    TerminalColours colours = TerminalColours::darkOnLight;
    // The window's left edge on the frame and its width (none: to the frame's right edge); the
    // desktop shows around it, and another window may stand beside it (`placeBeside`).
    int left = 0;
    int windowWidth = 0;
};

// The look's name for a test's or a figure's label ("DejaVu Sans Mono 13 px, light on dark").
std::string terminalLookName(const TerminalLook& look);

// One screen row: a piece of a logical line, from its column `firstColumn` on.
struct TerminalRow {
    std::size_t line = 0;
    std::size_t firstColumn = 0;
    std::string text;
    // Pixels from the frame's top.
    int top = 0;
};

struct TerminalPage {
    PixelBuffer frame;
    std::vector<TerminalRow> rows;
    // The logical lines on the page, [firstLine, endLine).
    std::size_t firstLine = 0;
    std::size_t endLine = 0;
};

class TerminalRenderer {
public:
    explicit TerminalRenderer(TerminalLook look);

    const TerminalLook& look() const { return m_look; }
    // Pixels from one row's top to the next.
    int pitch() const { return m_pitch; }

    // As many whole lines of `lines` from `first` on as fit (at least one); tabs are expanded
    // and lines of ASCII only are expected. Safe to call from several threads at once. With a
    // cursor, a block stands after the last character of the last line, as xterm draws it.
    TerminalPage page(const std::vector<std::string>& lines, std::size_t first,
                      bool cursor = false) const;
    // How many rows a page holds.
    int rowsPerPage() const;
    // The rows line `line` takes: `columns` a row, one row for an empty line.
    std::vector<std::string> wrapped(const std::string& line) const;

    // The ink of the character at `column` of logical line `line` on the page (pixels); empty
    // for a space or a column past the line's end.
    QRect ink(const TerminalPage& page, std::size_t line, std::size_t column) const;
    // Whether every ink pixel of the characters [begin, end) of line `line`, one pixel in from
    // each edge, lies in one of `regions` (top-left origin, normalised to the frame).
    bool covered(const TerminalPage& page, std::size_t line, std::size_t begin, std::size_t end,
                 const std::vector<TimelineNormalizedRect>& regions) const;
    // How many of the characters [begin, end) of line `line` have at least half their ink in
    // one of `regions`.
    std::size_t hiddenCharacters(const TerminalPage& page, std::size_t line, std::size_t begin,
                                 std::size_t end,
                                 const std::vector<TimelineNormalizedRect>& regions) const;
    // The most characters of [begin, end) of line `line` in a row with less than half their ink
    // in `regions`: what of them a reader may still read.
    std::size_t longestReadableRun(const TerminalPage& page, std::size_t line, std::size_t begin,
                                   std::size_t end,
                                   const std::vector<TimelineNormalizedRect>& regions) const;
    // Whether any of `regions` reaches more than two pixel rows into the rows of line `line`.
    bool touched(const TerminalPage& page, std::size_t line,
                 const std::vector<TimelineNormalizedRect>& regions) const;

private:
    // Per character of [begin, end): whether half its ink lies in `regions` (a space counts as
    // hidden).
    std::vector<bool> hiddenMask(const TerminalPage& page, std::size_t line, std::size_t begin,
                                 std::size_t end,
                                 const std::vector<TimelineNormalizedRect>& regions) const;

    TerminalLook m_look;
    int m_pitch = 0;
    int m_ascent = 0;
    double m_advance = 0;
    // Ink of each printable ASCII character from its origin on the baseline.
    std::vector<QRect> m_glyphInk;
};

// Puts the window of `page` (drawn by `renderer`) onto `onto`'s frame, beside the window there: two
// terminals side by side, as a demo shows them. Each renderer still answers for its own rows.
void placeBeside(TerminalPage& onto, const TerminalRenderer& renderer, const TerminalPage& page);

// The pixel rectangle a normalised region (top-left origin) touches, edges rounded outwards.
QRect pixelRect(const TimelineNormalizedRect& region, int width, int height);

}  // namespace vexelo::scan_test_support
