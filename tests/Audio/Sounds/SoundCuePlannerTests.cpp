/*
 * Checks the planner that turns a timeline project into a list of timed sound cues, from
 * transitions, zooms, 3D punches, annotations, visual assets and clicks. Small builders make the
 * timeline items with numbered ids, so that an expected cue id can be written from the same
 * number. One test plans a project with every source at once; the others vary one rule at a time,
 * such as gains, fallback sounds, ramp lengths, the exported range and the order of
 * near-simultaneous cues. Tests that need a sound catalog use the fixture, and the rest call
 * planner functions that take none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SoundCueTestCatalog.h"
#include "Vexelo/Audio/Sounds/SoundCuePlanner.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace sound_cue_planner_tests {

using cuetest::cueTestID;

// One expected cue. The order of the fields matters, as the tables fill them by position.
struct CueRow {
    double time;
    std::string id;
    std::string soundID;
    std::string variant;
    double gain;
};

// Compares cues by position, so order is tested as well. The size check comes first and leaves the
// helper on a mismatch, which keeps the loop from reading past the shorter list. Times and gains
// get a small tolerance because they come out of floating-point arithmetic.
void expectCues(const std::vector<SoundCue>& cues, const std::vector<CueRow>& rows) {
    ASSERT_EQ(cues.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_NEAR(cues[i].time, rows[i].time, 1e-9);
        EXPECT_EQ(cues[i].id, rows[i].id);
        EXPECT_EQ(cues[i].soundID, rows[i].soundID);
        EXPECT_EQ(cues[i].variant, rows[i].variant);
        EXPECT_NEAR(cues[i].gain, rows[i].gain, 1e-12);
    }
}

// Gives the text form of a numbered id, as it appears inside cue ids. It must go through the same
// cueTestID as the builders.
std::string idText(int n) {
    return cueTestID(n).uuidString();
}

// Every category on at volume 0.5 under a master volume of 1, from 0 to 20 s.
TimelineProject emptyCueProject() {
    TimelineProject p;
    p.inPoint = 0;
    p.outPoint = 20;
    p.soundEffectsSettings.enabled = true;
    p.soundEffectsSettings.masterVolume = 1;
    // Gives each category an entry of its own, so the expected gains do not depend on default
    // volumes. With these settings a cue without further scaling has gain 1 * 0.5 = 0.5.
    for (auto category : allCases<SoundEffectCategory>())
        p.soundEffectsSettings.categorySettings[category] = {true, 0.5};
    // The base length of a zoom ramp; the zoom-out times expected below are worked out from this
    // 0.6 s.
    p.zoomSettings.transitionDuration = 0.6;
    return p;
}

// Makes a clip that plays its source unshifted and at normal speed, since source and timeline
// ranges are equal. Two clips touch when the end of one is the start of the next.
TimelineTrackClip cueClip(int n, const std::string& track, double start, double end) {
    TimelineTrackClip clip;
    clip.id = cueTestID(n);
    clip.trackID = track;
    clip.start = start;
    clip.end = end;
    clip.sourceStart = start;
    clip.sourceEnd = end;
    return clip;
}

// Joins two clips by their ids and takes the track from the leading one, so a trailing clip on
// another track makes a mismatch. Sound is on at full volume, which leaves the gain to the
// category until a test lowers it.
TimelineClipTransition cueTransition(int n, const TimelineTrackClip& leading,
                                     const TimelineTrackClip& trailing,
                                     TimelineClipTransitionKind kind, double duration) {
    TimelineClipTransition t;
    t.id = cueTestID(n);
    t.trackID = leading.trackID;
    t.leadingClipID = leading.id;
    t.trailingClipID = trailing.id;
    t.kind = kind;
    t.duration = duration;
    t.soundEnabled = true;
    t.soundVolume = 1;
    return t;
}

// Makes a zoom onto a square region whose width sets the depth: 0.5 is 2x, 0.25 is 4x and 1 is no
// magnification. The default ramp style yields a cue for zooming in and one for zooming out, while
// pushIn yields the first alone.
TimelineZoomSegment cueZoom(int n, double start, double end, double width,
                            TimelineZoomRampStyle ramp = TimelineZoomRampStyle::holdInOut,
                            const std::string& source = "manual") {
    TimelineZoomSegment z;
    z.id = cueTestID(n);
    z.start = start;
    z.end = end;
    z.region = {0, 0, width, width};
    z.rampStyle = ramp;
    z.source = source;
    return z;
}

TimelineAnnotationAnimation cueAnimation(TimelineAnnotationAnimationKind kind, double duration) {
    TimelineAnnotationAnimation a;
    a.kind = kind;
    a.duration = duration;
    return a;
}

// Takes both animations explicitly, because each end is planned by itself: an end whose kind is
// none makes no cue.
TimelineAnnotation cueAnnotation(int n, double start, double end,
                                 TimelineAnnotationAnimation entrance,
                                 TimelineAnnotationAnimation exit) {
    TimelineAnnotation a;
    a.id = cueTestID(n);
    a.startTime = start;
    a.endTime = end;
    a.entranceAnimation = entrance;
    a.exitAnimation = exit;
    return a;
}

class SoundCuePlannerTest : public ::testing::Test {
protected:
    testmedia::TemporaryFolder folder;
    // Loaded from the folder declared above it, which therefore has to be constructed first.
    SoundEffectsCatalog catalog = cuetest::loadCueTestCatalog(folder.path());
};

TEST_F(SoundCuePlannerTest, SmallProjectPlansEverySourceInTimeOrder) {
    using Anim = TimelineAnnotationAnimationKind;
    TimelineProject p = emptyCueProject();
    const auto a = cueClip(10, "screen", 0, 10);
    const auto b = cueClip(11, "screen", 10, 20);
    p.trackClips = {a, b};
    auto transition = cueTransition(1, a, b, TimelineClipTransitionKind::slide, 0.6);
    // Scales the category gain, 0.5 * 0.8 = 0.4, the gain expected of the transition cue.
    transition.soundVolume = 0.8;
    p.clipTransitions = {transition};
    // The first zoom sounds at 2.0 and again at 5 - 0.6 = 4.4, where its way out begins. The
    // second is a pushIn and sounds at 12.0 alone.
    p.zoomSegments = {cueZoom(2, 2, 5, 0.5),
                      cueZoom(3, 12, 14, 0.5, TimelineZoomRampStyle::pushIn)};
    TimelinePunch3DSegment punch;
    punch.id = cueTestID(4);
    punch.start = 6;
    punch.end = 7;
    punch.style = TimelinePunch3DStyle::parallax;
    p.punch3DSegments = {punch};
    p.annotations = {
        cueAnnotation(5, 3, 8, cueAnimation(Anim::fade, 0.3), cueAnimation(Anim::pop, 0.5))};
    TimelineVisualAsset asset;
    asset.id = cueTestID(6);
    asset.startTime = 1;
    asset.endTime = 4;
    // No exit animation is set, and the list below expects none for this asset.
    asset.entranceAnimation = cueAnimation(Anim::slide, 0.4);
    p.visualAssets = {asset};
    p.cursorSettings.clickSoundID = "vexel-click-001";
    // With the selection at 5.5 the first click becomes a press and a release, the latter at 0.5 *
    // 0.7 = 0.35. The second stays a plain click, with number 2 in its id because the two halves
    // took 0 and 1.
    p.clickEvents = {{4.0, 0.5, 0.5}, {15.0, 0.5, 0.5}};
    BrowserRecordedEventPayload selection;
    selection.eventType = "selection";
    selection.t = 5.5;
    p.browserEvents = {selection};

    // The sources were added in no particular order, yet the plan must come out sorted by time.
    // Cues are also placed where a movement begins: the exit animation at 8 - 0.5 = 7.5 and the
    // transition half its length before the cut, at 10 - 0.3 = 9.7.
    expectCues(
        SoundCuePlanner::plan(p, catalog),
        {
            {1.0, "visual-asset-" + idText(6) + "-entrance-animation-entrance-slide",
             "tavik-select-003", "entrance-slide", 0.5},
            {2.0, "zoom-in-" + idText(2) + "-zoom-zoomIn", "tavik-open-003", "zoomIn", 0.5},
            {3.0, "annotation-" + idText(5) + "-entrance-animation-entrance-fade",
             "tavik-confirmation-001", "entrance-fade", 0.5},
            {4.0, "click-0-4.0-click-vexel-click-001-press", "vexel-click-001-press",
             "vexel-click-001-press", 0.5},
            {4.4, "zoom-out-" + idText(2) + "-zoom-zoomOut", "tavik-close-003", "zoomOut", 0.5},
            {5.5, "click-release-1-5.5-click-vexel-click-001-release", "vexel-click-001-release",
             "vexel-click-001-release", 0.35},
            {6.0, "punch3d-" + idText(4) + "-zoom-punch3D-parallax", "tavik-drop-004",
             "punch3D-parallax", 0.5},
            {7.5, "annotation-" + idText(5) + "-exit-animation-exit-pop", "tavik-confirmation-002",
             "exit-pop", 0.5},
            {9.7, "transition-" + idText(1) + "-transition-slide", "vexel-whoosh-slide", "slide",
             0.4},
            {12.0, "zoom-in-" + idText(3) + "-zoom-zoomIn", "tavik-open-003", "zoomIn", 0.5},
            {15.0, "click-2-15.0-click-vexel-click-001", "vexel-click-001~1", "vexel-click-001",
             0.5},
        });

    // Switched off as a whole, nothing sounds, whatever the categories say.
    p.soundEffectsSettings.enabled = false;
    EXPECT_TRUE(SoundCuePlanner::plan(p, catalog).empty());
}

TEST_F(SoundCuePlannerTest, ACategoryWithoutGainYieldsNothing) {
    using Anim = TimelineAnnotationAnimationKind;
    TimelineProject base = emptyCueProject();
    const auto a = cueClip(10, "screen", 0, 10);
    const auto b = cueClip(11, "screen", 10, 20);
    base.trackClips = {a, b};
    base.clipTransitions = {cueTransition(1, a, b, TimelineClipTransitionKind::dissolve, 1)};
    base.zoomSegments = {cueZoom(2, 2, 5, 0.5)};
    base.annotations = {
        cueAnnotation(5, 3, 8, cueAnimation(Anim::fade, 0.3), cueAnimation(Anim::none, 0))};
    base.clickEvents = {{1.0, 0, 0}};
    // One cue from the transition, two from the zoom, one from the annotation's entrance and one
    // from the click. The remaining counts in the table are this 5 less the cues of the silenced
    // category, so the base must be right before the rows mean anything.
    ASSERT_EQ(SoundCuePlanner::plan(base, catalog).size(), 5u);

    struct Row {
        const char* name;
        void (*change)(SoundEffectsSettings&);
        std::size_t remaining;
    };
    const Row rows[] = {
        {"transition off",
         [](SoundEffectsSettings& s) {
             s.categorySettings[SoundEffectCategory::transition] = {false, 0.5};
         },
         4},
        {"zoom at volume 0",
         [](SoundEffectsSettings& s) {
             s.categorySettings[SoundEffectCategory::zoom] = {true, 0};
         },
         3},
        {"click below zero",
         [](SoundEffectsSettings& s) {
             // Changes the volume and leaves the category enabled, so the negative gain alone has
             // to silence it.
             s.categorySettings[SoundEffectCategory::click].volume = -0.2;
         },
         4},
        {"animation off",
         [](SoundEffectsSettings& s) {
             s.categorySettings[SoundEffectCategory::animation] = {false, 1};
         },
         4},
        {"master volume 0", [](SoundEffectsSettings& s) { s.masterVolume = 0; }, 0},
        {"no entry plays at the default volume",
         [](SoundEffectsSettings& s) { s.categorySettings.clear(); }, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row changes a fresh copy, so no row sees the settings of the one before.
        TimelineProject p = base;
        row.change(p.soundEffectsSettings);
        EXPECT_EQ(SoundCuePlanner::plan(p, catalog).size(), row.remaining);
    }
}

TEST_F(SoundCuePlannerTest, TransitionCues) {
    const auto a = cueClip(10, "screen", 0, 10);
    const auto b = cueClip(11, "screen", 10, 20);
    // Starts 2 ms after the first clip ends, which is already too far apart to count as touching.
    const auto gap = cueClip(12, "screen", 10.002, 20);
    const auto elsewhere = cueClip(13, "camera", 10, 20);
    using K = TimelineClipTransitionKind;

    // A row without a time expects no cue at all. The sound id is then left empty and is not
    // compared.
    struct Row {
        const char* name;
        TimelineClipTransition transition;
        std::vector<TimelineTrackClip> clips;
        std::optional<double> time;
        std::string soundID;
    };
    // Takes the transition by value and returns the changed copy, which lets a row alter one field
    // inside the table.
    auto with = [](TimelineClipTransition t, auto change) {
        change(t);
        return t;
    };
    // The cut is at 10 and the cue comes half a duration earlier: 0.6 gives 9.7. A duration of
    // 0.01 is raised to 0.08 and gives 9.96. A chosen sound is kept if it is a transition sound in
    // the catalog; otherwise the kind's own sound plays. In the last row a second clip with id 11
    // lies on another track from 3 to 4, and letting it replace the first would lose the cue.
    const Row rows[] = {
        {"centred on the cut",
         cueTransition(1, a, b, K::dissolve, 0.6),
         {a, b},
         9.7,
         "vexel-whoosh-soft"},
        {"duration clamped to 0.08",
         cueTransition(1, a, b, K::warp, 0.01),
         {a, b},
         9.96,
         "vexel-whoosh-deep"},
        {"a click sound falls back to the kind's",
         with(cueTransition(1, a, b, K::blur, 1), [](auto& t) { t.soundID = "vexel-click-001"; }),
         {a, b},
         9.5,
         "vexel-whoosh-shimmer"},
        {"an unknown sound falls back to the kind's",
         with(cueTransition(1, a, b, K::flip, 1), [](auto& t) { t.soundID = "nothing"; }),
         {a, b},
         9.5,
         "vexel-whoosh-whip"},
        {"a chosen transition sound",
         with(cueTransition(1, a, b, K::flip, 1), [](auto& t) { t.soundID = "vexel-whoosh-soft"; }),
         {a, b},
         9.5,
         "vexel-whoosh-soft"},
        {"sound switched off",
         with(cueTransition(1, a, b, K::slide, 1), [](auto& t) { t.soundEnabled = false; }),
         {a, b},
         std::nullopt,
         ""},
        {"silent",
         with(cueTransition(1, a, b, K::slide, 1), [](auto& t) { t.soundVolume = 0; }),
         {a, b},
         std::nullopt,
         ""},
        {"clips do not touch", cueTransition(1, a, gap, K::slide, 1), {a, gap}, std::nullopt, ""},
        {"trailing clip on another track",
         cueTransition(1, a, elsewhere, K::slide, 1),
         {a, elsewhere},
         std::nullopt,
         ""},
        {"clip missing", cueTransition(1, a, b, K::slide, 1), {a}, std::nullopt, ""},
        // The first clip of a repeated id wins; planning goes on.
        {"repeated clip id",
         cueTransition(1, a, b, K::slide, 1),
         {a, b, cueClip(11, "x", 3, 4)},
         9.5,
         "vexel-whoosh-slide"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineProject p = emptyCueProject();
        p.trackClips.assign(row.clips);
        p.clipTransitions = {row.transition};
        const auto cues = SoundCuePlanner::transitionCues(p, catalog);
        // Must stop the test on a mismatch, because the lines below read cues[0].
        ASSERT_EQ(cues.size(), row.time ? 1u : 0u);
        if (!row.time) continue;
        EXPECT_NEAR(cues[0].time, *row.time, 1e-9);
        EXPECT_EQ(cues[0].soundID, row.soundID);
        EXPECT_EQ(cues[0].category, SoundEffectCategory::transition);
        // The sound lookup can be called by itself and has to agree with the planned cue.
        EXPECT_EQ(SoundCuePlanner::transitionSoundID(row.transition, catalog), row.soundID);
    }
}

TEST(SoundCuePlanner, ZoomOutTimes) {
    struct Row {
        const char* name;
        TimelineZoomSegment segment;
        double zoomOut;
    };
    // The way out takes as long as the ramp and ends with the segment. A 2x zoom uses the base 0.6
    // s, so 5 - 0.6 = 4.4; 4x doubles it, 5 - 1.2 = 3.8; a shallow one halves it, 5 - 0.3 = 4.7,
    // unless its source is agentBeat, which keeps the full 0.6. In the short segment 2.4 - 0.6 =
    // 1.8 would lie before the start, so the cue stops at the middle, 2.2.
    const Row rows[] = {
        {"2x", cueZoom(1, 2, 5, 0.5), 4.4},
        {"4x ramps twice as long", cueZoom(1, 2, 5, 0.25), 3.8},
        {"narrower than 0.08 counts as 4x", cueZoom(1, 2, 5, 0.05), 3.8},
        {"shallow", cueZoom(1, 2, 5, 0.9), 4.7},
        {"shallow agent beat", cueZoom(1, 2, 5, 0.9, TimelineZoomRampStyle::holdInOut, "agentBeat"),
         4.4},
        {"short segment stops at its middle", cueZoom(1, 2, 2.4, 0.5), 2.2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineProject p = emptyCueProject();
        TimelineZoomSegment segment = row.segment;
        segment.transitionDurationOverride = 3;  // plays no part
        p.zoomSegments = {segment};
        const auto cues = SoundCuePlanner::zoomCues(p);
        ASSERT_EQ(cues.size(), 2u);
        // Compared exactly, as the zoom-in cue takes the segment's start without any arithmetic.
        EXPECT_EQ(cues[0].time, segment.start);
        EXPECT_EQ(cues[1].variant, "zoomOut");
        EXPECT_NEAR(cues[1].time, row.zoomOut, 1e-9);
    }
}

TEST(SoundCuePlanner, AnimationExitTimes) {
    using Anim = TimelineAnnotationAnimationKind;
    // The annotation runs from 3 to 8. An exit of 0.5 s starts at 7.5; one of 6 s would start at
    // 2, before the annotation, and is held at 3; one of zero length still sounds, at the very
    // end.
    for (auto [duration, expected] : {std::pair{0.5, 7.5}, {6.0, 3.0}, {0.0, 8.0}}) {
        SCOPED_TRACE(duration);
        TimelineProject p = emptyCueProject();
        p.annotations = {cueAnnotation(1, 3, 8, cueAnimation(Anim::none, 0),
                                       cueAnimation(Anim::blur, duration))};
        const auto cues = SoundCuePlanner::animationCues(p);
        // The entrance is of kind none, so the single cue is the exit.
        ASSERT_EQ(cues.size(), 1u);
        EXPECT_DOUBLE_EQ(cues[0].time, expected);
        EXPECT_EQ(cues[0].soundID, "tavik-select-004");
        EXPECT_EQ(cues[0].variant, "exit-blur");
    }
}

TEST(SoundCuePlanner, AnimationSoundsByKind) {
    using Anim = TimelineAnnotationAnimationKind;
    struct Row {
        Anim kind;
        const char* entrance;
        const char* exit;
    };
    // Fade and blur sound different coming in and going out; the other kinds use one sound for
    // both.
    const Row rows[] = {
        {Anim::fade, "tavik-confirmation-001", "tavik-select-004"},
        {Anim::slide, "tavik-select-003", "tavik-select-003"},
        {Anim::slideFade, "tavik-select-003", "tavik-select-003"},
        {Anim::scale, "tavik-select-003", "tavik-select-003"},
        {Anim::pop, "tavik-confirmation-002", "tavik-confirmation-002"},
        {Anim::bounce, "tavik-confirmation-002", "tavik-confirmation-002"},
        {Anim::blur, "tavik-confirmation-001", "tavik-select-004"},
    };
    for (const Row& row : rows) {
        TimelineProject p = emptyCueProject();
        p.annotations = {
            cueAnnotation(1, 3, 8, cueAnimation(row.kind, 1), cueAnimation(row.kind, 1))};
        const auto cues = SoundCuePlanner::animationCues(p);
        ASSERT_EQ(cues.size(), 2u);
        EXPECT_EQ(cues[0].soundID, row.entrance);
        EXPECT_EQ(cues[1].soundID, row.exit);
        // The variant carries the name of the kind, so kinds that share a sound can still be told
        // apart.
        EXPECT_EQ(cues[0].variant, "entrance-" + std::string(animationKindName(row.kind)));
    }
}

TEST_F(SoundCuePlannerTest, CuesInsideTheExportedRangeOnly) {
    TimelineProject p = emptyCueProject();
    p.inPoint = 2;
    p.outPoint = 5;
    // pushIn gives one cue per segment, at its start, so each segment tests one time against the
    // range from 2 to 5. The start of the range belongs to it and the end does not. A start that
    // is not a number is dropped, and 1.9999 gets no tolerance.
    p.zoomSegments = {
        cueZoom(1, 2, 3, 1, TimelineZoomRampStyle::pushIn),
        cueZoom(2, 5, 6, 1, TimelineZoomRampStyle::pushIn),
        cueZoom(3, std::numeric_limits<double>::quiet_NaN(), 4, 1, TimelineZoomRampStyle::pushIn),
        cueZoom(4, 1.9999, 3, 1, TimelineZoomRampStyle::pushIn)};
    const auto cues = SoundCuePlanner::plan(p, catalog);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].time, 2);
}

TEST_F(SoundCuePlannerTest, NearlySimultaneousCuesOrderById) {
    using Anim = TimelineAnnotationAnimationKind;
    TimelineProject p = emptyCueProject();
    // Ids "annotation-<1>" and "annotation-<2>", times 0.00005 s apart in the other order.
    p.annotations = {
        cueAnnotation(2, 3.0, 8, cueAnimation(Anim::fade, 1), cueAnimation(Anim::none, 0)),
        cueAnnotation(1, 3.00005, 8, cueAnimation(Anim::fade, 1), cueAnimation(Anim::none, 0)),
        cueAnnotation(3, 2.9998, 8, cueAnimation(Anim::fade, 1), cueAnimation(Anim::none, 0))};
    // The cues at 3.0 and 3.00005 count as simultaneous and are ordered by id, which puts 1 before
    // 2 although it is later. The cue at 2.9998 is 0.0002 s earlier, enough for time to decide, so
    // it comes first despite having the highest id.
    const auto cues = SoundCuePlanner::plan(p, catalog);
    ASSERT_EQ(cues.size(), 3u);
    // The first 47 characters are "annotation-" with 11 and the id's text with 36, which cuts off
    // the part that names the animation.
    EXPECT_EQ(cues[0].id.substr(0, 47), "annotation-" + idText(3));
    EXPECT_EQ(cues[1].id.substr(0, 47), "annotation-" + idText(1));
    EXPECT_EQ(cues[2].id.substr(0, 47), "annotation-" + idText(2));
}

}  // namespace sound_cue_planner_tests
}  // namespace vexelo
