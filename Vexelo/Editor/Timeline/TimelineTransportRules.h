#pragma once

// The rules behind the transport row above the timeline and the zoom gestures: which tool the
// picker shows and what choosing one sets, the sidebar switch, the zoom slider and its label,
// and the pinch (Ctrl+wheel or a touchpad's zoom gesture) that zooms the lanes. The row owns no
// state of its own; it reads and writes the editor's session state and the store.

#include <optional>
#include <string>

#include "Vexelo/Editor/Session/TimelineEditorRecords.h"
#include "Vexelo/Editor/Session/TimelineInteractionMode.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineEditorState;

enum class TimelineBladeControlOption { select, bladeSelected, bladeAll };

// Any drawing mode shows as the select tool.
TimelineBladeControlOption timelineBladeOption(TimelineInteractionMode mode,
                                               TimelineSplitScope scope);
// Select leaves the split scope as it was; the two blades set it.
void chooseTimelineBladeOption(TimelineEditorState& state, TimelineBladeControlOption option);

EditorSidebarMode editorSidebarMode(const TimelineEditorState& state);
void chooseEditorSidebarMode(TimelineEditorState& state, EditorSidebarMode mode);

// "0.50x" below 1, "1.0x" from 1 on.
std::string timelineScaleLabel(double scale);
// The slider's value held within the zoom range; the store tells its observers only of a change.
void setTimelineScaleFromSlider(TimelineEditorStore& store, double value);

// A pinch multiplies the scale it began at, never the previous step's, so returning the fingers
// to where they started restores the starting zoom even after a bound was reached.
class TimelineMagnifyGesture {
public:
    explicit TimelineMagnifyGesture(TimelineEditorStore& store) : m_store(store) {}

    // `magnification` is cumulative: 1 at the start of the pinch.
    void changed(double magnification);
    void ended();
    bool isMagnifying() const { return m_seed.has_value(); }
    const std::optional<double>& seed() const { return m_seed; }

private:
    TimelineEditorStore& m_store;
    std::optional<double> m_seed;
};

}  // namespace vexelo
