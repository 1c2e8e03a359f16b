/*
 * Merges a resolved project into the open one in two stages. The first is a pure function: it
 * copies the open project, drops its agent-derived items and adds those of the resolved one, list
 * by list. The second compares the result with the store's project and installs it only when
 * something differs, so an empty merge leaves the undo and redo history alone.
 */
#include "Vexelo/Editor/Window/EditorPostRecordingMerge.h"

#include <set>

#include "Vexelo/Foundation/RecordedLane.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAgentSessionEdits.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

std::set<Uuid> promptEventIDs(const TimelineProject& project) {
    std::set<Uuid> ids;
    for (const AgentSessionEvent& event : project.agentEvents)
        if (event.kind == AgentSessionEventKind::prompt) ids.insert(event.id);
    return ids;
}

// An annotation without provenance, or one the user has edited, does not count as derived, so the
// merge keeps it from the open project.
bool isAgentDerivedAnnotation(const TimelineAnnotation& annotation) {
    const auto& provenance = annotation.generationProvenance;
    return provenance && !provenance->isUserEdited &&
           provenance->targetKey.starts_with(agentAnnotationTargetKeyPrefix);
}

bool isAgentSuggestion(const TimelineAutoEditSuggestion& suggestion) {
    return suggestion.source == TimelineAutoEditSuggestionSource::agentSession;
}

}  // namespace

TimelineProject mergedPostRecordingProject(const TimelineProject& open,
                                           const TimelineProject& resolved) {
    TimelineProject merged = open;
    const std::set<Uuid> newPrompts = promptEventIDs(resolved);
    // A prompt's chapter carries the ID of its event. With prompts P1 in the open project and P1,
    // P2 in the resolved one, chapters P1 and P2 are taken from the resolved side, and a chapter
    // with any other ID stays. Including the new prompts prevents a duplicate when the open
    // project already has a chapter P2 but not its event.
    std::set<Uuid> stale = promptEventIDs(open);
    stale.insert(newPrompts.begin(), newPrompts.end());

    merged.agentEvents = resolved.agentEvents;
    merged.agentClockOffset = resolved.agentClockOffset;

    std::vector<TimelineChapter> chapters;
    for (const TimelineChapter& chapter : open.chapters)
        if (!stale.contains(chapter.id)) chapters.push_back(chapter);
    for (const TimelineChapter& chapter : resolved.chapters)
        if (newPrompts.contains(chapter.id)) chapters.push_back(chapter);
    // Stable, so at equal starts the open project's chapters come before the resolved ones.
    std::stable_sort(
        chapters.begin(), chapters.end(),
        [](const TimelineChapter& a, const TimelineChapter& b) { return a.start < b.start; });
    merged.chapters.assign(std::move(chapters));

    replaceAgentBeatZoomSegments(merged, resolved);

    std::vector<TimelineAnnotation> annotations;
    for (const TimelineAnnotation& annotation : open.annotations)
        if (!isAgentDerivedAnnotation(annotation)) annotations.push_back(annotation);
    for (const TimelineAnnotation& annotation : resolved.annotations)
        if (isAgentDerivedAnnotation(annotation)) annotations.push_back(annotation);
    std::stable_sort(annotations.begin(), annotations.end(),
                     [](const TimelineAnnotation& a, const TimelineAnnotation& b) {
                         return a.startTime < b.startTime;
                     });
    merged.annotations = TimelineAnnotationLane(std::move(annotations));

    std::vector<TimelineAutoEditSuggestion> suggestions;
    for (const TimelineAutoEditSuggestion& suggestion : open.autoEditSuggestions)
        if (!isAgentSuggestion(suggestion)) suggestions.push_back(suggestion);
    std::optional<Uuid> firstAgentSuggestion;
    for (const TimelineAutoEditSuggestion& suggestion : resolved.autoEditSuggestions)
        if (isAgentSuggestion(suggestion)) {
            if (!firstAgentSuggestion) firstAgentSuggestion = suggestion.id;
            suggestions.push_back(suggestion);
        }
    merged.autoEditSuggestions.assign(std::move(suggestions));
    // Replaces whatever the user had selected, and clears the selection when the resolved project
    // has no agent suggestion.
    merged.selectedAutoEditSuggestionID = firstAgentSuggestion;
    return merged;
}

bool applyPostRecordingMerge(TimelineEditorStore& store, const TimelineProject& resolved) {
    TimelineProject merged = mergedPostRecordingProject(store.project(), resolved);
    // Keeps the revision out of the comparison below, so only a difference in content counts as a
    // change.
    merged.revision = store.project().revision;
    if (merged == store.project()) return false;
    // One undo step for the whole merge, so that one undo takes all of it back.
    store.notifying([&] {
        // Has to come before setProject, while the store still holds the state that undo should
        // bring back.
        store.pushUndoSnapshot(store.project());
        store.setRedoStack({});
        // Copied out first, because the next line moves merged away.
        const std::optional<Uuid> selected = merged.selectedAutoEditSuggestionID;
        store.setProject(std::move(merged));
        // Keeps the multi-selection in step with the selected suggestion; not a history step.
        store.apply(TimelineEditOperation::SelectAutoEditSuggestion{selected});
    });
    return true;
}

}  // namespace vexelo
