#pragma once

// Edit proposals from a recorded coding-agent session (cuts and speed-ups of idle stretches,
// zooms into typed commands and into the agent's responses), either installed beside the
// suggestions of other origins for review, or applied all at once as one undoable step.

#include <functional>
#include <vector>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAgentPlanning.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

// Carries out one suggestion of the project by id, in place, and reports whether it changed the
// project; a carried-out suggestion leaves the suggestion list.
using TimelineSuggestionApplier = std::function<bool(TimelineProject&, const Uuid&)>;

// The planned agent suggestions, ordered by start (equal starts keep the order beat or pacing
// cuts, typing zooms, response zooms). Changes nothing.
std::vector<TimelineAutoEditSuggestion> makeAgentAutoEditSuggestions(
    const TimelineProject& project, const TimelineAgentPlanning& planning);

// Replaces the earlier agent suggestions by freshly planned ones (one edit), keeping the
// suggestions of other origins in front, and selects the first new one. Returns the new ones.
std::vector<TimelineAutoEditSuggestion> regenerateAgentSuggestions(
    TimelineEditorStore& store, const TimelineAgentPlanning& planning);

// Installs the planned suggestions and applies them from the end of the timeline towards its
// start, then fits the project's length to its screen clips, all as one undo step. When any
// application leaves two clips of a track overlapping by more than 0.0001 s the project is put
// back exactly as it was and the result is 0. Returns the number of suggestions that changed the
// project; 0 and nothing changed when nothing is planned. Each suggestion is carried out by
// applyAutoEditSuggestion.
int applyAgentPacingSuggestions(TimelineEditorStore& store, const TimelineAgentPlanning& planning);
// The same with each suggestion carried out by `applySuggestion`.
int applyAgentPacingSuggestions(TimelineEditorStore& store, const TimelineAgentPlanning& planning,
                                const TimelineSuggestionApplier& applySuggestion);

// The project's length from its screen clips alone: duration the latest screen clip end (at
// least 0.08 s), the out point at the end, the in point and playhead pulled inside. A project
// without screen clips is left as it is.
void fitDurationToScreenClips(TimelineProject& project);

}  // namespace vexelo
