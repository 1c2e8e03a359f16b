/*
 * Checks the path from typed text to a cubic Bezier curve and from a curve to the points that draw
 * it. Text is first tested as a bare number, then as a new value for one control point of a curve,
 * and the same control points are read back as labels and text. The plot test takes two of its
 * curves from the preset list by index, so it depends on the order that the preset test fixes. The
 * tests share only constants and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "Vexelo/Editor/Inspector/CubicBezierCurve.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"

namespace vexelo {
namespace cubic_bezier_curve_tests {
namespace {

using F = BezierControlField;

constexpr double inf = std::numeric_limits<double>::infinity();

// Every control point differs from the defaults, so a builder that drops one is caught.
constexpr CubicBezierCurve sample{0.3, 0.2, 0.7, 0.9};

// A number too large for a double reads as infinity and is not refused, so a later clamp can still
// bring it to a limit. Text with anything left over, even one space, gives no value.
TEST(TypedNumbers, OnlyWholeCLocaleNumbersAreRead) {
    struct Row {
        const char* text;
        std::optional<double> expected;
    };
    const Row rows[] = {
        {"20", 20},
        {"0.04", 0.04},
        {"-10", -10},
        {"+5", 5},
        {"1e1", 10},
        {"2.5E-1", 0.25},
        {".5", 0.5},
        {"5.", 5},
        {"inf", inf},
        {"-infinity", -inf},
        {"1e999", inf},
        {"-1e999", -inf},
        {"", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"1,5", std::nullopt},
        {"1e", std::nullopt},
        {"5s", std::nullopt},
        {"0x10", std::nullopt},
        {"nan", std::nullopt},
        {"-NaN", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseTypedNumber(row.text), row.expected);
    }
}

// The x values are held to 0 through 1 and the y values to -0.5 through 1.5, so "1.7" becomes 1
// for x1 while "1.2" stays 1.2 for y1.
TEST(CubicBezierCurve, TypedControlPointsAreClampedPerAxis) {
    struct Row {
        F field;
        const char* text;
        CubicBezierCurve expected;
    };
    const Row rows[] = {
        {F::x1, "1.7", {1, 0.2, 0.7, 0.9}},   {F::x1, "-0.2", {0, 0.2, 0.7, 0.9}},
        {F::y2, "2", {0.3, 0.2, 0.7, 1.5}},   {F::y1, "-3", {0.3, -0.5, 0.7, 0.9}},
        {F::y1, "1.2", {0.3, 1.2, 0.7, 0.9}}, {F::x2, "0.25", {0.3, 0.2, 0.25, 0.9}},
        {F::x2, "-inf", {0.3, 0.2, 0, 0.9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(bezierControlFieldLabel(row.field)) + " " + row.text);
        // Comparing the whole curve also catches an edit that disturbs one of the other three
        // control values.
        EXPECT_EQ(curveWithBezierText(sample, row.field, row.text), row.expected);
    }
    EXPECT_FALSE(curveWithBezierText(sample, F::x1, "nan"));
    EXPECT_FALSE(curveWithBezierText(sample, F::y2, "one"));

    // Both arrays are indexed by the field's numeric value, so their order must match the
    // enumerators: X1 is 0 and Y2 is 3.
    const char* labels[] = {"X1", "Y1", "X2", "Y2"};
    const char* texts[] = {"0.30", "-0.50", "0.70", "0.90"};
    const CubicBezierCurve shown{0.3, -0.5, 0.7, 0.9};
    for (F field : allBezierControlFields) {
        EXPECT_EQ(bezierControlFieldLabel(field), labels[size_t(field)]);
        EXPECT_EQ(bezierControlFieldText(shown, field), texts[size_t(field)]);
    }
}

TEST(CubicBezierCurve, PresetChipsInTheirOrder) {
    const auto& presets = bezierCurvePresets();
    const BezierCurvePreset expected[] = {{"ease", {0.25, 0.1, 0.25, 1.0}},
                                          {"spring", {0.2, 1.3, 0.4, 1.0}},
                                          {"snap", {0, 1, 0, 1}},
                                          {"slow", {0.4, 0, 0.6, 1}}};
    // Entries are matched by index, so a preset that is added or moved needs the same change in
    // the expected list.
    for (size_t i = 0; i < presets.size(); ++i) {
        SCOPED_TRACE(std::string(expected[i].name));
        EXPECT_EQ(presets[i].name, expected[i].name);
        EXPECT_EQ(presets[i].curve, expected[i].curve);
    }
}

TEST(CubicBezierCurve, ThePlotFollowsTheCurvesEasedProgress) {
    // 208 × 60 leaves a 200 × 52 drawing area inset 4. Control points on the diagonal are linear.
    auto points = bezierCurvePlotPoints({0, 0, 1, 1}, 208, 60);
    // 51 points make 50 equal time steps, each 4 wide, so index 25 lies at x = 4 + 25 * 4 = 104.
    // Since y grows downwards, progress 0 is at 56 and progress 1 at 4.
    ASSERT_EQ(points.size(), 51u);
    EXPECT_EQ(points.front().x, 4);
    EXPECT_NEAR(points.front().y, 56, 1e-4);
    EXPECT_EQ(points.back().x, 204);
    EXPECT_NEAR(points.back().y, 4, 1e-4);
    EXPECT_DOUBLE_EQ(points[25].x, 104);
    EXPECT_NEAR(points[25].y, 30, 1e-4);

    points = bezierCurvePlotPoints({0.42, 0, 0.58, 1}, 208, 60);
    EXPECT_NEAR(points[25].y, 4 + 0.5 * 52, 1e-4);
    // A quarter of the way along, the standard curve is only about 0.12 of the way up.
    EXPECT_GT(points[12].y, 4 + 0.85 * 52);
    // Index 12 is time 0.24, and the two bounds, y 48.2 and 50.8, hold progress between 0.15 and
    // 0.10.
    EXPECT_LT(points[12].y, 4 + 0.9 * 52);

    // "spring" overshoots: part of its curve lies above the top grid line.
    points = bezierCurvePlotPoints(bezierCurvePresets()[1].curve, 208, 60);
    // Progress above 1 must stay above the inset, so clamping y to the drawing area would fail
    // here.
    EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                            [](const BezierCurvePlotPoint& p) { return p.y < 4; }));
    // "snap" is more than half-way up after a tenth of the time.
    points = bezierCurvePlotPoints(bezierCurvePresets()[2].curve, 208, 60);
    // With both x values 0, time is the cube of the curve parameter: time 0.1 gives about 0.46,
    // progress about 0.85 and y about 12, well above the middle at 30.
    EXPECT_LT(points[5].y, 4 + 0.5 * 52);
}

}  // namespace
}  // namespace cubic_bezier_curve_tests
}  // namespace vexelo
