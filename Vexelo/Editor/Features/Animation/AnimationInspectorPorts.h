#pragma once

// What the Animation tab's buttons reach beyond the store.

#include <functional>
#include <optional>
#include <string>

#include "Vexelo/Editor/Session/InspectorTab.h"

namespace vexelo {

struct SoundEffectsCatalog;
struct TimelineClipTransition;

struct AnimationInspectorPorts {
    // Plays the transition's sound once, and the last failed sound preview's message.
    std::function<void(const TimelineClipTransition&)> previewTransitionSound;
    std::function<std::optional<std::string>()> soundPreviewError;
    // Shows another tab (the Overlays tab after a spotlight is added).
    std::function<void(InspectorTab)> showTab;
    // The sounds offered; the shared catalogue when none.
    const SoundEffectsCatalog* soundCatalog = nullptr;
};

}  // namespace vexelo
