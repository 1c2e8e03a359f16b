/*
 * Reads, writes, labels and plots the control points of a timing curve. Typed text is parsed,
 * clamped for its axis and put into a copy of the curve, so the curve passed in stays as it was.
 * Progress comes from the model's animation type, and the plot samples that same progress.
 */
#include "Vexelo/Editor/Inspector/CubicBezierCurve.h"

#include <fmt/format.h>

#include <algorithm>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"

namespace vexelo {

std::string_view bezierControlFieldLabel(BezierControlField field) {
    switch (field) {
        case BezierControlField::x1:
            return "X1";
        case BezierControlField::y1:
            return "Y1";
        case BezierControlField::x2:
            return "X2";
        case BezierControlField::y2:
            return "Y2";
    }
    // Reached only with a value outside the enum; it reads as x1, as in controlValue.
    return "X1";
}

namespace {

double& controlValue(CubicBezierCurve& curve, BezierControlField field) {
    switch (field) {
        case BezierControlField::x1:
            return curve.x1;
        case BezierControlField::y1:
            return curve.y1;
        case BezierControlField::x2:
            return curve.x2;
        case BezierControlField::y2:
            return curve.y2;
    }
    return curve.x1;
}

}  // namespace

// controlValue hands out a mutable reference, so a const curve is read through a copy.
double bezierControlValue(const CubicBezierCurve& curve, BezierControlField field) {
    CubicBezierCurve copy = curve;
    return controlValue(copy, field);
}

// A typed 1.8 becomes 1.0 for x1 or x2 but 1.5 for y1 or y2.
double clampedBezierControlValue(BezierControlField field, double value) {
    const bool isX = field == BezierControlField::x1 || field == BezierControlField::x2;
    return isX ? std::clamp(value, 0.0, 1.0) : std::clamp(value, -0.5, 1.5);
}

std::string bezierControlFieldText(const CubicBezierCurve& curve, BezierControlField field) {
    return fmt::format("{:.2f}", bezierControlValue(curve, field));
}

std::optional<CubicBezierCurve> curveWithBezierText(const CubicBezierCurve& curve,
                                                    BezierControlField field,
                                                    std::string_view text) {
    const auto value = parseTypedNumber(text);
    if (!value) return std::nullopt;
    CubicBezierCurve out = curve;
    controlValue(out, field) = clampedBezierControlValue(field, *value);
    return out;
}

const std::array<BezierCurvePreset, 4>& bezierCurvePresets() {
    static const std::array<BezierCurvePreset, 4> presets{{
        {"ease", {0.25, 0.1, 0.25, 1.0}},
        {"spring", {0.2, 1.3, 0.4, 1.0}},
        {"snap", {0, 1, 0, 1}},
        {"slow", {0.4, 0, 0.6, 1}},
    }};
    return presets;
}

double cubicBezierProgress(const CubicBezierCurve& curve, double t) {
    // The model's own solver, so the plot draws what the renderer and the preview play.
    TimelineAnnotationAnimation animation;
    animation.easing = TimelineAnnotationEasing::cubicBezier;
    animation.bezierX1 = curve.x1;
    animation.bezierY1 = curve.y1;
    animation.bezierX2 = curve.x2;
    animation.bezierY2 = curve.y2;
    return animation.easedProgress(t);
}

// In a 100 × 100 canvas the plot area is 92 wide and high: progress 0 lies at y = 96, progress 1
// at y = 4, and an overshoot to 1.2 at y = -14.4, outside the canvas.
std::vector<BezierCurvePlotPoint> bezierCurvePlotPoints(const CubicBezierCurve& curve, double width,
                                                        double height) {
    constexpr double inset = 4;
    constexpr int segments = 50;
    const double w = width - 2 * inset;
    const double h = height - 2 * inset;
    std::vector<BezierCurvePlotPoint> points;
    points.reserve(segments + 1);
    // Both ends are included, so 50 segments need 51 points.
    for (int j = 0; j <= segments; ++j) {
        const double t = double(j) / segments;
        points.push_back({inset + t * w, inset + (1 - cubicBezierProgress(curve, t)) * h});
    }
    return points;
}

}  // namespace vexelo
