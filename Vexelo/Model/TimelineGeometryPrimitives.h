#pragma once

#include "Vexelo/Foundation/CodingDeclarations.h"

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

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineRGBAColor fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// Fractions of the frame, (0, 0) at the top-left; the whole frame is (0, 0, 1, 1).
struct TimelineNormalizedRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const TimelineNormalizedRect&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineNormalizedRect fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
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
