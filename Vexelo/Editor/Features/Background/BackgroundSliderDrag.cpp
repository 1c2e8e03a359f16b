#include "Vexelo/Editor/Features/Background/BackgroundSliderDrag.h"

#include "Vexelo/Model/TimelineEditOperation.h"

namespace vexelo {

bool BackgroundSliderDrag::move(const InspectorEdit& edit) {
    if (!edit) return false;
    if (!m_before) {
        m_before = m_store.project();
        m_history = m_store.undoStack();
    }
    const bool changed = m_store.apply(*edit);
    m_changed = m_changed || changed;
    return changed;
}

void BackgroundSliderDrag::end() {
    if (!m_before) return;
    if (m_changed) {
        m_store.setUndoStack(std::move(*m_history));
        m_store.pushUndoSnapshot(std::move(*m_before));
    }
    m_before.reset();
    m_history.reset();
    m_changed = false;
}

}  // namespace vexelo
