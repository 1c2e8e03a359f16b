/*
 * Checks the free easedProgress function at worked points and at the edges of its range, then the
 * exact raw names of the easings in JSON. The range test walks allCases, so it covers the same
 * easings that the last test pins down in order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/TimelineAnnotationEasing.h"

namespace vexelo {
namespace {

using E = TimelineAnnotationEasing;

TEST(TimelineAnnotationEasing, CurvesOnWorkedValues) {
    struct Row {
        E easing;
        double t;
        double expected;
    };
    // The numbers follow t³ for easeIn, 1 - (1 - t)³ for easeOut (0.2 gives 1 - 0.512 = 0.488),
    // and 4t³ mirrored about the middle for easeInOut (0.75 gives 1 - 4 · 0.25³ = 0.9375). Without
    // control points cubicBezier acts as linear.
    const Row rows[] = {
        {E::linear, 0.3, 0.3},      {E::easeIn, 0.5, 0.125},      {E::easeIn, 0.2, 0.008},
        {E::easeOut, 0.5, 0.875},   {E::easeOut, 0.2, 0.488},     {E::easeInOut, 0.25, 0.0625},
        {E::easeInOut, 0.5, 0.5},   {E::easeInOut, 0.75, 0.9375}, {E::cubicBezier, 0.25, 0.25},
        {E::cubicBezier, 0.8, 0.8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << rawValue(r.easing) << " at " << r.t);
        EXPECT_NEAR(easedProgress(r.easing, r.t), r.expected, 1e-12);
    }
}

TEST(TimelineAnnotationEasing, InputIsClampedToZeroOne) {
    for (E e : allCases<E>()) {
        SCOPED_TRACE(rawValue(e));
        EXPECT_EQ(easedProgress(e, -1), 0);
        EXPECT_EQ(easedProgress(e, 0), 0);
        EXPECT_EQ(easedProgress(e, 1), 1);
        EXPECT_EQ(easedProgress(e, 2), 1);
        // A zero-length transition's 0/0 must not reach the renderer as NaN.
        EXPECT_EQ(easedProgress(e, std::nan("")), 0);
    }
}

TEST(TimelineAnnotationEasing, RawValuesAreExact) {
    EXPECT_EQ(allCases<E>(),
              (std::vector<E>{E::linear, E::easeIn, E::easeOut, E::easeInOut, E::cubicBezier}));
    EXPECT_EQ(encodeJSON(E::easeInOut), "easeInOut");
    EXPECT_EQ(decodeJSONText<E>(R"("cubicBezier")"), E::cubicBezier);
    // Raw names match case-sensitively.
    EXPECT_FALSE(enumFromRawValue<E>("EaseOut"));
    try {
        decodeJSONText<E>(R"("ease")");
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind, DecodingError::Kind::dataCorrupted);
    }
}

}  // namespace
}  // namespace vexelo
