#pragma once

// The three larger audio compilations, each appending its edits and exactly one description to
// the given lists or throwing VexelAgentError::invalidRequest.

#include <string>
#include <vector>

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {

// A preset (for the project, or for "trackID"), or the direct settings over the track's own
// settings (else the project's); a preset with any direct setting fails.
void compileSetAudio(const VexelJSONObject& parameters, const TimelineProject& project,
                     std::vector<TimelineEditOperation>& edits,
                     std::vector<std::string>& descriptions);
// Style, track (mode "clear" removes it) and volume, in that order. With a catalogue, a style
// or track it does not list fails, naming those it lists, and a choice that leaves no track
// (so no music plays) is warned of; without one, ids are not checked.
void compileSetBackgroundMusic(const VexelJSONObject& parameters, const TimelineProject& project,
                               const TimelineBackgroundMusicCatalogIndex* catalog,
                               std::vector<TimelineEditOperation>& edits,
                               std::vector<std::string>& descriptions,
                               std::vector<std::string>& warnings);
// The catalogue's styles with their tracks: "lofi (lofi-dusk, lofi-rain); ambient (...)".
std::string backgroundMusicChoicesText(const TimelineBackgroundMusicCatalogIndex& catalog);
// One category's switch and level, or the global ones.
void compileSetSoundEffects(const VexelJSONObject& parameters,
                            std::vector<TimelineEditOperation>& edits,
                            std::vector<std::string>& descriptions);

}  // namespace vexelo
