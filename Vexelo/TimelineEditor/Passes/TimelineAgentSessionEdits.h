#pragma once

// Turning a recorded coding-agent session into timeline material: the clip tracks cut at every
// change of recorded window with each screen clip labelled by its window, chapters and title
// cards for the user's prompts, code snippets for file edits, and the chapters and zooms the beat
// planner derives from the agent's beats. A rerun first removes what an earlier run generated,
// except what the user edited.
//
// The project-level functions change a project in place. The store-level ones run them through
// TimelineEditorStore::changeProject without an undo step: the project gets a new revision, so
// autosave sees the change, but history is left as it is.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/UTF8.h"  // userPerceivedPrefix
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAgentPlanning.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

// Target-key prefixes that mark generated items: annotations from the session pass and zoom
// segments from the agent's beats.
inline constexpr std::string_view agentAnnotationTargetKeyPrefix = "agent:";
inline constexpr std::string_view agentBeatZoomTargetKeyPrefix = "agentBeat:";

// Whether a zoom segment came from the agent's beats: source "agentBeat", or a provenance whose
// target key begins with "agentBeat:".
bool isAgentBeatZoomSegment(const TimelineZoomSegment& segment);

// The chapter and the title card of a prompt event, and the code snippet of a file edit (none
// without an edit text). The title card and the snippet get new ids.
TimelineChapter agentPromptChapter(const AgentSessionEvent& prompt);
TimelineAnnotation agentPromptTitleCard(const AgentSessionEvent& prompt, double projectDuration);
std::optional<TimelineAnnotation> agentFileEditSnippet(const AgentSessionEvent& fileEdit,
                                                       double projectDuration);

// Labels every screen clip with the take it shows: the last take that begins at or before the
// clip's start, else the first that begins before its end.
void tagClipsWithAgentTakes(TimelineProject& project,
                            const std::vector<TimelineAgentWindowTake>& takes);

// Splits the clip tracks at the start of every window take after the first, then labels the
// screen clips. Returns the number of take times at which a split added clips.
int splitClipsAtAgentTakes(TimelineProject& project, const TimelineAgentPlanning& planning);

// The whole session pass: the take split, then the prompt chapters and title cards, file-edit
// snippets and the beat planner's chapters and zooms, replacing an earlier run's unedited items.
void generateAgentSessionEdits(TimelineProject& project, const TimelineAgentPlanning& planning);

// Replaces the project's unedited agent-beat zooms by those of `resolved`, a freshly resolved
// copy of the same project; user-edited beat zooms stay and are not duplicated.
void replaceAgentBeatZoomSegments(TimelineProject& project, const TimelineProject& resolved);

// The same passes on a store's project: a new revision when they change it, no undo step.
int splitClipsAtAgentTakes(TimelineEditorStore& store, const TimelineAgentPlanning& planning);
void generateAgentSessionEdits(TimelineEditorStore& store, const TimelineAgentPlanning& planning);
// Installs an imported or merged coding-agent session as the project's agent events and clock
// offset, without an undo step (the session file on disk changes with it).
void installAgentSession(TimelineEditorStore& store, const std::vector<AgentSessionEvent>& events,
                         double clockOffset);
void replaceAgentBeatZoomSegments(TimelineEditorStore& store, const TimelineProject& resolved);

}  // namespace vexelo
