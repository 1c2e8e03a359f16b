#pragma once

// The edits an action draft makes of the open project, by kind: annotations placed by preset,
// subtitle cues, cut ranges, the webcam picture, the subtitle look, the selected clip's speed.
// Each edit is one TimelineEditOperation through the store's `apply`. The kinds that undo, run a
// plan or start an analysis are the controller's; here they make no edit.

#include <optional>
#include <utility>

#include "Vexelo/Editor/Assistant/TimelineAssistantConversation.h"
#include "Vexelo/Editor/Session/InspectorTab.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineAnnotation;
struct TimelineAnnotationPosition;
struct TimelineProject;

// Where an annotation of `kind` sits for the preset; without one, a lower third bottom left, a
// title card in the centre and a callout top right.
TimelineAnnotationPosition assistantAnnotationPosition(
    TimelineAssistantActionKind kind, std::optional<TimelineAssistantPositionPreset> preset);

// The webcam picture's centre for the preset, in fractions of the frame.
std::pair<double, double> assistantWebcamPosition(TimelineAssistantPositionPreset preset);

// The draft's start and end inside the timeline, at least `minimum` apart where it fits.
std::pair<double, double> assistantActionRange(const TimelineAssistantActionDraft& draft,
                                               double minimum, double duration);

// The lower third, title card or callout the draft adds; none for the other kinds.
std::optional<TimelineAnnotation> assistantAnnotation(const TimelineAssistantActionDraft& draft,
                                                      const TimelineProject& project);

// Makes the draft's edits of the kinds that only edit, in order, reading the project as it is
// now; returns whether the kind is one of them.
bool applyAssistantActionEdits(const TimelineAssistantActionDraft& draft,
                               TimelineEditorStore& store);

// The tab shown after the kind is applied; none where the inspector stays as it is.
std::optional<InspectorTab> assistantAppliedActionTab(TimelineAssistantActionKind kind);

}  // namespace vexelo
