#pragma once

// One planned sound hit: a catalogue sound started at a time of the project timeline.

#include <string>

#include "Vexelo/Foundation/Hashing.h"
#include "Vexelo/Model/SoundEffectsSettings.h"

namespace vexelo {

struct SoundCue {
    // Deterministic, made by the cue's source; breaks ties between cues at one time.
    std::string id;
    // Seconds on the project timeline at which the sound starts.
    double time = 0;
    SoundEffectCategory category = SoundEffectCategory::transition;
    std::string soundID;
    // The cue's flavour: a transition kind, "zoomIn", "entrance-fade" ...
    std::string variant;
    // Linear, above 0.0001 for every planned cue.
    double gain = 0;

    bool operator==(const SoundCue&) const = default;
    void hashInto(Hasher& h) const;
};

}  // namespace vexelo
