/*
 * Checks both directions of a numeric overlay field, number to text and typed text to a committed
 * value, plus one font weight title.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "Vexelo/Editor/Features/Annotations/Views/OverlayFieldValues.h"

namespace vexelo {
namespace overlay_field_values_tests {

// With no decimals the value is cut toward zero, so 2.75 shows as 2 and -2.75 as -2. NaN and
// infinity show as zero with the requested decimals, and 1e300 stops at the 64-bit integer limit,
// because converting it directly would be undefined behaviour.
TEST(OverlayFieldValues, NumbersShowWithTheirDecimalsAndNeverConvertWhatCannotBeAnInteger) {
    struct Row {
        double value;
        int decimals;
        const char* text;
    };
    const Row rows[] = {
        {2.75, 0, "2"},
        {-2.75, 0, "-2"},
        {2.74, 1, "2.7"},
        {0.5, 2, "0.50"},
        {std::nan(""), 0, "0"},
        {std::numeric_limits<double>::infinity(), 1, "0.0"},
        {1e300, 0, "9223372036854775807"},
        {-1e300, 0, "-9223372036854775808"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(formatOverlayNumber(row.value, row.decimals), row.text);
    }
}

TEST(OverlayFieldValues, TypedTextCommitsOnlyAWholeNumberClampedToItsBounds) {
    struct Row {
        const char* text;
        std::optional<double> set;
    };
    const Row rows[] = {
        {"150", 100},          {"-3", 0},          {"42.5", 42.5},        {" 5", std::nullopt},
        {"5px", std::nullopt}, {"", std::nullopt}, {"nan", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::optional<double> set;
        // The setter must run exactly when the call returns true. "150" commits 100, while " 5"
        // and "5px" leave the optional empty.
        const bool called = commitOverlayNumberText(row.text, 0, 100, [&](double v) { set = v; });
        EXPECT_EQ(called, row.set.has_value());
        EXPECT_EQ(set, row.set);
    }
}

TEST(OverlayFieldValues, WeightTitles) {
    EXPECT_EQ(overlayFontWeightTitle(TimelineAnnotationFontWeight::semibold), "Semibold");
}

}  // namespace overlay_field_values_tests
}  // namespace vexelo
