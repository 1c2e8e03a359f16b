/*
 * Opens one store gesture on the first edit and closes it once, from end() or from the destructor,
 * provided the store still lives.
 */
#include "Vexelo/Editor/Inspector/InspectorSliderDrag.h"

#include "Vexelo/Model/TimelineEditOperation.h"

namespace vexelo {

InspectorSliderDrag::~InspectorSliderDrag() {
    end();
}

void InspectorSliderDrag::begin() {
    if (m_dragging || m_storeLifetime.expired()) return;
    m_store.beginEditGesture();
    m_dragging = true;
}

bool InspectorSliderDrag::move(const InspectorEdit& edit) {
    if (!edit) return false;
    begin();
    return m_store.apply(*edit);
}

void InspectorSliderDrag::end() {
    if (!m_dragging) return;
    // Cleared first, so the destructor's call after an explicit end() does nothing.
    m_dragging = false;
    if (!m_storeLifetime.expired()) m_store.endEditGesture();
}

}  // namespace vexelo
