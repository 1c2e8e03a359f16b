#pragma once

// The Extensions (IDE) tab as one editor holds it: the tab's collapsed sections and selected
// rows, and its page.

#include "Vexelo/Editor/Features/IDE/ActivityInspector.h"
#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"

class QWidget;

namespace vexelo {

class IDEFeature : public EditorFeature {
public:
    // The context outlives the feature.
    IDEFeature(EditorContext& context, InspectorDisclosureSectionSet&) : m_context(context) {}

    QWidget* makePage();

private:
    EditorContext& m_context;
    ActivityTabState m_tab;
};

}  // namespace vexelo
