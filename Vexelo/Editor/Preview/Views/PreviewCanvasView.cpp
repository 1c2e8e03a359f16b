#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Preview/PreviewActions.h"
#include "Vexelo/Editor/Preview/PreviewPrivacyOverlays.h"
#include "Vexelo/Editor/Preview/Views/ZoomCameraFocusMarker.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Export/Compositing/TimelineExporterFrameLookups.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/WebcamCompositeState.h"
#include "Vexelo/Platform/X11/X11SharedFrames.h"
#include "Vexelo/Privacy/Tracking/PrivacyRegionAnalysis.h"
#include "Vexelo/Rendering/Composition/FrameCompositorConfigPacking.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Kit/KelvarControlAnimation.h"
#include "Vexelo/UI/Kit/KelvarMenuAccessibility.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Below this the press is a click, not a drawn rectangle.
constexpr double drawingMinimumDistance = 2;
// A shorter move over the webcam picture does not pick it up.
constexpr double pipDragMinimumDistance = 10;
constexpr int removeBadgeSize = 16;
constexpr double canvasCornerRadius = 2;
// Frames held at once while playing: those composed ahead, those arriving, the one shown and
// those the X server has not finished reading.
constexpr int directPictureBuffers = 10;

// The canvas's hairline border.
QColor canvasBorderColor() {
    QColor color = KelvarThemeStore::shared().palette().controlBorder;
    color.setAlphaF(0.25f);
    return color;
}

QRectF toQRect(const CanvasRect& r) {
    return QRectF(r.x, r.y, r.width, r.height);
}

// The performance badge's line: a size below the caption font's.
QFont performanceBadgeFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(kelvarCaptionFont().pointSizeF() * 0.9);
    return font;
}

// Whether `layer`, a widget laid over the picture, draws anything over `inside` (in its parent's
// coordinates). Layers that draw nothing but a selection's chrome are recorded, not rasterised.
bool layerDrawsOver(QWidget& layer, const QRect& inside) {
    if (!layer.testAttribute(Qt::WA_TranslucentBackground) &&
        !layer.testAttribute(Qt::WA_NoSystemBackground))
        return true;
    QPicture drawn;
    {
        QPainter painter(&drawn);
        layer.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const QRect bounds = drawn.boundingRect();
    return bounds.isValid() && bounds.translated(layer.pos()).intersects(inside);
}

}  // namespace

// The picture's inside while it is put straight from memory the X server shares: a child window
// of our own in the preview's native window, which Qt neither paints nor flushes. Qt's native
// child widgets are not used: making one native makes its parent and the siblings above it
// native too, and those (the editor's layers over the picture) would cover it with the backing
// store's pixels.
struct PreviewCanvasView::DirectPicture {
    std::shared_ptr<X11SharedFrames> frames;
    // The native window the child window lies in.
    WId parent = 0;
    bool shown = false;
    // Where it lies, in the preview's coordinates and in its native window's.
    QRect inside;
    QRect placed;
    // The window has no shared memory to take the picture: it goes through the backing store.
    bool unavailable = false;
    // The picture and place put last: a tick that changed neither puts nothing.
    const uchar* putPixels = nullptr;
    QRect putRect;
    // A change asked during a paint, made after it.
    bool updatePosted = false;
    // A new frame's put waits for the paint of what it released: see `present`.
    bool holdsFlush = false;
    bool unflushed = false;
    // Whether the widgets laid over the picture draw over this inside, as last recorded.
    std::optional<std::pair<QRect, bool>> layersDrawOver;
    // The layers are being recorded: their paints now are not theirs.
    bool recordingLayers = false;
};

// The composer's worker takes the frames it draws while playing from here, and draws the edge
// the picture last had into them.
struct PreviewCanvasView::SharedBuffers {
    std::mutex mutex;
    std::shared_ptr<X11SharedFrames> frames;
    std::shared_ptr<const FrameEdge> edge;
};

struct PreviewCanvasView::Subscriptions {
    Subscription store;
};

// Frames the worker has finished, until the GUI thread takes them: a paint that comes first
// shows them at once instead of leaving them queued behind it.
struct PreviewCanvasView::Arrivals {
    std::mutex mutex;
    std::deque<HeldFrame> frames;
    // The time the view shows while playing; none while it does not play.
    std::optional<double> playingTime;
    // A call to take them is on its way to the GUI thread.
    bool posted = false;
};

PreviewCanvasView::PreviewCanvasView(TimelineEditorStore& store, PreviewCanvasOptions options,
                                     QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_options(std::move(options)),
      m_badgeOpacity(new KelvarAnimatedValue(
          0, [this] { update(); }, this)),
      m_subscriptions(std::make_unique<Subscriptions>()),
      m_arrivals(std::make_shared<Arrivals>()),
      m_transitions(std::make_unique<TransitionPreviewLayers>(this)),
      m_direct(std::make_unique<DirectPicture>()),
      m_sharedBuffers(std::make_shared<SharedBuffers>()) {
    setAccessibleName(QStringLiteral("Preview"));
    setProperty("tutorialAnchor", QStringLiteral("editorPreview"));
    setMouseTracking(true);
    // Every pixel is painted: the picture, and the surround in the colour the editor lays under
    // it, so nothing beneath is painted again at each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(bool(m_options.dropFiles));
    if (!m_options.frameSource)
        m_options.frameSource = std::make_unique<ComposedPreviewFrameSource>();
    m_options.frameSource->cameraFrames = m_options.cameraFrames;
    QPointer<PreviewCanvasView> self(this);
    // Delivered on the worker: handed to the GUI thread, and dropped once the view has gone.
    m_options.frameSource->delivered = [self, arrivals = m_arrivals,
                                        shared = m_sharedBuffers](PreviewFrame frame) {
        HeldFrame held{std::move(frame)};
        drawFrameEdge(*shared, held);
        {
            std::lock_guard lock(arrivals->mutex);
            // While playing the view takes its frames at its own ticks: only a frame already due
            // is worth waking it for.
            const PreviewFrameRequest& request = held.frame.request;
            const bool due = !request.playing || !arrivals->playingTime ||
                             request.time <= *arrivals->playingTime + 1e-6;
            arrivals->frames.push_back(std::move(held));
            if (!due || arrivals->posted) return;
            arrivals->posted = true;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self) self->takeArrivals();
            },
            Qt::QueuedConnection);
    };
    m_options.frameSource->playingBuffer =
        [shared = m_sharedBuffers](int width, int height) -> std::optional<PixelBuffer> {
        std::shared_ptr<X11SharedFrames> frames;
        {
            std::lock_guard lock(shared->mutex);
            frames = shared->frames;
        }
        if (!frames) return std::nullopt;
        std::shared_ptr<std::uint8_t[]> memory =
            frames->take(PixelBuffer::alignedBytesPerRow(width) * std::size_t(height));
        if (!memory) return std::nullopt;
        return PixelBuffer::over(width, height, std::move(memory));
    };
    m_seenProjectRevision = m_store.project().revision;
    m_subscriptions->store = m_store.subscribe([this](const TimelineEditorStoreChanges&) {
        // The playhead moves without a new revision: the composer keeps its readers.
        if (m_store.project().revision != m_seenProjectRevision) {
            m_seenProjectRevision = m_store.project().revision;
            ++m_revision;
            m_transitions->invalidate();
        } else if (m_options.time && m_options.state && m_options.state().isPlaying) {
            // While playing, the playback's own call after each tick shows the new time; a
            // second refresh per tick would only ask the worker again.
            return;
        }
        // A change that lands during a drag (the drag's own selection) is shown with the
        // drag's edit still over it.
        if (m_livePreview && m_gesture == Gesture::pip) showPendingEdit(m_pipDrag.pending);
        refresh();
    });
    refresh();
}

PreviewCanvasView::~PreviewCanvasView() {
    // The worker stops before the view's members go.
    m_options.frameSource.reset();
    m_sharedBuffers->frames.reset();
}

QRectF PreviewCanvasView::canvasRect() const {
    const CanvasSize c = m_geometry.canvas;
    // On whole pixels, so that the picture is copied to the window as it is, never resampled.
    return QRectF(std::floor((width() - c.width) / 2), std::floor((height() - c.height) / 2),
                  c.width, c.height);
}

QRect PreviewCanvasView::pictureRect(const QImage& picture) const {
    const QPoint origin = canvasRect().topLeft().toPoint();
    if (picture.isNull()) return canvasRect().toAlignedRect();
    const qreal ratio = picture.devicePixelRatio();
    return QRect(origin, QSize(int(std::lround(picture.width() / ratio)),
                               int(std::lround(picture.height() / ratio))));
}

const PreviewFrameGeometry& PreviewCanvasView::geometry() const {
    // Playback refreshes at every tick and paints at every frame: the camera is placed for the
    // paint or a gesture that needs it, not at each tick.
    if (!m_screenFramePlaced) {
        placePreviewScreenFrame(m_geometry, shownProject(), m_time);
        m_screenFramePlaced = true;
    }
    return m_geometry;
}

QRectF PreviewCanvasView::screenFrameRect() const {
    return toQRect(geometry().screenFrame).translated(canvasRect().topLeft());
}

void PreviewCanvasView::setShowsPerformanceOverlay(bool shown) {
    m_showPerformanceOverlay = shown;
    m_badgeOpacity->animateTo(shown ? 1 : 0, kelvarEaseOut(200));
    update();
    updateDirectPicture();
}

std::optional<std::pair<QRectF, QString>> PreviewCanvasView::performanceBadge() const {
    if (m_badgeOpacity->value() <= 0 || !m_options.performanceText) return std::nullopt;
    const QString text = QString::fromStdString(m_options.performanceText());
    if (text.isEmpty()) return std::nullopt;
    const QFontMetricsF metrics(performanceBadgeFont(font()));
    const QRectF canvas = canvasRect();
    // 8 by 5 of padding round the line, 10 round the badge, within the canvas; the line's width
    // is rounded up (and a pixel more), as eliding it to a whole-pixel width that falls short
    // would cut its end.
    const double line = std::ceil(metrics.horizontalAdvance(text)) + 1;
    const double width = std::min(line + 16, canvas.width() - 20);
    return std::pair{
        QRectF(canvas.left() + 10, canvas.top() + 10, std::max(width, 0.0), metrics.height() + 10),
        text};
}

const TimelineProject& PreviewCanvasView::shownProject() const {
    return m_livePreview ? *m_livePreview : m_store.project();
}

void PreviewCanvasView::showPendingEdit(const std::optional<TimelineEditOperation>& edit) {
    if (edit)
        m_livePreview =
            std::make_unique<TimelineProject>(projectWithPendingEdit(m_store.project(), *edit));
    else
        m_livePreview.reset();
    ++m_revision;
}

void PreviewCanvasView::showPendingItemEdit(const std::optional<TimelineEditOperation>& edit) {
    if (m_gesture != Gesture::none || (!edit && !m_livePreview)) return;
    showPendingEdit(edit);
    refresh();
}

std::optional<Uuid> PreviewCanvasView::selectedKeyframeID() const {
    if (!m_options.state) return std::nullopt;
    return m_options.state().selectedZoomCameraKeyframeID;
}

std::optional<TimelineZoomSegment> PreviewCanvasView::framedZoomSegment() const {
    if (!m_options.state || !m_hasScreenClip) return std::nullopt;
    const TimelineProject& project = m_store.project();
    if (!vexelo::showsZoomFramingControls(project, m_time, m_options.state().interactionMode,
                                          selectedKeyframeID()))
        return std::nullopt;
    return selectedZoomSegment(project);
}

bool PreviewCanvasView::showsZoomFramingControls() const {
    return m_gesture == Gesture::pan || framedZoomSegment().has_value();
}

std::optional<QRectF> PreviewCanvasView::pipRect() const {
    const TimelineProject& project = shownProject();
    const PipRectInputs inputs{m_revision, &project,          project.revision,
                               m_time,     m_geometry.canvas, size()};
    if (m_keptPipRect && m_keptPipRect->from == inputs) return m_keptPipRect->rect;
    const std::optional<PreviewPipDragTarget> target =
        previewPipDragTarget(project, m_time, m_geometry.canvas);
    m_keptPipRect = KeptPipRect{inputs, std::nullopt};
    if (target) m_keptPipRect->rect = toQRect(target->frame).translated(canvasRect().topLeft());
    return m_keptPipRect->rect;
}

bool PreviewCanvasView::drawingModeActive() const {
    if (!m_options.state || !m_hasScreenClip) return false;
    const TimelineInteractionMode mode = m_options.state().interactionMode;
    return mode == TimelineInteractionMode::drawRedaction ||
           mode == TimelineInteractionMode::drawTextReplacement;
}

void PreviewCanvasView::refresh() {
    const TimelineProject& project = shownProject();
    m_time = m_options.time    ? m_options.time()
             : m_options.state ? previewTime(m_options.state(), project)
                               : project.playhead;
    PreviewFrameInputs inputs;
    inputs.slotWidth = width();
    inputs.slotHeight = height();
    inputs.time = m_time;
    inputs.reducesPreviewEffects = m_options.reducesPreviewEffects;
    m_geometry = previewFrameSettingsGeometry(project, inputs);
    m_screenFramePlaced = false;
    m_hasScreenClip =
        TimelineExporter::activeClip(TimelineTrackKind::screencast, project, m_time).has_value();
    // The pointer's last place over the view: asking the window system for it would cost a
    // round trip at every tick of playback.
    if (m_gesture == Gesture::none && m_hoverPoint) updateHoverCursor(*m_hoverPoint);
    rebuildRegionControls();

    const qreal ratio = devicePixelRatioF();
    const TransitionPreviewLayers::CompositeAsk transition = m_transitions->update(
        project, m_time, m_geometry.contentRect,
        [this]() -> const PreviewFrameGeometry& { return geometry(); }, ratio,
        m_options.measuredFrameRate ? m_options.measuredFrameRate() : std::nullopt);
    const bool playing = m_options.state && m_options.state().isPlaying;
    PreviewFrameRequest request{m_revision,
                                m_time,
                                int(std::lround(m_geometry.canvas.width * ratio)),
                                int(std::lround(m_geometry.canvas.height * ratio)),
                                playing,
                                rawValue(project.exportSettings.fps)};
    const bool differs =
        request.projectRevision != m_lastRequest.projectRevision ||
        request.time != m_lastRequest.time || request.width != m_lastRequest.width ||
        request.height != m_lastRequest.height || request.playing != m_lastRequest.playing ||
        request.frameRate != m_lastRequest.frameRate;
    // Inside a transition the frame is composed again only when its key changed.
    const bool wanted = transition.inTransition ? transition.render && differs : differs;
    if ((isVisible() || m_asksBeforeShown) && request.width >= 2 && request.height >= 2 && wanted) {
        m_lastRequest = request;
        if (transition.render) {
            m_compositeRenders.emplace_back(request, transition);
            // Overtaken renders that only plain frames followed.
            if (m_compositeRenders.size() > 32) m_compositeRenders.pop_front();
        }
        m_options.frameSource->request(project, request);
    } else if (transition.render && !isVisible()) {
        // Asked for again once the preview shows.
        m_transitions->invalidate();
    }
    {
        std::lock_guard lock(m_arrivals->mutex);
        m_arrivals->playingTime = playing ? std::optional<double>(m_time) : std::nullopt;
    }
    // While playing, each frame shown repaints; the ticks between frames change nothing seen.
    if (playing) {
        takeArrivals();
        showDueFrame();
        // Something drawn over the picture may have come or gone at this time.
        updateDirectPicture();
        return;
    }
    m_heldFrames.clear();
    updateDirectPicture();
    update();
}

void PreviewCanvasView::askBeforeShown() {
    m_asksBeforeShown = true;
    refresh();
    m_asksBeforeShown = false;
}

void PreviewCanvasView::takeArrivals() {
    // A frame shown below can paint the window at once, and that paint takes arrivals too: taken
    // there, later frames were held before the earlier ones still in this list, which then
    // dropped them as if the clock had gone back, and the picture stood still.
    if (m_takingArrivals) return;
    std::deque<HeldFrame> frames;
    {
        std::lock_guard lock(m_arrivals->mutex);
        frames.swap(m_arrivals->frames);
        m_arrivals->posted = false;
    }
    m_takingArrivals = true;
    for (HeldFrame& held : frames) deliver(std::move(held));
    m_takingArrivals = false;
}

void PreviewCanvasView::drawFrameEdge(SharedBuffers& shared, HeldFrame& held) {
    // On the worker, while the pixels it has just written are in its cache: on the GUI thread
    // each row of the picture's sides is a miss of memory another core wrote.
    PixelBuffer& pixels = held.frame.pixels;
    if (!held.frame.request.playing || pixels.isEmpty()) return;
    std::shared_ptr<const FrameEdge> edge;
    std::shared_ptr<X11SharedFrames> frames;
    {
        std::lock_guard lock(shared.mutex);
        edge = shared.edge;
        frames = shared.frames;
    }
    // Only frames in the preview's own memory, as on the GUI thread.
    if (!edge || !frames || !frames->holds(pixels.data()) ||
        QSize(pixels.width(), pixels.height()) != edge->size)
        return;
    QImage onto(pixels.data(), pixels.width(), pixels.height(), int(pixels.bytesPerRow()),
                QImage::Format_RGB32);
    onto.setDevicePixelRatio(edge->ratio);
    if (edge->border.draw(onto, edge->at, &held.replaced)) held.edge = std::move(edge);
}

void PreviewCanvasView::deliver(HeldFrame held) {
    PreviewFrame& frame = held.frame;
    // Requests overtaken by a newer one are never delivered: those asked before this one go.
    std::optional<TransitionPreviewLayers::CompositeAsk>& compositeRender = held.composite;
    const PreviewFrameRequest& r = frame.request;
    const auto asked =
        std::find_if(m_compositeRenders.begin(), m_compositeRenders.end(), [&](const auto& entry) {
            const PreviewFrameRequest& e = entry.first;
            return e.projectRevision == r.projectRevision && e.time == r.time &&
                   e.width == r.width && e.height == r.height;
        });
    if (asked != m_compositeRenders.end()) {
        compositeRender = asked->second;
        m_compositeRenders.erase(m_compositeRenders.begin(), asked + 1);
    }
    if (frame.pixels.isEmpty()) {
        if (compositeRender) m_transitions->composed(*compositeRender, QImage());
        if (!m_painting) update();
        return;
    }
    if (!frame.request.playing) return present(std::move(held));
    // Frames of a playback that has ended, or of an older project, are not shown.
    if (!m_lastRequest.playing || frame.request.projectRevision != m_revision) return;
    // A frame earlier than those held: the clock went back, and they are no longer next.
    if (!m_heldFrames.empty() && m_heldFrames.back().frame.request.time >= frame.request.time)
        m_heldFrames.clear();
    m_heldFrames.push_back(std::move(held));
    showDueFrame();
}

void PreviewCanvasView::showDueFrame() {
    std::optional<HeldFrame> due;
    // Earlier ones came too late and are dropped, as are those of a project edited since.
    while (!m_heldFrames.empty() && m_heldFrames.front().frame.request.time <= m_time + 1e-6) {
        if (m_heldFrames.front().frame.request.projectRevision == m_revision)
            due = std::move(m_heldFrames.front());
        m_heldFrames.pop_front();
    }
    if (due) present(std::move(*due));
}

void PreviewCanvasView::present(HeldFrame held) {
    PreviewFrame& frame = held.frame;
    const std::optional<TransitionPreviewLayers::CompositeAsk>& compositeRender = held.composite;
    // The composer's rows are premultiplied BGRA, Qt's ARGB32 layout in memory here. Taken as
    // opaque RGB32, as the encoder takes them, they are what the window's backing store holds,
    // so painting copies rows. The picture shows the composed pixels themselves and keeps them
    // until it is replaced.
    auto* pixels = new PixelBuffer(std::move(frame.pixels));
    const QRect before = pictureRect(m_picture);
    m_picture = QImage(
        pixels->data(), pixels->width(), pixels->height(), int(pixels->bytesPerRow()),
        QImage::Format_RGB32, [](void* kept) { delete static_cast<PixelBuffer*>(kept); }, pixels);
    m_picture.setDevicePixelRatio(devicePixelRatioF());
    m_pictureFramed = false;
    if (held.edge) {
        // Drawn in by the worker for the place the picture had then. Where it has another now,
        // or a transition takes the picture as composed, the pixels are put back.
        if (!compositeRender && frameEdgeFits(*held.edge)) {
            m_pictureFramed = true;
        } else {
            QImage onto = writablePicture();
            held.edge->border.undraw(onto, held.edge->at, held.replaced);
        }
    }
    if (compositeRender) m_transitions->composed(*compositeRender, m_picture);
    m_pictureTime = frame.request.time;
    DirectPicture& d = *m_direct;
    d.holdsFlush = !m_painting;
    const bool direct = updateDirectPicture();
    // A new frame changes the canvas only, or only its band when the picture's own window shows
    // the rest; the rest of the view is repainted with it when the picture's place changed.
    if (!m_painting) {
        const QRect now = pictureRect(m_picture);
        const QRect canvas = canvasRect().toAlignedRect().united(now);
        // The picture's own window shows all of it, its corners and border drawn in: what lies
        // round it has not changed.
        if (now != before)
            update();
        else if (!direct)
            update(canvas);
    }
    emit pictureShown();
    d.holdsFlush = false;
    if (d.unflushed) {
        // What the frame released for repainting (the timeline's playhead, the readout) is
        // painted now: the backing store first asks the server for a reply, and that request
        // carries the put with it, one write to the server a frame instead of two. Without a
        // paint the put is sent alone.
        QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
        if (d.frames) d.frames->flush();
        d.unflushed = false;
    }
}

QRect PreviewCanvasView::directPictureRect() const {
    return pictureRect(m_picture);
}

bool PreviewCanvasView::directPicturePossible() const {
    static const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!onX11 || m_direct->unavailable || !m_options.state || !m_options.state().isPlaying)
        return false;
    if (!isVisible() || window()->isMinimized() || devicePixelRatioF() != 1) return false;
    if (!m_hasScreenClip || m_picture.isNull() || m_picture.devicePixelRatio() != 1) return false;
    // Whatever is drawn over the picture's inside keeps it in the backing store.
    if (!m_regionControls.empty() || drawingModeActive() || showsZoomFramingControls() ||
        m_transitions->composite() || m_transitions->standsIn())
        return false;
    if ((m_showPerformanceOverlay || m_badgeOpacity->value() > 0) && m_options.performanceText)
        return false;
    if (m_options.liveCamera && !m_options.liveCamera().isNull()) return false;
    const TimelineProject& project = m_store.project();
    // Whether any shows does not depend on the screen frame's size: the zoom camera is not
    // placed for it at every tick.
    const CanvasSize screenSize{1, 1};
    if (!previewLiveRedactionRegions(project, m_time, screenSize).empty() ||
        redactionSelectionOutline(project, m_time, screenSize) ||
        textReplacementSelectionOutline(project, m_time, screenSize))
        return false;
    const QRect inside = directPictureRect();
    // All of it on screen: the window would not be clipped by the widgets the preview lies in.
    if (inside.width() <= 0 || inside.height() <= 0 || !visibleRegion().contains(inside))
        return false;
    // Widgets over it that draw there, its own or those of the window stacked above it, would
    // be covered.
    if (!m_direct->layersDrawOver || m_direct->layersDrawOver->first != inside) {
        bool drawn = false;
        m_direct->recordingLayers = true;
        for (QObject* child : children())
            if (auto* w = qobject_cast<QWidget*>(child);
                !drawn && w && !w->isWindow() && w->isVisible() && w->geometry().intersects(inside))
                drawn = layerDrawsOver(*w, inside);
        m_direct->recordingLayers = false;
        m_direct->layersDrawOver = std::pair{inside, drawn};
    }
    if (m_direct->layersDrawOver->second) return false;
    const QRect inWindow(mapTo(window(), inside.topLeft()), inside.size());
    for (const QWidget* from = this; !from->isWindow() && from->parentWidget();
         from = from->parentWidget()) {
        const QObjectList& siblings = from->parentWidget()->children();
        for (auto above = siblings.begin() + siblings.indexOf(from) + 1; above != siblings.end();
             ++above)
            if (const auto* w = qobject_cast<const QWidget*>(*above);
                w && !w->isWindow() && w->isVisible() &&
                QRect(w->mapTo(window(), QPoint()), w->size()).intersects(inWindow))
                return false;
    }
    return true;
}

bool PreviewCanvasView::updateDirectPicture() {
    DirectPicture& d = *m_direct;
    // Windows are not shown, moved or hidden inside a paint: after it.
    if (m_painting) {
        putDirectPicture(false);
        postDirectPictureUpdate();
        return d.shown;
    }
    const bool possible = directPicturePossible();
    // The preview's window was made again: a child of the old one has gone with it.
    if (possible && d.frames && d.parent != window()->internalWinId()) {
        hideDirectPicture();
        std::lock_guard lock(m_sharedBuffers->mutex);
        m_sharedBuffers->frames.reset();
        d.frames.reset();
    }
    if (possible && !d.frames) {
        // Qt's own connection: the window's mapping, moves and the band's paint are ordered with
        // the puts, and the server's completions and exposes come through the event loop.
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        d.parent = window()->winId();
        if (x11)
            d.frames = std::shared_ptr<X11SharedFrames>(X11SharedFrames::open(
                x11->connection(), xcb_window_t(d.parent), directPictureBuffers));
        if (!d.frames) {
            d.unavailable = true;
            return false;
        }
        d.frames->exposed = [this] { putDirectPicture(true); };
        d.placed = QRect();
        std::lock_guard lock(m_sharedBuffers->mutex);
        m_sharedBuffers->frames = d.frames;
    }
    if (!possible || !d.frames->holds(m_picture.constBits())) {
        if (d.shown) {
            // Its window goes first and the backing store is put there at once: put while the
            // window still covered it, the window's place would show the window's last pixels
            // (without what is now drawn over them) until the server's expose came round.
            hideDirectPicture();
            repaint(canvasRect().toAlignedRect().united(pictureRect(m_picture)));
        }
        if (d.frames && !(m_options.state && m_options.state().isPlaying)) d.frames->releaseIdle();
        return false;
    }
    d.inside = directPictureRect();
    const QRect placed(mapTo(window(), d.inside.topLeft()), d.inside.size());
    if (placed != d.placed) {
        d.frames->place(placed.x(), placed.y(), placed.width(), placed.height());
        d.placed = placed;
    }
    if (!d.shown) {
        d.frames->setShown(true);
        d.shown = true;
    }
    putDirectPicture(false);
    return true;
}

void PreviewCanvasView::hideDirectPicture() {
    DirectPicture& d = *m_direct;
    if (d.frames && d.shown) d.frames->setShown(false);
    d.shown = false;
    d.putPixels = nullptr;
}

void PreviewCanvasView::hideEvent(QHideEvent* event) {
    // The window is not a widget's: it does not go with the preview by itself.
    hideDirectPicture();
    QWidget::hideEvent(event);
}

void PreviewCanvasView::postDirectPictureUpdate() {
    if (m_direct->updatePosted) return;
    m_direct->updatePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_direct->updatePosted = false;
            updateDirectPicture();
        },
        Qt::QueuedConnection);
}

void PreviewCanvasView::putDirectPicture(bool again) {
    DirectPicture& d = *m_direct;
    if (!d.shown || !d.frames || m_picture.isNull()) return;
    if (!m_pictureFramed) framePicture();
    const QRect inside = d.inside;
    if (!again && d.putPixels == m_picture.constBits() && d.putRect == inside) return;
    const QPoint from = inside.topLeft() - pictureRect(m_picture).topLeft();
    if (d.frames->put(m_picture.constBits(), std::size_t(m_picture.bytesPerLine()),
                      m_picture.height(), from.x(), from.y(), inside.width(), inside.height(), 0,
                      0)) {
        d.putPixels = m_picture.constBits();
        d.putRect = inside;
        if (d.holdsFlush)
            d.unflushed = true;
        else
            d.frames->flush();
    }
}

void PreviewCanvasView::rebuildRegionControls() {
    std::vector<LiveRedactionRegion> regions;
    // The screen frame is placed only where a region may show: not at every tick of playback.
    const QRectF screen = m_hasScreenClip && m_store.project().redactionSettings.isEnabled
                              ? screenFrameRect()
                              : QRectF();
    if (m_hasScreenClip)
        regions = previewLiveRedactionRegions(m_store.project(), m_time,
                                              {screen.width(), screen.height()});
    // Offset (8, −8) from each region's top-trailing corner.
    std::vector<RegionControl> wanted;
    wanted.reserve(regions.size());
    for (const LiveRedactionRegion& region : regions) {
        const QPointF corner =
            screen.topLeft() + QPointF(region.rect.x + region.rect.width, region.rect.y);
        wanted.push_back({region.id, region.isManual,
                          QPoint(int(std::round(corner.x() + 8 - removeBadgeSize / 2.0)),
                                 int(std::round(corner.y() - 8 - removeBadgeSize / 2.0)))});
    }
    // Playback refreshes at every tick: the same regions keep their buttons, moved.
    const bool sameRegions =
        std::equal(wanted.begin(), wanted.end(), m_regionControlPlaces.begin(),
                   m_regionControlPlaces.end(), [](const RegionControl& a, const RegionControl& b) {
                       return a.id == b.id && a.isManual == b.isManual;
                   });
    if (sameRegions) {
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (wanted[i].at != m_regionControlPlaces[i].at)
                m_regionControls[i]->move(wanted[i].at);
        m_regionControlPlaces = std::move(wanted);
        return;
    }
    for (QWidget* control : m_regionControls) control->deleteLater();
    m_regionControls.clear();
    m_regionControlPlaces = wanted;
    for (const RegionControl& place : wanted) {
        auto* button = new QToolButton(this);
        button->setText(QStringLiteral("×"));
        const QString title = place.isManual ? QStringLiteral("Delete redaction")
                                             : QStringLiteral("Remove redaction");
        button->setAccessibleName(title);
        kelvarTooltip(button, title);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(removeBadgeSize, removeBadgeSize);
        button->move(place.at);
        const Uuid id = place.id;
        const bool isManual = place.isManual;
        connect(button, &QToolButton::clicked, this, [this, id, isManual] {
            removePreviewRedaction(m_store, m_options.privacy, id, isManual);
        });
        button->show();
        m_regionControls.push_back(button);
    }
}

void PreviewCanvasView::drawPicture(QPainter& painter, const QImage& picture,
                                    const QColor& surround, const QRegion& band,
                                    bool framed) const {
    // Copied row by row at whole pixels; only the rounded corners are blended, over the
    // surround that lies there.
    const QRect target = pictureRect(picture);
    if (band.isEmpty()) {
        painter.drawImage(target.topLeft(), picture);
    } else {
        // Its sides in pieces short enough to be copied in place: a copy of more than about a
        // hundred rows is handed to the paint engine's thread pool, which costs far more than
        // the few columns.
        constexpr int rowsInPlace = 64;
        for (const QRect& r : band& QRegion(target))
            for (int y = r.top(); y <= r.bottom(); y += rowsInPlace) {
                const QRect piece(r.left(), y, r.width(),
                                  std::min(rowsInPlace, r.bottom() + 1 - y));
                painter.drawImage(piece.topLeft(), picture, piece.translated(-target.topLeft()));
            }
    }
    if (!framed) drawCorners(painter, picture, target, surround);
}

void PreviewCanvasView::drawCorners(QPainter& painter, const QImage& picture, const QRect& target,
                                    const QColor& surround) {
    for (const RoundedPictureCorner& corner :
         roundedPictureCorners(picture, canvasCornerRadius, surround))
        painter.drawImage(target.topLeft() + corner.at, corner.pixels);
}

void PreviewCanvasView::drawBorder(QPainter& painter, const QRectF& canvas) {
    // Put back as the pixels it blends, in the window's own pixel format.
    m_border.paint(painter, canvas, canvasCornerRadius, canvasBorderColor(), devicePixelRatioF(),
                   kelvarBackingStoreFormat(*this).value_or(QImage::Format_RGB32));
}

QImage PreviewCanvasView::writablePicture() const {
    // The picture's own pixels, written in place: never detached into a copy.
    QImage onto(const_cast<uchar*>(m_picture.constBits()), m_picture.width(), m_picture.height(),
                int(m_picture.bytesPerLine()), m_picture.format());
    onto.setDevicePixelRatio(m_picture.devicePixelRatio());
    return onto;
}

bool PreviewCanvasView::frameEdgeFits(const FrameEdge& edge) const {
    return edge.size == m_picture.size() && edge.ratio == m_picture.devicePixelRatio() &&
           edge.at == pictureRect(m_picture).topLeft() && edge.canvas == canvasRect() &&
           edge.color == canvasBorderColor() &&
           edge.surround == kelvarTheme(this).timelineCanvasBackground;
}

void PreviewCanvasView::framePicture() {
    // Drawn into the picture's own pixels, as a paint through the backing store draws them over
    // it, so that its window shows all of the picture and nothing is painted round it per frame.
    // Only pictures in memory of the preview's own are drawn into, never one a composite shares;
    // those are 32-bit RGB at one pixel a point, which the border draws into.
    if (!m_frameEdge || !frameEdgeFits(*m_frameEdge)) {
        auto edge = std::make_shared<FrameEdge>();
        edge->at = pictureRect(m_picture).topLeft();
        edge->canvas = canvasRect();
        edge->size = m_picture.size();
        edge->ratio = m_picture.devicePixelRatio();
        edge->color = canvasBorderColor();
        edge->surround = kelvarTheme(this).timelineCanvasBackground;
        const bool drawable = m_picture.format() == QImage::Format_RGB32 &&
                              edge->border.prepare(edge->canvas, canvasCornerRadius, edge->color,
                                                   edge->surround, edge->ratio);
        m_frameEdge = drawable ? std::move(edge) : nullptr;
        {
            // The worker draws it into the frames that follow.
            std::lock_guard lock(m_sharedBuffers->mutex);
            m_sharedBuffers->edge = m_frameEdge;
        }
        if (!m_frameEdge) return;
    }
    QImage onto = writablePicture();
    m_pictureFramed = m_frameEdge->border.draw(onto, m_frameEdge->at);
}

void PreviewCanvasView::paintEvent(QPaintEvent* event) {
    // A paint of the whole picture shows what has arrived and needs no other; a partial one
    // would leave the rest showing the earlier picture.
    if ((QRegion(pictureRect(m_picture)) - event->region()).isEmpty()) {
        m_painting = true;
        takeArrivals();
        m_painting = false;
    }
    const KelvarPalette& palette = KelvarThemeStore::shared().palette();
    // What the editor paints under the preview: the view is opaque and paints it itself.
    const QColor surround = kelvarTheme(this).timelineCanvasBackground;
    QPainter painter(this);
    const QRectF canvas = canvasRect();
    const QImage* composite = m_transitions->composite();
    const QImage* shown = composite ? composite : (m_picture.isNull() ? nullptr : &m_picture);
    const QRect covered = shown ? pictureRect(*shown) : QRect();
    for (const QRect& r : event->region() - QRegion(covered)) painter.fillRect(r, surround);
    // While the picture's own window shows it, only what the paint asks for is copied.
    const bool framed = shown == &m_picture && m_pictureFramed;
    if (shown)
        drawPicture(painter, *shown, surround,
                    m_direct->shown && shown == &m_picture ? event->region() : QRegion(), framed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    // The rounded clip is made only for what is drawn over the picture: rasterising it costs a
    // pass over the canvas's rows at every frame.
    bool clipped = false;
    const auto clip = [&] {
        if (clipped) return;
        clipped = true;
        QPainterPath rounded;
        rounded.addRoundedRect(canvas, canvasCornerRadius, canvasCornerRadius);
        painter.setClipPath(rounded);
    };
    const QRectF screen = screenFrameRect();
    if (!composite && !m_picture.isNull() && m_transitions->standsIn()) {
        clip();
        m_transitions->paintStandIn(painter, canvas, screen, m_picture);
    } else if (!shown) {
        clip();
        painter.fillRect(canvas, palette.surfacePrimary);
    }

    const CanvasSize screenSize{screen.width(), screen.height()};
    const TimelineProject& project = m_store.project();
    if (!m_hasScreenClip) {
        clip();
        QColor fill = palette.surfacePrimary;
        fill.setAlphaF(0.85f);
        painter.setPen(QPen(QColor(255, 255, 255, int(0.12 * 255)), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(screen, geometry().zoomedCornerRadius,
                                geometry().zoomedCornerRadius);
        painter.setPen(palette.textSecondary);
        painter.drawText(screen, Qt::AlignCenter,
                         QStringLiteral("No screen recording is visible here"));
    } else {
        for (const LiveRedactionRegion& region :
             previewLiveRedactionRegions(project, m_time, screenSize)) {
            clip();
            painter.setPen(QPen(palette.focusRing, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(toQRect(region.rect).translated(screen.topLeft()));
        }
        const auto drawOutline = [&](const PreviewSelectionOutline& outline) {
            clip();
            QColor fill = palette.focusRing;
            fill.setAlphaF(0.14f);
            painter.setPen(QPen(palette.focusRing, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            painter.setBrush(outline.filled ? QBrush(fill) : QBrush(Qt::NoBrush));
            const QRectF r = toQRect(outline.frame).translated(screen.topLeft());
            if (outline.cornerRadius > 0)
                painter.drawRoundedRect(r, outline.cornerRadius, outline.cornerRadius);
            else
                painter.drawRect(r);
        };
        if (const auto outline = redactionSelectionOutline(project, m_time, screenSize))
            drawOutline(*outline);
        if (const auto outline = textReplacementSelectionOutline(project, m_time, screenSize))
            drawOutline(*outline);
        if (drawingModeActive())
            if (const std::optional<CanvasRect> live = liveRegionRect(m_drag)) {
                clip();
                QColor fill = palette.focusRing;
                fill.setAlphaF(0.12f);
                painter.setPen(QPen(palette.focusRing, 2));
                painter.setBrush(fill);
                painter.drawRect(toQRect(*live).translated(screen.topLeft()));
            }
        if (showsZoomFramingControls()) {
            // The committed focus: while a pan runs the picture moves and this stays.
            std::optional<QPointF> center = m_focusIndicatorAtStart;
            if (!center)
                if (const auto segment = framedZoomSegment()) {
                    const CanvasPoint f = zoomFocusPoint(
                        project, *segment, selectedCameraKeyframe(*segment, selectedKeyframeID()),
                        m_time);
                    center =
                        screen.topLeft() + QPointF(f.x * screen.width(), f.y * screen.height());
                }
            if (center) {
                clip();
                QColor tint(255, 255, 255);
                tint.setAlphaF(0.9f);
                drawZoomCameraFocusMarker(painter, *center, tint, palette.shadowColor,
                                          m_gesture == Gesture::pan);
            }
        }
    }
    if (m_options.liveCamera)
        if (const QImage live = m_options.liveCamera(); !live.isNull()) {
            clip();
            drawLiveCamera(painter, canvas, live);
        }
    painter.restore();
    if (framed) {
        // The picture holds its part of the line already.
        painter.save();
        painter.setClipRegion(QRegion(rect()) - QRegion(pictureRect(m_picture)));
        drawBorder(painter, canvas);
        painter.restore();
    } else {
        drawBorder(painter, canvas);
    }

    if (const auto badge = performanceBadge()) {
        const auto& [frame, text] = *badge;
        painter.save();
        painter.setOpacity(m_badgeOpacity->value());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kelvarColorAtOpacity(palette.surfacePrimary, 0.6));
        painter.drawRoundedRect(frame, 8, 8);
        painter.setFont(performanceBadgeFont(font()));
        painter.setPen(palette.textPrimary);
        const QRectF line = frame.adjusted(8, 5, -8, -5);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, int(line.width())));
        painter.restore();
    }
}

void PreviewCanvasView::drawLiveCamera(QPainter& painter, const QRectF& canvas,
                                       const QImage& frame) const {
    // Where the take's camera clip will show: a voice-over's picture sits in its corner.
    TimelineTrackClip take;
    take.trackID = "vuz_webcam";
    const WebcamCompositeState look =
        WebcamCompositeState::evaluate(m_store.project(), take, m_time);
    const CanvasRect up = look.pipFrame(canvas.width(), canvas.height());
    const QRectF place(canvas.left() + up.x, canvas.top() + canvas.height() - up.y - up.height,
                       up.width, up.height);
    const std::string shape = normalizedWebcamShape(look.shape);
    QPainterPath outline;
    if (shape == "circle") {
        outline.addEllipse(place);
    } else {
        const double radius = webcamCornerRadiusPx(shape, up, look.cornerRadius);
        outline.addRoundedRect(place, radius, radius);
    }
    painter.save();
    painter.setClipPath(outline, Qt::IntersectClip);
    painter.setOpacity(std::clamp(look.opacity, 0.0, 1.0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, frame);
    painter.restore();
}

void PreviewCanvasView::childEvent(QChildEvent* event) {
    if (event->added()) event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

bool PreviewCanvasView::eventFilter(QObject* watched, QEvent* event) {
    // The layers over the picture are asked again only once one paints inside it: a layer
    // shows nothing new without a paint. While the picture's window covers it, the window goes
    // once the paint is done.
    if (event->type() == QEvent::Paint && !m_direct->recordingLayers) {
        const auto* layer = static_cast<QWidget*>(watched);
        const QRect inside = m_direct->shown ? m_direct->inside : directPictureRect();
        if (static_cast<QPaintEvent*>(event)
                ->region()
                .translated(layer->pos())
                .intersects(inside)) {
            m_direct->layersDrawOver.reset();
            if (m_direct->shown) postDirectPictureUpdate();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewCanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

CanvasPoint PreviewCanvasView::screenPoint(const QPointF& widgetPoint) const {
    const QPointF local = widgetPoint - screenFrameRect().topLeft();
    return {local.x(), local.y()};
}

void PreviewCanvasView::updateHoverCursor(const QPointF& position) {
    QString tip;
    Qt::CursorShape shape = Qt::ArrowCursor;
    const std::optional<QRectF> pip = pipRect();
    if (pip && pip->contains(position)) {
        const auto target = previewPipDragTarget(shownProject(), m_time, m_geometry.canvas);
        shape = target && target->isFullFrame ? Qt::PointingHandCursor : Qt::OpenHandCursor;
    } else if (drawingModeActive()) {
        shape = Qt::CrossCursor;
    } else if (framedZoomSegment() && screenFrameRect().contains(position)) {
        shape = Qt::OpenHandCursor;
        tip = QStringLiteral("Drag the preview to pan the zoom framing");
    }
    if (cursor().shape() != shape) setCursor(shape);
    if (toolTip() != tip) setToolTip(tip);
}

void PreviewCanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_gesture != Gesture::none)
        return QWidget::mousePressEvent(event);
    const QPointF position = event->position();
    // The webcam picture lies above the screen recording and takes the press first.
    if (const std::optional<QRectF> pip = pipRect(); pip && pip->contains(position)) {
        m_pipTarget = previewPipDragTarget(shownProject(), m_time, m_geometry.canvas);
        if (m_pipTarget && !m_pipTarget->isFullFrame) {
            m_gesture = Gesture::pip;
            m_pressPoint = position;
            m_dragStarted = false;
            return;
        }
    }
    if (drawingModeActive()) {
        m_gesture = Gesture::region;
        m_pressPoint = position;
        m_dragStarted = false;
        return;
    }
    if (const std::optional<TimelineZoomSegment> segment = framedZoomSegment();
        segment && screenFrameRect().contains(position)) {
        m_gesture = Gesture::pan;
        m_pressPoint = position;
        m_focusSegmentID = segment->id;
        const QRectF screen = screenFrameRect();
        const CanvasPoint focus =
            zoomFocusPoint(m_store.project(), *segment,
                           selectedCameraKeyframe(*segment, selectedKeyframeID()), m_time);
        m_focusIndicatorAtStart =
            screen.topLeft() + QPointF(focus.x * screen.width(), focus.y * screen.height());
        // A press without movement already seeds the pan: releasing it commits the centre.
        updateZoomFocusDrag(m_focusDrag, m_options.state().interactionMode, *segment,
                            selectedCameraKeyframe(*segment, selectedKeyframeID()), {0, 0},
                            {screen.width(), screen.height()});
        setCursor(Qt::ClosedHandCursor);
        update();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PreviewCanvasView::enterEvent(QEnterEvent* event) {
    m_hoverPoint = event->position();
    if (m_gesture == Gesture::none) updateHoverCursor(*m_hoverPoint);
    QWidget::enterEvent(event);
}

void PreviewCanvasView::leaveEvent(QEvent* event) {
    m_hoverPoint.reset();
    QWidget::leaveEvent(event);
}

void PreviewCanvasView::mouseMoveEvent(QMouseEvent* event) {
    m_hoverPoint = event->position();
    if (m_gesture == Gesture::none || !m_pressPoint) {
        updateHoverCursor(event->position());
        return QWidget::mouseMoveEvent(event);
    }
    const QPointF delta = event->position() - *m_pressPoint;
    const double distance = std::hypot(delta.x(), delta.y());
    switch (m_gesture) {
        case Gesture::region: {
            if (!m_dragStarted && distance < drawingMinimumDistance) return;
            m_dragStarted = true;
            const QRectF screen = screenFrameRect();
            updateRegionDrawing(m_drag, screenPoint(*m_pressPoint), screenPoint(event->position()),
                                {screen.width(), screen.height()});
            update();
            return;
        }
        case Gesture::pip: {
            if (!m_dragStarted && distance < pipDragMinimumDistance) return;
            if (!m_dragStarted) {
                m_dragStarted = true;
                setCursor(Qt::ClosedHandCursor);
                const TimelineProject& project = m_store.project();
                // The segment the drag moves becomes the selected one, shown in its inspector.
                if (project.webcamLayoutEnabled)
                    if (const auto target = webcamLayoutSegmentForDrag(project, m_time);
                        target && target->needsSelection) {
                        m_store.apply(
                            TimelineEditOperation::SelectWebcamLayoutSegment{target->segment.id});
                        if (m_options.focusCameraInspector) m_options.focusCameraInspector();
                    }
            }
            updatePipDrag(m_pipDrag, m_store.project(), m_time, *m_pipTarget,
                          {delta.x(), delta.y()}, m_geometry.canvas);
            showPendingEdit(m_pipDrag.pending);
            refresh();
            return;
        }
        case Gesture::pan: {
            const std::optional<TimelineZoomSegment> segment = [&] {
                for (const TimelineZoomSegment& s : m_store.project().zoomSegments)
                    if (m_focusSegmentID && s.id == *m_focusSegmentID)
                        return std::optional<TimelineZoomSegment>(s);
                return std::optional<TimelineZoomSegment>();
            }();
            if (!segment) return;
            const QRectF screen = screenFrameRect();
            updateZoomFocusDrag(m_focusDrag, m_options.state().interactionMode, *segment,
                                selectedCameraKeyframe(*segment, selectedKeyframeID()),
                                {delta.x(), delta.y()}, {screen.width(), screen.height()});
            // The edit the release would make, shown now; the drag itself is kept.
            ZoomFocusDrag probe = m_focusDrag;
            showPendingEdit(
                finishZoomFocusDrag(probe, m_store.project(), segment->id, selectedKeyframeID()));
            refresh();
            return;
        }
        case Gesture::none:
            return;
    }
}

void PreviewCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_gesture == Gesture::none || !m_pressPoint) return QWidget::mouseReleaseEvent(event);
    const QPointF press = *m_pressPoint;
    const Gesture gesture = m_gesture;
    const bool started = m_dragStarted;
    m_pressPoint.reset();
    m_gesture = Gesture::none;
    m_dragStarted = false;
    std::optional<TimelineEditOperation> edit;
    if (gesture == Gesture::pip) {
        edit = m_pipDrag.pending;
        m_pipDrag = {};
        m_pipTarget.reset();
    } else if (gesture == Gesture::pan) {
        if (m_focusSegmentID)
            edit = finishZoomFocusDrag(m_focusDrag, m_store.project(), *m_focusSegmentID,
                                       selectedKeyframeID());
        m_focusDrag = {};
        m_focusSegmentID.reset();
        m_focusIndicatorAtStart.reset();
    }
    if (gesture != Gesture::region) {
        // One edit for the whole drag: the live copy goes and the store takes its change.
        m_livePreview.reset();
        ++m_revision;
        if (edit) m_store.apply(*edit);
        refresh();
        updateHoverCursor(event->position());
        return;
    }
    // A press that never moved far enough draws nothing.
    if (!started) return;
    const QRectF screen = screenFrameRect();
    const CanvasSize video{screen.width(), screen.height()};
    const FinishedRegionDrag finished =
        finishRegionDrawing(m_drag, screenPoint(press), screenPoint(event->position()), video);
    const TimelineInteractionMode mode = m_options.state().interactionMode;
    const std::optional<DrawnRegionCommit> commit =
        commitDrawnRegion(m_store, mode, finished.start, finished.end, video, m_time);
    if (m_options.setInteractionMode) m_options.setInteractionMode(TimelineInteractionMode::select);
    if (commit && m_options.regionAnalysis) {
        // A drawn redaction stays when its text cannot be followed: it was drawn over a secret.
        // Through the privacy tab when there is one, which shows the analysis and stops it
        // when the redaction is deleted.
        if (commit->isTextReplacement)
            m_options.regionAnalysis->startDrawnTextReplacementAnalysis(
                commit->id, commit->region, commit->anchorTime, "Replacement");
        else if (m_options.privacy && m_options.privacy->canRetrack())
            m_options.privacy->retrackManualRedaction(commit->id);
        else
            m_options.regionAnalysis->startManualRedactionAnalysis(commit->id);
    }
    refresh();
}

void PreviewCanvasView::dragEnterEvent(QDragEnterEvent* event) {
    // Only files are taken; the preview shows no highlight for them.
    if (m_options.dropFiles && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PreviewCanvasView::dropEvent(QDropEvent* event) {
    if (m_options.dropFiles && m_options.dropFiles(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PreviewCanvasView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setAccessibleName(QStringLiteral("Preview menu"));
    QAction* toggle =
        menu.addAction(m_showPerformanceOverlay ? QStringLiteral("Hide Performance Overlay")
                                                : QStringLiteral("Show Performance Overlay"));
    connect(toggle, &QAction::triggered, this,
            [this] { setShowsPerformanceOverlay(!m_showPerformanceOverlay); });
    kelvarExecMenu(menu, event->globalPos());
}

}  // namespace vexelo
