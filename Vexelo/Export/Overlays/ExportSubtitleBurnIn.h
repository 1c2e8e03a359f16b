#pragma once

// Burns one subtitle cue into an exported frame: the text in the project's subtitle style,
// centred and wrapped to at most three lines, on an optional rounded box, with an optional
// shadow and outline. Lengths of the style are authored for 1080 pixels of output height.

#include <memory>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

class QPainter;

namespace vexelo {

class PixelBuffer;
struct SubtitleStyleSettings;
struct TimelineSubtitleSegment;

namespace TimelineExporter {

// Through a painter on the width × height frame, its origin at the top-left corner and its
// device at 72 dots per inch (exportDrawingImage); the painter's state is left as it was. A cue
// of only white space draws nothing.
void drawSubtitle(QPainter& painter, const TimelineSubtitleSegment& cue,
                  const SubtitleStyleSettings& style, int width, int height);

// The same straight into an output buffer of width × height pixels.
void drawSubtitle(PixelBuffer& output, const TimelineSubtitleSegment& cue,
                  const SubtitleStyleSettings& style, int width, int height);

// Burns cues into frame after frame as drawSubtitle does, keeping the last cue made ready
// (wrapped, outlined, its shadow blurred) for the frames after it that show it too. One frame
// at a time.
class SubtitleBurnIn {
public:
    SubtitleBurnIn();
    ~SubtitleBurnIn();
    SubtitleBurnIn(const SubtitleBurnIn&) = delete;
    SubtitleBurnIn& operator=(const SubtitleBurnIn&) = delete;

    // Returns the pixels it may have changed (empty when it drew nothing), so a copy of the
    // frame in another format can follow those alone.
    CanvasRect draw(PixelBuffer& output, const TimelineSubtitleSegment& cue,
                    const SubtitleStyleSettings& style, int width, int height);

private:
    struct Entry;
    std::unique_ptr<Entry> m_entry;
};

}  // namespace TimelineExporter

}  // namespace vexelo
