#pragma once

// The Info tab as one editor holds it: its page.

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"

class QWidget;

namespace vexelo {

class InfoFeature : public EditorFeature {
public:
    // The context and the open sections outlive the feature.
    InfoFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections)
        : m_context(context), m_openSections(openSections) {}

    QWidget* makePage();

private:
    EditorContext& m_context;
    InspectorDisclosureSectionSet& m_openSections;
};

}  // namespace vexelo
