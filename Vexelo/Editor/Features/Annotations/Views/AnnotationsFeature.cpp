/*
 * Connects the overlays models to the three places of the editor that show them: the timeline
 * lane, the inspector page and the layers over the preview. The canvas models are made together on
 * the first request for a canvas layer, and each later request adds a view on them. Drags and
 * resizes of assets and the watermark flow from the models to the host as a pending edit, while
 * selecting the watermark is passed between lane and preview. placeCanvasLayer() then gives an
 * existing view its geometry and, for assets and annotations, the time and covered region. The
 * feature owns the models, the preview the views, which sets the order of teardown.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationsFeature.h"

#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Annotations/AnnotationCanvasLayer.h"
#include "Vexelo/Editor/Features/Annotations/CanvasVisualAssetLayer.h"
#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/Editor/Features/Annotations/Views/AddAnnotationCard.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationCanvasLayerView.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationEditorsView.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationSelectionBlock.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasAssetInspectorView.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasPictureLoader.h"
#include "Vexelo/Editor/Features/Annotations/Views/CanvasVisualAssetLayerView.h"
#include "Vexelo/Editor/Features/Annotations/Views/ComposedAnnotationMeasure.h"
#include "Vexelo/Editor/Features/Annotations/Views/MediaLibraryCard.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLaneView.h"
#include "Vexelo/Editor/Features/Annotations/Views/VisualAssetEditorActions.h"
#include "Vexelo/Editor/Features/Annotations/Views/WatermarkCard.h"
#include "Vexelo/Editor/Features/Annotations/Views/WatermarkPreviewOverlayView.h"
#include "Vexelo/Editor/Features/Annotations/WatermarkPreviewOverlay.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLanePlacement.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

// The order of the members matters, as they are destroyed from last to first: the subscriptions
// end before the models they watch, and the models go before the picture loader and the measure
// they were built on.
struct AnnotationsFeature::Layers {
    std::unique_ptr<CanvasPictureLoader> pictures;
    std::unique_ptr<CanvasVisualAssetLayer> assets;
    std::unique_ptr<WatermarkPreviewOverlay> watermark;
    // Each change of the annotations' drags is applied at once, so the picture follows the
    // store.
    std::unique_ptr<ComposedAnnotationMeasure> annotationMeasure;
    std::unique_ptr<AnnotationCanvasLayer> annotations;
    // The views are children of the preview, which may delete them first; a QPointer turns null
    // then, so neither the destructor nor placeCanvasLayer() touches a deleted view.
    QPointer<CanvasVisualAssetLayerView> assetsView;
    QPointer<AnnotationCanvasLayerView> annotationsView;
    QPointer<WatermarkPreviewOverlayView> watermarkView;
    Subscription assetsSubscription;
    Subscription watermarkSubscription;
    Subscription laneSubscription;
    Subscription toolWatch;
};

AnnotationsFeature::AnnotationsFeature(EditorContext& context,
                                       InspectorDisclosureSectionSet& openSections)
    : m_context(context),
      m_openSections(openSections),
      m_assetActions(std::make_unique<VisualAssetEditorActions>(context.store)),
      m_lane(std::make_unique<OverlaysLane>(context.store, SegmentLanePorts::of(context))) {
    // The actions object is also the connection's context, so the connection ends with it. Without
    // a `focusInspector` hook the request does nothing.
    QObject::connect(m_assetActions.get(), &VisualAssetEditorActions::overlaysTabRequested,
                     m_assetActions.get(), [this] {
                         if (m_context.focusInspector)
                             m_context.focusInspector(InspectorTab::annotations);
                     });
    // The lane gets the current mode along with the observers, so it does not have to wait for the
    // first change of tool.
    m_toolWatch =
        m_lane->segments().followInteractionMode(context.observers, context.state.interactionMode);
}

// The body runs before the members are destroyed, so the views go while the models still exist.
// Without a request for a canvas layer there is nothing to delete, and deleting the null of a view
// already gone has no effect.
AnnotationsFeature::~AnnotationsFeature() {
    if (!m_layers) return;
    // The views go with the preview; none may outlive the models they draw.
    delete m_layers->watermarkView.data();
    delete m_layers->annotationsView.data();
    delete m_layers->assetsView.data();
}

// The view is a child of the canvas, while the lane model it shows stays with the feature.
void AnnotationsFeature::placeLane(TimelineCanvasView& canvas) {
    placeScaledLaneView(TimelineTrackKind::overlays, canvas,
                        new OverlaysLaneView(*m_lane, 0, &canvas));
}

// The page is returned without a parent, so the caller has to take it over; its cards become its
// children through the layout. `onAdded` captures `this`, so the feature must outlive the page.
QWidget* AnnotationsFeature::makePage() {
    auto* column = new QWidget;
    const std::string_view title = inspectorTabTitle(InspectorTab::annotations);
    // A string_view need not end in a null character, so its length is passed along.
    column->setAccessibleName(QString::fromUtf8(title.data(), int(title.size())));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    TimelineEditorStore& store = m_context.store;
    // The first two widgets trade places: AnnotationSelectionBlock hides itself while a canvas
    // asset is selected. The annotation editors come next, so they continue that block's cards.
    layout->addWidget(new CanvasAssetInspectorView(store));
    layout->addWidget(new AnnotationSelectionBlock(store));
    // The selected annotation's style, timing, animation, position and layer order.
    layout->addWidget(new AnnotationEditorsView(store, m_openSections));
    layout->addWidget(new WatermarkCard(*m_assetActions));
    layout->addWidget(new MediaLibraryCard(*m_assetActions));
    auto* add = new AddAnnotationCard(store);
    // The new annotation's cards lie at the page's top: they are scrolled into view.
    add->onAdded = [this](const Uuid& id) {
        // The item names the new annotation by ID; the card in AnnotationSelectionBlock carries
        // the focus key made from an equal item.
        if (m_context.focusInspectorItem)
            m_context.focusInspectorItem(InspectorTab::annotations,
                                         TimelineSelectionItem::annotation(id));
    };
    layout->addWidget(add);
    // Takes the spare height, so the cards stay together at the top of the page.
    layout->addStretch(1);
    return column;
}

// The callback captures `this`, so the options must not be used after the feature is gone. Its
// result is that of the drop handler.
void AnnotationsFeature::addPreviewOptions(PreviewFeatureOptions& options) {
    options.dropFiles = [this](const QMimeData& data) {
        return m_assetActions->handleVisualAssetDrop(&data);
    };
}

// Runs once, from the first makeCanvasLayer() call. It builds the models, then the subscriptions
// between them, then hands over the interaction mode.
void AnnotationsFeature::makeLayerModels(CanvasLayerHost& host) {
    // Stored before anything subscribes, because the lane's callback below reaches the watermark
    // model through `m_layers`.
    m_layers = std::make_unique<Layers>();
    Layers& l = *m_layers;
    TimelineEditorStore& store = m_context.store;
    // Made first, since the asset and watermark models both take a reference to this one loader.
    l.pictures = std::make_unique<CanvasPictureLoader>(store);
    const auto focusOverlays = [this] {
        if (m_context.focusInspector) m_context.focusInspector(InspectorTab::annotations);
    };
    // The playback saves every new revision, the release's edit too: the layers' own save
    // would write it twice.
    l.assets = std::make_unique<CanvasVisualAssetLayer>(store, *l.pictures, nullptr, focusOverlays);
    l.watermark =
        std::make_unique<WatermarkPreviewOverlay>(store, *l.pictures, nullptr, focusOverlays);
    l.annotationMeasure = std::make_unique<ComposedAnnotationMeasure>();
    l.annotations = std::make_unique<AnnotationCanvasLayer>(
        store, *l.annotationMeasure, nullptr,
        [this](const TimelineSelectionItem& item, TimelineClickModifiers modifiers) {
            // The shared rules show an annotation's tab, the Overlays tab.
            if (m_context.itemClick) m_context.itemClick(item, modifiers);
        },
        focusOverlays);
    // Copied out of the host, so the callbacks hold the function itself and don't depend on the
    // host object.
    const auto showPendingItemEdit = host.showPendingItemEdit;
    // Turns a gesture into the edit it would make. While asset A is dragged, the host gets an
    // UpdateVisualAsset with a copy of A whose frame is the preview frame; the store's A is not
    // changed here. With no active ID, no preview frame or no such asset in the project, an empty
    // optional is passed on, so an ended gesture leaves no edit behind.
    l.assetsSubscription =
        l.assets->subscribe([this, showPendingItemEdit](const CanvasVisualAssetGestureState& s) {
            std::optional<TimelineEditOperation> edit;
            // The drag's ID goes first; the resize's is used when no drag is active.
            const std::optional<Uuid> id = s.activeCanvasVisualAssetID
                                               ? s.activeCanvasVisualAssetID
                                               : s.activeCanvasVisualAssetResizeID;
            if (id && s.visualAssetCanvasPreviewFrame)
                for (const TimelineVisualAsset& asset : m_context.store.project().visualAssets)
                    if (asset.id == *id) {
                        TimelineVisualAsset moved = asset;
                        moved.frame = *s.visualAssetCanvasPreviewFrame;
                        edit = TimelineEditOperation::UpdateVisualAsset{std::move(moved)};
                        break;
                    }
            showPendingItemEdit(edit);
        });
    l.watermarkSubscription =
        l.watermark->subscribe([this, showPendingItemEdit](const WatermarkGestureState& s) {
            std::optional<TimelineEditOperation> edit;
            // A preview frame alone is not enough: a drag or a resize must be running too.
            if ((s.isWatermarkCanvasDragging || s.isWatermarkCanvasResizing) &&
                s.watermarkCanvasPreviewFrame)
                edit = TimelineEditOperation::SetWatermarkFrame{*s.watermarkCanvasPreviewFrame};
            showPendingItemEdit(edit);
            // Selected on the preview, its lane bar shows it too.
            if (s.isWatermarkSelected && !m_lane->state().isWatermarkSelected)
                m_lane->selectWatermarkLaneItem();
        });
    // The other half of the watermark's selection. Each side first checks whether the other is
    // already selected, which stops the echo: a click on the preview selects the lane item, the
    // lane reports it, and the test here finds the watermark selected and calls nothing.
    l.laneSubscription = m_lane->subscribe([this](const OverlaysLaneViewState& s) {
        if (s.isWatermarkSelected && !m_layers->watermark->state().isWatermarkSelected)
            m_layers->watermark->selectWatermarkLaneItem();
    });
    // `l` refers to the object held by `m_layers`, not to a local, so the callback can use it
    // after this method returns. `toolWatch` is the last member of Layers and so ends before the
    // models it calls.
    const auto follow = [&l](TimelineInteractionMode mode) {
        l.assets->setInteractionMode(mode);
        l.watermark->setInteractionMode(mode);
        l.annotations->setInteractionMode(mode);
    };
    // Applied once directly, so layers made while a tool is active start in that mode.
    follow(m_context.state.interactionMode);
    l.toolWatch = m_context.observers.watchInteractionMode(follow);
}

// The models are made whichever layer is asked for first, and the pending-edit function is taken
// from that call's host. Later calls use their host just as the parent of the view.
QWidget* AnnotationsFeature::makeCanvasLayer(EditorCanvasLayer layer, CanvasLayerHost& host) {
    if (!m_layers) makeLayerModels(host);
    Layers& l = *m_layers;
    switch (layer) {
        case EditorCanvasLayer::visualAssets:
            l.assetsView = new CanvasVisualAssetLayerView(*l.assets, *l.pictures, &host.preview);
            l.assetsView->setAccessibleName(QStringLiteral("Visual assets"));
            // The view leaves the pictures out, as the watermark's does; a running drag is sent on
            // through `showPendingItemEdit` instead.
            l.assetsView->setDrawsPictures(false);
            return l.assetsView;
        case EditorCanvasLayer::annotations:
            l.annotationsView = new AnnotationCanvasLayerView(*l.annotations, &host.preview);
            return l.annotationsView;
        case EditorCanvasLayer::watermark:
            l.watermarkView =
                new WatermarkPreviewOverlayView(*l.watermark, *l.pictures, &host.preview);
            l.watermarkView->setAccessibleName(QStringLiteral("Watermark"));
            l.watermarkView->setDrawsPictures(false);
            return l.watermarkView;
        // The feature has no view for these two layers, so the caller gets null.
        case EditorCanvasLayer::keyboardOverlay:
        case EditorCanvasLayer::captions:
            break;
    }
    return nullptr;
}

// Does nothing before the first makeCanvasLayer() call, for a layer the feature doesn't make, or
// once the view is gone.
void AnnotationsFeature::placeCanvasLayer(EditorCanvasLayer layer, const CanvasLayerPlace& place) {
    if (!m_layers) return;
    Layers& l = *m_layers;
    QWidget* view = nullptr;
    switch (layer) {
        case EditorCanvasLayer::visualAssets:
            view = l.assetsView;
            break;
        case EditorCanvasLayer::annotations:
            view = l.annotationsView;
            break;
        case EditorCanvasLayer::watermark:
            view = l.watermarkView;
            break;
        case EditorCanvasLayer::keyboardOverlay:
        case EditorCanvasLayer::captions:
            return;
    }
    if (!view) return;
    // The measure serves the annotations model alone, so the place of another layer does not
    // change its ratio.
    if (layer == EditorCanvasLayer::annotations)
        l.annotationMeasure->setPixelRatio(place.pixelRatio);
    if (view->geometry() != place.place) view->setGeometry(place.place);
    if (!view->isVisible()) view->show();
    // The assets and annotations at the time of the picture on screen, cut out where the
    // webcam's picture lies over them.
    if (layer == EditorCanvasLayer::visualAssets) {
        // The watermark's view is given neither a time nor a covered region; its place is all it
        // takes from here.
        l.assetsView->setTime(place.time);
        l.assetsView->setCoveredRegion(place.covered);
    } else if (layer == EditorCanvasLayer::annotations) {
        l.annotationsView->setTime(place.time);
        l.annotationsView->setCoveredRegion(place.covered);
    }
}

}  // namespace vexelo
