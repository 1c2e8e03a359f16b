/*
 * Empties the default annotation preset slots that name a given preset, through one loop that both
 * public functions share and that can spare a single category.
 */
#include "Vexelo/TimelineEditor/Reducer/TimelineAnnotationDefaultPresetSlots.h"

#include <optional>

#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

namespace {

// Empties the slots of these categories that name the preset.
bool clearSlots(TimelineAnnotationDefaultPresets& defaults, const Uuid& presetID,
                std::optional<TimelineAnnotationPresetCategory> keptCategory) {
    bool cleared = false;
    for (TimelineAnnotationPresetCategory category : allCases<TimelineAnnotationPresetCategory>()) {
        // An empty kept category equals no category, so after a deletion each slot is judged by
        // its ID alone. After an edit the preset's own category is skipped first.
        if (category == keptCategory || defaults.presetID(category) != presetID) continue;
        defaults.setPresetID(std::nullopt, category);
        cleared = true;
    }
    return cleared;
}

}  // namespace

bool clearDefaultPresetSlots(TimelineProject& project, const Uuid& presetID) {
    return clearSlots(project.annotationDefaultPresets, presetID, std::nullopt);
}

bool clearForeignDefaultPresetSlots(TimelineProject& project,
                                    const TimelineAnnotationPreset& preset) {
    return clearSlots(project.annotationDefaultPresets, preset.id, preset.kind.category());
}

}  // namespace vexelo
