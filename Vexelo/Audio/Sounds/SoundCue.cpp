/*
 * Feeds a cue's fields to a hasher, the same ones equality compares.
 */
#include "Vexelo/Audio/Sounds/SoundCue.h"

namespace vexelo {

void SoundCue::hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(time);
    h.combine(category);
    h.combine(soundID);
    h.combine(variant);
    h.combine(gain);
}

}  // namespace vexelo
