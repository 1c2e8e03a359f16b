#pragma once

// Each picture track's audio partner: the screen goes with the system audio, the webcam with
// the microphone. Clip edits of one track are carried over to its partner.

#include <optional>
#include <string>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineTrack.h"

namespace vexelo {

// An audio track with the id "system_audio", or whose trimmed, lower-cased source is "system"
// or "computer audio".
bool isSystemAudioTrack(const TimelineTrack& track);

// The id of the first track of the project that partners `track`, or none.
std::optional<std::string> linkedTrackID(const TimelineProject& project,
                                         const std::optional<TimelineTrack>& track);

}  // namespace vexelo
