/*
 * Checks the JSON forms, equality and hashing of track clips, clip transitions and boundary
 * transitions. Most tests take a valid object from one of the three JSON builders, change or erase
 * a key, and decode it, so a failure can be traced to that key. Input that must be refused goes
 * through decodingErrorOf, which turns the thrown error into a value whose kind, path and
 * description can be compared. The builders return a new object on each call, so no test sees
 * another's changes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Vexelo/Model/TimelineTrackClip.h"

namespace vexelo {
namespace {

// These must stay in the form uuidString() writes, upper case with hyphens, because the tests
// compare them as text and not only as parsed ids.
constexpr const char* clipID = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
constexpr const char* leadID = "0B9B2F0C-6E2A-4B8E-9C51-7D1A3F2E4A10";
constexpr const char* trailID = "9F3C1E2D-4B5A-4C6D-8E7F-102132435465";

// Catches only DecodingError; another exception type passes through and fails the test in
// GoogleTest. If decode returns normally, ADD_FAILURE records the failure without stopping, and
// the filler error lets the caller's comparisons run on. A caller that expects dataCorrupted still
// fails then, because the failure is already recorded.
DecodingError decodingErrorOf(const std::function<void()>& decode) {
    try {
        decode();
    } catch (const DecodingError& e) {
        return e;
    }
    ADD_FAILURE() << "decoded";
    return DecodingError(DecodingError::Kind::dataCorrupted, {}, "");
}

// Carries none of the keys that have a default, so decoding it unchanged shows which values the
// decoder fills in.
JSON clipJSON() {
    return JSON{{"id", clipID}, {"trackID", "screen"}, {"start", 4}, {"end", 9}};
}

// Leaves out soundEnabled, soundID and soundVolume, so their defaults show when it is decoded as
// it is.
JSON transitionJSON() {
    return JSON{{"id", clipID},
                {"trackID", "screen"},
                {"leadingClipID", leadID},
                {"trailingClipID", trailID},
                {"kind", "dipColor"},
                {"duration", 0.5},
                {"easing", "easeInOut"},
                {"direction", "left"},
                {"color", {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 1}}},
                {"intensity", 0.8}};
}

// Has no id and no clip ids: a boundary transition is identified by its edge alone.
JSON boundaryJSON() {
    return JSON{{"edge", "outro"},     {"kind", "zoomWhoosh"},
                {"duration", 1.25},    {"easing", "easeOut"},
                {"direction", "down"}, {"color", {{"r", 1}, {"g", 1}, {"b", 1}, {"a", 1}}},
                {"intensity", 0.5}};
}

TEST(TimelineTrackClip, MissingSourceRangeFollowsTimelineAndDefaultsAreWritten) {
    TimelineTrackClip clip = decodeJSON<TimelineTrackClip>(clipJSON());
    EXPECT_EQ(clip.id.uuidString(), clipID);
    EXPECT_EQ(clip.trackID, "screen");
    // With no source keys in the input, the source range copies the timeline range, 4 to 9.
    EXPECT_EQ(clip.sourceStart, 4);
    EXPECT_EQ(clip.sourceEnd, 9);
    EXPECT_EQ(clip.speed, 1);
    EXPECT_FALSE(clip.isHold);
    EXPECT_FALSE(clip.mediaRelativePath);
    EXPECT_FALSE(clip.sourceIdentifier);
    EXPECT_FALSE(clip.sourceLabel);

    // Filled-in defaults are written out, while empty optionals get no key at all, not even null.
    // Four keys read therefore become eight written.
    JSON written = encodeJSON(clip);
    EXPECT_EQ(written,
              JSON::parse(std::string(R"({"id":")") + clipID +
                          R"(","trackID":"screen","start":4.0,"end":9.0,)"
                          R"("sourceStart":4.0,"sourceEnd":9.0,"speed":1.0,"isHold":false})"));

    // Null reads like a missing key; the source default is the clip's own end, not 0.
    JSON nulls = clipJSON();
    nulls["sourceEnd"] = nullptr;
    nulls["speed"] = nullptr;
    nulls["isHold"] = nullptr;
    // The two source ends default separately. With sourceStart at 1.5 and sourceEnd null, the end
    // is the clip's 9, not 1.5 plus the length of 5, which would be 6.5.
    nulls["sourceStart"] = 1.5;
    TimelineTrackClip n = decodeJSON<TimelineTrackClip>(nulls);
    EXPECT_EQ(n.sourceStart, 1.5);
    EXPECT_EQ(n.sourceEnd, 9);
    EXPECT_EQ(n.speed, 1);
    EXPECT_FALSE(n.isHold);
}

// Decoding neither clamps nor reorders. A speed of 0 or -2 and a start of 10 after an end of 9 all
// come through, so code that divides by speed or subtracts the times must handle such clips
// itself.
TEST(TimelineTrackClip, ReadsValuesAsTheyStand) {
    for (double speed : {0.0, -2.0}) {
        JSON j = clipJSON();
        j["speed"] = speed;
        j["start"] = 10;  // end before start is not repaired either
        EXPECT_EQ(decodeJSON<TimelineTrackClip>(j).speed, speed);
        EXPECT_EQ(decodeJSON<TimelineTrackClip>(j).start, 10);
    }

    // Fills all three optionals and uses an empty source range, 7 to 7, to show that neither is
    // lost or adjusted on a round trip. Only speed keeps its member default.
    TimelineTrackClip full;
    full.id = *Uuid::fromString(clipID);
    full.trackID = "vuz_webcam";
    full.start = 2;
    full.end = 2.5;
    full.sourceStart = 7;
    full.sourceEnd = 7;
    full.isHold = true;
    full.mediaRelativePath = "assets/media/take.mov";
    full.sourceIdentifier = "window-42";
    full.sourceLabel = "Terminal";
    EXPECT_EQ(decodeJSON<TimelineTrackClip>(encodeJSON(full)), full);
}

TEST(TimelineTrackClip, RequiredKeysFail) {
    struct Row {
        const char* key;
        JSON value;  // null: remove the key
        DecodingError::Kind kind;
        const char* path;
    };
    // The path depends on the failure. A missing key is reported at the enclosing object, hence
    // the empty path, while a bad value is reported at its own key. The text "clip-1" has the
    // right JSON type but is no UUID, so it is dataCorrupted and not typeMismatch. The number 1 is
    // not accepted as a boolean.
    const Row rows[] = {
        {"start", nullptr, DecodingError::Kind::keyNotFound, ""},
        {"trackID", nullptr, DecodingError::Kind::keyNotFound, ""},
        {"end", "9", DecodingError::Kind::typeMismatch, "end"},
        {"id", "clip-1", DecodingError::Kind::dataCorrupted, "id"},
        {"isHold", 1, DecodingError::Kind::typeMismatch, "isHold"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        JSON j = clipJSON();
        if (r.value.is_null())
            j.erase(r.key);
        else
            j[r.key] = r.value;
        DecodingError e = decodingErrorOf([&] { decodeJSON<TimelineTrackClip>(j); });
        EXPECT_EQ(e.kind, r.kind) << e.what();
        EXPECT_EQ(codingPathText(e.codingPath), r.path);
    }
    // This case cannot be a table row, since null there means removing the key. A required key
    // that is present but null gives valueNotFound, where an absent one gives keyNotFound.
    JSON nullStart = clipJSON();
    nullStart["start"] = nullptr;
    EXPECT_EQ(decodingErrorOf([&] { decodeJSON<TimelineTrackClip>(nullStart); }).kind,
              DecodingError::Kind::valueNotFound);
}

TEST(TimelineTrackClip, EveryFieldTakesPartInEqualityAndHash) {
    TimelineTrackClip base = decodeJSON<TimelineTrackClip>(clipJSON());
    TimelineTrackClip zero = base;
    // 0.0 and -0.0 compare equal but differ in their sign bit. Equal clips must hash alike, so a
    // hash taken over the raw bits of the double would break here.
    zero.start = 0;
    TimelineTrackClip negativeZero = base;
    negativeZero.start = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(hashValue(zero), hashValue(negativeZero));

    // Each entry changes one field away from base. The empty mediaRelativePath counts as a change
    // because an optional holding "" differs from an empty optional. A field added to the clip
    // needs an entry here, or nothing notices when equality or the hash leaves it out.
    std::vector<std::function<void(TimelineTrackClip&)>> changes = {
        [](auto& c) { c.id = Uuid::random(); },
        [](auto& c) { c.trackID = "webcam"; },
        [](auto& c) { c.start = 5; },
        [](auto& c) { c.end = 8; },
        [](auto& c) { c.sourceStart = 0; },
        [](auto& c) { c.sourceEnd = 0; },
        [](auto& c) { c.speed = 2; },
        [](auto& c) { c.isHold = true; },
        [](auto& c) { c.mediaRelativePath = ""; },
        [](auto& c) { c.sourceIdentifier = "w"; },
        [](auto& c) { c.sourceLabel = "Editor"; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        TimelineTrackClip changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base);
        // Different values may share a hash in principle, but with these inputs a match points to
        // a field that hashValue skips.
        EXPECT_NE(hashValue(changed), hashValue(base));
    }
}

TEST(TimelineClipTransitionKind, VocabularyAndLabels) {
    struct Row {
        TimelineClipTransitionKind kind;
        const char* raw;
        const char* displayName;
        const char* shortLabel;
    };
    using K = TimelineClipTransitionKind;
    // Row order matters: the kinds are collected in this order and compared with allCases below.
    const Row rows[] = {
        {K::dissolve, "dissolve", "Cross Dissolve", "D"},
        {K::dipColor, "dipColor", "Dip to Color", "C"},
        {K::slide, "slide", "Slide", "S"},
        {K::zoom, "zoom", "Zoom Punch", "Z"},
        {K::blur, "blur", "Blur", "B"},
        {K::flip, "flip", "Flip", "F"},
        {K::pixelate, "pixelate", "Pixel Dissolve", "Px"},
        {K::wipe, "wipe", "Wipe", "W"},
        {K::whipPan, "whipPan", "Whip Pan", "Wh"},
        {K::filmBurn, "filmBurn", "Film Burn", "Fb"},
        {K::zoomWhoosh, "zoomWhoosh", "Zoom Whoosh", "Zw"},
        {K::warp, "warp", "Chromatic Warp", "Wr"},
    };
    std::vector<K> inOrder;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.raw);
        inOrder.push_back(r.kind);
        EXPECT_EQ(rawValue(r.kind), r.raw);
        EXPECT_EQ(displayName(r.kind), r.displayName);
        EXPECT_EQ(shortLabel(r.kind), r.shortLabel);
        EXPECT_EQ(decodeJSON<K>(JSON(r.raw)), r.kind);
        EXPECT_EQ(encodeJSON(r.kind), JSON(r.raw));
    }
    // Comparing whole vectors checks order and number as well as membership, so a kind that
    // allCases lists but the table lacks fails here.
    EXPECT_EQ(allCases<K>(), inOrder);
    EXPECT_EQ(allCases<TimelineClipTransitionDirection>(),
              (std::vector<TimelineClipTransitionDirection>{
                  TimelineClipTransitionDirection::left, TimelineClipTransitionDirection::right,
                  TimelineClipTransitionDirection::up, TimelineClipTransitionDirection::down}));
    EXPECT_EQ(allCases<TimelineBoundaryTransitionEdge>(),
              (std::vector<TimelineBoundaryTransitionEdge>{TimelineBoundaryTransitionEdge::intro,
                                                           TimelineBoundaryTransitionEdge::outro}));
}

// The word "glitch" is accepted only while a transition is decoded. It becomes dissolve and is
// written back as "dissolve", so it does not survive a round trip, and the plain raw value lookup
// does not know it.
TEST(TimelineClipTransitionKind, GlitchIsADissolveOnlyWhenRead) {
    JSON j = transitionJSON();
    j["kind"] = "glitch";
    TimelineClipTransition t = decodeJSON<TimelineClipTransition>(j);
    EXPECT_EQ(t.kind, TimelineClipTransitionKind::dissolve);
    EXPECT_EQ(encodeJSON(t)["kind"], "dissolve");
    EXPECT_FALSE(enumFromRawValue<TimelineClipTransitionKind>("glitch"));

    struct Row {
        JSON kind;
        DecodingError::Kind error;
        const char* description;  // nullptr: not checked
    };
    // Matching is exact, including case, so "Glitch" does not get the treatment of "glitch". Wrong
    // type and null are told apart from an unknown word, and all of them are reported at the kind
    // key.
    const Row rows[] = {
        {"Glitch", DecodingError::Kind::dataCorrupted,
         "Unsupported clip transition kind 'Glitch'."},
        {"fade", DecodingError::Kind::dataCorrupted, "Unsupported clip transition kind 'fade'."},
        {"dipcolor", DecodingError::Kind::dataCorrupted,
         "Unsupported clip transition kind 'dipcolor'."},
        {3, DecodingError::Kind::typeMismatch, nullptr},
        {nullptr, DecodingError::Kind::valueNotFound, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind.dump());
        JSON bad = transitionJSON();
        bad["kind"] = r.kind;
        DecodingError e = decodingErrorOf([&] { decodeJSON<TimelineClipTransition>(bad); });
        EXPECT_EQ(e.kind, r.error) << e.what();
        EXPECT_EQ(codingPathText(e.codingPath), "kind");
        if (r.description) {
            EXPECT_EQ(e.debugDescription, r.description);
        }
    }
}

TEST(TimelineClipTransition, SoundDefaultsAndRoundTrip) {
    TimelineClipTransition t = decodeJSON<TimelineClipTransition>(transitionJSON());
    EXPECT_EQ(t.leadingClipID.uuidString(), leadID);
    EXPECT_EQ(t.trailingClipID.uuidString(), trailID);
    EXPECT_EQ(t.kind, TimelineClipTransitionKind::dipColor);
    EXPECT_EQ(t.easing, TimelineAnnotationEasing::easeInOut);
    EXPECT_EQ(t.color, (TimelineRGBAColor{0, 0, 0, 1}));
    EXPECT_TRUE(t.soundEnabled);
    EXPECT_FALSE(t.soundID);
    EXPECT_EQ(t.soundVolume, 1);

    // The encoder writes the defaulted soundEnabled and soundVolume but omits the empty soundID,
    // and the result still decodes to an equal value.
    JSON written = encodeJSON(t);
    EXPECT_EQ(written["soundEnabled"], true);
    EXPECT_EQ(written["soundVolume"], 1.0);
    EXPECT_FALSE(written.contains("soundID"));
    EXPECT_EQ(decodeJSON<TimelineClipTransition>(written), t);

    // Every sound value here differs from its default, so a decoder that ignored one of the keys
    // would be caught.
    JSON quiet = transitionJSON();
    quiet["soundEnabled"] = false;
    quiet["soundID"] = "whoosh-soft";
    quiet["soundVolume"] = 0.25;
    TimelineClipTransition q = decodeJSON<TimelineClipTransition>(quiet);
    EXPECT_FALSE(q.soundEnabled);
    EXPECT_EQ(q.soundID, "whoosh-soft");
    EXPECT_EQ(q.soundVolume, 0.25);
    EXPECT_EQ(decodeJSON<TimelineClipTransition>(encodeJSON(q)), q);
    // The two transitions differ only in their sound fields, so sound has to count in both
    // equality and the hash.
    EXPECT_NE(q, t);
    EXPECT_NE(hashValue(q), hashValue(t));
}

TEST(TimelineClipTransition, RequiredFieldsAndStrictEnumerations) {
    struct Row {
        const char* key;
        JSON value;  // null: remove the key
        DecodingError::Kind kind;
    };
    // The colour row shows that alpha has no default: leaving out "a" fails the whole transition.
    // Easing and direction must match their words exactly, so "ease" and "Left" are refused.
    const Row rows[] = {
        {"easing", nullptr, DecodingError::Kind::keyNotFound},
        {"easing", "ease", DecodingError::Kind::dataCorrupted},
        {"direction", "Left", DecodingError::Kind::dataCorrupted},
        {"color", JSON{{"r", 0}, {"g", 0}, {"b", 0}}, DecodingError::Kind::keyNotFound},
        {"leadingClipID", nullptr, DecodingError::Kind::keyNotFound},
        {"intensity", true, DecodingError::Kind::typeMismatch},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        JSON j = transitionJSON();
        if (r.value.is_null())
            j.erase(r.key);
        else
            j[r.key] = r.value;
        DecodingError e = decodingErrorOf([&] { decodeJSON<TimelineClipTransition>(j); });
        EXPECT_EQ(e.kind, r.kind) << e.what();
    }
    // Only type and presence are checked for numbers. A duration of -1 and an intensity of 3
    // decode unchanged.
    JSON up = transitionJSON();
    up["direction"] = "up";
    up["duration"] = -1;  // not repaired
    up["intensity"] = 3;
    TimelineClipTransition t = decodeJSON<TimelineClipTransition>(up);
    EXPECT_EQ(t.direction, TimelineClipTransitionDirection::up);
    EXPECT_EQ(t.duration, -1);
    EXPECT_EQ(t.intensity, 3);
}

TEST(TimelineBoundaryTransition, JSONFormAndIdentity) {
    TimelineBoundaryTransition b = decodeJSON<TimelineBoundaryTransition>(boundaryJSON());
    EXPECT_EQ(b.edge, TimelineBoundaryTransitionEdge::outro);
    EXPECT_EQ(b.id(), TimelineBoundaryTransitionEdge::outro);
    EXPECT_EQ(b.kind, TimelineClipTransitionKind::zoomWhoosh);
    EXPECT_EQ(b.duration, 1.25);
    EXPECT_EQ(b.easing, TimelineAnnotationEasing::easeOut);
    EXPECT_EQ(b.direction, TimelineClipTransitionDirection::down);
    EXPECT_EQ(b.intensity, 0.5);
    // Nothing is added on the way out, unlike a clip transition, which gains its sound defaults
    // when written.
    EXPECT_EQ(encodeJSON(b), JSON::parse(boundaryJSON().dump()));

    // A boundary transition has no sound fields. The key is ignored on reading, so the value
    // equals b, and it is not written back.
    JSON withSound = boundaryJSON();
    withSound["soundEnabled"] = false;
    EXPECT_EQ(decodeJSON<TimelineBoundaryTransition>(withSound), b);
    EXPECT_FALSE(encodeJSON(b).contains("soundEnabled"));

    JSON noIntensity = boundaryJSON();
    noIntensity.erase("intensity");
    EXPECT_EQ(decodingErrorOf([&] { decodeJSON<TimelineBoundaryTransition>(noIntensity); }).kind,
              DecodingError::Kind::keyNotFound);
    JSON middle = boundaryJSON();
    middle["edge"] = "middle";
    DecodingError e = decodingErrorOf([&] { decodeJSON<TimelineBoundaryTransition>(middle); });
    EXPECT_EQ(e.kind, DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(codingPathText(e.codingPath), "edge");

    // Only the edge changes, which is enough to alter equality, id() and the hash.
    TimelineBoundaryTransition intro = b;
    intro.edge = TimelineBoundaryTransitionEdge::intro;
    EXPECT_NE(intro, b);
    EXPECT_NE(intro.id(), b.id());
    EXPECT_NE(hashValue(intro), hashValue(b));
}

}  // namespace
}  // namespace vexelo
