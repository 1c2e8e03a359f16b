#pragma once

// The rules every source of the cue planner shares: which cues are admitted and how their ids
// are written.

#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Audio/Sounds/SoundCue.h"

namespace vexelo {

struct TimelineProject;

// Appends the cue when its time is finite and within [inPoint, outPoint) and its gain is above
// 0.0001; the id is `prefix`, "-", the category's raw value, "-" and the variant.
void admitSoundCue(std::vector<SoundCue>& cues, const TimelineProject& project,
                   std::string_view prefix, double time, SoundEffectCategory category,
                   std::string soundID, std::string variant, double gain);

// A number as a cue id writes it: the shortest text that reads back as the same double, with
// a fractional part or an exponent ("3.0", "1e-05").
std::string soundCueNumberText(double value);

}  // namespace vexelo
