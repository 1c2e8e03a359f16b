/*
 * Pins how the editor previews clip transitions, from the transition's state to the picture that
 * may be shown. A ClipTransitionState yields the layout of the still, the player, the colour and
 * the wipe mask; together with the project it also yields a request naming source frames and a
 * key. A slot takes such requests through begin, which hands out a ticket when a render is needed,
 * and takes the outcome back through publish, keep or fail. The stages are tested apart: layout
 * uses handmade states so that easing can leave the range 0 to 1, requests use a small real
 * project, and slots use bare keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vexelo/Editor/Preview/FilmBurnPreviewOverlay.h"
#include "Vexelo/Editor/Preview/TransitionPreviewGeometry.h"
#include "Vexelo/Editor/Preview/TransitionPreviewRequests.h"
#include "Vexelo/Editor/Preview/TransitionStillSlots.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"

namespace vexelo {
namespace transitionrules {

using Kind = TimelineClipTransitionKind;
using Direction = TimelineClipTransitionDirection;
using Edge = TimelineBoundaryTransitionEdge;

// Makes a state for a seam between two clips at 10 s. Eased and plain progress are separate
// because easing may overshoot while progress does not, and the dip is given by the caller, not
// derived. With no boundary edge set, the state counts as lying between clips.
ClipTransitionState seamState(Kind kind, Direction direction, double e, double progress, double dip,
                              double alpha = 1, double intensity = 1) {
    ClipTransitionState s;
    s.transition.kind = kind;
    s.transition.direction = direction;
    s.transition.color = {0.2, 0.4, 0.6, alpha};
    s.transition.intensity = intensity;
    s.seamTime = 10;
    s.easedProgress = e;
    s.progress = progress;
    s.dip = dip;
    return s;
}

// At an edge of the timeline the colour fades in one direction, so the dip follows the easing:
// with e at 0.25 an intro has 0.75 of the colour left and an outro has reached 0.25.
ClipTransitionState edgeState(Kind kind, Direction direction, Edge edge, double e) {
    ClipTransitionState s = seamState(kind, direction, e, e, edge == Edge::intro ? 1 - e : e);
    s.boundaryEdge = edge;
    return s;
}

TEST(TransitionPreviewGeometry, LayersFollowTheTransitionAtThePreviewTime) {
    // The two sides differ so that a mix-up of width and height changes the expected numbers.
    constexpr double W = 200;
    constexpr double H = 100;
    struct Row {
        const char* name;
        ClipTransitionState state;
        double t;
        // The product of dip, colour alpha and intensity: 1 × 0.8 × 0.5 = 0.4 for the dip to
        // colour. It may exceed 1, as film burn's 1 × 1.5 does. Between clips the dissolve, slide,
        // wipe, pixelate and zoom rows expect 0 despite a nonzero dip; at an intro or outro the
        // colour applies to those kinds too.
        double colorOpacity;
        // Opacity, offset, blur radius and the two scales of the still. A dissolve uses e before
        // the seam and 1 − e from the seam on, held to 0 to 1: an overshoot to 1.2 gives −0.2 and
        // is drawn as 0.
        std::optional<ClipTransitionStillPlacement> still;
        // Where a slide moves the playing picture. Sliding left over 200 points at e = 0.25, the
        // player has moved by −50 and the still waits at 150. After the seam the roles swap: at
        // 0.75 the still is at −150 and the player at 50. The two stay one frame width apart, so
        // they meet without a gap, and an overshoot moves both alike.
        CanvasPoint player;
        // The visible part of the still in a wipe. It grows with e in the first half and shrinks
        // with 1 − e in the second, so 0.3 and 0.7 both leave 60 of 200 points. Plain progress
        // picks the half: with e at 1.3 and progress at 0.45 the fraction is clamped to 1 and the
        // whole frame shows, whereas choosing by e would give 1 − 1.3, clamped to nothing.
        CanvasRect mask;
    };
    const CanvasRect whole{0, 0, W, H};
    // The time selects the side of the seam for stills and slides, and exactly 10 already counts
    // as after it. The mask function receives no time, so in the wipe rows the time affects the
    // still alone.
    const Row rows[] = {
        {"dissolve before the seam: still of the trailing clip fades in",
         seamState(Kind::dissolve, Direction::left, 0.3, 0.3, 0.6),
         9.9,
         0,
         ClipTransitionStillPlacement{0.3, {}, 0, 1, 1},
         {},
         whole},
        {"dissolve exactly at the seam: still of the leading clip at 1 − e",
         seamState(Kind::dissolve, Direction::left, 0.5, 0.5, 1),
         10,
         0,
         ClipTransitionStillPlacement{0.5, {}, 0, 1, 1},
         {},
         whole},
        {"dip colour at its peak",
         seamState(Kind::dipColor, Direction::left, 0.5, 0.5, 1, 0.8, 0.5),
         10,
         0.4,
         std::nullopt,
         {},
         whole},
        {"dip colour whose colour is clear",
         seamState(Kind::dipColor, Direction::left, 0.5, 0.5, 1, 0),
         10,
         0,
         std::nullopt,
         {},
         whole},
        {"film burn is not clamped",
         seamState(Kind::filmBurn, Direction::left, 0.5, 0.5, 1, 1, 1.5),
         10,
         1.5,
         std::nullopt,
         {},
         whole},
        {"slide left before the seam",
         seamState(Kind::slide, Direction::left, 0.25, 0.25, 0.5),
         9.5,
         0,
         ClipTransitionStillPlacement{1, {150, 0}, 0, 1, 1},
         {-50, 0},
         whole},
        {"slide left from the seam on",
         seamState(Kind::slide, Direction::left, 0.75, 0.75, 0.5),
         10.5,
         0,
         ClipTransitionStillPlacement{1, {-150, 0}, 0, 1, 1},
         {50, 0},
         whole},
        {"slide right before the seam",
         seamState(Kind::slide, Direction::right, 0.25, 0.25, 0.5),
         9.5,
         0,
         ClipTransitionStillPlacement{1, {-150, 0}, 0, 1, 1},
         {50, 0},
         whole},
        {"slide up from the seam on",
         seamState(Kind::slide, Direction::up, 0.75, 0.75, 0.5),
         10.5,
         0,
         ClipTransitionStillPlacement{1, {0, -75}, 0, 1, 1},
         {0, 25},
         whole},
        {"slide down before the seam",
         seamState(Kind::slide, Direction::down, 0.25, 0.25, 0.5),
         9.5,
         0,
         ClipTransitionStillPlacement{1, {0, -75}, 0, 1, 1},
         {0, 25},
         whole},
        {"slide offsets are not clamped",
         seamState(Kind::slide, Direction::left, 1.2, 0.9, 0),
         10.5,
         0,
         ClipTransitionStillPlacement{1, {-240, 0}, 0, 1, 1},
         {-40, 0},
         whole},
        {"wipe right, first half: uncovered from the left edge",
         seamState(Kind::wipe, Direction::right, 0.3, 0.3, 0.6),
         9.9,
         0,
         ClipTransitionStillPlacement{1, {}, 0, 1, 1},
         {},
         {0, 0, 60, H}},
        {"wipe right, second half: shrinks towards the right edge",
         seamState(Kind::wipe, Direction::right, 0.7, 0.7, 0.6),
         10.1,
         0,
         ClipTransitionStillPlacement{1, {}, 0, 1, 1},
         {},
         {140, 0, 60, H}},
        {"wipe left, first half: from the trailing edge",
         seamState(Kind::wipe, Direction::left, 0.3, 0.3, 0.6),
         9.9,
         0,
         ClipTransitionStillPlacement{1, {}, 0, 1, 1},
         {},
         {140, 0, 60, H}},
        {"wipe down, second half: the bottom edge",
         seamState(Kind::wipe, Direction::down, 0.7, 0.7, 0.6),
         10.1,
         0,
         ClipTransitionStillPlacement{1, {}, 0, 1, 1},
         {},
         {0, 70, W, 30}},
        {"wipe up, first half: the bottom edge",
         seamState(Kind::wipe, Direction::up, 0.3, 0.3, 0.6),
         9.9,
         0,
         ClipTransitionStillPlacement{1, {}, 0, 1, 1},
         {},
         {0, 70, W, 30}},
        {"wipe fraction clamped when easing overshoots",
         seamState(Kind::wipe, Direction::right, 1.3, 0.45, 0.6),
         9.9,
         0,
         ClipTransitionStillPlacement{1, {}, 0, 1, 1},
         {},
         {0, 0, W, H}},
        {"dissolve opacity clamped when easing overshoots",
         seamState(Kind::dissolve, Direction::left, 1.2, 0.6, 0),
         10.1,
         0,
         ClipTransitionStillPlacement{0, {}, 0, 1, 1},
         {},
         whole},
        {"flip, pixelate and whip pan get a placement too",
         seamState(Kind::pixelate, Direction::left, 0.4, 0.4, 0.8),
         9.9,
         0,
         ClipTransitionStillPlacement{0.4, {}, 0, 1, 1},
         {},
         whole},
        {"zoom gets no placement",
         seamState(Kind::zoom, Direction::left, 0.4, 0.4, 0.8),
         9.9,
         0,
         std::nullopt,
         {},
         whole},
        {"slide intro: the picture enters from the named side while the colour fades",
         edgeState(Kind::slide, Direction::left, Edge::intro, 0.25),
         10,
         0.75,
         ClipTransitionStillPlacement{1, {-50, 0}, 0, 1, 1},
         {-150, 0},
         whole},
        {"dissolve intro: colour fade and a placement at 1 − e",
         edgeState(Kind::dissolve, Direction::left, Edge::intro, 0.25),
         10,
         0.75,
         ClipTransitionStillPlacement{0.75, {}, 0, 1, 1},
         {},
         whole},
        {"slide outro leaves towards the named side",
         edgeState(Kind::slide, Direction::down, Edge::outro, 0.25),
         10,
         0.25,
         ClipTransitionStillPlacement{1, {0, 25}, 0, 1, 1},
         {0, 25},
         whole},
        {"zoom outro: only the colour",
         edgeState(Kind::zoom, Direction::left, Edge::outro, 0.6),
         10,
         0.6,
         std::nullopt,
         {},
         whole},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<ClipTransitionState> state = row.state;
        EXPECT_DOUBLE_EQ(
            transitionColorOverlayOpacity(state, state->dip, state->transition.intensity),
            row.colorOpacity);
        const auto still = clipTransitionStillPlacement(state, row.t, W, H);
        // This has to stop the test on a mismatch, because the checks below dereference both
        // placements.
        ASSERT_EQ(still.has_value(), row.still.has_value());
        if (still) {
            EXPECT_NEAR(still->opacity, row.still->opacity, 1e-12);
            EXPECT_NEAR(still->offset.x, row.still->offset.x, 1e-9);
            EXPECT_NEAR(still->offset.y, row.still->offset.y, 1e-9);
            // Blur and scale stay neutral for the kinds in the table, pixelate included; the
            // placement works through opacity and offset.
            EXPECT_EQ(still->blurRadius, 0);
            EXPECT_EQ(still->scaleX, 1);
            EXPECT_EQ(still->scaleY, 1);
        }
        const CanvasPoint player = slideTransitionPlayerOffset(state, row.t, W, H);
        EXPECT_NEAR(player.x, row.player.x, 1e-9);
        EXPECT_NEAR(player.y, row.player.y, 1e-9);
        const CanvasRect mask = wipeTransitionMask(state, W, H);
        EXPECT_NEAR(mask.x, row.mask.x, 1e-9);
        EXPECT_NEAR(mask.y, row.mask.y, 1e-9);
        EXPECT_NEAR(mask.width, row.mask.width, 1e-9);
        EXPECT_NEAR(mask.height, row.mask.height, 1e-9);
    }
}

TEST(TransitionPreviewGeometry, NoTransitionOrNoSizeLeavesEverythingStill) {
    const std::optional<ClipTransitionState> none;
    EXPECT_EQ(transitionColorOverlayOpacity(none, 0, 0), 0);
    EXPECT_FALSE(clipTransitionStillPlacement(none, 1, 200, 100));
    EXPECT_EQ(slideTransitionPlayerOffset(none, 1, 200, 100), (CanvasPoint{}));
    // Without a transition the mask is the whole frame, meaning nothing is cut away. An empty
    // rectangle would hide the picture instead.
    EXPECT_EQ(wipeTransitionMask(none, 200, 100), (CanvasRect{0, 0, 200, 100}));

    const std::optional<ClipTransitionState> slide =
        seamState(Kind::slide, Direction::up, 0.4, 0.4, 0.8);
    // A slide's offsets are fractions of the frame, so a frame without size gives zero offsets.
    // The placement itself is still returned, which is why the next check can dereference it.
    EXPECT_EQ(slideTransitionPlayerOffset(slide, 9, 0, 0), (CanvasPoint{0, 0}));
    EXPECT_EQ(clipTransitionStillPlacement(slide, 9, 0, 0)->offset, (CanvasPoint{0, 0}));
    const std::optional<ClipTransitionState> wipe =
        seamState(Kind::wipe, Direction::up, 0.4, 0.4, 0.8);
    EXPECT_EQ(wipeTransitionMask(wipe, 0, 0), (CanvasRect{0, 0, 0, 0}));
}

// Two clips of a screen track on a.mov and b.mov touching at 2 s under a one-second transition.
struct SeamProject {
    TimelineProject project;
    TimelineTrackClip leading;
    TimelineTrackClip trailing;
    TimelineClipTransition transition;

    // Sets up the clips, then the transition that refers to their IDs, and copies all of it into
    // the project at the end. The two clips have different files and far apart source times, so a
    // request that picks the wrong clip is caught by either.
    explicit SeamProject(Kind kind = Kind::dissolve) {
        project.packageURL = "/tmp/Seam.vexelo";
        project.mediaURL = "/tmp/Seam.vexelo/recording.mov";
        project.sourceDuration = 10;
        project.duration = 4;
        project.outPoint = 4;
        TimelineTrack track;
        track.id = "screen";
        track.kind = TimelineTrackKind::screencast;
        track.isVisible = true;
        project.tracks = {track};
        leading.id = *Uuid::fromString("11111111-1111-1111-1111-111111111111");
        leading.trackID = "screen";
        leading.start = 0;
        leading.end = 2;
        leading.sourceStart = 0;
        leading.sourceEnd = 2;
        leading.mediaRelativePath = "a.mov";
        // Copying first carries over the track and the other shared values; everything that must
        // differ is overwritten below.
        trailing = leading;
        trailing.id = *Uuid::fromString("22222222-2222-2222-2222-222222222222");
        trailing.start = 2;
        trailing.end = 4;
        // Off the 1/30 s grid, so no key part lands on a rounding tie.
        trailing.sourceStart = 5.02;
        trailing.sourceEnd = 7.02;
        trailing.mediaRelativePath = "b.mov";
        transition.id = *Uuid::fromString("33333333-3333-3333-3333-333333333333");
        transition.trackID = "screen";
        transition.leadingClipID = leading.id;
        transition.trailingClipID = trailing.id;
        transition.kind = kind;
        transition.duration = 1;
        // Direction, intensity and colour have values that stay recognisable in the composite key,
        // where 0.75 appears as 750 and the colour as 255, 127, 63, 255.
        transition.direction = Direction::up;
        transition.intensity = 0.75;
        transition.color = {1, 0.5, 0.25, 1};
        apply();
    }
    // The project holds copies, so a change to a clip or to the transition has no effect until
    // this runs again.
    void apply() {
        project.trackClips = {leading, trailing};
        project.clipTransitions = {transition};
    }
    // The one-second transition is centred on the seam, so it spans 1.5 to 2.5 s; at 1.75 s the
    // progress is 0.25.
    std::optional<ClipTransitionState> at(double t) const {
        return ClipTransitionState::evaluate(project, t);
    }
};

TEST(TransitionPreviewRequests, TheStillNamesTheOtherClipAtTheSeam) {
    SeamProject seam;
    const auto before = seam.at(1.8);
    ASSERT_TRUE(before);
    const auto request = clipTransitionPreviewRequest(seam.project, before, 1.8, 320.2, 180);
    ASSERT_TRUE(request);
    // The key joins the transition, the other clip, the kind, the dip in tenths and the size.
    // Rounding the dip means that neighbouring times within the same tenth share a key and need no
    // new render. The size is rounded up, so 320.2 becomes 321.
    EXPECT_EQ(request->key,
              "33333333-3333-3333-3333-333333333333-22222222-2222-2222-2222-"
              "222222222222-dissolve-" +
                  std::to_string(std::llround(10 * before->dip)) + "-321x180");
    EXPECT_EQ(request->sourceURL, seam.project.packageURL / "b.mov");
    // The trailing clip's first frame.
    EXPECT_DOUBLE_EQ(request->sourceTime, 5.02);
    EXPECT_EQ(request->renderSize, (CanvasSize{321, 180}));
    // The request names the seam as its timeline time, not the 1.8 s being previewed, since the
    // still is the frame at the seam.
    EXPECT_DOUBLE_EQ(request->timelineTime, 2);

    // From the seam on, the leading clip's last frame; the key changes there.
    const auto atSeam = clipTransitionPreviewRequest(seam.project, seam.at(2), 2, 1.2, 0.4);
    ASSERT_TRUE(atSeam);
    // An ID takes 36 characters and a hyphen follows, so the second ID starts at 37.
    EXPECT_EQ(atSeam->key.substr(37, 36), "11111111-1111-1111-1111-111111111111");
    EXPECT_EQ(atSeam->key.substr(atSeam->key.size() - 4), "-2x2");
    EXPECT_EQ(atSeam->sourceURL, seam.project.packageURL / "a.mov");
    EXPECT_DOUBLE_EQ(atSeam->sourceTime, 2);

    // A clip with no file of its own reads the recording.
    seam.trailing.mediaRelativePath.reset();
    seam.apply();
    // The state is evaluated again after apply, because the project had to receive the changed
    // clip first.
    EXPECT_EQ(clipTransitionPreviewRequest(seam.project, seam.at(1.8), 1.8, 10, 10)->sourceURL,
              seam.project.mediaURL);
}

TEST(TransitionPreviewRequests, OnlyDissolveSlideAndWipeBetweenClipsHaveAStill) {
    for (const Kind kind : {Kind::dissolve, Kind::dipColor, Kind::slide, Kind::zoom, Kind::blur,
                            Kind::flip, Kind::pixelate, Kind::wipe, Kind::whipPan, Kind::filmBurn,
                            Kind::zoomWhoosh, Kind::warp}) {
        SCOPED_TRACE(std::string(rawValue(kind)));
        SeamProject seam(kind);
        // Three kinds are previewed with a plain still. Flip, pixelate and whip pan also need a
        // second picture, but only for the composite, so the two functions disagree about them on
        // purpose.
        const bool still = kind == Kind::dissolve || kind == Kind::slide || kind == Kind::wipe;
        EXPECT_EQ(clipTransitionPreviewRequest(seam.project, seam.at(1.8), 1.8, 10, 10).has_value(),
                  still);
        const bool twoPictures =
            still || kind == Kind::flip || kind == Kind::pixelate || kind == Kind::whipPan;
        EXPECT_EQ(transitionSourceB(seam.project, *seam.at(1.8), 1.8).has_value(), twoPictures);
    }
    SeamProject seam;
    seam.project.introTransition = TimelineBoundaryTransition{};
    // The intro needs a length that covers 0.2 s, or there would be no state to examine.
    seam.project.introTransition->duration = 1;
    const auto intro = seam.at(0.2);
    ASSERT_TRUE(intro && intro->boundaryEdge);
    // An intro has one clip and therefore no neighbour to take a still or a second source from.
    EXPECT_FALSE(clipTransitionPreviewRequest(seam.project, intro, 0.2, 10, 10));
    EXPECT_FALSE(transitionSourceB(seam.project, *intro, 0.2));
    // Exactly at the seam the second source is the leading clip, at the seam.
    const auto b = transitionSourceB(seam.project, *seam.at(2), 2);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->first, seam.project.packageURL / "a.mov");
    EXPECT_DOUBLE_EQ(b->second, 2);
}

TEST(TransitionPreviewRequests, TheCompositeKeySpellsEveryInputOfTheFrame) {
    SeamProject seam;
    const auto state = seam.at(1.75);
    ASSERT_TRUE(state);
    // The minus sign and 12 that end up in the key come from the rectangle: −0.0125 × 1000 is
    // −12.5, cut to −12. They do not come from the 12 passed as the last argument.
    const auto request =
        clipTransitionCompositePreviewRequest(seam.project, state, BackgroundCompositeState{}, 1.75,
                                              640.4, 360, {-0.0125, 0.1, 1.5, 0.8}, 12);
    ASSERT_TRUE(request);
    // The signature names the transition, the kind, the size and whether it joins clips, but
    // nothing that depends on the time. Frames of one transition therefore share it while their
    // keys differ, which is what the composite slot relies on.
    EXPECT_EQ(request->signature, "33333333-3333-3333-3333-333333333333-dissolve-641x360-clip");
    // The key contains standardized paths, so the expected text is built with the same function
    // and does not depend on how the platform writes them.
    const std::string a = standardizedFileURL(seam.project.packageURL / "a.mov").string();
    const std::string b = standardizedFileURL(seam.project.packageURL / "b.mov").string();
    // Progress 0.25 → 15; frame A at 1.75 s → 53 (half away from zero); frame B at 5.02 s →
    // 151; leading sample at 1.75 s → 53; trailing at 2 + 1/60 s (5.0367 s) → 151; intensity
    // 750; colour 255 127 63 255; the rectangle truncated toward zero, minus sign kept.
    EXPECT_EQ(request->key, request->signature + "-15-53-151-" + a + "-" + b + "-" + a + "-53-" +
                                b + "-151-up-750-255-127-63-255--12:100:1500:800");
    EXPECT_EQ(request->sourceURL, seam.project.packageURL / "a.mov");
    EXPECT_DOUBLE_EQ(request->transitionSeed, 60);
    EXPECT_EQ(request->renderSize, (CanvasSize{641, 360}));
    EXPECT_FALSE(request->transitionBoundaryEdge);

    // After the seam frame A is the trailing clip and the trailing sample follows the time.
    const auto later = clipTransitionCompositePreviewRequest(
        seam.project, seam.at(2.3), BackgroundCompositeState{}, 2.3, 640, 360, {0, 0, 1, 1}, 0);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->sourceURL, seam.project.packageURL / "b.mov");
    // At 2.3 s the trailing clip is 0.3 s in, so its sample is 5.02 + 0.3 = 5.32. The leading clip
    // is over and is held 1/60 s before its end, half a frame at 30 per second, which lands inside
    // its last frame instead of on the boundary.
    EXPECT_NEAR(*later->trailingSourceTime, 5.32, 1e-9);
    EXPECT_NEAR(*later->leadingSourceTime, 2 - 1.0 / 60, 1e-9);
    // The first 45 characters are the 36 of the ID and the 9 of "-dissolve"; the size and the
    // suffix follow.
    EXPECT_EQ(later->signature, request->signature.substr(0, 45) + "-640x360-clip");
}

TEST(TransitionPreviewRequests, AnIntroCompositeHasNoSecondSource) {
    SeamProject seam;
    seam.project.introTransition = TimelineBoundaryTransition{};
    seam.project.introTransition->duration = 1;
    seam.project.introTransition->kind = Kind::flip;
    const auto request = clipTransitionCompositePreviewRequest(
        seam.project, seam.at(0.5), BackgroundCompositeState{}, 0.5, 100, 50, {0, 0, 1, 1}, 0);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->signature, "00000000-0000-0000-0000-000000000101-flip-100x50-intro");
    const std::string a = standardizedFileURL(seam.project.packageURL / "a.mov").string();
    // Progress 0.5 becomes 30 and 0.5 s becomes frame 15. Absent sources are spelled out as "none"
    // with frame −1, so the key keeps its number of fields and cannot be confused with one that
    // has a frame 0.
    EXPECT_EQ(request->key, request->signature + "-30-15--1-" + a +
                                "-none-none--1-none--1-left-0-0-0-0-0-0:0:1000:1000");
    EXPECT_EQ(request->transitionBoundaryEdge, Edge::intro);
    EXPECT_FALSE(clipTransitionCompositePreviewRequest(
        seam.project, std::nullopt, BackgroundCompositeState{}, 0.5, 100, 50, {0, 0, 1, 1}, 0));
}

TEST(TransitionPreviewRequests, SizesAndFrameRatesAreMadeWhole) {
    // Sides are rounded up and are at least 2, even for negative input; 321 shows that odd sides
    // are allowed. Infinite or huge values give no side at all, since they cannot become a usable
    // integer.
    EXPECT_EQ(previewStillSide(1.2), 2);
    EXPECT_EQ(previewStillSide(0.4), 2);
    EXPECT_EQ(previewStillSide(-5), 2);
    EXPECT_EQ(previewStillSide(320.01), 321);
    EXPECT_FALSE(previewStillSide(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(previewStillSide(1e12));
    // A missing rate or one that is not a number falls back to 30. Others are rounded to the
    // nearest whole number, 29.5 to 30 and 59.94 to 60, and do not go below 1, so the rate can be
    // used as a divisor.
    EXPECT_EQ(previewStillFrameRate(std::nullopt), 30);
    EXPECT_EQ(previewStillFrameRate(0.4), 1);
    EXPECT_EQ(previewStillFrameRate(29.5), 30);
    EXPECT_EQ(previewStillFrameRate(59.94), 60);
    EXPECT_EQ(previewStillFrameRate(std::nan("")), 30);
}

// The still slot tells requests apart by key, so the other fields keep their defaults.
ClipTransitionPreviewRequest stillRequest(std::string key) {
    ClipTransitionPreviewRequest r;
    r.key = std::move(key);
    return r;
}

// The composite slot also needs the signature, by which it decides whether an earlier picture may
// stay on show.
ClipTransitionCompositePreviewRequest compositeRequest(std::string key, std::string signature) {
    ClipTransitionCompositePreviewRequest r;
    r.key = std::move(key);
    r.signature = std::move(signature);
    return r;
}

TEST(TransitionStillSlots, ANewerStillAlwaysWinsOverAnOlderOneThatFinishesLater) {
    ClipTransitionStillSlot slot;
    // Tickets are ordered by their begin calls, not by when the renders finish. Once a newer one
    // is published, an older one is refused.
    const auto older = slot.begin(stillRequest("a"));
    const auto newer = slot.begin(stillRequest("b"));
    ASSERT_TRUE(older && newer);
    EXPECT_TRUE(slot.publish(*newer, "b"));
    EXPECT_FALSE(slot.publish(*older, "a"));
    EXPECT_EQ(slot.key(), "b");
    // An older failure says nothing about the newer still.
    slot.fail(*older);
    EXPECT_TRUE(slot.hasImage());

    // The current still is not made again; a render started before that is superseded.
    const auto another = slot.begin(stillRequest("c"));
    // Asking for the still already on show gives no ticket, yet it counts as the latest wish. The
    // render of "c" is outdated by it and must not replace "b".
    EXPECT_FALSE(slot.begin(stillRequest("b")));
    EXPECT_FALSE(slot.publish(*another, "c"));
    EXPECT_EQ(slot.key(), "b");

    // An older render that finishes first shows until the newer one arrives.
    const auto first = slot.begin(stillRequest("d"));
    const auto second = slot.begin(stillRequest("e"));
    // Order alone decides: "d" is older than "e", but nothing newer is on show yet, so it is
    // accepted for the time being.
    EXPECT_TRUE(slot.publish(*first, "d"));
    EXPECT_TRUE(slot.publish(*second, "e"));

    // No request clears the still, and nothing started before comes back.
    const auto pending = slot.begin(stillRequest("f"));
    // Having no request clears the picture and its key and also outdates pending renders;
    // otherwise "f" would appear after the transition has been left.
    EXPECT_FALSE(slot.begin(std::nullopt));
    EXPECT_FALSE(slot.hasImage());
    EXPECT_FALSE(slot.key());
    EXPECT_FALSE(slot.publish(*pending, "f"));
}

TEST(TransitionStillSlots, FailuresClearAndEmptyDecodesKeep) {
    ClipTransitionStillSlot slot;
    EXPECT_TRUE(slot.publish(*slot.begin(stillRequest("a")), "a"));
    const auto empty = slot.begin(stillRequest("b"));
    // Ends a render that produced no picture without touching the one on show, so "a" remains
    // under its own key.
    slot.keep(*empty);
    EXPECT_EQ(slot.key(), "a");
    EXPECT_TRUE(slot.hasImage());
    const auto failing = slot.begin(stillRequest("c"));
    // A failure of the latest render removes picture and key together. With the key left in place,
    // a repeated request would look finished and never be rendered.
    slot.fail(*failing);
    EXPECT_FALSE(slot.hasImage());
    EXPECT_FALSE(slot.key());
    // After a failure the same request renders again.
    EXPECT_TRUE(slot.begin(stillRequest("c")));

    // A change of the project makes the shown still again, keeping it on show meanwhile.
    EXPECT_TRUE(slot.publish(*slot.begin(stillRequest("d")), "d"));
    // The key "d" no longer counts as up to date, so the same request gets a ticket again, while
    // the picture stays to avoid a blank moment.
    slot.invalidate();
    EXPECT_TRUE(slot.hasImage());
    EXPECT_TRUE(slot.begin(stillRequest("d")));
}

TEST(TransitionStillSlots, ACompositeOfAnotherTransitionIsNeverShown) {
    ClipTransitionCompositeSlot slot;
    const auto first = compositeRequest("s1-a", "s1");
    // A composite is published with both its key and its signature: the key tells whether the
    // exact frame is there, the signature whether the picture belongs to the requested transition.
    EXPECT_TRUE(slot.publish(*slot.begin(first), "s1-a", "s1"));
    EXPECT_TRUE(slot.shows(first));
    // Same key: nothing to render.
    EXPECT_FALSE(slot.begin(first));

    // Next frame of the same transition: the previous one stays while it renders.
    const auto next = compositeRequest("s1-b", "s1");
    const auto nextRender = slot.begin(next);
    ASSERT_TRUE(nextRender);
    // True by signature alone. The picture on show is still the frame "s1-a", slightly out of date
    // but from the same transition.
    EXPECT_TRUE(slot.shows(next));
    EXPECT_EQ(slot.key(), "s1-a");

    // Another transition blanks the picture at once; the late frame of the first never returns.
    const auto other = compositeRequest("s2-a", "s2");
    const auto otherRender = slot.begin(other);
    // The new signature is taken over in begin, before any picture for it exists, and the old
    // picture goes at the same moment. That is also why the late "s1-b" is refused below.
    EXPECT_FALSE(slot.shows(other));
    EXPECT_FALSE(slot.hasImage());
    EXPECT_EQ(slot.signature(), "s2");
    EXPECT_FALSE(slot.publish(*nextRender, "s1-b", "s1"));
    EXPECT_TRUE(slot.publish(*otherRender, "s2-a", "s2"));
    EXPECT_TRUE(slot.shows(other));
    EXPECT_FALSE(slot.shows(first));

    // A failure empties all; then the same request renders again.
    const auto failing = slot.begin(compositeRequest("s2-b", "s2"));
    slot.fail(*failing);
    // The failed frame takes the earlier picture "s2-a" with it, though both share a signature.
    EXPECT_FALSE(slot.hasImage());
    EXPECT_FALSE(slot.signature());
    EXPECT_TRUE(slot.begin(compositeRequest("s2-b", "s2")));
    EXPECT_FALSE(slot.begin(std::nullopt));
    EXPECT_FALSE(slot.signature());
}

TEST(FilmBurnPreviewOverlay, LayersFollowTheStrength) {
    const TimelineRGBAColor color{0.9, 0.2, 0.1, 1};
    // At strength 0 each layer must vanish by itself, because the overlay is still returned and
    // not left out.
    const FilmBurnPreviewOverlay none = filmBurnPreviewOverlay(color, 0, 300, 100);
    EXPECT_EQ(none.tintOpacity, 0);
    for (const auto& stop : none.streak) EXPECT_EQ(stop.opacity, 0);
    for (const auto& stop : none.flare) EXPECT_EQ(stop.opacity, 0);
    EXPECT_EQ(none.flashOpacity, 0);

    // The flash is still absent at 0.55, while the other layers already show at 0.5; it reaches
    // 0.72 at full strength.
    EXPECT_EQ(filmBurnPreviewOverlay(color, 0.55, 300, 100).flashOpacity, 0);
    const FilmBurnPreviewOverlay full = filmBurnPreviewOverlay(color, 1, 300, 100);
    EXPECT_DOUBLE_EQ(full.tintOpacity, 0.75);
    EXPECT_DOUBLE_EQ(full.streak[0].opacity, 1);
    EXPECT_DOUBLE_EQ(full.streak[1].opacity, 0.9);
    // The second streak stop carries the transition's own colour, which ties the effect to the
    // chosen tint.
    EXPECT_EQ(full.streak[1].color, color);
    EXPECT_DOUBLE_EQ(full.streak[3].opacity, 0.6);
    EXPECT_DOUBLE_EQ(full.flare[1].opacity, 1);
    EXPECT_DOUBLE_EQ(full.flare[2].opacity, 0.95);
    EXPECT_DOUBLE_EQ(full.flashOpacity, 0.72);
    // The flare scales with the frame: on a width of 300 it starts at 6, which is 0.02 of it, and
    // is 216 wide, which is 0.72. Its height is the full 100.
    EXPECT_NEAR(full.flareFrame.x, 6, 1e-9);
    EXPECT_NEAR(full.flareFrame.width, 216, 1e-9);
    EXPECT_DOUBLE_EQ(full.flareFrame.height, 100);
    // At half strength the first stop is at 0.675, more than half of its full value of 1, so its
    // opacity is not simply proportional to the strength.
    EXPECT_DOUBLE_EQ(filmBurnPreviewOverlay(color, 0.5, 300, 100).streak[0].opacity, 0.675);

    // Black would leave nothing to glow, so it is replaced by a warm default, as is a missing
    // colour. A usable colour keeps its red, green and blue but becomes opaque: the alpha of 0.3
    // turns into 1.
    EXPECT_EQ(filmBurnPreviewColor(TimelineRGBAColor{0, 0, 0, 1}),
              (TimelineRGBAColor{1.0, 0.72, 0.26, 1}));
    EXPECT_EQ(filmBurnPreviewColor(std::nullopt), (TimelineRGBAColor{1.0, 0.72, 0.26, 1}));
    EXPECT_EQ(filmBurnPreviewColor(TimelineRGBAColor{0.9, 0.2, 0.1, 0.3}), color);

    std::optional<ClipTransitionState> state =
        seamState(Kind::filmBurn, Direction::left, 0.5, 0.5, 0.8, 1, 1.5);
    // Dip times intensity, limited to 1: 0.8 × 1.5 = 1.2 is cut to 1, and 0.8 × 0.5 = 0.4 passes.
    // This differs from transitionColorOverlayOpacity, which lets film burn go above 1.
    EXPECT_DOUBLE_EQ(transitionOverlayStrength(state), 1);
    state->transition.intensity = 0.5;
    EXPECT_DOUBLE_EQ(transitionOverlayStrength(state), 0.4);
    EXPECT_EQ(transitionOverlayStrength(std::nullopt), 0);
}

}  // namespace transitionrules
}  // namespace vexelo
