// The transition, zoom, 3D punch and cursor operations on the fixture project: the edits each
// compiles to, its descriptions and failures, and plans as they arrive in JSON applied on a store.

#include "EditPlanTesting.h"
#include "EditorFixtures.h"
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace transition_zoom_cursor_tests {

using test::caseNames;
using test::compileOne;
using test::editAs;
using test::invalidRequestMessage;
using Edit = TimelineEditOperation;
using Type = VexelEditPlanOperationType;
using Names = std::vector<std::string>;

// Compiles transition, zoom, punch and cursor operations on a fixture whose two screen clips are
// made to touch, and compares the edits, descriptions and error texts. compileOne gives parameters
// to the compiler without the checks of plan decoding, so those tests show what the compiler
// itself defaults, clamps or refuses. The tests that build a TimelineEditorStore go through
// decodeEditPlanJSONText and applyEditPlan, and show the limits set by decoding and by the store.
// Failures are kept in tables that pair parameters with the full message. Edits are read by index,
// so their order counts.
class TimelineLaneOperations : public ::testing::Test {
protected:
    // Runs before each test on a newly made fixture. The stored transition has values that differ
    // from the defaults, such as 0.5 s against 0.45 s, so a test can tell a kept value from a
    // default one.
    void SetUp() override {
        // The second screen clip now meets the first at 8 s, showing its movie from 10 s: a seam
        // that takes a transition.
        for (TimelineTrackClip& clip : f.project.trackClips)
            if (clip.id == f.screenClipB) {
                // Both ends are set, which gives a clip of 10 s, from 8 to 18, inside the 20 s
                // project.
                clip.start = 8;
                clip.end = 18;
            }
        stored.id = transitionID;
        stored.trackID = "screen";
        stored.leadingClipID = f.screenClipA;
        stored.trailingClipID = f.screenClipB;
        stored.kind = TimelineClipTransitionKind::wipe;
        stored.duration = 0.5;
        stored.intensity = 0.8;
        // The update test sends neither sound value, so these two show whether an update keeps
        // what it was not asked to change.
        stored.soundID = "whoosh";
        stored.soundVolume = 0.7;
        // Done last, because the project receives a copy: a field set on stored after this would
        // not reach it, and the tests compare edits with stored.
        f.project.clipTransitions = {stored};
    }

    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // Refers to f.project, so a playhead or duration that a test changes through f is seen by the
    // next compile.
    const TimelineProject& project = f.project;  // 20 s long, playhead at 6
    const Uuid transitionID = fixtures::fixtureID(0x90);
    // An ID meant to match nothing in the project. Operations that look their target up fail on
    // it; the others carry it into the edit.
    const Uuid nowhere = fixtures::fixtureID(0xee);
    TimelineClipTransition stored;

    // Builds a JSON object that starts with the ID. more is pasted in as it stands and has to
    // bring its own leading comma: with ,"end":8 the object gets a second entry, and without the
    // comma the text would not be valid JSON.
    static std::string withID(const char* key, const Uuid& id, std::string more = {}) {
        return std::string(R"({")") + key + R"(":")" + id.uuidString() + "\"" + more + "}";
    }
    // Compiles anew on each call, so it reflects changes made to f.project just before, as the
    // case with a duration of 0.05 needs.
    std::string failure(Type type, std::string_view parameters) const {
        return invalidRequestMessage([&] { compileOne(project, type, parameters); });
    }
};

TEST_F(TimelineLaneOperations, ClipTransitionsAreAddedAtTheClampedTimeAndFoundByID) {
    EditPlanCompileResult r = compileOne(project, Type::addClipTransition);
    // No time was sent, so the playhead at 6 is used. The edit carries a time and no clips; the
    // clips are found when it is applied.
    EXPECT_EQ(editAs<Edit::AddClipTransition>(r, 0).seamTime, 6);
    EXPECT_EQ(r.descriptions, Names{"Add clip transition at 6.00s"});
    // 99 lies past the end and is clamped to the project's 20 s.
    r = compileOne(project, Type::addClipTransition, R"({"time":99})");
    EXPECT_EQ(r.descriptions, Names{"Add clip transition at 20.00s"});

    // Only the id: the stored transition, unchanged.
    r = compileOne(project, Type::updateClipTransition, withID("clipTransitionID", transitionID));
    EXPECT_EQ(editAs<Edit::UpdateClipTransition>(r, 0).value, stored);
    EXPECT_EQ(r.descriptions, Names{"Update clip transition"});

    // The style is trimmed before it is matched. Duration 9 and intensity 3 go through as sent,
    // because the compiler puts no limit on them.
    r = compileOne(project, Type::updateClipTransition,
                   withID("clipTransitionID", transitionID,
                          R"(,"style":" dissolve ","duration":9,"intensity":3,
                              "color":{"r":1,"g":0,"b":0,"a":1},"mode":"up","curve":"easeIn")"));
    // Starting from a copy of stored means that the fields not sent, such as the clip IDs, are
    // compared as well.
    TimelineClipTransition expected = stored;
    expected.kind = TimelineClipTransitionKind::dissolve;
    expected.duration = 9;
    expected.intensity = 3;
    expected.color = {1, 0, 0, 1};
    expected.direction = TimelineClipTransitionDirection::up;
    expected.easing = TimelineAnnotationEasing::easeIn;
    EXPECT_EQ(editAs<Edit::UpdateClipTransition>(r, 0).value, expected) << "sound kept";

    r = compileOne(project, Type::deleteClipTransition, withID("clipTransitionID", transitionID));
    EXPECT_EQ(editAs<Edit::DeleteClipTransition>(r, 0).id, transitionID);
    EXPECT_EQ(r.descriptions, Names{"Delete clip transition"});

    const std::string missing =
        "Clip transition '00000000-0000-4000-8000-0000000000EE' was not found.";
    // An empty or blank name counts as a missing parameter, while text that matches no name is
    // quoted back as unsupported. Text that is not a UUID is reported as a missing UUID, before
    // any lookup.
    const struct {
        Type type;
        std::string parameters;
        std::string message;
    } failures[] = {
        {Type::updateClipTransition, withID("clipTransitionID", transitionID, R"(,"style":"")"),
         "Missing required string parameter 'style'."},
        {Type::updateClipTransition, withID("clipTransitionID", transitionID, R"(,"mode":"Up")"),
         "Unsupported value 'Up' for 'mode'."},
        {Type::updateClipTransition, withID("clipTransitionID", transitionID, R"(,"curve":" ")"),
         "Missing required string parameter 'curve'."},
        {Type::updateClipTransition, withID("clipTransitionID", nowhere), missing},
        {Type::deleteClipTransition, withID("clipTransitionID", nowhere), missing},
        {Type::deleteClipTransition, R"({"clipTransitionID":"seam"})",
         "Missing required UUID parameter 'clipTransitionID'."},
    };
    // The rows share these two lines, so the parameters are added to the output to tell which row
    // failed.
    for (const auto& row : failures)
        EXPECT_EQ(failure(row.type, row.parameters), row.message) << row.parameters;
}

// A boundary transition is built anew from defaults on each set, unlike updateClipTransition,
// which starts from the stored value.
TEST_F(TimelineLaneOperations, BoundaryTransitionsTakeTheirDefaultsNotTheStoredOnes) {
    EditPlanCompileResult r = compileOne(project, Type::setBoundaryTransition,
                                         R"({"boundaryEdge":"outro","transitionKind":"zoom"})");
    // Only edge and kind were sent. The other fields are the defaults: 0.45 s, easeInOut, left,
    // opaque black and full intensity.
    TimelineBoundaryTransition outro;
    outro.edge = TimelineBoundaryTransitionEdge::outro;
    outro.kind = TimelineClipTransitionKind::zoom;
    outro.duration = 0.45;
    outro.easing = TimelineAnnotationEasing::easeInOut;
    outro.direction = TimelineClipTransitionDirection::left;
    outro.color = {0, 0, 0, 1};
    outro.intensity = 1;
    EXPECT_EQ(editAs<Edit::SetBoundaryTransition>(r, 0).value, outro);
    EXPECT_EQ(r.descriptions, Names{"Set outro boundary transition"});

    // The fixture's intro lasts 0.5 s; a new one does not inherit it. A colour that does not
    // decode is no colour.
    r = compileOne(
        project, Type::setBoundaryTransition,
        R"({"boundaryEdge":" intro\n","transitionKind":"blur","transitionEasing":"linear",
                       "transitionDirection":"down","transitionColor":{"r":1},
                       "transitionIntensity":0.25})");
    // The edge was sent with a space before it and a newline after it; both are trimmed before it
    // is matched.
    const TimelineBoundaryTransition& intro = editAs<Edit::SetBoundaryTransition>(r, 0).value;
    EXPECT_EQ(intro.edge, TimelineBoundaryTransitionEdge::intro);
    EXPECT_EQ(intro.duration, 0.45);
    EXPECT_EQ(intro.easing, TimelineAnnotationEasing::linear);
    EXPECT_EQ(intro.direction, TimelineClipTransitionDirection::down);
    // The colour sent had r alone, so it is dropped as a whole and the default black stands; its r
    // of 1 is not merged in.
    EXPECT_EQ(intro.color, (TimelineRGBAColor{0, 0, 0, 1}));
    EXPECT_EQ(intro.intensity, 0.25);

    r = compileOne(project, Type::deleteBoundaryTransition, R"({"boundaryEdge":"outro"})");
    EXPECT_EQ(editAs<Edit::DeleteBoundaryTransition>(r, 0).edge,
              TimelineBoundaryTransitionEdge::outro);
    EXPECT_EQ(r.descriptions, Names{"Delete outro boundary transition"});

    // The two required names are trimmed first, so " Zoom " is quoted as 'Zoom' and blanks count
    // as missing. The optional ones keep their spaces in the message, and even an empty string is
    // reported as an unsupported value.
    const struct {
        Type type;
        const char* parameters;
        const char* message;
    } failures[] = {
        {Type::setBoundaryTransition, R"({"transitionKind":"zoom"})",
         "Missing required string parameter 'boundaryEdge'."},
        {Type::setBoundaryTransition, R"({"boundaryEdge":"start","transitionKind":"zoom"})",
         "Unsupported value 'start' for 'boundaryEdge'."},
        {Type::setBoundaryTransition, R"({"boundaryEdge":"intro"})",
         "Missing required string parameter 'transitionKind'."},
        {Type::setBoundaryTransition, R"({"boundaryEdge":"intro","transitionKind":" Zoom "})",
         "Unsupported value 'Zoom' for 'transitionKind'."},
        // The optional ones are matched as given.
        {Type::setBoundaryTransition,
         R"({"boundaryEdge":"intro","transitionKind":"zoom","transitionEasing":" linear"})",
         "Unsupported value ' linear' for 'transitionEasing'."},
        {Type::setBoundaryTransition,
         R"({"boundaryEdge":"intro","transitionKind":"zoom","transitionDirection":""})",
         "Unsupported value '' for 'transitionDirection'."},
        {Type::deleteBoundaryTransition, R"({"boundaryEdge":"  "})",
         "Missing required string parameter 'boundaryEdge'."},
    };
    for (const auto& row : failures)
        EXPECT_EQ(failure(row.type, row.parameters), row.message) << row.parameters;
}

TEST_F(TimelineLaneOperations, ATransitionPlanAppliedOnAStore) {
    // Cleared before the store is made from the project, so that the one transition found
    // afterwards is the one the plan added.
    f.project.clipTransitions = {};
    TimelineEditorStore store(project);
    const VexelEditPlan plan = decodeEditPlanJSONText(R"({"version":2,"operations":[
        {"type":"addClipTransition","time":8},
        {"type":"setBoundaryTransition","boundaryEdge":"outro","transitionKind":"dipColor",
         "transitionDuration":1},
        {"type":"deleteBoundaryTransition","boundaryEdge":"intro"}]})");
    applyEditPlan(plan, store, "W1", "window", false);
    // This reference is used again after the second plan has been applied, and has to show the
    // store's new state then.
    const TimelineProject& p = store.project();
    // ASSERT and not EXPECT, because the lines below read the first element.
    ASSERT_EQ(p.clipTransitions.size(), 1u);
    // The plan gave just the time 8. Applying it found the two clips that meet there, and the
    // duration that was not sent became 0.45.
    EXPECT_EQ(p.clipTransitions[0].leadingClipID, f.screenClipA);
    EXPECT_EQ(p.clipTransitions[0].trailingClipID, f.screenClipB);
    EXPECT_EQ(p.clipTransitions[0].duration, 0.45);
    ASSERT_TRUE(p.outroTransition);
    EXPECT_EQ(p.outroTransition->kind, TimelineClipTransitionKind::dipColor);
    EXPECT_EQ(p.outroTransition->duration, 1);
    // The fixture starts with an intro transition, so its absence shows that the delete took
    // effect.
    EXPECT_FALSE(p.introTransition);

    // A plan cannot name the transition it adds: its id is drawn when the edit is applied.
    const std::string id = p.clipTransitions[0].id.uuidString();
    const VexelEditPlan update = decodeEditPlanJSONText(
        R"({"version":2,"operations":[{"type":"updateClipTransition","clipTransitionID":")" + id +
        R"(","duration":30}]})");
    applyEditPlan(update, store, "W1", "window", false);
    // 30 passes decoding and compiling, and is cut to 5 only when the edit is applied.
    EXPECT_EQ(p.clipTransitions[0].duration, 5) << "the store limits the length";
}

// Without a time the playhead at 6 is used, and times are clamped at both ends: 1e9 becomes 20 and
// -3 becomes 0. A source that is left out becomes assistant, while an empty one counts as given
// and is kept.
TEST_F(TimelineLaneOperations, ZoomSegmentsAddedAtTheClampedTime) {
    const struct {
        const char* parameters;
        double at;
        const char* source;
        const char* description;
    } rows[] = {
        {"{}", 6, "assistant", "Add zoom segment at 6.00s"},
        {R"({"time":1e9})", 20, "assistant", "Add zoom segment at 20.00s"},
        {R"({"time":-3,"source":""})", 0, "", "Add zoom segment at 0.00s"},
    };
    for (const auto& row : rows) {
        const EditPlanCompileResult r = compileOne(project, Type::addZoomSegment, row.parameters);
        EXPECT_EQ(editAs<Edit::AddZoomSegment>(r, 0).at, row.at) << row.parameters;
        EXPECT_EQ(editAs<Edit::AddZoomSegment>(r, 0).source, row.source) << row.parameters;
        EXPECT_EQ(r.descriptions, Names{row.description});
    }
}

// A magnification gives a square region with a side of 1 divided by it, in fractions of the frame,
// placed around a centre. A coordinate that is not sent comes from the current region's centre. In
// the second row the side is 1/4, so x starts at 0.8 - 0.125 = 0.675 and y at 0.25 - 0.125 =
// 0.125.
TEST_F(TimelineLaneOperations, AZoomRegionFromAMagnification) {
    // Zoom segment B: 12…16, region (0, 0, 0.5, 0.5), so its centre is (0.25, 0.25).
    const struct {
        // Holds the entries after the ID; the loop adds the comma in front of them.
        const char* parameters;
        // The region stays inside the frame: in the third row a centre of 0.9 would give 0.65 to
        // 1.15, so it is pushed back to start at 0.5. Magnification is limited as well: 40 acts as
        // 20, a side of 0.05, and 0.5 acts as 1, the full frame. In the last row the region sent
        // wins over the magnification.
        TimelineNormalizedRect region;
    } rows[] = {
        {R"("magnification":2,"x":0.5,"y":0.5)", {0.25, 0.25, 0.5, 0.5}},
        {R"("magnification":4,"x":0.8)", {0.675, 0.125, 0.25, 0.25}},
        {R"("magnification":2,"x":0.9)", {0.5, 0, 0.5, 0.5}},
        {R"("magnification":40)", {0.225, 0.225, 0.05, 0.05}},
        {R"("magnification":0.5)", {0, 0, 1, 1}},
        {R"("magnification":3,"region":{"x":0.1,"y":0.2,"width":0.3,"height":0.4})",
         {0.1, 0.2, 0.3, 0.4}},
    };
    for (const auto& row : rows) {
        const EditPlanCompileResult r =
            compileOne(project, Type::updateZoomSegment,
                       withID("zoomSegmentID", f.zoomSegmentB, std::string(",") + row.parameters));
        const TimelineNormalizedRect& region = editAs<Edit::UpdateZoomSegmentRegion>(r, 0).region;
        // A tolerance is needed because results such as 0.8 - 0.125 may differ from the literal in
        // the last bits.
        EXPECT_NEAR(region.x, row.region.x, 1e-12) << row.parameters;
        EXPECT_NEAR(region.y, row.region.y, 1e-12) << row.parameters;
        EXPECT_NEAR(region.width, row.region.width, 1e-12) << row.parameters;
        EXPECT_NEAR(region.height, row.region.height, 1e-12) << row.parameters;
    }
    // A given x also pins the centre; the y left out stays out.
    const EditPlanCompileResult r =
        compileOne(project, Type::updateZoomSegment,
                   withID("zoomSegmentID", f.zoomSegmentB, R"(,"magnification":4,"x":0.8)"));
    EXPECT_EQ(caseNames(r), (Names{"updateZoomSegmentRegion", "setZoomSegmentManualCenter"}));
    EXPECT_EQ(editAs<Edit::SetZoomSegmentManualCenter>(r, 1).x, 0.8);
    // The region was placed with y at 0.25 from the current centre, but that value is not pinned,
    // because the request did not name it.
    EXPECT_FALSE(editAs<Edit::SetZoomSegmentManualCenter>(r, 1).y);
}

// An explicit rect holds the camera on its centre; mode auto or a given centre decides instead.
TEST_F(TimelineLaneOperations, AZoomRegionPinsItsCentreUnlessTheAgentSaysOtherwise) {
    const std::string rect = R"("region":{"x":0.1,"y":0.2,"width":0.3,"height":0.4})";
    const EditPlanCompileResult pinned = compileOne(
        project, Type::updateZoomSegment, withID("zoomSegmentID", f.zoomSegmentB, "," + rect));
    EXPECT_EQ(caseNames(pinned), (Names{"updateZoomSegmentRegion", "setZoomSegmentManualCenter"}));
    const auto& centre = editAs<Edit::SetZoomSegmentManualCenter>(pinned, 1);
    // Both coordinates are optional, so the test stops here rather than dereference an empty one.
    ASSERT_TRUE(centre.x && centre.y);
    // The centre is derived from the rect: 0.1 + 0.3 / 2 = 0.25 across and 0.2 + 0.4 / 2 = 0.4
    // down.
    EXPECT_NEAR(*centre.x, 0.25, 1e-12);
    EXPECT_NEAR(*centre.y, 0.4, 1e-12);

    const EditPlanCompileResult automatic =
        compileOne(project, Type::updateZoomSegment,
                   withID("zoomSegmentID", f.zoomSegmentB, "," + rect + R"(,"mode":"auto")"));
    // The same two edits as for the pinned rect. What differs is that the centre edit has both
    // coordinates empty, so the names alone do not tell the cases apart.
    EXPECT_EQ(caseNames(automatic),
              (Names{"updateZoomSegmentRegion", "setZoomSegmentManualCenter"}));
    EXPECT_FALSE(editAs<Edit::SetZoomSegmentManualCenter>(automatic, 1).x);
    EXPECT_FALSE(editAs<Edit::SetZoomSegmentManualCenter>(automatic, 1).y);

    const EditPlanCompileResult given =
        compileOne(project, Type::updateZoomSegment,
                   withID("zoomSegmentID", f.zoomSegmentB, "," + rect + R"(,"x":0.6,"y":0.7)"));
    // The centre that was sent replaces 0.25 and 0.4, the middle of the rect.
    EXPECT_EQ(editAs<Edit::SetZoomSegmentManualCenter>(given, 1).x, 0.6);
    EXPECT_EQ(editAs<Edit::SetZoomSegmentManualCenter>(given, 1).y, 0.7);

    // A level alone keeps the framing as it was: automatic stays automatic.
    const EditPlanCompileResult level =
        compileOne(project, Type::updateZoomSegment,
                   withID("zoomSegmentID", f.zoomSegmentB, R"(,"magnification":2)"));
    // There is no centre edit at all, which is not the same as one with empty coordinates: that
    // one would clear a stored centre, this leaves it alone.
    EXPECT_EQ(caseNames(level), (Names{"updateZoomSegmentRegion"}));
}

// One operation becomes a list of edits, one for each aspect it changes, under a single
// description.
TEST_F(TimelineLaneOperations, UpdateZoomSegmentAppendsInStepOrder) {
    const Uuid a = f.zoomSegmentA;  // 2…6
    EditPlanCompileResult r =
        compileOne(project, Type::updateZoomSegment, withID("zoomSegmentID", a, R"(,"end":8)"));
    // Only end was sent, so start is filled in with the stored 2, and the mode falls back to move.
    const auto& range = editAs<Edit::SetZoomSegmentRange>(r, 0);
    EXPECT_EQ(range.start, 2);
    EXPECT_EQ(range.end, 8);
    EXPECT_EQ(range.mode, TimelineClipEditMode::move);
    EXPECT_EQ(r.descriptions, Names{"Update zoom segment " + a.uuidString()});

    // With a range, auto means move; and alone it hands framing back to the tracker.
    r = compileOne(project, Type::updateZoomSegment,
                   withID("zoomSegmentID", a, R"(,"start":3,"mode":"auto")"));
    EXPECT_EQ(caseNames(r), (Names{"setZoomSegmentRange", "setZoomSegmentManualCenter"}));
    EXPECT_EQ(editAs<Edit::SetZoomSegmentRange>(r, 0).mode, TimelineClipEditMode::move);
    EXPECT_FALSE(editAs<Edit::SetZoomSegmentManualCenter>(r, 1).x);
    EXPECT_FALSE(editAs<Edit::SetZoomSegmentManualCenter>(r, 1).y);

    r = compileOne(project, Type::updateZoomSegment,
                   withID("zoomSegmentID", a,
                          R"(,"enabled":true,"transitionDuration":0.3,"interpolation":"linear",
                              "curve":"spring","rampStyle":"pushIn","y":0.4,"magnification":2,
                              "mode":"trimStart","start":-1)"));
    // The request names its keys roughly back to front and the edits still come out in this order,
    // so the order belongs to the compiler. enabled is the key behind the last edit,
    // setZoomSegmentTextClarity.
    EXPECT_EQ(
        caseNames(r),
        (Names{"setZoomSegmentRange", "updateZoomSegmentRegion", "setZoomSegmentManualCenter",
               "setZoomSegmentRampStyle", "setZoomSegmentCurve", "updateZoomSegmentInterpolation",
               "setZoomSegmentTransitionDuration", "setZoomSegmentTextClarity"}));
    // The start of -1 is raised to 0, the beginning of the project.
    EXPECT_EQ(editAs<Edit::SetZoomSegmentRange>(r, 0).start, 0);
    EXPECT_EQ(editAs<Edit::SetZoomSegmentRange>(r, 0).mode, TimelineClipEditMode::trimStart);
    EXPECT_EQ(editAs<Edit::SetZoomSegmentTransitionDuration>(r, 6).duration, 0.3);

    const std::string missing =
        "Zoom segment '00000000-0000-4000-8000-0000000000EE' was not found.";
    // Times are clamped before they are compared: 30 and 40 both become 20, so the range is empty
    // and fails just as an end of 1 does against the stored start of 2. A trim mode without a
    // start or end has no range to act on and counts as no change.
    const struct {
        std::string parameters;
        std::string message;
    } failures[] = {
        {withID("zoomSegmentID", a, R"(,"end":1)"), "Zoom segment end must be after start."},
        {withID("zoomSegmentID", a, R"(,"start":30,"end":40)"),
         "Zoom segment end must be after start."},
        {withID("zoomSegmentID", a, R"(,"mode":"trimEnd")"),
         "Operation 'updateZoomSegment' did not specify any applicable changes."},
        {withID("zoomSegmentID", a, R"(,"rampStyle":"PushIn")"),
         "Unsupported value 'PushIn' for 'rampStyle'."},
        {withID("zoomSegmentID", nowhere, R"(,"end":3)"), missing},
        {R"({"end":3})", "Missing required UUID parameter 'zoomSegmentID'."},
    };
    for (const auto& row : failures)
        EXPECT_EQ(failure(Type::updateZoomSegment, row.parameters), row.message) << row.parameters;
}

// Delete, duplicate and split check only that an ID was sent. One that matches no segment passes
// into the edit, and no "not found" error is raised while compiling.
TEST_F(TimelineLaneOperations, ZoomSegmentsDeletedDuplicatedAndSplitUnlookedUp) {
    EditPlanCompileResult r =
        compileOne(project, Type::deleteZoomSegment, withID("zoomSegmentID", nowhere));
    EXPECT_EQ(editAs<Edit::DeleteZoomSegment>(r, 0).id, nowhere);
    EXPECT_EQ(r.descriptions, Names{"Delete zoom segment"});
    r = compileOne(project, Type::duplicateZoomSegment, withID("zoomSegmentID", nowhere));
    EXPECT_EQ(r.descriptions, Names{"Duplicate zoom segment"});
    r = compileOne(project, Type::splitZoomSegment, withID("zoomSegmentID", f.zoomSegmentA));
    // Without a time the split is placed at the playhead, 6.
    EXPECT_EQ(editAs<Edit::SplitZoomSegment>(r, 0).at, 6);
    EXPECT_EQ(r.descriptions, Names{"Split zoom segment at 6.00s"});
    for (Type type : {Type::deleteZoomSegment, Type::duplicateZoomSegment, Type::splitZoomSegment})
        EXPECT_EQ(failure(type, "{}"), "Missing required UUID parameter 'zoomSegmentID'.");

    // The duration is clamped to 0.05…1.5 and not refused: 3 is stored as 1.5 and 0 as 0.05, while
    // 0.6 is kept.
    const struct {
        const char* parameters;
        double stored;
    } settings[] = {
        {R"({"duration":3})", 1.5}, {R"({"duration":0})", 0.05}, {R"({"duration":0.6})", 0.6}};
    for (const auto& row : settings) {
        r = compileOne(project, Type::setZoomSettings, row.parameters);
        EXPECT_EQ(editAs<Edit::SetZoomSettings>(r, 0).value.transitionDuration, row.stored);
        EXPECT_EQ(r.descriptions, Names{"Set zoom animation duration"});
    }
    // A number written as text is not converted.
    EXPECT_EQ(failure(Type::setZoomSettings, R"({"duration":"3"})"),
              "Missing valid number parameter 'duration'.");
}

TEST_F(TimelineLaneOperations, PunchSegments) {
    EditPlanCompileResult r = compileOne(project, Type::addPunch3DSegment);
    // tiltLeft is the style used when none is sent, and the time again falls back to the playhead
    // at 6.
    EXPECT_EQ(editAs<Edit::AddPunch3DSegment>(r, 0).style, TimelinePunch3DStyle::tiltLeft);
    EXPECT_EQ(r.descriptions, Names{"Add 3D punch at 6.00s"});
    r = compileOne(project, Type::addPunch3DSegment, R"({"style":"parallax","time":3})");
    EXPECT_EQ(editAs<Edit::AddPunch3DSegment>(r, 0).style, TimelinePunch3DStyle::parallax);
    EXPECT_EQ(editAs<Edit::AddPunch3DSegment>(r, 0).at, 3);

    const Uuid punch = f.punch;  // 13…15
    r = compileOne(project, Type::updatePunch3DSegment,
                   withID("punch3DSegmentID", punch,
                          R"(,"interpolation":"hold","lateralOffset":-0.2,"perspective":900,
                              "exitDuration":0.2,"entryDuration":0.3,"intensity":2,
                              "style":"tiltTop","start":14)"));
    // The request lists its keys in exactly the reverse of this order, so the indexes below rest
    // on the compiler's order and not on the JSON's.
    EXPECT_EQ(caseNames(r),
              (Names{"setPunch3DSegmentRange", "updatePunch3DSegmentStyle",
                     "updatePunch3DSegmentIntensity", "updatePunch3DSegmentEntryDuration",
                     "updatePunch3DSegmentExitDuration", "updatePunch3DSegmentPerspective",
                     "updatePunch3DSegmentLateralOffset", "updatePunch3DSegmentInterpolation"}));
    // Only start was sent, as 14; the end of 15 is taken from the stored segment.
    EXPECT_EQ(editAs<Edit::SetPunch3DSegmentRange>(r, 0).end, 15);
    EXPECT_EQ(editAs<Edit::UpdatePunch3DSegmentIntensity>(r, 2).intensity, 2) << "unclamped";
    EXPECT_EQ(r.descriptions, Names{"Update 3D punch segment " + punch.uuidString()});
    // Delete does not look the segment up, so an unmatched ID compiles here, whereas an update
    // with the same ID fails below.
    r = compileOne(project, Type::deletePunch3DSegment, withID("punch3DSegmentID", nowhere));
    EXPECT_EQ(r.descriptions, Names{"Delete 3D punch segment"});
    r = compileOne(project, Type::duplicatePunch3DSegment, withID("punch3DSegmentID", punch));
    EXPECT_EQ(editAs<Edit::DuplicatePunch3DSegment>(r, 0).id, punch);
    EXPECT_EQ(r.descriptions, Names{"Duplicate 3D punch segment"});

    // An end of 12 is compared with the stored start of 13, because no start was sent. Style names
    // are matched by case: Parallax is refused where parallax was accepted above.
    const struct {
        Type type;
        std::string parameters;
        std::string message;
    } failures[] = {
        {Type::addPunch3DSegment, R"({"style":"Parallax"})",
         "Unsupported value 'Parallax' for 'style'."},
        {Type::updatePunch3DSegment, withID("punch3DSegmentID", punch, R"(,"end":12)"),
         "3D punch segment end must be after start."},
        {Type::updatePunch3DSegment, withID("punch3DSegmentID", punch, R"(,"mode":"trimEnd")"),
         "Operation 'updatePunch3DSegment' did not specify any applicable changes."},
        {Type::updatePunch3DSegment,
         withID("punch3DSegmentID", punch, R"(,"interpolation":"ease")"),
         "Unsupported value 'ease' for 'interpolation'."},
        {Type::updatePunch3DSegment, withID("punch3DSegmentID", nowhere, R"(,"intensity":1)"),
         "3D punch segment '00000000-0000-4000-8000-0000000000EE' was not found."},
        {Type::deletePunch3DSegment, R"({"punch3DSegmentID":"p"})",
         "Missing required UUID parameter 'punch3DSegmentID'."},
    };
    for (const auto& row : failures)
        EXPECT_EQ(failure(row.type, row.parameters), row.message) << row.parameters;
}

TEST_F(TimelineLaneOperations, AZoomPlanAppliedOnAStoreAndItsBoundsChecked) {
    TimelineEditorStore store(project);
    const std::string b = f.zoomSegmentB.uuidString();
    const VexelEditPlan plan = decodeEditPlanJSONText(
        R"({"version":2,"operations":[
        {"type":"updateZoomSegment","zoomSegmentID":")" +
        b +
        R"(","magnification":2,"x":0.5,"y":0.5},
        {"type":"addPunch3DSegment","time":5,"style":"tiltRight"},
        {"type":"setZoomSettings","duration":0.8}]})");
    // The preview that comes back lists the descriptions in plan order, in the same words that
    // compiling gives.
    const VexelEditPlanPreview applied = applyEditPlan(plan, store, "W1", "window", false);
    EXPECT_EQ(applied.operations, (Names{"Update zoom segment " + b, "Add 3D punch at 5.00s",
                                         "Set zoom animation duration"}));
    const TimelineProject& p = store.project();
    // The ID is asserted right after this, because the region and centre checks hold only if
    // element 1 is still segment B.
    const TimelineZoomSegment zoom = p.zoomSegments[1];
    ASSERT_EQ(zoom.id, f.zoomSegmentB);
    // Magnification 2 gives a side of 1/2, and 0.5 - 0.25 = 0.25 is where it starts on both axes.
    EXPECT_EQ(zoom.region, (TimelineNormalizedRect{0.25, 0.25, 0.5, 0.5}));
    // x and y were both sent, so they are stored as the manual centre besides having placed the
    // region.
    EXPECT_EQ(zoom.manualCenterX, 0.5);
    EXPECT_EQ(zoom.manualCenterY, 0.5);
    // The new punch is first in the list although it was added last, ahead of the fixture's at
    // 13…15. Added at time 5 it spans 4 to 6, so the time sent is the middle of the segment, not
    // its start.
    ASSERT_EQ(p.punch3DSegments.size(), 2u);
    EXPECT_EQ(p.punch3DSegments[0].start, 4);
    EXPECT_EQ(p.punch3DSegments[0].end, 6);
    EXPECT_EQ(p.punch3DSegments[0].style, TimelinePunch3DStyle::tiltRight);
    EXPECT_EQ(p.zoomSettings.transitionDuration, 0.8);

    // Bounds in the catalogue row are checked while decoding, so no project or store is involved.
    // The message counts operations from 1 and names both the type and the parameter.
    EXPECT_EQ(invalidRequestMessage([&] {
                  decodeEditPlanJSONText(R"({"version":2,"operations":[{"type":
                      "updateZoomSegment","zoomSegmentID":")" +
                                         b + R"(","transitionDuration":2}]})");
              }),
              "Edit plan operation 1 is invalid: updateZoomSegment.transitionDuration must be at "
              "most 1.5.");
    // Names are matched by case when decoding too, and the message lists the accepted ones in the
    // order the row has them.
    EXPECT_EQ(invalidRequestMessage([&] {
                  decodeEditPlanJSONText(R"({"version":2,"operations":[{"type":
                      "updateZoomSegment","zoomSegmentID":")" +
                                         b + R"(","mode":"Auto"}]})");
              }),
              "Edit plan operation 1 is invalid: updateZoomSegment.mode must be one of: move, "
              "trimStart, trimEnd, auto.");
}

TEST_F(TimelineLaneOperations, CursorSettingsChangeOnlyWhatIsNamed) {
    // A recognisable stored value: the compile without parameters further down has to give it
    // back.
    f.project.cursorSettings.cursorScale = 1.2;
    // idleTimeout is text and not a number, so it is passed over without an error and the stored
    // value stays. The empty clickSoundID is a valid value and does replace the stored one.
    EditPlanCompileResult r =
        compileOne(project, Type::updateCursorSettings,
                   R"({"cursorScale":2,"ringColor":{"r":0,"g":1,"b":0,"a":1},"clickSoundID":"",
            "idleTimeout":"3"})");
    TimelineCursorSettings expected = project.cursorSettings;
    expected.cursorScale = 2;
    expected.ringColor = {0, 1, 0, 1};
    expected.clickSoundID = "";
    EXPECT_EQ(editAs<Edit::SetCursorSettings>(r, 0).value, expected);
    EXPECT_EQ(r.descriptions, Names{"Update cursor settings"});
    // Nothing named: the settings as stored, still one edit.
    r = compileOne(project, Type::updateCursorSettings);
    EXPECT_EQ(editAs<Edit::SetCursorSettings>(r, 0).value, project.cursorSettings);

    // Sets each field that the expected struct below spells out, so a key that is not read shows
    // up in one comparison.
    const char* all = R"({"syntheticCursorEnabled":false,"cursorScale":3,
        "cursorSmoothingEnabled":false,"cursorSmoothingAmount":0.9,"ringEnabled":true,
        "ringRadius":30,"ringWidth":4,"ringColor":{"r":1,"g":0,"b":0,"a":1},
        "clickPulseEnabled":false,"clickPulseMaxRadius":80,"clickPulseColor":{"r":0,"g":0,"b":1,"a":1},
        "clickPressEnabled":false,"clickPressScale":0.5,"clickSoundID":"pop","hideWhenIdle":true,
        "idleTimeout":4})";
    r = compileOne(project, Type::updateCursorSettings, all);
    // The values go by position, in the same order as the JSON keys above, so reordering the
    // struct's fields would shift them without a compile error where the types fit.
    const TimelineCursorSettings everything{
        false, 3,  false,        0.9,   true, 30,    4,    {1, 0, 0, 1},
        false, 80, {0, 0, 1, 1}, false, 0.5,  "pop", true, 4};
    EXPECT_EQ(editAs<Edit::SetCursorSettings>(r, 0).value, everything);
}

TEST_F(TimelineLaneOperations, CursorVisibilitySegments) {
    // Moved away from the fixture's 6 to show that the default start follows the playhead; the
    // default end is 1 s later.
    f.project.playhead = 10;
    EditPlanCompileResult r = compileOne(project, Type::addCursorVisibilitySegment);
    const auto& added = editAs<Edit::AddCursorVisibilitySegment>(r, 0);
    EXPECT_EQ(added.start, 10);
    EXPECT_EQ(added.end, 11);
    EXPECT_TRUE(added.hidesCursor);
    EXPECT_EQ(r.descriptions, Names{"Add cursor visibility segment from 10.00s to 11.00s"});
    r = compileOne(project, Type::addCursorVisibilitySegment,
                   R"({"start":2,"end":1,"hidesCursor":false})");
    // An end before the start is not refused. The segment gets the shortest length of 0.08 s
    // instead: 2 + 0.08 = 2.08.
    EXPECT_NEAR(editAs<Edit::AddCursorVisibilitySegment>(r, 0).end, 2.08, 1e-12);
    EXPECT_FALSE(editAs<Edit::AddCursorVisibilitySegment>(r, 0).hidesCursor);
    // With the playhead at the very end there is no room after it, so the start moves back: 20 -
    // 0.08 = 19.92.
    f.project.playhead = 20;
    r = compileOne(project, Type::addCursorVisibilitySegment);
    EXPECT_NEAR(editAs<Edit::AddCursorVisibilitySegment>(r, 0).start, 19.92, 1e-9)
        << "moved back to its shortest length";

    const Uuid segment = f.cursorVisibility;  // 6…8
    r = compileOne(project, Type::updateCursorVisibilitySegment,
                   withID("cursorVisibilitySegmentID", segment,
                          R"(,"end":3,"mode":"trimEnd","hidesCursor":false)"));
    // The range and the hidesCursor flag are separate edits, with the range first.
    EXPECT_EQ(caseNames(r),
              (Names{"setCursorVisibilitySegmentRange", "updateCursorVisibilitySegment"}));
    const auto& range = editAs<Edit::SetCursorVisibilitySegmentRange>(r, 0);
    // start comes from the stored segment. The end of 3 lies before it and still compiles, where
    // the zoom and punch updates refuse such a range.
    EXPECT_EQ(range.start, 6);
    EXPECT_EQ(range.end, 3) << "not ordered here";
    EXPECT_EQ(range.mode, TimelineClipEditMode::trimEnd);
    EXPECT_EQ(r.descriptions, Names{"Update cursor visibility segment"});
    r = compileOne(project, Type::updateCursorVisibilitySegment,
                   withID("cursorVisibilitySegmentID", nowhere, R"(,"hidesCursor":true)"));
    // Without a start or end no stored range is needed, so the segment is not looked up and an
    // unmatched ID compiles. With "start":1 the same ID fails below.
    EXPECT_EQ(caseNames(r), Names{"updateCursorVisibilitySegment"});

    r = compileOne(project, Type::splitCursorVisibilitySegment,
                   withID("cursorVisibilitySegmentID", segment, R"(,"time":-1)"));
    // The time is clamped to the project, so -1 becomes 0; it is not held to the segment's own
    // 6…8.
    EXPECT_EQ(editAs<Edit::SplitCursorVisibilitySegment>(r, 0).at, 0);
    EXPECT_EQ(r.descriptions, Names{"Split cursor visibility segment"});
    r = compileOne(project, Type::deleteCursorVisibilitySegment,
                   withID("cursorVisibilitySegmentID", nowhere));
    EXPECT_EQ(r.descriptions, Names{"Delete cursor visibility segment"});

    // As with zoom, a mode alone is no change. An ID of the wrong type, here the number 5, gets
    // the same message as one that was left out.
    const struct {
        Type type;
        std::string parameters;
        std::string message;
    } failures[] = {
        {Type::updateCursorVisibilitySegment,
         withID("cursorVisibilitySegmentID", segment, R"(,"mode":"trimEnd")"),
         "Operation 'updateCursorVisibilitySegment' did not specify any applicable changes."},
        {Type::updateCursorVisibilitySegment,
         withID("cursorVisibilitySegmentID", nowhere, R"(,"start":1)"),
         "Cursor visibility segment '00000000-0000-4000-8000-0000000000EE' was not found."},
        {Type::splitCursorVisibilitySegment, "{}",
         "Missing required UUID parameter 'cursorVisibilitySegmentID'."},
        {Type::deleteCursorVisibilitySegment, R"({"cursorVisibilitySegmentID":5})",
         "Missing required UUID parameter 'cursorVisibilitySegmentID'."},
    };
    for (const auto& row : failures)
        EXPECT_EQ(failure(row.type, row.parameters), row.message) << row.parameters;
    // The project is now shorter than the shortest segment, 0.05 s against 0.08 s, so moving the
    // start back cannot make room either.
    f.project.duration = 0.05;
    EXPECT_EQ(failure(Type::addCursorVisibilitySegment, "{}"),
              "Operation 'addCursorVisibilitySegment' needs a valid time range.");
}

// Two minimum lengths apply in turn. The 0.2 s requested is above the compiler's 0.08 s and passes
// unchanged; the store then widens it to 0.5 s by moving the end from 12.2 to 12.5.
TEST_F(TimelineLaneOperations, ACursorSegmentOfAPlanIsWidenedByTheStore) {
    TimelineEditorStore store(project);
    applyEditPlan(decodeEditPlanJSONText(R"({"version":2,"operations":[
                      {"type":"addCursorVisibilitySegment","start":12,"end":12.2},
                      {"type":"updateCursorSettings","hideWhenIdle":true}]})"),
                  store, "W1", "window", false);
    const TimelineProject& p = store.project();
    // The fixture's own segment at 6…8 comes first, so the new one is at index 1.
    ASSERT_EQ(p.cursorVisibilitySegments.size(), 2u);
    EXPECT_EQ(p.cursorVisibilitySegments[1].start, 12);
    EXPECT_EQ(p.cursorVisibilitySegments[1].end, 12.5);
    // The plan did not send hidesCursor, so this is the default carried through to the store.
    EXPECT_TRUE(p.cursorVisibilitySegments[1].hidesCursor);
    EXPECT_TRUE(p.cursorSettings.hideWhenIdle);
}

}  // namespace transition_zoom_cursor_tests
}  // namespace vexelo
