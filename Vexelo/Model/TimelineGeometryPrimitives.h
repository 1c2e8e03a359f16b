#pragma once

#include "Vexelo/Foundation/Coding.h"

namespace vexelo {

// sRGB components in 0…1.
struct TimelineRGBAColor {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;

    bool operator==(const TimelineRGBAColor&) const = default;

    // Each component into 0…1; one that is not finite becomes 0.
    TimelineRGBAColor clamped() const;

    static auto codingFields() {
        return std::tuple{required("r", &TimelineRGBAColor::r), required("g", &TimelineRGBAColor::g),
                          required("b", &TimelineRGBAColor::b), required("a", &TimelineRGBAColor::a)};
    }
};

// Fractions of the frame, (0, 0) at the top-left; the whole frame is (0, 0, 1, 1).
struct TimelineNormalizedRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const TimelineNormalizedRect&) const = default;

    static auto codingFields() {
        return std::tuple{required("x", &TimelineNormalizedRect::x),
                          required("y", &TimelineNormalizedRect::y),
                          required("width", &TimelineNormalizedRect::width),
                          required("height", &TimelineNormalizedRect::height)};
    }
};

}  // namespace vexelo

namespace vexelo {

// Sizes, points and rectangles in a canvas's own units (points or pixels), or normalised
// where a function says so.
struct CanvasSize {
    double width = 0;
    double height = 0;
    bool operator==(const CanvasSize&) const = default;
};

struct CanvasPoint {
    double x = 0;
    double y = 0;
    bool operator==(const CanvasPoint&) const = default;
};

struct CanvasRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const CanvasRect&) const = default;
};

}  // namespace vexelo
