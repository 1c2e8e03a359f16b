#include "Vexelo/Editor/Inspector/Views/InspectorSliderFeed.h"

#include <QEvent>
#include <QTimer>

#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {

InspectorSliderFeed::InspectorSliderFeed(KelvarSlider& slider, TimelineEditorStore& store,
                                         Edit edit, std::function<void()> edited)
    : QObject(&slider),
      m_slider(slider),
      m_store(store),
      m_edit(std::move(edit)),
      m_edited(std::move(edited)),
      m_drag(store) {
    slider.installEventFilter(this);
    connect(&slider, &KelvarSlider::valueChanged, this, &InspectorSliderFeed::reported);
}

void InspectorSliderFeed::reported(double value) {
    const bool dragging = m_slider.isDragging();
    // A key press is an edit of its own: a drag's queued value goes first.
    if (!dragging && m_pending && m_pendingIsDrag) finishDrag();
    const bool scheduled = m_pending.has_value();
    m_pending = value;
    m_pendingIsDrag = dragging;
    if (!scheduled) QTimer::singleShot(0, this, &InspectorSliderFeed::applyPending);
}

void InspectorSliderFeed::applyPending() {
    if (!m_pending) return;
    const double value = *m_pending;
    const bool drag = m_pendingIsDrag;
    m_pending.reset();
    const InspectorEdit edit = m_edit ? m_edit(value) : InspectorEdit{};
    if (drag)
        m_drag.move(edit);
    else if (edit)
        m_store.apply(*edit);
    if (m_edited) m_edited();
    // A drag released before its last value came round ends with it.
    if (drag && !m_slider.isDragging()) m_drag.end();
}

void InspectorSliderFeed::finishDrag() {
    if (m_pending && m_pendingIsDrag) applyPending();
    m_drag.end();
}

bool InspectorSliderFeed::eventFilter(QObject* watched, QEvent* event) {
    // The slider ends its drag in its own handler, after this filter: finish once it has.
    if (watched == &m_slider && event->type() == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, this, &InspectorSliderFeed::finishDrag);
    return QObject::eventFilter(watched, event);
}

}  // namespace vexelo
