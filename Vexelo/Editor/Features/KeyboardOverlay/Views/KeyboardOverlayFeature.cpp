#include "Vexelo/Editor/Features/KeyboardOverlay/Views/KeyboardOverlayFeature.h"

#include "Vexelo/Editor/Features/KeyboardOverlay/KeyboardOverlayInspector.h"
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/KeyboardOverlayInspectorView.h"
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/TimelineKeyboardOverlayView.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

KeyboardOverlayFeature::~KeyboardOverlayFeature() {
    // The overlay goes with the preview; it may not outlive the feature.
    delete m_overlay.data();
}

QWidget* KeyboardOverlayFeature::makePage() {
    auto previewTime = [&context = m_context] {
        const auto& hooks = context.observers.hooks();
        return hooks.previewTime ? hooks.previewTime() : context.store.project().playhead;
    };
    m_page = new KeyboardOverlayInspectorView(m_context.store, m_openSections, previewTime);
    return m_page;
}

void KeyboardOverlayFeature::previewTimeShown() {
    // The tab's live preview; it reads the new time while it is shown.
    if (m_page && m_page->isVisible()) m_page->refresh();
}

QWidget* KeyboardOverlayFeature::makeCanvasLayer(CanvasLayerHost& host) {
    m_overlay = new TimelineKeyboardOverlayView({}, QSizeF(), false, &host.preview);
    m_overlay->setAccessibleName(QStringLiteral("Keystroke overlay"));
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->hide();
    return m_overlay;
}

void KeyboardOverlayFeature::placeCanvasLayer(const CanvasLayerPlace& place) {
    if (!m_overlay) return;
    const KeyboardOverlayCanvas overlay =
        keyboardOverlayCanvas(m_context.store.project(), place.time);
    if (!overlay.presentation) {
        m_overlay->hide();
        return;
    }
    if (m_overlay->geometry() != place.place) m_overlay->setGeometry(place.place);
    m_overlay->setCanvasSize(QSizeF(place.place.size()));
    m_overlay->setSubtitleVisible(overlay.subtitleVisible);
    m_overlay->setPresentation(*overlay.presentation);
    m_overlay->raise();
    m_overlay->show();
}

}  // namespace vexelo
