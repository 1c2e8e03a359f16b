/*
 * Checks the template that turns a project into a vertical short, together with its webcam check
 * and its hook title, which can also be called alone. The template edits the project in place:
 * export format, background, subtitles, webcam setup, one layout segment, a title card at the
 * start, the selection and track visibility. The first test follows all of this on a filled
 * fixture; the others use a bare project and vary the length, the shadow, the webcam material, the
 * existing annotations or the number of runs. The title card is found by its text, so these tests
 * depend on its exact wording.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineShortsTemplate.h"

namespace vexelo {
namespace {

using fixtures::fixtureID;
using fixtures::fixtureTrack;

// A bare project of the given length with a screen track and nothing webcam-related.
TimelineProject projectOfLength(double duration) {
    // outPoint follows duration, so the two can't disagree. The number of tracks matters as well:
    // the webcam test below expects it to be 3 still after the template has run.
    TimelineProject p;
    p.duration = duration;
    p.outPoint = duration;
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast),
                fixtureTrack("overlays", TimelineTrackKind::overlays),
                fixtureTrack("subtitles", TimelineTrackKind::subtitles)};
    return p;
}

// The kind is taken by value and moved in, so a table row passed here stays intact. Start and end
// are stored unchecked, which lets one case use a start of -2.
TimelineAnnotation annotationOf(TimelineAnnotationKind kind, double start, double end) {
    TimelineAnnotation a;
    a.id = Uuid::random();
    a.kind = std::move(kind);
    a.startTime = start;
    a.endTime = end;
    return a;
}

// A copy: the lane reads its items by value, so a pointer to one would outlive it.
std::optional<TimelineAnnotation> hookTitle(const TimelineProject& p) {
    for (const TimelineAnnotation a : p.annotations) {
        // get_if gives null for an annotation of another kind, so card has to be tested before its
        // text is read. The first match is returned; a second one would go unnoticed here, which
        // is why tests that care also compare the number of annotations.
        const auto* card = std::get_if<TitleCardStyle>(&a.kind.value);
        if (card && card->text == "Add your hook") return a;
    }
    return std::nullopt;
}

TEST(TimelineShortsTemplate, TurnsTheFixtureIntoAVerticalShort) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineProject& p = f.project;
    // With all tracks hidden first, a track that is visible at the end was revealed by the
    // template.
    for (TimelineTrack& t : p.tracks) t.isVisible = false;
    // The start values lie on both sides of the template's own. Shadow 0.8 and distance 0.3 are
    // high enough to survive, while shadowBlur 0.1 is raised to 0.5. Padding isn't a minimum but
    // an assignment, so 0.2 drops to 0.1.
    p.backgroundSettings.shadow = 0.8;
    p.backgroundSettings.shadowBlur = 0.1;
    p.backgroundSettings.shadowDistance = 0.3;
    p.backgroundSettings.padding = 0.2;
    p.backgroundSettings.blur = 0.4;
    // The two webcam shadow values are treated separately: radius 30 is kept while opacity 0.1 is
    // raised to 0.35.
    p.webcamPipShadowRadius = 30;
    p.webcamPipShadowOpacity = 0.1;
    // Both selections are set so that their clearing can be seen; afterwards the new layout
    // segment and the new title are selected instead.
    p.selectedClipID = f.screenClipA;
    p.selectedSubtitleSegmentID = f.subtitleHello;
    const TimelineProject before = p;

    applyShortsTemplate(p);

    EXPECT_EQ(p.outputAspectPreset, TimelineOutputAspectPreset::ratio9x16);
    EXPECT_EQ(p.exportSettings.container, TimelineExportContainer::mp4);
    EXPECT_EQ(p.exportSettings.codec, TimelineExportCodec::h264);
    EXPECT_EQ(p.exportSettings.fps, TimelineExportFPS::fps30);
    EXPECT_EQ(p.exportSettings.quality, TimelineExportQuality::high);
    EXPECT_EQ(p.exportSettings.resolutionPreset, TimelineExportResolutionPreset::fixed1080x1920);
    // The size comes from the fixed 1080x1920 preset, so no custom width may be left beside it.
    EXPECT_FALSE(p.exportSettings.customWidth);
    EXPECT_TRUE(p.exportSettings.burnsInSubtitles);
    EXPECT_FALSE(p.exportSettings.writesSubtitleSidecar);

    // Padding and corner radius are set; the shadow values only rise; the rest stays.
    EXPECT_DOUBLE_EQ(p.backgroundSettings.padding, 0.1);
    EXPECT_DOUBLE_EQ(p.backgroundSettings.cornerRadius, 0.045);
    EXPECT_DOUBLE_EQ(p.backgroundSettings.shadow, 0.8);
    EXPECT_DOUBLE_EQ(p.backgroundSettings.shadowBlur, 0.5);
    EXPECT_DOUBLE_EQ(p.backgroundSettings.shadowDistance, 0.3);
    EXPECT_DOUBLE_EQ(p.backgroundSettings.blur, 0.4);

    const SubtitleStyleSettings& s = p.subtitleSettings;
    EXPECT_EQ(s.fontFamily, TimelineTextReplacementFontFamily::system);
    EXPECT_EQ(s.fontSize, 46);
    EXPECT_EQ(s.fontWeight, "bold");
    EXPECT_EQ(s.backgroundOpacity, 0.72);
    EXPECT_EQ(s.position, SubtitlePosition::bottom);
    EXPECT_EQ(s.backgroundPadding, 12);
    EXPECT_EQ(s.cornerRadius, 12);
    EXPECT_EQ(s.maxWidth, 0.86);
    EXPECT_FALSE(s.strokeEnabled);
    EXPECT_FALSE(s.shadowEnabled);
    EXPECT_EQ(s.shadowOffsetY, 3);

    EXPECT_EQ(p.webcamBackgroundMode, TimelineWebcamBackgroundMode::removed);
    EXPECT_EQ(p.webcamPipSizeOverride, 0.34);
    EXPECT_EQ(p.webcamPipShapeOverride, "roundedRect");
    EXPECT_EQ(p.webcamPipCornerRadiusOverride, 18);
    EXPECT_FALSE(p.webcamPipStrokeEnabled);
    EXPECT_TRUE(p.webcamPipShadowEnabled);
    EXPECT_EQ(p.webcamPipShadowRadius, 30);
    EXPECT_EQ(p.webcamPipShadowOpacity, 0.35);
    EXPECT_EQ(p.webcamPipShadowOffsetX, 0);
    EXPECT_EQ(p.webcamPipShadowOffsetY, 0.018);
    EXPECT_TRUE(p.webcamLayoutEnabled);

    // The fixture's two layout segments give way to one over the whole project, selected.
    ASSERT_EQ(p.webcamLayoutSegments.size(), 1u);
    const TimelineWebcamLayoutSegment& layout = p.webcamLayoutSegments.front();
    // A new id shows that the old segments were replaced, not that one of them was stretched to
    // the full length.
    EXPECT_NE(layout.id, f.webcamLayoutA);
    EXPECT_NE(layout.id, f.webcamLayoutB);
    EXPECT_EQ(p.selectedWebcamLayoutSegmentID, layout.id);
    EXPECT_EQ(layout.start, 0);
    EXPECT_EQ(layout.end, 20);
    // These positions are compared without a tolerance, so even a rearranged calculation that
    // rounds differently can fail here.
    EXPECT_EQ(layout.positionX, 0.6427777777777777);
    EXPECT_EQ(layout.positionY, 0.1265625);
    EXPECT_EQ(layout.shape, "roundedRect");
    EXPECT_EQ(layout.cornerRadius, 18);
    EXPECT_EQ(layout.transitionIn, TimelineWebcamLayoutTransition::fade);
    EXPECT_EQ(layout.transitionInDirection, TimelineWebcamLayoutSlideDirection::right);
    EXPECT_EQ(layout.transitionOut, TimelineWebcamLayoutTransition::fade);
    EXPECT_EQ(layout.transitionOutDirection, TimelineWebcamLayoutSlideDirection::left);
    EXPECT_EQ(layout.transitionOutDuration, 0.3);

    // The fixture's "Welcome" card starts at 4 s, after the hook's 3 s: the hook is added.
    const std::optional<TimelineAnnotation> hook = hookTitle(p);
    ASSERT_TRUE(hook);
    EXPECT_EQ(hook->startTime, 0);
    EXPECT_EQ(hook->endTime, 3);
    EXPECT_EQ(hook->zOrder, 120);
    EXPECT_EQ(hook->position,
              (TimelineAnnotationPosition{0.5, 0.08, TimelineAnnotationAnchor::top}));
    EXPECT_EQ(hook->entranceAnimation, TimelineAnnotationAnimation::defaultFade());
    EXPECT_FALSE(hook->generationProvenance);
    // std::get throws when the variant holds another type; hookTitle has already matched a
    // TitleCardStyle, so it holds one here.
    const auto& card = std::get<TitleCardStyle>(hook->kind.value);
    EXPECT_EQ(card.fontWeight, TimelineAnnotationFontWeight::heavy);
    EXPECT_EQ(card.fontSize, 44);
    EXPECT_EQ(card.backgroundOpacity, 0.58);
    EXPECT_EQ(p.selectedAnnotationID, hook->id);
    EXPECT_EQ(p.annotations.front().id, hook->id) << "annotations stay ordered by start";

    EXPECT_FALSE(p.selectedClipID);
    EXPECT_FALSE(p.selectedSubtitleSegmentID);

    for (const TimelineTrack& t : p.tracks) {
        // Only four kinds are revealed. A screen or audio track that was hidden stays hidden, so
        // the template doesn't override that choice.
        const bool revealed =
            t.kind == TimelineTrackKind::subtitles || t.kind == TimelineTrackKind::webcam ||
            t.kind == TimelineTrackKind::webcamLayout || t.kind == TimelineTrackKind::overlays;
        EXPECT_EQ(t.isVisible, revealed) << t.id;
    }
    // The template changes styling and layout; the clips and the subtitle segments have to come
    // out identical.
    EXPECT_EQ(p.trackClips, before.trackClips);
    EXPECT_EQ(p.subtitleSegments, before.subtitleSegments);
}

TEST(TimelineShortsTemplate, LayoutSegmentAndHookTitleFollowTheDuration) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A hookEnd without a value means that no hook title is expected at all, not that its end is
    // unchecked.
    struct Row {
        const char* name;
        double duration;
        double layoutEnd;
        std::optional<double> hookEnd;
    };
    // The layout segment ends at the larger of the duration and 0.5, so 0.3 and 0 both give 0.5.
    // The hook ends at the smaller of the duration and 3, and a project under 0.5 s gets none; at
    // exactly 0.5 s it is still added. NaN gives the same results as a length of 0.
    const Row rows[] = {
        {"two seconds", 2, 2, 2},
        {"shorter than half a second", 0.3, 0.5, std::nullopt},
        {"exactly half a second", 0.5, 0.5, 0.5},
        {"a minute", 60, 60, 3},
        {"empty", 0, 0.5, std::nullopt},
        {"not a number", nan, 0.5, std::nullopt},
    };
    for (const Row& row : rows) {
        TimelineProject p = projectOfLength(row.duration);
        // Without webcam material the template would make no layout segment, and the size check
        // below would fail.
        p.tracks.push_back(fixtureTrack("webcam", TimelineTrackKind::webcam));
        applyShortsTemplate(p);
        // ASSERT and not EXPECT, because the next line reads front(), which needs an element. A
        // failure here ends the test and skips the remaining rows.
        ASSERT_EQ(p.webcamLayoutSegments.size(), 1u) << row.name;
        EXPECT_EQ(p.webcamLayoutSegments.front().end, row.layoutEnd) << row.name;
        const std::optional<TimelineAnnotation> hook = hookTitle(p);
        EXPECT_EQ(hook.has_value(), row.hookEnd.has_value()) << row.name;
        // Both optionals are tested, so a mismatch is reported by the check above instead of
        // leading to a read of an empty one.
        if (hook && row.hookEnd) {
            EXPECT_EQ(hook->endTime, *row.hookEnd) << row.name;
        }
        if (!hook) {
            EXPECT_FALSE(p.selectedAnnotationID) << row.name;
        }
    }
}

TEST(TimelineShortsTemplate, BackgroundShadowOnlyRises) {
    // The stored shadow and 0.45 are compared and the larger is kept: 0.1 becomes 0.45 and 0.8
    // stays. The corner radius is assigned outright, which is why 0.2 drops to 0.045.
    TimelineProject low = projectOfLength(10);
    low.backgroundSettings.shadow = 0.1;
    TimelineProject high = projectOfLength(10);
    high.backgroundSettings.shadow = 0.8;
    high.backgroundSettings.cornerRadius = 0.2;
    applyShortsTemplate(low);
    applyShortsTemplate(high);
    EXPECT_EQ(low.backgroundSettings.shadow, 0.45);
    EXPECT_EQ(high.backgroundSettings.shadow, 0.8);
    EXPECT_EQ(high.backgroundSettings.cornerRadius, 0.045);
}

TEST(TimelineShortsTemplate, WebcamMaterialDecidesTheWebcamSetup) {
    // A recorded style keyframe alone counts as webcam material.
    TimelineProject keyframeOnly = projectOfLength(10);
    TimelineWebcamStyleKeyframe style;
    style.id = fixtureID(1);
    style.position = "bottomRight";
    keyframeOnly.webcamStyleKeyframes = {style};
    EXPECT_TRUE(hasWebcamMaterial(keyframeOnly));
    applyShortsTemplate(keyframeOnly);
    EXPECT_EQ(keyframeOnly.webcamBackgroundMode, TimelineWebcamBackgroundMode::removed);
    EXPECT_TRUE(keyframeOnly.webcamLayoutEnabled);
    ASSERT_EQ(keyframeOnly.webcamLayoutSegments.size(), 1u);
    EXPECT_EQ(keyframeOnly.selectedWebcamLayoutSegmentID,
              keyframeOnly.webcamLayoutSegments.front().id);
    // The template makes no layout track of its own.
    EXPECT_EQ(keyframeOnly.tracks.size(), 3u);

    TimelineProject presentationOnly = projectOfLength(10);
    // One presentation segment is enough for a true result, even with no webcam track in the
    // project.
    presentationOnly.webcamPresentationSegments = {
        TimelineWebcamPresentationSegment{fixtureID(2), 0, true, false}};
    EXPECT_TRUE(hasWebcamMaterial(presentationOnly));

    // Without webcam material every webcam field and the layout lane stay as they were.
    TimelineProject none = projectOfLength(10);
    // A layout segment isn't webcam material by itself, so it doesn't trigger the setup. It isn't
    // removed either: the lane is replaced only when there is material for a new segment.
    TimelineWebcamLayoutSegment stray;
    stray.id = fixtureID(3);
    stray.end = 4;
    none.webcamLayoutSegments = {stray};
    EXPECT_FALSE(hasWebcamMaterial(none));
    const TimelineProject before = none;
    applyShortsTemplate(none);
    EXPECT_EQ(none.webcamBackgroundMode, before.webcamBackgroundMode);
    EXPECT_EQ(none.webcamPipSizeOverride, before.webcamPipSizeOverride);
    EXPECT_EQ(none.webcamPipShapeOverride, before.webcamPipShapeOverride);
    EXPECT_EQ(none.webcamPipStrokeEnabled, before.webcamPipStrokeEnabled);
    EXPECT_EQ(none.webcamPipShadowOffsetY, before.webcamPipShadowOffsetY);
    EXPECT_EQ(none.webcamLayoutEnabled, before.webcamLayoutEnabled);
    EXPECT_EQ(none.webcamLayoutSegments, before.webcamLayoutSegments);
    EXPECT_EQ(none.selectedWebcamLayoutSegmentID, before.selectedWebcamLayoutSegmentID);
}

TEST(TimelineShortsTemplate, AnExistingTitleCardOverTheStartBlocksTheHook) {
    struct Row {
        const char* name;
        TimelineAnnotationKind kind;
        double start;
        double end;
        bool hookAdded;
    };
    // In a 10 s project the hook takes 0…3, and a title card overlapping that range blocks it.
    // Touching isn't overlapping: 3…5 and -2…0 share only an end point with it. Other kinds don't
    // block, so the code snippet over 0…5 lets the hook in.
    const Row rows[] = {
        {"title card 1…4", {TitleCardStyle{.text = "Intro"}}, 1, 4, false},
        {"title card 0…0.2", {TitleCardStyle{.text = "Flash"}}, 0, 0.2, false},
        {"title card 3…5", {TitleCardStyle{.text = "Later"}}, 3, 5, true},
        {"title card ending at 0", {TitleCardStyle{.text = "Before"}}, -2, 0, true},
        {"code snippet 0…5", {CodeSnippetStyle{.code = "x"}}, 0, 5, true},
    };
    for (const Row& row : rows) {
        TimelineProject p = projectOfLength(10);
        p.annotations = {annotationOf(row.kind, row.start, row.end)};
        // The return value must agree with the list: two annotations after true, still one after
        // false.
        EXPECT_EQ(addShortsHookTitle(p), row.hookAdded) << row.name;
        EXPECT_EQ(p.annotations.size(), row.hookAdded ? 2u : 1u) << row.name;
        EXPECT_EQ(hookTitle(p).has_value(), row.hookAdded) << row.name;
    }
}

TEST(TimelineShortsTemplate, ApplyingAgainAddsNoSecondHookAndRenewsTheLayout) {
    TimelineProject p = projectOfLength(10);
    p.tracks.push_back(fixtureTrack("webcam", TimelineTrackKind::webcam));
    applyShortsTemplate(p);
    // The id is copied, not referenced, because the second run replaces the segment it belongs to.
    const Uuid firstLayout = p.webcamLayoutSegments.front().id;
    // The dereference relies on the first run having added the hook, which happens as the project
    // is long enough and has no title card yet.
    const Uuid hook = hookTitle(p)->id;
    // Cleared so that a selection found after the second run could only have been made by that
    // run.
    p.selectedAnnotationID.reset();

    applyShortsTemplate(p);
    ASSERT_EQ(p.webcamLayoutSegments.size(), 1u);
    EXPECT_NE(p.webcamLayoutSegments.front().id, firstLayout);
    // The first hook is itself a title card over 0…3, so on the second run it blocks another one
    // by the overlap rule.
    ASSERT_EQ(p.annotations.size(), 1u);
    EXPECT_EQ(p.annotations.front().id, hook);
    EXPECT_FALSE(p.selectedAnnotationID) << "no hook was added, so none was selected";
}

}  // namespace
}  // namespace vexelo
