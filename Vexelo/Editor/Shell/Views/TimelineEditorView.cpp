#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantController.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanel.h"
#include "Vexelo/Editor/Inspector/InspectorRail.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Inspector/Views/InspectorTabRail.h"
#include "Vexelo/Editor/Playback/EditorKeyboardShortcuts.h"
#include "Vexelo/Editor/Playback/Media/EditorPlaybackSession.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Session/EditorSplitLayout.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelinePlayheadWatch.h"
#include "Vexelo/Editor/Shell/EditorLaneTable.h"
#include "Vexelo/Editor/Shell/Views/EditorFeatures.h"
#include "Vexelo/Editor/Shell/Views/EditorKeyMonitor.h"
#include "Vexelo/Editor/Shell/Views/EditorShellPanes.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineTransportToolbar.h"
#include "Vexelo/Editor/VoiceOver/TimelineVuzFlow.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzOverlayView.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzRecordButton.h"
#include "Vexelo/Editor/VoiceOver/Views/VuzSetupPopover.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarControlAnimation.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"
#include "Vexelo/UI/TimeReadout/TimelineSegmentedTimeView.h"

namespace vexelo {

namespace {

constexpr int editorSidePadding = 4;
constexpr int sidebarWidth = 373;
constexpr int inspectorPanelWidth = 324;
constexpr int previewSidebarSpacing = 12;

// The sidebar's switch between the inspector and the assistant: a spring of response 0.32 s and
// damping fraction 0.84, along which one side fades out as the other fades in.
constexpr double sidebarSpringResponse = 0.32;
constexpr double sidebarSpringDamping = 0.84;

const KelvarAnimationCurve& sidebarSpring() {
    return kelvarSpringCurve<sidebarSpringResponse, sidebarSpringDamping>();
}

// `side` at `opacity`, hidden at 0 unless `fading`; fully opaque sides carry no effect, which
// would render them through an offscreen picture at every repaint. The effect is a child of the
// side, so it goes before the side is hidden, never inside the hide: Qt walks the side's children
// there and may re-enter through a synthetic Enter to whatever lies beneath.
void setSideOpacity(QWidget* side, double opacity, bool fading) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(side->graphicsEffect());
    if (opacity >= 1 || (opacity <= 0 && !fading)) {
        if (effect) side->setGraphicsEffect(nullptr);
    } else {
        if (!effect) {
            effect = new QGraphicsOpacityEffect(side);
            side->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    }
    side->setVisible(fading || opacity > 0);
}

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
                  holdTimelineRepaints(this->state.isPlaying);
              },
              options.onPersist) {
        playback.bind(observers.hooks());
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
            this->view.updateState([&](TimelineEditorState& s) { focusInspector(s, tab, item); });
        };
        context.focusCameraKeyframe = [this](const Uuid& keyframe) {
            this->view.updateState([&](TimelineEditorState& s) {
                focusInspector(s, InspectorTab::zoom, std::nullopt);
                s.pendingZoomCameraKeyframeFocusID = keyframe;
            });
        };
        context.itemClick = [this](const TimelineSelectionItem& item,
                                   TimelineClickModifiers modifiers) {
            this->view.updateState([&](TimelineEditorState& s) {
                handleTimelineItemClick(this->store, s, item,
                                        inspectorTabForItemClick(this->store.project(), item),
                                        modifiers);
            });
        };
        // The one record of an item drag: the preview, the observers and playback read it.
        context.setItemDragging = [this](bool dragging) {
            if (timelineCanvas) timelineCanvas->setLaneItemDragging(dragging);
            this->view.updateState(
                [dragging](TimelineEditorState& s) { s.isItemDragging = dragging; });
        };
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
    std::unique_ptr<QObject> keyMonitor;

    void appearOnScreen();
    void installKeyMonitor();
    void removeKeyMonitor();

    QWidget* previewPane = nullptr;
    PreviewCanvasView* preview = nullptr;
    QWidget* sidebar = nullptr;
    QWidget* inspectorSidebar = nullptr;
    InspectorTabRail* tabRail = nullptr;
    KelvarPanel* inspectorPanel = nullptr;
    // One page shown at a time; a plain column keeps the pages' height-for-width, which a
    // stacked widget drops.
    QWidget* inspectorStack = nullptr;
    std::map<InspectorTab, QWidget*> inspectorContents;
    QVBoxLayout* inspectorPages = nullptr;
    QScrollArea* inspectorScroller = nullptr;
    // A scroll to the pending card or keyframe row waits for the next turn of the event loop.
    bool inspectorFocusScheduled = false;
    QWidget* assistantPanel = nullptr;
    // 0 with the inspector shown, 1 with the assistant.
    KelvarAnimatedValue* sidebarFade = nullptr;
    EditorSplitHandle* splitHandle = nullptr;
    EditorTimelinePane* timelinePane = nullptr;
    QWidget* toolbarRow = nullptr;
    TimelineTransportToolbar* toolbar = nullptr;
    TimelineCanvasView* timelineCanvas = nullptr;
    Subscription subscription;
    TimelinePlayheadWatch playheadWatch{store.project()};

    // The layers over the preview's picture. A drag shows its live frame through the picture,
    // composed with the edit the release will make.
    std::unique_ptr<QObject> canvasResizeWatch;
    void buildCanvasLayers();
    void placeCanvasLayers();

    // Shows `tab` in the inspector, closing the assistant.
    void focusTab(InspectorTab tab) {
        view.updateState([tab](TimelineEditorState& s) {
            s.selectedInspectorTab = tab;
            s.isAssistantPanelOpen = false;
        });
    }

    // The voice-over: the recorder, its flow, and where the editor shows it.
    std::unique_ptr<TimelineVuzFlow> vuz;
    VuzRecordButton* vuzButton = nullptr;
    QPointer<VuzSetupPopover> vuzPopover;
    VuzOverlayView* vuzOverlay = nullptr;
    // The live camera frame, and the picture over its pixels that the preview draws.
    std::optional<VuzPreviewImage> vuzLiveFrame;
    QImage vuzLiveImage;
    bool syncingVuz = false;
    // Set while the view goes: the flow's last changes reach no pane.
    bool tearingDown = false;
    void buildVoiceOver();
    void vuzChanged(TimelineVuzChange change);
    void syncVuzPresentation();

    void build();
    QWidget* buildInspectorContent(InspectorTab tab);
    QWidget* inspectorContent(InspectorTab tab);
    void layoutPanes();
    QRect previewPaneRect() const;
    void layoutTimelineCanvas();
    void refreshSidebar();
    void scheduleInspectorFocus();
    void scrollToInspectorFocus();
    void showSidebarFade();
    // After a store notification of `changes`, or any change of the state when none.
    void catchUp(const TimelineEditorStoreChanges* changes = nullptr);
    // While playing, the readout's digits and the playhead's strips are drawn in the paint of
    // the next picture rather than in one of their own (a paint costs its flush to the window
    // system): ticks without a picture hold them, for as long as the next picture of a 30 fps
    // project may take (the tick's timer is not locked to the frames: at times a third tick
    // passes before the next frame is due); past that they are drawn in any case.
    void holdTimelineRepaints(bool held);
    void releaseTimelineRepaints();
    void timelineTickEnded();
    bool timelineRepaintsHeld = false;
    int ticksHeld = 0;
};

void TimelineEditorView::Impl::build() {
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
    previewOptions.liveCamera = [this] {
        return vuz && vuz->isLiveVuzCameraVisible() ? vuzLiveImage : QImage();
    };
    preview = new PreviewCanvasView(store, std::move(previewOptions), &view);
    // Each new frame or time of playback is drawn as the export draws it.
    playback.setPreviewChanged([this, preview = QPointer<PreviewCanvasView>(preview)] {
        if (preview) preview->refresh();
        timelineTickEnded();
    });
    QObject::connect(preview, &PreviewCanvasView::pictureShown, &view,
                     [this] { releaseTimelineRepaints(); });
    previewPane = preview;
    if (options.openingSize.isValid()) {
        // Its frame is composed on the worker while the rest of the editor is built.
        view.resize(options.openingSize);
        preview->setGeometry(previewPaneRect());
        preview->askBeforeShown();
    }
    buildCanvasLayers();

    sidebar = new QWidget(&view);
    sidebar->setAccessibleName(QStringLiteral("Sidebar"));

    inspectorSidebar = new QWidget(sidebar);
    tabRail = new InspectorTabRail(inspectorSidebar);
    tabRail->onSelect = [this](InspectorTab tab) {
        view.updateState([tab](TimelineEditorState& s) { s.selectedInspectorTab = tab; });
    };
    tabRail->onHover = [this](InspectorTab tab, bool entered) {
        view.updateState([tab, entered](TimelineEditorState& s) {
            s.hoveredInspectorTab = inspectorRailHoverAfter(s.hoveredInspectorTab, tab, entered);
        });
    };
    inspectorPanel = new KelvarPanel(10, inspectorSidebar);
    inspectorPanel->setAccessibleName(QStringLiteral("Inspector"));
    auto* panelLayout = new QVBoxLayout(inspectorPanel);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    auto* scroller = new QScrollArea(inspectorPanel);
    inspectorScroller = scroller;
    scroller->setAccessibleName(QStringLiteral("Inspector content"));
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    inspectorStack = new QWidget;
    inspectorPages = new QVBoxLayout(inspectorStack);
    inspectorPages->setContentsMargins(0, 0, 0, 0);
    // A tab's page is made when it is first shown: an hour's subtitle or privacy rows would
    // otherwise be built, and kept up to date, for pages nobody opened.
    inspectorPages->addStretch(1);
    scroller->setWidget(inspectorStack);
    // The panel's own surface shows through the scroller and the pages.
    scroller->setAutoFillBackground(false);
    scroller->viewport()->setAutoFillBackground(false);
    inspectorStack->setAutoFillBackground(false);
    panelLayout->addWidget(scroller);
    auto* sidebarRow = new QHBoxLayout(inspectorSidebar);
    sidebarRow->setContentsMargins(0, 0, 0, 0);
    sidebarRow->setSpacing(1);
    sidebarRow->addWidget(tabRail, 0, Qt::AlignTop);
    inspectorPanel->setFixedWidth(inspectorPanelWidth);
    sidebarRow->addWidget(inspectorPanel);

    auto* assistantView = new TimelineAssistantPanel(context, features.assistant(), sidebar);
    assistantView->setPostRecordingJob(options.postRecordingJob);
    assistantPanel = assistantView;
    // Both sides in one cell: while they cross-fade they lie over each other.
    auto* sidebarLayout = new QGridLayout(sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->addWidget(inspectorSidebar, 0, 0);
    sidebarLayout->addWidget(assistantPanel, 0, 0);
    sidebarFade = new KelvarAnimatedValue(
        state.isAssistantPanelOpen ? 1 : 0, [this] { showSidebarFade(); }, sidebar);

    splitHandle = new EditorSplitHandle(&view, &view);
    splitHandle->onDrag = [this](double y) {
        const EditorSplitLayout split =
            editorSplitLayout(view.height(), state.split.previewHeightFraction);
        view.updateState([&](TimelineEditorState& s) {
            s.split.updateSplitDrag(y, split.usableHeight, split.lowerFraction,
                                    split.upperFraction);
        });
    };
    splitHandle->onDragEnd = [this] {
        view.updateState([](TimelineEditorState& s) { s.split.endSplitDrag(); });
    };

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
    toolbarRow = toolbar;
    auto* toolbarWrap = new QHBoxLayout;
    toolbarWrap->setContentsMargins(10, 0, 10, 0);
    toolbarWrap->addWidget(toolbarRow);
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
    timelineCanvas->setLaneRowsHeight(editorLaneRowsHeight);
    // Playback stops at a proposed shorter end before it is applied.
    playback.setDisplayedProjectDuration(
        [canvas = QPointer<TimelineCanvasView>(timelineCanvas), this] {
            return canvas ? canvas->projectLength().displayedProjectDuration()
                          : store.project().duration;
        });
    paneLayout->addWidget(timelineCanvas, 1);
    features.placeLaneViews(*timelineCanvas);

    buildVoiceOver();

    subscription = store.subscribe([this](const TimelineEditorStoreChanges& changes) {
        if (changes.contains(TimelineEditorStoreProperty::project)) catchUp(&changes);
    });
    refreshSidebar();
}

void TimelineEditorView::Impl::buildVoiceOver() {
    TimelineVuzFlowEnvironment e;
    e.recorder = options.vuzRecorder ? options.vuzRecorder : VuzCaptureController::create();
    e.schedule = [this](double seconds, std::function<void()> fire) {
        QTimer::singleShot(int(std::lround(seconds * 1000)), Qt::PreciseTimer, &view,
                           std::move(fire));
    };
    e.mediaClock = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    EditorPlaybackController& controller = playback.controller();
    e.pausePlayback = [&controller] { controller.pausePlayback(); };
    e.seekPlayers = [&controller](double time, bool playing) {
        controller.seekPlayers(time, playing);
    };
    e.startPlayback = [this, &controller] {
        if (!state.isPlaying) controller.togglePlayback();
    };
    e.setShowWebcamPip = [this](bool shown) { state.showWebcamPip = shown; };
    e.syncWebcamPlayer = [&controller] { controller.refreshWebcamPlayer(); };
    e.loadAudioWaveforms = [&controller](const std::string& reason) {
        controller.loadAudioWaveforms(reason);
    };
    e.changed = [this](TimelineVuzChange change) { vuzChanged(change); };
    vuz = std::make_unique<TimelineVuzFlow>(store, state, std::move(e));

    vuzButton = new VuzRecordButton(TimelineTransportToolbar::controlHeight);
    QObject::connect(vuzButton, &QPushButton::clicked, &view,
                     [this] { vuz->handleVuzRecordButton(); });
    toolbar->setRecordButton(vuzButton);
    vuzOverlay = new VuzOverlayView(*vuz, &view);
    timelineCanvas->setAddVoiceoverAction([this] { vuz->addVoiceoverFromLane(); });
    syncVuzPresentation();
}

void TimelineEditorView::Impl::vuzChanged(TimelineVuzChange change) {
    if (tearingDown) return;
    switch (change) {
        case TimelineVuzChange::level:
            if (vuzPopover) vuzPopover->showLevel();
            if (vuzOverlay) vuzOverlay->showLevel();
            return;
        case TimelineVuzChange::previewImage: {
            vuzLiveFrame = vuz->session().vuzPreviewImage;
            vuzLiveImage = QImage();
            if (vuzLiveFrame && vuzLiveFrame->pixels && vuzLiveFrame->width > 0 &&
                vuzLiveFrame->height > 0)
                vuzLiveImage =
                    QImage(vuzLiveFrame->pixels->data(), vuzLiveFrame->width, vuzLiveFrame->height,
                           vuzLiveFrame->bytesPerRow, QImage::Format_RGB32);
            if (preview && vuz->isLiveVuzCameraVisible()) preview->update();
            return;
        }
        case TimelineVuzChange::state:
            break;
    }
    if (!vuz->session().vuzPreviewImage) {
        vuzLiveFrame.reset();
        vuzLiveImage = QImage();
    }
    catchUp();
    syncVuzPresentation();
}

void TimelineEditorView::Impl::syncVuzPresentation() {
    if (syncingVuz || !vuz) return;
    syncingVuz = true;
    const TimelineVuzPhase& phase = vuz->phase();
    if (toolbar) toolbar->refresh();
    vuzButton->showPhase(phase);
    vuzOverlay->refresh();
    if (preview) preview->update();
    // The take under review shows on its lanes as a pending clip.
    if (timelineCanvas) timelineCanvas->refresh();
    const bool presented = vuz->isVuzSetupPresented();
    if (presented && (!vuzPopover || !vuzPopover->isVisible())) {
        if (!vuzPopover) vuzPopover = new VuzSetupPopover(*vuz, &view);
        vuzPopover->presentAbove(*vuzButton);
    } else if (!presented && vuzPopover && vuzPopover->isVisible()) {
        vuzPopover->hide();
    }
    if (vuzPopover && vuzPopover->isVisible()) vuzPopover->refresh();
    syncingVuz = false;
}

QWidget* TimelineEditorView::Impl::buildInspectorContent(InspectorTab tab) {
    return features.makePage(tab);
}

QWidget* TimelineEditorView::Impl::inspectorContent(InspectorTab tab) {
    if (const auto found = inspectorContents.find(tab); found != inspectorContents.end())
        return found->second;
    QWidget* content = buildInspectorContent(tab);
    content->setParent(inspectorStack);
    content->hide();
    inspectorContents[tab] = content;
    inspectorPages->insertWidget(inspectorPages->count() - 1, content);
    return content;
}

void TimelineEditorView::Impl::refreshSidebar() {
    const TimelineProject& project = store.project();
    tabRail->setTabs([&](InspectorTab tab) { return isInspectorTabAvailable(project, tab); },
                     state.selectedInspectorTab, state.hoveredInspectorTab);
    inspectorContent(state.selectedInspectorTab);
    for (const auto& [tab, content] : inspectorContents)
        content->setVisible(tab == state.selectedInspectorTab);
    scheduleInspectorFocus();
    const double side = state.isAssistantPanelOpen ? 1 : 0;
    if (sidebarFade->target() != side) sidebarFade->animateTo(side, sidebarSpring());
    showSidebarFade();
}

void TimelineEditorView::Impl::scheduleInspectorFocus() {
    if (inspectorFocusScheduled ||
        (!state.pendingInspectorFocusItem && !state.pendingZoomCameraKeyframeFocusID))
        return;
    inspectorFocusScheduled = true;
    QTimer::singleShot(0, &view, [this] { scrollToInspectorFocus(); });
}

void TimelineEditorView::Impl::scrollToInspectorFocus() {
    inspectorFocusScheduled = false;
    const std::optional<TimelineSelectionItem> item = state.pendingInspectorFocusItem;
    const std::optional<Uuid> keyframe = state.pendingZoomCameraKeyframeFocusID;
    if (!item && !keyframe) return;
    if (const auto found = inspectorContents.find(state.selectedInspectorTab);
        found != inspectorContents.end())
        scrollInspectorToFocusRequests(*inspectorScroller, *found->second, item, keyframe);
    // A request is cleared whether or not a card showed it; a newer one stays for its own turn.
    view.updateState([&](TimelineEditorState& s) {
        if (item)
            s.pendingInspectorFocusItem =
                inspectorFocusAfterScroll(s.pendingInspectorFocusItem, *item);
        if (keyframe)
            s.pendingZoomCameraKeyframeFocusID =
                inspectorFocusAfterScroll(s.pendingZoomCameraKeyframeFocusID, *keyframe);
    });
}

void TimelineEditorView::Impl::showSidebarFade() {
    // Both sides stay in place until the spring lands, however far it overshoots.
    const double shown = sidebarFade->value();
    const bool fading = shown != sidebarFade->target();
    setSideOpacity(inspectorSidebar, 1 - shown, fading);
    setSideOpacity(assistantPanel, shown, fading);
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
    // The toolbar's readout follows the playhead from its own subscription.
    if (toolbar && !playheadOnly) toolbar->refresh();
    if (!playheadOnly) layoutPanes();
}

namespace {

// Hands each resize of the preview on, once the preview has placed its canvas.
class CanvasResizeWatch : public QObject {
public:
    explicit CanvasResizeWatch(std::function<void()> resized) : m_resized(std::move(resized)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            QMetaObject::invokeMethod(this, m_resized, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_resized;
};

}  // namespace

void TimelineEditorView::Impl::buildCanvasLayers() {
    features.makeCanvasLayers(*preview);
    QObject::connect(preview, &PreviewCanvasView::pictureShown, &view,
                     [this] { placeCanvasLayers(); });
    canvasResizeWatch = std::make_unique<CanvasResizeWatch>([this] { placeCanvasLayers(); });
    preview->installEventFilter(canvasResizeWatch.get());
    placeCanvasLayers();
}

void TimelineEditorView::Impl::placeCanvasLayers() {
    if (preview) features.placeCanvasLayers(*preview, playback.previewTime());
    features.previewTimeShown();
}

void TimelineEditorView::Impl::holdTimelineRepaints(bool held) {
    if (held == timelineRepaintsHeld || !timelineCanvas || !toolbar) return;
    timelineRepaintsHeld = held;
    ticksHeld = 0;
    timelineCanvas->setPlayheadRepaintsHeld(held);
    toolbar->playheadField()->display()->setDigitRepaintsHeld(held);
}

void TimelineEditorView::Impl::releaseTimelineRepaints() {
    ticksHeld = 0;
    if (!timelineRepaintsHeld) return;
    timelineCanvas->releaseHeldPlayheadRepaints();
    toolbar->playheadField()->display()->releaseHeldDigitRepaints();
}

void TimelineEditorView::Impl::timelineTickEnded() {
    if (!timelineRepaintsHeld) return;
    constexpr int ticksWithoutPicture = 2;
    if (ticksHeld >= ticksWithoutPicture) return releaseTimelineRepaints();
    const bool holds = timelineCanvas->holdsPlayheadRepaints() ||
                       toolbar->playheadField()->display()->holdsDigitRepaints();
    ticksHeld = holds ? ticksHeld + 1 : 0;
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
    previewPane->setGeometry(previewPaneRect());
    sidebar->setGeometry(editorSidePadding + contentWidth - sideWidth, 0, sideWidth, previewHeight);
    sidebar->raise();
    // Painted last of the panes: a frame composed while the others paint is in the same paint.
    previewPane->raise();
    if (vuzOverlay) {
        vuzOverlay->setGeometry(previewPaneRect());
        vuzOverlay->raise();
    }
    splitHandle->setGeometry(editorSidePadding, handleTop, contentWidth,
                             int(EditorSplitLayout::handleHeight));
    timelinePane->setGeometry(editorSidePadding, paneTop, contentWidth, paneHeight);
    layoutTimelineCanvas();
}

void TimelineEditorView::Impl::layoutTimelineCanvas() {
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
    m_impl->removeKeyMonitor();
    // A take still being made stops with the editor; its widgets go with the panes below.
    m_impl->tearingDown = true;
    delete m_impl->vuzPopover;
    m_impl->vuz.reset();
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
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
    return m_impl->previewPane;
}
QWidget* TimelineEditorView::sidebar() const {
    return m_impl->sidebar;
}
QWidget* TimelineEditorView::inspectorTabRail() const {
    return m_impl->tabRail;
}
QWidget* TimelineEditorView::inspectorPanel() const {
    return m_impl->inspectorPanel;
}
QWidget* TimelineEditorView::inspectorContent(InspectorTab tab) const {
    return m_impl->inspectorContent(tab);
}
QWidget* TimelineEditorView::assistantPanel() const {
    return m_impl->assistantPanel;
}
QWidget* TimelineEditorView::splitHandle() const {
    return m_impl->splitHandle;
}
QWidget* TimelineEditorView::timelinePane() const {
    return m_impl->timelinePane;
}
QWidget* TimelineEditorView::timelineToolbarRow() const {
    return m_impl->toolbarRow;
}
QWidget* TimelineEditorView::timelineCanvas() const {
    return m_impl->timelineCanvas;
}
TimelineVuzFlow& TimelineEditorView::voiceOver() {
    return *m_impl->vuz;
}
QWidget* TimelineEditorView::vuzRecordButton() const {
    return m_impl->vuzButton;
}
QWidget* TimelineEditorView::vuzSetupPopover() const {
    return m_impl->vuzPopover;
}
QWidget* TimelineEditorView::vuzOverlay() const {
    return m_impl->vuzOverlay;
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

void TimelineEditorView::Impl::installKeyMonitor() {
    if (keyMonitor) return;
    keyMonitor = std::make_unique<EditorKeyMonitor>(
        view, [this](EditorKey key, EditorKeyModifiers modifiers) {
            EditorKeyContext keys;
            features.addKeys(keys);
            const bool consumed =
                handleEditorKeyDown(key, modifiers, keys, store, state, playback.controller());
            if (consumed) catchUp();
            return consumed;
        });
    QCoreApplication::instance()->installEventFilter(keyMonitor.get());
}

void TimelineEditorView::Impl::removeKeyMonitor() {
    if (!keyMonitor) return;
    QCoreApplication::instance()->removeEventFilter(keyMonitor.get());
    keyMonitor.reset();
}

void TimelineEditorView::Impl::appearOnScreen() {
    if (isOnScreen) return;
    isOnScreen = true;
    playback.appear();
    installKeyMonitor();
}

void TimelineEditorView::hideEvent(QHideEvent* event) {
    // A minimised window keeps its editor; only closing or replacing it tears playback down.
    if (event->spontaneous() || !m_impl->isOnScreen) return;
    m_impl->isOnScreen = false;
    m_impl->playback.disappear();
    m_impl->features.assistant().editorDisappeared();
    m_impl->removeKeyMonitor();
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
