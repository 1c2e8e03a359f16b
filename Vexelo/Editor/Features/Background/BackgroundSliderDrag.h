#pragma once

// A slider drag as one edit: every value is applied as it comes, so the preview follows the
// thumb, and when the drag ends the values between are one undo step, the project as it was
// when the drag began. A long drag therefore never pushes older steps out of the history.

#include <optional>

#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

class BackgroundSliderDrag {
public:
    explicit BackgroundSliderDrag(TimelineEditorStore& store) : m_store(store) {}

    // Applies the edit (none applies nothing); the first of a drag remembers the project and
    // its history. Returns whether the store reported a change.
    bool move(const InspectorEdit& edit);
    // Leaves one undo step for the drag's changes, none when it changed nothing.
    void end();
    bool isDragging() const { return m_before.has_value(); }

private:
    TimelineEditorStore& m_store;
    std::optional<TimelineProject> m_before;
    std::optional<TimelineEditorStore::History> m_history;
    bool m_changed = false;
};

}  // namespace vexelo
