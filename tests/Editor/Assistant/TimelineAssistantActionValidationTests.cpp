/*
 * Checks assistantActionIssue(), which holds a draft against a store and returns two lists:
 * blocking texts for what stops the action, and notes for what it will do with blank or folded
 * content. Tests start from a draft with little more than its kind, fill in fields step by step
 * and compare the texts word for word. The store supplies the context: the 60-second timeline, the
 * undo and redo steps and the selected clip.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Vexelo/Editor/Assistant/TimelineAssistantActionValidation.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace action_validation_tests {

using Kind = TimelineAssistantActionKind;
using Texts = std::vector<std::string>;

// NaN is neither below nor above any number, so a plain range comparison can miss it; it needs a
// check of its own.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Sets the kind alone, so a test starts from the case in which every optional value is missing.
TimelineAssistantActionDraft draftOf(Kind kind) {
    TimelineAssistantActionDraft draft;
    draft.kind = kind;
    return draft;
}

// Either end may be nullopt, to stand for a time that was never given.
TimelineAssistantActionDraft rangeOf(Kind kind, std::optional<double> start,
                                     std::optional<double> end) {
    auto draft = draftOf(kind);
    draft.startTime = start;
    draft.endTime = end;
    return draft;
}

// GoogleTest builds a new fixture for each test, so edits made to the store in one don't reach the
// next.
class ActionValidation : public ::testing::Test {
protected:
    // Static because it supplies the store's initial value while the fixture is still being built.
    // The 60 seconds are the upper bound in the time checks.
    static TimelineProject minuteProject() {
        TimelineProject project;
        project.duration = 60;
        return project;
    }
    // Asks again on each call, so a change to the draft or the store shows in the next result.
    TimelineAssistantActionIssue issue(const TimelineAssistantActionDraft& draft) {
        return assistantActionIssue(draft, store);
    }
    TimelineEditorStore store{minuteProject()};
};

TEST_F(ActionValidation, HistoryKindsNeedAStep) {
    EXPECT_EQ(issue(draftOf(Kind::undo)).blocking, Texts{"There is no edit to undo."});
    EXPECT_EQ(issue(draftOf(Kind::redo)).blocking, Texts{"There is no edit to redo."});
    // One edit gives a step to undo but none to redo; the undo() below then makes the redo
    // available. Comparing with a default issue shows that there are neither blocking texts nor
    // notes.
    store.apply(TimelineEditOperation::AddSubtitleSegment{1, 2, "one"});
    EXPECT_EQ(issue(draftOf(Kind::undo)), TimelineAssistantActionIssue{});
    EXPECT_EQ(issue(draftOf(Kind::redo)).blocking, Texts{"There is no edit to redo."});
    store.undo();
    EXPECT_EQ(issue(draftOf(Kind::redo)), TimelineAssistantActionIssue{});
}

TEST_F(ActionValidation, TimeChecks) {
    // A missing or non-finite time is reported alone: the first row's end of -5 adds no text.
    // Otherwise start, end and length are each checked, in that order, so 61 to -2 gives three
    // texts. The bounds belong to the timeline: 60 to 60 fails for its length only. The shortest
    // length depends on the kind: a subtitle of 0.08 seconds passes and one of 0.07 does not,
    // while a title card of 0.1 passes.
    const struct {
        Kind kind;
        std::optional<double> start, end;
        Texts blocking;
    } cases[] = {
        {Kind::addCallout, std::nullopt, -5.0, {"This action is missing a start time."}},
        {Kind::addCallout, 1.0, std::nullopt, {"This action is missing an end time."}},
        {Kind::addLowerThird, 0.0, 0.05, {"The action duration is too short to apply safely."}},
        {Kind::addTitleCard, 0.0, 0.1, {}},
        {Kind::addSubtitleSegment, 1.0, 1.08, {}},
        {Kind::addSubtitleSegment,
         1.0,
         1.07,
         {"The action duration is too short to apply safely."}},
        {Kind::cutRange, 5.0, 3.0, {"The action duration is too short to apply safely."}},
        {Kind::cutRange,
         -1.0,
         99.0,
         {"The start time falls outside the current timeline.",
          "The end time falls outside the current timeline."}},
        {Kind::cutRange, 60.0, 60.0, {"The action duration is too short to apply safely."}},
        {Kind::cutRange, 59.9, 60.0, {}},
        {Kind::cutRange,
         61.0,
         -2.0,
         {"The start time falls outside the current timeline.",
          "The end time falls outside the current timeline.",
          "The action duration is too short to apply safely."}},
        // Numbers no edit can place are refused.
        {Kind::cutRange, notANumber, 10.0, {"The start time is not a finite number."}},
        {Kind::addCallout, 1.0, infinity, {"The end time is not a finite number."}},
    };
    for (const auto& c : cases) {
        const auto result = issue(rangeOf(c.kind, c.start, c.end));
        // Compares the whole list, so an extra text or another order fails too. A missing time is
        // printed as -99, a value that no row uses.
        EXPECT_EQ(result.blocking, c.blocking)
            << rawValue(c.kind) << " " << c.start.value_or(-99) << " " << c.end.value_or(-99);
    }
}

TEST_F(ActionValidation, OverlayTextNotes) {
    auto lowerThird = rangeOf(Kind::addLowerThird, 1, 3);
    // The title was never set; a missing title counts as blank.
    EXPECT_EQ(issue(lowerThird).notes,
              Texts{"Title is blank, so the default lower-third title will be used."});
    lowerThird.title = "Jane";
    EXPECT_TRUE(issue(lowerThird).notes.empty());

    const Texts blankCard{"Text is blank, so the default title-card copy will be used."};
    const Texts fold{
        "Title cards use one text field, so subtitle content will be folded into the main title "
        "text."};
    auto card = rangeOf(Kind::addTitleCard, 1, 3);
    // Spaces count as blank, but the title "Intro" still gives the card content, so only the
    // folding of the subtitle is noted.
    card.text = "   ";
    card.title = "Intro";
    card.subtitle = "Part one";
    EXPECT_EQ(issue(card).notes, fold);
    card.text = "Welcome";
    // Now the text alone supplies the content, and the subtitle is still folded in.
    card.title.reset();
    EXPECT_EQ(issue(card).notes, fold);
    card.text = " ";
    // A line break is blank as well, so there is nothing to fold, and without text or title only
    // the default copy is noted.
    card.subtitle = "\n";
    EXPECT_EQ(issue(card).notes, blankCard);

    auto callout = rangeOf(Kind::addCallout, 1, 3);
    callout.text = " \t";
    EXPECT_EQ(issue(callout).notes,
              Texts{"Text is blank, so the default callout copy will be used."});
    auto subtitle = rangeOf(Kind::addSubtitleSegment, 1, 3);
    EXPECT_EQ(issue(subtitle).notes,
              Texts{"Text is blank, so the default subtitle text will be used."});
    // Notes come with blocking texts too.
    auto late = rangeOf(Kind::addSubtitleSegment, 70, 72);
    // Both 70 and 72 lie past the 60 seconds, which gives two blocking texts; the blank text adds
    // its note regardless.
    EXPECT_EQ(issue(late).notes.size(), 1u);
    EXPECT_EQ(issue(late).blocking.size(), 2u);
}

TEST_F(ActionValidation, EditPlanNeedsItsPlan) {
    auto plan = draftOf(Kind::editPlan);
    VexelEditPlanPreview empty;
    empty.operationCount = 0;
    plan.editPlanPreview = empty;
    // A preview alone is not enough: without the plan itself the action is blocked, and the
    // preview's count of 0 adds no note that is checked here.
    const auto withoutPlan = issue(plan);
    EXPECT_EQ(withoutPlan.blocking, Texts{"This edit plan is missing its operation payload."});
    plan.editPlan = VexelEditPlan{};
    const auto emptyPlan = issue(plan);
    EXPECT_TRUE(emptyPlan.blocking.empty());
    EXPECT_EQ(emptyPlan.notes, Texts{"The plan did not produce any timeline operations."});
    // Only the preview's count changes, and the note goes away, so the note depends on that count
    // and not on the plan's own content.
    plan.editPlanPreview->operationCount = 2;
    EXPECT_EQ(issue(plan), TimelineAssistantActionIssue{});
}

TEST_F(ActionValidation, SingleValueKinds) {
    auto playhead = draftOf(Kind::setPlayhead);
    EXPECT_EQ(issue(playhead).blocking, Texts{"This move needs a target time."});
    // Far past the 60 seconds, yet accepted: a playhead move is refused for a missing or
    // non-finite time, not for one out of range.
    playhead.time = 500;  // clamped when applied
    EXPECT_TRUE(issue(playhead).blocking.empty());
    playhead.time = notANumber;
    EXPECT_EQ(issue(playhead).blocking, Texts{"The target time is not a finite number."});

    auto webcam = draftOf(Kind::setWebcamPipPosition);
    EXPECT_EQ(issue(webcam).blocking, Texts{"This webcam move needs a target position."});
    webcam.positionPreset = TimelineAssistantPositionPreset::topRight;
    EXPECT_TRUE(issue(webcam).blocking.empty());

    auto style = draftOf(Kind::applySubtitleStylePreset);
    EXPECT_EQ(issue(style).blocking, Texts{"This subtitle style is not supported."});
    style.subtitleStylePreset = TimelineSubtitleStylePreset::karaoke;
    EXPECT_TRUE(issue(style).blocking.empty());

    auto position = draftOf(Kind::setSubtitlePosition);
    EXPECT_EQ(issue(position).blocking, Texts{"This subtitle move needs a target position."});
    position.subtitlePosition = SubtitlePosition::center;
    EXPECT_TRUE(issue(position).blocking.empty());

    // These kinds carry no value of their own, so a bare draft must give neither blocking texts
    // nor notes.
    for (Kind scan : {Kind::suggestSmartTrim, Kind::suggestFillerCuts, Kind::suggestSpeedUpTyping,
                      Kind::transcribeSubtitles, Kind::runRedactionOCR})
        EXPECT_EQ(issue(draftOf(scan)), TimelineAssistantActionIssue{}) << rawValue(scan);
}

TEST_F(ActionValidation, WebcamShapesAreThePlanEngines) {
    // Outer whitespace and letter case are ignored, and the result has the fixed spelling: "
    // Circle\n" gives "circle", "ROUNDEDRECT" gives "roundedRect". The whole name must match, so
    // "rounded" is refused.
    const struct {
        std::optional<std::string> text;
        std::optional<std::string_view> shape;
    } cases[] = {
        {" Circle\n", "circle"},
        {"square", "square"},
        {"roundedRect", "roundedRect"},
        {"ROUNDEDRECT", "roundedRect"},
        {"rounded", std::nullopt},
        {"ellipse", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto draft = draftOf(Kind::setWebcamPipShape);
        // The draft keeps a missing text as missing, while the direct call below gets an empty
        // string for it; both must end without a shape.
        draft.text = c.text;
        EXPECT_EQ(assistantWebcamShape(c.text.value_or("")), c.shape) << c.text.value_or("(none)");
        EXPECT_EQ(issue(draft).blocking,
                  c.shape ? Texts{} : Texts{"This webcam shape is not supported."})
            << c.text.value_or("(none)");
    }
}

TEST_F(ActionValidation, ClipSpeedNeedsAValueAndASelectedClip) {
    auto speed = draftOf(Kind::setSelectedClipSpeed);
    // The two conditions are checked independently, so both texts appear together. The extra
    // parentheses are needed because the preprocessor would split the braced list at its comma.
    EXPECT_EQ(issue(speed).blocking, (Texts{"This speed change needs a target speed.",
                                            "Select a clip before applying this speed change."}));
    speed.numericValue = infinity;
    EXPECT_EQ(issue(speed).blocking, (Texts{"The target speed is not a finite number.",
                                            "Select a clip before applying this speed change."}));
    // Works on a copy of the project in a second store. issue() is tied to the fixture's store,
    // which has no selection, so the function is called directly below.
    TimelineProject selected = store.project();
    selected.selectedClipID = Uuid::random();  // its existence is not checked
    TimelineEditorStore withClip(selected);
    speed.numericValue = 2;
    EXPECT_EQ(assistantActionIssue(speed, withClip), TimelineAssistantActionIssue{});
}

}  // namespace action_validation_tests
}  // namespace vexelo
