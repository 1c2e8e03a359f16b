/*
 * Drives the annotation canvas layer without any widget: positions go in as plain canvas points,
 * and results are read from the store, the layer's gesture state and callback counters. A harness
 * joins a real store to the layer with a fixed content measure, so frames can be worked out by
 * hand. Geometry and hit tests look at the items for one canvas size and time. Gesture tests go
 * through press, move and release in that order, and check what each step does to the project, the
 * undo stack and the number of saves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Annotations/AnnotationCanvasLayer.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace annotation_canvas_tests {

using fixtures::fixtureID;
using Op = TimelineEditOperation;

// Every text kind measures 200 × 50 points, whatever the canvas: the layer's geometry is what is
// under test here, the composer's measurement in the views' tests.
struct FixedMeasure : AnnotationContentMeasure {
    CanvasSize annotationContentSize(const TimelineAnnotation& annotation, double,
                                     double) const override {
        // A spotlight has no content to measure. Its opening comes from the width and height in
        // its style, so the size returned here is a default one.
        if (std::holds_alternative<SpotlightStyle>(annotation.kind.value)) return {};
        return {200, 50};
    }
};

// One tenth of this canvas is 96 points across and 54 down, which turns the normalized positions
// below into points: (0.1, 0.1) is (96, 54).
constexpr double canvasW = 960;
constexpr double canvasH = 540;

// The position is normalized to the canvas and names the point where the anchor sits, not always
// the top left corner. With the default window of 0 to 10 s the card is present at the time of 5 s
// that most calls use.
TimelineAnnotation titleCard(std::uint8_t n, double x, double y, TimelineAnnotationAnchor anchor,
                             double start = 0, double end = 10, std::int64_t zOrder = 0) {
    TimelineAnnotation a;
    a.id = fixtureID(n);
    a.kind.value = TitleCardStyle{.text = "Title", .fontSize = 48};
    a.startTime = start;
    a.endTime = end;
    a.position = {x, y, anchor};
    a.zOrder = zOrder;
    return a;
}

// Takes the opening as a rectangle but stores its centre as the position, whatever the anchor
// says. An opening of {0.3, 0.3, 0.4, 0.4} gives the position (0.5, 0.5), and the resize results
// further down are centres too.
TimelineAnnotation spotlight(std::uint8_t n, TimelineNormalizedRect opening) {
    TimelineAnnotation a;
    a.id = fixtureID(n);
    SpotlightStyle style = SpotlightStyle::defaultValue();
    style.width = opening.width;
    style.height = opening.height;
    a.kind.value = style;
    a.startTime = 0;
    a.endTime = 10;
    a.position = {opening.x + opening.width / 2, opening.y + opening.height / 2,
                  TimelineAnnotationAnchor::topLeft};
    return a;
}

// Owns the store, the layer and the records of what the layer called back. The callbacks capture
// this object's address, so a harness has to stay where it was constructed. It starts with nothing
// selected and with just the annotations it is given, while the tracks come from the shared editor
// project.
struct Harness {
    explicit Harness(std::vector<TimelineAnnotation> annotations) {
        TimelineProject project = fixtures::makeEditorFixture().project;
        project.annotations = std::move(annotations);
        project.selectedAnnotationID.reset();
        project.selectedTimelineItems.clear();
        store = std::make_unique<TimelineEditorStore>(project);
        layer = std::make_unique<AnnotationCanvasLayer>(
            *store, measure, [this] { ++persists; },
            [this](const TimelineSelectionItem& item, TimelineClickModifiers modifiers) {
                clicks.push_back({item, modifiers.shift, modifiers.command});
                // The layer reports a click and the store is changed here, so a selection seen in
                // a test has come through this callback or through an operation the test applied.
                // The modifiers are recorded but do not alter the selection.
                store->apply(Op::SelectTimelineItem{item});
            },
            [this] { ++focuses; });
    }

    // By value: the lane hands out its elements as values.
    TimelineAnnotation annotation(std::uint8_t n) const {
        for (const TimelineAnnotation& a : store->project().annotations)
            if (a.id == fixtureID(n)) return a;
        // Throwing ends the test at once when an id is missing, so a lookup cannot hand back some
        // other annotation.
        throw std::runtime_error("no annotation");
    }
    SpotlightStyle spotlightStyle(std::uint8_t n) const {
        return std::get<SpotlightStyle>(annotation(n).kind.value);
    }
    std::optional<AnnotationCanvasHit> hit(CanvasPoint p, double time = 5) const {
        // No item list at all, as with a hidden overlays track, counts as no hit. The list is kept
        // in a local so that it outlives the hit test.
        const auto items = layer->items(canvasW, canvasH, time);
        return items ? AnnotationCanvasLayer::hitTest(*items, p) : std::nullopt;
    }
    // A press, moves through `path` and a release at its last point.
    bool drag(CanvasPoint from, const std::vector<CanvasPoint>& path, double time = 5) {
        // A press the layer refuses ends the gesture here, with no moves or release sent, so a
        // false result means that nothing was dragged. An empty path gives a press and release on
        // the same point.
        if (!layer->pointerPressed(from, canvasW, canvasH, time)) return false;
        for (const CanvasPoint& p : path) layer->pointerMoved(p);
        layer->pointerReleased(path.empty() ? from : path.back());
        return true;
    }

    struct Click {
        TimelineSelectionItem item;
        bool shift = false;
        bool command = false;
    };
    // Members are destroyed in reverse order, so the layer goes before the store and the measure
    // it was built with.
    FixedMeasure measure;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<AnnotationCanvasLayer> layer;
    std::vector<Click> clicks;
    int persists = 0;
    int focuses = 0;
};

TEST(AnnotationCanvasLayer, TheAnchorLayoutPutsTheAnchorsUnitPointOnThePosition) {
    struct Case {
        const char* name;
        TimelineAnnotationPosition position;
        CanvasRect expected;
    };
    // Each expected corner is the position in points minus the anchor's share of the 200 × 50 box.
    // For the right anchor at (0.9, 0.5) the point is (864, 270). The full width and half the
    // height come off, which leaves (664, 245).
    const Case cases[] = {
        {"topLeft at the canvas corner",
         {0, 0, TimelineAnnotationAnchor::topLeft},
         {0, 0, 200, 50}},
        {"center at the middle", {0.5, 0.5, TimelineAnnotationAnchor::center}, {380, 245, 200, 50}},
        {"bottomRight at the far corner",
         {1, 1, TimelineAnnotationAnchor::bottomRight},
         {760, 490, 200, 50}},
        {"top edge", {0.5, 0.1, TimelineAnnotationAnchor::top}, {380, 54, 200, 50}},
        {"right edge", {0.9, 0.5, TimelineAnnotationAnchor::right}, {664, 245, 200, 50}},
    };
    for (const Case& c : cases) {
        const TimelineAnnotationAnchorLayout layout{
            {c.position.x * canvasW, c.position.y * canvasH}, c.position.anchor};
        EXPECT_EQ(layout.placeSubview({0, 0, canvasW, canvasH}, {200, 50}), c.expected) << c.name;
        // The container's own origin carries over.
        const CanvasRect moved = layout.placeSubview({10, 20, canvasW, canvasH}, {200, 50});
        EXPECT_EQ(moved.x, c.expected.x + 10) << c.name;
        EXPECT_EQ(moved.y, c.expected.y + 20) << c.name;

        // The same case goes through the layer, which shows that an item's frame agrees with the
        // layout used directly.
        Harness h({titleCard(1, c.position.x, c.position.y, c.position.anchor)});
        EXPECT_EQ(h.layer->items(canvasW, canvasH, 5)->front().frame, c.expected) << c.name;
    }
    // A missing proposal becomes 10 on its own axis, and the other axis keeps the value it was
    // given.
    EXPECT_EQ(TimelineAnnotationAnchorLayout::sizeThatFits(std::nullopt, 5), (CanvasSize{10, 5}));
    EXPECT_EQ(TimelineAnnotationAnchorLayout::sizeThatFits(300, std::nullopt),
              (CanvasSize{300, 10}));
}

TEST(AnnotationCanvasLayer, CanvasScaleFollowsTheWidthWithAFloor) {
    EXPECT_DOUBLE_EQ(AnnotationCanvasLayer::canvasScale(1920), 1);
    EXPECT_DOUBLE_EQ(AnnotationCanvasLayer::canvasScale(960), 0.5);
    // 500 / 1920 is about 0.26, which the floor raises to 0.35. A width of 0 does not take the
    // floor but gives 0.5.
    EXPECT_DOUBLE_EQ(AnnotationCanvasLayer::canvasScale(500), 0.35);
    EXPECT_DOUBLE_EQ(AnnotationCanvasLayer::canvasScale(0), 0.5);
}

TEST(AnnotationCanvasLayer, ShowsAnnotationsWithinTheirWindowOnAVisibleOverlaysTrackOnly) {
    Harness h({titleCard(1, 0.1, 0.1, TimelineAnnotationAnchor::topLeft, 2, 4)});
    // Both ends of the window belong to it: a card from 2 to 4 s shows at exactly 2 and at exactly
    // 4.
    for (double t : {2.0, 3.0, 4.0}) EXPECT_EQ(h.layer->items(canvasW, canvasH, t)->size(), 1u);
    for (double t : {1.999, 4.001}) EXPECT_TRUE(h.layer->items(canvasW, canvasH, t)->empty());

    // Hidden lane, then no overlays track at all: nothing shown, nothing to press.
    const CanvasPoint onCard{100, 70};
    EXPECT_TRUE(h.hit(onCard, 3));
    TimelineProject hidden = h.store->project();
    for (TimelineTrack& track : hidden.tracks)
        if (track.kind == TimelineTrackKind::overlays) track.isVisible = false;
    h.store->setProject(hidden);
    // The result here is no list, unlike the empty list given above for a time outside the window.
    // Callers have to check for it before they read items.
    EXPECT_FALSE(h.layer->items(canvasW, canvasH, 3));
    EXPECT_FALSE(h.layer->pointerPressed(onCard, canvasW, canvasH, 3));
    TimelineProject noTrack = h.store->project();
    erase_if(noTrack.tracks,
             [](const TimelineTrack& t) { return t.kind == TimelineTrackKind::overlays; });
    h.store->setProject(noTrack);
    EXPECT_FALSE(h.layer->items(canvasW, canvasH, 3));
}

TEST(AnnotationCanvasLayer, OverlappingAnnotationsAreHitInThePicturesStackingOrder) {
    // Both cover (150, 70); the picture draws by layer order, then start, then list order.
    Harness sameLayer({titleCard(1, 0.1, 0.1, TimelineAnnotationAnchor::topLeft),
                       titleCard(2, 0.12, 0.1, TimelineAnnotationAnchor::topLeft)});
    // The cards span 96 to 296 and 115.2 to 315.2 across, so x = 150 lies in both. Layer order and
    // start are equal here, which leaves the list order to decide, and the later card is on top.
    EXPECT_EQ(sameLayer.hit({150, 70})->annotationID, fixtureID(2));
    Harness raised({titleCard(1, 0.1, 0.1, TimelineAnnotationAnchor::topLeft, 0, 10, 1),
                    titleCard(2, 0.12, 0.1, TimelineAnnotationAnchor::topLeft)});
    // A layer order of 1 lifts the first card over the second in spite of its earlier place in the
    // list.
    EXPECT_EQ(raised.hit({150, 70})->annotationID, fixtureID(1));
    EXPECT_FALSE(raised.hit({900, 500}));
}

TEST(AnnotationCanvasLayer, AnimationsMoveAndFadeWhatTakesThePointer) {
    TimelineAnnotation sliding = titleCard(1, 0.5, 0.5, TimelineAnnotationAnchor::center);
    sliding.entranceAnimation = {.kind = TimelineAnnotationAnimationKind::slide,
                                 .duration = 1,
                                 .easing = TimelineAnnotationEasing::linear,
                                 .slideDirection = TimelineAnimationSlideDirection::right,
                                 .slideOffset = 1};
    Harness h({sliding});
    // At its first instant a slide from the right... enters from one canvas width to the left.
    const AnnotationCanvasItem first = h.layer->items(canvasW, canvasH, 0)->front();
    // The resting frame starts at x = 380 and the offset is one canvas width of 960, so the card
    // is shown from x = -580. Hit testing follows the shown frame, so the canvas centre misses at
    // 0 s and hits once the entrance has ended at 1 s.
    EXPECT_DOUBLE_EQ(first.shownFrame().x, first.frame.x - canvasW);
    EXPECT_FALSE(h.hit({480, 270}, 0));
    EXPECT_EQ(h.hit({480, 270}, 1)->annotationID, fixtureID(1));

    // Shorter than its entrance plus its exit: both fades apply and their opacities multiply.
    TimelineAnnotation brief = titleCard(2, 0.5, 0.5, TimelineAnnotationAnchor::center, 0, 1);
    brief.entranceAnimation = {.kind = TimelineAnnotationAnimationKind::fade,
                               .duration = 1,
                               .easing = TimelineAnnotationEasing::linear};
    brief.exitAnimation = brief.entranceAnimation;
    // Halfway through its single second the linear entrance has reached 0.5 and the linear exit
    // has fallen to 0.5, and 0.5 × 0.5 is 0.25.
    EXPECT_DOUBLE_EQ(
        AnnotationCanvasLayer::annotationAnimationState(brief, 0.5, canvasW, canvasH).opacity,
        0.25);
    // None, or a duration of 0, shows it whole from its first instant; fully faded, it takes no
    // pointer.
    TimelineAnnotation instant = brief;
    instant.entranceAnimation.duration = 0;
    instant.exitAnimation.kind = TimelineAnnotationAnimationKind::none;
    EXPECT_EQ(AnnotationCanvasLayer::annotationAnimationState(instant, 0, canvasW, canvasH),
              OverlayAnimationState{});
    Harness faded({brief});
    // At 0 s the entrance has an opacity of 0, so the card lets the pointer through although its
    // frame covers the point. At 0.5 s an opacity of 0.25 is enough to be hit.
    EXPECT_FALSE(faded.hit({480, 270}, 0));
    EXPECT_TRUE(faded.hit({480, 270}, 0.5));
}

TEST(AnnotationCanvasLayer, AClickAndADragBothSelectThroughTheSharedRule) {
    Harness h({titleCard(1, 0.1, 0.1, TimelineAnnotationAnchor::topLeft)});
    ASSERT_TRUE(h.layer->pointerPressed({100, 70}, canvasW, canvasH, 5, {.command = true}));
    // Half a point of travel between press and release still counts as a click.
    h.layer->pointerReleased({100.5, 70});
    ASSERT_EQ(h.clicks.size(), 1u);
    EXPECT_EQ(h.clicks[0].item, TimelineSelectionItem::annotation(fixtureID(1)));
    EXPECT_TRUE(h.clicks[0].command);
    EXPECT_EQ(h.store->project().selectedAnnotationID, fixtureID(1));
    EXPECT_TRUE(h.layer->items(canvasW, canvasH, 5)->front().selected);

    // A drag selects what it drags, once, so the inspector shows the item being moved.
    Harness dragged({titleCard(1, 0.1, 0.1, TimelineAnnotationAnchor::topLeft),
                     titleCard(2, 0.6, 0.6, TimelineAnnotationAnchor::topLeft)});
    // The other card is selected first, so the selection has to change for the test to pass. Two
    // moves follow the press, and the single recorded click shows that selecting is not repeated
    // for each move.
    dragged.store->apply(
        TimelineEditOperation::SelectTimelineItem{TimelineSelectionItem::annotation(fixtureID(2))});
    ASSERT_TRUE(dragged.drag({100, 70}, {{140, 70}, {160, 70}}));
    ASSERT_EQ(dragged.clicks.size(), 1u);
    EXPECT_EQ(dragged.clicks[0].item, TimelineSelectionItem::annotation(fixtureID(1)));
    EXPECT_EQ(dragged.store->project().selectedAnnotationID, fixtureID(1));
}

TEST(AnnotationCanvasLayer, AMoveFollowsThePointerThroughTheStoreAsOneUndoStep) {
    Harness h({titleCard(1, 0.2, 0.2, TimelineAnnotationAnchor::bottomRight)});
    const TimelineProject before = h.store->project();
    const std::size_t undoDepth = h.store->undoStack().size();
    // The card's box ends at its anchor (192, 108); press inside it.
    ASSERT_TRUE(h.layer->pointerPressed({150, 90}, canvasW, canvasH, 5));
    // Read after the press, so the increase checked below belongs to the move alone.
    auto revision = h.store->project().revision;
    h.layer->pointerMoved({150 + 48, 90 + 27});
    EXPECT_TRUE(h.layer->state().showsClosedHand);
    EXPECT_EQ(h.layer->state().activeCanvasAnnotationID, fixtureID(1));
    // 48 of 960 points and 27 of 540 are both 0.05, added to a start of 0.2. The anchor point
    // shifts by the pointer's travel and does not jump to the pointer.
    EXPECT_DOUBLE_EQ(h.annotation(1).position.x, 0.25);
    EXPECT_DOUBLE_EQ(h.annotation(1).position.y, 0.25);
    EXPECT_GT(h.store->project().revision, revision);
    revision = h.store->project().revision;
    h.layer->pointerMoved({150 + 96, 90 + 54});
    EXPECT_DOUBLE_EQ(h.annotation(1).position.x, 0.3);
    EXPECT_GT(h.store->project().revision, revision);
    // Past the far edge the anchor point stops on it; the anchor kind stays.
    h.layer->pointerMoved({150 + 2000, 90 - 2000});
    // The travel would put the anchor at about 2.28 across and well below 0 down. Each axis is
    // held within 0 to 1 by itself.
    EXPECT_DOUBLE_EQ(h.annotation(1).position.x, 1);
    EXPECT_DOUBLE_EQ(h.annotation(1).position.y, 0);
    EXPECT_EQ(h.annotation(1).position.anchor, TimelineAnnotationAnchor::bottomRight);
    const TimelineAnnotation last = h.annotation(1);
    revision = h.store->project().revision;
    h.layer->pointerReleased({150 + 2000, 90 - 2000});
    // The release applies nothing of its own and saves nothing.
    EXPECT_EQ(h.annotation(1), last);
    EXPECT_EQ(h.layer->state(), AnnotationCanvasGestureState{});
    EXPECT_EQ(h.persists, 0);

    // The depth was read before the press, so selecting the card and all three moves together add
    // one step.
    EXPECT_EQ(h.store->undoStack().size(), undoDepth + 1);
    h.store->undo();
    EXPECT_EQ(h.store->project().annotations, before.annotations);
}

TEST(AnnotationCanvasLayer, ASpotlightsOpeningJumpsToThePointerAnywhereOnTheCanvas) {
    Harness h({spotlight(1, {0.3, 0.3, 0.4, 0.4})});
    // Far from the opening: the dimmed layer covers the canvas.
    ASSERT_TRUE(h.drag({20, 20}, {{96, 54}, {192, 108}}));
    // The last point, (192, 108), is (0.2, 0.2) of the canvas and becomes the centre. Adding the
    // pointer's travel to the old centre of 0.5 would have given about 0.68 across instead. The
    // opening keeps its size.
    EXPECT_DOUBLE_EQ(h.annotation(1).position.x, 0.2);
    EXPECT_DOUBLE_EQ(h.annotation(1).position.y, 0.2);
    EXPECT_EQ(h.spotlightStyle(1).width, 0.4);
    // The drag selected it, so its handles show; a release saves nothing.
    EXPECT_EQ(h.store->project().selectedAnnotationID, fixtureID(1));
    // The opening now runs from 0 to 0.4 on both axes, so this point is its bottom right corner,
    // where a handle sits only because the spotlight is selected.
    EXPECT_TRUE(h.hit({0.4 * canvasW, 0.4 * canvasH})->handle);
    EXPECT_EQ(h.persists, 0);
}

TEST(AnnotationCanvasLayer, ASelectedSpotlightsHandlesResizeItAgainstItsFixedCorner) {
    struct Case {
        const char* name;
        TimelineSpotlightResizeHandle handle;
        TimelineNormalizedRect opening;
        double dx;
        double dy;
        double x, y, width, height;
    };
    using H = TimelineSpotlightResizeHandle;
    // The first opening ends at 0.7, and 0.5 more would pass the canvas edge, so it stops at 1:
    // width 0.7, centre 0.65. In the second the left edge stops 0.01 short of the fixed edge at
    // 0.7, which puts the centre at 0.695. In the third the right edge reaches 0.97, a width of
    // 0.95. The centre, 0.495, is taken from that width, and only the stored width is cut to 0.9.
    const Case cases[] = {
        {"bottomRight grows", H::bottomRight, {0.3, 0.3, 0.4, 0.4}, 0.5, 0.5, 0.65, 0.65, 0.7, 0.7},
        {"topLeft shrinks to the minimum",
         H::topLeft,
         {0.3, 0.3, 0.4, 0.4},
         0.5,
         0.5,
         0.695,
         0.695,
         0.01,
         0.01},
        {"a width beyond 0.9 is stored as 0.9",
         H::topRight,
         {0.02, 0.3, 0.4, 0.4},
         0.55,
         0,
         0.495,
         0.5,
         0.9,
         0.4},
    };
    for (const Case& c : cases) {
        Harness h({spotlight(1, c.opening)});
        h.store->apply(Op::SelectAnnotation{std::nullopt});
        // Handles show only on the selected spotlight.
        const AnnotationCanvasItem unselected = h.layer->items(canvasW, canvasH, 5)->front();
        const CanvasPoint corner = unselected.handleCentre(c.handle);
        // The hit itself is present, since a spotlight takes the pointer anywhere on the canvas.
        // What is absent without a selection is the handle.
        EXPECT_FALSE(h.hit(corner)->handle) << c.name;
        h.store->apply(Op::SelectAnnotation{fixtureID(1)});
        EXPECT_EQ(h.hit(corner)->handle, c.handle) << c.name;

        const std::size_t undoDepth = h.store->undoStack().size();
        ASSERT_TRUE(h.layer->pointerPressed(corner, canvasW, canvasH, 5)) << c.name;
        EXPECT_TRUE(h.layer->state().isTimelineItemDragging) << c.name;
        // The drag is sent in two halves so that the result has to come from the opening at the
        // press. Adding the whole travel to the already resized opening would count the first half
        // twice.
        h.layer->pointerMoved({corner.x + c.dx * canvasW / 2, corner.y + c.dy * canvasH / 2});
        h.layer->pointerMoved({corner.x + c.dx * canvasW, corner.y + c.dy * canvasH});
        h.layer->pointerReleased({corner.x + c.dx * canvasW, corner.y + c.dy * canvasH});
        EXPECT_NEAR(h.annotation(1).position.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(h.annotation(1).position.y, c.y, 1e-9) << c.name;
        EXPECT_NEAR(h.spotlightStyle(1).width, c.width, 1e-9) << c.name;
        EXPECT_NEAR(h.spotlightStyle(1).height, c.height, 1e-9) << c.name;
        // The resize focused the inspector, saved once at the release and undoes in one step.
        EXPECT_EQ(h.focuses, 1) << c.name;
        EXPECT_EQ(h.persists, 1) << c.name;
        EXPECT_EQ(h.layer->state(), AnnotationCanvasGestureState{}) << c.name;
        EXPECT_EQ(h.store->undoStack().size(), undoDepth + 1) << c.name;
        h.store->undo();
        // Exact comparison is right here, because undo brings back the stored values and computes
        // nothing.
        EXPECT_EQ(h.annotation(1).position.x, c.opening.x + c.opening.width / 2) << c.name;
        EXPECT_EQ(h.spotlightStyle(1).width, c.opening.width) << c.name;
    }
}

TEST(AnnotationCanvasLayer, AResizeSelectsTheSpotlightItStartsOn) {
    Harness h({titleCard(2, 0.1, 0.1, TimelineAnnotationAnchor::topLeft),
               spotlight(1, {0.3, 0.3, 0.4, 0.4})});
    h.store->apply(Op::SelectAnnotation{fixtureID(2)});
    // A travel of zero is enough to start a resize: it moves the selection from the card to the
    // spotlight and keeps the opening as the seed for later travel.
    h.layer->resizeSpotlight(0, 0, h.annotation(1), TimelineSpotlightResizeHandle::bottomLeft,
                             canvasW, canvasH);
    EXPECT_EQ(h.store->project().selectedAnnotationID, fixtureID(1));
    EXPECT_EQ(h.layer->state().spotlightResizeSeedRect,
              (TimelineNormalizedRect{0.3, 0.3, 0.4, 0.4}));
    // A resize asked of any other kind does nothing.
    const TimelineProject before = h.store->project();
    // The spotlight's resize has to end first. Otherwise its id would still be active, and the
    // last check could not show that the title card started nothing.
    h.layer->endSpotlightResize();
    h.layer->resizeSpotlight(10, 10, h.annotation(2), TimelineSpotlightResizeHandle::bottomLeft,
                             canvasW, canvasH);
    EXPECT_EQ(h.store->project().annotations, before.annotations);
    EXPECT_FALSE(h.layer->state().activeSpotlightResizeID);
}

TEST(AnnotationCanvasLayer, OnlyTheSelectToolTakesThePointer) {
    Harness h({titleCard(1, 0.1, 0.1, TimelineAnnotationAnchor::topLeft)});
    h.layer->setInteractionMode(TimelineInteractionMode::drawRedaction);
    // The mode is checked twice, by the query and by a press on a point that the card covers,
    // because a press has to be refused even when the caller did not ask first.
    EXPECT_FALSE(h.layer->takesPointer());
    EXPECT_FALSE(h.layer->pointerPressed({100, 70}, canvasW, canvasH, 5));
    h.layer->setInteractionMode(TimelineInteractionMode::select);
    EXPECT_TRUE(h.layer->pointerPressed({100, 70}, canvasW, canvasH, 5));
}

TEST(AnnotationCanvasLayer, ADragThatLosesTheSelectToolEndsCleanly) {
    Harness h({titleCard(1, 0.1, 0.1, TimelineAnnotationAnchor::topLeft),
               spotlight(2, {0.5, 0.5, 0.3, 0.3})});
    // A move: its seeds, the closed hand and the timeline's drag flag go with the tool.
    ASSERT_TRUE(h.layer->pointerPressed({100, 70}, canvasW, canvasH, 5));
    h.layer->pointerMoved({130, 70});
    ASSERT_TRUE(h.layer->state().showsClosedHand);
    // Read after the first move, so the one extra step expected below belongs to the second drag.
    const std::size_t undoDepth = h.store->undoStack().size();
    h.layer->setInteractionMode(TimelineInteractionMode::drawRedaction);
    EXPECT_EQ(h.layer->state(), AnnotationCanvasGestureState{});
    EXPECT_FALSE(h.layer->isPressed());
    const TimelineAnnotation moved = h.annotation(1);
    // With the press gone, a late move and release from the same mouse drag find no gesture to
    // continue and must leave the card as it was.
    h.layer->pointerMoved({200, 70});
    h.layer->pointerReleased({200, 70});
    EXPECT_EQ(h.annotation(1), moved);
    // Back on the select tool a new drag is its own undo step.
    h.layer->setInteractionMode(TimelineInteractionMode::select);
    ASSERT_TRUE(h.drag({130, 70}, {{150, 70}, {170, 70}}));
    EXPECT_EQ(h.store->undoStack().size(), undoDepth + 1);

    // A resize: its seed goes, and the editing state is saved as a release would.
    h.store->apply(Op::SelectAnnotation{fixtureID(2)});
    const auto shown = h.layer->items(canvasW, canvasH, 5);
    // The list holds the card as well, so the spotlight is picked by its flag and not by its
    // place. The iterator points into the local list, which has to stay alive while it is used.
    const auto light = std::find_if(shown->begin(), shown->end(),
                                    [](const auto& item) { return item.isSpotlight; });
    const CanvasPoint corner = light->handleCentre(TimelineSpotlightResizeHandle::bottomRight);
    ASSERT_TRUE(h.layer->pointerPressed(corner, canvasW, canvasH, 5));
    h.layer->pointerMoved({corner.x + 20, corner.y + 20});
    ASSERT_TRUE(h.layer->state().activeSpotlightResizeID);
    // Read while the resize is under way, so the one extra save comes from the change of tool. No
    // release is sent.
    const int persists = h.persists;
    h.layer->setInteractionMode(TimelineInteractionMode::drawRedaction);
    EXPECT_EQ(h.layer->state(), AnnotationCanvasGestureState{});
    EXPECT_EQ(h.persists, persists + 1);
}

TEST(AnnotationCanvasLayer, AnAnnotationDeletedDuringItsDragStaysDeleted) {
    Harness h({titleCard(1, 0.1, 0.1, TimelineAnnotationAnchor::topLeft)});
    ASSERT_TRUE(h.layer->pointerPressed({100, 70}, canvasW, canvasH, 5));
    h.layer->pointerMoved({120, 70});
    h.store->apply(Op::DeleteAnnotation{fixtureID(1)});
    // The layer still holds a press for an id that the store no longer has. The move and the
    // release must cope with that and must not write the card back from what was kept at the
    // press.
    h.layer->pointerMoved({160, 70});
    h.layer->pointerReleased({160, 70});
    EXPECT_TRUE(h.store->project().annotations.empty());
}

}  // namespace annotation_canvas_tests
}  // namespace vexelo
