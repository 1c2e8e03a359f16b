/*
 * Applies edit operations for selections, chapters, the agent clock and lane toggles directly to
 * the project in the edit context. Each `reduce` overload handles one operation and returns a
 * bool, which is false for selections and for refused chapter edits. Numbers are checked or
 * clamped before they are stored, so that NaN and infinity stay out of chapters and agent events.
 * The span helpers turn two times in either order into a range that respects a minimum length.
 */
#include <algorithm>
#include <cmath>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceOverlaysAndPrivacyCases.h"

namespace vexelo {

namespace overlays_and_privacy {

namespace {

// The single-kind selections share one rule: a selection of one kind deselects the other kinds
// of the exclusive group. A clip transition and a visual asset are outside that group.
bool selectSingleKind(TimelineProject& p, std::optional<Uuid> TimelineProject::*own,
                      const std::optional<Uuid>& id) {
    // Clears first and stores afterwards: the kind being selected is not in the kept list, so the
    // other order would wipe the new id. A nullopt only empties its own field and leaves the other
    // kinds alone.
    if (id)
        clearSelectionsExcept(
            p, {TimelineSelectionKind::clipTransition, TimelineSelectionKind::visualAsset});
    p.*own = id;
    // False although a field was written, so the result does not tell whether the project was
    // touched.
    return false;
}

// The agent events moved by delta along the timeline, none before 0 and none ending before it
// starts. A sum that is not finite counts as 0.
std::vector<AgentSessionEvent> shiftedAgentEvents(const std::vector<AgentSessionEvent>& events,
                                                  double delta) {
    std::vector<AgentSessionEvent> out = events;
    for (AgentSessionEvent& event : out) {
        const double t = event.t + delta;
        event.t = std::isfinite(t) ? std::max(0.0, t) : 0.0;
        if (event.endT) {
            const double endT = *event.endT + delta;
            // Compares with the start already shifted above. With a delta of -2, an event from 1.5
            // to 3 becomes 0 to 1, and one from 0.5 to 1 becomes 0 to 0.
            event.endT = std::isfinite(endT) ? std::max(event.t, endT) : event.t;
        }
    }
    return out;
}

}  // namespace

// ---- Shared rules ----------------------------------------------------------------------------

TimelineSpan rangeForEdit(const TimelineProject& project, double start, double end,
                          TimelineClipEditMode mode, double minimumLength) {
    const double a = clampedTimelineTime(project, start);
    const double b = clampedTimelineTime(project, end);
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    switch (mode) {
        case TimelineClipEditMode::move: {
            // A move keeps the length and shifts the start back from the end of the project. With
            // duration 10 and minimum 0.5, 9.8 to 10 becomes 9.5 to 10. A length above the
            // duration starts at 0.
            const double length = std::max(hi - lo, minimumLength);
            const double newStart =
                std::min(std::max(lo, 0.0), std::max(0.0, project.duration - length));
            return {newStart, newStart + length};
        }
        case TimelineClipEditMode::trimStart: {
            // Nothing starts before 0: an end too near it keeps the minimum length from 0.
            const double newStart = std::max(0.0, std::min(lo, hi - minimumLength));
            // The end moves only when the start has hit 0: with minimum 0.5, 4 to 4.2 becomes 3.7
            // to 4.2, but 0.1 to 0.3 becomes 0 to 0.5.
            return {newStart, std::max(hi, newStart + minimumLength)};
        }
        case TimelineClipEditMode::trimEnd:
            // The start stays and the end gives way: 4 to 4.2 with minimum 0.5 becomes 4 to 4.5.
            return {lo, std::max(hi, lo + minimumLength)};
    }
    return {lo, hi};
}

TimelineSpan privacyTrimRange(const TimelineProject& project, double start, double end) {
    constexpr double minimumLength = 0.1;
    const double a = clampedTimelineTime(project, start);
    const double b = clampedTimelineTime(project, end);
    double lo = std::min(a, b);
    double hi = std::max(a, b);
    // Grows a short span at its end first, then at its start if the project's end is in the way.
    // With duration 10, 9.95 to 9.97 becomes 9.95 to 10 and then 9.9 to 10. A project shorter than
    // 0.1 gets a shorter span.
    if (hi - lo < minimumLength) {
        hi = std::min(project.duration, lo + minimumLength);
        if (hi - lo < minimumLength) lo = std::max(0.0, hi - minimumLength);
    }
    return {lo, hi};
}

std::optional<std::string> storedUserLabel(const std::optional<std::string>& label) {
    if (!label) return std::nullopt;
    std::string text = trimmedWhitespaceAndNewlines(*label);
    // A label of nothing but whitespace is stored as no label, so readers have one empty state to
    // handle.
    if (text.empty()) return std::nullopt;
    return text;
}

// ---- Single-kind selections ------------------------------------------------------------------

bool reduce(TimelineEditContext& context, const Op::SelectSubtitleSegment& payload) {
    return selectSingleKind(context.project, &TimelineProject::selectedSubtitleSegmentID,
                            payload.value);
}

bool reduce(TimelineEditContext& context, const Op::SelectAutoEditSuggestion& payload) {
    return selectSingleKind(context.project, &TimelineProject::selectedAutoEditSuggestionID,
                            payload.value);
}

bool reduce(TimelineEditContext& context, const Op::SelectRedactionDetection& payload) {
    return selectSingleKind(context.project, &TimelineProject::selectedRedactionDetectionID,
                            payload.value);
}

bool reduce(TimelineEditContext& context, const Op::SelectTextReplacementOverlay& payload) {
    return selectSingleKind(context.project, &TimelineProject::selectedTextReplacementOverlayID,
                            payload.value);
}

bool reduce(TimelineEditContext& context, const Op::SelectIDEEvent& payload) {
    TimelineProject& p = context.project;
    p.selectedIDEEventSignature = payload.value;
    // Here the clearing follows the assignment, which works because ideEvent is in the kept list.
    if (payload.value)
        clearSelectionsExcept(
            p, {TimelineSelectionKind::clipTransition, TimelineSelectionKind::visualAsset,
                TimelineSelectionKind::ideEvent});
    return false;
}

// ---- Chapters ----------------------------------------------------------------------------------

bool reduce(TimelineEditContext& context, const Op::AddChapter& payload) {
    if (!holdsOnlyFiniteNumbers(payload.value)) return false;
    TimelineProject& p = context.project;
    p.chapters.insertByTime(payload.value);
    sortChapters(p);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::UpdateChapter& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.chapters, payload.value.id);
    // An unknown id or a number that is not finite leaves the chapters as they were.
    if (!index || !holdsOnlyFiniteNumbers(payload.value)) return false;
    p.chapters.set(*index, payload.value);
    // The update may have changed the chapter's time, so the order is restored; `index` may no
    // longer point at this chapter afterwards.
    sortChapters(p);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::DeleteChapter& payload) {
    return removeAllWithID(context.project.chapters, payload.id);
}

// ---- Agent clock -------------------------------------------------------------------------------

// The package's session file follows in the store that owns the package, after the edit: the
// reducer itself writes no file.
bool reduce(TimelineEditContext& context, const Op::SetAgentClockOffset& payload) {
    constexpr double limit = 10;
    TimelineProject& p = context.project;
    // Tested before the clamp, which would turn infinity into 10; a value that is not finite gives
    // 0 instead.
    const double offset =
        std::isfinite(payload.value) ? std::clamp(payload.value, -limit, limit) : 0.0;
    // The events already contain the old offset, so only the difference is applied: going from 3
    // to 5 moves them by 2. It has to be computed before the field is overwritten.
    const double delta = offset - p.agentClockOffset;
    p.agentClockOffset = offset;
    if (!p.agentEvents.empty()) p.agentEvents = shiftedAgentEvents(p.agentEvents.toVector(), delta);
    return true;
}

// ---- Lane toggles ------------------------------------------------------------------------------

bool reduce(TimelineEditContext& context, const Op::ToggleRedactionsLaneCollapsed&) {
    // The operation carries no target state, so applying it twice restores the lane.
    context.project.redactionsLaneCollapsed = !context.project.redactionsLaneCollapsed;
    return true;
}

bool reduce(TimelineEditContext& context, const Op::ToggleOverlaysLaneCollapsed&) {
    context.project.overlaysLaneCollapsed = !context.project.overlaysLaneCollapsed;
    return true;
}

}  // namespace overlays_and_privacy

}  // namespace vexelo
