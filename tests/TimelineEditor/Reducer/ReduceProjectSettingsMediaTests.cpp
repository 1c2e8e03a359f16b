// The media library, placing library items on the timeline, and voice-over takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Reducer/ReducerTestSupport.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineDurationAndSelection.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using fixtures::clipsOfTrack;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using reducertest::reduceEdit;

using reducertest::inf;
using reducertest::nan;

// Builds a library entry without capture metadata or telemetry; tests that need them assign them
// to the result. The path is optional because the library accepts items without one, though
// placing refuses them. importedAt defaults to 0, so only the library-order test gives its items
// distinct times.
TimelineMediaItem mediaItem(std::uint8_t id, std::optional<std::string> path, double duration,
                            double importedAt = 0) {
    TimelineMediaItem item;
    item.id = fixtureID(id);
    item.relativePath = std::move(path);
    item.kind = TimelineMediaItemKind::imported;
    item.displayName = "clip";
    item.duration = duration;
    item.importedAt = Date{importedAt};
    return item;
}

// A project of `duration` seconds with a screen track (clips as given) and the item `media` (id
// 90, 3 s, "assets/media/take.mov") in the library.
TimelineProject placementProject(double duration, std::vector<TimelineTrackClip> screenClips = {}) {
    // Source length, project length and out point start equal, so a placement that moves one of
    // them and forgets another shows up in the checks. The track list has no audio lane; tests
    // that check the companion sound clip bring one of their own.
    TimelineProject p;
    p.sourceDuration = duration;
    p.duration = duration;
    p.outPoint = duration;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast)};
    p.trackClips = std::move(screenClips);
    p.mediaLibrary = {mediaItem(90, "assets/media/take.mov", 3)};
    return p;
}

// Must stay equal to the id placementProject gives its library item. Tests that put another item
// in the library reuse id 90 so that this constant still finds it.
const Uuid media = fixtureID(90);

// Keeps the order of the input, so a comparison checks the sequence of clips as well as their
// times. The pairs are compared with exact equality; tests whose times pick up rounding, such as 5
// - 0.12, compare single values with EXPECT_DOUBLE_EQ instead.
std::vector<std::pair<double, double>> clipSpans(const std::vector<TimelineTrackClip>& clips) {
    std::vector<std::pair<double, double>> out;
    for (const auto& c : clips) out.emplace_back(c.start, c.end);
    return out;
}

// The order expected of the project's clip list: grouped by track id, then by rising start. Two
// clips with the same track and start pass in either order, since is_sorted complains only when a
// later element compares less than an earlier one.
bool clipOrderHolds(const TimelineProject& p) {
    return std::is_sorted(p.trackClips.begin(), p.trackClips.end(),
                          [](const TimelineTrackClip& a, const TimelineTrackClip& b) {
                              // The track id decides first and start matters only inside one
                              // track. Comparing start alone would demand that clips of different
                              // lanes interleave by time.
                              if (a.trackID != b.trackID) return a.trackID < b.trackID;
                              return a.start < b.start;
                          });
}

// ---- Library -------------------------------------------------------------------------------

TEST(ReduceProjectSettingsMedia, AddingReplacesByIdAndKeepsTheLibraryOrder) {
    TimelineProject p;
    // The two entries are in falling import time, 200 then 100, and their paths are in falling
    // order too. The edits below change the import time of the first, which shows whether
    // replacing an entry moves it.
    p.mediaLibrary = {mediaItem(1, "b.mov", 2, 200), mediaItem(2, "a.mov", 2, 100)};

    TimelineMediaItem pathless = mediaItem(3, std::nullopt, 4, 300);
    EXPECT_TRUE(reduceEdit(p, Op::AddMediaItem{.value = pathless}));
    // Same id as the first entry, but with import time 50, now older than the 100 of item 2. A
    // replacement that sorted the list again by this new time would push it to the back.
    TimelineMediaItem renamed = mediaItem(1, "b.mov", 2, 50);
    renamed.displayName = "renamed";
    EXPECT_TRUE(reduceEdit(p, Op::AddMediaItem{.value = renamed}));

    std::vector<Uuid> order;
    for (const auto& item : p.mediaLibrary) order.push_back(item.id);
    // Item 3, imported at 300, goes to the front. Item 1 stays ahead of item 2 although its time
    // fell from 200 to 50; newest-first sorting on the new times would give 3, 2, 1 and fail here.
    EXPECT_EQ(order, (std::vector<Uuid>{fixtureID(3), fixtureID(1), fixtureID(2)}));
    EXPECT_EQ(p.mediaLibrary[1].displayName, "renamed");

    // Adding an identical entry changes nothing but still counts.
    const TimelineProject before = p;
    // The flag says that the operation was accepted, not that something differs, so the whole
    // project is compared separately. Several setters in the settings tests follow the same
    // convention.
    EXPECT_TRUE(reduceEdit(p, Op::AddMediaItem{.value = renamed}));
    EXPECT_EQ(p, before);
}

TEST(ReduceProjectSettingsMedia, AddedItemsCarryNoReadingThatIsNotANumber) {
    // The item mixes readings that are valid with ones that are NaN or infinite, because each kind
    // is handled differently on the way into the library: plain numbers become 0, optional ones
    // become empty, and a click without a usable time is dropped.
    TimelineMediaItem item = mediaItem(1, "a.mov", nan);
    item.captureMetadata = TimelineMediaCaptureMetadata{1920, 1080, inf, std::nullopt};
    TimelineMediaTelemetry telemetry;
    // The first click has a good time and a NaN coordinate, the second a NaN time and good
    // coordinates. Only the first may survive, with its coordinate set to 0, since a click without
    // a time has no place on the timeline.
    telemetry.clickEvents = {TimelineClickEvent{1, 0.5, nan}, TimelineClickEvent{nan, 0.2, 0.2}};
    TimelineCursorSample sample;
    sample.t = 2;
    sample.x = inf;
    sample.activity = nan;
    telemetry.cursorSamples = {sample};
    BrowserRecordedEventPayload browser;
    // Unlike a click, a browser event with a NaN time is kept: its time is optional and is
    // cleared. The viewport mixes an infinite width with a valid height to show that one bad
    // reading does not discard its neighbour.
    browser.t = nan;
    browser.viewport = BrowserViewportPayload{};
    browser.viewport->width = inf;
    browser.viewport->height = 900;
    telemetry.browserEvents = {browser};
    item.telemetry = telemetry;

    TimelineProject p;
    EXPECT_TRUE(reduceEdit(p, Op::AddMediaItem{.value = item}));
    ASSERT_EQ(p.mediaLibrary.size(), 1u);
    const TimelineMediaItem& stored = p.mediaLibrary[0];
    // A NaN length is stored as 0 rather than refused. That leaves the item in the library but too
    // short to place, which the last check of this test relies on.
    EXPECT_EQ(stored.duration, 0);
    EXPECT_EQ(stored.captureMetadata->frameRate, std::nullopt);
    // Asserted before indexing, because the size is what proves that the click with the NaN time
    // is gone; element 0 is then the click whose second coordinate went from NaN to 0.
    ASSERT_EQ(stored.telemetry->clickEvents.size(), 1u);
    EXPECT_EQ(stored.telemetry->clickEvents[0], (TimelineClickEvent{1, 0.5, 0}));
    EXPECT_EQ(stored.telemetry->cursorSamples[0].x, 0);
    EXPECT_EQ(stored.telemetry->cursorSamples[0].activity, 0);
    const auto& storedBrowser = stored.telemetry->browserEvents[0];
    EXPECT_EQ(storedBrowser.t, std::nullopt);
    EXPECT_EQ(storedBrowser.viewport->width, std::nullopt);
    EXPECT_EQ(storedBrowser.viewport->height, 900);

    // An item whose length is not a number is never placed.
    EXPECT_FALSE(reduceEdit(p, Op::AppendMediaItemToTimeline{.value = item.id}));
}

// ---- Placing -------------------------------------------------------------------------------

TEST(ReduceProjectSettingsMedia, PlacementGuardsRefuseWithoutChanges) {
    // The requested id is kept apart from the item so that a row can ask for something the library
    // lacks: the first row stores item 91 and asks for 92. The other rows ask for the stored item
    // and must fail on its path or its length.
    struct Case {
        const char* name;
        TimelineMediaItem item;
        Uuid requested;
    };
    const std::vector<Case> cases = {
        {"no such item", mediaItem(91, "a.mov", 3), fixtureID(92)},
        {"no path", mediaItem(91, std::nullopt, 3), fixtureID(91)},
        {"a blank path", mediaItem(91, " \n\t", 3), fixtureID(91)},
        {"too short", mediaItem(91, "a.mov", 0.0001), fixtureID(91)},
        {"endless", mediaItem(91, "a.mov", inf), fixtureID(91)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineProject p;  // no screencast track: a refused placement must not add one
        p.duration = p.outPoint = p.sourceDuration = 10;
        // The item is written straight into the library instead of through AddMediaItem, which
        // cleans lengths that are not numbers. That is how the infinite length in the last row
        // reaches the placement guard unchanged.
        p.mediaLibrary = {c.item};
        const TimelineProject before = p;
        EXPECT_FALSE(reduceEdit(p, Op::AppendMediaItemToTimeline{.value = c.requested}));
        EXPECT_EQ(p, before);
        // Both placing operations run on the same project. This works because the comparison above
        // has just shown that the refused append left it untouched.
        EXPECT_FALSE(reduceEdit(p, Op::InsertMediaItemAtPlayhead{.value = c.requested}));
        EXPECT_EQ(p, before);
    }
}

TEST(ReduceProjectSettingsMedia, AppendGoesAfterTheLastScreenClip) {
    // There is a gap between 4 and 6 and free time from 9.5 to 12. The expected place, 9.5, shows
    // that an append fills no earlier gap and ignores the project's end as long as the screen
    // track has clips.
    TimelineProject p = placementProject(12, {fixtureClip(fixtureID(1), "screen", 0, 4, 0, 4),
                                              fixtureClip(fixtureID(2), "screen", 6, 9.5, 6, 9.5)});
    EXPECT_TRUE(reduceEdit(p, Op::AppendMediaItemToTimeline{.value = media}));

    const auto screen = clipsOfTrack(p, "screen");
    ASSERT_EQ(screen.size(), 3u);
    const TimelineTrackClip& placed = screen[2];
    // The 3 s item starts at the last clip's end: 9.5 + 3 = 12.5. This reaches past the old length
    // of 12, so the project length and the out point grow to 12.5 as well.
    EXPECT_EQ(std::pair(placed.start, placed.end), std::pair(9.5, 12.5));
    EXPECT_EQ(std::pair(placed.sourceStart, placed.sourceEnd), std::pair(0.0, 3.0));
    EXPECT_EQ(placed.mediaRelativePath, "assets/media/take.mov");
    EXPECT_EQ(placed.speed, 1);
    EXPECT_FALSE(placed.isHold);
    EXPECT_DOUBLE_EQ(p.duration, 12.5);
    EXPECT_DOUBLE_EQ(p.outPoint, 12.5);

    // A second append goes right after the first one.
    EXPECT_TRUE(reduceEdit(p, Op::AppendMediaItemToTimeline{.value = media}));
    // The first appended clip is now the last one, so the second starts at its end: 12.5 + 3 =
    // 15.5. Placing the same library item twice is allowed and gives two clips.
    EXPECT_EQ(clipSpans(clipsOfTrack(p, "screen")).back(), std::pair(12.5, 15.5));
    EXPECT_DOUBLE_EQ(p.duration, 15.5);

    // The appended media stays in the project when its length is later worked out again.
    refreshProjectDuration(p);
    // Refreshing derives the length again from the project's content. If the append had raised
    // only the duration and left other lengths behind, the refresh could shrink the project and
    // cut off the new clip.
    EXPECT_DOUBLE_EQ(p.duration, 15.5);
}

TEST(ReduceProjectSettingsMedia, AppendOnAnEmptyScreenTrackStartsAtTheEnd) {
    TimelineProject p = placementProject(12);
    // The trim end is pulled in to 8 to tell two possible anchors apart. The clip is expected at
    // 12, so an empty screen track uses the project length and not the out point.
    p.outPoint = 8;
    EXPECT_TRUE(reduceEdit(p, Op::AppendMediaItemToTimeline{.value = media}));
    EXPECT_EQ(clipSpans(clipsOfTrack(p, "screen")),
              (std::vector<std::pair<double, double>>{{12, 15}}));
    EXPECT_DOUBLE_EQ(p.duration, 15);
    EXPECT_DOUBLE_EQ(p.outPoint, 15);
    // The source length must follow too: 12 + 3 = 15 holds for the duration, the out point and the
    // source length alike.
    EXPECT_DOUBLE_EQ(p.sourceDuration, 15);
}

TEST(ReduceProjectSettingsMedia, FirstPlacementCreatesTheScreenTrackFirstInLaneOrder) {
    TimelineProject p = placementProject(5);
    // The lanes are deliberately listed with audio before zoom. After the placement the zoom lane
    // comes before the microphone, so adding the screen track also puts the existing lanes in lane
    // order and does not just insert at the front.
    p.tracks = {fixtureTrack("microphone", TimelineTrackKind::audio),
                fixtureTrack("zoom", TimelineTrackKind::zoom)};
    EXPECT_TRUE(reduceEdit(p, Op::AppendMediaItemToTimeline{.value = media}));
    ASSERT_EQ(p.tracks.size(), 3u);
    const TimelineTrack& screen = p.tracks[0];
    // The created track gets the id \"screencast\", unlike the \"screen\" lane used by the
    // fixtures in this file. Code that looks for the lane must therefore go by its kind, not by
    // one fixed id.
    EXPECT_EQ(screen.id, "screencast");
    EXPECT_EQ(screen.kind, TimelineTrackKind::screencast);
    EXPECT_EQ(screen.source, "recording.mov");
    EXPECT_TRUE(screen.hasContent && screen.editable && screen.isVisible);
    EXPECT_EQ(p.tracks[1].id, "zoom");
    EXPECT_EQ(p.tracks[2].id, "microphone");

    // The item's sound goes on the first audio track, at the same times.
    const auto audio = clipsOfTrack(p, "microphone");
    ASSERT_EQ(audio.size(), 1u);
    // With no screen clip yet the item starts at the project length of 5 and ends at 5 + 3 = 8,
    // and the sound clip takes the same span. It has its own id, so either clip can be addressed
    // alone.
    EXPECT_EQ(std::pair(audio[0].start, audio[0].end), std::pair(5.0, 8.0));
    EXPECT_EQ(audio[0].mediaRelativePath, "assets/media/take.mov");
    EXPECT_NE(audio[0].id, clipsOfTrack(p, "screencast")[0].id);
}

TEST(ReduceProjectSettingsMedia, PlacementSelectsOnlyTheNewScreenClip) {
    auto f = fixtures::makeEditorFixture();
    TimelineProject& p = f.project;
    p.mediaLibrary.push_back(mediaItem(90, "assets/media/take.mov", 3));
    // An annotation and a zoom segment are selected beforehand, in the single-value fields as well
    // as in the set. Placement must replace the set and clear both fields, or the two ways of
    // storing the selection would disagree.
    p.selectedAnnotationID = f.annotation;
    p.selectedZoomSegmentID = f.zoomSegmentA;
    p.selectedTimelineItems = {TimelineSelectionItem::annotation(f.annotation)};

    EXPECT_TRUE(reduceEdit(p, Op::AppendMediaItemToTimeline{.value = media}));
    const auto screen = clipsOfTrack(p, "screen");
    // An append puts its clip after the others on the screen lane, so the last clip of the lane is
    // the new one.
    const Uuid placed = screen.back().id;
    EXPECT_EQ(p.selectedClipID, placed);
    EXPECT_EQ(p.selectedTimelineItems, TimelineSelectionSet{TimelineSelectionItem::clip(placed)});
    EXPECT_EQ(p.selectedAnnotationID, std::nullopt);
    EXPECT_EQ(p.selectedZoomSegmentID, std::nullopt);
    EXPECT_TRUE(clipOrderHolds(p));
    // Only one companion clip, on the first audio track of the list.
    EXPECT_EQ(clipsOfTrack(p, "microphone").size(), 2u);
    EXPECT_EQ(clipsOfTrack(p, "music").size(), 1u);
}

TEST(ReduceProjectSettingsMedia, RecordedEventsFollowTheClipOntoTheTimeline) {
    TimelineProject p = placementProject(10, {fixtureClip(fixtureID(1), "screen", 0, 10, 0, 10)});
    TimelineMediaItem item = mediaItem(90, "assets/media/take.mov", 5);
    TimelineMediaTelemetry telemetry;
    // The item is placed at 10, after the 0 to 10 clip, so its events move by 10. The clicks are
    // out of order on purpose. The one at 5.00005 lies just past the 5 s item and is still taken,
    // while the one at 5.2 is left out, which shows a small tolerance at the end.
    telemetry.clickEvents = {TimelineClickEvent{5.00005, 0.1, 0.1}, TimelineClickEvent{2, 0.3, 0.4},
                             TimelineClickEvent{5.2, 0.5, 0.5}};
    TimelineScrollEvent scroll;
    scroll.id = fixtureID(60);
    scroll.t = 1;
    telemetry.scrollEvents = {scroll};
    TimelineKeystrokeEvent key;
    key.id = fixtureID(61);
    key.t = 0;
    key.combo = "⌘S";
    telemetry.keystrokeEvents = {key};
    // The time 1 lies well inside the item, so its absence afterwards cannot be put down to the
    // range check that drops the click at 5.2.
    IDERecordedEventPayload ide;
    ide.t = 1;
    telemetry.ideEvents = {ide};
    item.telemetry = telemetry;
    p.mediaLibrary = {item};
    p.clickEvents = {TimelineClickEvent{11, 0.9, 0.9}, TimelineClickEvent{12, 0.7, 0.7},
                     TimelineClickEvent{14, 0.9, 0.9}};

    EXPECT_TRUE(reduceEdit(p, Op::AppendMediaItemToTimeline{.value = media}));
    std::vector<double> clickTimes;
    for (const auto& click : p.clickEvents) clickTimes.push_back(click.t);
    // Three clicks of the project plus two of the item's three, merged by time: 11, 12, 12, 14,
    // 15.00005. The unsorted input order of the item must not survive the merge.
    ASSERT_EQ(clickTimes.size(), 5u);
    EXPECT_DOUBLE_EQ(clickTimes[0], 11);
    EXPECT_DOUBLE_EQ(clickTimes[1], 12);
    EXPECT_DOUBLE_EQ(clickTimes[2], 12);
    EXPECT_DOUBLE_EQ(clickTimes[3], 14);
    // A tolerance is used here because 10 + 5.00005 is rounded in binary; the other times are
    // whole numbers and come out exact.
    EXPECT_NEAR(clickTimes[4], 15.00005, 1e-9);
    // At equal times the lane's own event stays ahead of the placed one.
    EXPECT_EQ(p.clickEvents[1].x, 0.7);
    EXPECT_EQ(p.clickEvents[2].x, 0.3);

    ASSERT_EQ(p.scrollEvents.size(), 1u);
    EXPECT_DOUBLE_EQ(p.scrollEvents[0].t, 11);
    // Scroll and keystroke events get new ids when they are copied. Keeping the item's ids would
    // give two events the same id once the item is placed a second time.
    EXPECT_NE(p.scrollEvents[0].id, scroll.id);
    ASSERT_EQ(p.keystrokeEvents.size(), 1u);
    EXPECT_DOUBLE_EQ(p.keystrokeEvents[0].t, 10);
    EXPECT_EQ(p.keystrokeEvents[0].combo, "⌘S");
    EXPECT_NE(p.keystrokeEvents[0].id, key.id);
    // Editor and browser events of the item are not merged.
    EXPECT_TRUE(p.ideEvents.empty());
}

TEST(ReduceProjectSettingsMedia, InsertAtThePlayheadPushesLaterContentAndLengthensTheProject) {
    TimelineProject p = placementProject(10, {fixtureClip(fixtureID(1), "screen", 0, 10, 0, 10)});
    p.playhead = 4;
    EXPECT_TRUE(reduceEdit(p, Op::InsertMediaItemAtPlayhead{.value = media}));

    const auto screen = clipsOfTrack(p, "screen");
    // The playhead at 4 cuts the 0 to 10 clip in two. The new clip takes 4 to 4 + 3 = 7, and the
    // right piece, once 4 to 10, moves by 3 to 7 to 13.
    EXPECT_EQ(clipSpans(screen), (std::vector<std::pair<double, double>>{{0, 4}, {4, 7}, {7, 13}}));
    EXPECT_EQ(screen[0].id, fixtureID(1));
    EXPECT_EQ(screen[1].mediaRelativePath, "assets/media/take.mov");
    // Only the timeline position of the pushed piece shifts. Its source range stays 4 to 10, so it
    // goes on playing from the frame where the cut was made.
    EXPECT_EQ(std::pair(screen[2].sourceStart, screen[2].sourceEnd), std::pair(4.0, 10.0));
    // Everything the project held is still inside it.
    EXPECT_DOUBLE_EQ(p.duration, 13);
    EXPECT_DOUBLE_EQ(p.outPoint, 13);
    // Only a lower bound is checked: the source must reach the end of the pushed content, and the
    // test does not pin down its exact value.
    EXPECT_GE(p.sourceDuration, 13);
    EXPECT_DOUBLE_EQ(p.playhead, 4);
    EXPECT_EQ(p.selectedClipID, screen[1].id);
    EXPECT_EQ(p.selectedTimelineItems,
              TimelineSelectionSet{TimelineSelectionItem::clip(screen[1].id)});
}

TEST(ReduceProjectSettingsMedia, InsertKeepsEveryLaneOfAFullProjectInside) {
    auto f = fixtures::makeEditorFixture();
    TimelineProject& p = f.project;
    p.mediaLibrary.push_back(mediaItem(90, "assets/media/take.mov", 3));
    p.playhead = 9;
    EXPECT_TRUE(reduceEdit(p, Op::InsertMediaItemAtPlayhead{.value = media}));

    EXPECT_DOUBLE_EQ(p.duration, 23);
    // Works on any lane for which the fixtures offer a spans overload. An empty lane gives 0 and
    // so passes the check below without proving anything about that lane.
    auto latestEnd = [](const auto& lane) {
        double end = 0;
        for (const auto& span : fixtures::spans(lane)) end = std::max(end, span.second);
        return end;
    };
    // The lanes hold different types, so their ends are collected as plain numbers first. The test
    // checks the bound for each listed lane, not how far each item was pushed. A newly added timed
    // lane has to be listed here to be covered.
    for (double end : {latestEnd(p.trackClips), latestEnd(p.zoomSegments), latestEnd(p.annotations),
                       latestEnd(p.visualAssets), latestEnd(p.subtitleSegments),
                       latestEnd(p.webcamLayoutSegments), latestEnd(p.redactionDetections),
                       latestEnd(p.textReplacementOverlays), latestEnd(p.cursorVisibilitySegments),
                       latestEnd(p.punch3DSegments)})
        EXPECT_LE(end, p.duration);
    // A later length refresh keeps the pushed content too.
    refreshProjectDuration(p);
    EXPECT_DOUBLE_EQ(p.duration, 23);
}

TEST(ReduceProjectSettingsMedia, InsertTimeIsBroughtOntoTheTimeline) {
    for (auto [playhead, expected] :
         std::vector<std::pair<double, double>>{{nan, 0}, {-2, 0}, {25, 10}, {10, 10}}) {
        SCOPED_TRACE(playhead);
        // The screen track is empty, so the clip's start is exactly the corrected insert time. NaN
        // and -2 give 0, and 25 gives the project end, 10. The exact end is itself a valid insert
        // time and yields a clip from 10 to 13.
        TimelineProject p = placementProject(10);
        p.playhead = playhead;
        EXPECT_TRUE(reduceEdit(p, Op::InsertMediaItemAtPlayhead{.value = media}));
        const auto screen = clipsOfTrack(p, "screen");
        ASSERT_EQ(screen.size(), 1u);
        EXPECT_DOUBLE_EQ(screen[0].start, expected);
        // The corrected time is written back to the playhead, so it ends at the new clip's start
        // and no longer holds NaN or a time outside the project.
        EXPECT_DOUBLE_EQ(p.playhead, expected);
        EXPECT_DOUBLE_EQ(p.duration, 13);
    }
}

// ---- Voice-over takes ------------------------------------------------------------------------

TimelineVuzTake take(double start, double duration, double latency = 0, bool webcam = false) {
    // All takes built here share one file path, which the removal test uses to find its clips. The
    // latency offset is signed and is added to the start: start 5 with offset -0.12 is placed at
    // 4.88.
    return TimelineVuzTake{.mediaRelativePath = "assets/vuz/take-1.mov",
                           .start = start,
                           .duration = duration,
                           .includesWebcam = webcam,
                           .sourceStart = 0,
                           .latencyOffset = latency};
}

// The screen clip fills the whole 10 s and there are no dub tracks, so a first take has to create
// the tracks it needs. Tests that overwrite older takes add those clips themselves.
TimelineProject takeProject() {
    TimelineProject p;
    p.sourceDuration = p.duration = p.outPoint = 10;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast)};
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 10, 0, 10)};
    return p;
}

TEST(ReduceProjectSettingsTakes, ATakeIsPlacedAtItsCorrectedTime) {
    TimelineProject p = takeProject();
    EXPECT_TRUE(reduceEdit(p, Op::AddVuzTake{.value = take(5, 3, -0.12)}));
    const auto audio = clipsOfTrack(p, "vuz_audio");
    ASSERT_EQ(audio.size(), 1u);
    // 5 - 0.12 = 4.88, and the end follows at 4.88 + 3 = 7.88. Only the timeline position is
    // corrected; the source range stays 0 to 3, so nothing is cut from the recording.
    EXPECT_DOUBLE_EQ(audio[0].start, 4.88);
    EXPECT_DOUBLE_EQ(audio[0].end, 7.88);
    EXPECT_DOUBLE_EQ(audio[0].sourceStart, 0);
    EXPECT_DOUBLE_EQ(audio[0].sourceEnd, 3);
    EXPECT_EQ(audio[0].mediaRelativePath, "assets/vuz/take-1.mov");
    EXPECT_TRUE(clipsOfTrack(p, "vuz_webcam").empty());
    // The dub track sits with the audio lanes, after the screen.
    ASSERT_EQ(p.tracks.size(), 2u);
    EXPECT_EQ(p.tracks[1], (TimelineTrack{"vuz_audio", TimelineTrackKind::audio, "vuz", true, true,
                                          true, std::nullopt}));
    EXPECT_EQ(p.selectedClipID, audio[0].id);
    EXPECT_DOUBLE_EQ(p.duration, 10);
}

TEST(ReduceProjectSettingsTakes, TakesAreCutAtTheProjectBounds) {
    {
        SCOPED_TRACE("too little left before the end");
        TimelineProject p = takeProject();
        const TimelineProject before = p;
        // From 9.95 to the project end at 10 only 0.05 s is left, too little for a clip. A take
        // does not lengthen the project to make room, unlike an appended library item.
        EXPECT_FALSE(reduceEdit(p, Op::AddVuzTake{.value = take(9.95, 3)}));
        EXPECT_EQ(p, before);
    }
    {
        SCOPED_TRACE("recorded from before the start");
        TimelineProject p = takeProject();
        // The start is moved from -2 to 0 and the full 3 s are kept from source time 0. The 2 s
        // before the project start are not cut off the recording.
        EXPECT_TRUE(reduceEdit(p, Op::AddVuzTake{.value = take(-2, 3)}));
        const auto audio = clipsOfTrack(p, "vuz_audio");
        ASSERT_EQ(audio.size(), 1u);
        EXPECT_EQ(std::pair(audio[0].start, audio[0].end), std::pair(0.0, 3.0));
        EXPECT_EQ(std::pair(audio[0].sourceStart, audio[0].sourceEnd), std::pair(0.0, 3.0));
    }
    // A NaN start alone is not a reason to refuse: the block after this loop accepts one with a
    // length of 2. In the last row it is the length of 0.05 that makes the take too short.
    for (const auto& [name, refused] : std::vector<std::pair<const char*, TimelineVuzTake>>{
             {"blank path", TimelineVuzTake{.mediaRelativePath = " \n", .duration = 3}},
             {"empty take", take(2, 0.0001)},
             {"NaN length", take(2, nan)},
             {"endless take", take(2, inf)},
             {"NaN start", take(nan, 0.05)}}) {
        SCOPED_TRACE(name);
        TimelineProject p = takeProject();
        const TimelineProject before = p;
        EXPECT_FALSE(reduceEdit(p, Op::AddVuzTake{.value = refused}));
        EXPECT_EQ(p, before);
    }
    {
        SCOPED_TRACE("a source start that is not a number starts at 0");
        TimelineProject p = takeProject();
        TimelineVuzTake t = take(nan, 2);
        // Start and source start are both NaN here and both fall back to 0, so the take fills 0 to
        // 2 on the timeline and in its file.
        t.sourceStart = nan;
        EXPECT_TRUE(reduceEdit(p, Op::AddVuzTake{.value = t}));
        const auto audio = clipsOfTrack(p, "vuz_audio");
        ASSERT_EQ(audio.size(), 1u);
        EXPECT_EQ(std::pair(audio[0].start, audio[0].end), std::pair(0.0, 2.0));
        EXPECT_EQ(std::pair(audio[0].sourceStart, audio[0].sourceEnd), std::pair(0.0, 2.0));
    }
}

TEST(ReduceProjectSettingsTakes, ATakeCutAtTheEndKeepsItsFileLengthForALaterTrim) {
    TimelineProject p = takeProject();
    ASSERT_TRUE(reduceEdit(p, Op::AddVuzTake{.value = take(5, 12)}));
    auto audio = clipsOfTrack(p, "vuz_audio");
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(std::pair(audio[0].start, audio[0].end), std::pair(5.0, 10.0));
    // The clip holds just 5 of the file's 12 seconds. Keeping the full length with the clip is
    // what lets the trim below know how far it may extend.
    EXPECT_EQ(audio[0].mediaDuration, 12);

    // Once the project is longer, the clip lengthens into the rest of its file and no further.
    p.sourceDuration = p.duration = p.outPoint = 30;
    // The request reaches to 30, but the file ends 12 s after the clip's start, so the end stops
    // at 5 + 12 = 17. The speed must stay 1; slowing the clip down to fill the range would also
    // satisfy a check of the end alone if it were set to 30.
    ASSERT_TRUE(reduceEdit(
        p, Op::SetClipRange{
               .id = audio[0].id, .start = 5, .end = 30, .mode = TimelineClipEditMode::trimEnd}));
    // Fetched again because the vector still holds the clip as it was before the trim.
    audio = clipsOfTrack(p, "vuz_audio");
    EXPECT_EQ(std::pair(audio[0].start, audio[0].end), std::pair(5.0, 17.0));
    EXPECT_EQ(std::pair(audio[0].sourceStart, audio[0].sourceEnd), std::pair(0.0, 12.0));
    EXPECT_EQ(audio[0].speed, 1);
}

TEST(ReduceProjectSettingsTakes, ANewTakeOverwritesTheOldOnesInItsRange) {
    TimelineProject p = takeProject();
    p.tracks.push_back(fixtureTrack("vuz_audio", TimelineTrackKind::audio, "vuz"));
    // The lane starts hidden to show that recording onto it makes it visible again; otherwise the
    // new take would land on a lane the user does not see.
    p.tracks.back().isVisible = false;
    TimelineTrackClip old = fixtureClip(fixtureID(2), "vuz_audio", 3, 6, 0, 3);
    old.mediaRelativePath = "assets/vuz/take-0.mov";
    TimelineTrackClip edge = fixtureClip(fixtureID(3), "vuz_audio", 6.95, 7.5, 0, 0.55);
    p.trackClips.push_back(old);
    p.trackClips.push_back(edge);

    EXPECT_TRUE(reduceEdit(p, Op::AddVuzTake{.value = take(4, 1)}));
    const auto audio = clipsOfTrack(p, "vuz_audio");
    ASSERT_EQ(audio.size(), 4u);
    // The 4 to 5 take cuts the old 3 to 6 clip into 3 to 4 and 5 to 6. The clip at 6.95 is not
    // touched, which gives four clips.
    EXPECT_EQ(clipSpans(audio),
              (std::vector<std::pair<double, double>>{{3, 4}, {4, 5}, {5, 6}, {6.95, 7.5}}));
    EXPECT_EQ(audio[0].id, old.id);
    EXPECT_EQ(std::pair(audio[0].sourceStart, audio[0].sourceEnd), std::pair(0.0, 1.0));
    // The left piece keeps the old id, so the right piece needs a new one. Its source starts at 2
    // because it begins 2 s into the old clip, at 5 - 3.
    EXPECT_NE(audio[2].id, old.id);
    EXPECT_EQ(std::pair(audio[2].sourceStart, audio[2].sourceEnd), std::pair(2.0, 3.0));
    EXPECT_EQ(audio[2].mediaRelativePath, "assets/vuz/take-0.mov");
    EXPECT_TRUE(p.tracks.back().isVisible);

    // A take from 5 to 7 swallows the piece at 5…6 and keeps only 7…7.5 of the clip at 6.95.
    EXPECT_TRUE(reduceEdit(p, Op::AddVuzTake{.value = take(5, 2)}));
    // The neighbour ending exactly at 5 stays whole: touching the new range is not overlapping it.
    EXPECT_EQ(clipSpans(clipsOfTrack(p, "vuz_audio")),
              (std::vector<std::pair<double, double>>{{3, 4}, {4, 5}, {5, 7}, {7, 7.5}}));
    EXPECT_EQ(clipsOfTrack(p, "screen").size(), 1u);
}

TEST(ReduceProjectSettingsTakes, ALeftRemainderShorterThan008IsDropped) {
    TimelineProject p = takeProject();
    // The new take starts at 5, which leaves 5 - 4.95 = 0.05 s of this clip on the left. Its right
    // end, 5.5, lies inside the 5 to 7 take, so nothing of it remains.
    p.trackClips.push_back(fixtureClip(fixtureID(2), "vuz_audio", 4.95, 5.5, 0, 0.55));
    EXPECT_TRUE(reduceEdit(p, Op::AddVuzTake{.value = take(5, 2)}));
    EXPECT_EQ(clipSpans(clipsOfTrack(p, "vuz_audio")),
              (std::vector<std::pair<double, double>>{{5, 7}}));
}

TEST(ReduceProjectSettingsTakes, ACameraTakeFillsBothTracksAndSelectsBothClips) {
    TimelineProject p = takeProject();
    p.selectedAnnotationID = fixtureID(20);
    EXPECT_TRUE(reduceEdit(p, Op::AddVuzTake{.value = take(2, 3, 0, true)}));
    const auto audio = clipsOfTrack(p, "vuz_audio");
    const auto webcam = clipsOfTrack(p, "vuz_webcam");
    ASSERT_EQ(audio.size(), 1u);
    ASSERT_EQ(webcam.size(), 1u);
    EXPECT_EQ(clipSpans(webcam), clipSpans(audio));
    EXPECT_EQ(std::pair(webcam[0].sourceStart, webcam[0].sourceEnd), std::pair(0.0, 3.0));
    // The set holds both clips, while the single-value field can name just one and takes the audio
    // clip.
    EXPECT_EQ(p.selectedTimelineItems,
              (TimelineSelectionSet{TimelineSelectionItem::clip(audio[0].id),
                                    TimelineSelectionItem::clip(webcam[0].id)}));
    EXPECT_EQ(p.selectedClipID, audio[0].id);
    EXPECT_EQ(p.selectedAnnotationID, std::nullopt);
    std::vector<std::string> trackIDs;
    for (const auto& t : p.tracks) trackIDs.push_back(t.id);
    // The webcam lane is sorted in before the audio lane, after the screen, whatever order the two
    // were created in.
    EXPECT_EQ(trackIDs, (std::vector<std::string>{"screen", "vuz_webcam", "vuz_audio"}));
}

TEST(ReduceProjectSettingsTakes, RemovingATakeDeletesEveryClipOfItsFile) {
    TimelineProject p = takeProject();
    ASSERT_TRUE(reduceEdit(p, Op::AddVuzTake{.value = take(2, 3, 0, true)}));
    // The clip lies on the screen lane and plays the take's file. It shows that removal goes by
    // file path and not by dub track, and it is added directly because it starts past the 10 s
    // project.
    TimelineTrackClip elsewhere = fixtureClip(fixtureID(7), "screen", 12, 13, 0, 1);
    elsewhere.mediaRelativePath = "assets/vuz/take-1.mov";
    p.trackClips.push_back(elsewhere);
    p.selectedTimelineItems.insert(TimelineSelectionItem::annotation(fixtureID(20)));

    {
        SCOPED_TRACE("a path no clip plays");
        TimelineProject q = p;
        EXPECT_FALSE(reduceEdit(q, Op::RemoveVuzTake{.mediaRelativePath = "assets/vuz/other.mov"}));
        EXPECT_EQ(q, p);
        EXPECT_FALSE(reduceEdit(q, Op::RemoveVuzTake{.mediaRelativePath = "  "}));
        EXPECT_EQ(q, p);
    }

    // The path is trimmed before it is compared, so the blanks around it do no harm. A path that
    // is blank after trimming is refused, as the block above checks.
    EXPECT_TRUE(reduceEdit(p, Op::RemoveVuzTake{.mediaRelativePath = " assets/vuz/take-1.mov\n"}));
    for (const auto& clip : p.trackClips)
        EXPECT_NE(clip.mediaRelativePath, "assets/vuz/take-1.mov");
    EXPECT_EQ(p.trackClips.size(), 1u);
    // The removed clips leave the set and the annotation stays. With it as the sole selected item,
    // the single-value fields are worked out again: the annotation id is filled in and the clip id
    // is cleared.
    EXPECT_EQ(p.selectedTimelineItems,
              TimelineSelectionSet{TimelineSelectionItem::annotation(fixtureID(20))});
    EXPECT_EQ(p.selectedAnnotationID, fixtureID(20));
    EXPECT_EQ(p.selectedClipID, std::nullopt);
    // The dub tracks stay for the next take.
    EXPECT_EQ(p.tracks.size(), 3u);
}

}  // namespace
}  // namespace vexelo
