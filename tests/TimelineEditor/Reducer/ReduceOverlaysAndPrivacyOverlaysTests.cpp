// Annotations, annotation presets and placed images.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "Reducer/FixtureCaseRows.h"
#include "Reducer/ReducerTestSupport.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

using Op = TimelineEditOperation;
using Mode = TimelineClipEditMode;
using Category = TimelineAnnotationPresetCategory;
using fixtures::changedFields;
using fixtures::EditorFixture;
using fixtures::fixtureID;
using fixtures::makeEditorFixture;
using fixtures::spans;
using reducertest::CaseRow;
using reducertest::ids;
using reducertest::reduceEdit;
using Fields = std::vector<std::string>;
using Spans = std::vector<std::pair<double, double>>;

using reducertest::inf;
using reducertest::nan;

using reducertest::missing;
// Both ids exceed what any one test needs on its own: rows seed the project with the first, and
// use the second either as a preset to add or as a default slot value that names no preset in the
// list.
const Uuid titlePresetID = fixtureID(100);
const Uuid calloutPresetID = fixtureID(101);

// Unset members keep their defaults, so an update built from this replaces the stored annotation's
// other values too. The title-card kind lets title-card presets apply to it. Times are taken as
// given, which lets callers pass NaN or infinity to check refusals.
TimelineAnnotation annotationAt(const Uuid& id, double start, double end) {
    TimelineAnnotation a;
    a.id = id;
    a.kind.value = TitleCardStyle{.text = "Title", .fontSize = 40};
    a.startTime = start;
    a.endTime = end;
    return a;
}

// updatedAt is a parameter because the project's preset list is ordered by it, newest first. The
// font size of 72 is what later tests look for to tell this preset from library presets that use
// 55 and 99.
TimelineAnnotationPreset titlePreset(const Uuid& id, double updatedAt) {
    TimelineAnnotationPreset p;
    p.id = id;
    p.name = "Bold title";
    p.kind.value = TimelineTitleCardPresetStyle{.fontFamily = "Inter", .fontSize = 72};
    p.createdAt = Date{0};
    p.updatedAt = Date{updatedAt};
    return p;
}

TimelineAnnotationPreset calloutPreset(const Uuid& id, double updatedAt) {
    // Starting from titlePreset keeps the name and dates the same, so two presets with one id can
    // differ in kind alone. The test that changes a stored preset's kind depends on this.
    TimelineAnnotationPreset p = titlePreset(id, updatedAt);
    p.kind.value = TimelineCalloutPresetStyle{.fontSize = 18, .lineWidth = 3};
    return p;
}

// Item 22 is the library item the fixture already holds, so deleting that item also takes
// placements built here. A test that needs a placement of some other item must overwrite assetID.
TimelineVisualAsset assetAt(const Uuid& id, double start, double end) {
    TimelineVisualAsset a;
    a.id = id;
    a.assetID = fixtureID(22);
    a.startTime = start;
    a.endTime = end;
    a.frame = {0.1, 0.1, 0.2, 0.2};
    return a;
}

// ---- Every case: its flag and exactly the fields it touches --------------------------------

// Every row starts with a project title-card preset that is the title-card default.
void runOverlayCaseRows(const std::vector<CaseRow>& rows) {
    // This shared setup has to run before a row's own setup. The "set default" row clears the
    // defaults and then expects a change, which would fail if the seed were written after it.
    reducertest::runCaseRows(rows, [](EditorFixture& f) {
        // The date of 10 is below the 11 used by the "update" row, so that row really changes the
        // stored preset.
        f.project.annotationPresets = {titlePreset(titlePresetID, 10)};
        f.project.annotationDefaultPresets.titleCardPresetID = titlePresetID;
    });
}

// Tracks of other kinds keep their visibility, and a project with no track of this kind is left as
// it was. Rows use it so that "tracks" shows up as changed when an add has to make the lane
// visible again.
void hideTrack(TimelineProject& p, TimelineTrackKind kind) {
    for (TimelineTrack& t : p.tracks)
        if (t.kind == kind) t.isVisible = false;
}

TEST(ReduceOverlaysAndPrivacy, AnnotationCasesReportAndTouchOnlyTheirFields) {
    // The row below captures this by reference. That works because the rows are run inside the
    // call, while this local is still alive.
    TimelineAnnotation withNaN = annotationAt(fixtureID(120), nan, 3);
    runOverlayCaseRows({
        {"add",
         nullptr,
         [](auto&) { return Op::AddAnnotation{annotationAt(fixtureID(120), 1, 2)}; },
         true,
         {"annotations", "selectedAnnotationID"}},
        {"add reveals the overlays lane and drops an image selection",
         [](EditorFixture& f) {
             // Both starting values matter: without the hidden lane "tracks" would not change, and
             // without an image selection there would be nothing to drop.
             hideTrack(f.project, TimelineTrackKind::overlays);
             f.project.selectedVisualAssetID = f.visualAsset;
         },
         [](auto&) { return Op::AddAnnotation{annotationAt(fixtureID(120), 1, 2)}; },
         true,
         {"tracks", "annotations", "selectedAnnotationID", "selectedVisualAssetID"}},
        {"add with a number that is not finite",
         nullptr,
         [&](auto&) { return Op::AddAnnotation{withNaN}; },
         false,
         {}},
        {"update",
         nullptr,
         [](const EditorFixture& f) {
             // The new span of 4 to 6 differs from the fixture's 4 to 9, so there is a real change
             // to report. The selection is not in the expected list: an update, unlike an add,
             // does not select its annotation.
             return Op::UpdateAnnotation{annotationAt(f.annotation, 4, 6)};
         },
         true,
         {"annotations"}},
        {"update of an id that is not there",
         nullptr,
         [](auto&) { return Op::UpdateAnnotation{annotationAt(missing, 4, 6)}; },
         false,
         {}},
        {"update with the values it already has",
         nullptr,
         [](const EditorFixture& f) {
             // Sending back the stored annotation unchanged must return false, so an update
             // reports a change only when the value differs.
             for (const TimelineAnnotation& a : f.project.annotations)
                 if (a.id == f.annotation) return Op::UpdateAnnotation{a};
             // Reached only if the fixture no longer holds its annotation. It also gives the
             // lambda a value on every path.
             return Op::UpdateAnnotation{};
         },
         false,
         {}},
        {"update with an infinite end",
         nullptr,
         [](const EditorFixture& f) {
             // A whole-annotation update refuses an infinite time, whereas setting a range accepts
             // one and counts it as 0. The range table further down holds that other half of the
             // rule.
             return Op::UpdateAnnotation{annotationAt(f.annotation, 4, inf)};
         },
         false,
         {}},
        {"delete the selected annotation",
         [](EditorFixture& f) { f.project.selectedAnnotationID = f.annotation; },
         [](const EditorFixture& f) { return Op::DeleteAnnotation{f.annotation}; },
         true,
         {"annotations", "selectedAnnotationID"}},
        {"delete of an id that is not there",
         nullptr,
         [](auto&) { return Op::DeleteAnnotation{missing}; },
         false,
         {}},
        {"duplicate",
         nullptr,
         [](const EditorFixture& f) { return Op::DuplicateAnnotation{f.annotation}; },
         true,
         {"annotations", "selectedAnnotationID"}},
        {"duplicate of an id that is not there",
         nullptr,
         [](auto&) { return Op::DuplicateAnnotation{missing}; },
         false,
         {}},
        {"select clears the other single selections",
         [](EditorFixture& f) {
             // Selecting returns false although fields change, so the flag cannot be read as
             // "nothing was touched". The transition selection is set here too but is absent from
             // the expected list, so the row fails if it is reported as changed.
             f.project.selectedClipID = f.screenClipA;
             f.project.selectedVisualAssetID = f.visualAsset;
             f.project.selectedClipTransitionID = fixtureID(200);
             f.project.selectedIDEEventSignature = "ide";
         },
         [](const EditorFixture& f) { return Op::SelectAnnotation{f.annotation}; },
         false,
         {"selectedClipID", "selectedAnnotationID", "selectedVisualAssetID",
          "selectedIDEEventSignature"}},
        {"select none clears only the annotation",
         [](EditorFixture& f) {
             // The clip selection is set so the row can show that selecting nothing leaves it
             // alone. Only selecting an actual id clears the other kinds.
             f.project.selectedAnnotationID = f.annotation;
             f.project.selectedClipID = f.screenClipA;
         },
         [](auto&) { return Op::SelectAnnotation{std::nullopt}; },
         false,
         {"selectedAnnotationID"}},
        {"set range",
         nullptr,
         [](const EditorFixture& f) {
             // Move takes both times from the caller. The fixture's 5 s annotation becomes 1 s
             // long here instead of keeping its old length.
             return Op::SetAnnotationRange{f.annotation, 1, 2, Mode::move};
         },
         true,
         {"annotations"}},
        {"set range of an id that is not there",
         nullptr,
         [](auto&) {
             return Op::SetAnnotationRange{missing, 1, 2, Mode::move};
         },
         false,
         {}},
    });
}

TEST(ReduceOverlaysAndPrivacy, PresetCasesReportAndTouchOnlyTheirFields) {
    TimelineAnnotationPreset broken = titlePreset(fixtureID(102), 3);
    // std::get throws if the variant holds another kind, so this relies on titlePreset producing a
    // title card. The bad number sits inside the style, which shows that the check reaches nested
    // values and not just the preset's dates.
    std::get<TimelineTitleCardPresetStyle>(broken.kind.value).fontSize = nan;
    runOverlayCaseRows({
        {"add",
         nullptr,
         [](auto&) { return Op::AddAnnotationPreset{calloutPreset(calloutPresetID, 1)}; },
         true,
         {"annotationPresets"}},
        {"add with a number that is not finite",
         nullptr,
         [&](auto&) { return Op::AddAnnotationPreset{broken}; },
         false,
         {}},
        {"update",
         nullptr,
         [](auto&) { return Op::UpdateAnnotationPreset{titlePreset(titlePresetID, 11)}; },
         true,
         {"annotationPresets"}},
        {"update of a preset the project does not hold",
         nullptr,
         [](auto&) { return Op::UpdateAnnotationPreset{titlePreset(missing, 11)}; },
         false,
         {}},
        {"delete the default preset",
         nullptr,
         [](auto&) { return Op::DeleteAnnotationPreset{titlePresetID}; },
         true,
         {"annotationPresets", "annotationDefaultPresets"}},
        {"delete of an id that is not there",
         nullptr,
         [](auto&) { return Op::DeleteAnnotationPreset{missing}; },
         false,
         {}},
        {"set default",
         [](EditorFixture& f) { f.project.annotationDefaultPresets = {}; },
         [](auto&) {
             // The defaults are emptied first because the shared setup already puts this preset in
             // the title-card slot, and setting it again would leave the field unchanged.
             return Op::SetDefaultAnnotationPreset{Category::titleCard, titlePresetID};
         },
         true,
         {"annotationDefaultPresets"}},
        {"set default of another category",
         nullptr,
         [](auto&) {
             // The preset exists but is a title card, so the refusal comes from the category
             // mismatch and not from a failed lookup.
             return Op::SetDefaultAnnotationPreset{Category::lowerThird, titlePresetID};
         },
         false,
         {}},
        {"clear default",
         nullptr,
         [](auto&) {
             // No preset id means "empty this slot". The preset itself stays in the project, since
             // only the defaults field is expected to change.
             return Op::SetDefaultAnnotationPreset{Category::titleCard, std::nullopt};
         },
         true,
         {"annotationDefaultPresets"}},
        {"apply",
         nullptr,
         [](const EditorFixture& f) {
             return Op::ApplyAnnotationPreset{f.annotation, titlePresetID};
         },
         true,
         {"annotations"}},
        {"apply a preset of another kind",
         [](EditorFixture& f) {
             // The callout preset is added to the project so that it can be found. The edit then
             // fails because its kind does not match the title-card annotation.
             f.project.annotationPresets.push_back(calloutPreset(calloutPresetID, 1));
         },
         [](const EditorFixture& f) {
             return Op::ApplyAnnotationPreset{f.annotation, calloutPresetID};
         },
         false,
         {}},
        {"apply a preset that is nowhere",
         nullptr,
         [](const EditorFixture& f) {
             return Op::ApplyAnnotationPreset{f.annotation, missing};
         },
         false,
         {}},
        {"apply to an annotation that is not there",
         nullptr,
         [](auto&) {
             // Here the preset is valid and only the target is absent, the reverse of the row
             // before it. Between them they cover a failed lookup on each side.
             return Op::ApplyAnnotationPreset{missing, titlePresetID};
         },
         false,
         {}},
    });
}

TEST(ReduceOverlaysAndPrivacy, VisualAssetCasesReportAndTouchOnlyTheirFields) {
    TimelineVisualAssetLibraryItem item;
    item.id = fixtureID(110);
    item.originalFilename = "chart.png";
    item.relativePath = "assets/chart.png";
    item.importedAt = Date{100};
    TimelineVisualAssetLibraryItem undated = item;
    // Library items are sorted by import date, and NaN has no place in an ordering, so an item
    // with such a date is refused and the library stays as it was.
    undated.importedAt = Date{nan};
    TimelineVisualAsset offCanvas = assetAt(fixtureID(111), 1, 2);
    // Only the width is spoiled; the times are valid. The refusal therefore has to come from
    // checking the frame.
    offCanvas.frame.width = inf;
    runOverlayCaseRows({
        {"add library item",
         nullptr,
         [&](auto&) { return Op::AddVisualAssetLibraryItem{item}; },
         true,
         {"visualAssetLibrary"}},
        {"add library item with a date that is not finite",
         nullptr,
         [&](auto&) { return Op::AddVisualAssetLibraryItem{undated}; },
         false,
         {}},
        {"delete a library item takes its placements and their selection",
         [](EditorFixture& f) { f.project.selectedVisualAssetID = f.visualAsset; },
         [](const EditorFixture& f) {
             // The fixture's placed image uses this library item and is selected by the setup, so
             // one edit has to change three fields: the library, the placements and the selection.
             return Op::DeleteVisualAssetLibraryItem{f.visualAssetLibraryItem};
         },
         true,
         {"visualAssetLibrary", "visualAssets", "selectedVisualAssetID"}},
        {"delete a library item that is not there",
         nullptr,
         [](auto&) { return Op::DeleteVisualAssetLibraryItem{missing}; },
         false,
         {}},
        {"add",
         [](EditorFixture& f) { f.project.selectedAnnotationID = f.annotation; },
         [](auto&) { return Op::AddVisualAsset{assetAt(fixtureID(111), 1, 2)}; },
         true,
         {"visualAssets", "selectedAnnotationID", "selectedVisualAssetID"}},
        {"add reveals the overlays lane",
         [](EditorFixture& f) { hideTrack(f.project, TimelineTrackKind::overlays); },
         [](auto&) { return Op::AddVisualAsset{assetAt(fixtureID(111), 1, 2)}; },
         true,
         {"tracks", "visualAssets", "selectedVisualAssetID"}},
        {"add with a frame that is not finite",
         nullptr,
         [&](auto&) { return Op::AddVisualAsset{offCanvas}; },
         false,
         {}},
        {"update",
         nullptr,
         [](const EditorFixture& f) { return Op::UpdateVisualAsset{assetAt(f.visualAsset, 1, 3)}; },
         true,
         {"visualAssets"}},
        {"update of an id that is not there",
         nullptr,
         [](auto&) { return Op::UpdateVisualAsset{assetAt(missing, 1, 3)}; },
         false,
         {}},
        {"delete",
         [](EditorFixture& f) { f.project.selectedVisualAssetID = f.visualAsset; },
         [](const EditorFixture& f) { return Op::DeleteVisualAsset{f.visualAsset}; },
         true,
         {"visualAssets", "selectedVisualAssetID"}},
        {"delete of an id that is not there",
         nullptr,
         [](auto&) { return Op::DeleteVisualAsset{missing}; },
         false,
         {}},
        {"duplicate",
         [](EditorFixture& f) { f.project.selectedAnnotationID = f.annotation; },
         [](const EditorFixture& f) { return Op::DuplicateVisualAsset{f.visualAsset}; },
         true,
         {"visualAssets", "selectedAnnotationID", "selectedVisualAssetID"}},
        {"duplicate of an id that is not there",
         nullptr,
         [](auto&) { return Op::DuplicateVisualAsset{missing}; },
         false,
         {}},
        {"select",
         [](EditorFixture& f) { f.project.selectedAnnotationID = f.annotation; },
         [](const EditorFixture& f) { return Op::SelectVisualAsset{f.visualAsset}; },
         false,
         {"selectedAnnotationID", "selectedVisualAssetID"}},
        {"set range",
         nullptr,
         [](const EditorFixture& f) {
             // Trim end keeps the given start as well as the given end, so the placement goes from
             // 11 to 15 to 2 to 5. Its old start is not kept.
             return Op::SetVisualAssetRange{f.visualAsset, 2, 5, Mode::trimEnd};
         },
         true,
         {"visualAssets"}},
        {"set range of an id that is not there",
         nullptr,
         [](auto&) {
             return Op::SetVisualAssetRange{missing, 2, 5, Mode::trimEnd};
         },
         false,
         {}},
    });
}

// ---- The overlay range rule -------------------------------------------------------------------

TEST(ReduceOverlaysAndPrivacy, AnimationsWithNumbersThatAreNotFiniteAreRefusedAndNormalised) {
    using Animation = TimelineAnnotationAnimation;
    // The pointer to member lets one loop test every listed number, and exit picks which of the
    // two animations receives it. A new animation number needs only another row.
    struct Row {
        const char* name;
        bool exit;
        double Animation::*member;
        double value;
    };
    // Duration is tried on both the entrance and the exit, while the other numbers are tried on
    // one side each. NaN and both infinities appear, so a check that caught only NaN would fail.
    const Row rows[] = {
        {"entrance duration", false, &Animation::duration, nan},
        {"exit duration", true, &Animation::duration, inf},
        {"first Bezier point", false, &Animation::bezierX1, nan},
        {"first Bezier height", true, &Animation::bezierY1, -inf},
        {"second Bezier point", false, &Animation::bezierX2, inf},
        {"second Bezier height", true, &Animation::bezierY2, nan},
        {"slide offset", false, &Animation::slideOffset, nan},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The generic parameter works because annotations and placed images both have
        // entranceAnimation and exitAnimation. One helper then spoils either kind in the same way.
        auto spoil = [&](auto& item) {
            Animation& animation = row.exit ? item.exitAnimation : item.entranceAnimation;
            animation.*row.member = row.value;
        };
        EditorFixture f = makeEditorFixture();
        // This must be copied before any edit is tried, so that the comparison shows a refused
        // edit left no partial change behind.
        const TimelineProject before = f.project;
        TimelineAnnotation annotation = annotationAt(fixtureID(120), 1, 2);
        spoil(annotation);
        // Using the id of an annotation that exists rules out a missing target as the reason for
        // the refusal. The span also differs from the stored one, so "no change" cannot explain it
        // either.
        TimelineAnnotation update = annotationAt(f.annotation, 1, 2);
        spoil(update);
        TimelineVisualAsset asset = assetAt(fixtureID(121), 1, 2);
        spoil(asset);
        EXPECT_FALSE(reduceEdit(f.project, Op::AddAnnotation{annotation}));
        EXPECT_FALSE(reduceEdit(f.project, Op::UpdateAnnotation{update}));
        EXPECT_FALSE(reduceEdit(f.project, Op::AddVisualAsset{asset}));
        EXPECT_TRUE(f.project == before);

        // One that is already in a project is saved with a fresh animation's number there.
        f.project.annotations.insertByTime(annotation);
        // Written straight into the project because the edits above refuse these items. It stands
        // for a project that already contains bad numbers.
        f.project.visualAssets.push_back(asset);
        const TimelineProject normal = f.project.normalized(nullptr);
        static const Animation fresh{};
        // The loops below check nothing if normalising drops an item or changes its id. Counting
        // the checks turns that silent pass into a failure.
        int checked = 0;
        auto expectFresh = [&](const auto& item) {
            const Animation& animation = row.exit ? item.exitAnimation : item.entranceAnimation;
            // Only the spoiled number is compared, against that of a default-built animation. The
            // expected value follows the type's defaults and does not have to be repeated here.
            EXPECT_EQ(animation.*row.member, fresh.*row.member);
            ++checked;
        };
        for (const TimelineAnnotation& a : normal.annotations)
            if (a.id == annotation.id) expectFresh(a);
        for (const TimelineVisualAsset& v : normal.visualAssets)
            if (v.id == asset.id) expectFresh(v);
        // One annotation and one placed image are expected, which makes two.
        EXPECT_EQ(checked, 2);
    }
}

TEST(ReduceOverlaysAndPrivacy, OverlayRangeRuleByMode) {
    // Each row gives the requested times and the times that must be stored. The same table is
    // applied to an annotation and to a placed image, so the two cannot drift apart in their range
    // rule.
    struct Row {
        const char* name;
        double start, end;
        Mode mode;
        double expectedStart, expectedEnd;
    };
    // A 10 s project.
    const Row rows[] = {
        {"move keeps the span", 2, 5, Mode::move, 2, 5},
        {"times in either order", 5, 2, Mode::move, 2, 5},
        {"a short move becomes 0.1 s", 3, 3.05, Mode::move, 3, 3.1},
        {"a move at the end is pushed back inside", 9.95, 10, Mode::move, 9.9, 10},
        {"a move past the end is clamped first", 8, 14, Mode::move, 8, 10},
        {"a start that is not a number counts as 0", nan, 2, Mode::move, 0, 2},
        {"an infinite end counts as 0", 3, inf, Mode::move, 0, 3},
        {"trim start keeps the end", 1, 6, Mode::trimStart, 1, 6},
        {"trim start stops at 0 and keeps 0.1 s", 0.05, 0.05, Mode::trimStart, 0, 0.1},
        {"trim start of an item ending at 0", 0, 0, Mode::trimStart, 0, 0.1},
        {"trim end keeps the start", 1, 6, Mode::trimEnd, 1, 6},
        {"trim end may pass the project end", 10, 10, Mode::trimEnd, 10, 10.1},
    };
    // A new fixture for each row keeps one row's stored times from affecting the next.
    for (const Row& row : rows) {
        EditorFixture f = makeEditorFixture();
        // The fixture's image at 11 to 15 now lies past the project end. That does no harm,
        // because the edit replaces both of its times.
        f.project.duration = 10;
        // For 9.95 to 10 the 0.05 s span grows to 0.1 s and must still fit, giving 9.9 to 10. For
        // 8 to 14 the end is cut to 10 and the start stays at 8; the item is not slid back to keep
        // its 6 s.
        ASSERT_TRUE(reduceEdit(f.project,
                               Op::SetAnnotationRange{f.annotation, row.start, row.end, row.mode}))
            << row.name;
        // For an end that is infinite, 3 to infinity is read as 3 and 0, and ordering the pair
        // gives 0 to 3. Trim end at 10 to 10 gives 10 to 10.1, since that mode is not held to the
        // project end.
        ASSERT_TRUE(reduceEdit(
            f.project, Op::SetVisualAssetRange{f.visualAsset, row.start, row.end, row.mode}))
            << row.name;
        // A tolerance is needed because sums such as 3 + 0.1 are not exact in floating point.
        EXPECT_NEAR(f.project.annotations[0].startTime, row.expectedStart, 1e-9) << row.name;
        EXPECT_NEAR(f.project.annotations[0].endTime, row.expectedEnd, 1e-9) << row.name;
        EXPECT_NEAR(f.project.visualAssets[0].startTime, row.expectedStart, 1e-9) << row.name;
        EXPECT_NEAR(f.project.visualAssets[0].endTime, row.expectedEnd, 1e-9) << row.name;
    }
}

TEST(ReduceOverlaysAndPrivacy, AShortProjectMovesAnOverlayToTheStart) {
    EditorFixture f = makeEditorFixture();
    // The project is shorter than the 0.1 s minimum, so both limits cannot hold. The minimum
    // length wins: the item starts at 0 and runs past the project end.
    f.project.duration = 0.05;
    ASSERT_TRUE(
        reduceEdit(f.project, Op::SetAnnotationRange{f.annotation, 0.01, 0.02, Mode::move}));
    EXPECT_EQ(spans(f.project.annotations), (Spans{{0, 0.1}}));
}

// ---- Annotations ------------------------------------------------------------------------------

TEST(ReduceOverlaysAndPrivacy, AnnotationsStayInStartOrderWithTiesInTheirOrder) {
    EditorFixture f = makeEditorFixture();  // annotation 4…9
    TimelineProject& p = f.project;
    // This starts at 4, the same time as the fixture's annotation, so it tests the tie: the
    // newcomer must go after the one already there.
    ASSERT_TRUE(reduceEdit(p, Op::AddAnnotation{annotationAt(fixtureID(120), 4, 5)}));
    ASSERT_TRUE(reduceEdit(p, Op::AddAnnotation{annotationAt(fixtureID(121), 1, 2)}));
    EXPECT_EQ(ids(p.annotations),
              (std::vector<Uuid>{fixtureID(121), f.annotation, fixtureID(120)}));
    // Each add selects what it added, so the selection names the last one even though it was
    // sorted to the front.
    EXPECT_EQ(p.selectedAnnotationID, fixtureID(121));

    // Moving the earliest past the others re-sorts it.
    ASSERT_TRUE(reduceEdit(p, Op::SetAnnotationRange{fixtureID(121), 6, 7, Mode::move}));
    EXPECT_EQ(ids(p.annotations),
              (std::vector<Uuid>{f.annotation, fixtureID(120), fixtureID(121)}));
}

TEST(ReduceOverlaysAndPrivacy, AnnotationsSharingAnIdAreEditedFirstAndDeletedTogether) {
    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    // Adding does not reject an id already in use, so a project can hold two annotations with one
    // id and every later edit has to cope with that.
    ASSERT_TRUE(reduceEdit(p, Op::AddAnnotation{annotationAt(f.annotation, 12, 14)}));
    ASSERT_EQ(p.annotations.size(), 2u);

    ASSERT_TRUE(reduceEdit(p, Op::SetAnnotationRange{f.annotation, 0, 1, Mode::move}));
    // Only the earlier of the pair moved, from 4 to 9 to 0 to 1, while 12 to 14 is untouched.
    EXPECT_EQ(spans(p.annotations), (Spans{{0, 1}, {12, 14}}));

    // Deleting works on every match, unlike the range edit above, so one delete empties the list.
    ASSERT_TRUE(reduceEdit(p, Op::DeleteAnnotation{f.annotation}));
    EXPECT_TRUE(p.annotations.empty());
}

TEST(ReduceOverlaysAndPrivacy, EditingAGeneratedAnnotationMarksItUserEdited) {
    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    p.annotationPresets = {titlePreset(titlePresetID, 1)};
    TimelineAnnotation generated = annotationAt(fixtureID(120), 12, 14);
    generated.generationProvenance = TimelineAnnotationGenerationProvenance{1, "browser:1", false};
    // Appending by hand keeps start order, since 12 comes after the fixture's 4. The generated
    // annotation is therefore at index 1, which the loop relies on.
    p.annotations.push_back(generated);
    TimelineAnnotation moved = generated;
    moved.position.x = 0.4;

    // The edits run in turn on the same project, each starting from the result of the one before.
    // They all leave the start at 12, so the generated annotation stays at index 1.
    const std::vector<std::pair<const char*, Op>> edits = {
        {"update", Op::UpdateAnnotation{moved}},
        {"set range", Op::SetAnnotationRange{generated.id, 12, 13, Mode::trimEnd}},
        {"apply preset", Op::ApplyAnnotationPreset{generated.id, titlePresetID}},
    };
    for (const auto& [name, edit] : edits) {
        // The previous edit left the flag set, so without this reset the second and third edits
        // would pass even if they did not mark anything.
        p.annotations.update(1, [](auto& a) { a.generationProvenance->isUserEdited = false; });
        ASSERT_TRUE(reduceEdit(p, edit)) << name;
        ASSERT_EQ(p.annotations[1].id, generated.id) << name;
        // The "update" edit carries a value whose own flag is false, yet true is stored. The mark
        // comes from the edit itself and not from the caller's copy.
        EXPECT_TRUE(p.annotations[1].generationProvenance->isUserEdited) << name;
        // A hand-made annotation gets no provenance from an edit.
        ASSERT_TRUE(reduceEdit(p, Op::SetAnnotationRange{f.annotation, 4, 9, Mode::move}));
        // The range edit just above sets 4 to 9, which the annotation already had, and still
        // returns true. A range edit does not report "no change" the way a whole-annotation update
        // does.
        EXPECT_FALSE(p.annotations[0].generationProvenance) << name;
    }
}

TEST(ReduceOverlaysAndPrivacy, DuplicateAnnotationFollowsItsSourceInTime) {
    struct Row {
        const char* name;
        double start, end;
        double copyStart, copyEnd;
    };
    // The copy starts at the source's end and has its length, cut at the project's 20 s: 4 to 9
    // gives 9 to 14, and 12 to 18 would give 18 to 24 but stops at 20. The reversed 9 to 4 counts
    // as length 0, so its copy is 4 to 4.
    const Row rows[] = {
        {"after its source", 4, 9, 9, 14},
        {"cut at the project end", 12, 18, 18, 20},
        {"zero length at the project end", 15, 20, 20, 20},
        {"a reversed source gives a zero-length copy", 9, 4, 4, 4},
    };
    for (const Row& row : rows) {
        EditorFixture f = makeEditorFixture();
        // Writing directly into the project allows a reversed span, which a range edit would have
        // put in order.
        f.project.annotations.update(0, [&](TimelineAnnotation& source) {
            source.startTime = row.start;
            source.endTime = row.end;
            source.zOrder = 3;
            source.position = {0.2, 0.3, TimelineAnnotationAnchor::bottom};
            source.generationProvenance = TimelineAnnotationGenerationProvenance{1, "key", false};
        });
        // Held by value because duplicating inserts into the same list, where a reference might no
        // longer point at the source.
        const TimelineAnnotation source = f.project.annotations[0];
        f.project.selectedVisualAssetID = f.visualAsset;
        const TimelineAnnotation sourceCopy = source;

        ASSERT_TRUE(reduceEdit(f.project, Op::DuplicateAnnotation{f.annotation})) << row.name;
        ASSERT_EQ(f.project.annotations.size(), 2u) << row.name;
        // The lane stays in start order, so a copy of a reversed source goes first.
        const bool copyFirst = f.project.annotations[0].id != f.annotation;
        const TimelineAnnotation& copy = f.project.annotations[copyFirst ? 0 : 1];
        // A copy goes first only when it starts before its source. Of the four rows that is just
        // the reversed one, where 4 is less than 9.
        EXPECT_EQ(copyFirst, row.copyStart < row.start) << row.name;
        EXPECT_NE(copy.id, f.annotation) << row.name;
        EXPECT_EQ(copy.startTime, row.copyStart) << row.name;
        EXPECT_EQ(copy.endTime, row.copyEnd) << row.name;
        EXPECT_EQ(copy.kind, sourceCopy.kind) << row.name;
        EXPECT_EQ(copy.position, sourceCopy.position) << row.name;
        EXPECT_EQ(copy.zOrder, 3) << row.name;
        // The source was given provenance above, so this shows that the copy drops it and counts
        // as hand-made, while style, position and zOrder carry over.
        EXPECT_FALSE(copy.generationProvenance) << row.name;
        EXPECT_EQ(f.project.annotations[copyFirst ? 1 : 0], sourceCopy) << row.name;
        EXPECT_EQ(f.project.selectedAnnotationID, copy.id) << row.name;
        // Duplicating an annotation selects the copy but leaves an image selection in place.
        // Adding an annotation clears it, so the two edits must not be merged carelessly.
        EXPECT_EQ(f.project.selectedVisualAssetID, f.visualAsset) << row.name;
    }
}

TEST(ReduceOverlaysAndPrivacy, SelectAnnotationStoresAnIdThatNamesNothing) {
    EditorFixture f = makeEditorFixture();
    // The zoom selection gives the edit something to clear. It is cleared even though the
    // annotation id matches nothing, so selecting does not look the id up first.
    f.project.selectedZoomSegmentID = f.zoomSegmentA;
    EXPECT_FALSE(reduceEdit(f.project, Op::SelectAnnotation{missing}));
    EXPECT_EQ(f.project.selectedAnnotationID, missing);
    EXPECT_FALSE(f.project.selectedZoomSegmentID);
}

// ---- Presets ----------------------------------------------------------------------------------

TEST(ReduceOverlaysAndPrivacy, ProjectPresetsAreProjectScopedAndNewestFirst) {
    TimelineProject p;
    TimelineAnnotationPreset fromLibrary = titlePreset(fixtureID(1), 5);
    fromLibrary.scope = TimelineAnnotationPresetScope::library;
    ASSERT_TRUE(reduceEdit(p, Op::AddAnnotationPreset{fromLibrary}));
    ASSERT_TRUE(reduceEdit(p, Op::AddAnnotationPreset{titlePreset(fixtureID(2), 5)}));
    ASSERT_TRUE(reduceEdit(p, Op::AddAnnotationPreset{titlePreset(fixtureID(3), 9)}));
    ASSERT_TRUE(reduceEdit(p, Op::AddAnnotationPreset{titlePreset(fixtureID(4), 1)}));
    // Dates of 5, 5, 9 and 1 were added for ids 1 to 4. Newest first puts 3 at the front and 4 at
    // the end, and the tied 1 and 2 keep the order in which they were added.
    EXPECT_EQ(ids(p.annotationPresets),
              (std::vector<Uuid>{fixtureID(3), fixtureID(1), fixtureID(2), fixtureID(4)}));
    // Index 1 is the preset that came in with library scope, so the add rewrote its scope.
    EXPECT_EQ(p.annotationPresets[1].scope, TimelineAnnotationPresetScope::project);

    // An update takes the caller's date and is re-sorted by it; the scope stays project.
    TimelineAnnotationPreset renamed = fromLibrary;
    renamed.name = "Renamed";
    renamed.updatedAt = Date{20};
    // The copy being sent still has library scope, because it was made from the caller's original
    // and not from the stored preset.
    ASSERT_TRUE(reduceEdit(p, Op::UpdateAnnotationPreset{renamed}));
    EXPECT_EQ(p.annotationPresets[0].id, fixtureID(1));
    EXPECT_EQ(p.annotationPresets[0].name, "Renamed");
    EXPECT_EQ(p.annotationPresets[0].scope, TimelineAnnotationPresetScope::project);

    // A list that came out of order is put in order by the next add.
    p.annotationPresets = {titlePreset(fixtureID(5), 1), titlePreset(fixtureID(6), 9)};
    ASSERT_TRUE(reduceEdit(p, Op::AddAnnotationPreset{titlePreset(fixtureID(7), 5)}));
    EXPECT_EQ(ids(p.annotationPresets),
              (std::vector<Uuid>{fixtureID(6), fixtureID(7), fixtureID(5)}));
}

TEST(ReduceOverlaysAndPrivacy, APresetThatChangesKindLeavesItsOldDefaultSlot) {
    TimelineProject p;
    p.annotationPresets = {titlePreset(titlePresetID, 1)};
    p.annotationDefaultPresets.titleCardPresetID = titlePresetID;
    // This id names no preset in the list. It marks the callout slot, so the test can see whether
    // the kind change overwrites it.
    p.annotationDefaultPresets.calloutPresetID = calloutPresetID;

    // Same id, new kind: the title-card slot would now point at a callout, so it is emptied. The
    // preset does not take over the callout slot until it is set there explicitly.
    ASSERT_TRUE(reduceEdit(p, Op::UpdateAnnotationPreset{calloutPreset(titlePresetID, 2)}));
    EXPECT_FALSE(p.annotationDefaultPresets.titleCardPresetID);
    EXPECT_EQ(p.annotationDefaultPresets.calloutPresetID, calloutPresetID);
    EXPECT_TRUE(reduceEdit(p, Op::SetDefaultAnnotationPreset{Category::callout, titlePresetID}));
    EXPECT_EQ(p.annotationDefaultPresets.calloutPresetID, titlePresetID);
}

TEST(ReduceOverlaysAndPrivacy, LibraryPresetsApplyButNeverBecomeDefaults) {
    TimelineEditorStore store(TimelineProject{});
    TimelineAnnotationPreset libraryTitle = titlePreset(titlePresetID, 1);
    libraryTitle.scope = TimelineAnnotationPresetScope::library;
    // Three sizes tell the sources apart: 99 for the library preset that shares an id with a
    // project preset, 55 for the one found only in the library, and 72 for the project's own.
    std::get<TimelineTitleCardPresetStyle>(libraryTitle.kind.value).fontSize = 99;
    TimelineAnnotationPreset libraryOnly = titlePreset(fixtureID(102), 1);
    libraryOnly.scope = TimelineAnnotationPresetScope::library;
    std::get<TimelineTitleCardPresetStyle>(libraryOnly.kind.value).fontSize = 55;
    store.setAnnotationPresetLibrary({libraryTitle, libraryOnly});

    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    // A lambda is used so that each call reads the annotation as it is then, after the latest
    // edit. It throws if the annotation stops being a title card.
    auto fontSize = [&] { return std::get<TitleCardStyle>(p.annotations[0].kind.value).fontSize; };

    // Without a store the library is out of reach.
    EXPECT_FALSE(reduceEdit(p, Op::ApplyAnnotationPreset{f.annotation, fixtureID(102)}));
    // The same edit was refused one line earlier, and passing the store is the only difference.
    // The library is therefore reached through the store and not through the project.
    EXPECT_TRUE(reduceEdit(p, Op::ApplyAnnotationPreset{f.annotation, fixtureID(102)}, &store));
    EXPECT_EQ(fontSize(), 55);
    EXPECT_FALSE(
        reduceEdit(p, Op::SetDefaultAnnotationPreset{Category::titleCard, fixtureID(102)}, &store));
    // The store was passed and the kind matches, so the refusal rests on the preset not being in
    // the project itself.
    EXPECT_FALSE(p.annotationDefaultPresets.titleCardPresetID);

    // A project preset wins over a library preset with the same id.
    p.annotationPresets = {titlePreset(titlePresetID, 1)};
    EXPECT_TRUE(reduceEdit(p, Op::ApplyAnnotationPreset{f.annotation, titlePresetID}, &store));
    EXPECT_EQ(fontSize(), 72);
}

TEST(ReduceOverlaysAndPrivacy, ApplyingAPresetKeepsContentAndPlacement) {
    TimelineProject p;
    p.duration = 20;
    TimelineAnnotation snippet = annotationAt(fixtureID(1), 2, 4);
    // The code text belongs to the annotation and has no counterpart set in the preset below,
    // while the font size does. This separates what is kept from what is replaced.
    snippet.kind.value = CodeSnippetStyle{.code = "let x = 1", .fontSize = 12};
    snippet.position = {0.4, 0.6, TimelineAnnotationAnchor::center};
    snippet.zOrder = 7;
    TimelineAnnotation spotlight = annotationAt(fixtureID(2), 3, 5);
    spotlight.kind.value =
        SpotlightStyle{.shape = TimelineSpotlightShape::roundedRect, .width = 0.2};
    p.annotations = {snippet, spotlight};

    TimelineAnnotationPreset snippetPreset = titlePreset(fixtureID(10), 1);
    snippetPreset.kind.value = TimelineCodeSnippetPresetStyle{.fontFamily = "Mono", .fontSize = 20};
    TimelineAnnotationPreset spotlightPreset = titlePreset(fixtureID(11), 1);
    spotlightPreset.kind.value =
        TimelineSpotlightPresetStyle{.shape = TimelineSpotlightShape::ellipse,
                                     .dimOpacity = 0.6,
                                     .width = 0.5,
                                     .height = 0.3,
                                     .feather = 0.1,
                                     .strokeEnabled = true,
                                     .strokeWidth = 2};
    p.annotationPresets = {snippetPreset, spotlightPreset};
    // Compared at the end to show that applying presets reads the list without changing it.
    const std::vector<TimelineAnnotationPreset> presetsBefore = p.annotationPresets;

    ASSERT_TRUE(reduceEdit(p, Op::ApplyAnnotationPreset{fixtureID(1), fixtureID(10)}));
    // This reference points into the project's list, so it is read before the next edit is made.
    const auto& code = std::get<CodeSnippetStyle>(p.annotations[0].kind.value);
    EXPECT_EQ(code.code, "let x = 1");
    EXPECT_EQ(code.fontFamily, "Mono");
    EXPECT_EQ(code.fontSize, 20);
    EXPECT_EQ(p.annotations[0].position, snippet.position);
    EXPECT_EQ(p.annotations[0].zOrder, 7);
    EXPECT_EQ(spans(p.annotations), (Spans{{2, 4}, {3, 5}}));

    ASSERT_TRUE(reduceEdit(p, Op::ApplyAnnotationPreset{fixtureID(2), fixtureID(11)}));
    // For a spotlight the shape and size come from the preset, so the width goes from 0.2 to 0.5.
    // The placement that is kept is the annotation's position, not the size of the lit area.
    const auto& light = std::get<SpotlightStyle>(p.annotations[1].kind.value);
    EXPECT_EQ(light.shape, TimelineSpotlightShape::ellipse);
    EXPECT_EQ(light.width, 0.5);
    EXPECT_EQ(light.height, 0.3);
    EXPECT_EQ(light.feather, 0.1);
    EXPECT_EQ(light.dimOpacity, 0.6);
    EXPECT_TRUE(light.strokeEnabled);
    EXPECT_EQ(p.annotationPresets, presetsBefore);
}

// ---- Visual assets ----------------------------------------------------------------------------

TEST(ReduceOverlaysAndPrivacy, DuplicateVisualAssetOffsetsItsFrameInsideTheOutput) {
    struct Row {
        const char* name;
        TimelineNormalizedRect frame;
        double x, y;
    };
    // Each origin moves by 0.02 and is then held between 0 and 1 minus the size. With x 0.9 and
    // width 0.2, 0.92 is held at 0.8. With width 1.2 the upper limit would be -0.2, so 0 wins.
    const Row rows[] = {
        {"moves by 0.02", {0.5, 0.1, 0.3, 0.3}, 0.52, 0.12},
        {"held inside on the right", {0.9, 0.1, 0.2, 0.2}, 0.8, 0.12},
        {"held inside at the bottom", {0.1, 0.75, 0.2, 0.25}, 0.12, 0.75},
        {"wider than the output starts at 0", {0.3, 0.1, 1.2, 0.2}, 0, 0.12},
        {"pulled in from the left", {-0.5, 0.1, 0.2, 0.2}, 0, 0.12},
    };
    for (const Row& row : rows) {
        EditorFixture f = makeEditorFixture();
        // The frame is set in place because some rows lie partly outside the output. The range and
        // frame rules of other edits play no part here.
        f.project.visualAssets.update(0, [&](TimelineVisualAsset& asset) {
            asset.frame = row.frame;
            asset.zOrder = 4;
        });
        f.project.selectedAnnotationID = f.annotation;
        ASSERT_TRUE(reduceEdit(f.project, Op::DuplicateVisualAsset{f.visualAsset})) << row.name;
        ASSERT_EQ(f.project.visualAssets.size(), 2u);
        const TimelineVisualAsset& copy = f.project.visualAssets[1];
        // The tolerance covers rounding in sums such as 0.1 + 0.02. Width and height are compared
        // exactly, since they are copied and not computed.
        EXPECT_NEAR(copy.frame.x, row.x, 1e-12) << row.name;
        EXPECT_NEAR(copy.frame.y, row.y, 1e-12) << row.name;
        EXPECT_EQ(copy.frame.width, row.frame.width) << row.name;
        EXPECT_EQ(copy.frame.height, row.frame.height) << row.name;
        EXPECT_EQ(copy.assetID, f.visualAssetLibraryItem) << row.name;
        EXPECT_EQ(copy.zOrder, 4) << row.name;
        // The copy follows its source with the same 4 s length. Only the first span is the
        // original, so this also shows that the source kept its times.
        EXPECT_EQ(spans(f.project.visualAssets), (Spans{{11, 15}, {15, 19}})) << row.name;
        EXPECT_EQ(f.project.selectedVisualAssetID, copy.id) << row.name;
        // An image copy clears the annotation selection, while an annotation copy leaves an image
        // selection alone.
        EXPECT_FALSE(f.project.selectedAnnotationID) << row.name;
    }
}

TEST(ReduceOverlaysAndPrivacy, DeletingALibraryItemTakesEveryPlacementOfIt) {
    EditorFixture f = makeEditorFixture();
    TimelineProject& p = f.project;
    TimelineVisualAsset other = assetAt(fixtureID(112), 2, 3);
    // No library item with this id is added, so this placement refers to something the library
    // does not list. The last part of the test depends on that.
    other.assetID = fixtureID(113);
    // The fixture's own placement can be reused here because the new list is fully built before it
    // replaces the old one. Three of the four placements belong to the item about to be deleted.
    p.visualAssets = {assetAt(fixtureID(110), 1, 2), other, assetAt(fixtureID(111), 4, 6),
                      p.visualAssets[0]};

    // The selected placement belongs to the other item, so its selection must survive the first
    // delete and be cleared by the second.
    p.selectedVisualAssetID = fixtureID(112);
    ASSERT_TRUE(reduceEdit(p, Op::DeleteVisualAssetLibraryItem{f.visualAssetLibraryItem}));
    EXPECT_EQ(ids(p.visualAssets), (std::vector<Uuid>{fixtureID(112)}));
    EXPECT_TRUE(p.visualAssetLibrary.empty());
    EXPECT_EQ(p.selectedVisualAssetID, fixtureID(112));

    // Placements of an item the library no longer lists still go with its id.
    ASSERT_TRUE(reduceEdit(p, Op::DeleteVisualAssetLibraryItem{fixtureID(113)}));
    EXPECT_TRUE(p.visualAssets.empty());
    EXPECT_FALSE(p.selectedVisualAssetID);
}

TEST(ReduceOverlaysAndPrivacy, TheLibraryIsInImportOrderWithTiesInTheirOrder) {
    TimelineProject p;
    auto item = [](std::uint8_t n, double importedAt) {
        // Only the id and date are set, since those are what decide the order and identify the
        // result.
        TimelineVisualAssetLibraryItem i;
        i.id = fixtureID(n);
        i.importedAt = Date{importedAt};
        return i;
    };
    for (const auto& i : {item(1, 5), item(2, 5), item(3, 1), item(4, 5)})
        ASSERT_TRUE(reduceEdit(p, Op::AddVisualAssetLibraryItem{i}));
    // Dates of 5, 5, 1 and 5 put item 3 first. The three that tie stay as 1, 2, 4, so an item with
    // an equal date goes after those already there.
    EXPECT_EQ(ids(p.visualAssetLibrary),
              (std::vector<Uuid>{fixtureID(3), fixtureID(1), fixtureID(2), fixtureID(4)}));
}

TEST(ReduceOverlaysAndPrivacy, PlacedAssetsSharingAnIdAreEditedFirstAndDeletedTogether) {
    EditorFixture f = makeEditorFixture();  // asset 11…15
    TimelineProject& p = f.project;
    ASSERT_TRUE(reduceEdit(p, Op::AddVisualAsset{assetAt(f.visualAsset, 16, 18)}));
    // The first match, at 11 to 15, is the one replaced. It now starts at 17 and is listed after
    // the untouched 16 to 18; had the second been edited, 11 to 15 would still be present.
    ASSERT_TRUE(reduceEdit(p, Op::UpdateVisualAsset{assetAt(f.visualAsset, 17, 19)}));
    EXPECT_EQ(spans(p.visualAssets), (Spans{{16, 18}, {17, 19}}));
    // One delete removes both placements that share the id, as it does for annotations.
    ASSERT_TRUE(reduceEdit(p, Op::DeleteVisualAsset{f.visualAsset}));
    EXPECT_TRUE(p.visualAssets.empty());
    // The library item stays.
    EXPECT_EQ(p.visualAssetLibrary.size(), 1u);
}

}  // namespace
}  // namespace vexelo
