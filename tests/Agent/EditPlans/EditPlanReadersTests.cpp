// The JSON value of parameters, the plan operation's lenient readers and the engine's parameter
// readers.

#include <cmath>
#include <limits>

#include "EditPlanTesting.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Model/TimelineAudioSettings.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace {

using test::invalidRequestMessage;
using test::json;
using Type = VexelEditPlanOperationType;

TEST(VexelJSONValueCases, KeepKindsApartAndHashLikeEquality) {
    // The number 1, the boolean true and the string "true" must stay three kinds, since the
    // readers tested below choose by kind.
    EXPECT_EQ(json("1").kind(), VexelJSONValue::Kind::number);
    EXPECT_EQ(json("true").kind(), VexelJSONValue::Kind::boolean);
    EXPECT_EQ(json(R"("true")").kind(), VexelJSONValue::Kind::string);
    EXPECT_FALSE(json("1") == json("true"));
    // The two zeros compare equal but differ in their bits, so a hash taken from the raw bits
    // would break the rule that equal values hash alike.
    EXPECT_TRUE(json("0") == json("-0.0"));
    EXPECT_EQ(hashValue(json("0")), hashValue(json("-0.0")));
    // NaN is unequal even to itself, as in IEEE arithmetic.
    EXPECT_FALSE(VexelJSONValue::number(NAN) == VexelJSONValue::number(NAN));

    // The objects differ only in member order and in writing 1 as 1.0; neither may affect equality
    // or the hash.
    const VexelJSONValue ab = json(R"({"a":1,"b":[true,null,"x"]})");
    const VexelJSONValue ba = json(R"({"b":[true,null,"x"],"a":1.0})");
    EXPECT_TRUE(ab == ba);
    EXPECT_EQ(hashValue(ab), hashValue(ba));
    EXPECT_FALSE(json("[1,2]") == json("[2,1]"));
    // Array order does count. A hash may collide in general, so this and the next check pin that
    // order and kind are mixed into it.
    EXPECT_NE(hashValue(json("[1,2]")), hashValue(json("[2,1]")));
    EXPECT_NE(hashValue(json(R"("1")")), hashValue(json("1")));
}

TEST(VexelEditPlanOperationReaders, ReadByNameAndKindOnly) {
    // One payload mixes readable values with near misses. A value that a reader cannot use gives
    // an empty optional, not an exception, so one bad parameter leaves the others readable.
    const VexelEditPlanOperation op = test::planOperation(Type::addChapter, R"({
        "start": 2.5, "Start": 9, "clipID": "0a1b2c3d-0000-4000-8000-00000000abcd",
        "chapterID": "not a uuid", "enabled": 1, "zOrder": -2.7, "stepNumber": 1e30,
        "textColor": {"r": 1, "g": 0}, "backgroundColor": {"r": 1, "g": 0, "b": 0, "a": 1},
        "position": "topcenter", "entranceAnimation": {"kind": "fade", "duration": null},
        "frame": {"x": 0, "y": 0, "width": -1, "height": 0}, "title": 3})");
    // "Start" with 9 is a different name and does not override "start".
    EXPECT_EQ(op.start(), 2.5);
    EXPECT_EQ(op.clipID()->uuidString(), "0A1B2C3D-0000-4000-8000-00000000ABCD");
    EXPECT_FALSE(op.chapterID());
    EXPECT_FALSE(op.enabled());
    // Fractions are cut toward zero: -2.7 gives -2, where rounding down would give -3.
    EXPECT_EQ(op.zOrder(), -2);
    EXPECT_FALSE(op.stepNumber()) << "a whole number beyond the 64-bit range is no integer";
    // Without "b" and "a" the whole colour is absent; the missing channels are not filled in.
    EXPECT_FALSE(op.textColor());
    EXPECT_EQ(op.backgroundColor(), (VexelRGBAColorPayload{1, 0, 0, 1}));
    EXPECT_FALSE(op.position());
    ASSERT_TRUE(op.entranceAnimation());
    EXPECT_EQ(op.entranceAnimation()->kind, "fade");
    // A null member reads as absent but does not discard the animation around it.
    EXPECT_FALSE(op.entranceAnimation()->duration);
    // The reader checks the shape only, so a negative width passes through unchanged.
    EXPECT_EQ(op.frame(), (VexelRectPayload{0, 0, -1, 0}));
    EXPECT_FALSE(op.title());
    EXPECT_FALSE(op.end());
}

TEST(EditPlanKeyedReaders, NeverCoerceBetweenKinds) {
    const VexelJSONObject p = json(R"({"title": "", "blank": "   ", "one": 1, "three": "3",
        "flag": true, "list": ["a", 2, "b", null], "empty": []})")
                                  .members();
    // An empty string has its own message, while a value of another kind is reported just like an
    // absent one.
    EXPECT_EQ(invalidRequestMessage([&] { requiredStringParameter("title", p); }),
              "Required string parameter 'title' is empty.");
    EXPECT_EQ(invalidRequestMessage([&] { requiredStringParameter("absent", p); }),
              "Missing required string parameter 'absent'.");
    EXPECT_EQ(invalidRequestMessage([&] { requiredStringParameter("one", p); }),
              "Missing required string parameter 'one'.");
    // The optional reader keeps "" as a present value; trimmedNonEmpty is the step that turns it
    // into nothing.
    EXPECT_EQ(optionalStringParameter("title", p), "");
    EXPECT_FALSE(trimmedNonEmpty(optionalStringParameter("title", p)));
    // Three blanks trim to nothing and count as missing, not as empty, so the message differs from
    // the one for "title" above.
    EXPECT_EQ(invalidRequestMessage(
                  [&] { requiredTrimmedString(optionalStringParameter("blank", p), "blank"); }),
              "Missing required string parameter 'blank'.");
    EXPECT_FALSE(optionalBoolParameter("one", p));
    EXPECT_FALSE(optionalNumberParameter("three", p));
    EXPECT_EQ(invalidRequestMessage([&] { requiredNumberParameter("three", p); }),
              "Missing required number parameter 'three'.");
    EXPECT_EQ(
        invalidRequestMessage([&] { requireBoolean(optionalBoolParameter("one", p), "one"); }),
        "Missing required boolean parameter 'one'.");
    EXPECT_EQ(optionalBoolParameter("flag", p), true);
    // Elements of other kinds are skipped without losing the list: "a", 2, "b", null becomes "a",
    // "b".
    EXPECT_EQ(optionalStringArrayParameter("list", p), (std::vector<std::string>{"a", "b"}));
    // An empty list is still a value, distinct from the absent result that a non-list gives.
    EXPECT_EQ(optionalStringArrayParameter("empty", p), std::vector<std::string>{});
    EXPECT_FALSE(optionalStringArrayParameter("title", p));
}

TEST(EditPlanRequirements, NameTheParameterInTheirMessages) {
    EXPECT_EQ(invalidRequestMessage([] { requiredUUIDParameter(std::nullopt, "clipID"); }),
              "Missing required UUID parameter 'clipID'.");
    // A negative time passes here, as the range reader clamps it later; an infinite one is
    // refused.
    EXPECT_EQ(requireValidTime(-4, "time"), -4);
    EXPECT_EQ(invalidRequestMessage([] { requireValidTime(INFINITY, "time"); }),
              "Missing valid time parameter 'time'.");
    EXPECT_EQ(invalidRequestMessage([] { requireValidNumber(NAN, "speed"); }),
              "Missing valid number parameter 'speed'.");
    EXPECT_EQ(invalidRequestMessage([] { requireRectangle(std::nullopt, "region"); }),
              "Missing required rectangle parameter 'region'.");
    // Both bounds belong to the range: 0.9 and 0.01 come back unchanged.
    EXPECT_EQ(checkParameterRange("width", 0.9, 0.01, 0.9), 0.9);
    EXPECT_EQ(checkParameterRange("width", 0.01, 0.01, 0.9), 0.01);
    EXPECT_EQ(invalidRequestMessage([] { checkParameterRange("width", 0.95, 0.01, 0.9); }),
              "width must be in 0.01...0.9.");
    // NaN compares false with both bounds, so a test for "below or above" alone would let it
    // through.
    EXPECT_EQ(invalidRequestMessage([] { checkParameterRange("angle", NAN, 0, 1500); }),
              "angle must be in 0.0...1500.0.");
}

TEST(EditPlanConversions, NeverFail) {
    EXPECT_EQ(optionalIntegerParameter(2.9), 2);
    EXPECT_EQ(optionalIntegerParameter(-2.9), -2);
    // The largest 64-bit integer is about 9.22e18, so 9.3e18 does not fit, and casting it would be
    // undefined behaviour.
    EXPECT_FALSE(optionalIntegerParameter(9.3e18)) << "beyond the 64-bit range: refused, not cast";
    EXPECT_FALSE(optionalIntegerParameter(-1e30));
    EXPECT_FALSE(optionalIntegerParameter(INFINITY));
    // The lowest 64-bit integer is a power of two and exact as a double, so this bound is
    // accepted.
    EXPECT_EQ(optionalIntegerParameter(-9223372036854775808.0),
              std::numeric_limits<std::int64_t>::min());

    EXPECT_EQ(rangeEditModeParameter("trimStart"), TimelineClipEditMode::trimStart);
    EXPECT_EQ(rangeEditModeParameter("trimEnd"), TimelineClipEditMode::trimEnd);
    // A mode that is absent or differs in case falls back to move, whereas an unmatched font
    // weight below gives nothing.
    EXPECT_EQ(rangeEditModeParameter("trimstart"), TimelineClipEditMode::move);
    EXPECT_EQ(rangeEditModeParameter(std::nullopt), TimelineClipEditMode::move);

    EXPECT_EQ(annotationFontWeightParameter("semibold"), TimelineAnnotationFontWeight::semibold);
    EXPECT_FALSE(annotationFontWeightParameter("Bold"));

    // Stuck out on the right: moved in, not shrunk. Not finite: the defaults.
    EXPECT_EQ(sanitizedNormalizedRect({0.9, 0.5, 0.3, 0.2}, 0, 0, 0.5, 0.5),
              (TimelineNormalizedRect{0.7, 0.5, 0.3, 0.2}));
    // Each member is repaired on its own: x is NaN and takes the default 0.25, y is clamped from
    // -1 to 0, the infinite width takes 0.5, and the height 0.001 is raised to 0.01.
    EXPECT_EQ(sanitizedNormalizedRect({NAN, -1, INFINITY, 0.001}, 0.25, 0, 0.5, 0.5),
              (TimelineNormalizedRect{0.25, 0, 0.5, 0.01}));
    // Sizes of 3 are capped at 1, which leaves 0 as the only origin that keeps the rectangle
    // inside.
    EXPECT_EQ(sanitizedNormalizedRect({0.5, 0.5, 3, 3}, 0, 0, 0.5, 0.5),
              (TimelineNormalizedRect{0, 0, 1, 1}));
}

TEST(EditPlanEnumReaders, TrimOnlyWhenRequired) {
    // Surrounding white space is removed before matching, but case still counts, so "Mono" is
    // refused.
    EXPECT_EQ(requiredEnumParameter<AudioStereoMode>(std::string(" mono \n"), "stereoMode"),
              AudioStereoMode::mono);
    EXPECT_EQ(invalidRequestMessage([] {
                  requiredEnumParameter<AudioStereoMode>(std::string("Mono"), "stereoMode");
              }),
              "Unsupported value 'Mono' for 'stereoMode'.");
    EXPECT_EQ(invalidRequestMessage(
                  [] { requiredEnumParameter<AudioStereoMode>(std::string("  "), "stereoMode"); }),
              "Missing required string parameter 'stereoMode'.");
    // Only absence gives an empty result. A present text must match exactly, so " mono" and even
    // "" throw, the message quoting the text untrimmed.
    EXPECT_FALSE(optionalEnumParameter<AudioStereoMode>(std::nullopt, "stereoMode"));
    EXPECT_EQ(invalidRequestMessage([] {
                  optionalEnumParameter<AudioStereoMode>(std::string(" mono"), "stereoMode");
              }),
              "Unsupported value ' mono' for 'stereoMode'.");
    EXPECT_EQ(invalidRequestMessage(
                  [] { optionalEnumParameter<AudioStereoMode>(std::string(), "stereoMode"); }),
              "Unsupported value '' for 'stereoMode'.");
}

TEST(EditPlanTimeRange, StaysInsideTheProjectAndNeverShorterThanTheMinimum) {
    TimelineProject project;
    project.duration = 10;
    project.playhead = 4;
    struct Row {
        const char* name;
        double playhead;
        const char* parameters;
        double start;
        double end;
    };
    // The call below passes a default length of 3 and a minimum of 0.1. From the playhead at 4 the
    // end is therefore 7. A start of -3 becomes 0 before the length is added, giving 3. At 9.95
    // the end is cut to 10, leaving 0.05, so the start moves back to 9.9.
    const Row rows[] = {
        {"defaults from the playhead", 4, "{}", 4, 7},
        {"an explicit end", 4, R"({"start":1,"end":2.5})", 1, 2.5},
        {"an end before the start is pushed out to the minimum", 4, R"({"start":5,"end":3})", 5,
         5.1},
        {"a negative start is clamped", 4, R"({"start":-3})", 0, 3},
        {"a start of another kind stands for the playhead", 4, R"({"start":"2"})", 4, 7},
        // Cut short by the project's end: moves back to keep the minimum length.
        {"near the end", 9.95, "{}", 9.9, 10},
        {"a start beyond the end", 4, R"({"start":12})", 9.9, 10},
    };
    for (const Row& row : rows) {
        project.playhead = row.playhead;
        const EditPlanTimeRange range = timeRangeParameters(
            Type::addTitleCard, test::json(row.parameters).members(), project, 3.0, 0.1);
        EXPECT_NEAR(range.start, row.start, 1e-12) << row.name;
        EXPECT_NEAR(range.end, row.end, 1e-12) << row.name;
        // The slack is for rounding: 5.1 - 5 comes out slightly under 0.1 in doubles.
        EXPECT_GE(range.end - range.start, 0.1 - 1e-9) << row.name;
    }
    // A project of 0.05 seconds cannot hold the minimum of 0.1, so there is nowhere to move the
    // range and the call throws, naming the operation type it was given.
    project.duration = 0.05;
    project.playhead = 0;
    EXPECT_EQ(invalidRequestMessage(
                  [&] { timeRangeParameters(Type::addChapter, {}, project, 3.0, 0.1); }),
              "Operation 'addChapter' needs a valid time range.");
    project.duration = 0;
    EXPECT_EQ(invalidRequestMessage(
                  [&] { timeRangeParameters(Type::addSubtitleSegment, {}, project, 2.5, 0.08); }),
              "Operation 'addSubtitleSegment' needs a valid time range.");
}

TEST(EditPlanMessageNumbers, AreShortestWithAFraction) {
    // Whole numbers keep ".0", which is why the range message above reads "0.0...1500.0"; seconds
    // have two decimals instead.
    EXPECT_EQ(editPlanNumberText(0), "0.0");
    EXPECT_EQ(editPlanNumberText(0.9), "0.9");
    EXPECT_EQ(editPlanNumberText(1500), "1500.0");
    EXPECT_EQ(editPlanSecondsText(12.5), "12.50s");
}

}  // namespace
}  // namespace vexelo
