#include "Vexelo/Editor/Features/IDE/Views/IDEFeature.h"

#include <filesystem>

#include "Vexelo/Editor/Features/IDE/Views/ActivityInspectorView.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

QWidget* IDEFeature::makePage() {
    TimelineEditorStore& store = m_context.store;
    // The split looks the screen clip up in the project: its files are not asked for.
    auto screenClipAt = [&store](double time) {
        return playbackClip(store.project(), TimelineTrackKind::screencast, time,
                            [](const std::filesystem::path&) { return true; });
    };
    return new ActivityInspectorView(store, m_tab, m_context.focusInspector, screenClipAt);
}

}  // namespace vexelo
