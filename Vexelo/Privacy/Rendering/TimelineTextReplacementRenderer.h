#pragma once

// Which text replacements show at a time, where their boxes are and in which style, and drawing
// them into frames with QPainter. Stateless: every call works on the copies it is given.
//
// Times are seconds of the project timeline, as for the redactions: the base the privacy lane
// stores items in and the ripple edits keep them on their recorded frames.

#include <QFont>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Hashing.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineTextReplacement.h"

class QPainter;
class QPaintDevice;

namespace vexelo {

struct TimelineProject;
class PixelBuffer;

namespace TimelineTextReplacementRenderer {

struct ActiveTextReplacement {
    Uuid id;
    // The box, normalised to the frame, origin top left.
    TimelineNormalizedRect region;
    std::string text;
    TimelineTextReplacementStyle style;

    bool operator==(const ActiveTextReplacement&) const = default;
    void hashInto(Hasher& h) const;
};

// The replacements showing at t, in the order of the project's replacement lane. A replacement
// without tracked samples never shows.
std::vector<ActiveTextReplacement> activeReplacements(const TimelineProject& project, double t);

// The tracked region at t, moving linearly between the samples around it (sorted by `t`);
// nothing for no samples.
std::optional<TimelineNormalizedRect> interpolatedSampleRegion(
    std::span<const TimelineRedactionSample> samples, double t);

// Draws every active replacement into `buffer` in place, a later box over an earlier one.
// Nothing active or an empty buffer: the buffer is left as it was.
void applyReplacements(PixelBuffer& buffer, const TimelineProject& project, double t);

// Draws one replacement with a painter on a width × height frame painted at 72 dots per inch.
void drawReplacement(const ActiveTextReplacement& replacement, QPainter& painter, double width,
                     double height);

// The font for the replacement's text: its style's size (a fraction of the frame height `scale`,
// at least 8) shrunk in 8 % steps until one line fits availableWidth × availableHeight, but not
// below 35 % of the start size or 8.
QFont fittedFont(const ActiveTextReplacement& replacement, double scale, double availableWidth,
                 double availableHeight, QPaintDevice* device);

}  // namespace TimelineTextReplacementRenderer

}  // namespace vexelo

template <>
struct std::hash<vexelo::TimelineTextReplacementRenderer::ActiveTextReplacement> {
    std::size_t operator()(
        const vexelo::TimelineTextReplacementRenderer::ActiveTextReplacement& a) const {
        return vexelo::hashValue(a);
    }
};
