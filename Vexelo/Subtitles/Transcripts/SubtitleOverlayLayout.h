#pragma once

// Where the live caption goes and how big its parts are, for a frame of a given size. Pure
// arithmetic so that the preview's overlay and any other drawing of captions place them alike:
// the caller measures the wrapped text with its own fonts and asks for the rectangles here.

#include <optional>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"

namespace vexelo {

// The style's lengths are authored for a 1080-point-high frame; these are them at one frame size.
struct SubtitleOverlayMetrics {
    double scale = 1;
    double fontSize = 14;
    double horizontalBoxInset = 0;
    double verticalBoxInset = 0;
    double strokeRadius = 0;
    double shadowReach = 0;
    // Room kept around the text so the outline copies and the blurred shadow are not clipped.
    double bleedInset = 0;
    double cornerRadius = 0;
    double wrapBoxWidth = 0;
    double edgeMargin = 0;
    // Screen y grows downwards: a positive offset gives a negative shift.
    double verticalShift = 0;

    static SubtitleOverlayMetrics make(const SubtitleStyleSettings& style, double outputWidth,
                                       double outputHeight);

    // The width the text wraps against: the wrap box less the box insets and bleed on both sides.
    double textWrapWidth() const;
};

// Lines a caption shows at most; the rest of the text is cut.
inline constexpr int subtitleOverlayMaximumLines = 3;

struct SubtitleStrokeOffset {
    double dx = 0;
    double dy = 0;
    bool operator==(const SubtitleStrokeOffset&) const = default;
};

// Rings of offset copies that approximate an outline of `radius`, innermost ring first, each
// starting at angle 0; x to the right, y downwards. None for a radius that is not positive.
std::vector<SubtitleStrokeOffset> subtitleStrokeOffsets(double radius);

// The rectangles of one caption in the output frame's points.
struct SubtitleCaptionPlacement {
    // The rounded background box, hugging the text block with its insets.
    CanvasRect box;
    // Where the text block (its measured size) is drawn.
    CanvasRect text;
};

// Places a text block of the measured size: centred horizontally, at the bottom, centre or top
// by `position` inside the frame less the edge margins, then moved by the vertical shift.
SubtitleCaptionPlacement placeSubtitleCaption(const SubtitleOverlayMetrics& metrics,
                                              SubtitlePosition position, CanvasSize textSize,
                                              CanvasSize outputSize);

// The first cue in array order with start <= time < end; `segments` is any range of cues (the
// project's lane or a vector).
template <class Segments>
std::optional<TimelineSubtitleSegment> subtitleSegmentAt(const Segments& segments, double time) {
    for (const TimelineSubtitleSegment& segment : segments) {
        if (segment.start <= time && time < segment.end) return segment;
    }
    return std::nullopt;
}

}  // namespace vexelo
