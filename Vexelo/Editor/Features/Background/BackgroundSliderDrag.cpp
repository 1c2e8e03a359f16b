/*
 * Groups the edits of one slider drag: the first real edit opens the store's edit gesture, and
 * end() or the destructor closes it exactly once.
 */
#include "Vexelo/Editor/Features/Background/BackgroundSliderDrag.h"

#include "Vexelo/Model/TimelineEditOperation.h"

namespace vexelo {

BackgroundSliderDrag::~BackgroundSliderDrag() {
    end();
}

bool BackgroundSliderDrag::move(const InspectorEdit& edit) {
    if (!edit) return false;
    if (!m_dragging) {
        m_store.beginEditGesture();
        m_dragging = true;
    }
    return m_store.apply(*edit);
}

void BackgroundSliderDrag::end() {
    if (!m_dragging) return;
    m_dragging = false;
    m_store.endEditGesture();
}

}  // namespace vexelo
