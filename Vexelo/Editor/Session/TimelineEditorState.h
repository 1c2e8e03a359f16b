#pragma once

// The editing session's state beside the project: one value per editor window, shared by the
// editor's areas, never saved and never part of the undo history. Cells that only later areas
// read are added with those areas.

#include <cstddef>
#include <optional>
#include <string>

#include "Vexelo/Editor/Session/EditorSplitLayout.h"
#include "Vexelo/Editor/Session/InspectorTab.h"
#include "Vexelo/Editor/Session/TimelineEditorRecords.h"
#include "Vexelo/Editor/Session/TimelineInteractionMode.h"
#include "Vexelo/Editor/Session/TimelineVuzReview.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineSelection.h"

namespace vexelo {

struct PostRecordingJob;
struct TimelineProject;

// What the window hands the editor when it opens it.
struct TimelineEditorOpening {
    std::optional<InspectorTab> initialSelectedInspectorTab;
    bool initialAssistantPanelOpen = false;
};

struct TimelineEditorState {
    // As derived when the editor was made (see makeTimelineEditorState), not as passed.
    std::optional<InspectorTab> initialSelectedInspectorTab;
    bool initialAssistantPanelOpen = false;

    // Playback and preview.
    bool isPlaying = false;
    std::optional<double> hoverPreviewTime;
    std::optional<double> cutPreviewTime;
    std::optional<bool> cutPreviewIsAllowed;
    bool cutPreviewIsOverTimelineItem = false;

    // Voice-over recording: its step, and the take under review.
    TimelineVuzPhase vuzPhase;
    std::optional<TimelineVuzReviewTake> vuzReviewTake;

    // Timeline tools and the item dragged now: a clip or camera keyframe by id, or an item of a
    // lane or canvas layer, which keeps its own drag and reports it through
    // EditorContext::setItemDragging.
    TimelineInteractionMode interactionMode = TimelineInteractionMode::select;
    TimelineSplitScope splitScope = TimelineSplitScope::selected;
    std::optional<Uuid> activeDragClipID;
    std::optional<Uuid> activeZoomCameraKeyframeID;
    bool isItemDragging = false;
    // The camera keyframe of the selected zoom segment that panning the preview reframes.
    std::optional<Uuid> selectedZoomCameraKeyframeID;
    std::optional<FrameHoldRequest> frameHoldRequest;
    std::string frameHoldDurationText = "1.0";

    EditorSplitState split;

    // Selection: the fixed end of a Shift range, and the item the inspector is asked to show.
    std::optional<TimelineSelectionItem> timelineSelectionAnchor;
    std::optional<TimelineSelectionItem> pendingInspectorFocusItem;
    // A camera keyframe whose row the Zoom tab is asked to show.
    std::optional<Uuid> pendingZoomCameraKeyframeFocusID;
    // The browser event chosen on the event lane, by its index in the project's list; an editor
    // event's selection lives in the project.
    std::optional<std::size_t> selectedBrowserEventIndex;

    // Sidebar.
    InspectorTab selectedInspectorTab = InspectorTab::background;
    std::optional<InspectorTab> hoveredInspectorTab;
    bool isAssistantPanelOpen = false;

    // Whether the camera overlay is shown; set from the webcam tracks' visibility each time the
    // editor is shown.
    bool showWebcamPip = true;

    // Whether a timeline item is being dragged: the previews then stay where they are.
    bool isItemDragInProgress() const;
};

// Whether the editor opens with the timeline assistant showing: when asked, when the package's
// post-recording job is pending, running or failed, or when the project carries agent events or
// agent-session suggestions. A completed job alone does not open it.
bool editorOpensWithAssistant(const TimelineProject& project, bool initialAssistantPanelOpen,
                              const PostRecordingJob* postRecordingJob);

// The state a new editor starts with.
TimelineEditorState makeTimelineEditorState(const TimelineProject& project,
                                            const TimelineEditorOpening& opening,
                                            const PostRecordingJob* postRecordingJob);

// What the editor does when it is first shown: the asked-for tab, the assistant when asked,
// a tab the rail offers, and the store's timeline scale within its bounds (returned).
double applyEditorAppearance(TimelineEditorState& state, const TimelineProject& project,
                             double timelineScale);

}  // namespace vexelo
