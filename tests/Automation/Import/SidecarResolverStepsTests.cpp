/*
 * Exercises the separate steps of SidecarResolver on small projects built in memory, without
 * opening a package. The steps turn a recording's sidecar into tracks, clips and activity points,
 * decide which lanes show, merge a saved session over the result, and move recorded events through
 * edited clips. Several tests chain the steps as their data depends on each other: tracks and
 * duration come first, default clips follow from them, and the saved session is applied last.
 * Small builders supply segments, provenance and a project that looks already resolved.
 */
#include <gtest/gtest.h>

#include "ImportPackageFixture.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Model/TimelineSessionDocument.h"

namespace vexelo {
namespace sidecarresolversteps {

namespace R = SidecarResolver;

// Keeps the track order, so comparing the result checks the sorting as well as the set of lanes.
std::vector<std::string> idsOf(const std::vector<TimelineTrack>& tracks) {
    std::vector<std::string> ids;
    for (const auto& t : tracks) ids.push_back(t.id);
    return ids;
}

// Sets the recording path alone, so a test sees which results come from defaults and which from
// the fields it adds itself.
RecordingTelemetrySidecar bareSidecar() {
    RecordingTelemetrySidecar s;
    s.recordingRelativePath = "recording.mov";
    return s;
}

TEST(SidecarResolverStepsTest, DefaultTracksInLaneOrder) {
    // Even a sidecar that lists no tracks gets these seven lanes, among them the two vuz lanes,
    // which are absent from the fuller sidecar further down.
    RecordingTelemetrySidecar bare = bareSidecar();
    EXPECT_EQ(idsOf(R::defaultTracks(bare)),
              (std::vector<std::string>{"screencast", "punch_3d", "overlays", "redactions",
                                        "vuz_webcam", "vuz_audio", "subtitles"}));

    RecordingTelemetrySidecar s = bareSidecar();
    // A single recorded key press is enough for the "keystrokes" lane; no track entry of that name
    // is added here.
    s.keyEvents = {{1, 1, "A", false}};
    // Not every kind becomes a lane: "cursor" and "context" are missing from the expected order,
    // as is "webcam_style" below, while "webcam_presentation" turns up under the id
    // "webcam_layout".
    for (const char* kind : {"zoom", "cursor", "context", "ide", "browser"})
        s.tracks.push_back({kind, kind, std::nullopt, true, true});
    s.tracks.push_back({"system_audio", "audio", "Computer Audio", true, true});
    // Pushed after "system_audio" but expected before it, because lanes of equal rank are sorted
    // by id and not by their place in the sidecar.
    s.tracks.push_back({"microphone", "audio", "Mic", true, true});
    s.tracks.push_back({"webcam", "webcam", "Camera", true, true});
    s.tracks.push_back({"webcam_presentation", "webcam_presentation", std::nullopt, true, true});
    s.tracks.push_back({"webcam_style", "webcam_style", std::nullopt, true, true});
    // Equal ranks by id, as a saved session orders them: a save and a reopen keep the order.
    const std::vector<std::string> ordered{
        "screencast", "zoom",          "punch_3d",   "overlays",     "redactions",
        "webcam",     "webcam_layout", "microphone", "system_audio", "subtitles",
        "browser",    "ide",           "keystrokes"};
    EXPECT_EQ(idsOf(R::defaultTracks(s)), ordered);
    // The saved session brings one more audio lane, which must be sorted in among the recorded
    // ones instead of being appended.
    TimelineSessionDocument saved;
    saved.customTracks = std::vector<TimelineTrack>{
        {"music", TimelineTrackKind::audio, "file", true, true, true, std::nullopt}};
    TimelineProject reopened;
    reopened.tracks = R::defaultTracks(s);
    R::applySavedSession(saved, reopened, {}, {});
    std::vector<std::string> withMusic = ordered;
    // Index 8 lies between "microphone" at 7 and "system_audio", where "music" belongs by id among
    // the audio lanes.
    withMusic.insert(withMusic.begin() + 8, "music");
    EXPECT_EQ(idsOf(reopened.tracks), withMusic);

    // The unknown lane is listed first on purpose: the screen lane must still come out in front,
    // and a kind the model does not know is kept at the end instead of being dropped.
    RecordingTelemetrySidecar odd = bareSidecar();
    odd.tracks = {{"lidar", "lidar", std::nullopt, true, true},
                  {"screen", "screencast", "Desk", true, true}};
    const auto tracks = R::defaultTracks(odd);
    EXPECT_EQ(tracks.front().id, "screen");
    EXPECT_EQ(tracks.front().source, "Desk");
    EXPECT_EQ(tracks.back().id, "lidar");
    EXPECT_EQ(tracks.back().kind, TimelineTrackKind::unknown);
    // Without a screen entry in the sidecar the default screen lane carries no source, so "Desk"
    // above can only have come from the entry.
    EXPECT_EQ(R::defaultTracks(bare).front().source, std::nullopt);
}

TEST(SidecarResolverStepsTest, ClipsAndVisibility) {
    TimelineProject p;
    // defaultClips reads the duration, and a project of length zero gets no clips, as the end of
    // this test shows.
    p.duration = p.outPoint = 5;
    p.tracks = std::vector<TimelineTrack>{
        {"screencast", TimelineTrackKind::screencast, std::nullopt, true, true, true, std::nullopt},
        {"cam", TimelineTrackKind::webcam, std::nullopt, true, true, true, std::nullopt},
        {"vuz_audio", TimelineTrackKind::audio, "vuz", false, true, true, std::nullopt},
        {"vuz_webcam", TimelineTrackKind::webcam, "vuz", false, true, true, std::nullopt},
        {"browser", TimelineTrackKind::browser, std::nullopt, true, false, true, std::nullopt},
        {"lidar", TimelineTrackKind::unknown, std::nullopt, true, true, true, std::nullopt}};
    const auto clips = R::defaultClips(p);
    std::vector<std::string> clipTracks;
    for (const auto& c : clips) clipTracks.push_back(c.trackID);
    // The two vuz lanes and the browser lane get no clip, while a lane of unknown kind does.
    EXPECT_EQ(clipTracks, (std::vector<std::string>{"screencast", "cam", "lidar"}));
    EXPECT_EQ(clips.front().end, 5);

    std::set<std::string> withClips(clipTracks.begin(), clipTracks.end());
    // A recorded webcam lane without "webcam.mov" stays hidden; the dub lanes always show.
    EXPECT_FALSE(R::isTrackVisible(p.tracks[1], p, withClips, false));
    // The last argument alone turns the answer here: it says whether the package has the webcam
    // movie. Holding a clip is not enough for this lane.
    EXPECT_TRUE(R::isTrackVisible(p.tracks[1], p, withClips, true));
    // An empty clip set and no webcam movie are passed on purpose, to show that neither matters
    // for the vuz lanes.
    EXPECT_TRUE(R::isTrackVisible(p.tracks[2], p, {}, false));
    EXPECT_TRUE(R::isTrackVisible(p.tracks[3], p, {}, false));
    EXPECT_FALSE(R::isTrackVisible(p.tracks[4], p, withClips, true));

    // An imported movie has no pointer to zoom on: its zoom lane shows, empty, for zooms made by
    // hand; a recording's shows once it has a zoom.
    const TimelineTrack zoom{"zoom",      TimelineTrackKind::zoom, std::nullopt, false, true, false,
                             std::nullopt};
    EXPECT_TRUE(R::isTrackVisible(zoom, p, {}, false));
    // One pointer sample makes the project count as a recording, and as it has no zoom segments
    // the empty lane is now hidden.
    p.cursorSamples = RecordedLane<TimelineCursorSample>(
        std::vector<TimelineCursorSample>{TimelineCursorSample{}});
    EXPECT_FALSE(R::isTrackVisible(zoom, p, {}, false));

    p.duration = 0;
    EXPECT_TRUE(R::defaultClips(p).empty());
}

TEST(SidecarResolverStepsTest, AgentPointsCursorAndWebcamCentre) {
    AgentSessionEvent e;
    e.id = Uuid::random();
    e.t = 2;
    e.kind = AgentSessionEventKind::fileEdit;
    // The event names no place on screen, so its point sits at the horizontal centre, 0.5.
    const auto points = R::agentActivityPoints({e});
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].id, e.id);
    EXPECT_EQ(points[0].source, "agentFileEdit");
    EXPECT_EQ(points[0].weight, 0.85);
    EXPECT_EQ(points[0].x, 0.5);

    // With the first argument false the pointer is not hidden when idle, whichever kind of agent
    // event is present. Once it is true, the beat event gives an idle timeout of 0.75.
    EXPECT_FALSE(R::cursorSettings(false, {e}).hideWhenIdle);
    e.kind = AgentSessionEventKind::beat;
    EXPECT_FALSE(R::cursorSettings(false, {e}).hideWhenIdle);
    EXPECT_EQ(R::cursorSettings(true, {e}).idleTimeout, 0.75);

    TimelineWebcamStyleKeyframe k;
    k.position = "bottomRight";
    k.size = 0.2;
    // The centre is one margin and half the picture in from the corner: x = 1 - 0.03 - 0.2 / 2 =
    // 0.87. The vertical margin is multiplied by the aspect ratio, so it looks as wide as the
    // horizontal one: y = 1 - 0.0533 - 0.1, about 0.847.
    auto [x, y] = R::webcamPipCenter(k, 16.0 / 9);
    EXPECT_NEAR(x, 0.87, 1e-12);
    EXPECT_NEAR(y, 1 - 0.03 * 16 / 9 - 0.1, 1e-12);
    // A coordinate outside the frame voids the explicit position, although the other one is valid,
    // and the named corner is used again.
    k.positionX = 1.2;
    k.positionY = 0.5;
    EXPECT_NEAR(R::webcamPipCenter(k, 16.0 / 9).first, 0.87, 1e-12);
    k.positionX = 0.4;
    // Two usable coordinates are returned unchanged and override the corner, hence the exact
    // comparison.
    EXPECT_EQ(R::webcamPipCenter(k, 16.0 / 9), std::make_pair(0.4, 0.5));
    // With positionX gone, positionY alone does not make an explicit position, and x comes from
    // the corner again.
    k.positionX.reset();
    k.position = "topLeft";
    k.size = 0.05;  // counts as 0.08
    EXPECT_NEAR(R::webcamPipCenter(k, 1).first, 0.03 + 0.04, 1e-12);
}

// Without a provenance argument the segment looks like one that records nothing about its origin,
// and the refresh rules then have only its source name to go by.
TimelineZoomSegment segment(double start, double end, std::string source,
                            std::optional<TimelineZoomGenerationProvenance> provenance = {}) {
    TimelineZoomSegment s;
    s.id = Uuid::random();
    s.start = start;
    s.end = end;
    s.source = std::move(source);
    s.generationProvenance = std::move(provenance);
    return s;
}

// An empty version stands for an automatic segment that does not say which generator version made
// it.
TimelineZoomGenerationProvenance automatic(std::optional<int> version, bool edited = false) {
    return {TimelineZoomGenerationKind::automatic, version, std::nullopt, std::nullopt, edited};
}

TEST(SidecarResolverStepsTest, AutomaticZoomRefreshRules) {
    TimelineProject p;
    // The length matters for the "activity" rows, where one segment covers 12 or 8 of these 20
    // seconds.
    p.duration = 20;
    const std::vector<TimelineZoomSegment> fresh = {segment(0, 2, "auto.click"),
                                                    segment(5, 7, "auto.click")};
    struct Row {
        const char* name;
        std::vector<TimelineZoomSegment> saved;
        std::vector<TimelineZoomSegment> fresh;
        bool expected;
    };
    // Version 8 is current, so automatic segments with an older version or none are replaced. One
    // edited or manual segment protects the whole saved list, even with an outdated automatic one
    // beside it. Segments without provenance are judged by source: an "auto." list gives way when
    // it is shorter than the fresh one, and "activity" when its segment is long. If either list is
    // empty nothing is refreshed.
    const Row rows[] = {
        {"old automatic version", {segment(0, 1, "x", automatic(7))}, fresh, true},
        {"no version", {segment(0, 1, "x", automatic(std::nullopt))}, fresh, true},
        {"current version stays", {segment(0, 1, "x", automatic(8))}, fresh, false},
        {"user edited", {segment(0, 1, "x", automatic(7, true))}, fresh, false},
        {"manual",
         {segment(0, 1, "x", automatic(7)),
          segment(3, 4, "x",
                  TimelineZoomGenerationProvenance{TimelineZoomGenerationKind::manual, 1,
                                                   std::nullopt, std::nullopt, false})},
         fresh,
         false},
        {"auto prefix, fewer than fresh", {segment(0, 1, "auto.typing")}, fresh, true},
        {"auto prefix, as many as fresh",
         {segment(0, 1, "auto.typing"), segment(2, 3, "auto.typing")},
         fresh,
         false},
        {"long activity", {segment(0, 12, "activity")}, fresh, true},
        {"short activity", {segment(0, 8, "activity")}, fresh, false},
        {"empty fresh", {segment(0, 1, "x", automatic(7))}, {}, false},
        {"empty saved", {}, fresh, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(R::shouldRefreshAutomaticZooms(row.saved, row.fresh, p), row.expected)
            << row.name;
}

TEST(SidecarResolverStepsTest, GeneratedAnnotationRefreshRules) {
    auto generated = [](std::int64_t version, bool edited) {
        TimelineAnnotation a;
        a.id = Uuid::random();
        a.generationProvenance = TimelineAnnotationGenerationProvenance{version, "k", edited};
        return a;
    };
    TimelineAnnotation plain;
    // One outdated annotation is enough: version 5 is accepted, 3 is not, and the pair is
    // refreshed.
    EXPECT_TRUE(R::shouldRefreshGeneratedAnnotations({generated(5, false), generated(3, false)}));
    EXPECT_FALSE(R::shouldRefreshGeneratedAnnotations({generated(5, false), generated(6, false)}));
    EXPECT_FALSE(R::shouldRefreshGeneratedAnnotations({generated(5, true)}));
    EXPECT_FALSE(R::shouldRefreshGeneratedAnnotations({plain}));
    // An annotation without provenance does not ask for a refresh, but neither does it block one,
    // unlike a manual zoom segment among automatic ones.
    EXPECT_TRUE(R::shouldRefreshGeneratedAnnotations({plain, generated(1, false)}));
}

TEST(SidecarResolverStepsTest, KeyframeSegmentsAndMerging) {
    TimelineProject p;
    p.duration = 10;
    TimelineZoomKeyframe k;
    k.id = Uuid::random();
    k.t = 9;
    // A segment made from a keyframe runs on past the keyframe's time, so one at 9 has to be cut
    // at the project's end, 10.
    EXPECT_EQ(R::zoomSegmentsFromKeyframes({k}, p).front().end, 10);

    // The longer project leaves room for the segment from 6 to run its full 4.5 seconds, to 10.5,
    // without being cut.
    p.duration = 20;
    TimelineZoomKeyframe a = k, b = k;
    a.t = 6;
    a.region = {0.2, 0.2, 0.4, 0.4};
    b.t = 0;
    b.region = {0, 0, 0.2, 0.2};
    // The later keyframe is passed first, yet the merged segment starts at 0, so the input need
    // not be in time order.
    const auto merged = R::mergeNearbyZoomSegments(R::zoomSegmentsFromKeyframes({a, b}, p));
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].start, 0);
    EXPECT_EQ(merged[0].end, 10.5);
    // The merged region is the average of the two: x = (0.2 + 0) / 2 and width = (0.4 + 0.2) / 2.
    EXPECT_NEAR(merged[0].region.x, 0.1, 1e-12);
    EXPECT_NEAR(merged[0].region.width, 0.3, 1e-12);

    // These two are just 0.2 seconds apart and still stay separate, unlike the keyframe segments
    // above.
    const auto browser = R::mergeNearbyZoomSegments(
        {segment(0, 1, "browserClick"), segment(1.2, 2, "auto.browser.focus")});
    EXPECT_EQ(browser.size(), 2u);
    EXPECT_TRUE(R::mergeNearbyZoomSegments({}).empty());
}

// Stands in for a project after resolving and before a saved session is merged. Duration and
// tracks must be set before defaultClips is called, since it derives the clips from both. Two
// overlays lanes are present so that a test can tell the first from the others.
TimelineProject resolvedLike() {
    TimelineProject p;
    p.duration = p.sourceDuration = p.outPoint = 10;
    p.tracks = std::vector<TimelineTrack>{
        {"screencast", TimelineTrackKind::screencast, std::nullopt, true, true, true, std::nullopt},
        {"overlays", TimelineTrackKind::overlays, std::nullopt, true, true, true, std::nullopt},
        {"overlays_2", TimelineTrackKind::overlays, std::nullopt, true, true, true, std::nullopt},
        {"vuz_audio", TimelineTrackKind::audio, "vuz", false, true, true, std::nullopt}};
    p.trackClips = R::defaultClips(p);
    TimelineMediaItem primary;
    primary.id = Uuid::random();
    primary.displayName = "Screen";
    p.mediaLibrary = {primary};
    return p;
}

TEST(SidecarResolverStepsTest, SavedStateMergeClampsAndConverts) {
    TimelineSessionDocument d;
    // The three times contradict each other: the out point and the playhead both lie before the in
    // point. The in point wins and the other two are raised to 3.
    d.inPoint = 3;
    d.outPoint = 2;
    d.playhead = 1;
    d.hiddenTrackIDs = {"vuz_audio"};
    d.webcamPipStrokeWidth = 3;
    d.webcamPipShadowRadius = 0.3;
    // Insets are limited on both sides: 0.6 comes down to 0.45, and -0.1 goes up to 0.
    d.webcamCrop = TimelineWebcamCropInsets{0.6, -0.1, 0.2, 0.2};
    d.overlaysVisible = false;
    // The first custom track repeats the id of an existing lane and must not appear twice. The
    // second is new and is sorted in before "vuz_audio".
    d.customTracks = std::vector<TimelineTrack>{
        {"overlays", TimelineTrackKind::overlays, "dup", true, true, true, std::nullopt},
        {"music", TimelineTrackKind::audio, "file", true, true, true, std::nullopt}};
    TimelineProject p = resolvedLike();
    R::applySavedSession(d, p, {segment(0, 2, "auto.click")}, {});

    EXPECT_EQ(p.inPoint, 3);
    EXPECT_EQ(p.outPoint, 3);
    EXPECT_EQ(p.playhead, 3);
    EXPECT_NEAR(p.webcamPipStrokeWidth, 3.0 / 220, 1e-15);
    EXPECT_NEAR(p.webcamPipShadowRadius, 10.0 / 220, 1e-15);
    EXPECT_EQ(p.webcamCrop.left, 0.45);
    EXPECT_EQ(p.webcamCrop.top, 0);
    std::vector<std::string> ids = idsOf(p.tracks);
    EXPECT_EQ(ids, (std::vector<std::string>{"screencast", "overlays", "overlays_2", "music",
                                             "vuz_audio"}));
    EXPECT_FALSE(p.tracks[1].isVisible);  // only the first overlays lane
    EXPECT_TRUE(p.tracks[2].isVisible);
    EXPECT_FALSE(p.tracks[4].isVisible);
    // No saved segments and no keyframes: the fresh automatic zooms are gone.
    EXPECT_TRUE(p.zoomSegments.empty());
    EXPECT_FALSE(p.introTransition);

    TimelineSessionDocument shortProject;
    // Too short to be a usable project, so the merge raises it to the minimum length of 0.08.
    shortProject.projectDuration = 0.01;
    shortProject.sourceDuration = 4;  // smaller than the recording's: ignored
    TimelineProject q = resolvedLike();
    R::applySavedSession(shortProject, q, {}, {});
    EXPECT_EQ(q.duration, 0.08);
    EXPECT_EQ(q.sourceDuration, 10);
}

TEST(SidecarResolverStepsTest, SavedClipsMediaLibraryAndPresets) {
    TimelineProject p = resolvedLike();
    TimelineSessionDocument d;
    d.outPoint = 10;
    // A copy of the screen clip moved to an audio lane, which leaves the saved list without any
    // clip for the screen.
    TimelineTrackClip audio = p.trackClips.front();
    audio.trackID = "vuz_audio";
    d.trackClips = std::vector<TimelineTrackClip>{audio};
    TimelineMediaItem imported;
    imported.id = Uuid::random();
    imported.relativePath = "assets/media/a.mov";
    d.mediaLibrary = std::vector<TimelineMediaItem>{imported};
    TimelineAnnotationPreset preset;
    preset.id = Uuid::random();
    preset.kind = TimelineAnnotationPresetKind{};
    TimelineAnnotationDefaultPresets defaults;
    defaults.setPresetID(preset.id, preset.kind.category());
    // A random id matches none of the saved presets, so this default has nothing to refer to after
    // the merge.
    defaults.setPresetID(Uuid::random(), TimelineAnnotationPresetCategory::spotlight);
    if (preset.kind.category() == TimelineAnnotationPresetCategory::spotlight)
        defaults.setPresetID(preset.id, TimelineAnnotationPresetCategory::titleCard);
    d.annotationPresets = std::vector<TimelineAnnotationPreset>{preset};
    d.annotationDefaultPresets = defaults;
    R::applySavedSession(d, p, {}, {});

    // A screen clip is added beside the saved audio-only clips.
    ASSERT_EQ(p.trackClips.size(), 2u);
    // The saved clip keeps the first place and the added screen clip follows it, covering the full
    // 10 seconds.
    EXPECT_EQ(p.trackClips[1].trackID, "screencast");
    EXPECT_EQ(p.trackClips[1].end, 10);
    ASSERT_EQ(p.mediaLibrary.size(), 2u);
    // The saved library holds the imported item alone; the recording's own item is put back in
    // front of it.
    EXPECT_EQ(p.mediaLibrary[0].displayName, "Screen");
    // Only the default that names a preset of its own kind stays.
    int kept = 0;
    for (auto c : allCases<TimelineAnnotationPresetCategory>())
        if (auto id = p.annotationDefaultPresets.presetID(c)) {
            ++kept;
            EXPECT_EQ(*id, preset.id);
            EXPECT_EQ(c, preset.kind.category());
        }
    EXPECT_EQ(kept, 1);
}

TEST(SidecarResolverStepsTest, RemapThroughClips) {
    TimelineProject p = resolvedLike();
    // start and end are times on the timeline, sourceStart and sourceEnd times in the recording.
    // The speed follows from the ratio of the two lengths.
    auto clip = [](double start, double end, double sourceStart, double sourceEnd) {
        TimelineTrackClip c;
        c.id = Uuid::random();
        c.trackID = "screencast";
        c.start = start;
        c.end = end;
        c.sourceStart = sourceStart;
        c.sourceEnd = sourceEnd;
        return c;
    };
    // 0–2 as recorded, 4–8 at double speed from 2, and 4–6 shown again from 10.
    p.trackClips =
        std::vector<TimelineTrackClip>{clip(2, 4, 4, 8), clip(0, 2, 0, 2), clip(10, 12, 4, 6)};
    std::vector<TimelineClickEvent> clicks;
    // Traced through the clips: -0.0000005 is close enough to count as 0, while -0.00001 is
    // dropped. 1 stays, and 2.5 falls in the cut. 5 becomes 2 + (5 - 4) / 2 = 2.5 and 6 becomes 3.
    // 8 is the end of its clip, which is exclusive, and 9 is in no clip.
    for (double t : {0.0 - 0.0000005, -0.00001, 1.0, 2.5, 5.0, 6.0, 8.0, 9.0})
        clicks.push_back({t, 0.5, 0.5});
    p.clickEvents.assign(clicks);
    p.keystrokeEvents.assign({{Uuid::random(), 3.0, 1, "A", false}});
    AgentSessionEvent range;
    range.id = Uuid::random();
    // A range is treated differently from a single event: a click or key press in the cut is
    // dropped, but a range that reaches into shown material is kept and shortened.
    range.t = 3;  // in the cut part
    range.endT = 6;
    p.agentEvents.assign({range});
    R::remapRecordedEvents(p);

    std::vector<double> times;
    for (const auto& c : p.clickEvents) times.push_back(c.t);
    // Just before the first frame: the clip's start. Cut parts and clip ends drop events; a
    // stretch two clips show is placed once, through the earlier clip, at double speed there.
    EXPECT_EQ(times, (std::vector<double>{0, 1, 2.5, 3}));
    EXPECT_TRUE(p.keystrokeEvents.empty());  // cut away with the picture
    ASSERT_EQ(p.agentEvents.size(), 1u);
    EXPECT_EQ(p.agentEvents[0].t, 2);  // its start moves to the first shown frame after it
    // Source time 6 is two seconds into the double-speed clip, so it lands at 2 + 2 / 2 = 3.
    EXPECT_EQ(*p.agentEvents[0].endT, 3);
}

}  // namespace sidecarresolversteps
}  // namespace vexelo
