#pragma once

// The Media tab as one editor holds it: its page, over the window's movie import and segment
// recording and the preview's players.

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"

class QWidget;

namespace vexelo {

class MediaFeature : public EditorFeature {
public:
    // The context outlives the feature.
    MediaFeature(EditorContext& context, InspectorDisclosureSectionSet&) : m_context(context) {}

    QWidget* makePage();

private:
    EditorContext& m_context;
};

}  // namespace vexelo
