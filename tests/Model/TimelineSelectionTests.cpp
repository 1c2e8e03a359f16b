/*
 * Pins how a selected timeline item, a selected gap and a set of selections compare, hash and
 * convert to and from JSON. An item is a tagged value whose JSON is an object with one case name
 * holding the carried value under "_0", and a gap is one such carried value with its own identity
 * rules. The tests build up from single items to gaps and their lanes, and then to sets, whose
 * equality and written form must not depend on bucket order. Failing input is checked by error
 * kind and coding path, so a change in where decoding stops shows up as well as a change in
 * whether it stops.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {
namespace {

// Upper-case letters matter: the tests compare encoded ids with this very text. It must also sort
// after otherID, since the fixed-order test lists otherID first.
constexpr const char* uuidText = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
constexpr const char* otherID = "0B9B2F0C-6E2A-4B8E-9C51-7D1A3F2E4A10";

// Dereferences the parse result unchecked, so the text passed in has to be a well-formed UUID.
Uuid uuid(const char* text) {
    return *Uuid::fromString(text);
}

// Pass std::nullopt for a gap that belongs to no track; an empty string is a different value, as
// the identity test shows.
TimelineGapSelection gapOn(TimelineGapLane lane, std::optional<std::string> trackID, double start,
                           double end) {
    return TimelineGapSelection{lane, std::move(trackID), start, end};
}

TEST(TimelineSelectionItem, EveryCaseHasItsOneMemberForm) {
    using I = TimelineSelectionItem;
    const Uuid id = uuid(uuidText);
    const std::string u = std::string("\"") + uuidText + "\"";
    // Row order is part of the test: the index of a row is the expected case position. A new case
    // has to be inserted at its own position, not just appended.
    const std::vector<std::pair<I, std::string>> rows = {
        {I::clip(id), R"({"clip":{"_0":)" + u + "}}"},
        {I::clipTransition(id), R"({"clipTransition":{"_0":)" + u + "}}"},
        {I::boundaryTransition(TimelineBoundaryTransitionEdge::outro),
         R"({"boundaryTransition":{"_0":"outro"}})"},
        {I::zoomSegment(id), R"({"zoomSegment":{"_0":)" + u + "}}"},
        {I::punch3DSegment(id), R"({"punch3DSegment":{"_0":)" + u + "}}"},
        {I::annotation(id), R"({"annotation":{"_0":)" + u + "}}"},
        {I::visualAsset(id), R"({"visualAsset":{"_0":)" + u + "}}"},
        {I::subtitleSegment(id), R"({"subtitleSegment":{"_0":)" + u + "}}"},
        {I::redactionDetection(id), R"({"redactionDetection":{"_0":)" + u + "}}"},
        {I::textReplacementOverlay(id), R"({"textReplacementOverlay":{"_0":)" + u + "}}"},
        {I::webcamLayoutSegment(id), R"({"webcamLayoutSegment":{"_0":)" + u + "}}"},
        {I::cursorVisibilitySegment(id), R"({"cursorVisibilitySegment":{"_0":)" + u + "}}"},
        {I::gap(gapOn(TimelineGapLane::clip, "screen", 1, 2.5)),
         R"({"gap":{"_0":{"lane":"clip","trackID":"screen","start":1.0,"end":2.5}}})"},
        {I::gap(gapOn(TimelineGapLane::zoomSegment, std::nullopt, 2, 3.5)),
         R"({"gap":{"_0":{"lane":"zoomSegment","start":2.0,"end":3.5}}})"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [item, json] = rows[i];
        SCOPED_TRACE(json);
        // Rows 12 and 13 are both gaps, one with a track and one without, so the index is capped:
        // row 13 gives min(13, 12) = 12.
        EXPECT_EQ(item.casePosition(), std::min<std::size_t>(i, 12));
        // Both sides are compared as parsed trees, so spacing in the row text does not count.
        EXPECT_EQ(encodeJSON(item), JSON::parse(json));
        EXPECT_EQ(decodeJSONText<TimelineSelectionItem>(json), item);
    }
}

// Unknown keys are ignored both beside the case name and beside "_0". The rule of exactly one key
// counts known case names, so "note" does not make a second case.
TEST(TimelineSelectionItem, DecodingToleratesOnlyUnrelatedMembers) {
    // The inner object is left open here, so that each input below can either close it and add an
    // outer member or add more members inside it.
    const std::string clip = std::string(R"("clip":{"_0":")") + uuidText + "\"";
    EXPECT_EQ(decodeJSONText<TimelineSelectionItem>("{" + clip + R"(},"note":{"_0":1}})"),
              TimelineSelectionItem::clip(uuid(uuidText)));
    EXPECT_EQ(decodeJSONText<TimelineSelectionItem>("{" + clip + R"(,"_1":5,"extra":null}})"),
              TimelineSelectionItem::clip(uuid(uuidText)));
}

// Each row must fail with the given kind at the given path. A missing key is reported at the
// object that lacks it ("clip"), while a null or bad value is reported at the key itself
// ("annotation._0").
TEST(TimelineSelectionItem, DecodingErrors) {
    struct Row {
        const char* name;
        std::string json;
        DecodingError::Kind kind;
        // Dotted coding path of the failure; empty means the top-level value.
        const char* path;
        // Separates a wrong number of case names from a value that is no object: both are
        // typeMismatch at the root, and the description tells them apart.
        bool keyCountError;
    };
    const std::string id = std::string("\"") + uuidText + "\"";
    // The gap in twoCases has no lane, yet the error expected is at the root: the case names are
    // counted before a carried value is decoded. A name in the wrong letter case counts as
    // unknown, so "Clip" leaves zero names, just like {}.
    const Row rows[] = {
        {"emptyObject", "{}", DecodingError::Kind::typeMismatch, "", true},
        {"twoCases", R"({"clip":{"_0":)" + id + R"(},"gap":{"_0":{}}})",
         DecodingError::Kind::typeMismatch, "", true},
        {"caseNameLetterCase", R"({"Clip":{"_0":)" + id + "}}", DecodingError::Kind::typeMismatch,
         "", true},
        {"notAnObject", "[]", DecodingError::Kind::typeMismatch, "", false},
        {"null", "null", DecodingError::Kind::valueNotFound, "", false},
        {"innerMissingZero", R"({"clip":{"_1":)" + id + "}}", DecodingError::Kind::keyNotFound,
         "clip", false},
        {"innerNull", R"({"clip":null})", DecodingError::Kind::valueNotFound, "clip", false},
        {"innerNotObject", R"({"clip":)" + id + "}", DecodingError::Kind::typeMismatch, "clip",
         false},
        {"badUuid", R"({"annotation":{"_0":"not-a-uuid"}})", DecodingError::Kind::dataCorrupted,
         "annotation._0", false},
        {"nullUuid", R"({"annotation":{"_0":null}})", DecodingError::Kind::valueNotFound,
         "annotation._0", false},
        {"badEdge", R"({"boundaryTransition":{"_0":"middle"}})", DecodingError::Kind::dataCorrupted,
         "boundaryTransition._0", false},
        {"edgeLetterCase", R"({"boundaryTransition":{"_0":"Intro"}})",
         DecodingError::Kind::dataCorrupted, "boundaryTransition._0", false},
        {"gapWithoutLane", R"({"gap":{"_0":{"start":1,"end":2}}})",
         DecodingError::Kind::keyNotFound, "gap._0", false},
        {"gapBadLane", R"({"gap":{"_0":{"lane":"Clip","start":1,"end":2}}})",
         DecodingError::Kind::dataCorrupted, "gap._0.lane", false},
        {"gapNullEnd", R"({"gap":{"_0":{"lane":"clip","start":1,"end":null}}})",
         DecodingError::Kind::valueNotFound, "gap._0.end", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        try {
            decodeJSONText<TimelineSelectionItem>(r.json);
            // Records a failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, r.kind) << e.what();
            EXPECT_EQ(codingPathText(e.codingPath), r.path);
            if (r.keyCountError) {
                EXPECT_EQ(e.debugDescription, "Invalid number of keys found, expected one.");
                EXPECT_EQ(e.expectedType, "TimelineSelectionItem");
            }
        }
    }
}

// The same UUID under two cases has to give two separate selections, so both equality and the hash
// take the case into account.
TEST(TimelineSelectionItem, CaseIsPartOfIdentity) {
    const Uuid id = uuid(uuidText);
    auto clip = TimelineSelectionItem::clip(id);
    auto zoom = TimelineSelectionItem::zoomSegment(id);
    EXPECT_NE(clip, zoom);
    // Unequal values may share a hash in general; this pair is pinned to differ so that dropping
    // the case from the hash is noticed.
    EXPECT_NE(hashValue(clip), hashValue(zoom));
    EXPECT_NE(clip, TimelineSelectionItem::clip(uuid(otherID)));
    EXPECT_EQ(clip, TimelineSelectionItem::clip(id));
    EXPECT_EQ(hashValue(clip), hashValue(TimelineSelectionItem::clip(id)));

    TimelineSelectionSet set;
    set.insert(clip);
    set.insert(zoom);
    set.insert(TimelineSelectionItem::clip(id));  // selecting again changes nothing
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.count(TimelineSelectionItem::zoomSegment(id)));
}

// A gap's id joins lane, track, start and end with dashes, writing "global" where there is no
// track. Whole times keep one decimal, so 12 becomes "12.0".
TEST(TimelineGapSelection, IdentityEqualityAndHash) {
    auto global = gapOn(TimelineGapLane::zoomSegment, std::nullopt, 2, 3.5);
    EXPECT_EQ(global.id(), "zoomSegment-global-2.0-3.5");
    EXPECT_FALSE(encodeJSON(global).contains("trackID"));
    EXPECT_EQ(gapOn(TimelineGapLane::clip, "microphone", 0.1, 12).id(), "clip-microphone-0.1-12.0");

    // An empty track name is present, not absent: it differs from the global gap in equality, hash
    // and id, and it is still written to JSON.
    auto emptyTrack = gapOn(TimelineGapLane::zoomSegment, "", 2, 3.5);
    EXPECT_NE(emptyTrack, global);
    EXPECT_NE(hashValue(emptyTrack), hashValue(global));
    EXPECT_NE(emptyTrack.id(), global.id());
    EXPECT_EQ(encodeJSON(emptyTrack)["trackID"], "");

    // 0.0 and -0.0 compare equal although their bits differ, so a hash over the raw bits would
    // break the rule that equal values hash alike. Lookups in the selection set rely on that rule.
    auto zero = gapOn(TimelineGapLane::clip, "screen", 0, 1);
    auto negativeZero = gapOn(TimelineGapLane::clip, "screen", -0.0, 1);
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(hashValue(zero), hashValue(negativeZero));
    // The same must hold once the gap is wrapped in an item, since that is what the set stores.
    EXPECT_EQ(TimelineSelectionItem::gap(zero), TimelineSelectionItem::gap(negativeZero));
    EXPECT_EQ(hashValue(TimelineSelectionItem::gap(zero)),
              hashValue(TimelineSelectionItem::gap(negativeZero)));

    EXPECT_NE(zero, gapOn(TimelineGapLane::punch3DSegment, "screen", 0, 1));
    EXPECT_NE(zero, gapOn(TimelineGapLane::clip, "screen", 0, 1.5));

    // Taken as written: null trackID is absent, start after end is kept.
    auto read = decodeJSONText<TimelineGapSelection>(
        R"({"lane":"cursorVisibilitySegment","trackID":null,"start":5,"end":4,"extra":true})");
    EXPECT_EQ(read, gapOn(TimelineGapLane::cursorVisibilitySegment, std::nullopt, 5, 4));
}

// These strings are the lane names used in JSON, so renaming an enumerator must leave them as they
// are.
TEST(TimelineGapLane, RawValues) {
    const std::pair<TimelineGapLane, const char*> rows[] = {
        {TimelineGapLane::clip, "clip"},
        {TimelineGapLane::zoomSegment, "zoomSegment"},
        {TimelineGapLane::punch3DSegment, "punch3DSegment"},
        {TimelineGapLane::subtitleSegment, "subtitleSegment"},
        {TimelineGapLane::webcamLayoutSegment, "webcamLayoutSegment"},
        {TimelineGapLane::cursorVisibilitySegment, "cursorVisibilitySegment"},
    };
    for (const auto& [lane, raw] : rows) {
        EXPECT_EQ(rawValue(lane), raw);
        EXPECT_EQ(enumFromRawValue<TimelineGapLane>(raw), lane);
    }
    // Matching is exact in letter case, and "annotation" is refused because it names a selection
    // case but no lane.
    EXPECT_FALSE(enumFromRawValue<TimelineGapLane>("ZoomSegment"));
    EXPECT_FALSE(enumFromRawValue<TimelineGapLane>("annotation"));
}

// Two sets with the same members must be equal and hash alike, whatever order they iterate in; the
// set's hash therefore has to combine its members independently of order.
TEST(TimelineSelectionSet, EqualityIgnoresOrder) {
    const Uuid id = uuid(uuidText);
    TimelineSelectionSet a{
        TimelineSelectionItem::clip(id),
        TimelineSelectionItem::boundaryTransition(TimelineBoundaryTransitionEdge::intro)};
    TimelineSelectionSet b;
    // A larger bucket count and the reversed insertion order give b every chance to iterate
    // differently from a.
    b.rehash(64);
    b.insert(TimelineSelectionItem::boundaryTransition(TimelineBoundaryTransitionEdge::intro));
    b.insert(TimelineSelectionItem::clip(id));
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));
    b.insert(TimelineSelectionItem::clip(uuid(otherID)));
    EXPECT_NE(a, b);
}

// Hash order varies with bucket count and history, so the encoder has to sort. Within gaps the
// lane comes first, then the track with an absent one ahead of "audio", then the start.
TEST(TimelineSelectionSet, WrittenInAFixedOrderAndReadBack) {
    using I = TimelineSelectionItem;
    // Listed in the order they are written: by case, then by the carried value.
    const std::vector<I> ordered = {
        I::clip(uuid(otherID)),
        I::clip(uuid(uuidText)),
        I::boundaryTransition(TimelineBoundaryTransitionEdge::intro),
        I::boundaryTransition(TimelineBoundaryTransitionEdge::outro),
        I::zoomSegment(uuid(uuidText)),
        I::cursorVisibilitySegment(uuid(otherID)),
        I::gap(gapOn(TimelineGapLane::clip, std::nullopt, 3, 4)),
        I::gap(gapOn(TimelineGapLane::clip, "audio", 1, 2)),
        I::gap(gapOn(TimelineGapLane::clip, "audio", 10, 12)),
        I::gap(gapOn(TimelineGapLane::zoomSegment, std::nullopt, 0, 1)),
    };
    JSON expected = JSON::array();
    for (const I& item : ordered) expected.push_back(encodeJSON(item));

    TimelineSelectionSet forward(ordered.begin(), ordered.end());
    TimelineSelectionSet backward;
    // With 257 buckets and reversed insertion this set is laid out unlike the first, yet both must
    // write the same array.
    backward.rehash(257);
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) backward.insert(*it);

    EXPECT_EQ(encodeJSON(forward), expected);
    EXPECT_EQ(encodeJSON(backward), expected);
    EXPECT_EQ(decodeJSON<TimelineSelectionSet>(expected), forward);
    // An empty set is written as an empty array, not as null.
    EXPECT_EQ(encodeJSON(TimelineSelectionSet{}), JSON::array());
}

// Repeated elements merge into one, but a single bad element fails the whole set instead of being
// skipped.
TEST(TimelineSelectionSet, DecodingCollapsesDuplicatesAndFailsOnABadElement) {
    const std::string clip = std::string(R"({"clip":{"_0":")") + uuidText + R"("}})";
    auto set = decodeJSONText<TimelineSelectionSet>("[" + clip + "," + clip + "]");
    EXPECT_EQ(set, TimelineSelectionSet{TimelineSelectionItem::clip(uuid(uuidText))});

    struct Row {
        std::string json;
        DecodingError::Kind kind;
        const char* path;
    };
    // A good element comes first in two rows, so index 1 in the path proves that the position is
    // counted from zero and that earlier elements do not rescue the result.
    const Row rows[] = {
        {"[" + clip + R"(,{"clip":{"_0":"x"}}])", DecodingError::Kind::dataCorrupted,
         "Index 1.clip._0"},
        {"[" + clip + ",null]", DecodingError::Kind::valueNotFound, "Index 1"},
        {"[{}]", DecodingError::Kind::typeMismatch, "Index 0"},
        {"{}", DecodingError::Kind::typeMismatch, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.json);
        try {
            decodeJSONText<TimelineSelectionSet>(r.json);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, r.kind) << e.what();
            EXPECT_EQ(codingPathText(e.codingPath), r.path);
        }
    }
}

}  // namespace
}  // namespace vexelo
