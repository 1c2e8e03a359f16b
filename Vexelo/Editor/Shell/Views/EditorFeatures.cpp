/*
 * Holds one object per editor feature in a tuple and routes the shell's requests to them. A lane,
 * page or canvas layer goes through a switch to the one feature or view that makes it, while
 * preview options, keys, figures and time changes go to every feature in the list's order. All
 * features share the context and one set of open disclosure sections. Once the canvas layers are
 * made, they are placed again at each shown picture and each resize of the preview.
 * makeAssistant() must come before assistant(), makeAssistantPanel() and editorDisappeared(),
 * which rely on the assistant being there.
 */
#include "Vexelo/Editor/Shell/Views/EditorFeatures.h"

#include <QEvent>
#include <cmath>
#include <tuple>

#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantController.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanel.h"
#include "Vexelo/Editor/Canvas/Views/CanvasLayerPlace.h"
#include "Vexelo/Editor/Features/Animation/Views/AnimationFeature.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationsFeature.h"
#include "Vexelo/Editor/Features/Audio/Views/AudioFeature.h"
#include "Vexelo/Editor/Features/Background/Views/BackgroundFeature.h"
#include "Vexelo/Editor/Features/Camera/Views/CameraFeature.h"
#include "Vexelo/Editor/Features/Cursor/Views/CursorFeature.h"
#include "Vexelo/Editor/Features/IDE/Views/IDEFeature.h"
#include "Vexelo/Editor/Features/Info/Views/InfoFeature.h"
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/KeyboardOverlayFeature.h"
#include "Vexelo/Editor/Features/Media/Views/MediaFeature.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyFeature.h"
#include "Vexelo/Editor/Features/Subtitles/SubtitlesTab.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitlesFeature.h"
#include "Vexelo/Editor/Features/Zoom/Views/ZoomFeature.h"
#include "Vexelo/Editor/Playback/EditorPlaybackController.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Shell/EditorLaneTable.h"
#include "Vexelo/Editor/Shell/Views/EditorShellPanes.h"
#include "Vexelo/Editor/Timeline/Views/AgentEventsLaneView.h"
#include "Vexelo/Editor/Timeline/Views/EventMarkerLaneView.h"
#include "Vexelo/Editor/Timeline/Views/RecordedMarkerLaneView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLanePlacement.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Rendering/Overlays/VisualAssetImageLoading.h"

namespace vexelo {

// The features, one line each; each is made over the context and the open sections.
using EditorFeatureList =
    std::tuple<std::unique_ptr<BackgroundFeature>,       // Background: its page
               std::unique_ptr<CameraFeature>,           // Camera: page, webcam layout strip
               std::unique_ptr<AnnotationsFeature>,      // Overlays: page, lane, preview layers
               std::unique_ptr<MediaFeature>,            // Media: page
               std::unique_ptr<PrivacyFeature>,          // Privacy: page, lane
               std::unique_ptr<SubtitlesFeature>,        // Subtitles: page, strip, captions
               std::unique_ptr<KeyboardOverlayFeature>,  // Keyboard: page, lane, overlay
               std::unique_ptr<CursorFeature>,           // Cursor: page, visibility strip
               std::unique_ptr<ZoomFeature>,             // Zoom: page, lane
               std::unique_ptr<AnimationFeature>,        // Animation: page, 3D punch lane
               std::unique_ptr<InfoFeature>,             // Info: page
               std::unique_ptr<IDEFeature>,              // Extensions: page
               std::unique_ptr<AudioFeature>>;           // Audio: page, music row

namespace {

// Declared without a body, so only a tuple of unique_ptrs, matched by the specialization below,
// can be made; another kind of list fails to compile.
template <class List>
struct EditorFeatureMaker;

// Matching the tuple's type recovers the feature types from it. For a tuple of unique_ptr<A> and
// unique_ptr<B>, the pack is A, B and make() returns {make_unique<A>(...), make_unique<B>(...)}.
// The braces matter: they are evaluated from left to right, which the arguments of a plain
// function call are not bound to be. A new feature therefore needs a constructor taking the
// context and the open sections, and one line in the list.
template <class... Features>
struct EditorFeatureMaker<std::tuple<std::unique_ptr<Features>...>> {
    static std::tuple<std::unique_ptr<Features>...> make(
        EditorContext& context, InspectorDisclosureSectionSet& openSections) {
        // Made in the list's order.
        return {std::make_unique<Features>(context, openSections)...};
    }
};

// Hands each resize of the preview on, once the preview has placed its canvas.
class CanvasResizeWatch : public QObject {
public:
    explicit CanvasResizeWatch(std::function<void()> resized) : m_resized(std::move(resized)) {}

protected:
    // A filter sees the event before the watched widget does, so calling straight away would read
    // the old canvas rectangle. The queued call runs from the event loop, after the preview has
    // handled its resize, and is dropped if this watcher is deleted first. Returning the base's
    // result lets the event go on to the preview.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            QMetaObject::invokeMethod(this, m_resized, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_resized;
};

constexpr int placeholderPageHeight = 160;

QWidget* placeholderPage(InspectorTab tab) {
    // The title is a string_view, which need not end in a null character, so its length is passed
    // along.
    const std::string_view title = inspectorTabTitle(tab);
    auto* pane =
        new EditorPlaceholderPane(QString::fromUtf8(title.data(), int(title.size())),
                                  QStringLiteral("These settings are not in this build yet."));
    pane->setMinimumHeight(placeholderPageHeight);
    return pane;
}

// A feature's page, or the placeholder where the feature has none in this editor.
QWidget* pageOr(InspectorTab tab, QWidget* page) {
    return page ? page : placeholderPage(tab);
}

// Takes the widget's base class, so the event markers and the recorded markers go through the same
// placement.
void placeMarkerLane(TimelineTrackKind kind, TimelineCanvasView& canvas,
                     TimelineMarkerLaneWidget* view) {
    placeScaledLaneView(kind, canvas, view);
}

// The view is a child of the canvas, which deletes it. The callback holds a plain pointer to it
// and passes on only the scale's width, unlike the marker lanes, which go through
// placeScaledLaneView().
void placeAgentEventsLane(TimelineCanvasView& canvas, TimelineEditorStore& store) {
    auto* view = new AgentEventsLaneView(store, &canvas);
    canvas.setLaneWidget(TimelineTrackKind::agent, view, [view](const TimelineLaneScale& scale) {
        view->setLaneWidth(scale.width);
    });
}

}  // namespace

// The order of the members is part of how this works. The open sections come before the features,
// so they are already built when the constructor passes them on, though it does not list them. In
// destruction, which runs backwards, the watches end first, then the assistant goes, then the
// resize watcher, and only then the features that these refer to.
struct EditorFeatures::List {
    explicit List(EditorContext& context)
        : context(context),
          features(EditorFeatureMaker<EditorFeatureList>::make(context, openSections)) {}

    // Finds a feature by its type at compile time. std::get accepts a type only if it occurs
    // exactly once in the tuple, so a feature that is missing or listed twice is a compile error.
    template <class Feature>
    Feature& get() {
        return *std::get<std::unique_ptr<Feature>>(features);
    }
    // Calls the visitor on each feature from left to right, background first and audio last. It
    // can be const and still hand out features that can be changed, because a const unique_ptr
    // does not make its object const.
    template <class Visit>
    void forEach(Visit&& visit) const {
        std::apply([&](const auto&... feature) { (visit(*feature), ...); }, features);
    }

    EditorContext& context;
    // The open disclosure sections, which every card shares.
    InspectorDisclosureSectionSet openSections;
    EditorFeatureList features;
    // Null until makeCanvasLayers() runs. Destroying it also takes its filter off the preview.
    std::unique_ptr<QObject> canvasResizeWatch;
    // Null until makeAssistant() runs; addPerformanceFigures() can be called before that, as it
    // checks.
    std::unique_ptr<TimelineAssistantController> assistant;
    Subscription assistantSubtitlesWatch;
    Subscription assistantPrivacyWatch;

    void placeLaneView(TimelineTrackKind kind, TimelineCanvasView& canvas);
    QWidget* makeCanvasLayer(EditorCanvasLayer layer, CanvasLayerHost& host);
    void placeCanvasLayer(EditorCanvasLayer layer, const CanvasLayerPlace& place);
};

// The features are all made here, but no widget is asked of them yet; lanes, pages and layers come
// with the later calls.
EditorFeatures::EditorFeatures(EditorContext& context) : m(std::make_unique<List>(context)) {}

// Defined below List, as deleting it through the unique_ptr needs its full type.
EditorFeatures::~EditorFeatures() = default;

// Gives one lane its view, or returns without one for the kinds at the end. There is no default
// case, so a compiler that warns about unhandled enumerators can point at a new kind that was not
// given a place here.
void EditorFeatures::List::placeLaneView(TimelineTrackKind kind, TimelineCanvasView& canvas) {
    TimelineEditorStore& store = context.store;
    switch (kind) {
        case TimelineTrackKind::overlays:
            return get<AnnotationsFeature>().placeLane(canvas);
        case TimelineTrackKind::redactions:
            return get<PrivacyFeature>().placeLane(canvas);
        case TimelineTrackKind::punch3D:
            return get<AnimationFeature>().placeLane(canvas);
        // The zoom lane and its inspector page come from the same feature object, so both work on
        // the same state; the same holds for the other lanes taken from a feature here.
        case TimelineTrackKind::zoom:
            return get<ZoomFeature>().placeLane(canvas);
        // The canvas paints the clips; the cursor-visibility strip lies over the lane's bottom.
        case TimelineTrackKind::screencast:
            return get<CursorFeature>().placeLane(canvas);
        case TimelineTrackKind::webcamLayout:
            return get<CameraFeature>().placeLane(canvas);
        // The canvas paints the clips; the cache strip's ranges are the camera's.
        case TimelineTrackKind::webcam:
            return get<CameraFeature>().placeClipLane(canvas);
        case TimelineTrackKind::subtitles:
            return get<SubtitlesFeature>().placeLane(canvas);
        case TimelineTrackKind::keystrokes:
            return get<KeyboardOverlayFeature>().placeLane(canvas);
        // The timeline kit's own lanes.
        case TimelineTrackKind::agent:
            return placeAgentEventsLane(canvas, store);
        case TimelineTrackKind::ide:
            return placeMarkerLane(kind, canvas, new EventMarkerLaneView(context, &canvas));
        // This kind and the two webcam marker kinds below share one view class and differ only in
        // the RecordedMarkerLaneKind they pass; it must agree with the track kind, or a row would
        // show another track's markers.
        case TimelineTrackKind::context:
            return placeMarkerLane(
                kind, canvas,
                new RecordedMarkerLaneView(RecordedMarkerLaneKind::context, store, &canvas));
        case TimelineTrackKind::webcamPresentation:
            return placeMarkerLane(kind, canvas,
                                   new RecordedMarkerLaneView(
                                       RecordedMarkerLaneKind::webcamPresentation, store, &canvas));
        case TimelineTrackKind::webcamStyle:
            return placeMarkerLane(
                kind, canvas,
                new RecordedMarkerLaneView(RecordedMarkerLaneKind::webcamStyle, store, &canvas));
        // The canvas paints the clips; the background music's row lies below the audio lanes.
        case TimelineTrackKind::audio:
            return get<AudioFeature>().placeLane(canvas);
        // Browser events are drawn on the editor events lane; the browser track has no row.
        case TimelineTrackKind::browser:
        // Painted by the canvas from its layout.
        case TimelineTrackKind::cursor:
        case TimelineTrackKind::unknown:
            return;
    }
}

// Walks the enum's own table of cases rather than a list kept here, so a new track kind reaches
// placeLaneView() without a change in this method.
void EditorFeatures::placeLaneViews(TimelineCanvasView& canvas) {
    // The features that count a lane's rows give its height.
    canvas.setLaneRowsHeight(editorLaneRowsHeight);
    for (const EnumCase<TimelineTrackKind>& kind : EnumTraits<TimelineTrackKind>::cases)
        m->placeLaneView(kind.value, canvas);
}

// Only the privacy and subtitles pages go through pageOr(), since those two features may have no
// page to give. The other pages are returned as their features make them.
QWidget* EditorFeatures::makePage(InspectorTab tab) {
    switch (tab) {
        case InspectorTab::camera:
            return m->get<CameraFeature>().makePage();
        case InspectorTab::media:
            return m->get<MediaFeature>().makePage();
        case InspectorTab::privacy:
            return pageOr(tab, m->get<PrivacyFeature>().makePage());
        case InspectorTab::subtitles:
            return pageOr(tab, m->get<SubtitlesFeature>().makePage());
        case InspectorTab::annotations:
            return m->get<AnnotationsFeature>().makePage();
        case InspectorTab::background:
            return m->get<BackgroundFeature>().makePage();
        case InspectorTab::cursor:
            return m->get<CursorFeature>().makePage();
        case InspectorTab::keyboardOverlay:
            return m->get<KeyboardOverlayFeature>().makePage();
        case InspectorTab::zoom:
            return m->get<ZoomFeature>().makePage();
        case InspectorTab::animation:
            return m->get<AnimationFeature>().makePage();
        case InspectorTab::info:
            return m->get<InfoFeature>().makePage();
        case InspectorTab::ide:
            return m->get<IDEFeature>().makePage();
        case InspectorTab::audio:
            return m->get<AudioFeature>().makePage();
    }
    // Reached only by a value outside the cases above, which still gets a page rather than a null
    // pointer.
    return placeholderPage(tab);
}

// One feature serves the first three layers, so it is told which one is meant; the keystroke
// overlay and the captions have a feature each and need no such argument.
QWidget* EditorFeatures::List::makeCanvasLayer(EditorCanvasLayer layer, CanvasLayerHost& host) {
    switch (layer) {
        case EditorCanvasLayer::visualAssets:
        case EditorCanvasLayer::annotations:
        case EditorCanvasLayer::watermark:
            return get<AnnotationsFeature>().makeCanvasLayer(layer, host);
        case EditorCanvasLayer::keyboardOverlay:
            return get<KeyboardOverlayFeature>().makeCanvasLayer(host);
        case EditorCanvasLayer::captions:
            return get<SubtitlesFeature>().makeCanvasLayer(host);
    }
    return nullptr;
}

// Must send each layer to the same feature as makeCanvasLayer() does; otherwise a feature would be
// asked to place a layer it never made.
void EditorFeatures::List::placeCanvasLayer(EditorCanvasLayer layer,
                                            const CanvasLayerPlace& place) {
    switch (layer) {
        case EditorCanvasLayer::visualAssets:
        case EditorCanvasLayer::annotations:
        case EditorCanvasLayer::watermark:
            return get<AnnotationsFeature>().placeCanvasLayer(layer, place);
        case EditorCanvasLayer::keyboardOverlay:
            return get<KeyboardOverlayFeature>().placeCanvasLayer(place);
        case EditorCanvasLayer::captions:
            return get<SubtitlesFeature>().placeCanvasLayer(place);
    }
}

// Makes the layers, ties their placing to the preview's pictures and resizes, and places them
// once. The callbacks capture this object and the preview, so the preview must not show pictures
// after the features are gone.
void EditorFeatures::makeCanvasLayers(PreviewCanvasView& preview,
                                      std::function<double()> previewTime) {
    // The host is local to this call: a feature may keep a copy of its callback, which refers to
    // the preview, but not a reference to the host itself.
    CanvasLayerHost host{preview, [&preview](const std::optional<TimelineEditOperation>& edit) {
                             preview.showPendingItemEdit(edit);
                         }};
    // Made in this order, each lies above the one before; the webcam's picture, between them,
    // is cut out of the views below it.
    for (EditorCanvasLayer layer : editorCanvasLayers) m->makeCanvasLayer(layer, host);
    // The steps run in a fixed order: the layers are put in place, then the features hear of the
    // time, then they get the picture, so a feature that reacts to the picture finds its layer
    // already placed. previewTime is captured by copy because the parameter ends with this call
    // while the lambda lives on.
    const auto place = [this, &preview, previewTime] {
        placeCanvasLayers(preview, previewTime());
        previewTimeShown();
        m->forEach(
            [&preview](EditorFeature& feature) { feature.previewPictureShown(preview.picture()); });
    };
    // With the preview as context object, the connection ends when the preview is destroyed.
    QObject::connect(&preview, &PreviewCanvasView::pictureShown, &preview, place);
    // A resize need not bring a new picture, yet it can move the canvas, so it places the layers
    // by itself.
    m->canvasResizeWatch = std::make_unique<CanvasResizeWatch>(place);
    preview.installEventFilter(m->canvasResizeWatch.get());
    // Places the layers without waiting for a first picture. Until there is one, the size comes
    // from the canvas and the time from previewTime.
    place();
}

// Works out one place, ratio, time and covered region and hands the same value to each layer, so
// that they cannot drift apart.
void EditorFeatures::placeCanvasLayers(PreviewCanvasView& preview, double previewTime) {
    // Where the picture is drawn: its corner on whole pixels, its size the composed one (the
    // composer may round it), or the canvas's before the first.
    const QRectF canvas = preview.canvasRect();
    const QImage& picture = preview.picture();
    CanvasLayerPlace place;
    place.pixelRatio = picture.isNull() ? 1 : picture.devicePixelRatio();
    // Device pixels become logical ones before rounding. A picture of 1921 x 1081 pixels at ratio
    // 1.5 is about 1280.67 x 720.67, placed as 1281 x 721.
    const QSizeF size =
        picture.isNull() ? canvas.size() : QSizeF(picture.size()) / place.pixelRatio;
    place.place = QRect(canvas.topLeft().toPoint(),
                        QSize(int(std::lround(size.width())), int(std::lround(size.height()))));
    // The time of the picture on screen; before the first, the preview's time.
    const double shown = preview.pictureTime();
    // A picture time of 0 is a valid one, hence the test for >= 0. With no picture the time is
    // negative, and the preview's own time is used.
    place.time = shown >= 0 ? shown : previewTime;
    const std::optional<QRectF> pip = preview.pipRect();
    // The rectangle is made relative to the layers' corner and grown outwards to whole pixels, so
    // no partly covered pixel is missed. With the corner at (10, 20), one at (110.5, 70.5) of 80 x
    // 60 becomes (100.5, 50.5) and covers 81 x 61 pixels from (100, 50). Without a webcam picture
    // the region is left as constructed.
    if (pip) place.covered = QRegion(pip->translated(-place.place.topLeft()).toAlignedRect());
    for (EditorCanvasLayer layer : editorCanvasLayers) m->placeCanvasLayer(layer, place);
}

// The features fill the same object one after another, so for a field that two of them set, the
// later in the list wins.
void EditorFeatures::addPreviewOptions(PreviewFeatureOptions& options) {
    m->forEach([&](EditorFeature& feature) { feature.addPreviewOptions(options); });
}

void EditorFeatures::addKeys(EditorKeyContext& keys) {
    m->forEach([&](EditorFeature& feature) { feature.addKeys(keys); });
}

void EditorFeatures::addPerformanceFigures(PerformanceOverlayFigures& figures) const {
    // The const reference limits a feature to reading its own state here, though forEach() could
    // hand it out for changing.
    m->forEach([&](const EditorFeature& feature) { feature.addPerformanceFigures(figures); });
    // The smart-edit passes are the assistant's.
    if (m->assistant)
        figures.lastSmartEditAnalysisDurationMs = m->assistant->lastSmartEditAnalysisDurationMs();
}

// Runs at each placing through makeCanvasLayers(), and can be called on its own when only the time
// has moved.
void EditorFeatures::previewTimeShown() {
    m->forEach([](EditorFeature& feature) { feature.previewTimeShown(); });
}

void EditorFeatures::editorAppeared() {
    m->forEach([](EditorFeature& feature) { feature.editorAppeared(); });
}

// Goes to the assistant alone, whereas editorAppeared() goes to the features. It needs
// makeAssistant() to have run.
void EditorFeatures::editorDisappeared() {
    m->assistant->editorDisappeared();
}

// Connects the assistant with the subtitles tab and the privacy inspector through callbacks, so
// that it can start their work and read their state. It is made even where these are missing, only
// with fewer ports.
void EditorFeatures::makeAssistant(
    std::function<void(const std::function<void(TimelineEditorState&)>&)> updateState,
    std::function<void(const std::string& event, const std::string& reason)> sendUsageEvent) {
    TimelineAssistantControllerPorts ports;
    ports.updateEditorState = std::move(updateState);
    ports.trackUsageEvent = std::move(sendUsageEvent);
    ports.pictureDrawingCheck = AnnotationRenderer::pictureDrawingRefusal;
    // Either pointer may be null. The callbacks below keep the plain pointers, which come from
    // features that are declared before the assistant and so outlive it.
    SubtitlesTab* subtitles = m->get<SubtitlesFeature>().tab();
    PrivacyInspector* privacy = m->get<PrivacyFeature>().inspector();
    // Both are needed: editorActivity reads the two together, so with only one of them none of
    // these ports is set.
    if (subtitles && privacy) {
        ports.startSubtitleTranscription = [subtitles] { subtitles->startSubtitleTranscription(); };
        ports.cancelSubtitleTranscription = [subtitles] {
            subtitles->cancelSubtitleTranscription();
        };
        ports.startRedactionScan = [privacy] { privacy->startRedactionScan(); };
        // Builds a fresh value from both states at each call, so the result is a snapshot that
        // does not change while the assistant works with it.
        ports.editorActivity = [subtitles, privacy] {
            TimelineAssistantActivity activity;
            const TimelineSubtitlesTabState& s = subtitles->state();
            activity.isTranscribingSubtitles = s.isTranscribingSubtitles;
            activity.subtitleTranscriptionProgress = s.subtitleTranscriptionProgress;
            activity.subtitleTranscriptionError = s.subtitleTranscriptionError;
            const TimelinePrivacyInspectorState& p = privacy->state();
            activity.redactionIsAnalyzing = p.redactionIsAnalyzing;
            activity.redactionAnalysisProgress = p.redactionAnalysisProgress;
            activity.redactionAnalysisStatus = p.redactionAnalysisStatus;
            activity.redactionAnalysisError = p.redactionAnalysisError;
            return activity;
        };
    }
    // The ports are moved in, so they must be complete by now; setting one afterwards would not
    // reach the assistant.
    m->assistant = std::make_unique<TimelineAssistantController>(m->context, std::move(ports));
    if (!subtitles || !privacy) return;
    // Refers to the object that the unique_ptr holds, so it stays good until the assistant is
    // replaced or destroyed. The watches are declared after the assistant and so end before it.
    TimelineAssistantController& assistant = *m->assistant;
    m->assistantSubtitlesWatch = subtitles->subscribe(
        [&assistant](const TimelineSubtitlesTabState&) { assistant.editorActivityChanged(); });
    m->assistantPrivacyWatch = privacy->subscribe(
        [&assistant](const TimelinePrivacyInspectorState&) { assistant.editorActivityChanged(); });
}

TimelineAssistantController& EditorFeatures::assistant() {
    return *m->assistant;
}

// Needs the assistant to exist already. The panel belongs to its Qt parent, and the job is passed
// on even when it is empty.
TimelineAssistantPanel* EditorFeatures::makeAssistantPanel(
    QWidget* parent, const std::optional<PostRecordingJob>& job) {
    auto* panel = new TimelineAssistantPanel(m->context, *m->assistant, parent);
    panel->setPostRecordingJob(job);
    return panel;
}

}  // namespace vexelo
