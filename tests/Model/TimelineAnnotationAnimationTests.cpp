/*
 * Decodes annotation animations from JSON text, then checks the resulting values, the failures,
 * the JSON written back, equality with hashing, and the easing curve. Most tests go through the
 * read helper, so they exercise the decoder together with its defaults and its handling of legacy
 * names. Failure cases go through expectDecodingError, which checks both the error kind and the
 * coding path. The last two tests skip JSON: they build values directly and compare the member
 * easedProgress with known numbers or with the free easedProgress function. No state is shared
 * between tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Vexelo/Model/TimelineAnnotationAnimation.h"

namespace vexelo {
namespace {

using Kind = TimelineAnnotationAnimationKind;
using Dir = TimelineAnimationSlideDirection;
using E = TimelineAnnotationEasing;

TimelineAnnotationAnimation read(const std::string& json) {
    return decodeJSONText<TimelineAnnotationAnimation>(json);
}

// Passes only if decoding throws a DecodingError of this kind at this path. ADD_FAILURE does not
// throw, so a successful decode is reported without landing in the catch. An empty path means the
// error belongs to the top-level object.
void expectDecodingError(const std::string& json, DecodingError::Kind kind, std::string_view path) {
    SCOPED_TRACE(json);
    try {
        read(json);
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind, kind) << e.what();
        EXPECT_EQ(codingPathText(e.codingPath), path) << e.what();
    }
}

TEST(TimelineAnnotationAnimation, DefaultFade) {
    const auto& f = TimelineAnnotationAnimation::defaultFade();
    EXPECT_EQ(f.kind, Kind::fade);
    EXPECT_EQ(f.duration, 0.5);
    EXPECT_EQ(f.easing, E::easeOut);
    EXPECT_EQ(f.bezierX1, 0.42);
    EXPECT_EQ(f.bezierY1, 0);
    EXPECT_EQ(f.bezierX2, 0.58);
    EXPECT_EQ(f.bezierY2, 1);
    EXPECT_EQ(f.slideDirection, Dir::right);
    EXPECT_EQ(f.slideOffset, 1);
}

TEST(TimelineAnnotationAnimation, MinimalObjectTakesReadingDefaults) {
    // The legacy name carries two facts: "slideUp" becomes kind slide plus direction up, although
    // no slideDirection key is present.
    TimelineAnnotationAnimation a = read(R"({"kind":"slideUp","duration":0.4})");
    TimelineAnnotationAnimation expected{.kind = Kind::slide,
                                         .duration = 0.4,
                                         .easing = E::easeOut,
                                         .bezierX1 = 0.42,
                                         .bezierY1 = 0,
                                         .bezierX2 = 0.58,
                                         .bezierY2 = 1,
                                         .slideDirection = Dir::up,
                                         .slideOffset = 1};
    EXPECT_EQ(a, expected);

    // An explicit null counts as an absent key for these optional members, and the unknown key "x"
    // is ignored.
    TimelineAnnotationAnimation nulls =
        read(R"({"kind":"fade","duration":1,"easing":null,"bezierX1":null,"bezierY1":null,)"
             R"("bezierX2":null,"bezierY2":null,"slideDirection":null,"slideOffset":null,"x":3})");
    // Comparing with a value that sets just two members also proves that the reading defaults
    // equal the struct's own member defaults. The extra parentheses keep the macro from splitting
    // the braces at their commas.
    EXPECT_EQ(nulls, (TimelineAnnotationAnimation{.kind = Kind::fade, .duration = 1}));
}

TEST(TimelineAnnotationAnimation, KindNamesOldAndNew) {
    struct Row {
        const char* name;
        Kind kind;
        Dir direction;  // when "slideDirection" is absent
    };
    // Names the decoder does not know, including known names in another letter case, give none
    // instead of an error. "typewriter" is a legacy name that reads as fade.
    const Row rows[] = {
        {"none", Kind::none, Dir::right},
        {"fade", Kind::fade, Dir::right},
        {"slide", Kind::slide, Dir::right},
        {"slideUp", Kind::slide, Dir::up},
        {"slideDown", Kind::slide, Dir::down},
        {"slideLeft", Kind::slide, Dir::left},
        {"slideRight", Kind::slide, Dir::right},
        {"slideFade", Kind::slideFade, Dir::right},
        {"scale", Kind::scale, Dir::right},
        {"pop", Kind::pop, Dir::right},
        {"bounce", Kind::bounce, Dir::right},
        {"blur", Kind::blur, Dir::right},
        {"typewriter", Kind::fade, Dir::right},
        {"wipe", Kind::none, Dir::right},
        {"Fade", Kind::none, Dir::right},
        {"SlideUp", Kind::none, Dir::right},
        {"", Kind::none, Dir::right},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto a = read(std::string(R"({"duration":0.3,"kind":")") + r.name + R"("})");
        EXPECT_EQ(a.kind, r.kind);
        EXPECT_EQ(a.slideDirection, r.direction);
    }
    // A present direction wins over the one a legacy name stood for.
    EXPECT_EQ(read(R"({"kind":"slideUp","duration":0.4,"slideDirection":"left"})").slideDirection,
              Dir::left);

    // The lookup itself reports an unknown name as no value; turning that into none happens in
    // decoding.
    EXPECT_FALSE(animationKindFromName("wipe"));
    EXPECT_EQ(animationKindFromName("typewriter"), Kind::fade);
    EXPECT_EQ(slideDirectionFromLegacyKindName("slideDown"), Dir::down);
    // Plain "slide" implies no direction, so its row above gets right from the ordinary default.
    EXPECT_FALSE(slideDirectionFromLegacyKindName("slide"));
    EXPECT_FALSE(enumFromRawValue<Dir>("Up"));
    const char* names[] = {"none", "fade", "slide", "slideFade", "scale", "pop", "bounce", "blur"};
    // Stops the test on a size mismatch, since the loop below indexes both lists with the same i
    // and relies on their equal order.
    ASSERT_EQ(allTimelineAnnotationAnimationKinds.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(animationKindName(allTimelineAnnotationAnimationKinds[i]), names[i]);
        EXPECT_EQ(animationKindFromName(names[i]), allTimelineAnnotationAnimationKinds[i]);
    }
}

TEST(TimelineAnnotationAnimation, SlideOffsetBeyondFourFallsBackToOne) {
    // Four itself is still accepted. A larger offset is replaced by 1, not clamped to 4: 4.0001
    // reads as 1. Negative offsets such as -2 pass through unchanged.
    const std::pair<const char*, double> rows[] = {
        {"4", 4}, {"4.0001", 1}, {"0", 0}, {"-2", -2}, {"3.5", 3.5}, {"1e9", 1}, {"null", 1}};
    for (auto [text, expected] : rows) {
        SCOPED_TRACE(text);
        auto a = read(std::string(R"({"kind":"slide","duration":1,"slideOffset":)") + text + "}");
        EXPECT_EQ(a.slideOffset, expected);
    }
}

TEST(TimelineAnnotationAnimation, FailingInputs) {
    using K = DecodingError::Kind;
    // A missing key is reported at the object that lacks it, hence the empty path, while a null or
    // wrongly typed member is reported at its own key.
    expectDecodingError(R"({"duration":1})", K::keyNotFound, "");
    expectDecodingError(R"({"kind":null,"duration":1})", K::valueNotFound, "kind");
    expectDecodingError(R"({"kind":3,"duration":1})", K::typeMismatch, "kind");
    expectDecodingError(R"({"kind":"fade"})", K::keyNotFound, "");
    expectDecodingError(R"({"kind":"fade","duration":"1"})", K::typeMismatch, "duration");
    // Unlike an unknown kind, an unknown easing or slideDirection is an error, and the match is
    // case-sensitive.
    expectDecodingError(R"({"kind":"fade","duration":1,"easing":"EaseOut"})", K::dataCorrupted,
                        "easing");
    expectDecodingError(R"({"kind":"fade","duration":1,"bezierX1":"0.4"})", K::typeMismatch,
                        "bezierX1");
    expectDecodingError(R"({"kind":"slide","duration":1,"slideDirection":"sideways"})",
                        K::dataCorrupted, "slideDirection");
    expectDecodingError(R"({"kind":"slide","duration":1,"slideOffset":true})", K::typeMismatch,
                        "slideOffset");
}

TEST(TimelineAnnotationAnimation, WritesAllNineKeysWithCurrentNames) {
    // Three keys go in and nine come out: defaults are written explicitly, and the legacy
    // "slideDown" is split into "slide" and "down", so legacy names are not written again.
    JSON j = encodeJSON(read(R"({"kind":"slideDown","duration":0.25,"easing":"cubicBezier"})"));
    JSON expected = JSON::parse(
        R"({"kind":"slide","duration":0.25,"easing":"cubicBezier","bezierX1":0.42,"bezierY1":0.0,)"
        R"("bezierX2":0.58,"bezierY2":1.0,"slideDirection":"down","slideOffset":1.0})");
    EXPECT_EQ(j, expected);
    EXPECT_EQ(encodeJSON(read(R"({"kind":"typewriter","duration":1})"))["kind"], "fade");

    TimelineAnnotationAnimation bad = TimelineAnnotationAnimation::defaultFade();
    // JSON has no number for infinity, so encoding must throw instead of writing something
    // unreadable.
    bad.duration = INFINITY;
    EXPECT_THROW(encodeJSON(bad), EncodingError);
}

TEST(TimelineAnnotationAnimation, EqualityAndHashCoverControlPoints) {
    TimelineAnnotationAnimation a = TimelineAnnotationAnimation::defaultFade();
    TimelineAnnotationAnimation b = a;
    b.bezierY2 = 0.99;  // unused by easeOut, still part of the value
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));
    b = a;
    // Negative zero compares equal to zero but has different bits, so the hash must treat both
    // alike or equal values would hash apart.
    b.bezierY1 = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));
    b.kind = Kind::pop;
    EXPECT_NE(hashValue(a), hashValue(b));
}

TEST(TimelineAnnotationAnimation, CubicBezierSolvedOnOwnControlPoints) {
    TimelineAnnotationAnimation a{.kind = Kind::fade, .duration = 1, .easing = E::cubicBezier};
    EXPECT_NEAR(a.easedProgress(0.25), 0.12916, 1e-5);
    // The last bracket's midpoint after exactly 20 halvings, a hair below 0.5.
    EXPECT_NEAR(a.easedProgress(0.5), 0.499999284744, 1e-11);
    // The solver answers with the midpoint of its last bracket, so 0 is not hit exactly. After 20
    // halvings u is 2^-21, and with control heights 0 and 1 the curve is 3u² - 2u³, about
    // 6.82e-13.
    EXPECT_NEAR(a.easedProgress(0), 6.82120809489e-13, 1e-20);
    EXPECT_NEAR(a.easedProgress(0.75), 0.87084, 1e-5);
    EXPECT_NEAR(a.easedProgress(0), 0, 1e-12);
    EXPECT_NE(a.easedProgress(0), 0);
    EXPECT_NEAR(a.easedProgress(1), 1, 1e-12);
    // Progress is clamped before solving, so out-of-range input gives exactly the end result,
    // small offset included.
    EXPECT_EQ(a.easedProgress(-3), a.easedProgress(0));
    EXPECT_EQ(a.easedProgress(7), a.easedProgress(1));

    TimelineAnnotationAnimation straight = a;
    straight.bezierX1 = 0;
    straight.bezierY1 = 0;
    straight.bezierX2 = 1;
    straight.bezierY2 = 1;
    // Here x and y follow the same polynomial, so the result should be t. The parameter is off by
    // at most 2^-21 and the slope is at most 1.5, an error of about 7.2e-7, which fits the 1e-6
    // tolerance.
    for (double t : {0.0, 0.1, 0.33, 0.5, 0.9, 1.0})
        EXPECT_NEAR(straight.easedProgress(t), t, 1e-6);

    // Control points outside 0…1 overshoot; nothing clamps the result.
    TimelineAnnotationAnimation back = a;
    back.bezierX1 = 0.6;
    back.bezierY1 = -0.28;
    back.bezierX2 = 0.735;
    back.bezierY2 = 0.045;
    // Near t = 0.2 the curve dips to about -0.075; in the second case it reaches about 1.13 at
    // 0.8.
    EXPECT_LT(back.easedProgress(0.2), 0);
    TimelineAnnotationAnimation over = a;
    over.bezierY2 = 1.6;
    EXPECT_GT(over.easedProgress(0.8), 1);
}

TEST(TimelineAnnotationAnimation, OtherEasingsIgnoreControlPoints) {
    // Heights of 5 would visibly distort the result if any of these four easings used them.
    TimelineAnnotationAnimation a{.kind = Kind::fade, .duration = 1, .bezierY1 = 5, .bezierY2 = 5};
    for (E e : {E::linear, E::easeIn, E::easeOut, E::easeInOut}) {
        a.easing = e;
        for (double t : {-0.5, 0.2, 0.5, 0.8, 1.5})
            EXPECT_EQ(a.easedProgress(t), easedProgress(e, t)) << rawValue(e) << " at " << t;
    }
    // The loop leaves easing at easeInOut, so this is the NaN check for that branch.
    EXPECT_EQ(a.easedProgress(std::nan("")), 0);
}

}  // namespace
}  // namespace vexelo
