/*
 * Sets up the session state in two steps. makeTimelineEditorState stores the requested tab and the
 * decision about the assistant; applyEditorAppearance later turns them into what is shown, checked
 * against the project. The timeline scale is not part of this state, so it is passed in and its
 * bounded value returned.
 */
#include "Vexelo/Editor/Session/TimelineEditorState.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Protocol/PostRecording/PostRecordingJob.h"

namespace vexelo {

bool TimelineEditorState::isItemDragInProgress() const {
    return activeDragClipID || activeZoomCameraKeyframeID || isItemDragging;
}

bool editorOpensWithAssistant(const TimelineProject& project, bool initialAssistantPanelOpen,
                              const PostRecordingJob* postRecordingJob) {
    if (initialAssistantPanelOpen) return true;
    // The job may be null, which counts as no reason to open.
    if (postRecordingJob && (postRecordingJob->isActive() ||
                             postRecordingJob->status == PostRecordingJobStatus::failed)) {
        return true;
    }
    if (!project.agentEvents.empty()) return true;
    const auto& suggestions = project.autoEditSuggestions;
    return std::any_of(suggestions.begin(), suggestions.end(), [](const auto& suggestion) {
        return suggestion.source == TimelineAutoEditSuggestionSource::agentSession;
    });
}

TimelineEditorState makeTimelineEditorState(const TimelineProject& project,
                                            const TimelineEditorOpening& opening,
                                            const PostRecordingJob* postRecordingJob) {
    TimelineEditorState state;
    state.initialSelectedInspectorTab = opening.initialSelectedInspectorTab;
    // The result can be true although the opening did not ask for it, and applyEditorAppearance
    // acts on this stored value.
    state.initialAssistantPanelOpen =
        editorOpensWithAssistant(project, opening.initialAssistantPanelOpen, postRecordingJob);
    state.isAssistantPanelOpen = state.initialAssistantPanelOpen;
    return state;
}

double applyEditorAppearance(TimelineEditorState& state, const TimelineProject& project,
                             double timelineScale) {
    // The requested tab goes in before the availability check below, so it is replaced too when
    // the project does not offer it.
    if (state.initialSelectedInspectorTab) {
        state.selectedInspectorTab = *state.initialSelectedInspectorTab;
    }
    // This only opens the panel: a false flag leaves one that is already open as it is.
    if (state.initialAssistantPanelOpen) state.isAssistantPanelOpen = true;
    // The first tab the rail offers; Background always is.
    if (!isInspectorTabAvailable(project, state.selectedInspectorTab)) {
        // Set first so that the tab is defined even if the loop finds none.
        state.selectedInspectorTab = InspectorTab::background;
        for (InspectorTab tab : allInspectorTabs())
            if (isInspectorTabAvailable(project, tab)) {
                state.selectedInspectorTab = tab;
                break;
            }
    }
    // NaN would pass through the clamp, so it is caught here; infinities also end at the minimum.
    // Finite values go to the nearer bound: 20 gives 12 and 0.1 gives 0.25.
    if (!std::isfinite(timelineScale)) return TimelineEditorMetrics::minTimelineScale;
    return std::clamp(timelineScale, TimelineEditorMetrics::minTimelineScale,
                      TimelineEditorMetrics::maxTimelineScale);
}

}  // namespace vexelo
