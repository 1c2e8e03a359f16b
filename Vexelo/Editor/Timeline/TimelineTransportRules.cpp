/*
 * Maps the transport row's controls to the session state and the store: the tool picker and
 * sidebar switch convert to and from state fields, while the slider and the pinch both pass
 * through one clamp before the store's scale is set.
 */
#include "Vexelo/Editor/Timeline/TimelineTransportRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// NaN is caught first because comparisons with it are false, which would leave the result to the
// argument order of min and max. Infinities end at the matching bound.
double zoomWithinRange(double scale) {
    if (std::isnan(scale)) return TimelineEditorMetrics::minTimelineScale;
    return std::min(TimelineEditorMetrics::maxTimelineScale,
                    std::max(TimelineEditorMetrics::minTimelineScale, scale));
}

}  // namespace

TimelineBladeControlOption timelineBladeOption(TimelineInteractionMode mode,
                                               TimelineSplitScope scope) {
    if (mode != TimelineInteractionMode::blade) return TimelineBladeControlOption::select;
    return scope == TimelineSplitScope::all ? TimelineBladeControlOption::bladeAll
                                            : TimelineBladeControlOption::bladeSelected;
}

// Writes the two fields `timelineBladeOption` reads, so a chosen option reads back as itself.
void chooseTimelineBladeOption(TimelineEditorState& state, TimelineBladeControlOption option) {
    switch (option) {
        case TimelineBladeControlOption::select:
            state.interactionMode = TimelineInteractionMode::select;
            return;
        case TimelineBladeControlOption::bladeSelected:
            state.interactionMode = TimelineInteractionMode::blade;
            state.splitScope = TimelineSplitScope::selected;
            return;
        case TimelineBladeControlOption::bladeAll:
            state.interactionMode = TimelineInteractionMode::blade;
            state.splitScope = TimelineSplitScope::all;
            return;
    }
}

EditorSidebarMode editorSidebarMode(const TimelineEditorState& state) {
    return state.isAssistantPanelOpen ? EditorSidebarMode::ai : EditorSidebarMode::ui;
}

void chooseEditorSidebarMode(TimelineEditorState& state, EditorSidebarMode mode) {
    state.isAssistantPanelOpen = mode == EditorSidebarMode::ai;
}

std::string timelineScaleLabel(double scale) {
    char text[32];
    // The format is picked before rounding, so 0.996 shows as "1.00x" and 1 as "1.0x".
    std::snprintf(text, sizeof text, scale < 1 ? "%.2fx" : "%.1fx", scale);
    return text;
}

void setTimelineScaleFromSlider(TimelineEditorStore& store, double value) {
    store.setTimelineScale(zoomWithinRange(value));
}

void TimelineMagnifyGesture::changed(double magnification) {
    // The first change of a pinch fixes the seed. From 2, a magnification of 1.5 asks for 3, and a
    // later 1 asks for 2 again.
    if (!m_seed) m_seed = m_store.timelineScale();
    m_store.setTimelineScale(zoomWithinRange(*m_seed * magnification));
}

void TimelineMagnifyGesture::ended() {
    // Needed after each pinch, or the next would multiply the old starting scale.
    m_seed.reset();
}

}  // namespace vexelo
