#pragma once

// A slider drag as one edit: every value is applied as it comes, so the preview follows the
// thumb, inside one edit gesture of the store, so the drag is one undo step back to the project
// as it was when the drag began and a long drag never pushes older steps out of the history.
// Every slider of the inspector drags through one.

#include <memory>

#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

class InspectorSliderDrag {
public:
    explicit InspectorSliderDrag(TimelineEditorStore& store)
        : m_store(store), m_storeLifetime(store.lifetime()) {}
    ~InspectorSliderDrag();
    InspectorSliderDrag(const InspectorSliderDrag&) = delete;
    InspectorSliderDrag& operator=(const InspectorSliderDrag&) = delete;

    // Begins the gesture, unless it has begun.
    void begin();
    // Applies the edit (none applies nothing); the first of a drag begins the gesture. Returns
    // whether the store reported a change.
    bool move(const InspectorEdit& edit);
    // Ends the gesture: its changes are one undo step, none when it changed nothing. A gesture
    // left open would make every later edit part of it.
    void end();
    bool isDragging() const { return m_dragging; }

private:
    TimelineEditorStore& m_store;
    std::weak_ptr<TimelineEditorStore*> m_storeLifetime;
    bool m_dragging = false;
};

}  // namespace vexelo
