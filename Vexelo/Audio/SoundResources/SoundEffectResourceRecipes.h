#pragma once

// How the build synthesises the sound effects that ship as resource files (interface sounds
// for zooms, punches and overlay animations), with the same voices and renderers as the
// generated clicks and whooshes.

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "Vexelo/Audio/Sounds/GeneratedClickSounds.h"
#include "Vexelo/Audio/Sounds/GeneratedTransitionSounds.h"

namespace vexelo {

using SoundEffectResourceRecipe =
    std::variant<GeneratedClickSounds::ClickVoice, GeneratedTransitionSounds::WhooshVoice>;

// The recipe of a resource sound, or null when the build knows none for the id.
const SoundEffectResourceRecipe* soundEffectResourceRecipe(std::string_view id);

// The WAV bytes, seeded by the id as the generated sounds are.
std::vector<std::uint8_t> renderSoundEffectResource(const SoundEffectResourceRecipe& recipe,
                                                    std::string_view id);

}  // namespace vexelo
