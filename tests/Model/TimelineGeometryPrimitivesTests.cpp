/*
 * Checks that colours and normalised rectangles decode strictly by key but take their numbers as
 * given, without clamping.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {
namespace {

TEST(TimelineRGBAColor, JSONFormAndValueRules) {
    auto c = decodeJSONText<TimelineRGBAColor>(R"({"r":1,"g":0.5,"b":0,"a":1,"space":"p3"})");
    EXPECT_EQ(c, (TimelineRGBAColor{1, 0.5, 0, 1}));
    // The unknown "space" key is ignored on reading and does not come back.
    EXPECT_EQ(encodeJSON(c), JSON::parse(R"({"r":1.0,"g":0.5,"b":0.0,"a":1.0})"));
    EXPECT_THROW(decodeJSONText<TimelineRGBAColor>(R"({"r":1,"g":0.5,"b":0})"), DecodingError);
    // Negative zero equals zero although its bits differ, so a hash over the raw bits would break
    // the match required below.
    TimelineRGBAColor z{-0.0, 0, 0, 1};
    EXPECT_EQ(z, (TimelineRGBAColor{0, 0, 0, 1}));
    EXPECT_EQ(hashValue(z), hashValue(TimelineRGBAColor{0, 0, 0, 1}));
}

TEST(TimelineNormalizedRect, TakenAsWritten) {
    auto r = decodeJSONText<TimelineNormalizedRect>(R"({"x":-0.2,"y":1.5,"width":2,"height":0})");
    EXPECT_EQ(r, (TimelineNormalizedRect{-0.2, 1.5, 2, 0}));
    EXPECT_THROW(decodeJSONText<TimelineNormalizedRect>(R"({"x":0,"y":0,"width":1})"),
                 DecodingError);
    // For a required number, null fails just as a missing key does.
    EXPECT_THROW(decodeJSONText<TimelineNormalizedRect>(R"({"x":0,"y":0,"width":1,"height":null})"),
                 DecodingError);
}

}  // namespace
}  // namespace vexelo
