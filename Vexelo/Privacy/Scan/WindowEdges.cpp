#include "Vexelo/Privacy/Scan/WindowEdges.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Privacy/Scan/ScanGrey.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

namespace {

// Grey levels a column of background varies by in a decoded movie, and the least step between
// two backgrounds that is taken for an edge: text on its background differs far more.
constexpr int flatTolerance = 20;
constexpr int edgeContrast = 32;
// Columns over which the codec smears a sharp change of background.
constexpr int edgeBlur = 3;
// How far beyond a line, in line heights, an edge still bounds its window: farther than the
// rules look for a neighbour on its row.
constexpr int windowReach = 3;
// Rows a window's edge runs down unbroken at the least: longer than any glyph's stroke, and
// followed that far beyond a band so that a band of one row still shows its windows' edges.
constexpr int windowEdgeRun = 64;
// Narrower stretches between edges (window borders, frames) hold no text of their own.
constexpr int narrowestTextWindow = 24;
// How far from its background a pixel of text stands, and how much of a window with text its
// background covers at the least (a gradient or a picture has no one background).
constexpr int inkContrast = 80;
constexpr double backgroundShare = 0.5;
constexpr int leastInk = 16;
// Backgrounds of one colouring nearer than this read well together.
constexpr int likeBackgrounds = 48;

int pixelGrey(const std::uint8_t* row, int x) {
    return scanGrey(row + 4 * x);
}

// The grey levels one column takes over a run of rows.
struct ColumnRange {
    int low = 255;
    int high = 0;
    void add(int grey) {
        low = std::min(low, grey);
        high = std::max(high, grey);
    }
    bool flat() const { return high - low <= flatTolerance; }
    int middle() const { return (low + high) / 2; }
};

bool contrasted(const ColumnRange& a, const ColumnRange& b) {
    return a.flat() && b.flat() && std::abs(a.middle() - b.middle()) >= edgeContrast;
}

// Frame columns [first, last] where the background changes.
struct WindowEdge {
    int first = 0;
    int last = 0;
};

// The edges a line of frame rows [top, bottom) and columns [left, right) crosses. Only the
// line's own rows are read for every column; the few columns where a flat run meets another
// background are then followed up and down, and make an edge when they stay flat for another
// line height: a glyph's stroke ends within its row.
std::vector<WindowEdge> edgesAcross(const PixelBuffer& frame, int top, int bottom, int left,
                                    int right) {
    std::vector<WindowEdge> edges;
    const int from = std::max(0, left - edgeBlur);
    const int to = std::min(frame.width(), right + edgeBlur);
    if (to - from < 2 || bottom <= top) return edges;
    std::vector<ColumnRange> columns(static_cast<std::size_t>(to - from));
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = frame.row(y);
        for (int x = from; x < to; ++x) columns[x - from].add(pixelGrey(row, x));
    }
    std::vector<std::pair<int, int>> pairs;
    for (int x = 0; x < to - from; ++x)
        for (int d = 1; d <= edgeBlur && x + d < to - from; ++d)
            if (contrasted(columns[x], columns[x + d])) pairs.emplace_back(x, x + d);
    if (pairs.empty()) return edges;

    std::vector<int> followed;
    for (const auto& [a, b] : pairs) {
        followed.push_back(a);
        followed.push_back(b);
    }
    std::sort(followed.begin(), followed.end());
    followed.erase(std::unique(followed.begin(), followed.end()), followed.end());
    const int reach = bottom - top;
    std::vector<int> beyond(columns.size(), 0);
    // Down first, then up for what is still wanted: a window's first or last row has its title
    // bar or its bottom edge on one side.
    const auto follow = [&](int y, int step) {
        std::vector<bool> open(columns.size(), false);
        for (const int x : followed) open[x] = true;
        for (int moved = 0; moved < reach && y >= 0 && y < frame.height(); ++moved, y += step) {
            const std::uint8_t* row = frame.row(y);
            bool any = false;
            for (const int x : followed) {
                if (!open[x] || beyond[x] >= reach) continue;
                ColumnRange grown = columns[x];
                grown.add(pixelGrey(row, from + x));
                if (!grown.flat()) {
                    open[x] = false;
                    continue;
                }
                columns[x] = grown;
                ++beyond[x];
                any = true;
            }
            if (!any) break;
        }
    };
    follow(bottom, 1);
    follow(top - 1, -1);
    for (const auto& [a, b] : pairs) {
        if (beyond[a] < reach || beyond[b] < reach || !contrasted(columns[a], columns[b])) continue;
        if (!edges.empty() && from + a <= edges.back().last + 1)
            edges.back().last = std::max(edges.back().last, from + b);
        else
            edges.push_back({from + a, from + b});
    }
    return edges;
}

bool touchesEdge(const VisionTextBox& box, const WindowEdge& edge) {
    return box.left <= edge.last && box.right > edge.first;
}

// Which of the stretches between edges holds the box.
std::size_t sideOf(const VisionTextBox& box, const std::vector<WindowEdge>& edges) {
    const int centre = (box.left + box.right) / 2;
    std::size_t side = 0;
    while (side < edges.size() && edges[side].last < centre) ++side;
    return side;
}

VisionTextBox unitedBox(const VisionTextBox& a, const VisionTextBox& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Frame columns where a background change runs down at least `windowEdgeRun` rows that meet rows
// [top, bottom), the rows beyond the band followed as far.
std::vector<int> windowEdgeColumns(const PixelBuffer& frame, int top, int bottom) {
    const int width = frame.width();
    const int from = std::max(0, top - windowEdgeRun);
    const int to = std::min(frame.height(), bottom + windowEdgeRun);
    std::vector<int> previous(static_cast<std::size_t>(width));
    std::vector<int> current(static_cast<std::size_t>(width));
    std::vector<int> run(static_cast<std::size_t>(width), 0);
    std::vector<bool> inBand(static_cast<std::size_t>(width), false);
    std::vector<bool> edge(static_cast<std::size_t>(width), false);
    const auto ended = [&](int x) {
        if (inBand[x] && run[x] >= windowEdgeRun) edge[x] = true;
        run[x] = 0;
        inBand[x] = false;
    };
    for (int y = from; y < to; ++y) {
        const std::uint8_t* row = frame.row(y);
        for (int x = 0; x < width; ++x) current[x] = pixelGrey(row, x);
        const bool band = y >= top && y < bottom;
        for (int x = 0; x < width; ++x) {
            bool step = false;
            for (int d = 1; d <= edgeBlur && x + d < width && !step; ++d)
                step =
                    std::abs(current[x + d] - current[x]) >= edgeContrast &&
                    (run[x] == 0 || (std::abs(current[x] - previous[x]) <= flatTolerance &&
                                     std::abs(current[x + d] - previous[x + d]) <= flatTolerance));
            if (!step) {
                ended(x);
                continue;
            }
            ++run[x];
            if (band) inBand[x] = true;
        }
        std::swap(previous, current);
    }
    for (int x = 0; x < width; ++x) ended(x);
    std::vector<int> columns;
    for (int x = 0; x < width; ++x)
        if (edge[x]) columns.push_back(x + 1);
    return columns;
}

// A stretch between edges: its background, and whether it holds text on it.
struct Stretch {
    int left = 0;
    int right = 0;
    int background = 0;
    // Wide enough for text, and most of it the one background.
    bool plain = false;
    bool text = false;
    bool light() const { return background >= 128; }
};

Stretch stretchOf(const PixelBuffer& frame, int top, int bottom, int left, int right) {
    Stretch stretch{left, right};
    std::array<std::size_t, 256> histogram{};
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = frame.row(y);
        for (int x = left; x < right; ++x) ++histogram[pixelGrey(row, x)];
    }
    // The most common grey of the commonest sixteen: codec noise spreads one background.
    std::size_t bestBin = 0;
    std::size_t bestCount = 0;
    for (std::size_t bin = 0; bin < 16; ++bin) {
        std::size_t count = 0;
        for (std::size_t g = 16 * bin; g < 16 * bin + 16; ++g) count += histogram[g];
        if (count > bestCount) {
            bestCount = count;
            bestBin = bin;
        }
    }
    stretch.background = static_cast<int>(
        std::max_element(histogram.begin() + 16 * bestBin, histogram.begin() + 16 * bestBin + 16) -
        histogram.begin());
    std::size_t near = 0;
    std::size_t ink = 0;
    std::size_t total = 0;
    for (int g = 0; g < 256; ++g) {
        total += histogram[g];
        const int distance = std::abs(g - stretch.background);
        if (distance <= 16) near += histogram[g];
        if (distance >= inkContrast) ink += histogram[g];
    }
    stretch.plain = right - left >= narrowestTextWindow && total > 0 &&
                    static_cast<double>(near) >= backgroundShare * static_cast<double>(total);
    stretch.text = stretch.plain && ink >= leastInk;
    return stretch;
}

}  // namespace

std::vector<ColouredWindow> windowsOfOtherColourings(const PixelBuffer& frame, int top,
                                                     int bottom) {
    top = std::clamp(top, 0, frame.height());
    bottom = std::clamp(bottom, top, frame.height());
    if (frame.isEmpty() || bottom <= top) return {};
    std::vector<int> cuts{0};
    for (const int x : windowEdgeColumns(frame, top, bottom))
        if (x - cuts.back() > edgeBlur) cuts.push_back(x);
    if (frame.width() - cuts.back() <= edgeBlur) cuts.pop_back();
    cuts.push_back(frame.width());
    std::vector<Stretch> stretches;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
        stretches.push_back(stretchOf(frame, top, bottom, cuts[k], cuts[k + 1]));
    const bool anyLight = std::any_of(stretches.begin(), stretches.end(),
                                      [](const Stretch& s) { return s.text && s.light(); });
    const bool anyDark = std::any_of(stretches.begin(), stretches.end(),
                                     [](const Stretch& s) { return s.text && !s.light(); });
    if (!anyLight || !anyDark) return {};

    // A wide plain stretch (the desktop) is read as its own colouring: beside text of the
    // other, it too shifts the recogniser's threshold. A wide stretch of no one background (a
    // picture) goes with the plain stretch beside it whose background it is nearer. A narrow
    // one (a frame, a border) joins the stretches on either side where they are read together,
    // and is left out between windows read apart: it holds no text, and its edge, cut through,
    // reads as a stroke.
    const auto narrow = [&](std::size_t k) {
        return !stretches[k].plain && stretches[k].right - stretches[k].left < narrowestTextWindow;
    };
    std::vector<std::size_t> owner(stretches.size());
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        if (stretches[k].plain || narrow(k)) {
            owner[k] = k;
            continue;
        }
        std::size_t before = k;
        while (before > 0 && !stretches[before].plain) --before;
        std::size_t after = k;
        while (after + 1 < stretches.size() && !stretches[after].plain) ++after;
        const bool hasBefore = stretches[before].plain;
        const bool hasAfter = stretches[after].plain;
        const auto distance = [&](std::size_t j) {
            return std::abs(stretches[j].background - stretches[k].background);
        };
        owner[k] = !hasAfter || (hasBefore && distance(before) <= distance(after)) ? before : after;
    }
    std::vector<ColouredWindow> windows;
    std::vector<int> widest;
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        if (narrow(k)) continue;
        // Stretches beside each other are read together where their backgrounds are alike.
        const Stretch& colouring = stretches[owner[k]];
        if (!windows.empty() && (windows.back().background >= 128) == colouring.light() &&
            std::abs(windows.back().background - colouring.background) < likeBackgrounds) {
            windows.back().right = stretches[k].right;
        } else {
            windows.push_back({stretches[k].left, stretches[k].right, colouring.background});
            widest.push_back(0);
        }
        // The window's background is that of its widest plain stretch.
        const int width = stretches[k].right - stretches[k].left;
        if (stretches[k].plain && width > widest.back()) {
            widest.back() = width;
            windows.back().background = stretches[k].background;
        }
    }
    return windows;
}

std::vector<LineInWindow> splitAtWindowEdges(const PixelBuffer& frame, int top,
                                             std::vector<VisionTextLine> lines) {
    std::vector<LineInWindow> split;
    split.reserve(lines.size());
    for (VisionTextLine& line : lines) {
        const int lineTop = std::clamp(top + line.box.top, 0, frame.height());
        const int lineBottom = std::clamp(top + line.box.bottom, lineTop, frame.height());
        const int reach = windowReach * (lineBottom - lineTop);
        // A reading of blanks (the recogniser gives some over whole regions) has nothing to split.
        const bool blank = line.text.find_first_not_of(" \t\r\n") == std::string::npos;
        const std::vector<WindowEdge> edges =
            blank ? std::vector<WindowEdge>{}
                  : edgesAcross(frame, lineTop, lineBottom, line.box.left - reach,
                                line.box.right + reach);
        // The window of a stretch between edges: from the edge before it to the edge after it.
        const auto windowOf = [&](VisionTextLine piece, std::size_t side) {
            LineInWindow placed{std::move(piece), 0, frame.width()};
            if (side > 0) placed.windowLeft = edges[side - 1].last + 1;
            if (side < edges.size()) placed.windowRight = edges[side].first;
            return placed;
        };
        const auto onEdge = [&](const VisionTextBox& box) {
            return std::any_of(edges.begin(), edges.end(),
                               [&](const WindowEdge& e) { return touchesEdge(box, e); });
        };
        std::vector<std::vector<VisionTextWord>> sides(edges.size() + 1);
        bool dropped = false;
        for (VisionTextWord& word : line.words) {
            const std::size_t wordSide = sideOf(word.box, edges);
            const bool whole =
                std::none_of(word.symbols.begin(), word.symbols.end(),
                             [&](const VisionTextSymbol& s) {
                                 return onEdge(s.box) || sideOf(s.box, edges) != wordSide;
                             }) &&
                (!word.symbols.empty() || !onEdge(word.box));
            if (whole || word.symbols.empty()) {
                sides[wordSide].push_back(std::move(word));
                continue;
            }
            std::size_t pieceSide = sides.size();
            for (VisionTextSymbol& symbol : word.symbols) {
                if (onEdge(symbol.box)) {
                    dropped = true;
                    pieceSide = sides.size();
                    continue;
                }
                const std::size_t side = sideOf(symbol.box, edges);
                if (side != pieceSide) {
                    sides[side].push_back({symbol.box, {}, {}});
                    pieceSide = side;
                } else {
                    VisionTextWord& piece = sides[side].back();
                    piece.box = unitedBox(piece.box, symbol.box);
                }
                sides[side].back().text += symbol.text;
                sides[side].back().symbols.push_back(std::move(symbol));
            }
        }
        const std::size_t used = static_cast<std::size_t>(std::count_if(
            sides.begin(), sides.end(), [](const auto& words) { return !words.empty(); }));
        if (used <= 1 && !dropped) {
            for (std::vector<VisionTextWord>& words : sides)
                if (!words.empty()) line.words = std::move(words);
            const std::size_t side = sideOf(line.box, edges);
            split.push_back(windowOf(std::move(line), side));
            continue;
        }
        const bool endsLine = !line.text.empty() && line.text.back() == '\n';
        for (std::size_t side = 0; side < sides.size(); ++side) {
            std::vector<VisionTextWord>& words = sides[side];
            if (words.empty()) continue;
            VisionTextLine piece;
            piece.box = words.front().box;
            piece.confidence = line.confidence;
            for (const VisionTextWord& word : words) {
                if (!piece.text.empty()) piece.text += ' ';
                piece.text += word.text;
                piece.box = unitedBox(piece.box, word.box);
            }
            // No taller than the line: a word's box may reach into the row above or below.
            piece.box.top = std::max(piece.box.top, line.box.top);
            piece.box.bottom = std::max(piece.box.top, std::min(piece.box.bottom, line.box.bottom));
            if (endsLine) piece.text += '\n';
            piece.words = std::move(words);
            split.push_back(windowOf(std::move(piece), side));
        }
    }
    return split;
}

}  // namespace vexelo
