/*
 * Checks how a timeline annotation and its parts are read from and written to JSON, placed on a
 * frame, compared and hashed. One sample record feeds most cases; the failing ones encode it,
 * break a single spot in the JSON, decode again and compare error kind and dotted path. A kind is
 * stored as an object whose one known member names the case and holds the style under "_0", so
 * error paths run through both names. Equality is exact in every part, and values outside the
 * usual range pass through unchanged.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TimelineAnnotation.h"

namespace vexelo {
namespace timeline_annotation_tests {
namespace {

// Upper case, because ids are written that way and the encoded id is compared with this text
// directly.
constexpr const char* idText = "5F2C9A1E-3B7D-4E8A-9C21-0D4E6F8A1B2C";

struct Failure {
    DecodingError::Kind kind;
    const char* path;
    // Null skips the message check; kind and path are compared for every failure.
    const char* description = nullptr;
};

// Decodes json as T and expects an error that matches f. A decode that succeeds is recorded as a
// failure, and exceptions of another type pass through to the test.
template <class T>
void expectDecodingError(const JSON& json, const Failure& f) {
    // Prints the input with each failure, since many rows report from these same lines.
    SCOPED_TRACE(json.dump());
    try {
        decodeJSON<T>(json);
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind, f.kind) << e.what();
        EXPECT_EQ(codingPathText(e.codingPath), f.path) << e.what();
        if (f.description) {
            EXPECT_EQ(e.debugDescription, f.description);
        }
    }
}

TitleCardStyle titleCard(std::string text) {
    return {.text = std::move(text),
            .fontFamily = "Futura",
            .fontSize = 48,
            .fontWeight = TimelineAnnotationFontWeight::bold,
            .textColor = {1, 1, 1, 1},
            .backgroundColor = {0, 0, 0, 1},
            .backgroundOpacity = 0.7,
            .cornerRadius = 12,
            .paddingH = 24,
            .paddingV = 16};
}

TimelineAnnotation sampleAnnotation() {
    TimelineAnnotation a;
    // The dereference relies on idText being a well formed UUID, as a failed parse would leave
    // nothing to read.
    a.id = *Uuid::fromString(idText);
    a.kind = {titleCard("Chapter 1")};
    a.startTime = 2.5;
    a.endTime = 6;
    a.position = {0.5, 0.2, TimelineAnnotationAnchor::top};
    a.entranceAnimation = TimelineAnnotationAnimation::defaultFade();
    a.exitAnimation = TimelineAnnotationAnimation::defaultFade();
    // Only the kind differs from the entrance animation. That is enough for the comparison to fail
    // if the decoder reads one animation from the other's key.
    a.exitAnimation.kind = TimelineAnnotationAnimationKind::slide;
    a.zOrder = 3;
    return a;
}

TEST(TimelineAnnotation, JSONFormWithAndWithoutProvenance) {
    TimelineAnnotation a = sampleAnnotation();
    JSON j = encodeJSON(a);
    // Eight keys, not nine: provenance is unset here and is left out instead of being written as
    // null.
    EXPECT_EQ(j.size(), 8u);
    EXPECT_FALSE(j.contains("generationProvenance"));
    EXPECT_EQ(j["id"], idText);
    EXPECT_TRUE(j["zOrder"].is_number_integer());
    EXPECT_EQ(j["kind"]["titleCard"]["_0"]["text"], "Chapter 1");
    EXPECT_EQ(j["position"], JSON::parse(R"({"x":0.5,"y":0.2,"anchor":"top"})"));
    EXPECT_EQ(decodeJSON<TimelineAnnotation>(j), a);

    // Null is read as no provenance, and writing the record again drops the key.
    JSON withNull = j;
    withNull["generationProvenance"] = nullptr;
    TimelineAnnotation n = decodeJSON<TimelineAnnotation>(withNull);
    EXPECT_FALSE(n.generationProvenance);
    EXPECT_FALSE(encodeJSON(n).contains("generationProvenance"));

    a.generationProvenance = TimelineAnnotationGenerationProvenance{1, "agent:prompt:42", false};
    JSON g = encodeJSON(a);
    EXPECT_EQ(g["generationProvenance"],
              JSON::parse(R"({"version":1,"targetKey":"agent:prompt:42","isUserEdited":false})"));
    EXPECT_EQ(decodeJSON<TimelineAnnotation>(g), a);

    // Lowercase id text reads; it is written upper case.
    JSON lower = j;
    lower["id"] = "5f2c9a1e-3b7d-4e8a-9c21-0d4e6f8a1b2c";
    EXPECT_EQ(encodeJSON(decodeJSON<TimelineAnnotation>(lower))["id"], idText);
}

TEST(TimelineAnnotation, RequiredKeysAndTypes) {
    using K = DecodingError::Kind;
    const JSON j = encodeJSON(sampleAnnotation());
    // These are the eight required keys; generationProvenance is absent from the list because it
    // may be missing or null.
    for (const char* key : {"id", "kind", "startTime", "endTime", "position", "entranceAnimation",
                            "exitAnimation", "zOrder"}) {
        JSON missing = j;
        missing.erase(key);
        // A missing key is reported at its container, here the root, so the path is empty. The
        // null case below has the key itself as its path.
        expectDecodingError<TimelineAnnotation>(missing, {K::keyNotFound, ""});
        JSON null = j;
        null[key] = nullptr;
        expectDecodingError<TimelineAnnotation>(null, {K::valueNotFound, key});
    }
    struct Row {
        // A JSON pointer with slashes, while the expected path uses dots: "/position/anchor" fails
        // at "position.anchor".
        const char* pointer;
        JSON value;
        Failure failure;
    };
    // The right JSON type with unusable content is corrupted data, such as 1.5 for a whole number
    // or "Center" for "center". The wrong JSON type is a mismatch, such as "3" for a number.
    // Provenance is optional only as a whole: once present, it needs all its keys.
    const Row rows[] = {
        {"/zOrder", 1.5, {K::dataCorrupted, "zOrder"}},
        {"/zOrder", "3", {K::typeMismatch, "zOrder"}},
        {"/id", "not-a-uuid", {K::dataCorrupted, "id"}},
        {"/startTime", true, {K::typeMismatch, "startTime"}},
        {"/position/anchor", "Center", {K::dataCorrupted, "position.anchor"}},
        {"/entranceAnimation/easing", "EaseOut", {K::dataCorrupted, "entranceAnimation.easing"}},
        {"/generationProvenance",
         JSON::parse(R"({"version":1,"targetKey":"agent:x"})"),
         {K::keyNotFound, "generationProvenance"}},
        {"/generationProvenance",
         JSON::parse(R"({"version":1,"targetKey":"agent:x","isUserEdited":"no"})"),
         {K::typeMismatch, "generationProvenance.isUserEdited"}},
    };
    for (const Row& r : rows) {
        JSON bad = j;
        // Indexing by pointer creates a member that does not exist yet, which is how the
        // provenance rows add a key that j lacks.
        bad[JSON::json_pointer(r.pointer)] = r.value;
        expectDecodingError<TimelineAnnotation>(bad, r.failure);
    }
}

TEST(TimelineAnnotationKind, OneMemberForm) {
    using K = DecodingError::Kind;
    const JSON style = encodeJSON(titleCard("Hi"));
    const JSON calloutStyle = encodeJSON(CalloutStyle{.text = "c"});

    // Members with unknown names are not counted, so "note" does no harm and titleCard is still
    // the only case found.
    auto k = decodeJSON<TimelineAnnotationKind>({{"titleCard", {{"_0", style}}}, {"note", 1}});
    EXPECT_EQ(k, TimelineAnnotationKind{titleCard("Hi")});

    // Two known cases, an empty object and "TitleCard" all give this message. The last one counts
    // as zero cases, because names must match in case.
    const char* invalid = "Invalid number of keys found, expected one.";
    expectDecodingError<TimelineAnnotationKind>(
        {{"titleCard", {{"_0", style}}}, {"callout", {{"_0", calloutStyle}}}},
        {K::typeMismatch, "", invalid});
    expectDecodingError<TimelineAnnotationKind>(JSON::object(), {K::typeMismatch, "", invalid});
    expectDecodingError<TimelineAnnotationKind>({{"TitleCard", {{"_0", style}}}},
                                                {K::typeMismatch, "", invalid});
    // The case is picked before its content is read, so a missing "_0" is reported at titleCard.
    expectDecodingError<TimelineAnnotationKind>({{"titleCard", {{"value", style}}}},
                                                {K::keyNotFound, "titleCard"});
    // A callout has no paddingH or paddingV, so it cannot be read as a title card. The error lies
    // one level deeper, at the style itself.
    expectDecodingError<TimelineAnnotationKind>({{"titleCard", {{"_0", calloutStyle}}}},
                                                {K::keyNotFound, "titleCard._0"});
    // Inside an annotation the path leads to the kind.
    JSON a = encodeJSON(sampleAnnotation());
    a["kind"] = JSON::object();
    expectDecodingError<TimelineAnnotation>(a, {K::typeMismatch, "kind", invalid});
}

TEST(TimelineAnnotationKind, EveryCaseRoundTrips) {
    // The arrow target of 1.2 and the step number of -4 must come back as they are; nothing is
    // clamped on the way.
    const std::pair<const char*, TimelineAnnotationKind> rows[] = {
        {"titleCard", {titleCard("t")}},
        {"lowerThird", {LowerThirdStyle{.title = "Ada", .subtitle = "Engineer"}}},
        {"callout", {CalloutStyle{.text = "here", .arrowTargetX = 1.2}}},
        {"codeSnippet", {CodeSnippetStyle{.code = "x = 1"}}},
        {"stepCounter", {StepCounterStyle{.stepNumber = -4, .label = "Step"}}},
        {"spotlight", {SpotlightStyle::defaultValue()}},
    };
    for (const auto& [name, kind] : rows) {
        SCOPED_TRACE(name);
        JSON j = encodeJSON(kind);
        ASSERT_EQ(j.size(), 1u);
        // Must stop the test on failure: indexing a JSON object by a name it lacks would insert a
        // null member and blur the checks below.
        ASSERT_TRUE(j.contains(name));
        EXPECT_EQ(j[name].size(), 1u);
        EXPECT_TRUE(j[name].contains("_0"));
        EXPECT_EQ(decodeJSON<TimelineAnnotationKind>(j), kind);
    }
    // A spotlight inside a kind still reads missing keys from the default.
    auto s = decodeJSON<TimelineAnnotationKind>(JSON::parse(R"({"spotlight":{"_0":{}}})"));
    EXPECT_EQ(s, TimelineAnnotationKind{SpotlightStyle::defaultValue()});
}

TEST(TimelineAnnotationPosition, AnchorsAndPlacement) {
    using A = TimelineAnnotationAnchor;
    // Cases run row by row from the top left, and the order is part of the check.
    EXPECT_EQ(allCases<A>(), (std::vector<A>{A::topLeft, A::top, A::topRight, A::left, A::center,
                                             A::right, A::bottomLeft, A::bottom, A::bottomRight}));
    EXPECT_EQ(enumFromRawValue<A>("center"), A::center);
    EXPECT_FALSE(enumFromRawValue<A>("Center"));
    // Positions outside 0 to 1 are kept as given.
    auto p = decodeJSONText<TimelineAnnotationPosition>(R"({"x":1.2,"y":-0.1,"anchor":"center"})");
    EXPECT_EQ(p, (TimelineAnnotationPosition{1.2, -0.1, A::center}));
    EXPECT_EQ(encodeJSON(p), JSON::parse(R"({"x":1.2,"y":-0.1,"anchor":"center"})"));

    // A 200 × 100 box on a 1920 × 1080 frame.
    struct Row {
        TimelineAnnotationPosition position;
        TimelineAnnotationPoint origin;
    };
    // The origin is the position times the frame size, less the anchor's offset within the box.
    // For bottom at 0.25, 0.75 that is 480 - 100 = 380 and 810 - 100 = 710; for center it is 960 -
    // 100 = 860 and 540 - 50 = 490. Each of the nine anchors has one row.
    const Row rows[] = {
        {{1, 1, A::bottomRight}, {1720, 980}}, {{0.5, 0.5, A::center}, {860, 490}},
        {{0, 0, A::topLeft}, {0, 0}},          {{0.5, 0, A::top}, {860, 0}},
        {{1, 0.5, A::right}, {1720, 490}},     {{0, 1, A::bottomLeft}, {0, 980}},
        {{0.25, 0.75, A::bottom}, {380, 710}}, {{1, 0, A::topRight}, {1720, 0}},
        {{0, 0.5, A::left}, {0, 490}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(rawValue(r.position.anchor));
        EXPECT_EQ(r.position.boxOrigin(1920, 1080, 200, 100), r.origin);
    }
}

TEST(TimelineAnnotation, EqualityAndHashing) {
    TimelineAnnotation a = sampleAnnotation();
    a.generationProvenance = TimelineAnnotationGenerationProvenance{1, "agent:edit:7", false};
    TimelineAnnotation b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));

    // Reading through the optional is valid because b was copied from a, whose provenance is set.
    b.generationProvenance->isUserEdited = true;
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));

    // Each step starts again from a, so a single difference is tested at a time.
    b = a;
    b.generationProvenance.reset();
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));

    b = a;
    // The next double above 2.5, the smallest change possible, already makes the records unequal.
    b.startTime = std::nextafter(a.startTime, 10.0);
    EXPECT_NE(a, b);

    b = a;
    // std::get throws if the variant holds another style, so this depends on the sample being a
    // title card.
    std::get<TitleCardStyle>(b.kind.value).textColor.a = 0.5;
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));

    // Kinds of different cases differ even when their styles are all defaults.
    TimelineAnnotationKind lower{LowerThirdStyle{}};
    TimelineAnnotationKind step{StepCounterStyle{}};
    EXPECT_NE(lower, step);
    // Holds only if the hash takes in which case is held, not just the style's fields.
    EXPECT_NE(hashValue(lower), hashValue(step));

    // NaN is unequal to itself, and this carries over to the whole record, so a search by equality
    // would not find such an annotation.
    TimelineAnnotation nan = a;
    nan.endTime = std::nan("");
    EXPECT_NE(nan, nan);
}

}  // namespace
}  // namespace timeline_annotation_tests
}  // namespace vexelo
