/*
 * Creates the Info page without a parent, so the caller has to own it.
 */
#include "Vexelo/Editor/Features/Info/Views/InfoFeature.h"

#include "Vexelo/Editor/Features/Info/Views/ClipInfoInspectorView.h"

namespace vexelo {

QWidget* InfoFeature::makePage() {
    return new ClipInfoInspectorView(m_context.store, m_openSections);
}

}  // namespace vexelo
