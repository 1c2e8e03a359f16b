/*
 * Checks how a project's multi-selection is kept in step with edits. syncTimelineSelection takes a
 * project and an operation: one that selects a single item replaces the set with that item or
 * empties it, while one such as SetMasterVolume leaves valid members alone. Members that no longer
 * exist are dropped either way, and selectionItemExists is tested for the same idea of existing.
 * The lookups at the end go from a selected id, a signature or a time to the item itself.
 */
#include <gtest/gtest.h>

#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using Item = TimelineSelectionItem;

// Fits item types with fields named start and end; annotations and visual assets use startTime, so
// the fixture builds those by hand.
template <class T>
T withID(Uuid id, double start, double end) {
    T item;
    item.id = id;
    item.start = start;
    item.end = end;
    return item;
}

// One item of every selectable kind, plus an OCR and a manual redaction.
struct Fixture {
    // Ids are drawn at random for each Fixture, so tests name its items through these members and
    // not by literal values.
    Uuid clip = Uuid::random(), transition = Uuid::random(), zoom = Uuid::random(),
         punch = Uuid::random(), annotation = Uuid::random(), asset = Uuid::random(),
         subtitle = Uuid::random(), ocr = Uuid::random(), manual = Uuid::random(),
         replacement = Uuid::random(), layout = Uuid::random(), visibility = Uuid::random();
    TimelineProject project;

    Fixture() {
        TimelineProject& p = project;
        p.duration = 20;
        TimelineTrackClip c;
        c.id = clip;
        c.trackID = "screen";
        // The track's one clip starts at 2, which leaves the gap 0…2 that the clip gap rows rely
        // on.
        c.start = 2;
        c.end = 5;
        p.trackClips = {c};
        TimelineClipTransition t;
        t.id = transition;
        p.clipTransitions = {t};
        // The outro stays unset, and tests use it as a transition edge that doesn't exist.
        p.introTransition = TimelineBoundaryTransition{};
        // The second segment forms the gap 2…4 with the first. Its id isn't kept, so a test that
        // changes it goes by index 1.
        p.zoomSegments = {withID<TimelineZoomSegment>(zoom, 1, 2),
                          withID<TimelineZoomSegment>(Uuid::random(), 4, 6)};
        p.punch3DSegments = {withID<TimelinePunch3DSegment>(punch, 1, 2)};
        TimelineAnnotation a;
        a.id = annotation;
        p.annotations = {a};
        TimelineVisualAsset v;
        v.id = asset;
        p.visualAssets = {v};
        p.subtitleSegments = {withID<TimelineSubtitleSegment>(subtitle, 0, 1)};
        auto ocrDetection = withID<TimelineRedactionDetection>(ocr, 1, 2);
        // The origin decides whether a redaction can stay in the selection: the manual one can,
        // the OCR one can't, though both are in the project.
        ocrDetection.origin = TimelineRedactionOrigin::ocr;
        auto manualDetection = withID<TimelineRedactionDetection>(manual, 3, 4);
        manualDetection.origin = TimelineRedactionOrigin::manual;
        p.redactionDetections = {ocrDetection, manualDetection};
        p.textReplacementOverlays = {withID<TimelineTextReplacementOverlay>(replacement, 1, 2)};
        p.webcamLayoutSegments = {withID<TimelineWebcamLayoutSegment>(layout, 1, 2)};
        p.cursorVisibilitySegments = {withID<TimelineCursorVisibilitySegment>(visibility, 1, 2)};
    }
};

// A bare braced list can't be passed to EXPECT_EQ, so this gives it a type.
TimelineSelectionSet setOf(std::initializer_list<Item> items) {
    return TimelineSelectionSet(items);
}

TEST(SelectionSync, SingleKindSelectReplacesTheMultiSelection) {
    Fixture f;
    const Uuid missing = Uuid::random();
    struct Row {
        const char* name;
        Op operation;
        TimelineSelectionSet expected;
    };
    // Picking one item gives a set of just that item. The set ends up empty when the id is missing
    // or nullopt, the outro is absent or the redaction is a scanned one, and also for a zoom
    // keyframe, a suggestion and an editor event. The last row selects nothing, so both starting
    // members remain.
    const Row rows[] = {
        {"clip", Op::SelectClip{.value = f.clip}, setOf({Item::clip(f.clip)})},
        {"clip that does not exist", Op::SelectClip{.value = missing}, {}},
        {"no clip", Op::SelectClip{.value = std::nullopt}, {}},
        {"transition", Op::SelectClipTransition{.value = f.transition},
         setOf({Item::clipTransition(f.transition)})},
        {"intro", Op::SelectBoundaryTransition{.value = TimelineBoundaryTransitionEdge::intro},
         setOf({Item::boundaryTransition(TimelineBoundaryTransitionEdge::intro)})},
        {"outro that is absent",
         Op::SelectBoundaryTransition{.value = TimelineBoundaryTransitionEdge::outro},
         {}},
        {"zoom", Op::SelectZoomSegment{.value = f.zoom}, setOf({Item::zoomSegment(f.zoom)})},
        {"punch", Op::SelectPunch3DSegment{.value = f.punch},
         setOf({Item::punch3DSegment(f.punch)})},
        {"pointer visibility", Op::SelectCursorVisibilitySegment{.value = f.visibility},
         setOf({Item::cursorVisibilitySegment(f.visibility)})},
        {"annotation", Op::SelectAnnotation{.value = f.annotation},
         setOf({Item::annotation(f.annotation)})},
        {"image", Op::SelectVisualAsset{.value = f.asset}, setOf({Item::visualAsset(f.asset)})},
        {"subtitle", Op::SelectSubtitleSegment{.value = f.subtitle},
         setOf({Item::subtitleSegment(f.subtitle)})},
        {"manual redaction", Op::SelectRedactionDetection{.value = f.manual},
         setOf({Item::redactionDetection(f.manual)})},
        {"scanned redaction", Op::SelectRedactionDetection{.value = f.ocr}, {}},
        {"text replacement", Op::SelectTextReplacementOverlay{.value = f.replacement},
         setOf({Item::textReplacementOverlay(f.replacement)})},
        {"webcam layout", Op::SelectWebcamLayoutSegment{.value = f.layout},
         setOf({Item::webcamLayoutSegment(f.layout)})},
        {"zoom keyframe", Op::SelectZoomKeyframe{.value = Uuid::random()}, {}},
        {"suggestion", Op::SelectAutoEditSuggestion{.value = Uuid::random()}, {}},
        {"editor event", Op::SelectIDEEvent{.value = "1.000|cursorMove"}, {}},
        {"other case keeps it", Op::SetMasterVolume{.value = 0.5},
         setOf({Item::annotation(f.annotation), Item::zoomSegment(f.zoom)})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh copy for each row, so no row sees the selection left by the one before.
        TimelineProject p = f.project;
        // Both members exist in the fixture, so if they vanish it is the operation that replaced
        // them, not the dropping of missing items.
        p.selectedTimelineItems = {Item::annotation(f.annotation), Item::zoomSegment(f.zoom)};
        syncTimelineSelection(p, row.operation);
        EXPECT_EQ(p.selectedTimelineItems, row.expected);
        // The per-kind ids are the reducer's business.
        EXPECT_EQ(p.selectedClipID, std::nullopt);
    }
}

TEST(SelectionSync, EveryOperationDropsMembersThatNoLongerExist) {
    Fixture f;
    TimelineProject p = f.project;
    // The first clip stays. The random id names no clip, the OCR redaction is present but not
    // selectable, and the outro is unset, so those three go.
    p.selectedTimelineItems = {Item::clip(f.clip), Item::clip(Uuid::random()),
                               Item::redactionDetection(f.ocr),
                               Item::boundaryTransition(TimelineBoundaryTransitionEdge::outro)};
    syncTimelineSelection(p, Op::SetMasterVolume{.value = 0.5});
    EXPECT_EQ(p.selectedTimelineItems, setOf({Item::clip(f.clip)}));
}

TEST(SelectionItemExists, ByKind) {
    Fixture f;
    const Uuid missing = Uuid::random();
    struct Row {
        const char* name;
        Item item;
        bool exists;
    };
    // A gap exists if the lane has one whose start and end both lie within the tolerance:
    // 2.00009…3.99991 is 0.00009 off at each end and matches 2…4, while a start of 2.0002 does
    // not. 6…20 is refused although the project lasts 20 s, since time after the last item is not
    // a gap.
    const Row rows[] = {
        {"clip", Item::clip(f.clip), true},
        {"missing clip", Item::clip(missing), false},
        {"transition", Item::clipTransition(f.transition), true},
        {"missing transition", Item::clipTransition(missing), false},
        {"intro", Item::boundaryTransition(TimelineBoundaryTransitionEdge::intro), true},
        {"outro", Item::boundaryTransition(TimelineBoundaryTransitionEdge::outro), false},
        {"zoom", Item::zoomSegment(f.zoom), true},
        {"missing zoom", Item::zoomSegment(missing), false},
        {"punch", Item::punch3DSegment(f.punch), true},
        {"annotation", Item::annotation(f.annotation), true},
        {"missing annotation", Item::annotation(missing), false},
        {"image", Item::visualAsset(f.asset), true},
        {"subtitle", Item::subtitleSegment(f.subtitle), true},
        {"manual redaction", Item::redactionDetection(f.manual), true},
        {"scanned redaction", Item::redactionDetection(f.ocr), false},
        {"text replacement", Item::textReplacementOverlay(f.replacement), true},
        {"webcam layout", Item::webcamLayoutSegment(f.layout), true},
        {"missing webcam layout", Item::webcamLayoutSegment(missing), false},
        {"pointer visibility", Item::cursorVisibilitySegment(f.visibility), true},
        // Zoom lane: segments 1…2 and 4…6, so gaps 0…1 and 2…4.
        {"gap", Item::gap({TimelineGapLane::zoomSegment, std::nullopt, 2, 4}), true},
        {"gap within tolerance",
         Item::gap({TimelineGapLane::zoomSegment, std::nullopt, 2.00009, 3.99991}), true},
        {"gap beyond tolerance", Item::gap({TimelineGapLane::zoomSegment, std::nullopt, 2.0002, 4}),
         false},
        {"no gap after the last item",
         Item::gap({TimelineGapLane::zoomSegment, std::nullopt, 6, 20}), false},
        {"clip gap of its track", Item::gap({TimelineGapLane::clip, std::string("screen"), 0, 2}),
         true},
        {"clip gap of another track",
         Item::gap({TimelineGapLane::clip, std::string("audio"), 0, 2}), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(selectionItemExists(f.project, row.item), row.exists) << row.name;
}

TEST(SelectionSync, SelectedGapLeavesWhenItsLaneChanges) {
    Fixture f;
    TimelineProject p = f.project;
    // A gap is known by its lane and times instead of an id, so it can go out of date when a
    // neighbouring item moves.
    const Item gap = Item::gap({TimelineGapLane::zoomSegment, std::nullopt, 2, 4});
    p.selectedTimelineItems = {gap};
    // Nothing has changed yet, so the gap must survive; the later removal then comes from the edit
    // and not from the operation.
    syncTimelineSelection(p, Op::SetMasterVolume{.value = 0.5});
    EXPECT_EQ(p.selectedTimelineItems, setOf({gap}));
    p.zoomSegments.update(1, [](auto& s) { s.start = 3; });  // the gap is now 2…3
    syncTimelineSelection(p, Op::SetMasterVolume{.value = 0.5});
    // The stored 2…4 no longer matches a gap of the lane and is removed, not shortened.
    EXPECT_TRUE(p.selectedTimelineItems.empty());
}

TEST(SelectedItemLookups, FindTheItemTheSelectedIDNames) {
    Fixture f;
    TimelineProject p = f.project;
    // With no selected id set, a lookup gives an empty result that tests as false.
    EXPECT_FALSE(selectedZoomSegment(p));
    EXPECT_FALSE(selectedAnnotation(p));

    p.selectedZoomSegmentID = f.zoom;
    p.selectedClipTransitionID = f.transition;
    p.selectedPunch3DSegmentID = f.punch;
    p.selectedAnnotationID = f.annotation;
    p.selectedVisualAssetID = f.asset;
    p.selectedWebcamLayoutSegmentID = f.layout;
    p.selectedRedactionDetectionID = f.ocr;  // found whatever its origin
    p.selectedTextReplacementOverlayID = f.replacement;
    p.selectedCursorVisibilitySegmentID = f.visibility;
    EXPECT_EQ(selectedZoomSegment(p)->id, f.zoom);
    EXPECT_EQ(selectedClipTransition(p)->id, f.transition);
    EXPECT_EQ(selectedPunch3DSegment(p)->id, f.punch);
    EXPECT_EQ(selectedAnnotation(p)->id, f.annotation);
    EXPECT_EQ(selectedVisualAsset(p)->id, f.asset);
    EXPECT_EQ(selectedWebcamLayoutSegment(p)->id, f.layout);
    EXPECT_EQ(selectedRedactionDetection(p)->id, f.ocr);
    EXPECT_EQ(selectedTextReplacementOverlay(p)->id, f.replacement);
    EXPECT_EQ(selectedCursorVisibilitySegment(p)->id, f.visibility);

    // An id that names no item gives the same empty result as no id, so test the result before
    // using it.
    p.selectedZoomSegmentID = Uuid::random();
    EXPECT_FALSE(selectedZoomSegment(p));
}

TEST(SelectedItemLookups, EditorEventBySignature) {
    TimelineProject p;
    IDERecordedEventPayload a;
    a.t = 1.2341;
    a.type = "cursorMove";
    a.file = "/src/main.cpp";
    IDERecordedEventPayload b = a;
    b.t = 1.2344;  // same millisecond, same fingerprint: the same signature
    // isFocused takes no part in the signature, but it makes b unequal to a, so the check below
    // can tell which of the two was found.
    b.isFocused = true;
    IDERecordedEventPayload c = a;
    c.t = 2;
    p.ideEvents = RecordedLane<IDERecordedEventPayload>({a, b, c});

    EXPECT_FALSE(selectedIDEEvent(p));
    // The signature is taken from b, yet the lookup returns a, the first match in the lane.
    p.selectedIDEEventSignature = b.selectionSignature();
    ASSERT_TRUE(selectedIDEEvent(p));
    EXPECT_EQ(*selectedIDEEvent(p), a);
    // c differs from a only in its time, 2 against 1.2341, and that is enough for a signature of
    // its own.
    p.selectedIDEEventSignature = c.selectionSignature();
    EXPECT_EQ(*selectedIDEEvent(p), c);
    p.selectedIDEEventSignature = "9.000|selection";
    EXPECT_FALSE(selectedIDEEvent(p));
}

TEST(SelectedItemLookups, SubtitleAtATime) {
    TimelineProject p;
    EXPECT_FALSE(subtitleSegment(p, 1));
    const Uuid first = Uuid::random(), second = Uuid::random();
    // The segments overlap from 2 to 3, and each covers its start but not its end: a time of 1
    // finds the first, 3 the second and 5 neither.
    p.subtitleSegments = {withID<TimelineSubtitleSegment>(first, 1, 3),
                          withID<TimelineSubtitleSegment>(second, 2, 5)};
    EXPECT_FALSE(subtitleSegment(p, 0.5));
    EXPECT_EQ(subtitleSegment(p, 1)->id, first);
    EXPECT_EQ(subtitleSegment(p, 2.5)->id, first);  // overlap: the earlier one in the list
    EXPECT_EQ(subtitleSegment(p, 3)->id, second);   // the end is not part of a segment
    EXPECT_FALSE(subtitleSegment(p, 5));
}

}  // namespace
}  // namespace vexelo
