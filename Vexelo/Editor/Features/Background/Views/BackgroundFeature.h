#pragma once

// The Background tab as one editor holds it: the tab's fields beside the project, which follow
// the project's background, and the tab's page; a picture chosen or dropped there is copied into
// the package while the feature lives.

#include <QObject>

#include "Vexelo/Editor/Features/Background/BackgroundColorOperations.h"
#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"

class QWidget;

namespace vexelo {

class BackgroundFeature : public EditorFeature {
public:
    // The context and the open sections outlive the feature.
    BackgroundFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections);

    QWidget* makePage();
    void editorAppeared() override;

private:
    void syncFields();

    EditorContext& m_context;
    InspectorDisclosureSectionSet& m_openSections;
    BackgroundTabState m_tab;
    QObject m_importOwner;
};

}  // namespace vexelo
