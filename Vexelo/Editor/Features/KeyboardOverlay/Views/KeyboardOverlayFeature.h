#pragma once

// The Keyboard tab as one editor holds it: the keystroke lane, whose runs of typing the overlay
// shows, its page, which follows the preview time, and the keystroke overlay it lays over the
// preview's picture (drawn there, taking no pointer).

#include <QPointer>

#include "Vexelo/Editor/Canvas/Views/CanvasLayerPlace.h"
#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"

class QWidget;

namespace vexelo {

class KeyboardOverlayInspectorView;
class TimelineCanvasView;
class KeyboardOverlayCanvasLayer;

class KeyboardOverlayFeature : public EditorFeature {
public:
    // The context and the open sections outlive the feature.
    KeyboardOverlayFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections)
        : m_context(context), m_openSections(openSections) {}
    ~KeyboardOverlayFeature() override;

    void placeLane(TimelineCanvasView& canvas);
    QWidget* makePage();
    void previewTimeShown() override;
    QWidget* makeCanvasLayer(CanvasLayerHost& host);
    void placeCanvasLayer(const CanvasLayerPlace& place);

private:
    EditorContext& m_context;
    InspectorDisclosureSectionSet& m_openSections;
    QPointer<KeyboardOverlayInspectorView> m_page;
    QPointer<KeyboardOverlayCanvasLayer> m_overlay;
};

}  // namespace vexelo
