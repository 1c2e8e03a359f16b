/*
 * Starts from a small packaged project, adds what each test needs, and builds either its summary
 * alone or the full timeline snapshot, which nests that summary and lists the project's items.
 * Golden texts pin the key order and the defaults, while decoding the text again shows that
 * nothing on the wire is lost. Other tests cover what the snapshot derives instead of copying: the
 * bounds of the pointer samples, the filtered and sorted agent events, the masked source texts and
 * the framing of zooms.
 */
#include <gtest/gtest.h>

#include "AgentWireTesting.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Protocol/Agent/VexelProjectSummary.h"
#include "Vexelo/Protocol/Agent/VexelTimelineSnapshot.h"

namespace vexelo {
namespace agent_timeline_snapshot_tests {
namespace {

using test::decodingFailure;
using test::expectWireGolden;

// Passed to `makeTimelineSnapshot` as its last argument and applied to the source texts of
// replacement overlays.
std::string customMask(std::string_view text) {
    return maskedRedactionPreview(text, TimelineRedactionKind::custom);
}

// The path is untidy on purpose of the goldens: "./", "takes/.." and the trailing slash must all
// be gone from "packagePath", and the title is the last component without its extension, "Demo".
TimelineProject packagedProject() {
    TimelineProject p;
    p.packageURL = "/Users/ada/Movies/Vexelo/./takes/../Demo.vexelo/";
    p.duration = 60;
    p.inPoint = 1;
    p.outPoint = 59.5;
    p.playhead = 12.25;
    p.sourceAspectRatio = 1.6;
    return p;
}

// No test sets export settings, so this is what a default project writes. It ends with a comma and
// needs another key after it.
constexpr const char* exportSettingsJSON =
    R"("exportSettings":{"container":"mov","codec":"h264","fps":60,"quality":"medium",)"
    R"("resolutionPreset":"source","burnsInSubtitles":true,"writesSubtitleSidecar":false},)";

// The counts of a project without content. A kind with nothing in it is written as 0, not left
// out.
constexpr const char* noCounts =
    R"("counts":{"annotations":0,"subtitleSegments":0,"transcriptWords":0,)"
    R"("autoEditSuggestions":0,"redactionDetections":0,"textReplacementOverlays":0,)"
    R"("ideEvents":0,"cursorSamples":0,"clickEvents":0},)";

// Gives the project one track with everything set and two sparse ones, so that the golden shows
// which track keys are optional.
TEST(VexelProjectSummary, GoldenOfAProjectWithTracks) {
    TimelineProject p = packagedProject();
    p.outputAspectPreset = TimelineOutputAspectPreset::ratio9x16;
    // A stored custom size is reported whatever the preset.
    p.customOutputAspectWidth = 1080;
    // The three flags are, in order, has content, editable and visible. The asset path at the end
    // has no key in the golden.
    p.tracks.push_back({"screen", TimelineTrackKind::screencast, "recording.mov", true, true, true,
                        "assets/recording.mov"});
    // A track without a source has no "source" key on the wire. This kind is spelled "punch_3d"
    // there, which does not match its enumerator.
    p.tracks.push_back({"punch", TimelineTrackKind::punch3D, std::nullopt, false, true, false});
    p.tracks.push_back({"odd", TimelineTrackKind::unknown, std::nullopt, false, false, true});
    // The summary reports how many samples and clicks there are, so one entry of each with
    // arbitrary content is enough.
    p.cursorSamples.push_back({1, 2, 3});
    p.clickEvents.push_back({});
    // The target id, its kind, the unsaved flag and the warnings come from the caller, not from
    // the project. Only the width of the custom size was set, so the height has no key.
    expectWireGolden(
        VexelProjectSummary::from(p, "window:E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "window", true,
                                  {"Trimmed to the project end."}),
        std::string(R"({"targetID":"window:E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
                    R"("targetKind":"window","packagePath":"/Users/ada/Movies/Vexelo/Demo.vexelo",)"
                    R"("title":"Demo","duration":60.0,"inPoint":1.0,"outPoint":59.5,)"
                    R"("playhead":12.25,"sourceAspectRatio":1.6,"outputAspectPreset":"ratio9x16",)"
                    R"("customOutputAspectWidth":1080,)") +
            exportSettingsJSON +
            R"("tracks":[{"id":"screen","kind":"screencast","source":"recording.mov",)"
            R"("hasContent":true,"editable":true,"isVisible":true},)"
            R"({"id":"punch","kind":"punch_3d","hasContent":false,"editable":true,)"
            R"("isVisible":false},{"id":"odd","kind":"unknown","hasContent":false,)"
            R"("editable":false,"isVisible":true}],)"
            R"("counts":{"annotations":0,"subtitleSegments":0,"transcriptWords":0,)"
            R"("autoEditSuggestions":0,"redactionDetections":0,"textReplacementOverlays":0,)"
            R"("ideEvents":0,"cursorSamples":1,"clickEvents":1},)"
            R"("hasUnsavedChanges":true,"warnings":["Trimmed to the project end."]})");
}

TEST(VexelProjectSummary, DecodingWantsEveryKeyButTheCustomSize) {
    const std::string text = wireJSONText(
        VexelProjectSummary::from(packagedProject(), "session:1", "session", false, {}));
    // Empty lists are written as [] because a decoder needs their keys; the unset custom size is
    // left out altogether.
    EXPECT_NE(text.find(R"("tracks":[],)"), std::string::npos);
    EXPECT_NE(text.find(R"("warnings":[])"), std::string::npos);
    EXPECT_EQ(text.find("customOutputAspect"), std::string::npos);
    // No failure at all, which shows that the missing custom size is acceptable. Taking away
    // "warnings" below is not, even though the list was empty.
    EXPECT_EQ(decodingFailure<VexelProjectSummary>(text), std::nullopt);
    JSON withoutWarnings = JSON::parse(text);
    withoutWarnings.erase("warnings");
    EXPECT_EQ(decodingFailure<VexelProjectSummary>(withoutWarnings.dump()),
              DecodingError::Kind::keyNotFound);
}

// The date is written as a plain number of seconds, with its quarter second kept and without an
// exponent.
TEST(VexelOpenWindowSnapshot, GoldenWithItsDateInReferenceSeconds) {
    expectWireGolden(
        VexelOpenWindowSnapshot{"window:A", "/p/Demo.vexelo", "Demo", false, 3.5, 60, true, false,
                                Date{787'000'000.25}},
        R"({"targetID":"window:A","packagePath":"/p/Demo.vexelo","title":"Demo",)"
        R"("hasUnsavedChanges":false,"playhead":3.5,"duration":60.0,"isKeyWindow":true,)"
        R"("isFrontmostApp":false,"lastActivityAt":787000000.25})");
}

TEST(VexelTimelineSnapshot, EmptyProjectListsEveryKindAndNoPointerBounds) {
    // The three flags are, in order, unsaved changes, can undo and can redo. The first ends up
    // inside the summary and the other two beside it.
    const VexelTimelineSnapshot snapshot =
        makeTimelineSnapshot(packagedProject(), "window:A", "window", false, true, false,
                             {"Only in the summary."}, customMask);
    // The background is encoded by the same code that is under test, so here its place among the
    // keys is checked but not its content. The webcam and music defaults are spelled out and have
    // to be updated when those defaults change. There is no "cursorSampleBounds" key, as the
    // project has no pointer samples.
    expectWireGolden(
        snapshot,
        std::string(R"({"summary":{"targetID":"window:A","targetKind":"window",)"
                    R"("packagePath":"/Users/ada/Movies/Vexelo/Demo.vexelo","title":"Demo",)"
                    R"("duration":60.0,"inPoint":1.0,"outPoint":59.5,"playhead":12.25,)"
                    R"("sourceAspectRatio":1.6,"outputAspectPreset":"source",)") +
            exportSettingsJSON + R"("tracks":[],)" + noCounts +
            R"("hasUnsavedChanges":false,"warnings":["Only in the summary."]},)"
            R"("canUndo":true,"canRedo":false,"clips":[],"clipTransitions":[],)"
            R"("annotations":[],"visualAssets":[],"subtitles":[],"redactions":[],)"
            R"("textReplacements":[],"zoomSegments":[],"chapters":[],"agentEvents":[],)"
            R"("punch3DSegments":[],"webcamLayoutSegments":[],"cursorVisibilitySegments":[],)"
            R"("background":)" +
            wireJSONText(TimelineBackgroundSettings{}) +
            R"(,"webcam":{"layoutEnabled":false,"strokeEnabled":true,)"
            R"("strokeWidth":0.004545454545454545,"strokeOpacity":0.9,)"
            R"("strokeColor":{"r":0.761,"g":0.906,"b":0.851,"a":1.0},"shadowEnabled":true,)"
            R"("shadowRadius":0.03636363636363636,"shadowOpacity":0.35,"shadowOffsetX":0.0,)"
            R"("shadowOffsetY":0.0,"backgroundMode":"normal","matteMethod":"personSegmentation",)"
            R"("greenScreen":{"keyColor":{"r":0.0,"g":0.69,"b":0.25,"a":1.0},"strength":0.45,)"
            R"("tolerance":0.28,"edgeSoftness":0.1,"spillReduction":0.25},)"
            R"("colorCorrection":{"brightness":0.0,"contrast":1.0,"saturation":1.0,)"
            R"("temperature":0.0},"crop":{"left":0.0,"top":0.0,"right":0.0,"bottom":0.0}},)"
            R"("backgroundMusic":{"styleID":"","volume":0.18}})");
    // Adds the bounds key as null and expects a snapshot equal to the one that had no key.
    JSON withNull = JSON::parse(wireJSONText(snapshot));
    withNull["cursorSampleBounds"] = nullptr;
    EXPECT_EQ(decodeJSONText<VexelTimelineSnapshot>(withNull.dump()), snapshot);
    JSON withoutChapters = JSON::parse(wireJSONText(snapshot));
    // An empty list still needs its key: leaving out "chapters" fails, while the missing bounds
    // above do not.
    withoutChapters.erase("chapters");
    EXPECT_EQ(decodingFailure<VexelTimelineSnapshot>(withoutChapters.dump()),
              DecodingError::Kind::keyNotFound);
}

// The pointer samples themselves are not listed in the snapshot; it carries their number and their
// extent in time and position.
TEST(VexelTimelineSnapshot, PointerSamplesBecomeTheirBoundsInAnyOrder) {
    TimelineProject p = packagedProject();
    p.cursorSamples.push_back({5, 0.5, 0.5});
    // Dereferencing needs at least one sample in the project, since the bounds are empty without
    // any.
    VexelCursorSampleBounds one =
        *makeTimelineSnapshot(p, "t", "window", false, false, false, {}, customMask)
             .cursorSampleBounds;
    // The members are the count, first and last time, then the least and greatest x and y. With a
    // single sample each pair holds the same value twice.
    EXPECT_EQ(one, (VexelCursorSampleBounds{1, 5, 5, 0.5, 0.5, 0.5, 0.5}));
    // Stored out of time order: 5, 2, 7. Taking the first stored sample as the earliest would give
    // 5 instead of 2. The negative y must come through as it is, not clamped to 0.
    p.cursorSamples.push_back({2, 0.9, -0.1});
    p.cursorSamples.push_back({7, 0.1, 0.3});
    const VexelTimelineSnapshot snapshot =
        makeTimelineSnapshot(p, "t", "window", false, false, false, {}, customMask);
    EXPECT_EQ(snapshot.cursorSampleBounds, (VexelCursorSampleBounds{3, 2, 7, 0.1, 0.9, -0.1, 0.5}));
    EXPECT_EQ(snapshot.summary.counts.cursorSamples, 3);
    const std::string wire = wireJSONText(snapshot);
    // The search text runs on into the next key, so it also fixes where the bounds stand in the
    // snapshot.
    EXPECT_NE(wire.find(R"("cursorSampleBounds":{"count":3,"firstTime":2.0,"lastTime":7.0,)"
                        R"("minX":0.1,"maxX":0.9,"minY":-0.1,"maxY":0.5},"punch3DSegments":)"),
              std::string::npos);
}

// Adding 10 keeps the number at two digits, which completes the twelve digits of the id's last
// group; this holds for n from 0 to 89. The label carries n, so the test can tell the events apart
// after sorting.
AgentSessionEvent agentEvent(int n, AgentSessionEventKind kind, double t,
                             std::optional<double> endT, bool sidechain = false) {
    AgentSessionEvent e;
    e.id = *Uuid::fromString("00000000-0000-4000-8000-0000000000" + std::to_string(10 + n));
    e.kind = kind;
    e.t = t;
    e.endT = endT;
    e.isSidechain = sidechain;
    e.label = "event " + std::to_string(n);
    return e;
}

// Keeps beats, and tool uses outside a side chain, then orders them by start and by end, where the
// end is never before the start. Events 1, 3, 4, 6 and 7 drop out. Event 9 starts at 4 and comes
// first; the others start at 9 and end at 9 (events 5 and 8), 10 (event 2) and 12 (event 0).
TEST(VexelTimelineSnapshot, AgentEventsAreBeatsAndMainToolUsesByTimeThenEnd) {
    using K = AgentSessionEventKind;
    TimelineProject p = packagedProject();
    const AgentSessionEvent events[] = {
        agentEvent(0, K::toolUse, 9, 12),
        agentEvent(1, K::prompt, 1, std::nullopt),
        agentEvent(2, K::beat, 9, 10, true),  // a side-chain beat still counts
        agentEvent(3, K::toolUse, 3, std::nullopt, true),
        agentEvent(4, K::fileEdit, 2, 4),
        agentEvent(5, K::toolUse, 9, 8),  // ends before it starts: as if at 9
        agentEvent(6, K::assistantTurn, 0, 1),
        agentEvent(7, K::windowTake, 5, 6),
        agentEvent(8, K::beat, 9, std::nullopt),  // same keys as event 5, stored later
        agentEvent(9, K::toolUse, 4, 20),
    };
    for (const AgentSessionEvent& e : events) p.agentEvents.push_back(e);
    const VexelTimelineSnapshot snapshot =
        makeTimelineSnapshot(p, "t", "window", false, false, false, {}, customMask);
    std::vector<std::string> labels;
    for (const auto& e : snapshot.agentEvents) labels.push_back(e.label);
    // Events 5 and 8 tie on both keys, so their stored order decides; the sort has to be stable.
    EXPECT_EQ(labels,
              (std::vector<std::string>{"event 9", "event 5", "event 8", "event 2", "event 0"}));
    // Event 5 was stored with an end of 8. The raised value is both what it is sorted by and what
    // the snapshot carries.
    EXPECT_EQ(snapshot.agentEvents[1].end, 9);
}

TEST(VexelTimelineSnapshot, ItemListsKeepTheProjectsOrderAndMaskFoundTexts) {
    TimelineProject p = packagedProject();
    // Starts that are neither rising nor falling, so any sorting of the clips would show. Unlike
    // agent events, clips are listed as stored.
    for (double start : {8.0, 2.0, 5.0}) {
        TimelineTrackClip clip;
        clip.id = Uuid::random();
        clip.trackID = "screen";
        clip.start = start;
        clip.end = start + 1;
        p.trackClips.push_back(clip);
        TimelineRedactionDetection dismissed;
        dismissed.id = Uuid::random();
        dismissed.start = start;
        dismissed.end = start + 1;
        dismissed.summary = "dismissed";
        p.redactionDetections.push_back(dismissed);
    }
    TimelineTextReplacementOverlay overlay;
    overlay.id = Uuid::random();
    overlay.sourceText = "password: correct-horse-battery";
    overlay.replacementText = "password: ********";
    p.textReplacementOverlays.push_back(overlay);
    const VexelTimelineSnapshot snapshot =
        makeTimelineSnapshot(p, "t", "window", false, false, false, {}, customMask);
    // An assertion that stops the test, because the lines after it index into the list.
    ASSERT_EQ(snapshot.clips.size(), 3u);
    EXPECT_EQ(snapshot.clips[0].start, 8);
    EXPECT_EQ(snapshot.clips[1].start, 2);
    EXPECT_EQ(snapshot.clips[2].start, 5);
    // Each stored detection is expected in the snapshot.
    EXPECT_EQ(snapshot.redactions.size(), 3u);
    const std::string wire = wireJSONText(snapshot);
    // Searches the whole snapshot text, so the hidden middle of the source text must not turn up
    // under any other key either.
    EXPECT_EQ(wire.find("horse"), std::string::npos);
    // Six characters at each end are kept, and the length is that of the 31-character original.
    EXPECT_NE(wire.find(R"("sourceText":"passwo...attery","sourceTextLength":31,)"),
              std::string::npos);
    EXPECT_EQ(decodeJSONText<VexelTimelineSnapshot>(wire), snapshot);
}

// What the update operations need to name a punch, a webcam layout or a cursor visibility
// segment, and how a zoom frames: pinned on its centre or following the activity.
TEST(VexelTimelineSnapshot, ListsTheLanesAndSettingsThatOperationsNameAndHowZoomsFrame) {
    TimelineProject p = packagedProject();
    TimelineZoomSegment pinned;
    pinned.id = Uuid::random();
    // A quarter of the frame in each direction, which gives a magnification of 1 / 0.25 = 4.0. The
    // manual centre below is the middle of this region: 0.1 + 0.125 and 0.2 + 0.125.
    pinned.region = {0.1, 0.2, 0.25, 0.25};
    pinned.manualCenterX = 0.225;
    pinned.manualCenterY = 0.325;
    // Copied with both coordinates and then given its own id; one coordinate is taken away below.
    TimelineZoomSegment half = pinned;
    half.id = Uuid::random();
    half.manualCenterY.reset();  // one coordinate alone holds nothing
    TimelineZoomSegment following;
    following.id = Uuid::random();
    following.region = {0, 0, 0.5, 0.5};
    for (const auto& zoom : {pinned, half, following}) p.zoomSegments.push_back(zoom);
    TimelinePunch3DSegment punch;
    punch.id = Uuid::random();
    punch.style = TimelinePunch3DStyle::parallax;
    p.punch3DSegments.push_back(punch);
    TimelineWebcamLayoutSegment layout;
    layout.id = Uuid::random();
    layout.shape = "circle";
    p.webcamLayoutSegments.push_back(layout);
    TimelineCursorVisibilitySegment hidden{Uuid::random(), 3, 4, true};
    p.cursorVisibilitySegments.push_back(hidden);
    // Settings of the project as a whole, as opposed to the segments above. The size override is
    // expected under the shorter key "size".
    p.backgroundSettings.mode = TimelineBackgroundMode::color;
    p.webcamLayoutEnabled = true;
    p.webcamPipSizeOverride = 0.3;
    p.webcamMatteMethod = TimelineWebcamMatteMethod::greenScreen;

    const VexelTimelineSnapshot snapshot =
        makeTimelineSnapshot(p, "t", "window", false, false, false, {}, customMask);
    const std::string wire = wireJSONText(snapshot);
    const JSON json = JSON::parse(wire);
    const JSON& zooms = json["zoomSegments"];
    // The checks below index up to the third zoom, so a shorter list has to end the test here.
    ASSERT_EQ(zooms.size(), 3u);
    EXPECT_EQ(zooms[0]["pinned"], true);
    EXPECT_EQ(zooms[0]["manualCenterX"], 0.225);
    EXPECT_EQ(zooms[0]["manualCenterY"], 0.325);
    EXPECT_EQ(zooms[0]["magnification"], 4.0);
    // Both coordinates are needed to pin: the copy that kept just its x counts as following, like
    // the zoom that has neither.
    EXPECT_EQ(zooms[1]["pinned"], false);
    EXPECT_EQ(zooms[2]["pinned"], false);
    EXPECT_FALSE(zooms[2].contains("manualCenterX"));
    // The search text below also pins the order of keys: the framing keys come after the region,
    // and with no manual centre nothing stands between "pinned" and "magnification".
    EXPECT_EQ(zooms[2]["magnification"], 2.0);
    // The fields the snapshot had before keep their place.
    EXPECT_NE(wire.find(R"("source":"","confidence":1.0,"region":{"x":0.0,"y":0.0,"width":0.5,)"
                        R"("height":0.5},"pinned":false,"magnification":2.0})"),
              std::string::npos);

    EXPECT_EQ(json["punch3DSegments"][0]["id"], punch.id.uuidString());
    EXPECT_EQ(json["punch3DSegments"][0]["style"], "parallax");
    EXPECT_EQ(json["webcamLayoutSegments"][0]["id"], layout.id.uuidString());
    EXPECT_EQ(json["webcamLayoutSegments"][0]["shape"], "circle");
    // Compares the whole array, so an extra segment or key would fail too. The id is random on
    // each run and has to be spliced into the expected text.
    EXPECT_EQ(json["cursorVisibilitySegments"],
              JSON::parse(R"([{"id":")" + hidden.id.uuidString() +
                          R"(","start":3.0,"end":4.0,"hidesCursor":true}])"));
    EXPECT_EQ(json["background"]["mode"], "color");
    // The gradient stops travel even though the mode is a plain colour.
    EXPECT_EQ(json["background"]["gradientStops"].size(),
              p.backgroundSettings.gradientStops.size());
    EXPECT_EQ(json["webcam"]["layoutEnabled"], true);
    EXPECT_EQ(json["webcam"]["size"], 0.3);
    // The project has no webcam shape of its own, so the key is absent; the "circle" of the layout
    // segment must not appear here.
    EXPECT_FALSE(json["webcam"].contains("shape"));
    EXPECT_EQ(json["webcam"]["matteMethod"], "greenScreen");
    // Decoding gives back an equal snapshot with the new lanes, the zoom centres and the webcam
    // override filled in.
    EXPECT_EQ(decodeJSONText<VexelTimelineSnapshot>(wire), snapshot);
}

}  // namespace
}  // namespace agent_timeline_snapshot_tests
}  // namespace vexelo
