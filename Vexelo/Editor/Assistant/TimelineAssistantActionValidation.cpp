/*
 * Checks an action draft against the open project and collects messages, without throwing and
 * without changing the store. The entry point switches on the draft's kind: kinds with a range go
 * through the shared time check, the others test the fields or the project state they depend on.
 * Blocking messages and notes are gathered in separate lists, and a check usually continues after
 * the first problem so the user sees several at once. The webcam shape lookup serves the
 * validation and also returns the stored spelling of a shape.
 */
#include "Vexelo/Editor/Assistant/TimelineAssistantActionValidation.h"

#include <array>
#include <cmath>

#include "Vexelo/Editor/Assistant/TimelineAssistantCommands.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

bool isBlankText(const std::optional<std::string>& text) {
    // Absent text and text that is empty after trimming count as the same thing.
    return !text || assistantTrimmed(*text).empty();
}

// A time outside 0…duration, or one that is no number at all, which no edit can place.
void checkActionTime(double time, double duration, std::string_view which,
                     std::vector<std::string>& blocking) {
    if (!std::isfinite(time))
        blocking.push_back("The " + std::string(which) + " time is not a finite number.");
    else if (time < 0 || time > duration)
        blocking.push_back("The " + std::string(which) +
                           " time falls outside the current timeline.");
}

}  // namespace

// A missing time ends the check at once, since there is nothing to compare; a draft without either
// time reports only the start. When both are present, each is checked on its own, so one draft can
// collect several messages.
void validateAssistantActionTimes(const TimelineAssistantActionDraft& draft,
                                  std::vector<std::string>& blocking, double minimumDuration,
                                  double duration) {
    if (!draft.startTime) {
        blocking.push_back("This action is missing a start time.");
        return;
    }
    if (!draft.endTime) {
        blocking.push_back("This action is missing an end time.");
        return;
    }
    const double start = *draft.startTime;
    const double end = *draft.endTime;
    checkActionTime(start, duration, "start", blocking);
    checkActionTime(end, duration, "end", blocking);
    // Only finite times are compared, so a time already reported as not finite doesn't add a
    // second message about length. A reversed range is caught here too: from 5 to 3 the length is
    // -2, which is below any positive minimum.
    if (std::isfinite(start) && std::isfinite(end) && minimumDuration > end - start)
        blocking.push_back("The action duration is too short to apply safely.");
}

TimelineAssistantActionIssue assistantActionIssue(const TimelineAssistantActionDraft& draft,
                                                  const TimelineEditorStore& store) {
    using Kind = TimelineAssistantActionKind;
    TimelineAssistantActionIssue issue;
    auto& blocking = issue.blocking;
    auto& notes = issue.notes;
    const double duration = store.project().duration;
    // There is no default case, so a kind without a case of its own would come back with no
    // issues.
    switch (draft.kind) {
        case Kind::undo:
            if (store.undoStack().empty()) blocking.push_back("There is no edit to undo.");
            break;
        case Kind::redo:
            if (store.redoStack().empty()) blocking.push_back("There is no edit to redo.");
            break;
        case Kind::editPlan:
            if (!draft.editPlan)
                blocking.push_back("This edit plan is missing its operation payload.");
            // An empty preview gives a note and does not block the draft. Without a preview there
            // is no note, because the operation count is not known.
            if (draft.editPlanPreview && draft.editPlanPreview->operationCount == 0)
                notes.push_back("The plan did not produce any timeline operations.");
            break;
        case Kind::setPlayhead:
            // The target must be present and finite; it is not compared with the project's
            // duration here.
            if (!draft.time)
                blocking.push_back("This move needs a target time.");
            else if (!std::isfinite(*draft.time))
                blocking.push_back("The target time is not a finite number.");
            break;
        case Kind::addLowerThird:
            validateAssistantActionTimes(draft, blocking, assistantOverlayMinimumDuration,
                                         duration);
            // Blank text is a note and not a blocking issue, because a default takes its place.
            // The times have no such default, so they block.
            if (isBlankText(draft.title))
                notes.push_back("Title is blank, so the default lower-third title will be used.");
            break;
        case Kind::addTitleCard:
            validateAssistantActionTimes(draft, blocking, assistantOverlayMinimumDuration,
                                         duration);
            if (assistantTitleCardText(draft).empty())
                notes.push_back("Text is blank, so the default title-card copy will be used.");
            if (!isBlankText(draft.subtitle))
                notes.push_back(
                    "Title cards use one text field, so subtitle content will be folded into the "
                    "main title text.");
            break;
        case Kind::addCallout:
            validateAssistantActionTimes(draft, blocking, assistantOverlayMinimumDuration,
                                         duration);
            if (isBlankText(draft.text))
                notes.push_back("Text is blank, so the default callout copy will be used.");
            break;
        case Kind::addSubtitleSegment:
            validateAssistantActionTimes(draft, blocking, assistantSubtitleMinimumDuration,
                                         duration);
            if (isBlankText(draft.text))
                notes.push_back("Text is blank, so the default subtitle text will be used.");
            break;
        // These kinds are passed without looking at the draft's fields or the project, so their
        // issue lists stay empty.
        case Kind::suggestSmartTrim:
        case Kind::suggestFillerCuts:
        case Kind::suggestSpeedUpTyping:
        case Kind::transcribeSubtitles:
        case Kind::runRedactionOCR:
            break;
        case Kind::cutRange:
            // Cuts use the shorter subtitle minimum: a range of 0.09 seconds passes here, while an
            // overlay of the same length is blocked by the 0.1 minimum.
            validateAssistantActionTimes(draft, blocking, assistantSubtitleMinimumDuration,
                                         duration);
            break;
        case Kind::setWebcamPipPosition:
            if (!draft.positionPreset)
                blocking.push_back("This webcam move needs a target position.");
            break;
        case Kind::setWebcamPipShape:
            // Missing text is looked up as an empty word, which matches no shape and so blocks the
            // draft as an unknown shape does.
            if (!assistantWebcamShape(draft.text.value_or("")))
                blocking.push_back("This webcam shape is not supported.");
            break;
        case Kind::applySubtitleStylePreset:
            if (!draft.subtitleStylePreset)
                blocking.push_back("This subtitle style is not supported.");
            break;
        case Kind::setSubtitlePosition:
            if (!draft.subtitlePosition)
                blocking.push_back("This subtitle move needs a target position.");
            break;
        case Kind::setSelectedClipSpeed:
            if (!draft.numericValue)
                blocking.push_back("This speed change needs a target speed.");
            else if (!std::isfinite(*draft.numericValue))
                blocking.push_back("The target speed is not a finite number.");
            // Tested apart from the speed, so a draft with no speed and a project with no selected
            // clip report both problems.
            if (!store.project().selectedClipID)
                blocking.push_back("Select a clip before applying this speed change.");
            break;
    }
    return issue;
}

// Returns the constant's own spelling and not the caller's, so " ROUNDEDRECT " gives
// "roundedRect". The returned view refers to a constant and stays valid after `word` is gone.
std::optional<std::string_view> assistantWebcamShape(std::string_view word) {
    static constexpr std::array<std::string_view, 3> shapes{
        assistantWebcamShapeCircle, assistantWebcamShapeSquare, assistantWebcamShapeRounded};
    // Both sides are lowered because a stored shape name can contain a capital letter; lowering
    // only the input would never match it.
    const std::string lowered = assistantLowercased(assistantTrimmed(word));
    for (std::string_view shape : shapes)
        if (lowered == assistantLowercased(shape)) return shape;
    return std::nullopt;
}

}  // namespace vexelo
