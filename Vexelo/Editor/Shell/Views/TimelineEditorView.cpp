#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanel.h"
#include "Vexelo/Editor/Inspector/Views/InspectorColumn.h"
#include "Vexelo/Editor/Playback/Media/EditorPlaybackSession.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/EditorSplitLayout.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Session/TimelinePlayheadWatch.h"
#include "Vexelo/Editor/Shell/Views/EditorFeatures.h"
#include "Vexelo/Editor/Shell/Views/EditorKeyMonitor.h"
#include "Vexelo/Editor/Shell/Views/EditorShellPanes.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Editor/Timeline/Views/TimelinePlayheadRepaints.h"
#include "Vexelo/Editor/Timeline/Views/TimelineTransportToolbar.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzEditorPresentation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr int editorSidePadding = 4;
constexpr int sidebarWidth = 373;
constexpr int previewSidebarSpacing = 12;

}  // namespace

struct TimelineEditorView::Impl {
    Impl(TimelineEditorView& view, TimelineEditorStore& store, TimelineEditorViewOptions opts)
        : view(view),
          store(store),
          options(std::move(opts)),
          state(makeTimelineEditorState(
              store.project(),
              {options.initialSelectedInspectorTab, options.initialAssistantPanelOpen},
              options.postRecordingJob ? &*options.postRecordingJob : nullptr)),
          observers(state, store.project(), {}),
          context{store,
                  state,
                  observers,
                  options.onPersist,
                  {},
                  {},
                  {},
                  options.analysisPasses,
                  store.taskExecutor()},
          features(context),
          playback(
              store, state,
              [this] {
                  observers.evaluate(this->store.project());
                  if (toolbar) toolbar->refresh();
                  if (timelineCanvas) timelineCanvas->playStateChanged();
                  if (playheadRepaints) playheadRepaints->hold(this->state.isPlaying);
              },
              options.onPersist) {
        playback.bind(observers.hooks());
        fillContext();
        features.makeAssistant(
            [this](const std::function<void(TimelineEditorState&)>& change) {
                this->view.updateState(change);
            },
            options.sendUsageEvent);
    }

    TimelineEditorView& view;
    TimelineEditorStore& store;
    TimelineEditorViewOptions options;
    TimelineEditorState state;
    TimelineEditorObservers observers;
    EditorContext context;
    EditorFeatures features;
    EditorPlaybackSession playback;
    bool hasAppeared = false;
    // Between a show and a hide that are not the window system's own (minimising).
    bool isOnScreen = false;
    std::unique_ptr<EditorKeyMonitor> keyMonitor;

    PreviewCanvasView* preview = nullptr;
    QWidget* sidebar = nullptr;
    InspectorColumn* inspector = nullptr;
    TimelineAssistantPanel* assistantPanel = nullptr;
    EditorSplitHandle* splitHandle = nullptr;
    EditorTimelinePane* timelinePane = nullptr;
    TimelineTransportToolbar* toolbar = nullptr;
    TimelineCanvasView* timelineCanvas = nullptr;
    std::unique_ptr<TimelinePlayheadRepaints> playheadRepaints;
    std::unique_ptr<VuzEditorPresentation> voiceOver;
    Subscription subscription;
    TimelinePlayheadWatch playheadWatch{store.project()};

    void fillContext();
    void build();
    void buildPreview();
    void buildSidebar();
    void buildSplitHandle();
    void buildTimeline();
    void buildVoiceOver();
    void layoutPanes();
    QRect previewPaneRect() const;
    void refreshSidebar();
    // After a store notification of `changes`, or any change of the state when none.
    void catchUp(const TimelineEditorStoreChanges* changes = nullptr);
    void appearOnScreen();

    // Shows `tab` in the inspector, closing the assistant.
    void focusTab(InspectorTab tab) {
        view.updateState([tab](TimelineEditorState& s) {
            s.selectedInspectorTab = tab;
            s.isAssistantPanelOpen = false;
        });
    }
};

void TimelineEditorView::Impl::fillContext() {
    context.previewClickSound = [this] { playback.previewClickSound(); };
    context.previewTransitionSound = [this](const TimelineClipTransition& transition) {
        playback.previewTransitionSound(transition);
    };
    context.soundPreviewError = [this] { return playback.soundEffectPreviewError(); };
    context.seekPlayers = [this](double time, bool playing) {
        playback.controller().seekPlayers(time, playing);
    };
    context.importMedia = options.onImportMedia;
    context.recordSegment = options.onRecordSegment;
    // Every lane selects by the timeline's shared rules, from the one anchor of this editor.
    context.focusInspector = [this](InspectorTab tab) { focusTab(tab); };
    context.focusInspectorItem = [this](InspectorTab tab, const TimelineSelectionItem& item) {
        view.updateState([&](TimelineEditorState& s) { focusInspector(s, tab, item); });
    };
    context.focusCameraKeyframe = [this](const Uuid& keyframe) {
        view.updateState([&](TimelineEditorState& s) {
            focusInspector(s, InspectorTab::zoom, std::nullopt);
            s.pendingZoomCameraKeyframeFocusID = keyframe;
        });
    };
    context.itemClick = [this](const TimelineSelectionItem& item,
                               TimelineClickModifiers modifiers) {
        view.updateState([&](TimelineEditorState& s) {
            handleTimelineItemClick(store, s, item, inspectorTabForItemClick(store.project(), item),
                                    modifiers);
        });
    };
    // The one record of an item drag: the preview, the observers and playback read it.
    context.setItemDragging = [this](bool dragging) {
        if (timelineCanvas) timelineCanvas->setLaneItemDragging(dragging);
        view.updateState([dragging](TimelineEditorState& s) { s.isItemDragging = dragging; });
    };
}

void TimelineEditorView::Impl::build() {
    buildPreview();
    buildSidebar();
    buildSplitHandle();
    buildTimeline();
    buildVoiceOver();
    subscription = store.subscribe([this](const TimelineEditorStoreChanges& changes) {
        if (changes.contains(TimelineEditorStoreProperty::project)) catchUp(&changes);
    });
    refreshSidebar();
}

void TimelineEditorView::Impl::buildPreview() {
    PreviewCanvasOptions previewOptions;
    previewOptions.state = [this]() -> const TimelineEditorState& { return state; };
    previewOptions.setInteractionMode = [this](TimelineInteractionMode mode) {
        view.updateState([mode](TimelineEditorState& s) { s.interactionMode = mode; });
    };
    features.addPreviewOptions(previewOptions);
    previewOptions.time = [this] { return playback.previewTime(); };
    previewOptions.measuredFrameRate = [this] { return playback.sourceMeasuredFrameRate(); };
    previewOptions.performanceText = [this] {
        PerformanceOverlayFigures figures = playback.performanceOverlayFigures();
        features.addPerformanceFigures(figures);
        return performanceOverlayText(figures);
    };
    previewOptions.frameSource = std::move(options.previewFrameSource);
    previewOptions.liveCamera = [this] { return voiceOver ? voiceOver->liveCamera() : QImage(); };
    preview = new PreviewCanvasView(store, std::move(previewOptions), &view);
    // Each new frame or time of playback is drawn as the export draws it.
    playback.setPreviewChanged([this, preview = QPointer<PreviewCanvasView>(preview)] {
        if (preview) preview->refresh();
        if (playheadRepaints) playheadRepaints->tickEnded();
    });
    QObject::connect(preview, &PreviewCanvasView::pictureShown, &view, [this] {
        if (playheadRepaints) playheadRepaints->release();
    });
    if (options.openingSize.isValid()) {
        // Its frame is composed on the worker while the rest of the editor is built.
        view.resize(options.openingSize);
        preview->setGeometry(previewPaneRect());
        preview->askBeforeShown();
    }
    // The layers over the preview's picture. A drag shows its live frame through the picture,
    // composed with the edit the release will make.
    features.makeCanvasLayers(*preview, [this] { return playback.previewTime(); });
}

void TimelineEditorView::Impl::buildSidebar() {
    sidebar = new QWidget(&view);
    sidebar->setAccessibleName(QStringLiteral("Sidebar"));
    inspector = new InspectorColumn(
        state,
        [this](const std::function<void(TimelineEditorState&)>& change) {
            view.updateState(change);
        },
        [this](InspectorTab tab) { return features.makePage(tab); }, sidebar);
    if (options.openingSize.isValid()) inspector->makePageAfterFirstPaint();
    assistantPanel = features.makeAssistantPanel(sidebar, options.postRecordingJob);
    // Both sides in one cell: while they cross-fade they lie over each other.
    auto* sidebarLayout = new QGridLayout(sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->addWidget(inspector, 0, 0);
    sidebarLayout->addWidget(assistantPanel, 0, 0);
    inspector->fadeWith(*assistantPanel, state.isAssistantPanelOpen);
}

void TimelineEditorView::Impl::buildSplitHandle() {
    splitHandle = new EditorSplitHandle(&view, &view);
    splitHandle->dragSplitOf(state,
                             [this](const std::function<void(TimelineEditorState&)>& change) {
                                 view.updateState(change);
                             });
}

void TimelineEditorView::Impl::buildTimeline() {
    timelinePane = new EditorTimelinePane(&view);
    auto* paneLayout = new QVBoxLayout(timelinePane);
    paneLayout->setContentsMargins(EditorTimelinePane::padding, EditorTimelinePane::padding,
                                   EditorTimelinePane::padding, EditorTimelinePane::padding);
    paneLayout->setSpacing(10);
    TimelineTransportToolbar::Actions toolbarActions;
    toolbarActions.updateState = [this](const std::function<void(TimelineEditorState&)>& change) {
        view.updateState(change);
    };
    toolbarActions.togglePlayback = [this] {
        playback.controller().togglePlayback();
        if (toolbar) toolbar->refresh();
    };
    toolbarActions.previewTime = [this] { return playback.previewTime(); };
    toolbar = new TimelineTransportToolbar(store, state, std::move(toolbarActions), timelinePane);
    auto* toolbarWrap = new QHBoxLayout;
    toolbarWrap->setContentsMargins(10, 0, 10, 0);
    toolbarWrap->addWidget(toolbar);
    paneLayout->addLayout(toolbarWrap);
    // The canvas changes only its own cells of the state (hover, cut preview, frame hold, the
    // tab after a hold); the panes need no new layout for those.
    timelineCanvas = new TimelineCanvasView(
        store, state,
        [this] {
            observers.evaluate(store.project());
            refreshSidebar();
            toolbar->refresh();
        },
        timelinePane);
    timelineCanvas->setPersist(options.onPersist);
    // Playback stops at a proposed shorter end before it is applied.
    playback.setDisplayedProjectDuration(
        [canvas = QPointer<TimelineCanvasView>(timelineCanvas), this] {
            return canvas ? canvas->projectLength().displayedProjectDuration()
                          : store.project().duration;
        });
    paneLayout->addWidget(timelineCanvas, 1);
    features.placeLaneViews(*timelineCanvas);
    playheadRepaints = std::make_unique<TimelinePlayheadRepaints>(*timelineCanvas, *toolbar);
}

void TimelineEditorView::Impl::buildVoiceOver() {
    VuzPresentationPorts ports;
    ports.catchUp = [this] { catchUp(); };
    ports.refreshToolbar = [this] { toolbar->refresh(); };
    ports.updatePreview = [this] { preview->update(); };
    ports.refreshTimeline = [this] { timelineCanvas->refresh(); };
    ports.cameras = options.vuzCameras;
    voiceOver = std::make_unique<VuzEditorPresentation>(store, state, playback.controller(),
                                                        options.vuzRecorder, view, std::move(ports),
                                                        TimelineTransportToolbar::controlHeight);
    toolbar->setRecordButton(voiceOver->recordButton());
    timelineCanvas->setAddVoiceoverAction([this] { voiceOver->flow().addVoiceoverFromLane(); });
    voiceOver->sync();
}

void TimelineEditorView::Impl::refreshSidebar() {
    inspector->refresh(store.project());
    inspector->showAssistant(state.isAssistantPanelOpen);
}

void TimelineEditorView::Impl::catchUp(const TimelineEditorStoreChanges* changes) {
    observers.evaluate(store.project());
    // A move of the playhead alone, at every tick of playback, leaves the sidebar and the
    // panes as they are; the canvas repaints the playhead itself.
    const TimelineProjectChange change =
        changes ? playheadWatch.see(*changes, store.project()) : playheadWatch.see(store.project());
    const bool playheadOnly = change == TimelineProjectChange::playheadOnly;
    // The preview time follows the playhead, hover and cut preview of the state; while
    // playing, the playback's own call after each tick shows the new time.
    if (preview && !(playheadOnly && state.isPlaying)) preview->refresh();
    if (!playheadOnly) refreshSidebar();
    // The background's look shows in the preview and the inspector alone: the toolbar and the
    // timeline stay as they are at each step of its sliders.
    const bool backgroundOnly = change == TimelineProjectChange::backgroundOnly;
    // The toolbar's readout follows the playhead from its own subscription.
    if (toolbar && !playheadOnly && !backgroundOnly) toolbar->refresh();
    if (!playheadOnly && !backgroundOnly) layoutPanes();
}

QRect TimelineEditorView::Impl::previewPaneRect() const {
    const int contentWidth = std::max(0, view.width() - 2 * editorSidePadding);
    const EditorSplitLayout split =
        editorSplitLayout(view.height(), state.split.previewHeightFraction);
    const int sideWidth = std::min(sidebarWidth, contentWidth);
    return QRect(editorSidePadding, 0,
                 std::max(0, contentWidth - sideWidth - previewSidebarSpacing),
                 int(std::round(split.previewRowHeight)));
}

void TimelineEditorView::Impl::layoutPanes() {
    const int contentWidth = std::max(0, view.width() - 2 * editorSidePadding);
    const int previewHeight = previewPaneRect().height();
    const int handleTop = previewHeight;
    const int paneTop = handleTop + int(EditorSplitLayout::handleHeight);
    const int paneHeight = std::max(0, view.height() - paneTop);
    const int sideWidth = std::min(sidebarWidth, contentWidth);
    preview->setGeometry(previewPaneRect());
    sidebar->setGeometry(editorSidePadding + contentWidth - sideWidth, 0, sideWidth, previewHeight);
    sidebar->raise();
    // Painted last of the panes: a frame composed while the others paint is in the same paint.
    preview->raise();
    if (voiceOver) {
        voiceOver->overlay()->setGeometry(previewPaneRect());
        voiceOver->overlay()->raise();
    }
    splitHandle->setGeometry(editorSidePadding, handleTop, contentWidth,
                             int(EditorSplitLayout::handleHeight));
    timelinePane->setGeometry(editorSidePadding, paneTop, contentWidth, paneHeight);
    timelineCanvas->refresh();
}

TimelineEditorView::TimelineEditorView(TimelineEditorStore& store,
                                       TimelineEditorViewOptions options, QWidget* parent)
    : QWidget(parent), m_impl(std::make_unique<Impl>(*this, store, std::move(options))) {
    setAccessibleName(QStringLiteral("Editor"));
    setAcceptDrops(false);
    // Every pixel is filled in the opaque colour of the canvas: the window need not paint
    // beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_impl->build();
}

TimelineEditorView::~TimelineEditorView() {
    // The panes hold the lanes' and inspectors' models, which the state below owns: they go
    // first.
    m_impl->subscription = {};
    m_impl->keyMonitor.reset();
    // A take still being made stops with the editor; its widgets go with the panes below.
    m_impl->voiceOver.reset();
    // One at a time: a pane takes a sibling of its own with it (the timeline card's shadow).
    while (QWidget* child = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
}

TimelineEditorStore& TimelineEditorView::store() const {
    return m_impl->store;
}
const TimelineEditorState& TimelineEditorView::state() const {
    return m_impl->state;
}
EditorPlaybackSession& TimelineEditorView::playback() {
    return m_impl->playback;
}

PlaybackPreviewFeed& TimelineEditorView::previewFrames() {
    return m_impl->playback;
}

TimelineEditorObservers& TimelineEditorView::observers() {
    return m_impl->observers;
}

void TimelineEditorView::updateState(const std::function<void(TimelineEditorState&)>& change) {
    change(m_impl->state);
    m_impl->catchUp();
}

QWidget* TimelineEditorView::previewPane() const {
    return m_impl->preview;
}
QWidget* TimelineEditorView::sidebar() const {
    return m_impl->sidebar;
}
QWidget* TimelineEditorView::inspectorTabRail() const {
    return m_impl->inspector->rail();
}
QWidget* TimelineEditorView::inspectorPanel() const {
    return m_impl->inspector->panel();
}
QWidget* TimelineEditorView::inspectorContent(InspectorTab tab) const {
    return m_impl->inspector->page(tab);
}
QWidget* TimelineEditorView::assistantPanel() const {
    return m_impl->assistantPanel;
}
void TimelineEditorView::setPostRecordingJob(std::optional<PostRecordingJob> job) {
    m_impl->assistantPanel->setPostRecordingJob(std::move(job));
}
QWidget* TimelineEditorView::splitHandle() const {
    return m_impl->splitHandle;
}
QWidget* TimelineEditorView::timelinePane() const {
    return m_impl->timelinePane;
}
QWidget* TimelineEditorView::timelineToolbarRow() const {
    return m_impl->toolbar;
}
QWidget* TimelineEditorView::timelineCanvas() const {
    return m_impl->timelineCanvas;
}
TimelineVuzFlow& TimelineEditorView::voiceOver() {
    return m_impl->voiceOver->flow();
}
QWidget* TimelineEditorView::vuzRecordButton() const {
    return m_impl->voiceOver->recordButton();
}
QWidget* TimelineEditorView::vuzSetupPopover() const {
    return m_impl->voiceOver->setupPopover();
}
QWidget* TimelineEditorView::vuzOverlay() const {
    return m_impl->voiceOver->overlay();
}

void TimelineEditorView::resizeEvent(QResizeEvent*) {
    m_impl->layoutPanes();
}

void TimelineEditorView::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) m_impl->appearOnScreen();
    if (m_impl->hasAppeared) return;
    m_impl->hasAppeared = true;
    TimelineEditorStore& store = m_impl->store;
    const double scale =
        applyEditorAppearance(m_impl->state, store.project(), store.timelineScale());
    if (scale != store.timelineScale()) store.setTimelineScale(scale);
    m_impl->features.editorAppeared();
    m_impl->catchUp();
}

void TimelineEditorView::Impl::appearOnScreen() {
    if (isOnScreen) return;
    isOnScreen = true;
    playback.appear();
    // The editor's keys while it is on screen.
    keyMonitor = std::make_unique<EditorKeyMonitor>(
        view, [this](EditorKey key, EditorKeyModifiers modifiers) {
            EditorKeyContext keys;
            features.addKeys(keys);
            const bool consumed =
                handleEditorKeyDown(key, modifiers, keys, store, state, playback.controller());
            if (consumed) catchUp();
            return consumed;
        });
}

void TimelineEditorView::hideEvent(QHideEvent* event) {
    // A minimised window keeps its editor; only closing or replacing it tears playback down.
    if (event->spontaneous() || !m_impl->isOnScreen) return;
    m_impl->isOnScreen = false;
    m_impl->playback.disappear();
    m_impl->features.editorDisappeared();
    m_impl->keyMonitor.reset();
}

void TimelineEditorView::paintEvent(QPaintEvent* event) {
    // Under the preview at every frame, and under the playhead's readout at every tick. A
    // region of several rectangles makes the painter fill span by span over Qt's thread pool,
    // which costs more than the fill; each rectangle alone is filled in place.
    QPainter painter(this);
    const QColor background = kelvarTheme(this).timelineCanvasBackground;
    for (const QRect& part : event->region()) {
        painter.setClipRect(part);
        painter.fillRect(part, background);
    }
}

}  // namespace vexelo
