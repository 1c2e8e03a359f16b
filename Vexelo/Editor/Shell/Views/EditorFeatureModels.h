#pragma once

// The models of one editor's features, made over its context: the overlays lane and the asset
// actions; with the store's analyses the privacy tab, its lane and region analysis and the
// subtitles tab; the tabs' own cells and the inspector's open sections. The editor view owns
// one and hands its parts to the lanes, pages, layers, preview and keys.

#include <functional>
#include <memory>
#include <string>

#include "Vexelo/Editor/Features/Background/BackgroundColorOperations.h"
#include "Vexelo/Editor/Features/Camera/CameraInspectorState.h"
#include "Vexelo/Editor/Features/IDE/ActivityInspector.h"
#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/TimelineInteractionMode.h"
#include "Vexelo/Editor/Shell/Views/EditorInspectorPages.h"
#include "Vexelo/Editor/Shell/Views/EditorLaneViews.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleScriptCardState.h"

class QMimeData;

namespace vexelo {

class CursorVisibilityLane;
class OverlaysLane;
class PrivacyInspector;
class PrivacyLane;
class PrivacyRegionAnalysis;
class SubtitleLane;
class PunchLane;
class SubtitlesTab;
class VisualAssetEditorActions;
class WebcamLayoutLane;
class ZoomLane;
struct EditorKeyContext;
class TimelineAssistantController;
struct PerformanceOverlayFigures;
struct PreviewCanvasOptions;

class EditorFeatureModels {
public:
    explicit EditorFeatureModels(EditorContext& context);
    ~EditorFeatureModels();

    EditorFeatureModels(const EditorFeatureModels&) = delete;
    EditorFeatureModels& operator=(const EditorFeatureModels&) = delete;

    VisualAssetEditorActions& assetActions() { return *m_assetActions; }
    OverlaysLane& overlaysLane() { return *m_overlaysLane; }

    EditorInspectorPageModels pageModels();
    EditorLaneModels laneModels();
    // What the preview takes of the features: dropped pictures, the privacy controls, the
    // camera tab.
    void fillPreviewOptions(PreviewCanvasOptions& options);
    void fillKeyContext(EditorKeyContext& keys);
    void addPerformanceFigures(PerformanceOverlayFigures& figures) const;
    // The Background tab's fields follow the project's background.
    void syncBackgroundFields();
    // The segment lanes take drags and empty-space clicks only with the select tool.
    void setLaneInteractionMode(TimelineInteractionMode mode);
    // The editor's assistant, which starts the transcription and the secret scan of their tabs
    // and shows their state. `updateState` changes the session state and lets the editor catch
    // up; `sendUsageEvent` (may be empty) sends an event with its "reason".
    void makeAssistant(
        std::function<void(const std::function<void(TimelineEditorState&)>&)> updateState,
        std::function<void(const std::string& event, const std::string& reason)> sendUsageEvent);
    TimelineAssistantController& assistant() { return *m_assistant; }

private:
    EditorContext& m_context;
    std::unique_ptr<VisualAssetEditorActions> m_assetActions;
    std::unique_ptr<OverlaysLane> m_overlaysLane;
    std::unique_ptr<CursorVisibilityLane> m_cursorVisibilityLane;
    std::unique_ptr<SubtitleLane> m_subtitleLane;
    std::unique_ptr<WebcamLayoutLane> m_webcamLayoutLane;
    std::unique_ptr<PunchLane> m_punchLane;
    // Present only with the store's analyses.
    std::shared_ptr<PrivacyRegionAnalysis> m_regionAnalysis;
    std::unique_ptr<PrivacyInspector> m_privacy;
    std::unique_ptr<SubtitlesTab> m_subtitles;
    std::unique_ptr<PrivacyLane> m_privacyLane;
    SubtitleScriptCardState m_subtitleScript;
    CameraInspectorState m_cameraTab;
    BackgroundTabState m_backgroundTab;
    ActivityTabState m_activityTab;
    // The open disclosure sections, which every card shares.
    InspectorDisclosureSectionSet m_expandedSections;
    std::unique_ptr<ZoomLane> m_zoomLane;
    std::unique_ptr<TimelineAssistantController> m_assistant;
    Subscription m_assistantSubtitlesWatch;
    Subscription m_assistantPrivacyWatch;
};

}  // namespace vexelo
