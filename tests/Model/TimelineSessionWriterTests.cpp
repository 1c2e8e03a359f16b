/*
 * Checks that a timeline project survives being saved to its package's session file and loaded
 * back, and that competing saves cannot overwrite one another. Two sample projects feed the tests:
 * a rebuilt one, as made from the recording alone, and an edited copy of it that moves its fields
 * off their left-out values. Saving normalises the project, turns it into a session document and
 * prints that as JSON, while loading lays the file over the rebuilt project. The fixture therefore
 * keeps one rebuilt project for both directions, because its ids are random. Later tests pass file
 * versions from save to save to detect another writer.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <set>

#include "../Support/ProjectPrinting.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/TimelineSessionWriter.h"

namespace vexelo {
namespace timeline_session_writer_tests {
namespace {

namespace fs = std::filesystem;
using Kind = TimelineTrackKind;

// An empty mediaPath string is not the same as no path: HiddenAndCustomTracks passes "" and
// expects that track to count as custom, so the optional must be handed on as given.
TimelineTrack track(std::string id, Kind kind, bool visible = true,
                    std::optional<std::string> mediaPath = std::nullopt) {
    return {std::move(id), kind, std::nullopt, true, true, visible, std::move(mediaPath)};
}

// The source range starts equal to the timeline range, so clip("screencast", 30, 60) shows seconds
// 30 to 60 of its source at 30 to 60. The id is random, so two calls with the same arguments do
// not compare equal.
TimelineTrackClip clip(std::string trackID, double start, double end) {
    return {Uuid::random(), std::move(trackID), start, end, start, end};
}

// The time range and the text are the caller's; style, position, fades and zOrder are fixed, so
// cards made here differ from one another just in range, text and random id.
TimelineAnnotation titleCard(double start, double end, const std::string& text) {
    TimelineAnnotation a;
    a.id = Uuid::random();
    a.kind = {TitleCardStyle{.text = text, .fontFamily = "Futura", .fontSize = 48}};
    a.startTime = start;
    a.endTime = end;
    a.position = {0.5, 0.2, TimelineAnnotationAnchor::top};
    a.entranceAnimation = a.exitAnimation = TimelineAnnotationAnimation::defaultFade();
    a.zOrder = 3;
    return a;
}

// The region matches the one of the redaction detection in editedProject, so a detection and its
// samples describe the same spot.
TimelineRedactionSample redactionSample(double t) {
    return {t, {0.2, 0.3, 0.1, 0.05}, 0.9, TimelineRedactionSampleSource::tracked};
}

// What opening the package rebuilds from the recording alone.
TimelineProject rebuiltProject(const fs::path& package) {
    // Ids are random, so a second call gives a project that is not equal to the first. A test must
    // edit, save and load against one and the same result.
    TimelineRecordingImportValues r;
    r.packageURL = package;
    r.mediaURL = package / "assets" / "recording.mov";
    r.duration = 60;
    r.pixelSize = CanvasSize{1920, 1080};
    // The relative path names the same file as mediaURL, and the duration equals that of the
    // recording. Just the paths are set up; no movie file is written to the package.
    r.mediaLibrary = {TimelineMediaItem{.id = Uuid::random(),
                                        .relativePath = "assets/recording.mov",
                                        .kind = TimelineMediaItemKind::primary,
                                        .displayName = "Recording",
                                        .duration = 60,
                                        .importedAt = Date{1000}}};
    r.tracks = {track("screencast", Kind::screencast), track("overlays", Kind::overlays),
                track("microphone", Kind::audio)};
    r.trackClips = {clip("screencast", 0, 60)};
    r.zoomKeyframes = {TimelineZoomKeyframe{
        .id = Uuid::random(), .t = 5, .source = "auto", .region = {0.2, 0.2, 0.5, 0.5}}};
    r.zoomSegments = {TimelineZoomSegment{.id = Uuid::random(),
                                          .start = 5,
                                          .end = 9,
                                          .source = "auto",
                                          .region = {0.2, 0.2, 0.5, 0.5}}};
    r.cursorSamples = {TimelineCursorSample{.t = 1, .x = 0.5, .y = 0.5}};
    // A generated highlight gives the rebuilt project a non-empty annotation list.
    // EmptiedRebuiltLanesStayEmpty needs that to tell a list the user emptied from one the file
    // does not mention.
    TimelineAnnotation highlight;
    highlight.id = Uuid::random();
    highlight.kind = {SpotlightStyle::defaultValue()};
    highlight.startTime = 12;
    highlight.endTime = 14;
    highlight.generationProvenance = TimelineAnnotationGenerationProvenance{1, "scroll:12", false};
    r.derivedAnnotations = {highlight};
    r.defaultMusicStyleID = "lofi";
    return makeNewRecordingProject(r);
}

// The rebuilt project after the user and agents changed every field the document carries.
TimelineProject editedProject(const TimelineProject& rebuilt) {
    // Starting from a copy keeps what the document does not carry, such as the cursor samples,
    // equal to the rebuilt project. Without that, the loaded project could not compare equal.
    TimelineProject p = rebuilt;
    // The values are picked to survive normalisation: the playhead at 10 lies between the in point
    // 2 and the out point 50. A playhead past the out point would be pulled back to it, as
    // SavesTheNormalisedProject shows.
    p.duration = 62;
    p.inPoint = 2;
    p.outPoint = 50;
    p.playhead = 10;
    p.masterVolume = 0.8;
    p.audioSettings.noiseReductionEnabled = true;
    p.trackAudioSettings["microphone"] = TimelineAudioSettings::defaultValue();
    p.trackAudioSettings["microphone"].eqEnabled = true;
    p.mediaLibrary.push_back(TimelineMediaItem{.id = Uuid::random(),
                                               .relativePath = "assets/media/extra.mov",
                                               .kind = TimelineMediaItemKind::imported,
                                               .displayName = "Extra",
                                               .duration = 5,
                                               .importedAt = Date{2000}});
    // Index 1 is the overlays track from rebuiltProject, so reordering the tracks there would hide
    // a different one here.
    p.tracks[1].isVisible = false;
    // Two tracks join the three rebuilt ones, which makes the five that the round trip counts.
    // They cover a track known by its id and one with a media path, the latter pointing at the
    // media item added above.
    p.tracks.push_back(track("vuz_audio", Kind::audio));
    p.tracks.push_back(track("imported-1", Kind::audio, false, "assets/media/extra.mov"));
    p.backgroundMusicSelection = {"ambient", std::nullopt, 0.3};
    p.soundEffectsSettings.masterVolume = 0.4;
    p.exportSettings.codec = TimelineExportCodec::hevc;
    p.outputAspectPreset = TimelineOutputAspectPreset::custom;
    p.customOutputAspectWidth = 4;
    p.customOutputAspectHeight = 5;
    p.backgroundSettings.padding = 0.08;
    p.redactionSettings.isEnabled = true;
    p.cursorSettings.cursorScale = 2;
    p.zoomSettings.transitionDuration = 0.8;
    p.sourceVideoHasBakedCursor = false;
    p.cursorVisibilitySegments = {{Uuid::random(), 20, 25, true}};
    p.webcamPipSizeOverride = 0.3;
    p.webcamPipShapeOverride = "circle";
    p.webcamPipCornerRadiusOverride = 12;
    p.webcamPipPositionX = 0.8;
    p.webcamPipPositionY = 0.7;
    p.webcamPipStrokeEnabled = false;
    p.webcamPipStrokeWidth = 0.01;
    p.webcamPipStrokeOpacity = 0.5;
    p.webcamPipStrokeColor = {1, 0, 0, 1};
    p.webcamPipShadowEnabled = false;
    p.webcamPipShadowRadius = 0.02;
    p.webcamPipShadowOpacity = 0.2;
    p.webcamPipShadowOffsetX = 0.01;
    p.webcamPipShadowOffsetY = -0.01;
    p.webcamBackgroundMode = TimelineWebcamBackgroundMode::blurred;
    p.webcamMatteMethod = TimelineWebcamMatteMethod::greenScreen;
    p.greenScreenSettings.strength = 0.6;
    p.webcamColorCorrectionSettings.brightness = 0.1;
    p.webcamCrop.left = 0.1;

    // The two screencast clips meet at 30, where the clip transition below joins them. This
    // assignment has to come before it, since the transition refers to both clips by their random
    // ids.
    p.trackClips = {clip("screencast", 0, 30), clip("screencast", 30, 60), clip("vuz_audio", 4, 8)};
    p.trackClips[1].sourceStart = 30;
    p.trackClips[1].sourceEnd = 60;
    p.clipTransitions = {TimelineClipTransition{.id = Uuid::random(),
                                                .trackID = "screencast",
                                                .leadingClipID = p.trackClips[0].id,
                                                .trailingClipID = p.trackClips[1].id,
                                                .duration = 0.5,
                                                .intensity = 0.5}};
    p.introTransition = TimelineBoundaryTransition{
        .edge = TimelineBoundaryTransitionEdge::intro, .duration = 0.6, .intensity = 0.4};
    p.outroTransition = TimelineBoundaryTransition{
        .edge = TimelineBoundaryTransitionEdge::outro, .duration = 0.7, .intensity = 0.3};
    // Segments are replaced while the keyframes further down are appended to, so the round trip
    // covers a rebuilt list that was overwritten as well as one that was extended.
    p.zoomSegments = {TimelineZoomSegment{.id = Uuid::random(),
                                          .start = 15,
                                          .end = 19,
                                          .source = "manual",
                                          .region = {0.1, 0.1, 0.4, 0.4}}};
    p.punch3DSegments = {TimelinePunch3DSegment{.id = Uuid::random(),
                                                .start = 30,
                                                .end = 33,
                                                .intensity = 0.5,
                                                .entryDuration = 0.3,
                                                .exitDuration = 0.3,
                                                .perspective = 0.4}};
    // Time 16 comes after the rebuilt keyframe at 5, so appending keeps the keyframes in time
    // order. The confidence 0.75 is exact in binary, so it does not change between float and
    // double.
    p.zoomKeyframes.push_back(TimelineZoomKeyframe{.id = Uuid::random(),
                                                   .t = 16,
                                                   .source = "manual",
                                                   .confidence = 0.75f,
                                                   .region = {0.1, 0.1, 0.4, 0.4}});

    p.annotations = {titleCard(3, 6, "Welcome"), titleCard(40, 44, "Thanks")};
    // The preset takes its style from the first annotation, so the annotations must be filled in
    // first. Its id is then used as the default for title cards, which has to name a preset the
    // project holds.
    TimelineAnnotationPreset preset{Uuid::random(),
                                    "Big title",
                                    TimelineAnnotationPresetScope::project,
                                    p.annotations[0].kind.presetKind(),
                                    Date{50},
                                    Date{60}};
    p.annotationPresets = {preset};
    p.annotationDefaultPresets.titleCardPresetID = preset.id;
    // The library item comes before the asset that places it, because the asset refers to it by id
    // through assetID.
    TimelineVisualAssetLibraryItem image{
        Uuid::random(), "logo.png", "assets/images/logo.png", "public.png", 512, 256, Date{70}};
    p.visualAssetLibrary = {image};
    p.visualAssets = {TimelineVisualAsset{.id = Uuid::random(),
                                          .assetID = image.id,
                                          .startTime = 8,
                                          .endTime = 12,
                                          .frame = {0.7, 0.05, 0.25, 0.12},
                                          .zOrder = 1}};
    p.subtitleSegments = {{Uuid::random(), 1, 3, "Hello and welcome"}};
    p.transcriptWords = {{Uuid::random(), 1, 1.4, "Hello"}, {Uuid::random(), 1.4, 1.8, "and"}};
    TimelineAutoEditSuggestion suggestion;
    suggestion.id = Uuid::random();
    suggestion.kind = TimelineAutoEditSuggestionKind::speedUp;
    suggestion.start = 20;
    suggestion.end = 28;
    suggestion.suggestedSpeed = 2;
    suggestion.summary = "Long idle stretch";
    suggestion.reasons = {"no input"};
    suggestion.confidence = 0.8;
    p.autoEditSuggestions = {suggestion};
    p.chapters = {{Uuid::random(), 0, "Intro"}, {Uuid::random(), 30, "Demo"}};
    TimelineRedactionDetection detection;
    detection.id = Uuid::random();
    detection.start = 5;
    detection.end = 7;
    detection.representativeTime = 6;
    detection.region = {0.2, 0.3, 0.1, 0.05};
    detection.summary = "Email address";
    detection.preview = "j•••@example.com";
    // The samples sit on both ends of the detection, at 5 and 7, with the representative time 6
    // halfway between. The text replacement below follows the same pattern with 9, 11 and 10.
    detection.samples = {redactionSample(5), redactionSample(7)};
    detection.confidence = 0.9;
    p.redactionDetections = {detection};
    TimelineTextReplacementOverlay replacement;
    replacement.id = Uuid::random();
    replacement.start = 9;
    replacement.end = 11;
    replacement.representativeTime = 10;
    replacement.region = {0.4, 0.4, 0.2, 0.05};
    replacement.replacementText = "Acme Inc.";
    replacement.sampledStyle.fontSize = 14;
    replacement.sampledStyle.fontWeight = "regular";
    replacement.samples = {redactionSample(9), redactionSample(11)};
    replacement.confidence = 0.7;
    replacement.samplesSmoothingVersion = 2;
    p.textReplacementOverlays = {replacement};
    p.subtitleSettings.fontSize = 40;
    p.keyboardOverlaySettings.isEnabled = true;
    p.watermarkSettings.isEnabled = true;
    p.watermarkSettings.imageAssetPath = "assets/images/logo.png";
    p.webcamLayoutEnabled = true;
    p.webcamLayoutSegments = {TimelineWebcamLayoutSegment{.id = Uuid::random(),
                                                          .start = 10,
                                                          .end = 20,
                                                          .positionX = 0.8,
                                                          .positionY = 0.8,
                                                          .size = 0.25,
                                                          .shape = "circle"}};
    // Each of these three flags is set to the value that makes its key appear in the file. Set the
    // other way, the key would be left out and the count of 68 in the round trip would fall short.
    p.redactionsLaneCollapsed = true;
    p.overlaysLaneCollapsed = true;
    p.rippleOnSpeedChange = false;
    return p;
}

// A project with every list and map empty and every optional or flag at its left-out value.
TimelineProject plainProject() {
    // The three times agree, so normalisation has nothing to cut and projectDuration comes out as
    // 10. The one track is visible, which leaves the list of hidden ids empty.
    TimelineProject p;
    p.duration = p.sourceDuration = p.outPoint = 10;
    p.tracks = {track("screencast", Kind::screencast)};
    return p;
}

// Returning a set lets a test compare which keys are there without regard to their order; key
// order is checked on the file's text in WritesSortedPrettyJSON.
std::set<std::string> keysOf(const JSON& object) {
    std::set<std::string> keys;
    for (const auto& [k, v] : object.items()) keys.insert(k);
    return keys;
}

// Normalises first, as a save does, but stops at the JSON tree, so rules about keys can be tested
// without a package folder.
JSON documentJSON(const TimelineProject& p) {
    return encodeJSON(timelineSessionDocument(p.normalized(nullptr)));
}

TEST(TimelineSessionWriter, APlainProjectWritesOnlyTheAlwaysKeys) {
    const JSON j = documentJSON(plainProject());
    // These 33 keys are the baseline for OmissionRules as well, which counts how many keys a
    // single change adds to them. A new field that is written unconditionally belongs in this
    // list.
    const std::set<std::string> always = {
        "inPoint", "outPoint", "playhead", "projectDuration", "masterVolume", "audioSettings",
        "backgroundMusicSelection", "soundEffectsSettings", "exportSettings", "outputAspectPreset",
        "backgroundSettings", "redactionSettings", "cursorSettings", "zoomSettings",
        "sourceVideoHasBakedCursor", "webcamPipStrokeEnabled", "webcamPipStrokeWidth",
        "webcamPipStrokeOpacity", "webcamPipStrokeColor", "webcamPipShadowEnabled",
        "webcamPipShadowRadius", "webcamPipShadowOpacity", "webcamPipShadowOffsetX",
        "webcamPipShadowOffsetY", "trackClips", "zoomSegments", "zoomKeyframes", "hiddenTrackIDs",
        "subtitleSettings", "keyboardOverlaySettings", "watermarkSettings", "sourceDuration",
        // The import rebuilds derived annotations, so an empty list is written too.
        "annotations"};
    // Comparing whole sets catches a key that went missing and also one that should have been left
    // out.
    EXPECT_EQ(keysOf(j), always);
    // An empty list must be written as [] and not dropped, because loading reads a missing lane as
    // "keep what was rebuilt".
    for (const char* key :
         {"trackClips", "zoomSegments", "zoomKeyframes", "hiddenTrackIDs", "annotations"})
        EXPECT_EQ(j[key], JSON::array()) << key;
    EXPECT_EQ(j["projectDuration"], 10);
}

// Each row makes one change to a plain project and expects one key to appear. A field added with
// its own left-out value needs a row here and, to keep the full count right, an edit in
// editedProject.
TEST(TimelineSessionWriter, OmissionRules) {
    struct Row {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; a row that
        // captured a variable would not compile.
        void (*change)(TimelineProject&);
        const char* key;
        JSON written;  // null: only presence is checked
    };
    // Rows that end in "only" move a single member of a settings object, such as spillReduction to
    // 0.26. They show that one differing member is enough for the object to be written, so an
    // omission test that compares just some members would fail here.
    const Row rows[] = {
        {"ripple off", [](TimelineProject& p) { p.rippleOnSpeedChange = false; },
         "rippleOnSpeedChange", false},
        {"webcam layout on", [](TimelineProject& p) { p.webcamLayoutEnabled = true; },
         "webcamLayoutEnabled", true},
        {"redactions lane collapsed", [](TimelineProject& p) { p.redactionsLaneCollapsed = true; },
         "redactionsLaneCollapsed", true},
        {"overlays lane collapsed", [](TimelineProject& p) { p.overlaysLaneCollapsed = true; },
         "overlaysLaneCollapsed", true},
        {"webcam background",
         [](TimelineProject& p) { p.webcamBackgroundMode = TimelineWebcamBackgroundMode::removed; },
         "webcamBackgroundMode", "removed"},
        {"matte",
         [](TimelineProject& p) { p.webcamMatteMethod = TimelineWebcamMatteMethod::greenScreen; },
         "webcamMatteMethod", "greenScreen"},
        {"spill reduction only",
         [](TimelineProject& p) { p.greenScreenSettings.spillReduction = 0.26; },
         "greenScreenSettings", nullptr},
        {"temperature only",
         [](TimelineProject& p) { p.webcamColorCorrectionSettings.temperature = -0.2; },
         "webcamColorCorrectionSettings", nullptr},
        {"bottom crop only", [](TimelineProject& p) { p.webcamCrop.bottom = 0.05; }, "webcamCrop",
         nullptr},
        {"pip size", [](TimelineProject& p) { p.webcamPipSizeOverride = 0.25; },
         "webcamPipSizeOverride", 0.25},
        {"pip shape", [](TimelineProject& p) { p.webcamPipShapeOverride = "squircle"; },
         "webcamPipShapeOverride", "squircle"},
        {"custom aspect width", [](TimelineProject& p) { p.customOutputAspectWidth = 3; },
         "customOutputAspectWidth", 3},
        {"one default preset",
         [](TimelineProject& p) {
             // A default has to point at a preset in the project, so this row must add the preset
             // too. That brings a second key, annotationPresets, which the key count at the end of
             // the loop allows for.
             TimelineAnnotationPreset preset{Uuid::random(),
                                             "Look",
                                             TimelineAnnotationPresetScope::project,
                                             {TimelineSpotlightPresetStyle{}},
                                             Date{1},
                                             Date{2}};
             p.annotationPresets = {preset};
             p.annotationDefaultPresets.spotlightPresetID = preset.id;
         },
         "annotationDefaultPresets", nullptr},
        {"track audio", [](TimelineProject& p) { p.trackAudioSettings["screencast"] = {}; },
         "trackAudioSettings", nullptr},
        {"chapter",
         [](TimelineProject& p) {
             p.chapters = {{Uuid::random(), 1, "One"}};
         },
         "chapters", nullptr},
        {"cursor visibility",
         [](TimelineProject& p) {
             p.cursorVisibilitySegments = {{Uuid::random(), 1, 2, true}};
         },
         "cursorVisibilitySegments", nullptr},
        {"intro",
         [](TimelineProject& p) {
             p.introTransition = TimelineBoundaryTransition{.duration = 0.5};
         },
         "introTransition", nullptr},
    };
    const JSON plain = documentJSON(plainProject());
    for (const Row& row : rows) {
        // The key must be absent from the plain document, or finding it after the change would
        // prove nothing.
        EXPECT_FALSE(plain.contains(row.key)) << row.name;
        TimelineProject p = plainProject();
        row.change(p);
        const JSON j = documentJSON(p);
        // An assertion that stops the test is needed here, since the lines after it read the value
        // under this key.
        ASSERT_TRUE(j.contains(row.key)) << row.name;
        if (!row.written.is_null()) {
            EXPECT_EQ(j[row.key], row.written) << row.name;
        }
        // Guards against side effects: a change may add its own key and no other. From the 33
        // plain keys an ordinary row reaches 34, while the default preset row reaches 35, because
        // the true comparison adds one more.
        EXPECT_EQ(keysOf(j).size(),
                  keysOf(plain).size() + 1 + (std::string(row.key) == "annotationDefaultPresets"))
            << row.name;
    }
    TimelineProject p = plainProject();
    // Although one member differs, the written object equals the full encoding of the settings, so
    // it is not reduced to the members that changed.
    p.greenScreenSettings.spillReduction = 0.26;
    EXPECT_EQ(documentJSON(p)["greenScreenSettings"], encodeJSON(p.greenScreenSettings));
}

// Hiding and being custom are independent. Of these five tracks, "screencast" is hidden but not
// custom, "imported" is custom but visible, and "vuz_audio" is both.
TEST(TimelineSessionWriter, HiddenAndCustomTracks) {
    TimelineProject p = plainProject();
    p.tracks = {track("screencast", Kind::screencast, false),
                track("imported", Kind::audio, true, ""), track("vuz_audio", Kind::audio, false),
                track("vuz_audio_2", Kind::audio), track("vuz_webcam", Kind::webcam)};
    const TimelineSessionDocument d = timelineSessionDocument(p.normalized(nullptr));
    EXPECT_EQ(d.hiddenTrackIDs, (std::vector<std::string>{"screencast", "vuz_audio"}));
    // Custom tracks are optional in the document, so their presence is asserted before the list is
    // dereferenced.
    ASSERT_TRUE(d.customTracks);
    std::vector<std::string> ids;
    for (const auto& t : *d.customTracks) ids.push_back(t.id);
    // An empty media path is enough to make "imported" custom. "vuz_audio_2" is left out although
    // it shares its kind and the start of its id with "vuz_audio", so neither of those qualifies a
    // track. The order is that of the project's tracks.
    EXPECT_EQ(ids, (std::vector<std::string>{"imported", "vuz_audio", "vuz_webcam"}));
    // The hidden state of "vuz_audio" is kept in its custom entry as well as in the list of hidden
    // ids, so the two must agree.
    EXPECT_FALSE((*d.customTracks)[1].isVisible);
    EXPECT_FALSE(d.overlaysVisible);
}

// Gives each test its own package folder and one rebuilt project, which serves both as the start
// of the edits and as the base of a load.
class TimelineSessionSaving : public ::testing::Test {
protected:
    // The random folder name keeps tests that run at the same time apart. The folder has to be
    // created here, because a save does not create a missing package.
    void SetUp() override {
        package = fs::temp_directory_path() / ("vexelo-save-" + Uuid::random().uuidString());
        fs::create_directories(package);
        rebuilt = rebuiltProject(package);
    }
    // Removing the whole folder also takes away the conflict copies that some tests leave beside
    // the session file.
    void TearDown() override { fs::remove_all(package); }
    std::string fileText() const { return readFileText(timelineSessionFilePath(package)); }

    fs::path package;
    TimelineProject rebuilt;
};

TEST_F(TimelineSessionSaving, RoundTripOfAFullProject) {
    // Every key the document can write should appear in this file, so a field that is added to the
    // document but not to editedProject shows up as a wrong key count.
    const TimelineProject edited = editedProject(rebuilt);
    const TimelineProject copy = edited;
    saveTimelineSession(edited, nullptr);
    EXPECT_EQ(edited, copy);  // the caller's project is untouched

    const JSON j = JSON::parse(fileText());
    EXPECT_EQ(keysOf(j).size(), 68u);  // every field but the legacy overlays flag
    EXPECT_FALSE(j.contains("overlaysVisible"));

    const TimelineProject loaded = loadTimelineSession(rebuilt, nullptr);
    // The expected side is normalised because a save stores the normalised project, not the one it
    // was given.
    const TimelineProject expected = edited.normalized(nullptr);
    EXPECT_EQ(loaded, expected);
    // The comparison above is only as good as the edits it sees: make sure they were kept.
    EXPECT_EQ(loaded.tracks.size(), 5u);
    EXPECT_EQ(loaded.annotations.size(), 2u);
    EXPECT_EQ(loaded.trackClips.size(), 3u);
    EXPECT_FALSE(loaded.rippleOnSpeedChange);
    // The recording itself comes from the package, never from the document.
    EXPECT_TRUE(loaded.cursorSamples.sharesStorageWith(rebuilt.cursorSamples));
}

// Chapters, 3D punches, cursor visibility and webcam layouts are lanes of the project but lists
// in the file: each is written in start order with the keys of its items, and what is loaded
// saves to the same bytes.
TEST_F(TimelineSessionSaving, RangedListsRoundTripToTheSameBytes) {
    // Fixed ids replace the random ones because the expected JSON is spelled out below. The last
    // group of the prefix has ten hex digits, and the two passed in complete it to twelve.
    auto id = [](const char* last) {
        return *Uuid::fromString(std::string("6F9619FF-8B86-D011-B42D-00C04FC964") + last);
    };
    TimelineProject edited = rebuilt;
    edited.duration = 62;
    // The chapter at 30 goes in first and the one at 4.5 second, so finding "First" at index 0 of
    // the file proves the order comes from the start time.
    edited.chapters = {{id("01"), 30, "Second"}};
    edited.chapters.insertByTime({id("02"), 4.5, "First"});
    edited.punch3DSegments.push_back({.id = id("03"), .start = 10, .end = 12, .intensity = 0.6});
    // Given out of order on purpose, 20 before 2; the file is expected to begin with the segment
    // that starts at 2.
    edited.cursorVisibilitySegments = {{id("04"), 20, 25, true}, {id("05"), 2, 3, false}};
    TimelineWebcamLayoutSegment layout{.id = id("06"), .start = 1, .end = 8, .size = 0.3};
    layout.shape = "circle";
    edited.webcamLayoutSegments.push_back(layout);
    saveTimelineSession(edited, nullptr);
    const std::string saved = fileText();

    const JSON j = JSON::parse(saved);
    EXPECT_EQ(j["chapters"], JSON::parse(R"([
        {"id": "6F9619FF-8B86-D011-B42D-00C04FC96402", "start": 4.5, "title": "First"},
        {"id": "6F9619FF-8B86-D011-B42D-00C04FC96401", "start": 30, "title": "Second"}])"));
    ASSERT_EQ(j["cursorVisibilitySegments"].size(), 2u);
    EXPECT_EQ(j["cursorVisibilitySegments"][0], JSON::parse(R"(
        {"id": "6F9619FF-8B86-D011-B42D-00C04FC96405", "start": 2, "end": 3, "hidesCursor": false})"));
    EXPECT_EQ(j["punch3DSegments"][0]["intensity"], 0.6);
    EXPECT_EQ(j["webcamLayoutSegments"][0]["shape"], "circle");

    const TimelineProject loaded = loadTimelineSession(rebuilt, nullptr);
    const TimelineProject expected = edited.normalized(nullptr);
    EXPECT_EQ(loaded.chapters, expected.chapters);
    EXPECT_EQ(loaded.punch3DSegments, expected.punch3DSegments);
    EXPECT_EQ(loaded.cursorVisibilitySegments, expected.cursorVisibilitySegments);
    EXPECT_EQ(loaded.webcamLayoutSegments, expected.webcamLayoutSegments);
    // The loaded project is saved without an edit. Equal bytes mean that normalising it again
    // changes nothing and that numbers and item order come back exactly, so opening and saving
    // does not alter a file.
    saveTimelineSession(loaded, nullptr);
    EXPECT_EQ(fileText(), saved);
}

// Separates two cases the loader must not mix up: a lane present as an empty list stays empty, and
// a lane with no key falls back to the rebuilt one.
TEST_F(TimelineSessionSaving, EmptiedRebuiltLanesStayEmpty) {
    TimelineProject edited = rebuilt;
    edited.trackClips.clear();
    edited.annotations.clear();
    edited.zoomSegments.clear();
    saveTimelineSession(edited, nullptr);
    const TimelineProject loaded = loadTimelineSession(rebuilt, nullptr);
    EXPECT_TRUE(loaded.trackClips.empty());
    EXPECT_TRUE(loaded.annotations.empty());
    EXPECT_TRUE(loaded.zoomSegments.empty());

    // Files from before lanes were always written keep the rebuilt lanes.
    JSON old = JSON::parse(fileText());
    // Erasing the keys turns the file just saved into the older shape. The zoom segments keep
    // their empty list, since just the clips and annotations are compared below.
    old.erase("trackClips");
    old.erase("annotations");
    // The text is written back compact and without escaped slashes, so this load also shows that
    // reading does not depend on the layout a save produces.
    writeFileAtomically(timelineSessionFilePath(package), old.dump());
    const TimelineProject legacy = loadTimelineSession(rebuilt, nullptr);
    // Even a lane taken over from the rebuilt project comes back normalised, so it is compared
    // with the normalised form.
    EXPECT_EQ(legacy.trackClips, rebuilt.normalized(nullptr).trackClips);
    EXPECT_EQ(legacy.annotations, rebuilt.normalized(nullptr).annotations);
}

TEST_F(TimelineSessionSaving, WritesSortedPrettyJSON) {
    saveTimelineSession(editedProject(rebuilt), nullptr);
    const std::string text = fileText();
    // Absent values must be left out and not written as null. Searching the whole text works
    // because no string in the edited project contains that word.
    EXPECT_EQ(text.find("null"), std::string::npos);
    EXPECT_EQ(text.find("overlaysVisible"), std::string::npos);
    EXPECT_EQ(text.find("visualAssetsVisible"), std::string::npos);
    EXPECT_NE(text.find("\n  \"inPoint\": 2"), std::string::npos);  // one member a line
    // Slashes are escaped; every one of them stands in a string.
    EXPECT_NE(text.find("\"assets\\/media\\/extra.mov\""), std::string::npos);
    // Looking one character back is fine, as the text opens with a brace and so no slash can stand
    // at index 0.
    for (std::size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 1))
        ASSERT_EQ(text[at - 1], '\\') << at;
    // Members in ascending key order at every level.
    std::function<void(const nlohmann::ordered_json&)> expectSorted = [&](const auto& v) {
        // The parse must use ordered_json, which keeps members in file order; the default nlohmann
        // object sorts its keys and would pass for any file. Keys compare by byte, so capitals
        // come before small letters: "inPoint" precedes "introTransition" because P is less than
        // t.
        if (v.is_object()) {
            std::string previous;
            for (const auto& [k, e] : v.items()) {
                EXPECT_LT(previous, k);
                previous = k;
                expectSorted(e);
            }
        } else if (v.is_array()) {
            for (const auto& e : v) expectSorted(e);
        }
    };
    expectSorted(nlohmann::ordered_json::parse(text));
}

TEST_F(TimelineSessionSaving, FailuresLeaveThePreviousFile) {
    saveTimelineSession(rebuilt, nullptr);
    const std::string before = fileText();

    // A number that is not finite in a field no range rule covers is made finite by the
    // normalisation, so it no longer fails the save (nor every save after it).
    TimelineProject nan = editedProject(rebuilt);
    // Index 1 is the "Demo" chapter at 30. Updating it in place puts the NaN into an otherwise
    // valid project, so nothing else can cause a failure.
    nan.chapters.update(
        1, [](TimelineChapter& c) { c.start = std::numeric_limits<double>::quiet_NaN(); });
    EXPECT_NO_THROW(saveTimelineSession(nan, nullptr));
    TimelineProject infinite = rebuilt;
    infinite.mediaLibrary[0].duration = std::numeric_limits<double>::infinity();
    EXPECT_NO_THROW(saveTimelineSession(infinite, nullptr));
    EXPECT_NE(fileText(), before);
    // One entry means that the session file is all the saves left behind, with no temporary file
    // next to it.
    EXPECT_EQ(std::distance(fs::directory_iterator(package), fs::directory_iterator()), 1);

    // A package folder that is gone is not created again.
    TimelineProject moved = rebuilt;
    // The parent folder exists and just the last part of the path is missing, so a save that
    // created folders would succeed here and be caught.
    moved.packageURL = package / "gone.vexelo";
    EXPECT_THROW(saveTimelineSession(moved, nullptr), FileError);
    EXPECT_FALSE(fs::exists(moved.packageURL));
}

// The text as the tree path printed it: the whole tree, then every slash escaped.
std::string treeSessionText(const TimelineSessionDocument& d) {
    // Escaping after printing gives the right result because a slash in JSON text can occur only
    // inside a string, where a backslash before it leaves the value unchanged.
    std::string escaped;
    for (char c : packageJSONText(encodeJSON(d))) {
        if (c == '/') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The direct writer and the tree path must agree byte for byte. The tree serves as the reference,
// so a change to number, string or layout printing has to be made in both.
TEST_F(TimelineSessionSaving, TheWriterPrintsTheTreeBytes) {
    // The title gathers the cases a string printer treats differently: characters beyond ASCII, a
    // slash, quotes, a tab and a control character that has no short escape.
    TimelineProject unicode = editedProject(rebuilt);
    unicode.chapters.update(
        0, [](TimelineChapter& c) { c.title = "Caf\u00e9 / \u65e5\u672c \"quoted\"\ttab\x01"; });
    // The four projects range from nearly all optional keys left out to all of them written, so
    // both outcomes of the omission rules are printed and compared.
    for (const TimelineProject& p : {plainProject(), rebuilt, editedProject(rebuilt), unicode}) {
        // Both texts are made from the same p. Calling editedProject again for one side would give
        // new random ids and texts that differ.
        const TimelineSessionDocument d = timelineSessionDocument(p.normalized(nullptr));
        // Key order checking is switched on here, so the writer itself examines the order of the
        // members while the bytes are compared.
        JSONTextWriter::Options checked;
        checked.slashes = JSONSlashStyle::escaped;
        checked.checksKeyOrder = true;
        EXPECT_EQ(packageJSONTextOf(d, checked), treeSessionText(d));
        EXPECT_EQ(timelineSessionFileText(p.normalized(nullptr)), treeSessionText(d));
    }
}

TEST_F(TimelineSessionSaving, UnwritableValuesFailAsTheTreeDid) {
    // Returns the message so that two failures can be compared as text. An exception of another
    // type is not caught and fails the test, and "no failure" cannot be mistaken for a real
    // message.
    const auto failure = [](auto&& write) -> std::string {
        try {
            write();
        } catch (const EncodingError& e) {
            return e.what();
        }
        return "no failure";
    };
    // Not normalised first, so the number reaches the writer.
    TimelineProject nan = editedProject(rebuilt);
    nan.chapters.update(
        1, [](TimelineChapter& c) { c.start = std::numeric_limits<double>::quiet_NaN(); });
    const TimelineSessionDocument d = timelineSessionDocument(nan);
    // Building the tree is enough to make the NaN fail, so nothing is printed on this side. The
    // direct writer has no tree and must raise the same message while it prints.
    const std::string expected = failure([&] { encodeJSON(d); });
    EXPECT_EQ(expected, "Unable to encode Double.nan directly in JSON.");
    EXPECT_EQ(failure([&] { packageJSONTextOf(d); }), expected);

    TimelineProject notUTF8 = editedProject(rebuilt);
    // The byte 0xff cannot occur in valid UTF-8, so this title has no JSON form.
    notUTF8.chapters.update(0, [](TimelineChapter& c) { c.title = "bad \xff byte"; });
    const TimelineSessionDocument bad = timelineSessionDocument(notUTF8);
    const std::string treeText = failure([&] { packageJSONText(encodeJSON(bad)); });
    // The message must name the path to the bad value, here the title of the first chapter.
    // Comparing the two messages afterwards holds the direct writer to the same path.
    EXPECT_NE(treeText.find("\"chapters.Index 0.title\""), std::string::npos) << treeText;
    EXPECT_EQ(failure([&] { packageJSONTextOf(bad); }), treeText);
}

TEST_F(TimelineSessionSaving, SavesTheNormalisedProject) {
    TimelineProject p = rebuilt;
    // The playhead at 45 lies past the out point 20 but still inside the 60 seconds of the
    // project, so it is the out point that pulls it back to 20.
    p.outPoint = 20;
    p.playhead = 45;
    saveTimelineSession(p, nullptr);
    const JSON j = JSON::parse(fileText());
    EXPECT_EQ(j["playhead"], 20);
    EXPECT_EQ(j["projectDuration"], 60);
}

// Two editors on one package, each saving from the version it read: the first save wins, and
// the other's project goes beside it, said so, and keeps going there; nothing saved is lost.
TEST_F(TimelineSessionSaving, ASaveOverAnotherEditorsSaveGoesBesideIt) {
    // The in point works as a signature: each save below uses a different one, so reading it back
    // tells whose project a file holds.
    const auto inPointIn = [](const fs::path& file) {
        return JSON::parse(readFileText(file))["inPoint"].get<double>();
    };
    const auto at = [&](double inPoint) {
        TimelineProject p = rebuilt;
        p.inPoint = inPoint;
        return p;
    };
    // A package with no session file still has a version, and saving over it means "expect that no
    // file is there". The second and third editors keep using this value after the first has
    // saved, which makes theirs outdated.
    const TimelineSessionFileVersion read = timelineSessionFileVersion(package);
    EXPECT_FALSE(read.exists);
    TimelineSessionFileVersion a = saveTimelineSessionOver(at(1), nullptr, read);
    EXPECT_TRUE(a.exists);
    EXPECT_TRUE(sameTimelineSessionContent(a, timelineSessionFileVersion(package)));
    // The returned version replaces the old one, because the next save must start from what this
    // editor last wrote.
    a = saveTimelineSessionOver(at(2), nullptr, a);  // over its own save
    const fs::path session = timelineSessionFilePath(package);
    EXPECT_EQ(inPointIn(session), 2);

    const fs::path copy = package / "timeline.session.conflict.json";
    // The second editor saves twice. On 5 it has no copy yet and one is chosen for it; on 6 it
    // hands back the path it was given, so its own copy is replaced and no further file is made.
    for (const double inPoint : {5.0, 6.0}) {
        SCOPED_TRACE(inPoint);
        try {
            saveTimelineSessionOver(at(inPoint), nullptr, read,
                                    inPoint == 5 ? std::nullopt : std::optional(copy));
            ADD_FAILURE() << "the other editor's save was written over";
        } catch (const TimelineSessionChangedOnDisk& changed) {
            EXPECT_EQ(changed.keptAs(), copy);
            EXPECT_TRUE(std::string(changed.what()).starts_with("the project changed on disk"))
                << changed.what();
        }
        // Checked on both rounds: the project file keeps the first editor's 2 while the copy moves
        // from 5 to 6.
        EXPECT_EQ(inPointIn(session), 2);
        EXPECT_EQ(inPointIn(copy), inPoint);
    }
    // A third editor's copy does not replace the second's.
    EXPECT_THROW(saveTimelineSessionOver(at(7), nullptr, read), TimelineSessionChangedOnDisk);
    // This editor passed no path of its own, so the name already in use is skipped and the next
    // numbered one is taken.
    EXPECT_EQ(inPointIn(package / "timeline.session.conflict-2.json"), 7);
    EXPECT_EQ(inPointIn(copy), 6);

    // A program that rewrites the file in place (the same inode) is seen too.
    const std::string text = readFileText(session);
    // The stream is a temporary, so it is flushed and closed by the end of this statement, before
    // the next save looks at the file. The added newline leaves the JSON value the same but
    // changes the bytes, and that alone counts as a change.
    std::ofstream(session, std::ios::trunc) << text << "\n";
    EXPECT_THROW(saveTimelineSessionOver(at(3), nullptr, a), TimelineSessionChangedOnDisk);
    EXPECT_EQ(inPointIn(session), 2);
}

// What a chmod, a chown, a backup or a sync tool does to the session file without changing its
// bytes is no other editor's save: after each, as read by an open or as written by a save, the
// next two saves reach the project file and nothing goes beside it.
TEST_F(TimelineSessionSaving, ChangesOfTheFilesAttributesAloneAreNoChangeOfItsProject) {
    const fs::path session = timelineSessionFilePath(package);
    const auto inPointIn = [&] { return JSON::parse(fileText())["inPoint"].get<double>(); };
    // Uses EXPECT where its neighbours use ASSERT, because a fatal gtest assertion needs a
    // function that returns void and this one returns the stat data.
    const auto statOf = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(session.c_str(), &info), 0);
        return info;
    };
    const auto times = [&](timespec accessed, timespec modified) {
        const timespec both[2] = {accessed, modified};
        ASSERT_EQ(::utimensat(AT_FDCWD, session.c_str(), both, 0), 0);
    };
    // UTIME_OMIT leaves a time as it is and UTIME_NOW sets it to the clock, so the rows below can
    // move one of the two times without touching the other.
    const timespec omit{0, UTIME_OMIT};
    const timespec now{0, UTIME_NOW};
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The rows differ in what they disturb: mode, owner, times, link count, or the inode. A
    // version check that relied on one of these instead of the content would fail in at least one
    // row.
    const Case cases[] = {
        {"chmod to the mode it has",
         [&] { ASSERT_EQ(::chmod(session.c_str(), statOf().st_mode & 07777), 0); }},
        {"chmod away and back",
         [&] {
             // The mask drops the file type bits from st_mode and keeps the permission bits, which
             // are what chmod takes.
             const mode_t mode = statOf().st_mode & 07777;
             ASSERT_EQ(::chmod(session.c_str(), 0600), 0);
             ASSERT_EQ(::chmod(session.c_str(), mode), 0);
         }},
        {"chown to the owner it has",
         [&] {
             const struct stat info = statOf();
             ASSERT_EQ(::chown(session.c_str(), info.st_uid, info.st_gid), 0);
         }},
        {"touch -a", [&] { times(now, omit); }},
        {"the modification time set to the one it has", [&] { times(omit, statOf().st_mtim); }},
        {"touch", [&] { times(now, now); }},
        {"a link made and removed (a snapshot)",
         [&] {
             // Making and removing a hard link returns the link count to its old value but updates
             // the status change time of the file.
             const fs::path link = package / "snapshot";
             ASSERT_EQ(::link(session.c_str(), link.c_str()), 0);
             ASSERT_EQ(::unlink(link.c_str()), 0);
         }},
        {"the same bytes written again in place",
         [&] {
             // The text must be read before the stream is opened, since opening with trunc empties
             // the file.
             const std::string text = fileText();
             std::ofstream(session, std::ios::trunc | std::ios::binary) << text;
         }},
        {"the same bytes put back as a new file (a restore)",
         [&] {
             const std::string text = fileText();
             const struct stat before = statOf();
             writeFileAtomically(session, text);
             // Confirms that the replacement really is a new file; with the same inode this row
             // would repeat the one before it.
             EXPECT_NE(statOf().st_ino, before.st_ino);
         }},
    };
    // Counts up before each save, so every save writes a value the file did not hold and a save
    // that went elsewhere is noticed.
    double inPoint = 0;
    const auto save = [&](const TimelineSessionFileVersion& over) {
        TimelineProject p = rebuilt;
        p.inPoint = ++inPoint;
        TimelineSessionFileVersion written;
        EXPECT_NO_THROW(written = saveTimelineSessionOver(p, nullptr, over));
        EXPECT_EQ(inPointIn(), inPoint);
        return written;
    };
    // This first save creates the session file, which the changes in the table need in order to
    // have something to act on.
    TimelineSessionFileVersion written = save(timelineSessionFileVersion(package));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As an open reads the file, then as a save wrote it.
        const TimelineSessionFileVersion read = timelineSessionFileVersion(package);
        // The change is run twice per row: first against a version read from disk, then against
        // one returned by a save, as the two come from different code. The third save follows no
        // change and shows that the version returned after one is good.
        c.change();
        written = save(read);
        c.change();
        written = save(written);
        written = save(written);
    }
    EXPECT_FALSE(fs::exists(package / "timeline.session.conflict.json"));

    // Other bytes are a change, even of the same length written in place at once with the
    // modification time put back (within a tick of the clock, a second writer's may not move).
    std::string text = fileText();
    // Taken before the bytes are altered, since the modification time, size and inode recorded
    // here are compared or put back afterwards.
    const struct stat before = statOf();
    // The searched text is 11 characters long, so this is the index of the first digit of the
    // value. After one save up front and three for each of the nine rows the file holds 28, and
    // the swap makes it 18 without changing the length.
    const std::size_t digit = text.find("\"inPoint\": ") + 11;
    text[digit] = text[digit] == '1' ? '2' : '1';
    {
        // Opened without O_TRUNC and written from offset 0, so size and inode stay the same and
        // nothing but the content differs.
        const int out = ::open(session.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(out, 0);
        ASSERT_EQ(::pwrite(out, text.data(), text.size(), 0), ssize_t(text.size()));
        ::close(out);
    }
    times(omit, before.st_mtim);
    // These checks make sure that the alteration is invisible to size and inode, so that the throw
    // below must come from a closer look at the file.
    ASSERT_EQ(statOf().st_size, before.st_size);
    ASSERT_EQ(statOf().st_ino, before.st_ino);
    TimelineProject p = rebuilt;
    p.inPoint = 50;
    EXPECT_THROW(saveTimelineSessionOver(p, nullptr, written), TimelineSessionChangedOnDisk);
    // The altered text must still be in place: the refused save may not touch the project file,
    // even though it knows an older version of it.
    EXPECT_EQ(fileText(), text);
}

// Two processes racing their saves of one package from the same start: one wins every save, the
// other never once writes over it.
TEST_F(TimelineSessionSaving, TwoProcessesSavingOnePackageNeverBothWin) {
    // Read before the fork, so both children start from the same version, one in which no session
    // file exists yet.
    const TimelineSessionFileVersion read = timelineSessionFileVersion(package);
    int start[2];
    // The pipe is a starting gate. Both children block on reading a byte until the parent has
    // forked the two of them, which makes their saves overlap.
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            char go = 0;
            // Having closed its own write end, a child sees end of file if the parent goes away,
            // and it leaves with 100 instead of waiting forever.
            if (::read(start[0], &go, 1) != 1) ::_exit(100);
            TimelineSessionFileVersion version = read;
            std::optional<fs::path> keptAs;
            // The count is handed to the parent as the exit status, where at most 40 fits and
            // stays clear of the error codes 100 and 101. Leaving through _exit skips the
            // fixture's teardown, which would delete the package while the other process still
            // uses it.
            int acknowledged = 0;
            for (int i = 0; i < 40; ++i) {
                TimelineProject p = rebuilt;
                // The two ranges do not overlap: child 0 writes 0 to 9.75 and child 1 writes 20 to
                // 29.75, so an in point identifies its writer.
                p.inPoint = child * 20 + i * 0.25;
                try {
                    // On success the version moves forward. On failure it keeps its old value and
                    // just keptAs is updated, so a child that lost once continues in its own copy.
                    version = saveTimelineSessionOver(p, nullptr, version, keptAs);
                    ++acknowledged;
                } catch (const TimelineSessionChangedOnDisk& changed) {
                    keptAs = changed.keptAs();
                } catch (...) {
                    ::_exit(101);
                }
            }
            ::_exit(acknowledged);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    // One byte for each child, written in a single call, so both are released at nearly the same
    // moment.
    const char go[2] = {1, 1};
    ASSERT_EQ(::write(start[1], go, 2), 2);
    ::close(start[1]);
    std::vector<int> acknowledged;
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child killed by a signal has no exit status to read, so a normal exit is asserted
        // first.
        ASSERT_TRUE(WIFEXITED(status));
        acknowledged.push_back(WEXITSTATUS(status));
    }
    // Either child may win the race, so the counts are sorted before they are compared.
    std::sort(acknowledged.begin(), acknowledged.end());
    // Whichever child saves first makes the other's starting version outdated for good. The winner
    // therefore has all 40 saves accepted and the loser none; any other pair means that a save was
    // written over or wrongly refused.
    EXPECT_EQ(acknowledged, (std::vector<int>{0, 40}));
    // The last of 40 steps is i = 39, which gives 39 * 0.25 = 9.75 for child 0 and 29.75 for child
    // 1. Comparing as a set leaves open which of the two is in the project file.
    const double saved = JSON::parse(fileText())["inPoint"].get<double>();
    const double copied =
        JSON::parse(readFileText(package / "timeline.session.conflict.json"))["inPoint"]
            .get<double>();
    // Each holds its own editor's last project.
    EXPECT_EQ(std::set<double>({saved, copied}), std::set<double>({39 * 0.25, 20 + 39 * 0.25}));
}

}  // namespace
}  // namespace timeline_session_writer_tests
}  // namespace vexelo
