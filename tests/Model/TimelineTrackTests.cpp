/*
 * Checks the JSON form of a timeline track, the raw words of its kinds, and which fields count in
 * equality and hashing for tracks and for TimelineVuzTake. The JSON tests decode text, mostly
 * built by one helper, and compare either the resulting track or the kind of error thrown. The
 * equality tests copy a base value, change one field per copy and expect both the value and its
 * hash to differ.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TimelineTrack.h"

namespace vexelo {
namespace {

// Pastes kind and extra in without escaping, so both must already be valid JSON text. The extra
// members are passed without a leading comma, which is added only when there are any: passing
// "extra":1 ends the object in "isVisible":true,"extra":1}. An empty extra adds no comma, since a
// trailing one would not parse.
std::string track(const std::string& kind, const std::string& extra = "") {
    return R"({"id":"microphone","kind":")" + kind +
           R"(","hasContent":true,"editable":false,"isVisible":true)" + (extra.empty() ? "" : ",") +
           extra + "}";
}

TEST(TimelineTrack, ReadsAndWritesItsKeys) {
    auto t = decodeJSONText<TimelineTrack>(track("audio", R"("extra":1)"));
    // The initializers are positional. The first nullopt is source and the last is
    // mediaRelativePath.
    EXPECT_EQ(t, (TimelineTrack{"microphone", TimelineTrackKind::audio, std::nullopt, true, false,
                                true, std::nullopt}));
    // The expected text has neither the unknown key nor the two optionals, so the first must be
    // dropped and the others omitted rather than written as null.
    EXPECT_EQ(encodeJSON(t), JSON::parse(track("audio")));

    std::string full =
        track("audio", R"("source":"Microphone","mediaRelativePath":"audio/mic.m4a")");
    auto f = decodeJSONText<TimelineTrack>(full);
    EXPECT_EQ(f.source, "Microphone");
    EXPECT_EQ(f.mediaRelativePath, "audio/mic.m4a");
    EXPECT_EQ(encodeJSON(f), JSON::parse(full));
}

TEST(TimelineTrack, RequiredKeys) {
    struct Case {
        const char* json;
        DecodingError::Kind kind;
    };
    // The flags have no defaults: a missing one fails instead of reading as false. Null and the
    // number 1 fail too, each with its own error kind. The last row shows that an optional key may
    // be absent but must have the right type when it is present.
    const Case cases[] = {
        {R"({"id":"a","kind":"audio","hasContent":true,"editable":true})",
         DecodingError::Kind::keyNotFound},
        {R"({"id":"a","kind":"audio","hasContent":true,"isVisible":true})",
         DecodingError::Kind::keyNotFound},
        {R"({"id":"a","kind":"audio","editable":true,"isVisible":true})",
         DecodingError::Kind::keyNotFound},
        {R"({"kind":"audio","hasContent":true,"editable":true,"isVisible":true})",
         DecodingError::Kind::keyNotFound},
        {R"({"id":"a","kind":"audio","hasContent":true,"editable":true,"isVisible":null})",
         DecodingError::Kind::valueNotFound},
        {R"({"id":"a","kind":"audio","hasContent":1,"editable":true,"isVisible":true})",
         DecodingError::Kind::typeMismatch},
        {R"({"id":"a","kind":"audio","hasContent":true,"editable":true,"isVisible":true,"source":5})",
         DecodingError::Kind::typeMismatch},
    };
    for (const auto& c : cases) {
        try {
            decodeJSONText<TimelineTrack>(c.json);
            // Records the failure and carries on, so one row that wrongly decodes does not hide
            // the rows after it.
            ADD_FAILURE() << "decoded: " << c.json;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, c.kind) << c.json;
        }
    }
}

TEST(TimelineTrackKind, SnakeCaseRawValues) {
    // The words are not always the enumerator names: punch3D is "punch_3d" and webcamLayout is
    // "webcam_layout".
    const std::pair<const char*, TimelineTrackKind> known[] = {
        {"screencast", TimelineTrackKind::screencast},
        {"zoom", TimelineTrackKind::zoom},
        {"punch_3d", TimelineTrackKind::punch3D},
        {"overlays", TimelineTrackKind::overlays},
        {"cursor", TimelineTrackKind::cursor},
        {"keystrokes", TimelineTrackKind::keystrokes},
        {"context", TimelineTrackKind::context},
        {"ide", TimelineTrackKind::ide},
        {"browser", TimelineTrackKind::browser},
        {"agent", TimelineTrackKind::agent},
        {"webcam", TimelineTrackKind::webcam},
        {"webcam_presentation", TimelineTrackKind::webcamPresentation},
        {"webcam_style", TimelineTrackKind::webcamStyle},
        {"webcam_layout", TimelineTrackKind::webcamLayout},
        {"audio", TimelineTrackKind::audio},
        {"subtitles", TimelineTrackKind::subtitles},
        {"redactions", TimelineTrackKind::redactions},
        {"unknown", TimelineTrackKind::unknown},
    };
    for (const auto& [raw, kind] : known) {
        auto t = decodeJSONText<TimelineTrack>(track(raw));
        EXPECT_EQ(t.kind, kind) << raw;
        EXPECT_EQ(encodeJSON(t)["kind"], raw);
        // The direct lookup has to agree with the decoder on every word.
        EXPECT_EQ(enumFromRawValue<TimelineTrackKind>(raw), kind);
    }
    // Enumerator spellings, a different case and the empty string are all refused. Unrecognised
    // text does not fall back to the unknown kind, which is reached only through its own word
    // "unknown".
    for (const char* bad : {"punch3D", "timeline", "Audio", "webcamLayout", ""}) {
        EXPECT_FALSE(enumFromRawValue<TimelineTrackKind>(bad)) << bad;
        try {
            decodeJSONText<TimelineTrack>(track(bad));
            ADD_FAILURE() << "decoded kind " << bad;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, DecodingError::Kind::dataCorrupted) << bad;
            EXPECT_EQ(codingPathText(e.codingPath), "kind");
        }
    }
}

TEST(TimelineTrack, EveryFieldCounts) {
    // Both optionals are filled, so that resetting source below is a real change.
    TimelineTrack base{"t", TimelineTrackKind::webcam, "Camera", true, true, true, "cam.mov"};
    // Works on a fresh copy of base each time, so changes do not pile up and each variant differs
    // in one field.
    auto changed = [&](auto change) {
        TimelineTrack t = base;
        change(t);
        return t;
    };
    const TimelineTrack variants[] = {
        changed([](auto& t) { t.id = "u"; }),
        changed([](auto& t) { t.kind = TimelineTrackKind::audio; }),
        changed([](auto& t) { t.source.reset(); }),
        changed([](auto& t) { t.hasContent = false; }),
        changed([](auto& t) { t.editable = false; }),
        changed([](auto& t) { t.isVisible = false; }),
        changed([](auto& t) { t.mediaRelativePath = "other.mov"; }),
    };
    for (const auto& v : variants) {
        EXPECT_NE(v, base);
        EXPECT_NE(hashValue(v), hashValue(base));
    }
}

TEST(TimelineVuzTake, EveryFieldCounts) {
    // No number here is 0, which lets the variants use 0 as a change: sourceStart goes from 0.25
    // to 0 and latencyOffset from -0.05 to 0.
    TimelineVuzTake base{"vuz/take-1.mov", 10, 4, true, 0.25, -0.05};
    auto changed = [&](auto change) {
        TimelineVuzTake t = base;
        change(t);
        return t;
    };
    const TimelineVuzTake variants[] = {
        changed([](auto& t) { t.mediaRelativePath = "vuz/take-2.mov"; }),
        changed([](auto& t) { t.start = 11; }),
        changed([](auto& t) { t.duration = 5; }),
        changed([](auto& t) { t.includesWebcam = false; }),
        changed([](auto& t) { t.sourceStart = 0; }),
        changed([](auto& t) { t.latencyOffset = 0; }),
    };
    for (const auto& v : variants) {
        EXPECT_NE(v, base);
        EXPECT_NE(hashValue(v), hashValue(base));
    }
    // An untouched copy must hash like the original. Without this, a hash that varied from object
    // to object would pass the checks above.
    EXPECT_EQ(hashValue(changed([](auto&) {})), hashValue(base));
}

}  // namespace
}  // namespace vexelo
