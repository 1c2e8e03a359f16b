/*
 * Connects the tab's fields to the project: they are synced when the editor appears and when the
 * hook reports a changed background.
 */
#include "Vexelo/Editor/Features/Background/Views/BackgroundFeature.h"

#include "Vexelo/Editor/Features/Background/Views/BackgroundInspectorView.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

BackgroundFeature::BackgroundFeature(EditorContext& context,
                                     InspectorDisclosureSectionSet& openSections)
    : m_context(context), m_openSections(openSections) {
    context.observers.hooks().backgroundSettingsChanged = [this] { syncFields(); };
}

QWidget* BackgroundFeature::makePage() {
    // The page keeps references to m_tab and m_importOwner, so it must not be used after this
    // feature is gone.
    return new BackgroundInspectorView(m_context.store, m_tab, m_openSections, m_importOwner);
}

void BackgroundFeature::editorAppeared() {
    syncFields();
}

void BackgroundFeature::syncFields() {
    syncBackgroundHexFields(m_tab, m_context.store.project());
}

}  // namespace vexelo
