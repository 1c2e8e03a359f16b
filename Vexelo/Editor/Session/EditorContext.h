#pragma once

// The ports every area of one editor is handed: the store and the session beside it, and what the
// assembly does for them (saving, showing a tab, the shared click rules, the one record of an
// item drag, the analyses). An area keeps a reference to the context and never to another area.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Editor/Session/InspectorTab.h"
#include "Vexelo/Editor/Session/TimelineClickModifiers.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class TimelineAnalysisPasses;
class TimelineEditorObservers;
class TimelineEditorStore;
class TimelineTaskExecutor;
struct TimelineClipTransition;
struct TimelineEditorState;

struct EditorContext {
    TimelineEditorStore& store;
    TimelineEditorState& state;
    TimelineEditorObservers& observers;
    // Writes the session file; empty where nothing saves (tests).
    std::function<void()> save;
    // Shows the tab in the inspector, closing the assistant.
    std::function<void(InspectorTab)> focusInspector;
    // Selects a clicked lane or canvas item by the timeline's shared rules.
    TimelineItemClickHandler itemClick;
    // A lane's or layer's item drag starts (true) or ends (false): the preview, the observers
    // and playback then leave the playhead where it is.
    std::function<void(bool)> setItemDragging;
    // Present only with the store's analyses.
    TimelineAnalysisPasses* analyses = nullptr;
    std::shared_ptr<TimelineTaskExecutor> taskExecutor;
    // Shows the tab as focusInspector does, then scrolls the inspector to the card of the item.
    std::function<void(InspectorTab, const TimelineSelectionItem&)> focusInspectorItem;
    // Shows the Zoom tab and scrolls it to the row of the camera keyframe.
    std::function<void(const Uuid&)> focusCameraKeyframe;
    // The preview's players: the project's click sound and a transition's sound played once,
    // the last failed sound preview's message, and a seek of the players (a time and whether
    // they play on). Empty where nothing plays.
    std::function<void()> previewClickSound;
    std::function<void(const TimelineClipTransition&)> previewTransitionSound;
    std::function<std::optional<std::string>()> soundPreviewError;
    std::function<void(double time, bool playing)> seekPlayers;
    // The window's movie import and segment recording; empty without a window.
    std::function<void()> importMedia;
    std::function<void()> recordSegment;
};

}  // namespace vexelo
