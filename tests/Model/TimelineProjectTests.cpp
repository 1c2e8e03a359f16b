/*
 * Builds a project from one set of recording import values and checks its equality, its copying
 * and the starting values chosen for it. recording() supplies the input, makeNewRecordingProject
 * turns it into a project, and the tests then edit a copy of either one and look at the result.
 * nearestExportFPS is checked separately against a table of rates.
 */
#include <gtest/gtest.h>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace {

// Leaves the capture mode, pointer flag, agent events and webcam keyframes untouched;
// NewRecordingValues checks the results of those defaults first and then sets them one after
// another.
TimelineRecordingImportValues recording() {
    TimelineRecordingImportValues r;
    r.packageURL = "/tmp/Demo.vexelo";
    r.duration = 12.5;
    r.pixelSize = CanvasSize{1920, 1080};
    r.frameRate = 60;
    std::vector<TimelineCursorSample> samples(1000);
    // Sets the time alone, so x keeps its default of 0, which the copy test below depends on. The
    // last sample lies at 999 / 60 = 16.65 s, beyond the 12.5 s duration.
    for (int i = 0; i < 1000; ++i) samples[i].t = i / 60.0;
    r.cursorSamples = RecordedLane<TimelineCursorSample>(std::move(samples));
    return r;
}

TEST(TimelineProject, EveryFieldTakesPartInEquality) {
    const TimelineProject base = makeNewRecordingProject(recording());
    TimelineProject copy = base;
    EXPECT_EQ(copy, base);
    // Equality would also hold after a deep copy, so the sharing of the recorded array needs its
    // own check.
    EXPECT_TRUE(copy.cursorSamples.sharesStorageWith(base.cursorSamples));

    struct Change {
        const char* name;
        void (*apply)(TimelineProject&);
    };
    // One row per kind of change. A field that operator== forgets shows up only if it has a row
    // here.
    const Change changes[] = {
        {"playhead", [](TimelineProject& p) { p.playhead = 1; }},
        {"revision", [](TimelineProject& p) { p.revision += 1; }},
        {"selection",
         [](TimelineProject& p) {
             p.selectedTimelineItems.insert(TimelineSelectionItem::clip(Uuid::random()));
         }},
        {"lane flag", [](TimelineProject& p) { p.overlaysLaneCollapsed = true; }},
        {"ripple flag", [](TimelineProject& p) { p.rippleOnSpeedChange = false; }},
        {"intro transition",
         [](TimelineProject& p) { p.introTransition = TimelineBoundaryTransition{}; }},
        {"track audio key",
         [](TimelineProject& p) {
             p.trackAudioSettings["mic"] = TimelineAudioSettings::defaultValue();
         }},
        {"recorded sample",
         [](TimelineProject& p) {
             auto samples = p.cursorSamples.toVector();
             samples[3].x = 0.5;
             p.cursorSamples.assign(std::move(samples));
         }},
    };
    for (const Change& c : changes) {
        // Each row starts from a fresh copy; otherwise an earlier change would hide a later one
        // that equality misses.
        TimelineProject changed = base;
        c.apply(changed);
        EXPECT_NE(changed, base) << c.name;
    }
    // Changing a copy never touches the recorded arrays of the original.
    TimelineProject changed = base;
    auto samples = changed.cursorSamples.toVector();
    samples[0].x = 0.25;
    changed.cursorSamples.assign(std::move(samples));
    EXPECT_EQ(base.cursorSamples[0].x, 0);

    TimelineProject z = base;
    // -0.0 and 0.0 are equal as numbers but differ in their bits, so a bytewise comparison would
    // fail here.
    z.sourceAspectRatio = -0.0;
    TimelineProject y = base;
    y.sourceAspectRatio = 0.0;
    EXPECT_EQ(z, y);

    TimelineProject a = base, b = base;
    // The same two keys go in with opposite order; insertion order must not affect equality.
    a.trackAudioSettings["one"] = TimelineAudioSettings::defaultValue();
    a.trackAudioSettings["two"] = TimelineAudioSettings::defaultValue();
    b.trackAudioSettings["two"] = TimelineAudioSettings::defaultValue();
    b.trackAudioSettings["one"] = TimelineAudioSettings::defaultValue();
    EXPECT_EQ(a, b);
}

TEST(TimelineProject, NearestExportFPS) {
    // A tie goes to the lower rate: 27 is 3 away from both 24 and 30 and gives 24, while 45 is 15
    // away from both 30 and 60 and gives 30. Rates beyond either end take the nearest end.
    const std::pair<int, TimelineExportFPS> rows[] = {
        {0, TimelineExportFPS::fps24},   {1, TimelineExportFPS::fps24},
        {24, TimelineExportFPS::fps24},  {27, TimelineExportFPS::fps24},
        {28, TimelineExportFPS::fps30},  {30, TimelineExportFPS::fps30},
        {45, TimelineExportFPS::fps30},  {46, TimelineExportFPS::fps60},
        {120, TimelineExportFPS::fps60},
    };
    for (auto [rate, fps] : rows) EXPECT_EQ(nearestExportFPS(rate), fps) << rate;
}

TEST(TimelineProject, NewRecordingValues) {
    TimelineRecordingImportValues r = recording();
    TimelineProject p = makeNewRecordingProject(r);
    EXPECT_EQ(p.outPoint, 12.5);
    EXPECT_EQ(p.sourceDuration, 12.5);
    EXPECT_DOUBLE_EQ(p.sourceAspectRatio, 1920.0 / 1080.0);
    EXPECT_EQ(p.exportSettings.fps, TimelineExportFPS::fps60);
    EXPECT_TRUE(p.sourceVideoHasBakedCursor);
    EXPECT_FALSE(p.cursorSettings.syntheticCursorEnabled);
    EXPECT_FALSE(p.webcamPipSizeOverride);
    EXPECT_EQ(p.backgroundMusicSelection.volume, 0.18);
    EXPECT_TRUE(p.rippleOnSpeedChange);
    EXPECT_EQ(p.zoomSettings.transitionDuration, 0.45);

    // With no pixel size the ratio falls back to 16:9. A size of 100 by 2000 would give 0.05,
    // which is raised to 0.1.
    r.pixelSize.reset();
    EXPECT_EQ(makeNewRecordingProject(r).sourceAspectRatio, 1.7777777777777777);
    r.pixelSize = CanvasSize{100, 2000};
    EXPECT_EQ(makeNewRecordingProject(r).sourceAspectRatio, 0.1);

    // The synthetic pointer: on only for an overlay recording with the pointer enabled; a
    // recorded agent beat then hides the idle pointer quickly.
    r.cursorCaptureMode = CursorCaptureMode::syntheticOverlay;
    // The two cursor flags are not opposites: in overlay mode with the pointer disabled, both are
    // false.
    EXPECT_FALSE(makeNewRecordingProject(r).cursorSettings.syntheticCursorEnabled);
    EXPECT_FALSE(makeNewRecordingProject(r).sourceVideoHasBakedCursor);
    r.cursorEnabled = true;
    TimelineProject synthetic = makeNewRecordingProject(r);
    EXPECT_TRUE(synthetic.cursorSettings.syntheticCursorEnabled);
    EXPECT_EQ(synthetic.cursorSettings.hideWhenIdle,
              TimelineCursorSettings::defaultValue().hideWhenIdle);
    AgentSessionEvent beat;
    beat.kind = AgentSessionEventKind::beat;
    r.agentEvents = AgentEventLane{beat};
    TimelineProject withBeat = makeNewRecordingProject(r);
    EXPECT_TRUE(withBeat.cursorSettings.hideWhenIdle);
    EXPECT_EQ(withBeat.cursorSettings.idleTimeout, 0.75);

    TimelineWebcamStyleKeyframe k;
    k.size = 0.3;
    k.shape = "circle";
    k.cornerRadius = 40;
    r.webcamStyleKeyframes = {k};
    // The keyframe sets size and shape but no position, so the position override stays empty.
    TimelineProject cam = makeNewRecordingProject(r);
    EXPECT_EQ(cam.webcamPipSizeOverride, 0.3);
    EXPECT_EQ(cam.webcamPipShapeOverride, "circle");
    EXPECT_FALSE(cam.webcamPipPositionX);
}

}  // namespace
}  // namespace vexelo
