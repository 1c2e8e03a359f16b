// The compile loop: operations in order against the working project, at least one edit each,
// nothing returned from a plan that fails; and preview and application on a store.

#include <functional>

#include "EditPlanTesting.h"
#include "EditorFixtures.h"
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Agent/EditPlans/EditPlanScratchStore.h"
#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace compilation_tests {

using test::invalidRequestMessage;
using test::planOfOperations;
using test::planOperation;
using Type = VexelEditPlanOperationType;

// The rule of at least one edit holds for each operation, not for the plan, so a plan without
// operations compiles without an error.
TEST(EditPlanCompile, AnEmptyPlanCompilesToNothing) {
    const EditPlanCompileResult result =
        compileEditPlanOperations(planOfOperations({}), fixtures::makeEditorFixture().project);
    EXPECT_TRUE(result.edits.empty());
    EXPECT_TRUE(result.descriptions.empty());
    EXPECT_TRUE(result.warnings.empty());
}

TEST(EditPlanCompile, EachOperationSeesTheEarlierOnes) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // The fixture project is 20 seconds long, so a playhead at 9 would stand if the second
    // operation were read against the original. It becomes 5 only because the new length is
    // already in the working project.
    const EditPlanCompileResult result = compileEditPlanOperations(
        planOfOperations({planOperation(Type::setProjectLength, R"({"duration":5})"),
                          planOperation(Type::setPlayhead, R"({"time":9})")}),
        f.project);
    // Each of the two operations makes a single edit here, so index 1 is the edit of the second
    // one. It holds the clamped value, not the 9 that was asked for.
    EXPECT_EQ(test::editAs<TimelineEditOperation::SetPlayhead>(result, 1).value, 5);
    EXPECT_EQ(result.descriptions,
              (std::vector<std::string>{"Set project length to 5.00s", "Set playhead to 5.00s"}));

    // Deleted by the first operation, the clip is no longer found by the second.
    const std::string clip = f.screenClipB.uuidString();
    // The compile loop throws the bare reason. The position of the operation and the words
    // "Nothing was applied" are present in the messages of previewEditPlan and applyEditPlan,
    // tested at the end.
    EXPECT_EQ(
        invalidRequestMessage([&] {
            compileEditPlanOperations(
                planOfOperations(
                    {planOperation(Type::deleteClip, R"({"clipID":")" + clip + R"("})"),
                     planOperation(Type::updateClip, R"({"clipID":")" + clip + R"(","end":19})")}),
                f.project);
        }),
        "Clip '" + clip + "' was not found.");
}

TEST(EditPlanCompile, AnOperationWithoutEditsFailsTheWholePlan) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // Built in memory, not validated: a mode that is not clear, alone, changes nothing.
    EXPECT_EQ(
        invalidRequestMessage([&] {
            // The two operations ahead of the failing one are valid and would have produced edits.
            // The exception takes the place of the whole result, so the caller never receives a
            // partial list.
            compileEditPlanOperations(
                planOfOperations({planOperation(Type::setPlayhead, R"({"time":1})"),
                                  planOperation(Type::setMasterVolume, R"({"volume":0.5})"),
                                  planOperation(Type::setBackgroundMusic, R"({"mode":"keep"})")}),
                f.project);
        }),
        "setBackgroundMusic needs style, track, clear, or volume.");
    // The second setPlayhead carries no parameters at all, so the failure comes from reading its
    // time, not from an operation that ends up without edits.
    EXPECT_EQ(invalidRequestMessage([&] {
                  compileEditPlanOperations(
                      planOfOperations({planOperation(Type::setPlayhead, R"({"time":1})"),
                                        planOperation(Type::setPlayhead)}),
                      f.project);
              }),
              "Missing valid time parameter 'time'.");
}

// The compile loop applies every edit to one scratch store for the whole plan; a store made
// fresh for each edit gives the same project.
TEST(EditPlanScratchStores, OneStorePerPlanGivesWhatAStorePerEditGives) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // The operations lean on one another: the split acts on the lengthened project, the ripple
    // delete on the split clips, and the trim range on what remains. State lost between edits
    // would therefore show in the final project.
    const VexelEditPlan plan = planOfOperations(
        {planOperation(Type::setProjectLength, R"({"duration":24})"),
         planOperation(Type::splitAllClips, R"({"time":4})"),
         planOperation(Type::deleteClip,
                       R"({"clipID":")" + f.screenClipA.uuidString() + R"(","mode":"ripple"})"),
         planOperation(Type::setAudio, R"({"targetLUFS":-14,"trackID":"microphone"})"),
         planOperation(Type::applyAutoEditSuggestion,
                       R"({"suggestionID":")" + f.speedUpSuggestion.uuidString() + R"("})"),
         planOperation(Type::setTrimRange, R"({"start":1,"end":12})")});
    TimelineProject oneStore;
    // The last argument receives the working project as the compile loop left it after the final
    // edit, which is one side of the comparison.
    const EditPlanCompileResult compiled =
        compileEditPlanOperations(plan, f.project, {}, &oneStore);
    TimelineProject perEdit = f.project;
    // The other side replays the compiled edits, handing on nothing but the project from one store
    // to the next. Anything a store keeps outside its project is lost at each step, so the results
    // agree only if no edit depends on it.
    for (const TimelineEditOperation& edit : compiled.edits) {
        TimelineEditorStore store(perEdit);
        store.apply(edit);
        perEdit = store.project();
    }
    // Only the ids the store draws for new pieces may differ.
    ASSERT_EQ(oneStore.trackClips.size(), perEdit.trackClips.size());
    // The id is copied across before comparing, so each pair of clips must agree in every other
    // field and in its position in the list.
    for (std::size_t i = 0; i < perEdit.trackClips.size(); ++i) {
        TimelineTrackClip a = oneStore.trackClips[i];
        a.id = perEdit.trackClips[i].id;
        EXPECT_TRUE(a == perEdit.trackClips[i]) << i;
    }
    // The clips have just been compared one by one. Zoom segments and the selection are taken over
    // as they are, which leaves the remaining fields for the last check.
    oneStore.trackClips = perEdit.trackClips;
    oneStore.zoomSegments = perEdit.zoomSegments;
    oneStore.selectedClipID = perEdit.selectedClipID;
    EXPECT_EQ(fixtures::changedFields(oneStore, perEdit), std::vector<std::string>{});
}

TEST(EditPlanScratchStores, HoldTheTargetsPresetLibrary) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineAnnotationPreset preset;
    preset.id = fixtures::fixtureID(90);
    preset.scope = TimelineAnnotationPresetScope::library;
    // The preset takes its kind from the annotation it will be applied to, so the two match. The
    // std::get below throws if that first annotation is not a title card.
    preset.kind = f.project.annotations.front().kind.presetKind();
    std::get<TimelineTitleCardPresetStyle>(preset.kind.value).fontSize = 99;
    const TimelineEditOperation apply = TimelineEditOperation::ApplyAnnotationPreset{
        .annotationID = f.annotation, .presetID = preset.id};
    // Each call builds its own scratch store from the untouched project, so the two results differ
    // only through the library passed in.
    auto fontSizeAfter = [&](const std::vector<TimelineAnnotationPreset>& library) {
        EditPlanScratchStore scratch(f.project, library);
        scratch.apply(apply);
        return std::get<TitleCardStyle>(scratch.project().annotations.front().kind.value).fontSize;
    };
    EXPECT_EQ(fontSizeAfter({preset}), 99);
    // Without the library the preset cannot be found, and the annotation keeps a size other than
    // 99. This shows that the 99 above came from the library and not from the project.
    EXPECT_NE(fontSizeAfter({}), 99);
}

// A store made for an edit smooths text replacements that came in unsmoothed; the next edit of
// the shared scratch store sees them smoothed too.
TEST(EditPlanScratchStores, CheckMusicChoicesAgainstTheTargetsCatalogue) {
    // The index links the track "drift" to the style "ambient". The second style, "lofi", is there
    // so that the expected one is not the only choice.
    auto catalog = std::make_shared<TimelineBackgroundMusicCatalogIndex>();
    catalog->styleIDs = {"lofi", "ambient"};
    catalog->trackStyleIDs = {{"drift", "ambient"}};
    const TimelineProject project = fixtures::makeEditorFixture().project;
    // The edit names a track and no style. The style has to be looked up in the catalogue, so a
    // scratch store without it could not work out the same selection.
    const TimelineEditOperation chooseTrack =
        TimelineEditOperation::SetBackgroundMusicTrack{.value = "drift"};
    EditPlanScratchStore withCatalogue(project, {}, catalog);
    withCatalogue.apply(chooseTrack);
    EXPECT_EQ(withCatalogue.project().backgroundMusicSelection.styleID, "ambient");

    // What the working project shows must be what the target will hold after the edit.
    TimelineEditorStoreEnvironment environment;
    environment.musicCatalog = catalog;
    // The target gets the same catalogue through its environment, and the same edit is applied to
    // both. A difference would mean that later operations of a plan are compiled against a
    // selection the target never holds.
    TimelineEditorStore target(project, std::move(environment));
    target.apply(chooseTrack);
    EXPECT_EQ(withCatalogue.project().backgroundMusicSelection,
              target.project().backgroundMusicSelection);
}

TEST(EditPlanScratchStores, SmoothInsertedTextReplacementsBeforeTheNextEdit) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineTextReplacementOverlay overlay = f.project.textReplacementOverlays.front();
    overlay.id = fixtures::fixtureID(91);
    // Clearing the version marks the overlay as not yet smoothed. With it left in place, the store
    // would have no reason to touch the samples.
    overlay.samplesSmoothingVersion.reset();
    std::vector<TimelineRedactionSample> jittery(overlay.samples.begin(), overlay.samples.end());
    // Even samples go to 0.1 and odd ones to 0.9, a zigzag that smoothing is bound to alter.
    for (std::size_t i = 0; i < jittery.size(); ++i) jittery[i].region.x = i % 2 ? 0.9 : 0.1;
    overlay.samples = jittery;
    EditPlanScratchStore scratch(f.project, {});
    scratch.apply(TimelineEditOperation::InsertTextReplacementOverlay{.value = overlay});
    const TimelineProject inserted = scratch.project();
    // Moving the playhead has nothing to do with the overlay. It is simply the next edit, the
    // point by which the inserted overlay must have been smoothed.
    scratch.apply(TimelineEditOperation::SetPlayhead{.value = 3});
    // A store built from the project as it stood after the insertion serves as the reference: the
    // shared scratch store must arrive at the same overlay.
    const TimelineEditorStore fresh(inserted);
    auto overlayIn = [&](const TimelineProject& p) {
        for (const TimelineTextReplacementOverlay& o : p.textReplacementOverlays)
            if (o.id == overlay.id) return o;
        // ADD_FAILURE records the failure and carries on, so the lambda still has to return
        // something. The original overlay is only a filler value, as the test has already failed
        // by then.
        ADD_FAILURE() << "the overlay is gone";
        return overlay;
    };
    EXPECT_FALSE(overlayIn(inserted).samplesSmoothingVersion);
    EXPECT_TRUE(overlayIn(scratch.project()) == overlayIn(fresh.project()));
    EXPECT_TRUE(overlayIn(scratch.project()).samplesSmoothingVersion);
}

// The revision and the selected clip are also in the project, but held separately they are
// compared with EXPECT_EQ, which prints both values. The comparison of whole projects only reports
// that they differ.
struct StoreState {
    std::int64_t revision;
    std::size_t undo;
    std::size_t redo;
    std::optional<Uuid> selectedClip;
    TimelineProject project;
};

// The project is copied into the state, so later edits to the store cannot alter the snapshot.
StoreState stateOf(const TimelineEditorStore& store) {
    return {store.project().revision, store.undoStack().size(), store.redoStack().size(),
            store.project().selectedClipID, store.project()};
}

void expectUnchanged(const TimelineEditorStore& store, const StoreState& before) {
    EXPECT_EQ(store.project().revision, before.revision);
    EXPECT_EQ(store.undoStack().size(), before.undo);
    EXPECT_EQ(store.redoStack().size(), before.redo);
    EXPECT_EQ(store.project().selectedClipID, before.selectedClip);
    EXPECT_TRUE(store.project() == before.project);
}

// The store is built from f.project, and members are initialised in the order they are declared,
// so f has to stay above store. SetUp runs after both and gives the store its history.
class EditPlanOnAStore : public ::testing::Test {
protected:
    void SetUp() override {
        // One undoable edit already made and saved, one more unsaved: a store with history.
        store.apply(TimelineEditOperation::SetMasterVolume{.value = 0.8});
        store.markSaved();
        store.apply(TimelineEditOperation::SelectClip{.value = f.micClip});
    }

    // Its redactions applied, so that answers warn only of what is under test.
    fixtures::EditorFixture f = [] {
        fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
        fixture.project.redactionSettings.isEnabled = true;
        return fixture;
    }();
    TimelineEditorStore store{f.project};

    // Two operations make three edits, because deleting a clip first selects it and then deletes
    // the selection. The tests below use this gap to tell edits, descriptions and undo steps
    // apart.
    VexelEditPlan threeEdits() const {
        return planOfOperations(
            {planOperation(Type::setMasterVolume, R"({"volume":0.25})"),
             planOperation(Type::deleteClip,
                           R"({"clipID":")" + f.screenClipB.uuidString() + R"("})")});
    }
};

TEST_F(EditPlanOnAStore, APreviewChangesNothingOnTheStore) {
    const StoreState before = stateOf(store);
    const VexelEditPlanPreview preview = previewEditPlan(threeEdits(), store, "W1", "window");
    expectUnchanged(store, before);
    EXPECT_TRUE(preview.dryRun);
    EXPECT_EQ(preview.targetID, "W1");
    // operationCount counts the compiled edits, while the list of descriptions has one line per
    // operation of the plan: 3 against 2 here.
    EXPECT_EQ(preview.operationCount, 3);
    EXPECT_EQ(preview.operations,
              (std::vector<std::string>{"Set master volume to 25%",
                                        "Delete clip " + f.screenClipB.uuidString()}));
    // SetUp selected a clip after marking the store saved, and the flag is still false: a
    // selection alone does not count as an unsaved change. The volume and the deletion do, so the
    // flag after the plan is true.
    EXPECT_FALSE(preview.before.hasUnsavedChanges);
    EXPECT_TRUE(preview.after.hasUnsavedChanges);
    EXPECT_EQ(preview.before.targetKind, "window");
}

TEST_F(EditPlanOnAStore, APlanFromJSONPreviewsAsARecordOfEightKeys) {
    // The trim range asks for an end of 30, beyond both the old length of 20 and the new one of
    // 12. An outPoint of 20 would mean that it had been clamped against the project before the
    // plan.
    const VexelEditPlan plan = decodeEditPlanJSONText(
        R"({"version":2,"operations":[{"type":"setProjectLength","duration":12},
            {"type":"setTrimRange","start":2,"end":30}]})");
    const VexelEditPlanPreview preview = previewEditPlan(plan, store, "W1", "window");
    EXPECT_EQ(preview.before.duration, 20);
    EXPECT_EQ(preview.after.duration, 12);
    EXPECT_EQ(preview.after.outPoint, 12) << "clamped against the length set before it";
    const std::string wire = wireJSONText(preview);
    // The text is compared from its start, so the order of the keys is fixed as well as their
    // values. The warnings are written as an empty list, which relies on the fixture having its
    // redactions enabled.
    EXPECT_TRUE(wire.starts_with(
        R"({"targetID":"W1","dryRun":true,"operationCount":2,"undoStepCount":2,"operations":["Set project length to 12.00s","Set trim range to 2.00s...12.00s"],"warnings":[],"before":{)"))
        << wire;
    EXPECT_TRUE(decodeJSONText<VexelEditPlanPreview>(wire) == preview);
    JSON missing = encodeJSON(preview);
    // An empty list of warnings and a missing one are different things to the decoder: the first
    // is read back, the second is refused.
    missing.erase("warnings");
    EXPECT_THROW(decodeJSON<VexelEditPlanPreview>(missing), DecodingError);
}

TEST_F(EditPlanOnAStore, AnEmptyPlanPreviewsWithTheFlagsItFound) {
    const VexelEditPlanPreview preview =
        previewEditPlan(planOfOperations({}), store, "W1", "session");
    EXPECT_EQ(preview.operationCount, 0);
    EXPECT_TRUE(preview.operations.empty());
    // The flag after the plan is not simply set to true for every preview. With no edits it
    // repeats what the store had before.
    EXPECT_EQ(preview.after.hasUnsavedChanges, preview.before.hasUnsavedChanges);
}

TEST_F(EditPlanOnAStore, ApplyingLeavesOneUndoStepPerEdit) {
    const std::size_t undoBefore = store.undoStack().size();
    const TimelineProject start = store.project();
    // With the last argument true, applyEditPlan only reports, as a preview does, and the undo
    // stack keeps its size. The same plan is then applied for real to the same store.
    const VexelEditPlanPreview dry = applyEditPlan(threeEdits(), store, "W1", "window", true);
    EXPECT_TRUE(dry.dryRun);
    EXPECT_EQ(store.undoStack().size(), undoBefore);

    const VexelEditPlanPreview applied = applyEditPlan(threeEdits(), store, "W1", "window", false);
    EXPECT_FALSE(applied.dryRun);
    EXPECT_EQ(applied.operationCount, 3);
    EXPECT_EQ(store.project().masterVolume, 0.25);
    EXPECT_EQ(store.project().trackClips.size(), f.project.trackClips.size() - 1);
    // setMasterVolume and deleteSelectedClip record; selecting the clip does not. The answer
    // says so, before and after applying: that many undos take the whole plan back.
    EXPECT_EQ(store.undoStack().size(), undoBefore + 2);
    EXPECT_EQ(dry.undoStepCount, 2);
    EXPECT_EQ(applied.undoStepCount, 2);
    EXPECT_TRUE(applied.after.hasUnsavedChanges);
    // The dry run left the store alone, so the real run starts from the same state and reports the
    // same "before".
    EXPECT_TRUE(applied.before == dry.before);
    // Undoing as many times as the answer says must bring back the volume of 0.8 from SetUp and
    // the deleted clip. One step too few would leave part of the plan in place.
    for (std::int64_t i = 0; i < applied.undoStepCount; ++i) store.undo();
    EXPECT_EQ(store.project().masterVolume, start.masterVolume);
    EXPECT_TRUE(store.project().trackClips == start.trackClips);
}

// The ranges of one lane, read for a comparison that leaves the ids the reducer draws aside.
using LaneSpans = std::vector<std::pair<double, double>>;

// The lane is a template argument, not a function parameter, so every instantiation is a plain
// function of one signature and can be stored in the table of rows below.
template <auto Member>
LaneSpans laneSpans(const TimelineProject& p) {
    LaneSpans spans;
    for (const auto& item : p.*Member) {
        // The item types name their times differently, and the branch is chosen at compile time by
        // the fields they have. An item with neither startTime nor end counts as a point: a start
        // of 9 gives the pair 9, 9.
        if constexpr (requires { item.startTime; })
            spans.emplace_back(item.startTime, item.endTime);
        else if constexpr (requires { item.end; })
            spans.emplace_back(item.start, item.end);
        else
            spans.emplace_back(item.start, item.start);
    }
    return spans;
}

// This compares whole items, ids included, where laneSpans reads only times. It suits checks on
// one store's own history, but not two stores that each drew their own ids.
template <auto Member>
bool sameLane(const TimelineProject& a, const TimelineProject& b) {
    return a.*Member == b.*Member;
}

TEST_F(EditPlanOnAStore, ALongPlanOfOneFamilyUndoesAndRedoesOneOperationAtATime) {
    // The parameters are held in a std::function because the row for placed images captures the
    // fixture to reach its asset id, which a function pointer cannot do. The other two functions
    // capture nothing.
    struct Row {
        const char* name;
        Type type;
        std::function<std::string(const std::string& t)> parameters;
        LaneSpans (*spans)(const TimelineProject&);
        bool (*same)(const TimelineProject&, const TimelineProject&);
    };
    // The times are spliced into the JSON as text. For "9" the cursor row gives a start of 9 and
    // an end of 9.6, simply by appending ".6", so the times below have to be whole numbers.
    const Row rows[] = {
        {"chapters", Type::addChapter,
         [](const std::string& t) { return R"({"time":)" + t + R"(,"title":"At )" + t + "\"}"; },
         laneSpans<&TimelineProject::chapters>, sameLane<&TimelineProject::chapters>},
        {"cursor visibility", Type::addCursorVisibilitySegment,
         [](const std::string& t) { return R"({"start":)" + t + R"(,"end":)" + t + ".6}"; },
         laneSpans<&TimelineProject::cursorVisibilitySegments>,
         sameLane<&TimelineProject::cursorVisibilitySegments>},
        {"3D punches", Type::addPunch3DSegment,
         [](const std::string& t) { return R"({"time":)" + t + "}"; },
         laneSpans<&TimelineProject::punch3DSegments>, sameLane<&TimelineProject::punch3DSegments>},
        {"webcam layouts", Type::addWebcamLayoutSegment,
         [](const std::string& t) { return R"({"time":)" + t + "}"; },
         laneSpans<&TimelineProject::webcamLayoutSegments>,
         sameLane<&TimelineProject::webcamLayoutSegments>},
        {"placed images", Type::addVisualAsset,
         [&](const std::string& t) {
             // The same splicing gives the image half a second: "9" becomes a start of 9 and an
             // end of 9.5.
             return R"({"assetID":")" + f.visualAssetLibraryItem.uuidString() + R"(","start":)" +
                    t + R"(,"end":)" + t + ".5}";
         },
         laneSpans<&TimelineProject::visualAssets>, sameLane<&TimelineProject::visualAssets>},
    };
    // Out of time order, so that most items go between earlier ones.
    const std::vector<std::string> times = {"9", "2", "15", "4", "12", "7"};
    for (const Row& row : rows) {
        std::vector<VexelEditPlanOperation> operations;
        for (const std::string& t : times)
            operations.push_back(planOperation(row.type, row.parameters(t)));
        // What the lane holds after the first k operations, each plan applied on its own.
        std::vector<LaneSpans> expected;
        // The bound is inclusive, so six operations give seven entries, and expected[k] is the
        // lane after k of them. For k = 0 no plan is applied and the entry is the fixture's own
        // lane.
        for (std::size_t k = 0; k <= operations.size(); ++k) {
            TimelineEditorStore alone{f.project};
            const std::vector<VexelEditPlanOperation> first(
                operations.begin(), operations.begin() + static_cast<std::ptrdiff_t>(k));
            if (k > 0) applyEditPlan(planOfOperations(first), alone, "W1", "window", false);
            expected.push_back(row.spans(alone.project()));
        }
        // If the operations left the lane as it was, every comparison below would pass without
        // testing anything, so the row stops here.
        ASSERT_NE(expected.front(), expected.back()) << row.name;

        TimelineEditorStore plan{f.project};
        const VexelEditPlanPreview applied =
            applyEditPlan(planOfOperations(operations), plan, "W1", "window", false);
        // The walk below takes one undo per operation, so it only lines up with the expected list
        // if each operation made exactly one undo step.
        ASSERT_EQ(applied.undoStepCount, static_cast<std::int64_t>(operations.size())) << row.name;
        EXPECT_EQ(row.spans(plan.project()), expected.back()) << row.name;
        const TimelineProject end = plan.project();
        // The condition tests k and then lowers it, so the body sees 5 down to 0 for six
        // operations: after the first undo the lane must match expected[5]. Testing k >= 0 instead
        // would never end, as the type is unsigned.
        for (std::size_t k = operations.size(); k-- > 0;) {
            plan.undo();
            EXPECT_EQ(row.spans(plan.project()), expected[k]) << row.name << ", undo to " << k;
        }
        // The very items, ids included, come back.
        EXPECT_TRUE(row.same(plan.project(), f.project)) << row.name;
        for (std::size_t k = 1; k <= operations.size(); ++k) {
            plan.redo();
            EXPECT_EQ(row.spans(plan.project()), expected[k]) << row.name << ", redo to " << k;
        }
        // The end state was copied before the first undo. Redo must restore those very items;
        // applying the edits afresh would draw new ids and fail here.
        EXPECT_TRUE(row.same(plan.project(), end)) << row.name;
    }
}

TEST_F(EditPlanOnAStore, AppliedPlanIsHeardOnceAndSaysWhenUndoCannotTakeItBackWhole) {
    std::vector<VexelEditPlanOperation> operations;
    // The bound is inclusive, so the plan has one operation more than the history holds: 201 for a
    // depth of 200. The volumes alternate between 0.5 and 0.25, starting from 0.8, so that every
    // edit really changes something.
    for (int i = 0; i <= TimelineEditorStore::maxHistoryDepth; ++i)
        operations.push_back(planOperation(Type::setMasterVolume,
                                           i % 2 ? R"({"volume":0.25})" : R"({"volume":0.5})"));
    int heard = 0;
    const Subscription subscription =
        store.subscribe([&](const TimelineEditorStoreChanges&) { ++heard; });
    const VexelEditPlanPreview applied =
        applyEditPlan(planOfOperations(operations), store, "W1", "window", false);
    // Listeners are told once for the whole plan, not once for each of its 201 edits, so they
    // never see a project halfway through a plan.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(applied.undoStepCount, 201);
    EXPECT_EQ(applied.warnings,
              std::vector<std::string>{"Applying this plan makes 201 undo steps; undo keeps the "
                                       "newest 200, so the plan cannot be undone whole."});
    // The step from SetUp and the 201 of the plan would make 202. The stack stays at 200, so the
    // oldest ones have been dropped, the first step of the plan among them.
    EXPECT_EQ(store.undoStack().size(), 200u);
}

TEST_F(EditPlanOnAStore, APlanThatFailsAnywhereChangesNothing) {
    const StoreState before = stateOf(store);
    // The first two operations are valid and change the project, and only the third refers to a
    // suggestion that does not exist. Applying the operations to the store one by one as they
    // compile would leave the new volume and the split behind.
    const VexelEditPlan failing = planOfOperations(
        {planOperation(Type::setMasterVolume, R"({"volume":0.25})"),
         planOperation(Type::splitAllClips, R"({"time":3})"),
         planOperation(Type::applyAutoEditSuggestion,
                       R"({"suggestionID":"00000000-0000-4000-8000-0000000000ff"})")});
    // Which operation failed, why, and that the plan left the project as it was.
    const std::string message =
        "Edit plan operation 3 of 3 (applyAutoEditSuggestion) failed: Auto-edit suggestion "
        "'00000000-0000-4000-8000-0000000000FF' was not found. Nothing was applied.";
    // The id was given with a small "ff" and comes back as "FF": the message prints the parsed id,
    // not the text of the plan.
    EXPECT_EQ(invalidRequestMessage([&] { previewEditPlan(failing, store, "W1", "window"); }),
              message);
    expectUnchanged(store, before);
    // A real application fails with the same text as a preview. The second check of the store
    // matters more, since this call was allowed to change it.
    EXPECT_EQ(invalidRequestMessage([&] { applyEditPlan(failing, store, "W1", "window", false); }),
              message);
    expectUnchanged(store, before);
}

}  // namespace compilation_tests
}  // namespace vexelo
