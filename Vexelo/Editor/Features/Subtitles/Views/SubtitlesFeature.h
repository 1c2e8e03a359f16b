#pragma once

// The Subtitles tab as one editor holds it: the subtitle strip's model, which acts by the
// editor's tool, and its view; with the store's analyses the tab's model (the transcription) and
// its page with the script card's cells; and the captions it lays over the preview's picture,
// cross-fading between cues.

#include <QPointer>
#include <memory>

#include "Vexelo/Editor/Canvas/Views/CanvasLayerPlace.h"
#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/EditorFeature.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleScriptCardState.h"

class QWidget;

namespace vexelo {

class SubtitleLane;
class SubtitleOverlayView;
class SubtitlesTab;
class TimelineCanvasView;

class SubtitlesFeature : public EditorFeature {
public:
    // The context outlives the feature; the feature outlives its views.
    SubtitlesFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections);
    ~SubtitlesFeature() override;

    // None without the store's analyses.
    SubtitlesTab* tab() const { return m_tab.get(); }

    void placeLane(TimelineCanvasView& canvas);
    // None without the store's analyses.
    QWidget* makePage();
    QWidget* makeCanvasLayer(CanvasLayerHost& host);
    void placeCanvasLayer(const CanvasLayerPlace& place);

private:
    EditorContext& m_context;
    std::unique_ptr<SubtitleLane> m_lane;
    std::unique_ptr<SubtitlesTab> m_tab;
    SubtitleScriptCardState m_script;
    QPointer<SubtitleOverlayView> m_captions;
};

}  // namespace vexelo
