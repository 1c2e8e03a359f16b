/*
 * Builds the feature models of one editor over a shared context and lends them out as references,
 * raw pointers and callbacks. The privacy and subtitles parts exist only if the context has both
 * the analyses and a task executor; otherwise their pointers stay null, and the methods here
 * either check for that or pass the null on. makeAssistant() is a separate later step and must run
 * before assistant() is used. What is lent out refers to this object, so its users must stop using
 * it before it is destroyed.
 */
#include "Vexelo/Editor/Shell/Views/EditorFeatureModels.h"

#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantController.h"
#include "Vexelo/Editor/Features/Animation/PunchLane.h"
#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/Editor/Features/Annotations/Views/VisualAssetEditorActions.h"
#include "Vexelo/Editor/Features/Background/Views/BackgroundImageImport.h"
#include "Vexelo/Editor/Features/Camera/WebcamLayoutLane.h"
#include "Vexelo/Editor/Features/Cursor/CursorVisibilityLane.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyLane.h"
#include "Vexelo/Editor/Features/Subtitles/SubtitleLane.h"
#include "Vexelo/Editor/Features/Subtitles/SubtitlesTab.h"
#include "Vexelo/Editor/Features/Zoom/ZoomLane.h"
#include "Vexelo/Editor/Playback/EditorKeyboardShortcuts.h"
#include "Vexelo/Editor/Playback/EditorPlaybackController.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/SegmentLane.h"
#include "Vexelo/Privacy/Tracking/PrivacyRegionAnalysis.h"
#include "Vexelo/Privacy/Tracking/TimelineManualRedactionAnalyzer.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

// Members are built in the order of their declaration, not of this list. The zoom lane takes the
// address of m_expandedSections, which is declared just before it and so is already built here and
// is destroyed after the lane.
EditorFeatureModels::EditorFeatureModels(EditorContext& context)
    : m_context(context),
      m_assetActions(std::make_unique<VisualAssetEditorActions>(context.store)),
      m_overlaysLane(std::make_unique<OverlaysLane>(context.store, SegmentLanePorts::of(context))),
      m_cursorVisibilityLane(
          std::make_unique<CursorVisibilityLane>(context.store, SegmentLanePorts::of(context))),
      m_subtitleLane(std::make_unique<SubtitleLane>(context.store, SegmentLanePorts::of(context))),
      m_webcamLayoutLane(
          std::make_unique<WebcamLayoutLane>(context.store, SegmentLanePorts::of(context))),
      m_punchLane(std::make_unique<PunchLane>(context.store, SegmentLanePorts::of(context))),
      m_zoomLane(std::make_unique<ZoomLane>(ZoomEditing::of(context, &m_expandedSections))) {
    // The strips act by the editor's tool.
    for (SegmentStripLane* strip :
         {&m_cursorVisibilityLane->strip(), &m_subtitleLane->strip(), &m_webcamLayoutLane->strip()})
        strip->followInteractionMode(&context.state.interactionMode);
    // The asset actions are both sender and context object, so the connection ends with them. The
    // check is made when the signal arrives, as the hook may be empty.
    QObject::connect(m_assetActions.get(), &VisualAssetEditorActions::overlaysTabRequested,
                     m_assetActions.get(), [this] {
                         if (m_context.focusInspector)
                             m_context.focusInspector(InspectorTab::annotations);
                     });
    const std::shared_ptr<TimelineTaskExecutor>& executor = context.taskExecutor;
    // One of the two missing is enough to stop here. The region analysis, the privacy inspector,
    // the subtitles tab and the privacy lane are then all null together, which lets other methods
    // test one of them for the group.
    if (!context.analyses || !executor) return;
    TimelineEditorStore& store = context.store;
    // Follows a drawn rectangle's text through the movie, and re-tracks on request.
    m_regionAnalysis = std::make_shared<PrivacyRegionAnalysis>(
        store, std::make_shared<TimelineManualRedactionAnalyzer>(), executor);
    // The region analysis is shared with the inspector and also kept here, because
    // fillPreviewOptions() lends the same one to the preview.
    m_privacy =
        std::make_unique<PrivacyInspector>(store, *context.analyses, executor, m_regionAnalysis);
    m_subtitles = std::make_unique<SubtitlesTab>(store, *context.analyses, executor);
    // Made last because it refers to the inspector. It is also declared after it, so it is
    // destroyed first.
    m_privacyLane = std::make_unique<PrivacyLane>(store, *m_privacy, SegmentLanePorts::of(context));
}

// Defined here, where the lane and tab classes are complete; the header only declares them, and a
// unique_ptr needs the full type to delete its object.
EditorFeatureModels::~EditorFeatureModels() = default;

// The pages get the tabs' own cells by reference or pointer, not copies, so what a page changes
// stays when the page is made again. The privacy and subtitles pointers may be null.
EditorInspectorPageModels EditorFeatureModels::pageModels() {
    // A picture dropped on the Background page; its copy reports back only while the features
    // are there.
    const auto dropBackgroundImage = [this](const QMimeData& data) {
        return importDroppedBackgroundImage(m_context.store, *m_assetActions, data);
    };
    // The hook is looked up at each call, so one installed later takes effect. Without it the
    // project's stored playhead stands in.
    const auto previewTime = [this] {
        const auto& hooks = m_context.observers.hooks();
        return hooks.previewTime ? hooks.previewTime() : m_context.store.project().playhead;
    };
    // The values go by position, so their order must match the declaration of
    // EditorInspectorPageModels.
    EditorInspectorPageModels models{*m_assetActions,     m_cameraTab,       m_expandedSections,
                                     m_privacy.get(),     m_subtitles.get(), m_subtitleScript,
                                     dropBackgroundImage, &m_backgroundTab,  previewTime};
    models.activityTab = &m_activityTab;
    return models;
}

// The assistant is made in every case, but without the subtitles tab and the privacy inspector it
// gets no ports to start their work and no watches on their state.
void EditorFeatureModels::makeAssistant(
    std::function<void(const std::function<void(TimelineEditorState&)>&)> updateState,
    std::function<void(const std::string& event, const std::string& reason)> sendUsageEvent) {
    TimelineAssistantControllerPorts ports;
    ports.updateEditorState = std::move(updateState);
    ports.trackUsageEvent = std::move(sendUsageEvent);
    if (m_subtitles && m_privacy) {
        ports.startSubtitleTranscription = [this] { m_subtitles->startSubtitleTranscription(); };
        ports.cancelSubtitleTranscription = [this] { m_subtitles->cancelSubtitleTranscription(); };
        ports.startRedactionScan = [this] { m_privacy->startRedactionScan(); };
        // Collects the state of both tabs into one value at each call, so the assistant needs no
        // knowledge of either tab's own state type.
        ports.editorActivity = [this] {
            TimelineAssistantActivity activity;
            const TimelineSubtitlesTabState& subtitles = m_subtitles->state();
            activity.isTranscribingSubtitles = subtitles.isTranscribingSubtitles;
            activity.subtitleTranscriptionProgress = subtitles.subtitleTranscriptionProgress;
            activity.subtitleTranscriptionError = subtitles.subtitleTranscriptionError;
            const TimelinePrivacyInspectorState& privacy = m_privacy->state();
            activity.redactionIsAnalyzing = privacy.redactionIsAnalyzing;
            activity.redactionAnalysisProgress = privacy.redactionAnalysisProgress;
            activity.redactionAnalysisStatus = privacy.redactionAnalysisStatus;
            activity.redactionAnalysisError = privacy.redactionAnalysisError;
            return activity;
        };
    }
    m_assistant = std::make_unique<TimelineAssistantController>(m_context, std::move(ports));
    if (!m_subtitles || !m_privacy) return;
    // Subscribed only after m_assistant is set, as the callbacks use it. The subscriptions are
    // declared after the assistant and so end before it is destroyed.
    m_assistantSubtitlesWatch = m_subtitles->subscribe(
        [this](const TimelineSubtitlesTabState&) { m_assistant->editorActivityChanged(); });
    m_assistantPrivacyWatch = m_privacy->subscribe(
        [this](const TimelinePrivacyInspectorState&) { m_assistant->editorActivityChanged(); });
}

void EditorFeatureModels::setLaneInteractionMode(TimelineInteractionMode mode) {
    // Told at every change of the store: a lane hears only of a new tool.
    if (m_overlaysLane->state().interactionMode != mode) m_overlaysLane->setInteractionMode(mode);
    // The privacy lane may be null. The three strips that follow the session's mode since the
    // constructor are not told here.
    if (m_privacyLane && m_privacyLane->state().interactionMode != mode)
        m_privacyLane->setInteractionMode(mode);
    // The punch lane's mode is read from the lane's state but set through its segments.
    if (m_punchLane->state().interactionMode != mode)
        m_punchLane->segments().setInteractionMode(mode);
}

// Again filled by position. Only the privacy lane can be null; the others are made in every
// constructor run.
EditorLaneModels EditorFeatureModels::laneModels() {
    return {*m_overlaysLane,      m_privacyLane.get(),      m_cursorVisibilityLane.get(),
            m_subtitleLane.get(), m_webcamLayoutLane.get(), m_zoomLane.get(),
            m_punchLane.get()};
}

void EditorFeatureModels::fillPreviewOptions(PreviewCanvasOptions& options) {
    options.focusCameraInspector = [this] {
        if (m_context.focusInspector) m_context.focusInspector(InspectorTab::camera);
    };
    // A picture dropped on the preview joins the overlays at the playhead.
    options.dropFiles = [this](const QMimeData& data) {
        return m_assetActions->handleVisualAssetDrop(&data);
    };
    // Lent as raw pointers, null without the analyses. They stay owned here, so the preview must
    // not use them after this object is gone.
    options.privacy = m_privacy.get();
    options.regionAnalysis = m_regionAnalysis.get();
}

// Without the inspector the two hooks are left as the caller had them. Otherwise they capture this
// object and reach the inspector through it.
void EditorFeatureModels::fillKeyContext(EditorKeyContext& keys) {
    if (!m_privacy) return;
    keys.cancelManualRedactionAnalysis = [this](const Uuid& id) {
        m_privacy->cancelManualRedactionAnalysis(id);
    };
    keys.cancelTextReplacementAnalysis = [this](const Uuid& id) {
        m_privacy->cancelTextReplacementAnalysis(id);
    };
}

// Without the inspector the figure keeps the value the caller gave it, rather than being set to
// zero.
void EditorFeatureModels::addPerformanceFigures(PerformanceOverlayFigures& figures) const {
    if (m_privacy)
        figures.lastRedactionAnalysisDurationMs =
            m_privacy->state().lastRedactionAnalysisDurationMs;
}

// The tab's cell outlives its page, so the fields can be synced whether or not the page is open.
void EditorFeatureModels::syncBackgroundFields() {
    syncBackgroundHexFields(m_backgroundTab, m_context.store.project());
}

}  // namespace vexelo
