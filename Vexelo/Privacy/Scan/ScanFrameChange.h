#pragma once

// What changed on screen between two consecutive samples of one movie. Screen recordings are
// mostly text that stays or scrolls: the later frame is compared row by row with the earlier one
// moved by the scroll that best explains it, tolerant of codec noise, and only the bands of rows
// that no longer match are read again; the other lines keep their reading, moved by the scroll.

#include <cstdint>
#include <limits>
#include <vector>

#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"

namespace vexelo {

class PixelBuffer;

struct ScanRowBand {
    // Pixel rows [top, bottom) of the later frame, across its columns [left, right) (clamped to
    // the frame: by default all of them).
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = std::numeric_limits<int>::max();
    bool operator==(const ScanRowBand&) const = default;
};

// One of the windows that stand side by side on the later frame: columns [left, right) from one
// window edge to the next, over rows [top, bottom) where those edges run, its content moved up
// by `shift` pixels since the earlier frame. Each scrolls on its own.
struct ScanWindow {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int shift = 0;
    bool operator==(const ScanWindow&) const = default;
};

struct ScanFrameChange {
    // Row y of the later frame shows what row y + shift of the earlier frame showed (content
    // moved up by `shift` pixels), outside `windows`.
    int shift = 0;
    // Bands to read again, top to bottom, each starting and ending at a blank row or an edge.
    std::vector<ScanRowBand> bands;
    std::vector<ScanWindow> windows;
    bool operator==(const ScanFrameChange&) const = default;
    // Whether nothing moved and nothing is to be read.
    bool isStill() const;
};

// A change of background that runs straight down the frame: columns [first, last] where it
// steps, over rows [top, bottom). Windows side by side meet at such edges; text never makes one.
struct ScanWindowEdge {
    int first = 0;
    int last = 0;
    int top = 0;
    int bottom = 0;
};

// Whether two frames hold the same pixels (a still screen).
bool sameFramePixels(const PixelBuffer& a, const PixelBuffer& b);

// What the change detection compares of a frame: its grey, each row's sums over segments of it,
// and which rows hold no text. Made once per frame, it serves the comparisons with the frames
// before and after.
struct ScanFrameSignature {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;
    std::vector<int> segmentSums;
    std::vector<bool> blankRows;
    std::vector<ScanWindowEdge> windowEdges;
};
ScanFrameSignature scanFrameSignature(const PixelBuffer& frame);

// The change from `earlier` to `later`; the whole frame is one band when they differ in size,
// or when so much changed that reading bands would cost as much as reading the frame.
ScanFrameChange scanFrameChange(const PixelBuffer& earlier, const PixelBuffer& later);
ScanFrameChange scanFrameChange(const ScanFrameSignature& earlier, const ScanFrameSignature& later);

// As `scanFrameChange`, but where both frames show windows side by side (edges that run down
// most of the frame in both), the change is found in each window on its own: its own scroll, its
// bands of rows judged blank within it and read across its columns alone. The rows above and
// below the windows are compared unmoved, across the frame.
ScanFrameChange scanWindowedFrameChange(const ScanFrameSignature& earlier,
                                        const ScanFrameSignature& later);

// Columns [left, right) of `frame` as a frame of their own, as high: a window read on its own.
PixelBuffer frameColumns(const PixelBuffer& frame, int left, int right);
// Lines read from such columns put back on the whole frame, `frameWidth` wide.
void placeOnFrame(std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine>& lines, int left,
                  int columns, int frameWidth);

// `bands` of `frame` cut at blank rows into pieces, to be read one by one on several cores: a
// frame read whole is read in pieces. A band is cut into as many pieces as `pieceRows` goes into
// its height, each holding about as many rows of text; a band no more than half as high again
// stays whole, and a piece ends only at a blank row or its band's edge, so no line is cut.
std::vector<ScanRowBand> readingPieces(const PixelBuffer& frame,
                                       const std::vector<ScanRowBand>& bands, int pieceRows);

// The later frame's lines, top to bottom: the lines read again (inside the bands, or all over a
// frame read whole), and the earlier frame's lines outside every band, moved by the scroll of
// the window they stood in (elsewhere the frame's) and still wholly on the frame and in their
// window, unless a line read again lies in the same place.
std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> linesAfterChange(
    const std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine>& earlierLines,
    const ScanFrameChange& change,
    std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> rereadLines, int frameHeight);

// The later frame's lines after it was read whole while its earlier lines could still be carried
// by `change`: lines in the changed bands are the whole reading's; elsewhere the recogniser may
// have cut a line into pieces this time (it finds columns in aligned text now and then), so a new
// reading whose text lies inside the carried line it overlaps gives way to it, and any other new
// reading replaces the carried lines it overlaps.
std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> linesAfterWholeReading(
    const std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine>& earlierLines,
    const ScanFrameChange& change,
    std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> wholeLines, int frameHeight);

}  // namespace vexelo
