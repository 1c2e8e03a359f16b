/*
 * Checks how timeline lanes and clips are presented: which tracks get a row, how tall it is, in
 * what order lanes stand, and what titles, symbols and tooltips they carry. Most tests build bare
 * tracks with one helper and pass them, some with a project, to free functions that compute an
 * answer without keeping state. The project supplies what a track cannot know by itself, such as
 * whether the webcam layout is enabled or which media items exist. Two tests change one project
 * step by step, so their later expectations rest on the earlier edits.
 */
#include <gtest/gtest.h>

#include <limits>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Timeline/TimelineLaneLabels.h"
#include "Vexelo/Editor/Timeline/TimelineLaneMetrics.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"

namespace vexelo {
namespace {

// An empty pair of braces as the third argument means no source at all, which is not the same as a
// blank one such as " \n\t". Tests use it to reach the visibility flag.
TimelineTrack laneTrack(std::string id, TimelineTrackKind kind,
                        std::optional<std::string> source = std::nullopt, bool visible = true) {
    TimelineTrack t;
    t.id = std::move(id);
    t.kind = kind;
    t.source = std::move(source);
    t.isVisible = visible;
    return t;
}

TEST(TimelineLaneMetrics, OnlyTracksThatCanShowGetARow) {
    TimelineProject project;
    // A hidden track has no row whatever its kind. Being visible is not enough for the browser and
    // webcam layout kinds: this project is empty and has the layout switched off, so they get none
    // either.
    EXPECT_FALSE(isLaneShown(project, laneTrack("s", TimelineTrackKind::screencast, {}, false)));
    EXPECT_TRUE(isLaneShown(project, laneTrack("s", TimelineTrackKind::screencast)));
    EXPECT_FALSE(isLaneShown(project, laneTrack("b", TimelineTrackKind::browser)));
    EXPECT_FALSE(isLaneShown(project, laneTrack("l", TimelineTrackKind::webcamLayout)));
    // The punch lane, once shown, has its row before its first punch.
    EXPECT_TRUE(isLaneShown(project, laneTrack("p", TimelineTrackKind::punch3D)));
    EXPECT_FALSE(isLaneShown(project, laneTrack("p", TimelineTrackKind::punch3D, {}, false)));
    project.webcamLayoutEnabled = true;
    EXPECT_TRUE(isLaneShown(project, laneTrack("l", TimelineTrackKind::webcamLayout)));
}

TEST(TimelineLaneMetrics, LaneHeightsByKindAndCollapse) {
    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    TimelineProject& project = fixture.project;
    EXPECT_EQ(laneHeight(project, laneTrack("s", TimelineTrackKind::screencast)), 40);
    EXPECT_EQ(laneHeight(project, laneTrack("a", TimelineTrackKind::audio)), 40);
    EXPECT_EQ(laneHeight(project, laneTrack("i", TimelineTrackKind::ide)), 28);
    EXPECT_EQ(laneHeight(project, laneTrack("z", TimelineTrackKind::zoom)), 20);
    EXPECT_EQ(laneHeight(project, laneTrack("g", TimelineTrackKind::agent)), 38);
    // A lane whose rows its feature counts is as tall as the lane table says.
    const TimelineLaneRowsHeight rows = [](const TimelineProject&, TimelineTrackKind kind) {
        return kind == TimelineTrackKind::overlays ? std::optional<double>(39) : std::nullopt;
    };
    EXPECT_EQ(laneHeight(project, laneTrack("o", TimelineTrackKind::overlays), rows), 39);
    EXPECT_EQ(laneHeight(project, laneTrack("o", TimelineTrackKind::overlays)), 20);
    EXPECT_EQ(laneHeight(project, laneTrack("z", TimelineTrackKind::zoom), rows), 20);
}

TEST(TimelineLaneMetrics, LaneTitles) {
    struct Case {
        TimelineTrack track;
        const char* title;
    };
    // The track id is looked at before the source: vuz_webcam and vuz_audio win over whatever
    // device is named. A known source has to match exactly, so "system" becomes Computer audio,
    // while " system" misses and is shown as its trimmed text. Blank sources count as none, and
    // kinds such as zoom ignore the source and show the id.
    const Case cases[] = {
        {laneTrack("s", TimelineTrackKind::screencast, " \n\t"), "screencast"},
        {laneTrack("s", TimelineTrackKind::screencast, " Built-in Display "), "Built-in Display"},
        {laneTrack("c", TimelineTrackKind::webcam, "webcam"), "Camera"},
        {laneTrack("c", TimelineTrackKind::webcam, "FaceTime HD"), "FaceTime HD"},
        {laneTrack("c", TimelineTrackKind::webcam), "Camera"},
        {laneTrack("vuz_webcam", TimelineTrackKind::webcam, "FaceTime HD"), "Voice-over camera"},
        {laneTrack("a", TimelineTrackKind::audio, "system"), "Computer audio"},
        {laneTrack("a", TimelineTrackKind::audio, " system"), "system"},
        {laneTrack("a", TimelineTrackKind::audio, "microphone"), "Microphone"},
        {laneTrack("vuz_audio", TimelineTrackKind::audio, "system"), "voiceover"},
        {laneTrack("a", TimelineTrackKind::audio), "audio"},
        {laneTrack("i", TimelineTrackKind::ide), "events"},
        {laneTrack("g", TimelineTrackKind::agent), "agent session"},
        {laneTrack("zoom-1", TimelineTrackKind::zoom, "ignored"), "zoom-1"},
        {laneTrack("u", TimelineTrackKind::unknown), "u"},
        {laneTrack("l", TimelineTrackKind::webcamLayout), "layout"},
    };
    for (const Case& c : cases) EXPECT_EQ(laneTitle(c.track), c.title) << c.track.id;
}

TEST(TimelineLaneMetrics, SegmentDurationTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The form is chosen from the unrounded length: 9.96 is below 10 and keeps its decimal as
    // 10.0s, 59.6 is below a minute and reads 60s, and 3599.7 is below an hour and reads 60:00.
    // 3725 is 1 h, 2 min and 5 s.
    const std::pair<double, const char*> cases[] = {
        {0, "0.0s"},       {9.96, "10.0s"},   {10.4, "10s"}, {59.6, "60s"}, {75, "1:15"},
        {3599.7, "60:00"}, {3725, "1:02:05"}, {-3, "0.0s"},  {nan, "0.0s"},
    };
    // The segment starts at 2, not 0, so a function that formatted the end instead of the
    // difference would fail.
    for (const auto& [length, text] : cases) EXPECT_EQ(formatSegmentDuration(2, 2 + length), text);
}

TEST(TimelineLaneMetrics, KeystrokesSortStablyAndBrowserCategories) {
    std::vector<TimelineKeystrokeEvent> keys(3);
    // B and C share the time 2 and must keep their stored order behind A. A sort that is not
    // stable could just as well give ACB.
    keys[0].t = 2, keys[0].combo = "B";
    keys[1].t = 1, keys[1].combo = "A";
    keys[2].t = 2, keys[2].combo = "C";
    sortKeystrokeEventsByTime(keys);
    EXPECT_EQ(keys[0].combo + keys[1].combo + keys[2].combo, "ABC");

    // Known event types share a category, as focus and input do. Other types are capitalised word
    // by word with the remaining letters lowered, which turns formSubmit into Formsubmit, and an
    // empty type becomes Event.
    const std::pair<const char*, const char*> cases[] = {
        {"pageReady", "Page"},
        {"focus", "Input"},
        {"input", "Input"},
        {"scrollStop", "Scroll"},
        {"formSubmit", "Formsubmit"},
        {"", "Event"},
        {"tab switched", "Tab Switched"},
        {"Click", "Click"},
    };
    for (const auto& [type, title] : cases) {
        BrowserRecordedEventPayload event;
        event.eventType = type;
        EXPECT_EQ(browserEventCategoryTitle(event), title) << type;
    }
}

TEST(TimelineLaneOrder, SortsByKindRankThenIdAndKeepsTies) {
    auto ids = [](const std::vector<TimelineTrack>& tracks) {
        std::string out;
        // Appends the source to the id, so that two tracks with the same id can be told apart in
        // the result.
        for (const auto& t : tracks) out += t.id + (t.source ? *t.source : "") + " ";
        return out;
    };
    const std::vector<TimelineTrack> stored = {laneTrack("mic", TimelineTrackKind::audio),
                                               laneTrack("s", TimelineTrackKind::screencast),
                                               laneTrack("z", TimelineTrackKind::zoom)};
    EXPECT_EQ(ids(sortTracksInLaneOrder(stored)), "s z mic ");
    EXPECT_EQ(ids(sortTracksInLaneOrder({})), "");

    const std::vector<TimelineTrack> shared = {
        laneTrack("b", TimelineTrackKind::agent), laneTrack("c", TimelineTrackKind::ide),
        laneTrack("a", TimelineTrackKind::agent), laneTrack("k", TimelineTrackKind::unknown),
        laneTrack("j", TimelineTrackKind::cursor)};
    // Kinds of one rank interleave by id: rank 9 a, b, c; rank 10 j, k.
    EXPECT_EQ(ids(sortTracksInLaneOrder(shared)), "a b c j k ");

    const std::vector<TimelineTrack> twins = {
        laneTrack("x", TimelineTrackKind::cursor, "1"),
        laneTrack("x", TimelineTrackKind::cursor, "2"), laneTrack("o", TimelineTrackKind::overlays),
        laneTrack("w", TimelineTrackKind::webcam), laneTrack("r", TimelineTrackKind::redactions)};
    EXPECT_EQ(ids(sortTracksInLaneOrder(twins)), "o r w x1 x2 ");
    // Neither twin comes before the other. A comparison that said yes for equal tracks would break
    // the ordering a sort relies on; with both answers false, the stored order x1, x2 decides.
    EXPECT_FALSE(precedesInLaneOrder(twins[0], twins[1]));
    EXPECT_FALSE(precedesInLaneOrder(twins[1], twins[0]));
}

TEST(TimelineLaneHeaders, SymbolsRolesAndTooltips) {
    // The voice-over id wins over the source here too: the same source, system, gives a microphone
    // for vuz_audio and a speaker for another audio track. Without a source the general waveform
    // is used.
    EXPECT_EQ(laneSymbolName(laneTrack("vuz_audio", TimelineTrackKind::audio, "system")),
              "mic.fill");
    EXPECT_EQ(laneSymbolName(laneTrack("a", TimelineTrackKind::audio, "system")),
              "speaker.wave.2.fill");
    EXPECT_EQ(laneSymbolName(laneTrack("a", TimelineTrackKind::audio)), "waveform");
    EXPECT_EQ(laneSymbolName(laneTrack("u", TimelineTrackKind::unknown)), "questionmark.square");
    EXPECT_EQ(laneColorRole(TimelineTrackKind::unknown), TimelineLaneColorRole::fallback);
    EXPECT_EQ(laneColorRole(TimelineTrackKind::redactions), TimelineLaneColorRole::metadata);
    EXPECT_EQ(laneColorRole(TimelineTrackKind::punch3D), TimelineLaneColorRole::zoom);
    EXPECT_EQ(hideLaneTooltip(laneTrack("i", TimelineTrackKind::ide)),
              "Hide the events lane. Bring it back from the eye menu above the lane headers.");
    // A lane named by its id reads as words, in menus and tooltips alike.
    EXPECT_EQ(hideLaneTooltip(laneTrack("punch_3d", TimelineTrackKind::punch3D)),
              "Hide the 3D Punch lane. Bring it back from the eye menu above the lane headers.");
    EXPECT_EQ(laneWordsTitle(laneTrack("punch_3d", TimelineTrackKind::punch3D)), "3D Punch");
    EXPECT_EQ(laneWordsTitle(laneTrack("overlays", TimelineTrackKind::overlays)), "Overlays");
    EXPECT_EQ(laneWordsTitle(laneTrack("zoom", TimelineTrackKind::zoom)), "Zoom");
    EXPECT_EQ(laneWordsTitle(laneTrack("agent", TimelineTrackKind::agent)), "Agent Session");
    // This wording is separate from the lane header's: laneTitle gives voiceover for the same
    // track.
    EXPECT_EQ(laneWordsTitle(laneTrack("vuz_audio", TimelineTrackKind::audio)), "Voice-over");
    // The flag says whether the lane is collapsed now, and the text offers the opposite action:
    // true gives Expand, false gives Collapse.
    EXPECT_EQ(laneCollapseTooltip(TimelineTrackKind::redactions, true),
              "Expand the redactions lane to trim start / end on each block.");
    EXPECT_EQ(laneCollapseTooltip(TimelineTrackKind::overlays, false),
              "Collapse the overlays lane.");
    EXPECT_FALSE(laneCollapseToggle(TimelineTrackKind::zoom));
}

TEST(TimelineLaneHeaders, HiddenLanesListedInLaneOrderWhenTheyWouldShow) {
    TimelineProject project;
    project.tracks = {laneTrack("o", TimelineTrackKind::overlays, {}, false),
                      laneTrack("b", TimelineTrackKind::browser, {}, false),
                      laneTrack("l", TimelineTrackKind::webcamLayout, {}, false),
                      laneTrack("p", TimelineTrackKind::punch3D, {}, false),
                      laneTrack("z", TimelineTrackKind::zoom, {}, false),
                      laneTrack("s", TimelineTrackKind::screencast)};
    // Captures the project by reference, so each call lists it as it stands after the latest
    // change.
    auto listed = [&] {
        std::string out;
        for (const auto& t : hiddenLaneTracks(project)) out += t.id;
        return out;
    };
    // A hidden punch lane is offered before it holds a punch, and so is the cursor-visibility
    // strip, which shows nothing until it has a segment or is shown by hand.
    EXPECT_EQ(listed(), "zpocursor");
    project.webcamLayoutEnabled = true;
    EXPECT_EQ(listed(), "zpolcursor");
    EXPECT_EQ(laneWordsTitle(hiddenLaneTracks(project).back()), "Cursor Visibility");
    // With a segment in the project and still no cursor track, the strip is no longer offered as
    // hidden.
    project.cursorVisibilitySegments = {{Uuid::random(), 1, 2, true}};
    EXPECT_EQ(listed(), "zpol");
    // Once it has its track, the track says; the strip lies on the screen lane or nowhere.
    project.tracks.push_back(laneTrack("c", TimelineTrackKind::cursor, {}, false));
    EXPECT_EQ(listed(), "zpolc");
    project.tracks.back().isVisible = true;
    EXPECT_EQ(listed(), "zpol");
    project.tracks.back().isVisible = false;
    // Index 5 is the screencast track, as the cursor track was added behind it. The cursor track
    // was hidden again just before, yet c is missing from the result: with the screen lane hidden
    // the strip has nothing to lie on and is not offered.
    project.tracks[5].isVisible = false;
    EXPECT_EQ(listed(), "szpol");
}

TEST(TimelineClipLabels, TitlesMediaItemsAndWaveformKeys) {
    TimelineProject project;
    TimelineMediaItem primary;
    primary.displayName = "Recording";
    TimelineMediaItem imported;
    imported.relativePath = "media/intro.mov";
    imported.displayName = "Intro";
    // The library holds copies, so the pointer checks below compare against the project's own
    // elements. The first item has no path and stands for clips that name no media.
    project.mediaLibrary = {primary, imported};
    const TimelineTrack screen = laneTrack("s", TimelineTrackKind::screencast);
    const TimelineTrack webcam = laneTrack("c", TimelineTrackKind::webcam, "webcam");
    const TimelineTrack other = laneTrack("u", TimelineTrackKind::unknown);

    TimelineTrackClip blankPath;
    blankPath.mediaRelativePath = "   ";
    EXPECT_EQ(mediaItemForClip(project, blankPath), &project.mediaLibrary[0]);
    EXPECT_EQ(clipWaveformKey(blankPath, "screen"), "screen");

    TimelineTrackClip intro;
    // The path is trimmed before it is compared and before it goes into the waveform key.
    // Untrimmed, the clip would miss its media item and have a key unlike that of other clips of
    // the same file.
    intro.mediaRelativePath = " media/intro.mov\n";
    EXPECT_EQ(mediaItemForClip(project, intro), &project.mediaLibrary[1]);
    EXPECT_EQ(clipWaveformKey(intro, "screen"), "media:media/intro.mov");
    EXPECT_EQ(clipDisplayTitle(project, intro, other), "Intro");
    // Webcam and audio clips keep the lane title even with a named media item.
    EXPECT_EQ(clipDisplayTitle(project, intro, webcam), "Camera");

    TimelineTrackClip missing;
    // A path that matches nothing gives no item, rather than falling back to the first one as a
    // blank path does. The title then comes from the lane, here its id.
    missing.mediaRelativePath = "media/gone.mov";
    EXPECT_EQ(mediaItemForClip(project, missing), nullptr);
    EXPECT_EQ(clipDisplayTitle(project, missing, other), "u");

    TimelineTrackClip labelled;
    // A label on the clip is trimmed and goes before the lane's title. Once it is empty the lane's
    // title returns, not the name Recording of the first media item.
    labelled.sourceLabel = "  Safari  ";
    EXPECT_EQ(clipDisplayTitle(project, labelled, screen), "Safari");
    labelled.sourceLabel = "";
    EXPECT_EQ(clipDisplayTitle(project, labelled, screen), "screencast");
}

}  // namespace
}  // namespace vexelo
