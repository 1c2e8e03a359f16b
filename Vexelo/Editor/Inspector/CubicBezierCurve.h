#pragma once

// A custom timing curve as its curve editor shows it: the two control points of a cubic Bezier
// from (0, 0) to (1, 1), the four typed fields, the preset chips and the plotted polyline.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexelo {

struct CubicBezierCurve {
    double x1 = 0.42;
    double y1 = 0;
    double x2 = 0.58;
    double y2 = 1;

    bool operator==(const CubicBezierCurve&) const = default;
};

// The four value fields of the curve editor, in their order on screen.
enum class BezierControlField { x1, y1, x2, y2 };
inline constexpr std::array<BezierControlField, 4> allBezierControlFields{
    BezierControlField::x1, BezierControlField::y1, BezierControlField::x2, BezierControlField::y2};

std::string_view bezierControlFieldLabel(BezierControlField field);
double bezierControlValue(const CubicBezierCurve& curve, BezierControlField field);
// x stays inside 0…1 so the curve is a function of time; y may overshoot to −0.5…1.5.
double clampedBezierControlValue(BezierControlField field, double value);
// Two decimals.
std::string bezierControlFieldText(const CubicBezierCurve& curve, BezierControlField field);
// The curve with the typed text in `field`, clamped; none when the text is not a number
// (parseTypedNumber).
std::optional<CubicBezierCurve> curveWithBezierText(const CubicBezierCurve& curve,
                                                    BezierControlField field,
                                                    std::string_view text);

struct BezierCurvePreset {
    std::string_view name;
    CubicBezierCurve curve;
};

// The chips "ease", "spring", "snap" and "slow", in that order.
const std::array<BezierCurvePreset, 4>& bezierCurvePresets();

// The curve's eased progress at linear progress t (clamped to 0…1).
double cubicBezierProgress(const CubicBezierCurve& curve, double t);

struct BezierCurvePlotPoint {
    double x = 0;
    double y = 0;

    bool operator==(const BezierCurvePlotPoint&) const = default;
};

// The curve's polyline in a width × height canvas: 51 samples of its eased progress inside a
// 4-point inset, y downwards, values above 1 above the top grid line.
std::vector<BezierCurvePlotPoint> bezierCurvePlotPoints(const CubicBezierCurve& curve, double width,
                                                        double height);

}  // namespace vexelo
