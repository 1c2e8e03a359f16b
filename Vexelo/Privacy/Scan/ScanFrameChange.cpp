#include "Vexelo/Privacy/Scan/ScanFrameChange.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "Vexelo/Privacy/Scan/ScanGrey.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

namespace {

// Rows are compared in segments this wide, so one changed character in a long line stands out
// of the codec's noise spread over the row.
constexpr int segmentWidth = 32;
// Mean absolute grey difference per pixel of a segment that is still the same picture; codec
// noise around moving text stays well under it, a changed character goes well over it.
constexpr int sameSegmentDifference = 10;
// A row whose grey values span at most this much holds no text.
constexpr int blankRowContrast = 24;
// Bands closer than this are read as one.
constexpr int bandJoinGap = 8;
// Two readings of a line lie in the same place when their edges differ by at most this much:
// pixels up and down, a fraction of the width across.
constexpr double samePlaceDown = 3;
constexpr double samePlaceAcross = 0.003;
constexpr int allColumns = std::numeric_limits<int>::max();
// Above this share of the frame a band reading costs about as much as reading the frame.
constexpr double wholeFrameShare = 0.6;
// A window edge: grey levels a column of background varies by down the frame, the least step
// between two backgrounds (any step that keeps a row from being blank), the columns over which
// the codec smears it, and the share of the frame's height it must run unbroken (a glyph's
// column is never that flat for that long).
constexpr int edgeFlatness = 20;
constexpr int edgeContrast = blankRowContrast + 1;
constexpr int edgeBlur = 3;
constexpr double edgeShare = 0.5;
// Windows found over less than this share of the frame are not worth telling apart.
constexpr double windowShare = 0.34;

int segmentCount(int width) {
    return (width + segmentWidth - 1) / segmentWidth;
}

const std::uint8_t* greyRow(const ScanFrameSignature& frame, int y) {
    return frame.grey.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width);
}

bool sameRow(const ScanFrameSignature& earlier, int earlierY, const ScanFrameSignature& later,
             int laterY, int left = 0, int right = std::numeric_limits<int>::max()) {
    const std::uint8_t* a = greyRow(earlier, earlierY);
    const std::uint8_t* b = greyRow(later, laterY);
    right = std::min(right, later.width);
    for (int start = left; start < right; start += segmentWidth) {
        const int end = std::min(right, start + segmentWidth);
        int difference = 0;
        for (int x = start; x < end; ++x) difference += std::abs(a[x] - b[x]);
        if (difference > sameSegmentDifference * (end - start)) return false;
    }
    return true;
}

// The scroll under which the most rows with text match by their signatures; no scroll on a tie.
// Scrolls are tried from the smallest, and one that can no longer match more rows than the best
// so far is left at its first misses: a still screen or a small scroll costs a few passes.
// Over rows [top, bottom) and segments [firstSegment, endSegment) alone when given (a window),
// `blank` telling its rows without text.
int bestShift(const ScanFrameSignature& earlier, const ScanFrameSignature& later,
              const std::vector<bool>& blank, int top, int bottom, int firstSegment,
              int endSegment) {
    const std::vector<int>& a = earlier.segmentSums;
    const std::vector<int>& b = later.segmentSums;
    const int segments = segmentCount(later.width);
    const int limit = (bottom - top) / 3;
    const int tolerance = sameSegmentDifference * segmentWidth;
    // Rows with text above each row.
    std::vector<int> textRows(static_cast<std::size_t>(later.height) + 1, 0);
    for (int y = 0; y < later.height; ++y) textRows[y + 1] = textRows[y] + (blank[y] ? 0 : 1);
    int best = 0;
    int bestScore = -1;
    for (int magnitude = 0; magnitude <= limit; ++magnitude) {
        for (int shift : {magnitude, -magnitude}) {
            if (magnitude == 0 && shift < 0) continue;
            const int from = std::max(top, top - shift);
            const int to = std::min(bottom, bottom - shift);
            if (to <= from) continue;
            const int possible = textRows[to] - textRows[from];
            // A later scroll wins only with more rows.
            if (possible <= bestScore) continue;
            const int allowedMisses = possible - bestScore - 1;
            int score = 0;
            int misses = 0;
            for (int y = from; y < to && misses <= allowedMisses; ++y) {
                if (blank[y]) continue;
                const int* rowA = a.data() + static_cast<std::size_t>(y + shift) * segments;
                const int* rowB = b.data() + static_cast<std::size_t>(y) * segments;
                bool same = true;
                for (int s = firstSegment; s < endSegment && same; ++s)
                    same = std::abs(rowA[s] - rowB[s]) <= tolerance;
                if (same)
                    ++score;
                else
                    ++misses;
            }
            if (misses <= allowedMisses && score > bestScore) {
                bestScore = score;
                best = shift;
            }
        }
    }
    return best;
}

int bestShift(const ScanFrameSignature& earlier, const ScanFrameSignature& later) {
    return bestShift(earlier, later, later.blankRows, 0, later.height, 0,
                     segmentCount(later.width));
}

// The edges where the background steps straight down most of the frame: each column's longest
// flat run, then neighbouring columns (within the codec's blur) whose runs overlap long enough
// and differ by a step.
std::vector<ScanWindowEdge> windowEdges(const ScanFrameSignature& frame) {
    const int width = frame.width;
    const int height = frame.height;
    struct Run {
        int low = 255;
        int high = 0;
        int start = 0;
        int bestLow = 0;
        int bestHigh = 0;
        int bestStart = 0;
        int bestEnd = 0;
    };
    std::vector<Run> runs(static_cast<std::size_t>(width));
    const auto close = [](Run& run, int end) {
        if (end - run.start > run.bestEnd - run.bestStart) {
            run.bestStart = run.start;
            run.bestEnd = end;
            run.bestLow = run.low;
            run.bestHigh = run.high;
        }
    };
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = greyRow(frame, y);
        for (int x = 0; x < width; ++x) {
            Run& run = runs[x];
            const int grey = row[x];
            const int low = std::min(run.low, grey);
            const int high = std::max(run.high, grey);
            if (high - low > edgeFlatness) {
                close(run, y);
                run.start = y;
                run.low = run.high = grey;
            } else {
                run.low = low;
                run.high = high;
            }
        }
    }
    for (Run& run : runs) close(run, height);
    const int least = static_cast<int>(edgeShare * height);
    std::vector<ScanWindowEdge> edges;
    for (int x = 0; x + 1 < width; ++x) {
        const Run& a = runs[x];
        if (a.bestEnd - a.bestStart < least) continue;
        for (int d = 1; d <= edgeBlur && x + d < width; ++d) {
            const Run& b = runs[x + d];
            const int top = std::max(a.bestStart, b.bestStart);
            const int bottom = std::min(a.bestEnd, b.bestEnd);
            if (bottom - top < least || std::abs((a.bestLow + a.bestHigh) / 2 -
                                                 (b.bestLow + b.bestHigh) / 2) < edgeContrast)
                continue;
            if (!edges.empty() && x <= edges.back().last + 1) {
                ScanWindowEdge& edge = edges.back();
                edge.last = std::max(edge.last, x + d);
                edge.top = std::max(edge.top, top);
                edge.bottom = std::min(edge.bottom, bottom);
            } else {
                edges.push_back({x, x + d, top, bottom});
            }
        }
    }
    return edges;
}

// Each run of `changed` rows within [from, to), grown to the rows `blank` tells around it (or to
// from and to, which stand between lines) so no line is cut, across columns [left, right); false
// when a band found no blank row within its reach.
bool grownBands(const std::vector<bool>& changed, const std::vector<bool>& blank, int from, int to,
                int left, int right, std::vector<ScanRowBand>& bands) {
    const int reach = std::max(1, static_cast<int>(blank.size()) / 8);
    const std::size_t first = bands.size();
    bool whole = true;
    for (int y = from; y < to;) {
        if (!changed[y]) {
            ++y;
            continue;
        }
        int end = y;
        while (end < to && changed[end]) ++end;
        int top = y;
        for (int k = 0; k < reach && top > from && !blank[top]; ++k) --top;
        int bottom = end;
        for (int k = 0; k < reach && bottom < to && !blank[bottom - 1]; ++k) ++bottom;
        if ((top > from && !blank[top]) || (bottom < to && !blank[bottom - 1])) whole = false;
        if (bands.size() > first && top - bands.back().bottom < bandJoinGap)
            bands.back().bottom = std::max(bands.back().bottom, bottom);
        else
            bands.push_back({top, bottom, left, right});
        y = end;
    }
    return whole;
}

}  // namespace

bool ScanFrameChange::isStill() const {
    return shift == 0 && bands.empty() &&
           std::all_of(windows.begin(), windows.end(),
                       [](const ScanWindow& window) { return window.shift == 0; });
}

bool sameFramePixels(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.isEmpty() || b.isEmpty() || a.width() != b.width() || a.height() != b.height())
        return false;
    if (a.sharesPixelsWith(b)) return true;
    const std::size_t rowBytes = static_cast<std::size_t>(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), rowBytes) != 0) return false;
    return true;
}

ScanFrameSignature scanFrameSignature(const PixelBuffer& frame) {
    ScanFrameSignature signature;
    if (frame.isEmpty()) return signature;
    signature.width = frame.width();
    signature.height = frame.height();
    const int width = signature.width;
    const int segments = segmentCount(width);
    signature.grey.resize(static_cast<std::size_t>(width) *
                          static_cast<std::size_t>(signature.height));
    signature.segmentSums.resize(static_cast<std::size_t>(segments) * signature.height);
    signature.blankRows.resize(static_cast<std::size_t>(signature.height));
    for (int y = 0; y < signature.height; ++y) {
        const std::uint8_t* source = frame.row(y);
        std::uint8_t* grey = signature.grey.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            grey[x] = scanGrey(source + 4 * x);
        }
        int* sums = signature.segmentSums.data() + static_cast<std::size_t>(y) * segments;
        for (int s = 0; s < segments; ++s) {
            const int end = std::min(width, (s + 1) * segmentWidth);
            int sum = 0;
            for (int x = s * segmentWidth; x < end; ++x) sum += grey[x];
            sums[s] = sum;
        }
        const auto [low, high] = std::minmax_element(grey, grey + width);
        signature.blankRows[y] = *high - *low <= blankRowContrast;
    }
    signature.windowEdges = windowEdges(signature);
    return signature;
}

ScanFrameChange scanFrameChange(const PixelBuffer& earlier, const PixelBuffer& later) {
    if (later.isEmpty() || later.height() <= 0) return {};
    if (earlier.isEmpty() || earlier.width() != later.width() || earlier.height() != later.height())
        return {0, {{0, later.height()}}};
    return scanFrameChange(scanFrameSignature(earlier), scanFrameSignature(later));
}

ScanFrameChange scanFrameChange(const ScanFrameSignature& a, const ScanFrameSignature& b) {
    const int width = b.width;
    const int height = b.height;
    ScanFrameChange change;
    if (height <= 0 || width <= 0) return change;
    if (a.width != width || a.height != height) {
        change.bands.push_back({0, height});
        return change;
    }
    const std::vector<bool>& blank = b.blankRows;
    change.shift = bestShift(a, b);

    std::vector<bool> changed(static_cast<std::size_t>(height), false);
    for (int y = 0; y < height; ++y) {
        const int source = y + change.shift;
        changed[y] = source < 0 || source >= height || !sameRow(a, source, b, y);
    }

    // Each run of changed rows, grown to the blank rows around it so no line is cut.
    std::vector<ScanRowBand> bands;
    // A band that found no blank row within its reach would end inside a line: windows side by
    // side with backgrounds of their own leave no row blank across the frame.
    const bool cutsALine = !grownBands(changed, blank, 0, height, 0, allColumns, bands);
    int covered = 0;
    for (const ScanRowBand& band : bands) covered += band.bottom - band.top;
    if (cutsALine || covered > wholeFrameShare * height) {
        change.shift = 0;
        bands = {{0, height}};
    }
    change.bands = std::move(bands);
    return change;
}

namespace {

// Which rows hold no text within each of the columns [from, to) of `spans`, in each frame: rows
// blank in every window stand between lines although no row is blank across the frame.
std::vector<bool> blankInEvery(const ScanFrameSignature& frame,
                               const std::vector<std::pair<int, int>>& spans) {
    std::vector<bool> blank(static_cast<std::size_t>(frame.height), true);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = greyRow(frame, y);
        for (const auto& [from, to] : spans) {
            if (to <= from) continue;
            const auto [low, high] = std::minmax_element(row + from, row + to);
            if (*high - *low > blankRowContrast) {
                blank[y] = false;
                break;
            }
        }
    }
    return blank;
}

}  // namespace

ScanFrameChange scanWindowedFrameChange(const ScanFrameSignature& a, const ScanFrameSignature& b) {
    const int width = b.width;
    const int height = b.height;
    if (height <= 0 || width <= 0 || a.width != width || a.height != height)
        return scanFrameChange(a, b);
    // The edges both frames show, over the rows both run.
    std::vector<ScanWindowEdge> edges;
    std::vector<ScanWindowEdge> borders;
    for (const ScanWindowEdge& later : b.windowEdges) {
        for (const ScanWindowEdge& earlier : a.windowEdges) {
            if (earlier.last < later.first || earlier.first > later.last) continue;
            ScanWindowEdge edge{
                std::min(earlier.first, later.first), std::max(earlier.last, later.last),
                std::max(earlier.top, later.top), std::min(earlier.bottom, later.bottom)};
            if (edge.bottom - edge.top < edgeShare * height) break;
            // A window narrower than a segment holds no text to tell apart (a window's border
            // beside the frame's edge): its edge only keeps the border out of the blank rows.
            const int from = edges.empty() ? 0 : edges.back().last + 1;
            if (edge.first - from >= segmentWidth && width - edge.last - 1 >= segmentWidth)
                edges.push_back(edge);
            else
                borders.push_back(edge);
            break;
        }
    }
    if (edges.empty()) return scanFrameChange(a, b);
    // Windows from one edge to the next, the edge's columns with the window before it; their
    // rows judged blank away from the edges.
    struct Span {
        int left = 0;
        int right = 0;
        int textLeft = 0;
        int textRight = 0;
    };
    std::vector<Span> spans;
    int top = 0;
    int bottom = height;
    int left = 0;
    int textLeft = 0;
    for (const ScanWindowEdge& edge : edges) {
        spans.push_back({left, edge.last + 1, textLeft, edge.first});
        left = textLeft = edge.last + 1;
        top = std::max(top, edge.top);
        bottom = std::min(bottom, edge.bottom);
    }
    spans.push_back({left, width, textLeft, width});
    for (const ScanWindowEdge& border : borders) {
        for (Span& span : spans) {
            if (border.first < span.left || border.last >= span.right) continue;
            if (border.first - span.left < segmentWidth)
                span.textLeft = std::max(span.textLeft, border.last + 1);
            else
                span.textRight = std::min(span.textRight, border.first);
        }
    }
    std::vector<std::pair<int, int>> textSpans;
    for (const Span& span : spans) textSpans.emplace_back(span.textLeft, span.textRight);
    // The windows' rows start and end at rows blank in every window of both frames, so no line
    // stands across their top or bottom.
    const std::vector<bool> blankEarlier = blankInEvery(a, textSpans);
    const std::vector<bool> blankLater = blankInEvery(b, textSpans);
    while (top < bottom && !(blankEarlier[top] && blankLater[top])) ++top;
    while (bottom > top && !(blankEarlier[bottom - 1] && blankLater[bottom - 1])) --bottom;
    if (bottom - top < windowShare * height) return scanFrameChange(a, b);

    ScanFrameChange change;
    std::vector<bool> changed(static_cast<std::size_t>(height), false);
    std::vector<ScanRowBand> bands;
    for (const Span& span : spans) {
        std::vector<bool> blank(static_cast<std::size_t>(height), true);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = greyRow(b, y);
            if (span.textRight <= span.textLeft) continue;
            const auto [low, high] = std::minmax_element(row + span.textLeft, row + span.textRight);
            blank[y] = *high - *low <= blankRowContrast;
        }
        // Segments wholly within the window.
        const int firstSegment = (span.textLeft + segmentWidth - 1) / segmentWidth;
        const int endSegment = span.textRight / segmentWidth;
        ScanWindow window{span.left, span.right, top, bottom, 0};
        if (endSegment > firstSegment)
            window.shift = bestShift(a, b, blank, top, bottom, firstSegment, endSegment);
        std::fill(changed.begin(), changed.end(), false);
        for (int y = top; y < bottom; ++y) {
            const int source = y + window.shift;
            changed[y] = source < top || source >= bottom ||
                         !sameRow(a, source, b, y, span.left, span.right);
        }
        std::vector<ScanRowBand> own;
        const bool cutsALine = !grownBands(changed, blank, top, bottom, span.left,
                                           span.right == width ? allColumns : span.right, own);
        int covered = 0;
        for (const ScanRowBand& band : own) covered += band.bottom - band.top;
        // Such a window is read whole, on its own.
        if (cutsALine || covered > wholeFrameShare * (bottom - top)) {
            window.shift = 0;
            own = {{top, bottom, span.left, span.right == width ? allColumns : span.right}};
        }
        bands.insert(bands.end(), own.begin(), own.end());
        change.windows.push_back(window);
    }
    // Above and below the windows nothing scrolls. A band there is read across the frame, but
    // apart at the edges that run down all its rows, and only where it changed: a line of one
    // window reads as it does on its own, not beside another's rows.
    std::fill(changed.begin(), changed.end(), false);
    for (int y = 0; y < height; ++y)
        if (y < top || y >= bottom) changed[y] = !sameRow(a, y, b, y);
    std::vector<ScanRowBand> outside;
    const bool outsideWhole =
        grownBands(changed, blankLater, 0, top, 0, allColumns, outside) &&
        grownBands(changed, blankLater, bottom, height, 0, allColumns, outside);
    for (const ScanRowBand& band : outside) {
        int from = 0;
        for (std::size_t k = 0; k <= edges.size(); ++k) {
            if (k < edges.size() && (edges[k].top > band.top || edges[k].bottom < band.bottom))
                continue;
            const int to = k < edges.size() ? edges[k].last + 1 : width;
            bool differs = false;
            for (int y = band.top; y < band.bottom && !differs; ++y)
                differs = !sameRow(a, y, b, y, from, to);
            if (differs)
                bands.push_back({band.top, band.bottom, from, to == width ? allColumns : to});
            from = to;
        }
    }
    double covered = 0;
    for (const ScanRowBand& band : bands)
        covered +=
            static_cast<double>(band.bottom - band.top) * (std::min(band.right, width) - band.left);
    if (!outsideWhole || covered > wholeFrameShare * height * width) return {0, {{0, height}}, {}};
    std::stable_sort(bands.begin(), bands.end(), [](const ScanRowBand& x, const ScanRowBand& y) {
        return x.top != y.top ? x.top < y.top : x.left < y.left;
    });
    change.bands = std::move(bands);
    return change;
}

PixelBuffer frameColumns(const PixelBuffer& frame, int left, int right) {
    left = std::clamp(left, 0, frame.width());
    right = std::clamp(right, left, frame.width());
    if (frame.isEmpty() || right <= left) return {};
    PixelBuffer columns(right - left, frame.height());
    const std::size_t bytes = static_cast<std::size_t>(right - left) * 4;
    for (int y = 0; y < frame.height(); ++y)
        std::memcpy(columns.row(y), frame.row(y) + static_cast<std::size_t>(left) * 4, bytes);
    return columns;
}

void placeOnFrame(std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine>& lines, int left,
                  int columns, int frameWidth) {
    if (frameWidth <= 0) return;
    const double scale = static_cast<double>(columns) / frameWidth;
    const double offset = static_cast<double>(left) / frameWidth;
    const auto placed = [&](TimelineNormalizedRect& box) {
        box.x = offset + box.x * scale;
        box.width *= scale;
    };
    for (TimelineApiKeyAnalyzer::RecognizedTextLine& line : lines) {
        placed(line.boundingBox);
        line.windowLeft = offset + line.windowLeft * scale;
        line.windowRight = offset + line.windowRight * scale;
        for (TimelineApiKeyAnalyzer::RecognizedTextCandidate& candidate : line.candidates) {
            for (TimelineNormalizedRect& box : candidate.wordBoxes) placed(box);
            for (TimelineNormalizedRect& box : candidate.characterBoxes) placed(box);
        }
    }
}

std::vector<ScanRowBand> readingPieces(const PixelBuffer& frame,
                                       const std::vector<ScanRowBand>& bands, int pieceRows) {
    std::vector<ScanRowBand> pieces;
    pieceRows = std::max(1, pieceRows);
    const int width = frame.width();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(std::max(0, width)));
    // Blank across the band's own columns: a window's rows.
    const auto blank = [&](const ScanRowBand& band, int y) {
        const std::uint8_t* source = frame.row(y);
        const int left = std::clamp(band.left, 0, width);
        const int right = std::clamp(band.right, left, width);
        if (right <= left) return true;
        for (int x = left; x < right; ++x) row[x - left] = scanGrey(source + 4 * x);
        const auto [low, high] = std::minmax_element(row.begin(), row.begin() + (right - left));
        return *high - *low <= blankRowContrast;
    };
    for (const ScanRowBand& band : bands) {
        const int height = band.bottom - band.top;
        const int count = height / pieceRows;
        if (height <= pieceRows + pieceRows / 2 || count < 2) {
            pieces.push_back(band);
            continue;
        }
        // The band's text is shared evenly among the pieces, not its rows: what costs is the
        // text, and a page's blank half would make pieces with nothing to read beside pieces
        // crowded with lines.
        std::vector<bool> blankRow(static_cast<std::size_t>(height));
        int textRows = 0;
        for (int y = 0; y < height; ++y) {
            blankRow[y] = blank(band, band.top + y);
            if (!blankRow[y]) ++textRows;
        }
        const double share = static_cast<double>(textRows) / count;
        int top = band.top;
        int seen = 0;
        int cuts = 0;
        for (int y = 0; y < height && cuts + 1 < count; ++y) {
            if (!blankRow[y]) {
                ++seen;
                continue;
            }
            // A cut at the first blank row after the piece's share of text.
            if (seen >= share * (cuts + 1) && band.top + y > top) {
                pieces.push_back({top, band.top + y, band.left, band.right});
                top = band.top + y;
                ++cuts;
            }
        }
        pieces.push_back({top, band.bottom, band.left, band.right});
    }
    return pieces;
}

namespace {

using RecognizedLine = TimelineApiKeyAnalyzer::RecognizedTextLine;

// Pixel rows [top, bottom) of a bottom-left normalised box.
std::pair<double, double> lineRows(const TimelineNormalizedRect& box, double height) {
    return {(1 - box.y - box.height) * height, (1 - box.y) * height};
}

// The line moved up by `shift` rows of a frame `height` high, its word and character boxes
// with it.
RecognizedLine movedUp(const RecognizedLine& line, double shift, double height) {
    RecognizedLine moved = line;
    moved.boundingBox.y += shift / height;
    for (TimelineApiKeyAnalyzer::RecognizedTextCandidate& candidate : moved.candidates) {
        for (TimelineNormalizedRect& box : candidate.wordBoxes) box.y += shift / height;
        for (TimelineNormalizedRect& box : candidate.characterBoxes) box.y += shift / height;
    }
    return moved;
}

// Two readings of one row of text: they overlap across, and down by half the lower one.
bool sameTextRow(const TimelineNormalizedRect& a, const TimelineNormalizedRect& b) {
    const double across = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double down = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return across > 0 && down > 0.5 * std::min(a.height, b.height);
}

// A reading without its white space: the recogniser spaces a piece of a line differently from
// the whole line.
std::string unspaced(const std::string& text) {
    std::string kept;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') kept += c;
    return kept;
}

// The fewest edits that turn `piece` into some stretch of `line`.
std::size_t editsToStretchOf(const std::string& piece, const std::string& line) {
    std::vector<std::size_t> previous(line.size() + 1, 0);
    std::vector<std::size_t> current(line.size() + 1, 0);
    for (std::size_t i = 1; i <= piece.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= line.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (piece[i - 1] == line[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return *std::min_element(previous.begin(), previous.end());
}

// Whether some reading of `piece` lies inside some reading of `line`, a character in five
// misread at most (one frame's reading of a glyph differs from another's now and then).
bool readsInside(const RecognizedLine& piece, const RecognizedLine& line) {
    for (const TimelineApiKeyAnalyzer::RecognizedTextCandidate& p : piece.candidates) {
        const std::string text = unspaced(p.string);
        if (text.empty()) continue;
        for (const TimelineApiKeyAnalyzer::RecognizedTextCandidate& l : line.candidates)
            if (5 * editsToStretchOf(text, unspaced(l.string)) <= text.size()) return true;
    }
    return false;
}

}  // namespace

std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> linesAfterWholeReading(
    const std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine>& earlierLines,
    const ScanFrameChange& change,
    std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> wholeLines, int frameHeight) {
    if (frameHeight <= 0) return {};
    const double height = frameHeight;
    auto inBand = [&](const TimelineNormalizedRect& box) {
        const auto [top, bottom] = lineRows(box, height);
        return std::any_of(change.bands.begin(), change.bands.end(), [&](const ScanRowBand& band) {
            return top < band.bottom && bottom > band.top;
        });
    };
    std::vector<RecognizedLine> carried;
    for (const RecognizedLine& line : earlierLines) {
        RecognizedLine moved = movedUp(line, change.shift, height);
        const auto [top, bottom] = lineRows(moved.boundingBox, height);
        if (top < -0.5 || bottom > height + 0.5 || inBand(moved.boundingBox)) continue;
        carried.push_back(std::move(moved));
    }
    std::vector<bool> keepCarried(carried.size(), true);
    std::vector<bool> keepWhole(wholeLines.size(), true);
    for (std::size_t w = 0; w < wholeLines.size(); ++w) {
        if (inBand(wholeLines[w].boundingBox)) continue;
        for (std::size_t c = 0; c < carried.size(); ++c) {
            if (!sameTextRow(carried[c].boundingBox, wholeLines[w].boundingBox)) continue;
            if (readsInside(wholeLines[w], carried[c]))
                keepWhole[w] = false;
            else
                keepCarried[c] = false;
        }
    }
    std::vector<RecognizedLine> lines;
    for (std::size_t c = 0; c < carried.size(); ++c)
        if (keepCarried[c]) lines.push_back(std::move(carried[c]));
    for (std::size_t w = 0; w < wholeLines.size(); ++w)
        if (keepWhole[w]) lines.push_back(std::move(wholeLines[w]));
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        const double topA = a.boundingBox.y + a.boundingBox.height;
        const double topB = b.boundingBox.y + b.boundingBox.height;
        if (std::abs(topA - topB) > 1e-9) return topA > topB;
        return a.boundingBox.x < b.boundingBox.x;
    });
    return lines;
}

std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> linesAfterChange(
    const std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine>& earlierLines,
    const ScanFrameChange& change,
    std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> rereadLines, int frameHeight) {
    std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> lines;
    if (frameHeight <= 0) return lines;
    const double height = frameHeight;
    // A line read again in the same place replaces the earlier reading; one cut differently
    // (a token split off a longer line) stays beside it.
    auto readAgain = [&](const TimelineNormalizedRect& box) {
        const double across = samePlaceAcross;
        const double down = samePlaceDown / height;
        return std::any_of(rereadLines.begin(), rereadLines.end(), [&](const auto& other) {
            const TimelineNormalizedRect& o = other.boundingBox;
            return std::abs(o.x - box.x) <= across &&
                   std::abs(o.x + o.width - box.x - box.width) <= across &&
                   std::abs(o.y - box.y) <= down &&
                   std::abs(o.y + o.height - box.y - box.height) <= down;
        });
    };
    // The last window ends at the frame's right edge: the width that turns boxes into columns.
    double width = 0;
    for (const ScanWindow& window : change.windows) width = std::max<double>(width, window.right);
    for (const TimelineApiKeyAnalyzer::RecognizedTextLine& line : earlierLines) {
        // Boxes are bottom-left normalised; bands are top-down pixel rows.
        const double earlierTop = (1 - line.boundingBox.y - line.boundingBox.height) * height;
        const double earlierBottom = (1 - line.boundingBox.y) * height;
        // The window the line stood in moved it by its own scroll, and keeps it.
        const double middleX = (line.boundingBox.x + line.boundingBox.width / 2) * width;
        const double middleY = (earlierTop + earlierBottom) / 2;
        const auto window =
            std::find_if(change.windows.begin(), change.windows.end(), [&](const ScanWindow& w) {
                return middleX >= w.left && middleX < w.right && middleY >= w.top &&
                       middleY < w.bottom;
            });
        const int shift = window == change.windows.end() ? change.shift : window->shift;
        const double top = earlierTop - shift;
        const double bottom = earlierBottom - shift;
        if (top < -0.5 || bottom > height + 0.5) continue;
        if (window != change.windows.end() &&
            (top < window->top - 0.5 || bottom > window->bottom + 0.5))
            continue;
        const double left = line.boundingBox.x * width;
        const double right = (line.boundingBox.x + line.boundingBox.width) * width;
        // A band holds the lines it covers the middle of: one that starts at the blank row under
        // a line whose box reaches a pixel lower does not read that line again.
        const double middle = (top + bottom) / 2;
        const bool reread =
            std::any_of(change.bands.begin(), change.bands.end(), [&](const ScanRowBand& band) {
                return middle >= band.top && middle < band.bottom &&
                       (change.windows.empty() || (left < band.right && right > band.left));
            });
        if (reread) continue;
        TimelineApiKeyAnalyzer::RecognizedTextLine moved = movedUp(line, shift, height);
        if (!readAgain(moved.boundingBox)) lines.push_back(std::move(moved));
    }
    for (TimelineApiKeyAnalyzer::RecognizedTextLine& line : rereadLines)
        lines.push_back(std::move(line));
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        const double topA = a.boundingBox.y + a.boundingBox.height;
        const double topB = b.boundingBox.y + b.boundingBox.height;
        if (std::abs(topA - topB) > 1e-9) return topA > topB;
        return a.boundingBox.x < b.boundingBox.x;
    });
    return lines;
}

}  // namespace vexelo
