/*
 * Connects the keyboard views to one editor: it makes the lane, the page and the canvas layer,
 * then passes preview times on to the last two. Page and layer are held by guarded pointers, since
 * Qt parents may delete them first.
 */
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/KeyboardOverlayFeature.h"

#include "Vexelo/Editor/Features/KeyboardOverlay/Views/KeyboardOverlayCanvasLayer.h"
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/KeyboardOverlayInspectorView.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Timeline/Views/KeystrokeLaneView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLanePlacement.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

// If the preview went first, the pointer is already null and the delete does nothing.
KeyboardOverlayFeature::~KeyboardOverlayFeature() {
    // The overlay goes with the preview; it may not outlive the feature.
    delete m_overlay.data();
}

void KeyboardOverlayFeature::placeLane(TimelineCanvasView& canvas) {
    placeScaledLaneView(TimelineTrackKind::keystrokes, canvas,
                        new KeystrokeLaneView(m_context.store, &canvas));
}

QWidget* KeyboardOverlayFeature::makePage() {
    // The hook is looked up on every call, so one installed after the page was made still takes
    // effect; without one the playhead serves.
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
    m_overlay = new KeyboardOverlayCanvasLayer(&host.preview);
    return m_overlay;
}

void KeyboardOverlayFeature::placeCanvasLayer(const CanvasLayerPlace& place) {
    // Does nothing until the layer is made, or once the preview has deleted it.
    if (m_overlay) m_overlay->showAt(m_context.store.project(), place.time, place.place);
}

}  // namespace vexelo
