/*
 * Checks how agent edit plans written as JSON turn into annotation and annotation preset edits.
 * Most checks follow one path: a JSON operation goes through planOf and compile against a project
 * value, and the resulting edit, description, warning or refusal message is compared with the
 * expected one. Where the effect on a project matters, applyPlan runs the plan on a
 * TimelineEditorStore, and the test then reads the store's project next to the returned compile
 * result. Each test builds its own fixture, so no state passes between tests, but within a test
 * several steps change the fixture before the next compile and depend on that order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../../TimelineEditor/EditorFixtures.h"
#include "EditPlanTesting.h"
#include "Vexelo/Model/TimelineAnnotationPreset.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::annotation_operations_tests {

using namespace test;
using Edit = TimelineEditOperation;

// The editor fixture stretched to a minute, the playhead at 10 s.
fixtures::EditorFixture minuteLongFixture() {
    // The length is held in three fields, which are set together so that the project stays
    // consistent at 60 s. With the playhead at 10 s, even the longest default length used here, 5
    // s, ends at 15 s and is never cut by the project's end.
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    f.project.duration = f.project.sourceDuration = f.project.outPoint = 60;
    f.project.playhead = 10;
    return f;
}

// Keeps the project's order. An id that is not in the project filters nothing out, so callers
// check the size of the result before they index into it.
std::vector<TimelineAnnotation> annotationsBut(const TimelineProject& project, const Uuid& id) {
    std::vector<TimelineAnnotation> others;
    for (const TimelineAnnotation& a : project.annotations)
        if (a.id != id) others.push_back(a);
    return others;
}

// Compiles a plan of one operation against the project without applying it, so the project is
// unchanged. The annotation is returned by value and stays valid after the compile result it came
// from is gone.
TimelineAnnotation addedAnnotation(std::string_view json, const TimelineProject& project) {
    return onlyEdit<Edit::AddAnnotation>(compile(planOf({json}), project)).value;
}

// Follows one card the whole way, from JSON without any parameters to the store. Start, length,
// text and look all have to come from defaults: the playhead gives 10 s and the default length of
// 3 s gives the end at 13 s.
TEST(AnnotationCreation, TitleCardAtThePlayheadThroughApplication) {
    fixtures::EditorFixture f = minuteLongFixture();
    TimelineEditorStore store(f.project);
    const EditPlanCompileResult result = applyPlan(planOf({R"({"type": "addTitleCard"})"}), store);

    // Stops the test here if the edit is missing or of another kind, because the code below
    // indexes edits[0] and dereferences its payload.
    ASSERT_EQ(caseNames(result), std::vector<std::string>{"addAnnotation"});
    EXPECT_EQ(result.descriptions,
              std::vector<std::string>{"Add title card from 10.00s to 13.00s"});
    EXPECT_EQ(result.warnings, std::vector<std::string>{
                                   "Title card text was blank; default title text will be used."});
    // Copied out of the result, since it is compared below with what the store holds. The std::get
    // that follows throws if the kind is not a title card, which fails the test.
    const TimelineAnnotation made = result.edits[0].payloadIf<Edit::AddAnnotation>()->value;
    const auto& style = std::get<TitleCardStyle>(made.kind.value);
    EXPECT_EQ(style.text, "Title");
    EXPECT_EQ(style.fontFamily, "DejaVu Sans");
    EXPECT_EQ(style.fontSize, 48);
    EXPECT_EQ(style.fontWeight, TimelineAnnotationFontWeight::bold);
    EXPECT_EQ(made.position,
              (TimelineAnnotationPosition{0.5, 0.5, TimelineAnnotationAnchor::center}));
    EXPECT_EQ(made.zOrder, 95);
    EXPECT_EQ(made.entranceAnimation, TimelineAnnotationAnimation::defaultFade());
    EXPECT_EQ(made.exitAnimation, TimelineAnnotationAnimation::defaultFade());
    // An annotation made by an agent plan carries no generation provenance, so it cannot be told
    // apart by that field.
    EXPECT_FALSE(made.generationProvenance);

    // The store holds that card, selected, beside the fixture's own annotation; the
    // application compiled it again, under an id of its own.
    const std::vector<TimelineAnnotation> added = annotationsBut(store.project(), f.annotation);
    // Guards the added[0] accesses below. A size of 1 also shows that applying the plan added one
    // card and not two, although the plan was compiled more than once.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NE(added[0].id, made.id);
    // The id is the one field allowed to differ. Overwriting it on a copy lets a single comparison
    // of the whole annotation cover all the other fields, including ones added to the type later.
    TimelineAnnotation sameID = added[0];
    sameID.id = made.id;
    EXPECT_EQ(sameID, made);
    // The selection has to name the id in the store, not the one in the returned result. Code that
    // selects by the result's id would find nothing.
    EXPECT_EQ(store.project().selectedAnnotationID, added[0].id);
}

// The same checks run over a table, one row for each operation and text case. A new annotation
// kind needs a row here and, if its style has defaults of its own, a block below the loop.
TEST(AnnotationCreation, EachKindStartsFromItsStyleAndWarnsOnlyWhereTextFellBack) {
    const TimelineProject project = minuteLongFixture().project;
    struct Row {
        const char* json;
        std::int64_t zOrder;
        // Length in seconds from the start at 10 s, so a row with 5 expects an end of 15. The
        // label repeats those times and has to be changed along with it.
        double length;
        TimelineAnnotationAnchor anchor;
        const char* label;
        std::vector<std::string> warnings;
    };
    // Text of nothing but spaces counts as blank and warns just as a missing text does. The lower
    // third without a title and the step counter with an empty label also fall back to default
    // text, but they are expected to do so without a warning.
    const Row rows[] = {
        {R"({"type": "addTitleCard", "text": "  Intro  "})",
         95,
         3,
         TimelineAnnotationAnchor::center,
         "Add title card from 10.00s to 13.00s",
         {}},
        {R"({"type": "addTitleCard", "text": "   "})",
         95,
         3,
         TimelineAnnotationAnchor::center,
         "Add title card from 10.00s to 13.00s",
         {"Title card text was blank; default title text will be used."}},
        {R"({"type": "addLowerThird", "subtitle": "CTO"})",
         90,
         5,
         TimelineAnnotationAnchor::bottomLeft,
         "Add lower third from 10.00s to 15.00s",
         {}},
        {R"({"type": "addCallout"})",
         100,
         4,
         TimelineAnnotationAnchor::topRight,
         "Add callout from 10.00s to 14.00s",
         {"Callout text was blank; default callout text will be used."}},
        {R"({"type": "addCodeSnippet"})",
         100,
         5,
         TimelineAnnotationAnchor::center,
         "Add code snippet from 10.00s to 15.00s",
         {"Code snippet text was blank; default code text will be used."}},
        {R"({"type": "addStepCounter", "label": ""})",
         100,
         4,
         TimelineAnnotationAnchor::topLeft,
         "Add step counter from 10.00s to 14.00s",
         {}},
        {R"({"type": "addSpotlight"})",
         105,
         4,
         TimelineAnnotationAnchor::center,
         "Add spotlight from 10.00s to 14.00s",
         {}},
    };
    for (const Row& row : rows) {
        // The rows share the same expectations, so the JSON is attached to each failure to show
        // which row it came from.
        SCOPED_TRACE(row.json);
        const EditPlanCompileResult result = compile(planOf({row.json}), project);
        // A reference into result, which therefore has to stay a named variable that lives to the
        // end of the loop body.
        const TimelineAnnotation& a = onlyEdit<Edit::AddAnnotation>(result).value;
        EXPECT_EQ(a.zOrder, row.zOrder);
        EXPECT_EQ(a.startTime, 10);
        // Exact comparison works here because the start and all the lengths are whole numbers,
        // which a double holds without rounding.
        EXPECT_EQ(a.endTime, 10 + row.length);
        EXPECT_EQ(a.position.anchor, row.anchor);
        EXPECT_EQ(result.descriptions, std::vector<std::string>{row.label});
        EXPECT_EQ(result.warnings, row.warnings);
    }

    // The table does not look at the styles, so the next checks compile some of its rows again and
    // read the default content. The text "  Intro  " must arrive without its surrounding spaces.
    const auto title = std::get<TitleCardStyle>(
        addedAnnotation(R"({"type": "addTitleCard", "text": "  Intro  "})", project).kind.value);
    EXPECT_EQ(title.text, "Intro");
    const auto lower = std::get<LowerThirdStyle>(
        addedAnnotation(R"({"type": "addLowerThird", "subtitle": "CTO"})", project).kind.value);
    // The title was not given and falls back on its own, while the subtitle that was given is
    // kept. One missing part does not reset the other.
    EXPECT_EQ(lower.title, "Speaker Name");
    EXPECT_EQ(lower.subtitle, "CTO");
    const auto code = std::get<CodeSnippetStyle>(
        addedAnnotation(R"({"type": "addCodeSnippet"})", project).kind.value);
    EXPECT_EQ(code.code, "print(\"Hello, world!\")");
    EXPECT_EQ(code.fontFamily, "DejaVu Sans Mono");
    EXPECT_EQ(code.fontSize, 16);
    const auto step = std::get<StepCounterStyle>(
        addedAnnotation(R"({"type": "addStepCounter", "label": ""})", project).kind.value);
    EXPECT_EQ(step.stepNumber, 1);
    // An empty label is replaced just as a missing one would be, so a step counter cannot be
    // created without a label through this operation.
    EXPECT_EQ(step.label, "Step");
    EXPECT_EQ(std::get<SpotlightStyle>(
                  addedAnnotation(R"({"type": "addSpotlight"})", project).kind.value),
              SpotlightStyle::defaultValue());
}

// Covers how loosely typed parameters land in a style: some are converted, some fall back to a
// default and some are stored as given. Out-of-range values that are refused have a test of their
// own further down.
TEST(AnnotationCreation, StylesTakeTheirParameters) {
    const TimelineProject project = minuteLongFixture().project;
    const auto step = std::get<StepCounterStyle>(
        addedAnnotation(R"({"type": "addStepCounter", "stepNumber": 7.9, "fontWeight": "loud",
                            "accentColor": {"r": 1, "g": 0, "b": 0, "a": 1}})",
                        project)
            .kind.value);
    // A fraction is dropped, not rounded: 7.9 becomes 7, where rounding would give 8. An unknown
    // font weight such as "loud" does not fail the plan but leaves the weight at bold.
    EXPECT_EQ(step.stepNumber, 7);
    EXPECT_EQ(step.fontWeight, TimelineAnnotationFontWeight::bold);
    EXPECT_EQ(step.accentColor, (TimelineRGBAColor{1, 0, 0, 1}));

    const auto callout = std::get<CalloutStyle>(
        addedAnnotation(R"({"type": "addCallout", "text": "Look", "arrowTargetX": 1.7,
                            "lineWidth": 4, "fontWeight": "heavy"})",
                        project)
            .kind.value);
    EXPECT_EQ(callout.text, "Look");
    // The arrow target is stored as given, even beyond 1. Clamping it to 0...1 would turn 1.7 into
    // 1 and break this check.
    EXPECT_EQ(callout.arrowTargetX, 1.7);
    EXPECT_EQ(callout.lineWidth, 4);
    EXPECT_EQ(callout.fontWeight, TimelineAnnotationFontWeight::heavy);

    // One "fontSize" sizes both lines of a lower third; a title size of its own wins and leaves
    // the second line alone.
    struct SizeRow {
        const char* json;
        double title;
        double subtitle;
    };
    // The subtitle takes 0.65 of a shared size: 30 gives 19.5. For 10 the same share would be 6.5,
    // but 8 is expected, so small sizes stop at a lower bound. In the last row titleFontSize is
    // present, so the 10 in "fontSize" is not used and the subtitle keeps 18.
    for (const SizeRow& row : {
             SizeRow{R"({"type": "addLowerThird", "fontSize": 30})", 30, 19.5},
             SizeRow{R"({"type": "addLowerThird", "fontSize": 10})", 10, 8},
             SizeRow{R"({"type": "addLowerThird", "titleFontSize": 30, "fontSize": 10})", 30, 18},
         }) {
        SCOPED_TRACE(row.json);
        const auto lower = std::get<LowerThirdStyle>(addedAnnotation(row.json, project).kind.value);
        EXPECT_EQ(lower.titleFontSize, row.title);
        EXPECT_EQ(lower.subtitleFontSize, row.subtitle);
    }

    // Starting from the default style and changing just the four named members makes the
    // comparison also prove that everything else in the style stayed at its default. The shape is
    // given as " ellipse " to show that spaces around it are ignored.
    SpotlightStyle expected = SpotlightStyle::defaultValue();
    expected.shape = TimelineSpotlightShape::ellipse;
    expected.strokeEnabled = false;
    expected.width = 0.5;
    expected.height = 0.3;
    EXPECT_EQ(
        std::get<SpotlightStyle>(addedAnnotation(R"({"type": "addSpotlight", "shape": " ellipse ",
                                      "strokeEnabled": false, "width": 0.5, "height": 0.3})",
                                                 project)
                                     .kind.value),
        expected);
}

// Placement comes from a preset name or a custom position. Animations are laid over the default
// fade member by member, and each bad value has its own fallback.
TEST(AnnotationCreation, PlacementAndAnimations) {
    const TimelineProject project = minuteLongFixture().project;
    // The preset name sets the anchor along with the coordinates: bottomCenter is x 0.5, y 0.85,
    // held at the bottom edge.
    EXPECT_EQ(
        addedAnnotation(R"({"type": "addCallout", "position": "bottomCenter"})", project).position,
        (TimelineAnnotationPosition{0.5, 0.85, TimelineAnnotationAnchor::bottom}));
    // A custom position wins over the preset; an anchor it does not name is the centre.
    EXPECT_EQ(addedAnnotation(R"({"type": "addCallout", "position": "bottomCenter",
                                  "customPosition": {"x": 0.3, "y": 0.7, "anchor": "middle"}})",
                              project)
                  .position,
              (TimelineAnnotationPosition{0.3, 0.7, TimelineAnnotationAnchor::center}));

    // The expected animations are derived from the default fade, so members that a row does not
    // mention are compared with the default's values.
    TimelineAnnotationAnimation slide = TimelineAnnotationAnimation::defaultFade();
    slide.kind = TimelineAnnotationAnimationKind::slide;
    TimelineAnnotationAnimation slideNoTime = slide;
    // A negative duration is raised to 0 instead of being refused or replaced by the default: -2
    // becomes 0.
    slideNoTime.duration = 0;
    TimelineAnnotationAnimation custom = TimelineAnnotationAnimation::defaultFade();
    custom.kind = TimelineAnnotationAnimationKind::pop;
    custom.easing = TimelineAnnotationEasing::cubicBezier;
    custom.bezierX1 = 0.1;
    custom.slideDirection = TimelineAnimationSlideDirection::up;
    custom.slideOffset = 0.5;
    struct Row {
        const char* animation;
        TimelineAnnotationAnimation expected;
    };
    // "slideUp" is read as a plain slide, and the direction stays that of the default fade. An
    // unknown kind such as "wobble" discards the whole payload, so its valid duration of 3 is lost
    // as well and the default fade is used unchanged.
    for (const Row& row : {
             Row{R"({"kind": "slideUp"})", slide},
             Row{R"({"kind": "slide", "duration": -2})", slideNoTime},
             Row{R"({"kind": "wobble", "duration": 3})",
                 TimelineAnnotationAnimation::defaultFade()},
             Row{R"({"kind": "pop", "easing": "cubicBezier", "bezierX1": 0.1,
                     "slideDirection": "up", "slideOffset": 0.5})",
                 custom},
             Row{R"({"kind": "pop", "easing": "bouncy", "slideDirection": "north",
                     "bezierX1": 0.1, "slideOffset": 0.5})",
                 [&] {
                     // With a known kind, a bad member falls back alone. "bouncy" gives easeOut
                     // and "north" gives right, while the pop kind, the bezierX1 of 0.1 and the
                     // offset of 0.5 from the same payload are kept.
                     TimelineAnnotationAnimation kept = custom;
                     kept.easing = TimelineAnnotationEasing::easeOut;
                     kept.slideDirection = TimelineAnimationSlideDirection::right;
                     return kept;
                 }()},
         }) {
        SCOPED_TRACE(row.animation);
        // The row's text is placed as a JSON object, without quotes around it, after
        // "exitAnimation". A row therefore has to be a complete object by itself.
        const std::string json = std::string(R"({"type": "addTitleCard", "text": "A",
                                                "exitAnimation": )") +
                                 row.animation + "}";
        const TimelineAnnotation a = addedAnnotation(json, project);
        EXPECT_EQ(a.exitAnimation, row.expected);
        // The payload names the exit alone, so a change that leaks into the entrance shows up
        // here.
        EXPECT_EQ(a.entranceAnimation, TimelineAnnotationAnimation::defaultFade());
    }
}

// Uses the plain fixture with a shortened duration, so the end of the project gets in the way of
// the default lengths.
TEST(AnnotationCreation, TimeRangesAndTheirFailures) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    f.project.duration = 3;
    const TimelineAnnotation cut =
        addedAnnotation(R"({"type": "addLowerThird", "start": 1})", f.project);
    EXPECT_EQ(cut.startTime, 1);
    // The default length of 5 s would end at 6 s. The end is cut to the project's 3 s while the
    // start stays where it was asked for, instead of the whole range moving back.
    EXPECT_EQ(cut.endTime, 3);
    const TimelineAnnotation raised =
        addedAnnotation(R"({"type": "addLowerThird", "start": 1, "end": 1.05})", f.project);
    EXPECT_EQ(raised.startTime, 1);
    // A new annotation lasts at least 0.1 s, so the requested 0.05 s is stretched from 1.05 to 1.1
    // with the start kept. The end is a computed sum, hence the comparison that allows for
    // rounding.
    EXPECT_DOUBLE_EQ(raised.endTime, 1.1);

    // A project without length leaves no room even for the shortest range. The text is given so
    // that the failure can come from the time range alone.
    f.project.duration = 0;
    EXPECT_EQ(compileFailure(planOf({R"({"type": "addTitleCard", "text": "A"})"}), f.project),
              "Operation 'addTitleCard' needs a valid time range.");
}

// These values stop the whole plan with a message, unlike the unknown weights, easings and
// animation kinds above, which fall back. The messages are compared word for word, so rewording
// one means changing its row.
TEST(AnnotationCreation, RefusesWhatItCannotBuild) {
    const TimelineProject project = minuteLongFixture().project;
    struct Row {
        const char* json;
        const char* message;
    };
    // The bounds differ by member: 0.95 is too much for width and for the background's opacity,
    // which end at 0.9, while strokeOpacity may reach 1. A blank shape is reported as missing and
    // not as unsupported. The step number 1e19 is above the largest signed 64-bit value, about
    // 9.22e18, so it is refused before any conversion.
    for (const Row& row : {
             Row{R"({"type": "addSpotlight", "width": 0.95})", "width must be in 0.01...0.9."},
             Row{R"({"type": "addSpotlight", "backgroundOpacity": 0.95})",
                 "backgroundOpacity must be in 0.0...0.9."},
             Row{R"({"type": "addSpotlight", "strokeOpacity": 1.5})",
                 "strokeOpacity must be in 0.0...1.0."},
             Row{R"({"type": "addSpotlight", "shape": "star"})",
                 "Unsupported value 'star' for 'shape'."},
             Row{R"({"type": "addSpotlight", "shape": "  "})",
                 "Missing required string parameter 'shape'."},
             Row{R"({"type": "addStepCounter", "stepNumber": 1e19})",
                 "Parameter 'stepNumber' must be an integer within the 64-bit signed range."},
         }) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(compileFailure(planOf({row.json}), project), row.message);
    }
}

// Sets up a project whose default title card preset differs clearly from the built-in look, then
// adds two cards in one plan to see both the style and the ids.
TEST(AnnotationCreation, IgnoresTheProjectsDefaultPresetAndGivesEveryCardItsOwnID) {
    fixtures::EditorFixture f = minuteLongFixture();
    TimelineAnnotationPreset preset;
    preset.id = fixtures::fixtureID(90);
    preset.kind.value = TimelineTitleCardPresetStyle{.fontFamily = "Georgia", .fontSize = 90};
    f.project.annotationPresets = {preset};
    // Both steps are needed for the preset to be a real default: it is in the project's list, and
    // the default refers to it by the same id. Without either one the test would pass for the
    // wrong reason.
    f.project.annotationDefaultPresets.titleCardPresetID = preset.id;
    TimelineEditorStore store(f.project);
    const EditPlanCompileResult result =
        applyPlan(planOf({R"({"type": "addTitleCard", "text": "A"})",
                          R"({"type": "addTitleCard", "text": "B"})"}),
                  store);
    // Two ids are checked at each stage. They must differ in the compile result and again in the
    // store, because applying the plan assigns ids anew.
    ASSERT_EQ(result.edits.size(), 2u);
    EXPECT_NE(result.edits[0].payloadIf<Edit::AddAnnotation>()->value.id,
              result.edits[1].payloadIf<Edit::AddAnnotation>()->value.id);
    const std::vector<TimelineAnnotation> added = annotationsBut(store.project(), f.annotation);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_NE(added[0].id, added[1].id);
    for (const TimelineAnnotation& a : added)
        EXPECT_EQ(std::get<TitleCardStyle>(a.kind.value).fontFamily, "DejaVu Sans");
}

// --- Updating, deleting and duplicating

// The fixture's title card "Welcome", 4...9 s in a 20 s project.
TimelineAnnotation updatedAnnotation(const fixtures::EditorFixture& f, std::string_view extra) {
    // The extra members are appended directly after the closing quote of the id, so they have to
    // begin with a comma, as in , "start": 8.95. An empty string leaves an operation with nothing
    // but the id.
    const std::string json = R"({"type": "updateAnnotation", "annotationID": ")" +
                             f.annotation.uuidString() + "\"" + std::string(extra) + "}";
    return onlyEdit<Edit::UpdateAnnotation>(compile(planOf({json}), f.project)).value;
}

std::string updateFailure(const fixtures::EditorFixture& f, std::string_view extra) {
    // Builds the same JSON as updatedAnnotation but expects the compile to fail, and returns the
    // message. The same rule for the leading comma applies.
    const std::string json = R"({"type": "updateAnnotation", "annotationID": ")" +
                             f.annotation.uuidString() + "\"" + std::string(extra) + "}";
    return compileFailure(planOf({json}), f.project);
}

// An update that changes nothing is accepted and still yields an edit. The edit carries the
// complete annotation, so the one from the project is compared as a whole.
TEST(AnnotationUpdate, OnlyTheIDStillCompilesToAnUnchangedAnnotation) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    const std::string json =
        R"({"type": "updateAnnotation", "annotationID": ")" + f.annotation.uuidString() + "\"}";
    const EditPlanCompileResult result = compile(planOf({json}), f.project);
    EXPECT_EQ(onlyEdit<Edit::UpdateAnnotation>(result).value,
              *fixtures::findByID(f.project.annotations, f.annotation));
    EXPECT_EQ(result.descriptions,
              std::vector<std::string>{"Update annotation 00000000-0000-4000-8000-000000000014"});
    EXPECT_TRUE(result.warnings.empty());
}

// Each update here compiles against the same untouched project, so every case starts again from
// 4...9 s and not from the result of the case before it.
TEST(AnnotationUpdate, TimesClampIntoTheProjectWithoutAMinimumLength) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineAnnotation a = updatedAnnotation(f, R"(, "start": 8.95)");
    EXPECT_EQ(a.startTime, 8.95);
    // The remaining length is 0.05 s, less than the 0.1 s a new annotation gets at least. An
    // update keeps it and does not push the end out.
    EXPECT_EQ(a.endTime, 9);
    a = updatedAnnotation(f, R"(, "end": 500)");
    EXPECT_EQ(a.startTime, 4);
    // The end of 500 is clamped to the project's 20 s. Below, a start of -3 is clamped to 0 in the
    // same way.
    EXPECT_EQ(a.endTime, 20);
    a = updatedAnnotation(f, R"(, "start": -3, "end": 2)");
    EXPECT_EQ(a.startTime, 0);
    EXPECT_EQ(a.endTime, 2);
    // The kept start of 4 is compared with the new end of 3. In the next case 30 and 40 each clamp
    // to 20, which leaves an empty range, so the order is checked after clamping.
    EXPECT_EQ(updateFailure(f, R"(, "end": 3)"), "Annotation end must be after start.");
    EXPECT_EQ(updateFailure(f, R"(, "start": 30, "end": 40)"),
              "Annotation end must be after start.");
}

// Shows where an update falls back differently from a creation, above all for anchors and
// animations.
TEST(AnnotationUpdate, PositionAnimationsAndStacking) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineAnnotation a =
        updatedAnnotation(f, R"(, "customPosition": {"x": 0.2, "y": 0.3, "anchor": "middle"})");
    EXPECT_EQ(a.position, (TimelineAnnotationPosition{0.2, 0.3, TimelineAnnotationAnchor::center}));
    a = updatedAnnotation(f, R"(, "position": "bottomRight",
                              "customPosition": {"x": 0.2, "y": 0.3, "anchor": "middle"})");
    // The coordinates are the custom ones, but the unknown anchor now falls back to that of the
    // named preset, bottomRight. When adding, the same mix of preset and bad anchor gives center.
    EXPECT_EQ(a.position,
              (TimelineAnnotationPosition{0.2, 0.3, TimelineAnnotationAnchor::bottomRight}));

    // The current animation is what the payload is laid over, not the standard one.
    TimelineAnnotation stored = *fixtures::findByID(f.project.annotations, f.annotation);
    // Gives the stored annotation a duration of 0.8 and linear easing, so that values kept from it
    // can be told from those of the default fade. The changed copy has to be put back into the
    // project before the next update compiles.
    stored.entranceAnimation.kind = TimelineAnnotationAnimationKind::fade;
    stored.entranceAnimation.duration = 0.8;
    stored.entranceAnimation.easing = TimelineAnnotationEasing::linear;
    f.project.annotations = {stored};
    a = updatedAnnotation(f, R"(, "entranceAnimation": {"kind": "pop"}, "zOrder": -1.5)");
    EXPECT_EQ(a.entranceAnimation.kind, TimelineAnnotationAnimationKind::pop);
    EXPECT_EQ(a.entranceAnimation.duration, 0.8);
    EXPECT_EQ(a.entranceAnimation.easing, TimelineAnnotationEasing::linear);
    EXPECT_EQ(a.exitAnimation, stored.exitAnimation);
    // The fraction is dropped towards zero: -1.5 becomes -1, where rounding down would give -2.
    EXPECT_EQ(a.zOrder, -1);
    // An unknown kind leaves the current animation as it is, whereas adding an annotation with the
    // same payload gives the default fade.
    EXPECT_EQ(
        updatedAnnotation(f, R"(, "entranceAnimation": {"kind": "wobble"})").entranceAnimation,
        stored.entranceAnimation);
    EXPECT_EQ(updateFailure(f, R"(, "zOrder": -1e300)"),
              "Parameter 'zOrder' must be an integer within the 64-bit signed range.");
}

// Runs the same update on one annotation whose kind is swapped each time. Parameters that do not
// fit the kind are passed along on purpose and must not fail the plan.
TEST(AnnotationUpdate, ContentParametersReachOnlyTheKindsThatHaveThem) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineAnnotation stored = *fixtures::findByID(f.project.annotations, f.annotation);
    // Changes stored and f through its references, so the project keeps the kind of the latest
    // call. The final check of this test depends on that.
    auto updatedAs = [&](TimelineAnnotationKind kind, std::string_view extra) {
        stored.kind = std::move(kind);
        f.project.annotations = {stored};
        return updatedAnnotation(f, extra).kind;
    };

    auto title = std::get<TitleCardStyle>(
        updatedAs({TitleCardStyle{.text = "Old"}},
                  R"(, "title": " New ", "width": 0.5, "backgroundOpacity": 0.5)")
            .value);
    // A title card takes "title" as its text, trimmed to "New". The width in the same update has
    // no effect on the checked members and raises no error.
    EXPECT_EQ(title.text, "New");
    EXPECT_EQ(title.backgroundOpacity, 0.5);

    auto lower = std::get<LowerThirdStyle>(
        updatedAs({LowerThirdStyle{.title = "Old", .subtitleFontSize = 12}},
                  R"(, "text": "Ada", "fontSize": 30)")
            .value);
    // Here "text" names the title. The shared size replaces even a subtitle size that was stored:
    // 12 becomes 0.65 of 30, which is 19.5.
    EXPECT_EQ(lower.title, "Ada");
    EXPECT_EQ(lower.titleFontSize, 30);
    EXPECT_EQ(lower.subtitleFontSize, 19.5);

    auto step =
        std::get<StepCounterStyle>(updatedAs({StepCounterStyle{.stepNumber = 2, .label = "Step"}},
                                             R"(, "text": "Install", "stepNumber": 3)")
                                       .value);
    // For a step counter "text" is the label, while the number comes from its own parameter.
    EXPECT_EQ(step.label, "Install");
    EXPECT_EQ(step.stepNumber, 3);

    auto code = std::get<CodeSnippetStyle>(
        updatedAs({CodeSnippetStyle{.code = "x"}}, R"(, "text": "y = 1", "fontWeight": "bold")")
            .value);
    EXPECT_EQ(code.code, "y = 1");

    SpotlightStyle spot = SpotlightStyle::defaultValue();
    const auto spotlight = std::get<SpotlightStyle>(
        updatedAs({spot}, R"(, "text": "ignored", "width": 0.5, "cornerRadius": 0.1)").value);
    // The expected style changes in the same two members as the update, so equality also proves
    // that "text" reached nothing in the spotlight.
    spot.width = 0.5;
    spot.cornerRadius = 0.1;
    EXPECT_EQ(spotlight, spot);
    // Works on the spotlight that the last updatedAs call left in the project. A call with another
    // kind placed in between would take the feather away from the annotation under test. The value
    // 0.31 lies just above the limit of 0.3.
    EXPECT_EQ(updateFailure(f, R"(, "feather": 0.31)"), "feather must be in 0.0...0.3.");
}

// Covers the operations that need an existing annotation, first applied in sequence and then with
// ids that are unknown, malformed or already deleted.
TEST(AnnotationUpdate, DeleteAndDuplicateNameAnExistingAnnotation) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    const std::string id = f.annotation.uuidString();
    TimelineEditorStore store(f.project);
    const EditPlanCompileResult result =
        applyPlan(planOf({R"({"type": "duplicateAnnotation", "annotationID": ")" + id + "\"}",
                          R"({"type": "deleteAnnotation", "annotationID": ")" + id + "\"}"}),
                  store);
    EXPECT_EQ(caseNames(result),
              (std::vector<std::string>{"duplicateAnnotation", "deleteAnnotation"}));
    EXPECT_EQ(result.descriptions,
              (std::vector<std::string>{"Duplicate annotation " + id, "Delete annotation " + id}));
    // The copy has an id of its own and outlives the original.
    ASSERT_EQ(store.project().annotations.size(), 1u);
    // The fixture has a single annotation. Duplicating makes two and deleting the original leaves
    // one, so a front id other than the original's shows that the right one was deleted.
    EXPECT_NE(store.project().annotations.front().id, f.annotation);

    // Written in lower case on purpose: the message shows the id in capitals, so it prints the
    // parsed id and not the text from the plan.
    const std::string missing = "00000000-0000-4000-8000-0000000000ff";
    for (const char* type : {"updateAnnotation", "deleteAnnotation", "duplicateAnnotation"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(compileFailure(planOf({std::string(R"({"type": ")") + type +
                                         R"(", "annotationID": ")" + missing + "\"}"}),
                                 f.project),
                  "Annotation '00000000-0000-4000-8000-0000000000FF' was not found.");
        // A malformed id gets the message for a missing parameter and not the one for an unknown
        // annotation.
        EXPECT_EQ(compileFailure(planOf({std::string(R"({"type": ")") + type +
                                         R"(", "annotationID": "nope"})"}),
                                 f.project),
                  "Missing required UUID parameter 'annotationID'.");
    }
    // What an earlier operation deleted is gone for the later ones.
    EXPECT_EQ(
        compileFailure(planOf({R"({"type": "deleteAnnotation", "annotationID": ")" + id + "\"}",
                               R"({"type": "updateAnnotation", "annotationID": ")" + id +
                                   R"(", "text": "again"})"}),
                       f.project),
        "Annotation '" + id + "' was not found.");
}

// --- Presets

std::string presetOperation(std::string_view type, std::string_view members) {
    // The members follow the type directly and need their own leading comma, as in
    // updatedAnnotation. An empty string gives an operation that has just its type.
    return std::string(R"({"type": ")") + std::string(type) + "\"" + std::string(members) + "}";
}

// A preset takes its look from an annotation through presetKind, and its name from the plan or
// from a default.
TEST(AnnotationPresets, AddCapturesTheAnnotationsLookWithoutItsText) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    const std::string annotation = f.annotation.uuidString();
    TimelineEditorStore store(f.project);
    const EditPlanCompileResult result = applyPlan(
        planOf(
            {presetOperation("addAnnotationPreset", R"(, "annotationID": ")" + annotation + "\"")}),
        store);
    // Refers into result, which stays alive for the rest of the test. The name "Agent preset" is
    // the default, because the plan gives no title.
    const TimelineAnnotationPreset& made = onlyEdit<Edit::AddAnnotationPreset>(result).value;
    EXPECT_EQ(made.name, "Agent preset");
    EXPECT_EQ(made.scope, TimelineAnnotationPresetScope::project);
    EXPECT_EQ(made.kind,
              fixtures::findByID(f.project.annotations, f.annotation)->kind.presetKind());
    // Both dates have to come from one reading of the clock. Two separate readings could differ
    // slightly and make this check fail now and then.
    EXPECT_EQ(made.createdAt, made.updatedAt);
    EXPECT_EQ(result.descriptions, std::vector<std::string>{"Add annotation preset"});
    ASSERT_EQ(store.project().annotationPresets.size(), 1u);
    const TimelineAnnotationPreset& stored = store.project().annotationPresets[0];
    // Name and look are compared, but the id is not: the plan names none, and applying it compiles
    // the operation again, as with the title card in the first test.
    EXPECT_EQ(stored.name, made.name);
    EXPECT_EQ(stored.kind, made.kind);

    // A given id is used, so a later operation of the plan can name the new preset.
    const std::string given = "00000000-0000-4000-8000-0000000000aa";
    const EditPlanCompileResult named = compile(
        planOf({presetOperation("addAnnotationPreset", R"(, "annotationID": ")" + annotation +
                                                           R"(", "assetID": ")" + given +
                                                           R"(", "title": "  Bold cards ")"),
                presetOperation("applyAnnotationPreset", R"(, "annotationID": ")" + annotation +
                                                             R"(", "assetID": ")" + given + "\"")}),
        f.project);
    ASSERT_EQ(named.edits.size(), 2u);
    // With an "assetID" in the plan the preset takes that id instead of a generated one. The title
    // "  Bold cards " is trimmed for the name below.
    EXPECT_EQ(named.edits[0].payloadIf<Edit::AddAnnotationPreset>()->value.id,
              *Uuid::fromString(given));
    EXPECT_EQ(named.edits[0].payloadIf<Edit::AddAnnotationPreset>()->value.name, "Bold cards");
}

// Two presets with one id would make later references ambiguous, so adding is refused whether the
// id is taken in the project or in the library.
TEST(AnnotationPresets, AGivenIDThatAlreadyNamesAPresetIsRefused) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineAnnotationPreset existing;
    // The number is placed in the id in hexadecimal: 90 is 5A, which is how the id ends in the
    // message below.
    existing.id = fixtures::fixtureID(90);
    existing.name = "House style";
    f.project.annotationPresets = {existing};
    const std::string add = presetOperation(
        "addAnnotationPreset", R"(, "annotationID": ")" + f.annotation.uuidString() +
                                   R"(", "assetID": ")" + existing.id.uuidString() + "\"");
    EXPECT_EQ(compileFailure(planOf({add}), f.project),
              "Annotation preset '00000000-0000-4000-8000-00000000005A' already exists.");

    // A library preset of that id counts as well: lookups by id search the library first.
    TimelineProject withoutIt = f.project;
    // Removes the preset from the project, so the refusal that follows can come from the library
    // alone.
    withoutIt.annotationPresets = {};
    TimelineEditorStore store(withoutIt);
    existing.scope = TimelineAnnotationPresetScope::library;
    // The library belongs to the store and not to the project, so this case goes through
    // applyPlan. It has to be set before the plan runs.
    store.setAnnotationPresetLibrary({existing});
    EXPECT_THROW(applyPlan(planOf({add}), store), VexelAgentError);
    // The refused plan must leave nothing behind in the project.
    EXPECT_TRUE(store.project().annotationPresets.empty());
}

// An update without an annotation keeps the captured look, and one with an annotation takes the
// look again from there. The preset keeps its id either way.
TEST(AnnotationPresets, UpdateRenamesOrRecapturesAProjectPreset) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // A second annotation of another kind, with an id of its own, so that recapturing from it
    // gives a visibly different look.
    TimelineAnnotation spotlight = *fixtures::findByID(f.project.annotations, f.annotation);
    spotlight.id = fixtures::fixtureID(91);
    spotlight.kind.value = SpotlightStyle::defaultValue();
    // The new list is fully built from copies before it replaces the old one, so reading the
    // annotation from the list being assigned is sound.
    f.project.annotations = {*fixtures::findByID(f.project.annotations, f.annotation), spotlight};
    TimelineAnnotationPreset preset;
    preset.id = fixtures::fixtureID(90);
    preset.name = "Cards";
    preset.kind = fixtures::findByID(f.project.annotations, f.annotation)->kind.presetKind();
    // A fixed time far in the past, so that any reading of the current clock is later and the
    // changed updatedAt can be checked without waiting.
    preset.createdAt = preset.updatedAt = Date{100};
    f.project.annotationPresets = {preset};
    const std::string id = preset.id.uuidString();

    const TimelineAnnotationPreset same =
        onlyEdit<Edit::UpdateAnnotationPreset>(
            compile(planOf({presetOperation("updateAnnotationPreset",
                                            R"(, "assetID": ")" + id + "\"")}),
                    f.project))
            .value;
    EXPECT_EQ(same.name, "Cards");
    EXPECT_EQ(same.kind, preset.kind);
    EXPECT_EQ(same.createdAt, Date{100});
    // Naming the preset alone still counts as an update: the modification date moves on although
    // name and look stay the same, and the creation date is kept.
    EXPECT_GT(same.updatedAt, Date{100});

    const TimelineAnnotationPreset recaptured =
        onlyEdit<Edit::UpdateAnnotationPreset>(
            compile(
                planOf({presetOperation("updateAnnotationPreset",
                                        R"(, "assetID": ")" + id + R"(", "annotationID": ")" +
                                            spotlight.id.uuidString() + R"(", "text": "Spots")")}),
                f.project))
            .value;
    // Here the new name comes from "text", and the look comes from the spotlight instead of the
    // title card the preset was made from.
    EXPECT_EQ(recaptured.name, "Spots");
    EXPECT_EQ(recaptured.kind, spotlight.kind.presetKind());

    // Only the project's own presets can be updated.
    TimelineProject withoutIt = f.project;
    withoutIt.annotationPresets = {};
    EXPECT_EQ(
        compileFailure(
            planOf({presetOperation("updateAnnotationPreset", R"(, "assetID": ")" + id + "\"")}),
            withoutIt),
        "Annotation preset '00000000-0000-4000-8000-00000000005A' was not found.");
    // An unknown annotation fails the update. It does not quietly fall back to the look the preset
    // already has.
    EXPECT_EQ(
        compileFailure(planOf({presetOperation(
                           "updateAnnotationPreset",
                           R"(, "assetID": ")" + id +
                               R"(", "annotationID": "00000000-0000-4000-8000-0000000000ff")")}),
                       f.project),
        "Annotation '00000000-0000-4000-8000-0000000000FF' was not found.");
}

// Covers the preset operations that carry little more than ids. None of the ids used for presets
// exists in the fixture, which is what the unchecked cases rely on.
TEST(AnnotationPresets, DefaultsDeletionAndApplication) {
    const fixtures::EditorFixture f = fixtures::makeEditorFixture();
    const std::string preset = "00000000-0000-4000-8000-00000000005a";
    const std::string annotation = f.annotation.uuidString();

    // In clear mode the "assetID" is not even parsed as an id: "junk" causes no error, and the
    // edit carries no preset, which means that the category has no default.
    const auto cleared = onlyEdit<Edit::SetDefaultAnnotationPreset>(compile(
        planOf({presetOperation("setDefaultAnnotationPreset",
                                R"(, "style": "callout", "mode": "clear", "assetID": "junk")")}),
        f.project));
    EXPECT_EQ(cleared.category, TimelineAnnotationPresetCategory::callout);
    EXPECT_FALSE(cleared.presetID);
    const auto set = onlyEdit<Edit::SetDefaultAnnotationPreset>(
        compile(planOf({presetOperation(
                    "setDefaultAnnotationPreset",
                    R"(, "style": "spotlight", "mode": "set", "assetID": ")" + preset + "\"")}),
                f.project));
    EXPECT_EQ(set.presetID, Uuid::fromString(preset));

    // Unknown ids are not looked up here: the store ignores them.
    const EditPlanCompileResult unchecked = compile(
        planOf(
            {presetOperation("deleteAnnotationPreset", R"(, "assetID": ")" + preset + "\""),
             presetOperation("applyAnnotationPreset", R"(, "annotationID": ")" + annotation +
                                                          R"(", "assetID": ")" + preset + "\"")}),
        f.project);
    // Both edits compile although the preset exists nowhere. This differs from
    // updateAnnotationPreset, which looks its preset up and fails.
    EXPECT_EQ(caseNames(unchecked),
              (std::vector<std::string>{"deleteAnnotationPreset", "applyAnnotationPreset"}));
    EXPECT_EQ(unchecked.descriptions,
              (std::vector<std::string>{"Delete annotation preset", "Apply annotation preset"}));

    struct Row {
        // Owns its text, because these operations are assembled at run time. The messages are
        // literals, so a plain pointer is enough for them.
        std::string json;
        const char* message;
    };
    // Style names are matched with their case, so "Callout" is refused where "callout" works, and
    // a number gets the same message. Without a mode the operation does not count as a clear and
    // asks for an "assetID". The last rows leave out one id at a time to show that each is
    // required.
    for (const Row& row : {
             Row{presetOperation("setDefaultAnnotationPreset",
                                 R"(, "style": "Callout", "mode": "clear")"),
                 "setDefaultAnnotationPreset needs a supported style."},
             Row{presetOperation("setDefaultAnnotationPreset", R"(, "style": 3)"),
                 "setDefaultAnnotationPreset needs a supported style."},
             Row{presetOperation("setDefaultAnnotationPreset", R"(, "style": "callout")"),
                 "Missing required UUID parameter 'assetID'."},
             Row{presetOperation("applyAnnotationPreset", R"(, "assetID": ")" + preset + "\""),
                 "Missing required UUID parameter 'annotationID'."},
             Row{presetOperation("applyAnnotationPreset",
                                 R"(, "annotationID": ")" + annotation + "\""),
                 "Missing required UUID parameter 'assetID'."},
             Row{presetOperation("addAnnotationPreset", ""),
                 "Missing required UUID parameter 'annotationID'."},
         }) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(compileFailure(planOf({row.json}), f.project), row.message);
    }
}

}  // namespace vexelo::annotation_operations_tests
