#pragma once

// The Audio tab as one editor holds it: its page, and the background music's row below the
// audio lanes of the timeline.

#include <memory>

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"

class QWidget;

namespace vexelo {

class BackgroundMusicFileLengths;
class TimelineCanvasView;

class AudioFeature : public EditorFeature {
public:
    // The context and the open sections outlive the feature; the feature outlives its views.
    AudioFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections);
    ~AudioFeature() override;

    // The audio lanes' clips are the canvas's; the feature gives it the music's row.
    void placeLane(TimelineCanvasView& canvas);
    QWidget* makePage();

private:
    EditorContext& m_context;
    InspectorDisclosureSectionSet& m_openSections;
    std::unique_ptr<BackgroundMusicFileLengths> m_musicLengths;
};

}  // namespace vexelo
