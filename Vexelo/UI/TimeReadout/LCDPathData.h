#pragma once

// The outlines of the seven segments, kept as relative path-data text (the "m l h v c z"
// commands of SVG paths) in a 68.29 x 113.71 reference box, and the small reader that turns such
// text into a path. Reading never fails: an unknown command, or a number where no command is in
// force, ends the outline there.

#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/UI/TimeReadout/SegmentedGlyph.h"

namespace vexelo {

struct LCDPoint {
    double x = 0;
    double y = 0;
    bool operator==(const LCDPoint&) const = default;
};

struct LCDPathElement {
    enum class Kind { moveTo, lineTo, curveTo, close };
    Kind kind = Kind::moveTo;
    // moveTo and lineTo: the point in points[0]; curveTo: control points 0 and 1, end point 2.
    LCDPoint points[3];
    bool operator==(const LCDPathElement&) const = default;
};

struct LCDPath {
    std::vector<LCDPathElement> elements;

    bool empty() const { return elements.empty(); }
    // The end points of every move, line and curve, in order (control points left out).
    std::vector<LCDPoint> onCurvePoints() const;
};

struct LCDPathData {
    static std::vector<std::string> tokenize(std::string_view text);
    static LCDPath makePath(std::string_view text);
};

struct LCDSegmentShape {
    Segment segment = Segment::top;

    // The artwork text of a segment.
    static std::string_view pathData(Segment segment);
    // The segment's outline in reference units.
    static LCDPath referencePath(Segment segment);
    // The outline stretched to a rectangle: each axis scaled on its own, so a rectangle of the
    // reference box's proportions keeps the artwork's.
    LCDPath path(double x, double y, double width, double height) const;
};

}  // namespace vexelo
