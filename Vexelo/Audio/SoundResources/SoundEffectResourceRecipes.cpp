/*
 * Keeps a fixed table of synthesis parameters by sound id, each entry either a click or a whoosh,
 * and turns an entry into WAV bytes. A caller looks an id up, checks the result for null and
 * passes the recipe back with the id, which the renderer takes as its seed.
 */
#include "Vexelo/Audio/SoundResources/SoundEffectResourceRecipes.h"

#include <functional>
#include <map>
#include <string>

namespace vexelo {
namespace {

using Click = GeneratedClickSounds::ClickVoice;
using Whoosh = GeneratedTransitionSounds::WhooshVoice;

// The std::less<> comparator lets find take a string_view without building a std::string.
const std::map<std::string, SoundEffectResourceRecipe, std::less<>>& soundEffectRecipeTable() {
    // High-q stages ring like short tones; a second, higher burst makes a rising interval.
    static const std::map<std::string, SoundEffectResourceRecipe, std::less<>> table = {
        {"tavik-open-003", Whoosh{0.3, 500, 2600, 2.8, 0.7, 0.3, 0.06}},
        {"tavik-close-003", Whoosh{0.3, 2600, 500, 2.8, 0.3, 0.3, 0.06}},
        {"tavik-drop-004",
         Click{{{120, 1.4, 1.0}, {480, 1.2, 0.5}}, {{0, 1.0, 900, 1.0}, {0.045, 0.4, 1400, 1.3}}}},
        {"tavik-select-003", Click{{{3000, 9, 1.0}, {1500, 6, 0.4}}, {{0, 1.0, 700, 1.0}}}},
        {"tavik-select-004", Click{{{2400, 9, 1.0}, {1200, 6, 0.4}}, {{0, 1.0, 700, 1.0}}}},
        {"tavik-confirmation-001",
         Click{{{1320, 14, 1.0}, {2640, 10, 0.3}}, {{0, 1.0, 300, 1.0}, {0.07, 0.8, 300, 1.26}}}},
        {"tavik-confirmation-002",
         Click{{{1760, 14, 1.0}, {880, 10, 0.3}}, {{0, 1.0, 400, 1.0}, {0.06, 0.7, 400, 1.5}}}},
    };
    return table;
}

}  // namespace

const SoundEffectResourceRecipe* soundEffectResourceRecipe(std::string_view id) {
    const auto& table = soundEffectRecipeTable();
    auto it = table.find(id);
    // Points into the static table, so callers must not free it.
    return it == table.end() ? nullptr : &it->second;
}

std::vector<std::uint8_t> renderSoundEffectResource(const SoundEffectResourceRecipe& recipe,
                                                    std::string_view id) {
    if (const auto* click = std::get_if<Click>(&recipe))
        return GeneratedClickSounds::render(*click, id);
    // With only two alternatives, a recipe that is not a click must be a whoosh; a third
    // alternative would make std::get throw here.
    return GeneratedTransitionSounds::render(std::get<Whoosh>(recipe), id);
}

}  // namespace vexelo
