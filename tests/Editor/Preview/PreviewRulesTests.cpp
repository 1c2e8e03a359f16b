/*
 * Pins the numeric rules behind the editor preview: how the canvas fits its slot, when a redaction
 * is outlined, how a drag becomes a region and then a timeline item, and which sizes and frame
 * rates are used. Many tests run a table of inputs against literal results, so a changed limit
 * shows up as a failing row. Projects start from sixteenByNine, and the tests that commit or
 * remove items go through a TimelineEditorStore and read the outcome back from its project.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Vexelo/Automation/Planning/PerformancePolicy.h"
#include "Vexelo/Editor/Preview/PreviewActions.h"
#include "Vexelo/Editor/Preview/PreviewFrameGeometry.h"
#include "Vexelo/Editor/Preview/PreviewPrivacyOverlays.h"
#include "Vexelo/Editor/Preview/PreviewRegionDrawing.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace previewrules {

// The background is off and the length is 60 s; later tests rely on that 60 as the end given to a
// drawn redaction.
TimelineProject sixteenByNine() {
    TimelineProject p;
    p.duration = 60;
    p.outPoint = 60;
    p.outputAspectPreset = TimelineOutputAspectPreset::ratio16x9;
    p.backgroundSettings.isEnabled = false;
    return p;
}

TEST(PreviewFrameGeometry, CanvasFitsTheSlotAtTheOutputAspect) {
    const TimelineProject p = sixteenByNine();
    struct Row {
        double w, h, canvasW, canvasH;
    };
    // The tighter side decides: a height of 400 gives 400 × 16 / 9 = 711.111 wide, and a width of
    // 400 gives 400 × 9 / 16 = 225 high. An empty slot still yields a canvas 1 wide, so the aspect
    // survives and later divisions have a nonzero size.
    for (const Row& r :
         {Row{0, 0, 1, 0.5625}, Row{1000, 400, 711.111, 400}, Row{400, 1000, 400, 225}}) {
        const CanvasSize c = previewCanvasSize(p, r.w, r.h);
        EXPECT_NEAR(c.width, r.canvasW, 0.01) << r.w << "x" << r.h;
        EXPECT_NEAR(c.height, r.canvasH, 0.01) << r.w << "x" << r.h;
    }
}

TEST(PreviewFrameGeometry, SourceAspectComesFromAUsablePresentationSize) {
    TimelineProject p = sixteenByNine();
    p.sourceAspectRatio = 1.5;
    EXPECT_DOUBLE_EQ(previewSourceAspect(p, std::nullopt), 1.5);
    // A zero width makes the size unusable, so the project's own 1.5 is taken. A usable size is
    // held to a lower limit: 1 / 1080 is about 0.0009 and comes back as 0.1, while 1920 / 1 passes
    // unchanged.
    EXPECT_DOUBLE_EQ(previewSourceAspect(p, CanvasSize{0, 1080}), 1.5);
    EXPECT_DOUBLE_EQ(previewSourceAspect(p, CanvasSize{1920, 1}), 1920);
    EXPECT_DOUBLE_EQ(previewSourceAspect(p, CanvasSize{1, 1080}), 0.1);
}

TEST(PreviewFrameGeometry, BackgroundEffectsAreCappedUnderReducedEffects) {
    TimelineProject p = sixteenByNine();
    TimelineBackgroundSettings& b = p.backgroundSettings;
    b.isEnabled = true;
    b.blur = 1;
    b.shadowBlur = 1;
    b.shadow = 1;
    b.shadowDistance = 1;
    b.shadowAngle = 90;
    // A canvas whose shorter side is 1000.
    PreviewFrameInputs in{1777.78, 1000, 0, std::nullopt, false};
    const PreviewFrameGeometry full = previewFrameGeometry(p, in);
    EXPECT_NEAR(full.backgroundBlurRadius, 35, 0.01);
    EXPECT_NEAR(full.shadowRadius, 120, 0.01);
    in.reducesPreviewEffects = true;
    const PreviewFrameGeometry capped = previewFrameGeometry(p, in);
    EXPECT_DOUBLE_EQ(capped.backgroundBlurRadius, 6);
    EXPECT_DOUBLE_EQ(capped.shadowRadius, 8);
    EXPECT_DOUBLE_EQ(capped.shadowOpacity, 0.2);
    // The offset shrinks by the same factor as the radius, 120 to 8, so the capped shadow keeps
    // its proportions instead of standing apart from the picture.
    EXPECT_NEAR(capped.shadowOffset.y, full.shadowOffset.y * 8 / 120, 1e-9);

    // The inputs still ask for reduced effects here; a disabled background gives zeros, not the
    // capped values 6 and 8.
    b.isEnabled = false;
    const PreviewFrameGeometry off = previewFrameGeometry(p, in);
    EXPECT_EQ(off.backgroundBlurRadius, 0);
    EXPECT_EQ(off.contentCornerRadius, 0);
    EXPECT_EQ(off.shadowRadius, 0);
    // Without zoom the recording sits where the background puts it.
    EXPECT_EQ(off.screenFrame, off.contentRect);
}

TEST(PreviewFrameGeometry, UnknownWebcamShapesDrawAsRoundedRectangles) {
    EXPECT_EQ(previewPipShape("circle"), PreviewPipShape::circle);
    EXPECT_EQ(previewPipShape("square"), PreviewPipShape::square);
    EXPECT_EQ(previewPipShape("oval"), PreviewPipShape::roundedRect);
}

// Builds a project whose selected redaction runs from 0 to 10 s and has a single sample. The
// region is one hundredth of each side, small enough to fall under the minimum outline size.
TimelineProject withSelectedRedaction(TimelineRedactionSampleSource source, double sampleT,
                                      double confidence) {
    TimelineProject p = sixteenByNine();
    TimelineRedactionDetection d;
    d.id = Uuid::random();
    d.start = 0;
    d.end = 10;
    TimelineRedactionSample s;
    s.t = sampleT;
    s.region = {0.1, 0.1, 0.01, 0.01};
    s.confidence = confidence;
    s.source = source;
    d.samples.assign({s});
    p.redactionDetections.push_back(d);
    p.selectedRedactionDetectionID = d.id;
    return p;
}

TEST(PreviewPrivacyOverlays, OnlyATrustedSampleOutlinesTheSelectedRedaction) {
    using S = TimelineRedactionSampleSource;
    struct Row {
        S source;
        double sampleT;
        double confidence;
        bool trusted;
    };
    // The preview time is 5 s throughout.
    for (const Row& r : {Row{S::tracked, 4.9, 0.6, true}, Row{S::tracked, 4.8, 0.9, false},
                         Row{S::anchor, 4.8, 0.9, true}, Row{S::anchor, 4.5, 0.6, false},
                         Row{S::tracked, 5.1, 0.9, true}, Row{S::tracked, 4.9, 0.5, false}}) {
        const TimelineProject p = withSelectedRedaction(r.source, r.sampleT, r.confidence);
        EXPECT_EQ(selectedRedactionTrackedSample(p, 5).has_value(), r.trusted)
            << int(r.source) << " at " << r.sampleT << " confidence " << r.confidence;
    }
    // Outside the redaction's range nothing is outlined.
    EXPECT_FALSE(selectedRedactionTrackedSample(withSelectedRedaction(S::anchor, 11, 1), 11.5));
}

TEST(PreviewPrivacyOverlays, ASmallOutlineIsWidenedAndASwitchedOffRedactionIsFilled) {
    TimelineProject p = withSelectedRedaction(TimelineRedactionSampleSource::anchor, 5, 1);
    p.redactionSettings.isEnabled = false;
    // The region is 10 × 5 points on a 1000 × 500 frame.
    const auto outline = redactionSelectionOutline(p, 5, {1000, 500});
    ASSERT_TRUE(outline);
    // Width and height have separate minimums, so 10 becomes 22 and 5 becomes 18; the region's
    // proportions are not kept.
    EXPECT_DOUBLE_EQ(outline->frame.width, 22);
    EXPECT_DOUBLE_EQ(outline->frame.height, 18);
    EXPECT_TRUE(outline->filled);
    // Off: the live layer gets nothing.
    EXPECT_TRUE(previewLiveRedactionRegions(p, 5, {1000, 500}).empty());
}

TEST(PreviewRegionDrawing, DragPointsAreClampedIntoTheRecording) {
    PreviewRegionDrag drag;
    // The arguments after the drag are its start, its current point and the recording's size. Both
    // points are clamped before they are stored, so later steps can rely on them lying inside the
    // frame.
    updateRegionDrawing(drag, {-10, 20}, {-30, 500}, {400, 300});
    EXPECT_EQ(*drag.start, (CanvasPoint{0, 20}));
    EXPECT_EQ(*drag.current, (CanvasPoint{0, 300}));
    // A zero-width line still shows one point wide.
    EXPECT_DOUBLE_EQ(liveRegionRect(drag)->width, 1);
    // The end comes from the point passed here, not from the last stored one, and is clamped
    // likewise: 500 becomes 300.
    const FinishedRegionDrag done = finishRegionDrawing(drag, {-10, 20}, {50, 500}, {400, 300});
    EXPECT_EQ(done.end, (CanvasPoint{50, 300}));
    // Finishing empties the drag, so nothing of it leaks into the next one.
    EXPECT_FALSE(drag.start || drag.current);
}

TEST(PreviewRegionDrawing, OnlyARectangleOfAtLeastTwelveByEightIsKept) {
    struct Row {
        double w, h;
        bool kept;
    };
    // The limits are inclusive and apply to each side separately, so a long thin drag is refused.
    // The NAN row matters because comparisons with it are false: a check written as "width below
    // 12" would let it through.
    for (const Row& r :
         {Row{11.9, 40, false}, Row{40, 7.9, false}, Row{12, 8, true}, Row{NAN, 40, false}}) {
        EXPECT_EQ(drawnRegion({0, 0}, {r.w, r.h}, {400, 300}).has_value(), r.kept)
            << r.w << "x" << r.h;
    }
    // Either direction of the drag gives the same region.
    EXPECT_EQ(drawnRegion({100, 80}, {20, 20}, {400, 300}),
              drawnRegion({20, 20}, {100, 80}, {400, 300}));
}

TEST(PreviewRegionDrawing, CommittedItemsAreOnTheTimelineAndUndoable) {
    TimelineEditorStore store(sixteenByNine());
    // The drag spans 100 × 60 points on a 400 × 300 frame, and regions are stored as fractions: x
    // is 40 / 400 = 0.1 and the height is 60 / 300 = 0.2.
    const auto redaction = commitDrawnRegion(store, TimelineInteractionMode::drawRedaction,
                                             {40, 30}, {140, 90}, {400, 300}, 5);
    ASSERT_TRUE(redaction);
    // This reference points into the store's list, so it is read before the next commit can move
    // the elements.
    const TimelineRedactionDetection& d = store.project().redactionDetections.back();
    EXPECT_EQ(d.id, redaction->id);
    EXPECT_EQ(d.origin, TimelineRedactionOrigin::manual);
    EXPECT_DOUBLE_EQ(d.start, 5);
    // Runs to the project's end until the analysis narrows it: one time base.
    EXPECT_DOUBLE_EQ(d.end, 60);
    EXPECT_DOUBLE_EQ(d.region.x, 0.1);
    EXPECT_DOUBLE_EQ(d.region.height, 0.2);

    // A start of 70 lies past the project's end at 60. The end is then 70 too, giving an empty
    // range instead of one that runs backwards. The select mode also produces a redaction.
    const auto beyond =
        commitDrawnRegion(store, TimelineInteractionMode::select, {0, 0}, {20, 20}, {400, 300}, 70);
    ASSERT_TRUE(beyond);
    EXPECT_DOUBLE_EQ(store.project().redactionDetections.back().end, 70);

    // A text overlay gets an empty range at the current time, unlike a redaction, which runs on to
    // the project's end.
    const auto text = commitDrawnRegion(store, TimelineInteractionMode::drawTextReplacement, {0, 0},
                                        {40, 20}, {400, 300}, 5);
    ASSERT_TRUE(text);
    const TimelineTextReplacementOverlay& o = store.project().textReplacementOverlays.back();
    EXPECT_EQ(o.replacementText, "Replacement");
    EXPECT_DOUBLE_EQ(o.start, 5);
    EXPECT_DOUBLE_EQ(o.end, 5);

    // A 5 × 5 drag is below the minimum, so nothing is committed. It must not leave an undo step
    // either, or the single undo below would not reach the text overlay.
    EXPECT_FALSE(commitDrawnRegion(store, TimelineInteractionMode::drawRedaction, {0, 0}, {5, 5},
                                   {400, 300}, 5));
    store.undo();
    EXPECT_TRUE(store.project().textReplacementOverlays.empty());
}

TEST(PreviewActions, ProcessingSizeKeepsTheShorterSideWithinBounds) {
    struct Row {
        double w, h, ow, oh;
    };
    // The shorter side is brought into 540 to 720 and the other follows the aspect: 1920 × 1080
    // shrinks to 1280 × 720, 400 × 300 grows to 720 × 540, and 600 × 600 stays. A side of 1 or NAN
    // is unusable and gives 960 × 540.
    for (const Row& r :
         {Row{1920, 1080, 1280, 720}, Row{400, 300, 720, 540}, Row{600, 600, 600, 600},
          Row{1000, 2000, 720, 1440}, Row{1, 500, 960, 540}, Row{NAN, 500, 960, 540}}) {
        const CanvasSize s = previewTargetPixelSize(r.w, r.h);
        EXPECT_EQ(s, (CanvasSize{r.ow, r.oh})) << r.w << "x" << r.h;
    }
}

TEST(PreviewActions, FrameRateFollowsPlaybackAndScrubbing) {
    const PerformancePolicy lowPower = policy(PerformanceMode::lowPower);
    // With playback stopped, scrubbing lowers the rate to 12, and without scrubbing it is 15.
    EXPECT_EQ(previewTargetFrameRate(lowPower, false, true), 12);
    EXPECT_EQ(previewTargetFrameRate(lowPower, false, false), 15);
    // Playing while an item is dragged takes the preview rate.
    EXPECT_EQ(previewTargetFrameRate(lowPower, true, true), 15);
}

TEST(PreviewActions, RowCopiesTakeWhatBothRowsHold) {
    PixelBuffer one(1, 1);
    one.row(0)[0] = 7;
    one.row(0)[3] = 255;
    const std::optional<PixelBuffer> copied = copyPixelBufferToBGRA(one);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->row(0)[0], 7);
    // The copy has its own memory, so later writes to the source buffer cannot change it. An empty
    // buffer yields no copy at all.
    EXPECT_FALSE(copied->sharesPixelsWith(one));
    EXPECT_FALSE(copyPixelBufferToBGRA(PixelBuffer()));
}

TEST(PreviewActions, FoundRedactionsAreDismissedAndDrawnOnesDeleted) {
    TimelineEditorStore store(sixteenByNine());
    const auto drawn = commitDrawnRegion(store, TimelineInteractionMode::drawRedaction, {0, 0},
                                         {40, 40}, {400, 300}, 1);
    TimelineRedactionDetection found = drawnRedaction(Uuid::random(), {0, 0, 0.1, 0.1}, 1, 60);
    // The item is built like a drawn one and then marked as found by text recognition; this origin
    // is what separates the two removals below.
    found.origin = TimelineRedactionOrigin::ocr;
    store.apply(TimelineEditOperation::InsertManualRedaction{found});
    removePreviewRedaction(store, nullptr, found.id, false);
    removePreviewRedaction(store, nullptr, drawn->id, true);
    const TimelineProject& p = store.project();
    // The drawn redaction leaves the list. The found one stays in it and has its ID recorded as
    // dismissed, so code reading the list has to consult the dismissed IDs as well.
    ASSERT_EQ(p.redactionDetections.size(), 1u);
    EXPECT_EQ(p.redactionDetections.front().id, found.id);
    const auto& dismissed = p.redactionSettings.dismissedDetectionIDs;
    EXPECT_NE(std::find(dismissed.begin(), dismissed.end(), found.id), dismissed.end());
}

}  // namespace previewrules
}  // namespace vexelo
