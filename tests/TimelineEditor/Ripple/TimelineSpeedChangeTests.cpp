#include <gtest/gtest.h>

#include <limits>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineSpeedChange.h"

namespace vexelo {
namespace timeline_speed_change_tests {
namespace {

using fixtures::changedFields;
using fixtures::clipsOfTrack;
using fixtures::findByID;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureSample;
using fixtures::fixtureTrack;
using fixtures::makeEditorFixture;
using fixtures::spans;
using fixtures::times;
using fixtures::unsortedLanes;
using Spans = std::vector<std::pair<double, double>>;
using Times = std::vector<double>;
using Fields = std::vector<std::string>;

Spans clipSpans(const TimelineProject& p, const std::string& trackID) {
    return spans(clipsOfTrack(p, trackID));
}

std::vector<double> clipSpeeds(const TimelineProject& p, const std::string& trackID) {
    std::vector<double> out;
    for (const auto& c : clipsOfTrack(p, trackID)) out.push_back(c.speed);
    return out;
}

TimelineKeystrokeEvent key(double t) {
    TimelineKeystrokeEvent k;
    k.id = Uuid::random();
    k.t = t;
    return k;
}

TimelineAnnotation annotation(double start, double end) {
    TimelineAnnotation a;
    a.id = Uuid::random();
    a.startTime = start;
    a.endTime = end;
    return a;
}

// One screen clip 0…30 (source 0…30) on a 30 s project, with a few items.
TimelineProject singleClipProject() {
    TimelineProject p;
    p.sourceDuration = p.duration = p.outPoint = 30;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast)};
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 30, 0, 30)};
    p.keystrokeEvents = {key(14), key(25)};
    TimelineZoomSegment zoom;
    zoom.id = fixtureID(2);
    zoom.start = 5;
    zoom.end = 15;
    p.zoomSegments = {zoom};
    return p;
}

// ---- Range speed change ------------------------------------------------------------------

TEST(TimelineSpeedChange, RangeOfOneClipPlaysFasterAndLaterItemsFollow) {
    TimelineProject p = singleClipProject();
    ASSERT_TRUE(speedUpRange(p, 10, 20, 2));
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{0, 10}, {10, 15}, {15, 25}}));
    EXPECT_EQ(clipSpeeds(p, "screen"), (std::vector<double>{1, 2, 1}));
    const auto clips = clipsOfTrack(p, "screen");
    EXPECT_EQ(clips[0].id, fixtureID(1));
    EXPECT_EQ(clips[1].sourceStart, 10);
    EXPECT_EQ(clips[1].sourceEnd, 20);
    EXPECT_EQ(clips[2].sourceStart, 20);
    EXPECT_EQ(times(p.keystrokeEvents), (Times{12, 20}));
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{5, 12.5}}));
    // The out point stood at the end and follows it; the duration follows the content.
    EXPECT_EQ(p.duration, 25);
    EXPECT_EQ(p.outPoint, 25);
}

TEST(TimelineSpeedChange, EveryLaneOfTheFixtureFollowsARangeSpeedUp) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    ASSERT_TRUE(speedUpRange(f.project, 12, 18, 2));
    const TimelineProject& p = f.project;

    // Every clip track is cut at 12 and 18; the 6 s inside play in 3 s and what follows moves
    // 3 s earlier. The music clip lies before the range.
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{0, 8}, {10, 12}, {12, 15}, {15, 17}}));
    EXPECT_EQ(clipSpeeds(p, "screen"), (std::vector<double>{1, 1, 2, 1}));
    EXPECT_EQ(clipSpans(p, "microphone"), (Spans{{0, 12}, {12, 15}, {15, 17}}));
    EXPECT_EQ(clipSpans(p, "webcam"), (Spans{{0, 12}, {12, 15}, {15, 17}}));
    EXPECT_EQ(clipSpans(p, "music"), (Spans{{2, 6}}));
    EXPECT_EQ(findByID(p.trackClips, f.screenClipB)->end, 12);

    // Times up to 12 stay, times inside are halved towards 12, times from 18 move by 3.
    EXPECT_EQ(times(p.zoomKeyframes), (Times{3}));
    EXPECT_EQ(spans(p.zoomSegments), (Spans{{2, 6}, {12, 14}}));
    EXPECT_EQ(spans(p.punch3DSegments), (Spans{{12.5, 13.5}}));
    EXPECT_EQ(spans(p.annotations), (Spans{{4, 9}}));
    EXPECT_EQ(spans(p.visualAssets), (Spans{{11, 13.5}}));
    EXPECT_EQ(times(p.chapters), (Times{0, 12}));
    EXPECT_EQ(spans(p.agentEvents), (Spans{{1, 1}, {10, 13}, {14, 14}}));
    EXPECT_EQ(times(p.activityPoints), (Times{1, 6, 11, 14}));
    EXPECT_EQ(times(p.cursorSamples), (Times{0, 5, 10, 13.5, 16.5}));
    EXPECT_EQ(times(p.clickEvents), (Times{5.5, 12.25}));
    EXPECT_EQ(times(p.scrollEvents), (Times{7, 13}));
    EXPECT_EQ(times(p.keystrokeEvents), (Times{3, 12.5}));
    EXPECT_EQ(times(p.contextEvents), (Times{0, 10}));
    EXPECT_EQ(times(p.ideEvents), (Times{2, 12}));
    EXPECT_EQ(spans(p.cursorVisibilitySegments), (Spans{{6, 8}}));
    EXPECT_EQ(times(p.webcamPresentationSegments), (Times{0, 10}));
    EXPECT_EQ(times(p.webcamStyleKeyframes), (Times{0, 12}));
    EXPECT_EQ(spans(p.webcamLayoutSegments), (Spans{{2, 5}, {13, 15}}));
    EXPECT_EQ(spans(p.subtitleSegments), (Spans{{1, 3}, {9, 11}, {13.5, 14.5}}));
    EXPECT_EQ(spans(p.transcriptWords), (Spans{{1, 2}, {2, 3}, {9, 11}, {13.5, 14.5}}));
    EXPECT_EQ(spans(p.autoEditSuggestions), (Spans{{8, 10}, {14, 15}}));
    // The privacy items keep covering their frames: the OCR redaction's samples go with them.
    EXPECT_EQ(spans(p.redactionDetections), (Spans{{5, 7}, {12.5, 14}}));
    EXPECT_EQ(times(findByID(p.redactionDetections, f.ocrRedaction)->samples),
              (Times{12.5, 13.25, 14}));
    EXPECT_EQ(spans(p.textReplacementOverlays), (Spans{{10, 12}}));

    EXPECT_EQ(p.duration, 17);
    EXPECT_EQ(p.outPoint, 17);
    EXPECT_EQ(p.playhead, 6);
    EXPECT_TRUE(unsortedLanes(p).empty());
    // Nothing outside the lanes changes.
    EXPECT_EQ(times(p.browserEvents), (Times{4, 13}));
    EXPECT_EQ(changedFields(before, p),
              (Fields{"duration", "outPoint", "trackClips", "zoomSegments", "punch3DSegments",
                      "activityPoints", "webcamLayoutSegments", "keystrokeEvents", "browserEvents",
                      "agentEvents", "cursorSamples", "clickEvents", "scrollEvents", "visualAssets",
                      "subtitleSegments", "transcriptWords", "autoEditSuggestions",
                      "redactionDetections"}));
}

TEST(TimelineSpeedChange, SpeedIsClampedAndASlowDownMovesLaterItemsLater) {
    struct Case {
        const char* name;
        double speed;
        Spans screen;
        Times keys;
    };
    const Case cases[] = {
        {"50 plays as 12",
         50,
         {{0, 10}, {10, 10 + 10.0 / 12}, {10 + 10.0 / 12, 20 + 10.0 / 12}},
         {10 + 4.0 / 12, 15 + 10.0 / 12}},
        {"0.1 plays as 0.2", 0.1, {{0, 10}, {10, 60}, {60, 70}}, {30, 65}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineProject p = singleClipProject();
        p.sourceDuration = 100;
        ASSERT_TRUE(speedUpRange(p, 10, 20, c.speed));
        const Spans screen = clipSpans(p, "screen");
        ASSERT_EQ(screen.size(), c.screen.size());
        for (std::size_t i = 0; i < screen.size(); ++i) {
            EXPECT_DOUBLE_EQ(screen[i].first, c.screen[i].first);
            EXPECT_DOUBLE_EQ(screen[i].second, c.screen[i].second);
        }
        const Times keys = times(p.keystrokeEvents);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_DOUBLE_EQ(keys[0], c.keys[0]);
        EXPECT_DOUBLE_EQ(keys[1], c.keys[1]);
        EXPECT_DOUBLE_EQ(p.duration, c.screen.back().second);
    }
}

TEST(TimelineSpeedChange, OtherClipTracksFollowTheScreenRun) {
    TimelineProject p = singleClipProject();
    p.tracks.push_back(fixtureTrack("voice", TimelineTrackKind::audio, "Microphone"));
    p.tracks.push_back(fixtureTrack("music", TimelineTrackKind::audio, "Music"));
    p.trackClips.push_back(fixtureClip(fixtureID(3), "voice", 11, 13, 0, 2));
    p.trackClips.push_back(fixtureClip(fixtureID(4), "voice", 16, 18, 2, 4));
    // Ends 0.00005 s after the range's end: still inside. One 0.001 s after it: not inside.
    p.trackClips.push_back(fixtureClip(fixtureID(5), "music", 12, 20.00005, 0, 8));
    p.trackClips.push_back(fixtureClip(fixtureID(6), "music", 25, 27, 8, 10));
    ASSERT_TRUE(speedUpRange(p, 10, 20, 2));
    // Two clips with a gap between them are laid out end to end from the screen run's start.
    EXPECT_EQ(clipSpans(p, "voice"), (Spans{{10, 11}, {11, 12}}));
    const auto music = clipsOfTrack(p, "music");
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[0].start, 10);
    EXPECT_EQ(music[0].end, 14);
    EXPECT_EQ(music[1].start, 20);  // from 25, moved with the 5 s saved

    TimelineProject q = singleClipProject();
    q.tracks.push_back(fixtureTrack("music", TimelineTrackKind::audio, "Music"));
    q.trackClips.push_back(fixtureClip(fixtureID(5), "music", 12, 20.001, 0, 8.001));
    ASSERT_TRUE(speedUpRange(q, 10, 20, 2));
    EXPECT_EQ(clipSpans(q, "music"), (Spans{{12, 20.001}}));
}

TEST(TimelineSpeedChange, RefusedRanges) {
    {
        SCOPED_TRACE("shorter than 0.08 s: nothing changes");
        TimelineProject p = singleClipProject();
        const TimelineProject before = p;
        EXPECT_FALSE(speedUpRange(p, 10, 10.079, 2));
        EXPECT_FALSE(speedUpRange(p, 40, 50, 2));  // brought to 30…30
        EXPECT_FALSE(speedUpRange(p, 10, 20, std::numeric_limits<double>::quiet_NaN()));
        EXPECT_EQ(p, before);
    }
    {
        SCOPED_TRACE("no clip track");
        TimelineProject p = singleClipProject();
        p.tracks = {fixtureTrack("zoom", TimelineTrackKind::zoom)};
        const TimelineProject before = p;
        EXPECT_FALSE(speedUpRange(p, 10, 20, 2));
        EXPECT_EQ(p, before);
    }
    {
        SCOPED_TRACE("the screen track has nothing inside: the splits are put back");
        TimelineProject p = singleClipProject();
        p.tracks.push_back(fixtureTrack("voice", TimelineTrackKind::audio, "Microphone"));
        p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 12, 0, 12),
                        fixtureClip(fixtureID(3), "voice", 0, 30, 0, 30)};
        const TimelineProject before = p;
        EXPECT_FALSE(speedUpRange(p, 14, 20, 2));
        EXPECT_EQ(clipSpans(p, "voice"), (Spans{{0, 30}}));
        EXPECT_EQ(p, before);
    }
}

TEST(TimelineSpeedChange, WithoutAScreenTrackTheFirstClipTrackByIDSetsThePace) {
    TimelineProject p;
    p.sourceDuration = p.duration = p.outPoint = 20;
    p.tracks = {fixtureTrack("b-voice", TimelineTrackKind::audio),
                fixtureTrack("a-cam", TimelineTrackKind::webcam)};
    p.trackClips = {fixtureClip(fixtureID(1), "a-cam", 0, 4, 0, 8),
                    fixtureClip(fixtureID(2), "b-voice", 0, 4, 0, 4)};
    ASSERT_TRUE(speedUpRange(p, 0, 4, 4));
    // The webcam run's 8 s of source at speed 4 take 2 s; the voice clip is laid out at 4 too.
    EXPECT_EQ(clipSpans(p, "a-cam"), (Spans{{0, 2}}));
    EXPECT_EQ(clipSpans(p, "b-voice"), (Spans{{0, 1}}));
}

TEST(TimelineSpeedChange, PrivacyItemsFollowEachClipOfAnUnevenRun) {
    // The run holds a clip already at double speed: one map over the whole run would put the
    // frames of 9…11 in the wrong place; each clip's frames are followed on their own.
    TimelineProject p;
    p.sourceDuration = p.duration = p.outPoint = 12;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast)};
    TimelineTrackClip fast = fixtureClip(fixtureID(2), "screen", 10, 12, 10, 14);
    fast.speed = 2;
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 10, 0, 10), fast};
    TimelineRedactionDetection redaction;
    redaction.id = fixtureID(3);
    redaction.start = 9;
    redaction.end = 11;
    redaction.representativeTime = 9.5;
    redaction.origin = TimelineRedactionOrigin::manual;
    redaction.samples = {fixtureSample(9), fixtureSample(10), fixtureSample(11)};
    p.redactionDetections = {redaction};
    ASSERT_TRUE(speedUpRange(p, 0, 12, 4));
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{0, 2.5}, {2.5, 3.5}}));
    ASSERT_EQ(p.redactionDetections.size(), 1u);
    const auto& r = p.redactionDetections.front();
    EXPECT_DOUBLE_EQ(r.start, 2.25);
    EXPECT_DOUBLE_EQ(r.end, 3);
    EXPECT_DOUBLE_EQ(r.representativeTime, 2.375);
    const Times samples = times(r.samples);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_DOUBLE_EQ(samples[0], 2.25);
    EXPECT_DOUBLE_EQ(samples[1], 2.5);
    EXPECT_DOUBLE_EQ(samples[2], 3);
}

TEST(TimelineSpeedChange, TheGapInsideARunClosesAndItsPrivacyItemsGo) {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    TimelineRedactionDetection inGap = p.redactionDetections.front();
    inGap.id = fixtureID(45);
    inGap.start = 8.5;
    inGap.end = 9.5;
    inGap.representativeTime = 9;
    inGap.samples = {fixtureSample(9)};
    p.redactionDetections.push_back(inGap);
    ASSERT_TRUE(speedUpRange(p, 6, 14, 2));
    // Screen run 6…8 and 10…14 (6 s of source) plays in 3 s from 6; the gap 8…10 is gone.
    EXPECT_EQ(clipSpans(p, "screen"), (Spans{{0, 6}, {6, 7}, {7, 9}, {9, 15}}));
    EXPECT_FALSE(findByID(p.redactionDetections, fixtureID(45)));
    // The manual redaction 5…7 covers 5…6 as before and its frames of 6…7 now play in 6…6.5.
    const auto manual = findByID(p.redactionDetections, f.manualRedaction);
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->start, 5);
    EXPECT_EQ(manual->end, 6.5);
    // The text replacement over 10…12 now covers 7…8; the OCR redaction 13…16 covers 8.5…11.
    EXPECT_EQ(spans(p.textReplacementOverlays), (Spans{{7, 8}}));
    const auto ocr = findByID(p.redactionDetections, f.ocrRedaction);
    ASSERT_TRUE(ocr);
    EXPECT_EQ(ocr->start, 8.5);
    EXPECT_EQ(ocr->end, 11);
}

// ---- Remapping the lanes alone -----------------------------------------------------------

TEST(TimelineSpeedChange, RemapWithoutRippleKeepsWhatFollowsTheRange) {
    TimelineProject p;
    p.duration = 60;
    p.chapters = {TimelineChapter{fixtureID(1), 25, "Later"}};
    p.annotations = {annotation(18, 24), annotation(12, 12), annotation(2, 30)};
    AgentSessionEvent agent;
    agent.id = fixtureID(2);
    agent.t = 5;
    agent.endT = 15;
    p.agentEvents = {agent};
    ASSERT_TRUE(remapTimes(p, false, 10, 20, 2));
    EXPECT_EQ(times(p.chapters), (Times{25}));
    // 12…12 maps to an empty range and goes; the others are sorted again by start.
    EXPECT_EQ(spans(p.annotations), (Spans{{2, 30}, {14, 24}}));
    EXPECT_EQ(spans(p.agentEvents), (Spans{{5, 12.5}}));
    // Not the remap's business: the length, the out point and the playhead.
    EXPECT_EQ(p.duration, 60);
}

TEST(TimelineSpeedChange, RemapOfASlowDown) {
    TimelineProject p;
    p.duration = 60;
    p.keystrokeEvents = {key(19), key(20), key(25)};
    TimelineProject withRipple = p;
    ASSERT_TRUE(remapTimes(withRipple, true, 10, 20, 0.5));
    EXPECT_EQ(times(withRipple.keystrokeEvents), (Times{28, 30, 35}));
    // Without ripple the stretched 19 passes 20 and 25, which stay; the lane is put in order.
    ASSERT_TRUE(remapTimes(p, false, 10, 20, 0.5));
    EXPECT_EQ(times(p.keystrokeEvents), (Times{20, 25, 28}));
}

TEST(TimelineSpeedChange, RemapCarriesTheCameraTargetsAndThePrivacyItems) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    // What the clip-speed handler asks for when the clip 10…20 plays twice as fast.
    ASSERT_TRUE(remapTimes(f.project, true, 10, 20, 2));
    const TimelineProject& p = f.project;
    const auto zoom = findByID(p.zoomSegments, f.zoomSegmentB);
    ASSERT_TRUE(zoom);
    EXPECT_EQ(zoom->start, 11);
    EXPECT_EQ(zoom->end, 13);
    // The fixture's first zoom lies before the range and keeps its camera targets as they were.
    EXPECT_EQ(*findByID(p.zoomSegments, f.zoomSegmentA), before.zoomSegments.front());
    EXPECT_EQ(spans(p.textReplacementOverlays), (Spans{{10, 11}}));
    EXPECT_EQ(times(p.textReplacementOverlays.front().samples), (Times{10, 10.5, 11}));
    EXPECT_EQ(spans(p.redactionDetections), (Spans{{5, 7}, {11.5, 13}}));
    // Clips are the caller's; browser events follow their frames as the other recorded lanes do.
    EXPECT_EQ(p.trackClips, before.trackClips);
    EXPECT_EQ(times(p.browserEvents), (Times{4, 12}));
    EXPECT_EQ(p.duration, before.duration);
    EXPECT_TRUE(unsortedLanes(p).empty());

    TimelineZoomSegment inside = before.zoomSegments.front();
    TimelineProject q;
    q.duration = 20;
    inside.start = 10;
    inside.end = 20;
    inside.cameraPath = {TimelineZoomCameraPathTarget{fixtureID(9), 14, {0, 0, 1, 1}}};
    q.zoomSegments = {inside};
    ASSERT_TRUE(remapTimes(q, true, 10, 20, 2));
    EXPECT_EQ(spans(q.zoomSegments), (Spans{{10, 15}}));
    EXPECT_EQ(q.zoomSegments.front().cameraPath.front().t, 12);
}

TEST(TimelineSpeedChange, RemapWithNothingToDoKeepsTheRecordedStorage) {
    auto f = makeEditorFixture();
    const TimelineProject before = f.project;
    EXPECT_FALSE(remapTimes(f.project, true, 20, 10, 2));
    EXPECT_FALSE(remapTimes(f.project, true, 10, 20, 0));
    EXPECT_FALSE(remapTimes(f.project, true, 10, 20, std::numeric_limits<double>::infinity()));
    EXPECT_EQ(f.project, before);
    // A change after every recorded item moves nothing of them, and they keep sharing storage.
    ASSERT_FALSE(remapTimes(f.project, true, 25, 30, 2));
    EXPECT_TRUE(f.project.cursorSamples.sharesStorageWith(before.cursorSamples));
    EXPECT_TRUE(f.project.keystrokeEvents.sharesStorageWith(before.keystrokeEvents));
}

}  // namespace
}  // namespace timeline_speed_change_tests
}  // namespace vexelo
