#include "Vexelo/Privacy/Scan/ScanFrameChange.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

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
// Above this share of the frame a band reading costs about as much as reading the frame.
constexpr double wholeFrameShare = 0.6;

int segmentCount(int width) {
    return (width + segmentWidth - 1) / segmentWidth;
}

const std::uint8_t* greyRow(const ScanFrameSignature& frame, int y) {
    return frame.grey.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width);
}

bool sameRow(const ScanFrameSignature& earlier, int earlierY, const ScanFrameSignature& later,
             int laterY) {
    const std::uint8_t* a = greyRow(earlier, earlierY);
    const std::uint8_t* b = greyRow(later, laterY);
    for (int start = 0; start < later.width; start += segmentWidth) {
        const int end = std::min(later.width, start + segmentWidth);
        int difference = 0;
        for (int x = start; x < end; ++x) difference += std::abs(a[x] - b[x]);
        if (difference > sameSegmentDifference * (end - start)) return false;
    }
    return true;
}

// The scroll under which the most rows with text match by their signatures; no scroll on a tie.
// Scrolls are tried from the smallest, and one that can no longer match more rows than the best
// so far is left at its first misses: a still screen or a small scroll costs a few passes.
int bestShift(const ScanFrameSignature& earlier, const ScanFrameSignature& later) {
    const std::vector<int>& a = earlier.segmentSums;
    const std::vector<int>& b = later.segmentSums;
    const std::vector<bool>& blank = later.blankRows;
    const int segments = segmentCount(later.width);
    const int height = later.height;
    const int limit = height / 3;
    const int tolerance = sameSegmentDifference * segmentWidth;
    // Rows with text above each row.
    std::vector<int> textRows(static_cast<std::size_t>(height) + 1, 0);
    for (int y = 0; y < height; ++y) textRows[y + 1] = textRows[y] + (blank[y] ? 0 : 1);
    int best = 0;
    int bestScore = -1;
    for (int magnitude = 0; magnitude <= limit; ++magnitude) {
        for (int shift : {magnitude, -magnitude}) {
            if (magnitude == 0 && shift < 0) continue;
            const int from = std::max(0, -shift);
            const int to = std::min(height, height - shift);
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
                for (int s = 0; s < segments && same; ++s)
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

}  // namespace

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
            const std::uint8_t* p = source + 4 * x;
            grey[x] = static_cast<std::uint8_t>((29 * p[0] + 150 * p[1] + 77 * p[2]) >> 8);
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
    const int reach = std::max(1, height / 8);
    std::vector<ScanRowBand> bands;
    // A band that found no blank row within its reach would end inside a line: windows side by
    // side with backgrounds of their own leave no row blank across the frame.
    bool cutsALine = false;
    for (int y = 0; y < height;) {
        if (!changed[y]) {
            ++y;
            continue;
        }
        int end = y;
        while (end < height && changed[end]) ++end;
        int top = y;
        for (int k = 0; k < reach && top > 0 && !blank[top]; ++k) --top;
        int bottom = end;
        for (int k = 0; k < reach && bottom < height && !blank[bottom - 1]; ++k) ++bottom;
        if ((top > 0 && !blank[top]) || (bottom < height && !blank[bottom - 1])) cutsALine = true;
        if (!bands.empty() && top - bands.back().bottom < bandJoinGap)
            bands.back().bottom = std::max(bands.back().bottom, bottom);
        else
            bands.push_back({top, bottom});
        y = end;
    }
    int covered = 0;
    for (const ScanRowBand& band : bands) covered += band.bottom - band.top;
    if (cutsALine || covered > wholeFrameShare * height) {
        change.shift = 0;
        bands = {{0, height}};
    }
    change.bands = std::move(bands);
    return change;
}

std::vector<ScanRowBand> readingPieces(const PixelBuffer& frame,
                                       const std::vector<ScanRowBand>& bands, int pieceRows) {
    std::vector<ScanRowBand> pieces;
    pieceRows = std::max(1, pieceRows);
    const int width = frame.width();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(std::max(0, width)));
    const auto blank = [&](int y) {
        const std::uint8_t* source = frame.row(y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = source + 4 * x;
            row[x] = static_cast<std::uint8_t>((29 * p[0] + 150 * p[1] + 77 * p[2]) >> 8);
        }
        const auto [low, high] = std::minmax_element(row.begin(), row.end());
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
            blankRow[y] = blank(band.top + y);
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
                pieces.push_back({top, band.top + y});
                top = band.top + y;
                ++cuts;
            }
        }
        pieces.push_back({top, band.bottom});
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
    for (const TimelineApiKeyAnalyzer::RecognizedTextLine& line : earlierLines) {
        // Boxes are bottom-left normalised; bands are top-down pixel rows.
        const double top =
            (1 - line.boundingBox.y - line.boundingBox.height) * height - change.shift;
        const double bottom = (1 - line.boundingBox.y) * height - change.shift;
        if (top < -0.5 || bottom > height + 0.5) continue;
        const bool reread = std::any_of(
            change.bands.begin(), change.bands.end(),
            [&](const ScanRowBand& band) { return top < band.bottom && bottom > band.top; });
        if (reread) continue;
        TimelineApiKeyAnalyzer::RecognizedTextLine moved = movedUp(line, change.shift, height);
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
