#include "Vexelo/Editor/Features/Audio/Views/AudioFeature.h"

#include "Vexelo/Editor/Features/Audio/Views/AudioInspectorView.h"

namespace vexelo {

QWidget* AudioFeature::makePage() {
    return new AudioInspectorView(m_context.store, m_openSections);
}

}  // namespace vexelo
