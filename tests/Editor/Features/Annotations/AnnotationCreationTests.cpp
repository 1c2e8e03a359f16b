/*
 * Checks how a new annotation is built from a chosen kind, the project's playhead and an optional
 * preset, and how the tab words its buttons, preset menu and summary line. Tests that need
 * selection or undo go through a store with addAnnotationAtPlayhead. The others call the
 * underlying functions on a plain project and read the returned value, so no store state can
 * affect them. Projects come from emptyOverlaysProject, whose default playhead of 5 s the expected
 * times rely on. Fixture ids are derived from a small number, so items in one project need
 * different numbers.
 */
#include <gtest/gtest.h>

#include "AnnotationTabTestStore.h"
#include "Vexelo/Editor/Features/Annotations/AnnotationCanvasLayer.h"
#include "Vexelo/Editor/Features/Annotations/AnnotationCreation.h"
#include "Vexelo/Editor/Features/Annotations/AnnotationsTabTexts.h"
#include "Vexelo/Rendering/States/OverlayAnimationState.h"

namespace vexelo {
namespace annotation_creation_tests {

using namespace annotation_tab_testing;
using Option = AnnotationKindOption;
using Anchor = TimelineAnnotationAnchor;

// The id number and the step number are passed separately so they can differ, as with ids 1 and 2
// holding steps 1 and 5.
TimelineAnnotation stepCounter(std::uint8_t n, std::int64_t step) {
    TimelineAnnotation a;
    a.id = fixtures::fixtureID(n);
    a.kind.value = StepCounterStyle{.stepNumber = step, .label = "Step"};
    a.startTime = 0;
    a.endTime = 1;
    return a;
}

// Scope is only a tag on the preset. The caller still decides whether the preset goes into the
// project's list or is handed over as a library preset.
TimelineAnnotationPreset preset(std::uint8_t n, std::string name, TimelineAnnotationPresetKind kind,
                                TimelineAnnotationPresetScope scope) {
    TimelineAnnotationPreset p;
    p.id = fixtures::fixtureID(n);
    p.name = std::move(name);
    p.scope = scope;
    p.kind = std::move(kind);
    return p;
}

// The font size tells which look won: 30 and 44 are used for presets, and neither equals the
// built-in callout size of 18.
TimelineAnnotationPresetKind calloutLook(double fontSize) {
    return {TimelineCalloutPresetStyle{.fontFamily = "DejaVu Serif", .fontSize = fontSize}};
}

TEST(AnnotationCreation, EachKindStartsWithItsContentPlaceAndLayerAsOneSelectedEdit) {
    struct Row {
        Option option;
        // Compared with kind.value.index(), so reordering the alternatives of that variant fails
        // the test even when the right style was built.
        std::size_t kindIndex;
        TimelineAnnotationPosition position;
    };
    const Row rows[] = {
        {Option::titleCard, 0, {0.5, 0.5, Anchor::center}},
        {Option::lowerThird, 1, {0.5, 0.85, Anchor::bottom}},
        {Option::callout, 2, {0.3, 0.3, Anchor::center}},
        {Option::codeSnippet, 3, {0.5, 0.5, Anchor::center}},
        {Option::stepCounter, 4, {0.15, 0.15, Anchor::topLeft}},
        {Option::spotlight, 5, {0.5, 0.5, Anchor::center}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(annotationKindOptionTitle(row.option)));
        // Each row gets a fresh store, so the annotation count, the selection and the undo depth
        // all come from this one add.
        auto store = overlaysStore(emptyOverlaysProject());
        addAnnotationAtPlayhead(*store, row.option);
        // Stops the test here if nothing was added, since the next line reads element 0.
        ASSERT_EQ(store->project().annotations.size(), 1u);
        const TimelineAnnotation& added = store->project().annotations[0];
        EXPECT_EQ(added.kind.value.index(), row.kindIndex);
        EXPECT_EQ(added.position, row.position);
        // The fade-in runs in the half second before the playhead (5 s).
        EXPECT_DOUBLE_EQ(added.startTime, 4.5);
        // The end is the playhead plus three seconds, 5 + 3 = 8, so the whole annotation lasts 3.5
        // s with the half second of fade-in before the playhead.
        EXPECT_DOUBLE_EQ(added.endTime, 8);
        EXPECT_EQ(added.zOrder, 100);
        EXPECT_EQ(added.entranceAnimation, TimelineAnnotationAnimation::defaultFade());
        EXPECT_EQ(added.exitAnimation, TimelineAnnotationAnimation::defaultFade());
        EXPECT_FALSE(added.generationProvenance);
        EXPECT_EQ(store->project().selectedAnnotationID, added.id);
        // One entry means adding and selecting are undone together. Recording the selection as its
        // own edit would make this 2.
        EXPECT_EQ(store->undoStack().size(), 1u);
        // The raw value must lead back to the same option for every kind.
        EXPECT_EQ(annotationKindOptionFromRawValue(annotationKindOptionRawValue(row.option)),
                  row.option);
    }
    // An unknown raw value gives no option instead of falling back to some kind.
    EXPECT_FALSE(annotationKindOptionFromRawValue("arrow"));
}

// Reads the built-in content directly, with no preset or playhead involved. std::get throws if the
// option produced another kind's style, so each lookup also checks the kind.
TEST(AnnotationCreation, TheStartingContentAndLooksAreTheKindsOwn) {
    const TimelineProject project = emptyOverlaysProject();
    const auto title =
        std::get<TitleCardStyle>(startingAnnotationKind(Option::titleCard, project).value);
    EXPECT_EQ(title.text, "Title");
    EXPECT_EQ(title.fontSize, 48);
    EXPECT_EQ(title.fontWeight, TimelineAnnotationFontWeight::bold);
    const auto lower =
        std::get<LowerThirdStyle>(startingAnnotationKind(Option::lowerThird, project).value);
    EXPECT_EQ(lower.title, "Speaker Name");
    EXPECT_EQ(lower.subtitle, "Title or description");
    const auto code =
        std::get<CodeSnippetStyle>(startingAnnotationKind(Option::codeSnippet, project).value);
    EXPECT_EQ(code.code, "print(\"Hello, world!\")");
    // 6 characters for print and its bracket, 2 quotes, 13 for the greeting and 1 closing bracket
    // make 22, so the quotes carry no backslashes and no line break follows.
    EXPECT_EQ(code.code.size(), 22u);
    // Debian's monospace family stands in for the one the design names.
    EXPECT_EQ(code.fontFamily, annotationCodeFontFamily);
    EXPECT_EQ(std::get<SpotlightStyle>(startingAnnotationKind(Option::spotlight, project).value),
              SpotlightStyle::defaultValue());
}

// Whatever the playhead, the new annotation is seen in full there, on the canvas and in the
// export alike (both take the same animation state): its fade-in runs before the playhead and
// is cut short where the project's start leaves less room, its exit where the end does.
TEST(AnnotationCreation, ANewAnnotationIsFullyShownAtThePlayhead) {
    // Times and fade lengths are in seconds; entrance and exit are the lengths left after the
    // fades are cut to the room available.
    struct Row {
        const char* name;
        double playhead, duration, start, end, entrance, exit;
    };
    // Near the start, 0.2 - 0.5 would be negative, so the start is held at 0 and only 0.2 s remain
    // for the fade-in; the end is 0.2 + 3 = 3.2. With the playhead at 19.8 of 20, the end 22.8 is
    // held at 20, which leaves 0.2 s for the fade-out.
    const Row rows[] = {
        {"mid-project", 5, 20, 4.5, 8, 0.5, 0.5},
        {"near the start", 0.2, 20, 0, 3.2, 0.2, 0.5},
        {"at the start", 0, 20, 0, 3, 0, 0.5},
        {"a second before the end", 19, 20, 18.5, 20, 0.5, 0.5},
        {"a fifth of a second before the end", 19.8, 20, 19.3, 20, 0.5, 0.2},
        {"at the very end", 20, 20, 19.5, 20, 0.5, 0},
        {"a project shorter than a tenth", 0.05, 0.05, 0, 0.05, 0.05, 0},
    };
    const TimelineAnnotationAnimation& fade = TimelineAnnotationAnimation::defaultFade();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (Option option : {Option::titleCard, Option::callout}) {
            const TimelineAnnotation a = newAnnotationAtPlayhead(
                option, std::nullopt, emptyOverlaysProject(row.duration, row.playhead),
                fixtures::fixtureID(1));
            // Compared with a tolerance because differences such as 19.8 - 0.5 are not exact in
            // binary floating point.
            EXPECT_NEAR(a.startTime, row.start, 1e-9);
            EXPECT_NEAR(a.endTime, row.end, 1e-9);
            // A project shorter than the minimum length cannot hold it, so there the annotation
            // only has to fill the project, as in the 0.05 s row.
            EXPECT_GE(a.endTime - a.startTime, std::min(row.duration, minimumNewAnnotationLength));
            EXPECT_NEAR(a.entranceAnimation.duration, row.entrance, 1e-9);
            EXPECT_NEAR(a.exitAnimation.duration, row.exit, 1e-9);
            for (const auto* animation : {&a.entranceAnimation, &a.exitAnimation}) {
                // A fade cut to zero length must turn into the kind none, while the easing stays
                // that of the default fade. At playhead 0 this happens to the entrance, at
                // playhead 20 to the exit.
                const auto kind =
                    animation->duration > 0 ? fade.kind : TimelineAnnotationAnimationKind::none;
                EXPECT_EQ(animation->kind, kind);
                EXPECT_EQ(animation->easing, fade.easing);
            }
            // The canvas and the export are asked at different frame sizes, and both must report
            // full opacity at the playhead.
            const OverlayAnimationState atPlayhead =
                AnnotationCanvasLayer::annotationAnimationState(a, row.playhead, 1280, 720);
            EXPECT_DOUBLE_EQ(atPlayhead.opacity, 1);
            EXPECT_DOUBLE_EQ(atPlayhead.scale, 1);
            EXPECT_DOUBLE_EQ(
                AnnotationRenderer::animationState(a, row.playhead, 1920, 1080).opacity, 1);
        }
    }
    // Where there is room, the fade still comes in from nothing and leaves to nothing.
    const TimelineAnnotation mid = newAnnotationAtPlayhead(
        Option::titleCard, std::nullopt, emptyOverlaysProject(20, 5), fixtures::fixtureID(1));
    // This annotation runs from 4.5 to 8 with half-second fades, so 4.5 and 8 are its invisible
    // ends and 4.75 lies halfway through the fade-in. Only an upper limit is checked there, which
    // leaves the easing curve free.
    EXPECT_DOUBLE_EQ(AnnotationRenderer::animationState(mid, 4.5, 1920, 1080).opacity, 0);
    EXPECT_LT(AnnotationRenderer::animationState(mid, 4.75, 1920, 1080).opacity, 1);
    EXPECT_DOUBLE_EQ(AnnotationRenderer::animationState(mid, 8, 1920, 1080).opacity, 0);
}

// The next number is the largest step plus one, not the count plus one: steps 1 and 5 give 6,
// where counting would give 3. A project without step counters starts at 1.
TEST(AnnotationCreation, StepCountersNumberOnFromTheLargestStep) {
    TimelineProject project = emptyOverlaysProject();
    EXPECT_EQ(nextAnnotationStepNumber(project), 1);
    project.annotations = {stepCounter(1, 1), stepCounter(2, 5)};
    EXPECT_EQ(nextAnnotationStepNumber(project), 6);
    auto store = overlaysStore(project);
    EXPECT_EQ(store->project().annotations.size(), 2u);
    addAnnotationAtPlayhead(*store, Option::stepCounter);
    EXPECT_EQ(store->project().annotations.size(), 3u);
    EXPECT_TRUE(store->project().selectedAnnotationID);
    // Found through the selection instead of by index, so the check does not depend on where in
    // the list the new annotation was put.
    const auto added = annotationWithID(store->project(), store->project().selectedAnnotationID);
    ASSERT_TRUE(added);
    EXPECT_EQ(std::get<StepCounterStyle>(added->kind.value).stepNumber, 6);
}

// Walks through the order in which a look is chosen: a given preset of the same kind, then the
// project's default for that kind, then the built-in look. The text stays the built-in "Note"
// whichever look is used.
TEST(AnnotationCreation, APresetOrTheDefaultStylesTheNewAnnotationButKeepsItsText) {
    TimelineProject project = emptyOverlaysProject();
    project.annotationPresets = {
        preset(1, "Big callout", calloutLook(30), TimelineAnnotationPresetScope::project)};
    // Never added to the project's presets; it reaches the code only as the chosen preset or,
    // later, as an id that the project cannot resolve.
    const TimelineAnnotationPreset library =
        preset(2, "Huge callout", calloutLook(44), TimelineAnnotationPresetScope::library);
    const TimelineAnnotationPreset titleLook =
        preset(3, "Title look", {TimelineTitleCardPresetStyle{.fontSize = 90}},
               TimelineAnnotationPresetScope::project);
    // Captures the project by reference, so each call sees the default preset as it is set at that
    // moment.
    const auto callout = [&](const std::optional<TimelineAnnotationPreset>& chosen) {
        return std::get<CalloutStyle>(
            newAnnotationAtPlayhead(Option::callout, chosen, project, fixtures::fixtureID(9))
                .kind.value);
    };
    // No default: the built-in look.
    EXPECT_EQ(callout(std::nullopt).fontSize, 18);
    EXPECT_EQ(annotationKindButtonSubtitle(Option::callout, project), "Arrow pointing to a region");

    // The default is stored as an id and looked up among the project's presets, so id 1 resolves
    // to "Big callout" without any preset being passed in.
    project.annotationDefaultPresets.calloutPresetID = fixtures::fixtureID(1);
    EXPECT_EQ(callout(std::nullopt).fontSize, 30);
    EXPECT_EQ(callout(std::nullopt).text, "Note");
    EXPECT_EQ(callout(std::nullopt).fontFamily, "DejaVu Serif");
    EXPECT_EQ(annotationKindButtonSubtitle(Option::callout, project), "Default: Big callout");
    // A chosen preset wins over the default; one of another kind falls back to the default.
    EXPECT_EQ(callout(library).fontSize, 44);
    EXPECT_EQ(callout(library).text, "Note");
    // Size 30 shows that the title look was passed over for the project default; its own 90 must
    // not reach a callout.
    EXPECT_EQ(callout(titleLook).fontSize, 30);

    // A default naming no project preset (or a library preset) is no default.
    project.annotationDefaultPresets.calloutPresetID = library.id;
    // Id 2 is not among the project's presets, so the size drops from 30 back to 18.
    EXPECT_EQ(callout(std::nullopt).fontSize, 18);
    EXPECT_FALSE(kindDefaultPresetName(Option::callout, project));
}

// The input puts callouts before the title card, but the title section must come first, so the
// order follows the categories and not the presets. Categories without presets get no section,
// which is why two kinds give exactly two.
TEST(AnnotationCreation, TheFromPresetMenuListsCategoriesInOrderProjectPresetsFirst) {
    TimelineProject project = emptyOverlaysProject();
    EXPECT_TRUE(annotationPresetMenuSections(project, {}).empty());
    project.annotationPresets = {
        preset(1, "Project callout", calloutLook(30), TimelineAnnotationPresetScope::project)};
    const std::vector<TimelineAnnotationPreset> library = {
        preset(2, "Library callout", calloutLook(44), TimelineAnnotationPresetScope::library),
        preset(3, "Library title", {TimelineTitleCardPresetStyle{}},
               TimelineAnnotationPresetScope::library)};
    const auto sections = annotationPresetMenuSections(project, library);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].category, TimelineAnnotationPresetCategory::titleCard);
    ASSERT_EQ(sections[0].presets.size(), 1u);
    EXPECT_EQ(sections[1].category, TimelineAnnotationPresetCategory::callout);
    ASSERT_EQ(sections[1].presets.size(), 2u);
    // Within a section the project's presets come before the library's.
    EXPECT_EQ(sections[1].presets[0].name, "Project callout");
    EXPECT_EQ(sections[1].presets[1].name, "Library callout");
}

// Covers both forms of the counted words: zero and three take the plural, one takes the singular.
TEST(AnnotationCreation, TextsOfTheAddCardAndTheOverlaysCard) {
    EXPECT_EQ(annotationKindOptionHelpText(Option::lowerThird),
              "Add a lower third overlay at the playhead.");
    TimelineProject project = emptyOverlaysProject();
    EXPECT_EQ(overlaysSummaryLine(project),
              "0 annotations \u2022 0 asset instances \u2022 0 watermarks");
    project.annotations = {stepCounter(1, 1)};
    EXPECT_EQ(overlaysSummaryLine(project),
              "1 annotation \u2022 0 asset instances \u2022 0 watermarks");
    project.annotations = {stepCounter(1, 1), stepCounter(2, 2), stepCounter(3, 3)};
    // A watermark with a picture counts while it is switched off.
    project.watermarkSettings.isEnabled = false;
    project.watermarkSettings.imageAssetPath = "assets/logo.png";
    EXPECT_EQ(overlaysSummaryLine(project),
              "3 annotations \u2022 0 asset instances \u2022 1 watermark");
}

}  // namespace annotation_creation_tests
}  // namespace vexelo
