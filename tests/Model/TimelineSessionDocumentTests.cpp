/*
 * Follows a saved timeline session from JSON text to a finished project. The first tests cover
 * decoding and encoding the document, including a text decoder that must agree with decoding the
 * whole tree. The next ones apply a document to a project such as the import rebuilds, where a
 * missing key and an empty list mean different things. The last group goes through a package
 * directory on disk, where loading reads the file if there is one, applies it and then normalises
 * the project. Most tests start from the minimal document or the rebuilt project below and change
 * a few values.
 */
#include <gtest/gtest.h>

#include "../Support/ProjectPrinting.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineSessionDocument.h"

namespace vexelo {
namespace timeline_session_document_tests {

namespace fs = std::filesystem;

// Holds the required keys and nothing else. Tests add, replace or erase one key of a fresh copy,
// so a failure can be traced to that key.
JSON minimalDocument() {
    return JSON{{"inPoint", 1.5},
                {"outPoint", 9},
                {"playhead", 2},
                {"zoomKeyframes", JSON::array()},
                {"hiddenTrackIDs", JSON::array()}};
}

// Varies the id, kind and visibility; the optional members stay unset and the other two flags stay
// on.
TimelineTrack track(std::string id, TimelineTrackKind kind, bool visible = true) {
    return {std::move(id), kind, std::nullopt, true, true, visible, std::nullopt};
}

// Uses the same range for both pairs of times. The id is random, so two calls with equal arguments
// still give unequal clips; keep the returned value when comparing later.
TimelineTrackClip clip(std::string trackID, double start, double end) {
    return {Uuid::random(), std::move(trackID), start, end, start, end};
}

// The first date is fixed and the second is the caller's, which lets a test decide the sort order
// of its presets.
TimelineAnnotationPreset titleCardPreset(double updatedAt) {
    return {Uuid::random(),
            "Preset",
            TimelineAnnotationPresetScope::project,
            {TimelineTitleCardPresetStyle{.fontFamily = "Futura", .fontSize = 40}},
            Date{1},
            Date{updatedAt}};
}

// Keys that are absent leave their members unset, and unset members are not written, so encoding
// gives back the same five keys.
TEST(TimelineSessionDocument, OnlyTheFiveRequiredKeysAreNeeded) {
    const auto d = decodeJSON<TimelineSessionDocument>(minimalDocument());
    TimelineSessionDocument expected;
    expected.inPoint = 1.5;
    expected.outPoint = 9;
    expected.playhead = 2;
    EXPECT_EQ(d, expected);
    // Tests presence, not value: an empty list or a false flag would also count as set here.
    // Applying a document depends on that difference.
    EXPECT_FALSE(d.projectDuration || d.trackClips || d.zoomSegments || d.annotations ||
                 d.overlaysVisible || d.rippleOnSpeedChange);
    EXPECT_EQ(encodeJSON(d), minimalDocument());
}

// One bad value rejects the whole document, even in an optional key or deep inside a list. Nothing
// is dropped or replaced by a default.
TEST(TimelineSessionDocument, RejectsWholeDocuments) {
    struct Row {
        const char* name;
        JSON document;
        DecodingError::Kind kind;
        // Dotted coding path of the failure, with list positions as "Index n"; empty stands for
        // the document itself.
        const char* path;
    };
    using K = DecodingError::Kind;
    auto with = [](const char* key, JSON value) {
        JSON d = minimalDocument();
        d[key] = std::move(value);
        return d;
    };
    auto without = [](const char* key) {
        JSON d = minimalDocument();
        d.erase(key);
        return d;
    };
    // A missing required key is reported at the document, a null one at its own key. Values are
    // not converted: the text "2" is no number, and neither is true.
    const Row rows[] = {
        {"not an object", JSON::array(), K::typeMismatch, ""},
        {"no zoom keyframes", without("zoomKeyframes"), K::keyNotFound, ""},
        {"null hidden tracks", with("hiddenTrackIDs", nullptr), K::valueNotFound, "hiddenTrackIDs"},
        {"playhead as text", with("playhead", "2"), K::typeMismatch, "playhead"},
        {"hidden id as number", with("hiddenTrackIDs", JSON::array({3})), K::typeMismatch,
         "hiddenTrackIDs.Index 0"},
        {"optional of wrong type", with("masterVolume", true), K::typeMismatch, "masterVolume"},
        {"deep wrong type",
         with("trackClips", JSON::array({JSON{{"id", Uuid::random().uuidString()},
                                              {"trackID", "screencast"},
                                              {"start", "0"}}})),
         K::typeMismatch, "trackClips.Index 0.start"},
        {"unknown aspect preset", with("outputAspectPreset", "ratio5x4"), K::dataCorrupted,
         "outputAspectPreset"},
    };
    for (const Row& row : rows) {
        try {
            decodeJSON<TimelineSessionDocument>(row.document);
            ADD_FAILURE() << row.name << ": decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, row.kind) << row.name << ": " << e.what();
            EXPECT_EQ(codingPathText(e.codingPath), row.path) << row.name;
        }
    }
}

// A null optional key reads like an absent one, and unknown keys are ignored. The old key
// visualAssetsVisible serves as a fallback for overlaysVisible.
TEST(TimelineSessionDocument, OptionalKeysNullsUnknownKeysAndTheLegacyOverlaysKey) {
    JSON j = minimalDocument();
    j["masterVolume"] = nullptr;
    j["version"] = 3;
    j["visualAssetsVisible"] = false;
    auto d = decodeJSON<TimelineSessionDocument>(j);
    EXPECT_FALSE(d.masterVolume);
    // Comparing the optional with false requires it to be present, so this fails if the old key
    // was ignored and the member left unset.
    EXPECT_EQ(d.overlaysVisible, false);

    // When both keys carry a value, the current name wins.
    j["overlaysVisible"] = true;
    EXPECT_EQ(decodeJSON<TimelineSessionDocument>(j).overlaysVisible, true);
    // A null under the current name counts as absent, so the old key's false comes through again.
    j["overlaysVisible"] = nullptr;
    EXPECT_EQ(decodeJSON<TimelineSessionDocument>(j).overlaysVisible, false);

    // Written under its own name only; the old name never.
    d.overlaysVisible = true;
    const JSON out = encodeJSON(d);
    EXPECT_EQ(out["overlaysVisible"], true);
    EXPECT_FALSE(out.contains("visualAssetsVisible"));
    EXPECT_FALSE(out.contains("version"));
}

// Decoding the text lane by lane must give what decoding its whole tree gives: the same
// document, or the same failure at the same place.
TEST(TimelineSessionDocument, DecodingTextGivesWhatTheWholeTreeGives) {
    // Fills several lanes with more than the minimum, so that the decoders have real elements to
    // read. The ids are random, hence the expected text is produced from this object and not
    // written out.
    TimelineSessionDocument rich = decodeJSON<TimelineSessionDocument>(minimalDocument());
    rich.customTracks = {track("extra", TimelineTrackKind::audio)};
    rich.trackClips = {clip("screencast", 0, 10), clip("screencast", 10, 30)};
    rich.zoomSegments = {
        TimelineZoomSegment{.id = Uuid::random(), .start = 3, .end = 6, .source = "manual"}};
    rich.zoomKeyframes = {TimelineZoomKeyframe{}, TimelineZoomKeyframe{}};
    rich.hiddenTrackIDs = {"extra"};
    TimelineAnnotation note;
    note.id = Uuid::random();
    note.startTime = 1;
    note.endTime = 2;
    rich.annotations = {note};
    rich.transcriptWords = {TimelineTranscriptWord{Uuid::random(), 0, 0.4, "hello"},
                            TimelineTranscriptWord{Uuid::random(), 0.5, 0.9, "world"}};
    // Present but empty, which has to survive the round trip without turning into an absent list.
    rich.chapters = std::vector<TimelineChapter>{};
    rich.masterVolume = 0.8;
    const JSON tree = encodeJSON(rich);

    // Starts from the rich tree each time and returns indented text, so the rows also cover input
    // with line breaks.
    auto with = [&](const char* key, JSON value) {
        JSON d = tree;
        d[key] = std::move(value);
        return d.dump(2);
    };
    JSON badClip = tree;
    // Breaks the second clip, so the reported path has to carry index 1 and not just the name of
    // the lane.
    badClip["trackClips"][1]["start"] = "10";
    JSON noKeyframes = tree;
    noKeyframes.erase("zoomKeyframes");
    std::string twice = tree.dump();
    // Inserted just before the closing brace, which repeats two keys in one object. The later
    // value wins: trackClips goes from two clips to none, and annotations becomes null.
    twice.insert(twice.size() - 1, R"(,"trackClips":[],"annotations":null)");
    const std::string full = tree.dump(2);
    const std::pair<const char*, std::string> rows[] = {
        {"every lane", full},
        {"a lane given twice keeps the last", twice},
        {"a null lane", with("transcriptWords", nullptr)},
        {"a lane that is no list", with("annotations", 5)},
        {"a required list that is no list", with("zoomKeyframes", "none")},
        {"a bad element", badClip.dump()},
        {"a missing required list", noKeyframes.dump()},
        {"cut short", full.substr(0, full.size() / 2)},
        {"not an object", "[1, 2]"},
    };
    for (const auto& [name, text] : rows) {
        // A decoder that throws leaves its optional empty. Comparing the optionals therefore also
        // checks that both decoders succeeded or both failed.
        std::optional<TimelineSessionDocument> whole, streamed;
        std::string wholeError, streamedError;
        try {
            whole = decodeJSONText<TimelineSessionDocument>(text);
        } catch (const DecodingError& e) {
            // Kind, path and message are joined into one string, so a single comparison covers all
            // three; it stays empty on success.
            wholeError =
                std::to_string(int(e.kind)) + " " + codingPathText(e.codingPath) + " " + e.what();
        }
        try {
            streamed = TimelineSessionDocument::decode(text);
        } catch (const DecodingError& e) {
            streamedError =
                std::to_string(int(e.kind)) + " " + codingPathText(e.codingPath) + " " + e.what();
        }
        EXPECT_EQ(streamed, whole) << name;
        EXPECT_EQ(streamedError, wholeError) << name;
    }
    // The loop shows that the two decoders agree, not that they are right, so the full text is
    // also compared with the document it came from.
    EXPECT_EQ(TimelineSessionDocument::decode(full), rich);
    // The repeated lane must replace the earlier one: an empty list that is present, neither the
    // two first clips nor an unset member.
    EXPECT_EQ(TimelineSessionDocument::decode(twice).trackClips, std::vector<TimelineTrackClip>{});
}

// What the recording import rebuilt: tracks, clips, an automatic zoom, derived highlights.
TimelineProject rebuiltProject() {
    TimelineProject p;
    p.duration = p.sourceDuration = p.outPoint = 30;
    // The microphone starts hidden, so a test can tell whether applying a document shows it again.
    p.tracks = {track("screencast", TimelineTrackKind::screencast),
                track("overlays", TimelineTrackKind::overlays),
                track("microphone", TimelineTrackKind::audio, false)};
    p.trackClips = {clip("screencast", 0, 30)};
    p.zoomSegments = {
        TimelineZoomSegment{.id = Uuid::random(), .start = 3, .end = 6, .source = "auto"}};
    TimelineAnnotation highlight;
    highlight.id = Uuid::random();
    highlight.kind = {SpotlightStyle::defaultValue()};
    highlight.startTime = 4;
    highlight.endTime = 6;
    highlight.generationProvenance = TimelineAnnotationGenerationProvenance{1, "scroll:1", false};
    p.annotations = {highlight};
    // Set so that a document without a transition can be seen to clear it.
    p.introTransition = TimelineBoundaryTransition{};
    return p;
}

// Custom tracks are merged by id: the three rebuilt tracks plus one new id give four, because the
// second custom track reuses "microphone". Visibility then follows the hidden list, not the flag a
// track had before.
TEST(TimelineSessionDocument, ApplyingTracks) {
    TimelineProject p = rebuiltProject();
    auto d = decodeJSON<TimelineSessionDocument>(minimalDocument());
    // One of these ids exists only among the custom tracks, so the hidden list has to reach tracks
    // added by the document too.
    d.hiddenTrackIDs = {"screencast", "vuz_audio"};
    TimelineTrack vuz = track("vuz_audio", TimelineTrackKind::audio);
    // Differs from the rebuilt microphone in kind and source, which makes it visible whose data is
    // kept.
    TimelineTrack clash = track("microphone", TimelineTrackKind::unknown);
    clash.source = "saved copy";
    d.customTracks = {vuz, clash};
    // The overlays track is not in the hidden list, so this flag alone has to hide it.
    d.overlaysVisible = false;
    applyTimelineSessionDocument(d, p);

    ASSERT_EQ(p.tracks.size(), 4u);
    EXPECT_FALSE(p.tracks[0].isVisible);  // listed
    EXPECT_FALSE(p.tracks[1].isVisible);  // the legacy flag wins for the overlays track
    EXPECT_TRUE(p.tracks[2].isVisible);   // not listed: shown
    // An existing id keeps the rebuilt track's own data.
    EXPECT_EQ(p.tracks[2].kind, TimelineTrackKind::audio);
    EXPECT_FALSE(p.tracks[2].source);
    EXPECT_EQ(p.tracks[3].id, "vuz_audio");
    // The custom track was created visible; the hidden list overrides that.
    EXPECT_FALSE(p.tracks[3].isVisible);
}

// Contrasts lanes missing from the document with lanes saved as empty, starting from the same
// rebuilt project each time.
TEST(TimelineSessionDocument, ApplyingLanesTheImportRebuilds) {
    const TimelineProject rebuilt = rebuiltProject();

    // Missing keys keep what the import built, except the boundary transitions.
    TimelineProject kept = rebuilt;
    applyTimelineSessionDocument(decodeJSON<TimelineSessionDocument>(minimalDocument()), kept);
    EXPECT_EQ(kept.trackClips, rebuilt.trackClips);
    EXPECT_EQ(kept.zoomSegments, rebuilt.zoomSegments);
    EXPECT_EQ(kept.annotations, rebuilt.annotations);
    // The boundary transitions have no such fallback: a missing key removes the one the import
    // built.
    EXPECT_FALSE(kept.introTransition);
    EXPECT_EQ(kept.inPoint, 1.5);
    // Without projectDuration the rebuilt length of 30 stays, although outPoint is now 9.
    EXPECT_EQ(kept.duration, 30);

    // Lanes the user emptied stay empty.
    JSON j = minimalDocument();
    j["trackClips"] = JSON::array();
    j["zoomSegments"] = JSON::array();
    j["annotations"] = JSON::array();
    j["projectDuration"] = 12;
    TimelineProject emptied = rebuilt;
    applyTimelineSessionDocument(decodeJSON<TimelineSessionDocument>(j), emptied);
    EXPECT_TRUE(emptied.trackClips.empty());
    EXPECT_TRUE(emptied.zoomSegments.empty());
    EXPECT_TRUE(emptied.annotations.empty());
    EXPECT_EQ(emptied.duration, 12);
    // The saved length replaces duration alone; the length of the source stays at 30.
    EXPECT_EQ(emptied.sourceDuration, 30);
}

// Presets come out with the latest update first, and a default is kept only if its id names an
// existing preset of the matching kind.
TEST(TimelineSessionDocument, ApplyingPresetsSortsThemAndPrunesDefaults) {
    TimelineProject p = rebuiltProject();
    auto d = decodeJSON<TimelineSessionDocument>(minimalDocument());
    // Handed over oldest first, so the result is right only if applying really sorts: 20 must come
    // before 10.
    const auto older = titleCardPreset(10), newer = titleCardPreset(20);
    d.annotationPresets = {older, newer};
    TimelineAnnotationDefaultPresets defaults;
    defaults.titleCardPresetID = older.id;        // a title card preset: kept
    defaults.calloutPresetID = newer.id;          // a title card preset named for callouts: cleared
    defaults.spotlightPresetID = Uuid::random();  // no such preset: cleared
    d.annotationDefaultPresets = defaults;
    applyTimelineSessionDocument(d, p);
    ASSERT_EQ(p.annotationPresets.size(), 2u);
    EXPECT_EQ(p.annotationPresets[0].id, newer.id);
    EXPECT_EQ(p.annotationPresets[0].scope, TimelineAnnotationPresetScope::project);
    // All the other defaults stay unset, so the comparison also catches a stale id that was left
    // in.
    TimelineAnnotationDefaultPresets expected;
    expected.titleCardPresetID = older.id;
    EXPECT_EQ(p.annotationDefaultPresets, expected);
}

// Applying a document neither rewrites nor rejects media paths, even one that climbs out of the
// package or is absolute. The check belongs to the moment a path is resolved.
TEST(TimelineSessionDocument, PathsAreKeptAsRead) {
    JSON j = minimalDocument();
    TimelineTrackClip c = clip("vuz_audio", 0, 2);
    c.mediaRelativePath = "../../elsewhere/take.m4a";
    j["trackClips"] = JSON::array({encodeJSON(c)});
    TimelineTrack t = track("vuz_audio", TimelineTrackKind::audio);
    t.mediaRelativePath = "/absolute/take.m4a";
    j["customTracks"] = JSON::array({encodeJSON(t)});
    TimelineProject p = rebuiltProject();
    applyTimelineSessionDocument(decodeJSON<TimelineSessionDocument>(j), p);
    // The saved list replaces the rebuilt one, so clip 0 is the document's. A custom track with a
    // new id is appended, hence back() below.
    EXPECT_EQ(p.trackClips[0].mediaRelativePath, "../../elsewhere/take.m4a");
    EXPECT_EQ(p.tracks.back().mediaRelativePath, "/absolute/take.m4a");
    // Opening them goes through the package check.
    EXPECT_THROW(resolvePackagePath("/tmp/Demo.vexelo", *p.trackClips[0].mediaRelativePath),
                 PackagePathError);
}

// Gives each test its own package directory and a rebuilt project that points to it.
class TimelineSessionLoading : public ::testing::Test {
protected:
    void SetUp() override {
        package = fs::temp_directory_path() / ("vexelo-session-" + Uuid::random().uuidString());
        fs::create_directories(package);
        rebuilt = rebuiltProject();
        // loadTimelineSession is handed the project and no path, so this is what leads it to the
        // session file.
        rebuilt.packageURL = package;
    }
    // Removes the whole tree, including the directory that one test puts in place of the session
    // file.
    void TearDown() override { fs::remove_all(package); }

    fs::path package;
    TimelineProject rebuilt;
};

// A missing session file is no error: reading gives an empty result and loading falls back to the
// rebuilt project.
TEST_F(TimelineSessionLoading, WithoutAFileTheRebuiltProjectIsOnlyNormalised) {
    EXPECT_FALSE(readTimelineSessionDocument(package));
    EXPECT_EQ(loadTimelineSession(rebuilt, nullptr), rebuilt.normalized(nullptr));
}

TEST_F(TimelineSessionLoading, AppliesTheFileAndNormalises) {
    JSON j = minimalDocument();
    j["playhead"] = 99;  // brought into range by the normalisation
    j["masterVolume"] = 0.5;
    writeFileAtomically(timelineSessionFilePath(package), j.dump());
    const TimelineProject loaded = loadTimelineSession(rebuilt, nullptr);
    EXPECT_EQ(loaded.masterVolume, 0.5);
    EXPECT_EQ(loaded.inPoint, 1.5);
    // Limited by the document's outPoint of 9, not by the project's duration of 30, so the
    // document must be applied before normalising.
    EXPECT_EQ(loaded.playhead, 9);
    // Normalising the loaded project once more changes nothing.
    EXPECT_EQ(loaded, loaded.normalized(nullptr));
}

// A file that exists but cannot be used must stop the load with an exception, never fall back to
// the rebuilt project as a missing file does. The cases are text cut short, valid JSON without the
// other required keys, and a path that cannot be read as a file.
TEST_F(TimelineSessionLoading, BrokenFilesFailTheOpen) {
    writeFileAtomically(timelineSessionFilePath(package), "{\"inPoint\": 1, ");
    EXPECT_THROW(loadTimelineSession(rebuilt, nullptr), DecodingError);
    writeFileAtomically(timelineSessionFilePath(package), "{\"inPoint\": 1}");
    EXPECT_THROW(loadTimelineSession(rebuilt, nullptr), DecodingError);
    // The file has to go first, because a directory cannot be created where a file of that name
    // exists. Reading then fails before decoding starts, hence FileError and not DecodingError.
    fs::remove(timelineSessionFilePath(package));
    fs::create_directory(timelineSessionFilePath(package));
    EXPECT_THROW(loadTimelineSession(rebuilt, nullptr), FileError);
}

}  // namespace timeline_session_document_tests
}  // namespace vexelo
