#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "Vexelo/Editor/Preview/PreviewActions.h"
#include "Vexelo/Editor/Preview/PreviewPrivacyOverlays.h"
#include "Vexelo/Editor/Shell/TimelineEditorState.h"
#include "Vexelo/Export/Compositing/TimelineExporterFrameLookups.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Privacy/Tracking/PrivacyRegionAnalysis.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Below this the press is a click, not a drawn rectangle.
constexpr double drawingMinimumDistance = 2;
constexpr int removeBadgeSize = 16;
constexpr double canvasCornerRadius = 2;

QRectF toQRect(const CanvasRect& r) {
    return QRectF(r.x, r.y, r.width, r.height);
}

}  // namespace

struct PreviewCanvasView::Subscriptions {
    Subscription store;
};

// Frames the worker has finished, until the GUI thread takes them: a paint that comes first
// shows them at once instead of leaving them queued behind it.
struct PreviewCanvasView::Arrivals {
    std::mutex mutex;
    std::deque<PreviewFrame> frames;
};

PreviewCanvasView::PreviewCanvasView(TimelineEditorStore& store, PreviewCanvasOptions options,
                                     QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_options(std::move(options)),
      m_subscriptions(std::make_unique<Subscriptions>()),
      m_arrivals(std::make_shared<Arrivals>()),
      m_transitions(std::make_unique<TransitionPreviewLayers>(this)) {
    setAccessibleName(QStringLiteral("Preview"));
    setProperty("tutorialAnchor", QStringLiteral("editorPreview"));
    setMouseTracking(true);
    if (!m_options.frameSource)
        m_options.frameSource = std::make_unique<ComposedPreviewFrameSource>();
    QPointer<PreviewCanvasView> self(this);
    // Delivered on the worker: handed to the GUI thread, and dropped once the view has gone.
    m_options.frameSource->delivered = [self, arrivals = m_arrivals](PreviewFrame frame) {
        {
            std::lock_guard lock(arrivals->mutex);
            arrivals->frames.push_back(std::move(frame));
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self) self->takeArrivals();
            },
            Qt::QueuedConnection);
    };
    m_seenProjectRevision = m_store.project().revision;
    m_subscriptions->store = m_store.subscribe([this](const TimelineEditorStoreChanges&) {
        // The playhead moves without a new revision: the composer keeps its readers.
        if (m_store.project().revision != m_seenProjectRevision) {
            m_seenProjectRevision = m_store.project().revision;
            ++m_revision;
            m_transitions->invalidate();
        }
        refresh();
    });
    refresh();
}

PreviewCanvasView::~PreviewCanvasView() {
    // The worker stops before the view's members go.
    m_options.frameSource.reset();
}

QRectF PreviewCanvasView::canvasRect() const {
    const CanvasSize c = m_geometry.canvas;
    return QRectF((width() - c.width) / 2, (height() - c.height) / 2, c.width, c.height);
}

QRectF PreviewCanvasView::screenFrameRect() const {
    return toQRect(m_geometry.screenFrame).translated(canvasRect().topLeft());
}

void PreviewCanvasView::setShowsPerformanceOverlay(bool shown) {
    m_showPerformanceOverlay = shown;
    update();
}

bool PreviewCanvasView::drawingModeActive() const {
    if (!m_options.state || !m_hasScreenClip) return false;
    const TimelineInteractionMode mode = m_options.state().interactionMode;
    return mode == TimelineInteractionMode::drawRedaction ||
           mode == TimelineInteractionMode::drawTextReplacement;
}

void PreviewCanvasView::refresh() {
    const TimelineProject& project = m_store.project();
    m_time = m_options.time    ? m_options.time()
             : m_options.state ? previewTime(m_options.state(), project)
                               : project.playhead;
    PreviewFrameInputs inputs;
    inputs.slotWidth = width();
    inputs.slotHeight = height();
    inputs.time = m_time;
    inputs.reducesPreviewEffects = m_options.reducesPreviewEffects;
    m_geometry = previewFrameGeometry(project, inputs);
    m_hasScreenClip =
        TimelineExporter::activeClip(TimelineTrackKind::screencast, project, m_time).has_value();
    setCursor(drawingModeActive() ? Qt::CrossCursor : Qt::ArrowCursor);
    rebuildRegionControls();

    const qreal ratio = devicePixelRatioF();
    const TransitionPreviewLayers::CompositeAsk transition = m_transitions->update(
        project, m_time, m_geometry, ratio,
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
    // While playing, each frame shown repaints; the ticks between frames change nothing seen.
    if (playing) return showDueFrame();
    m_heldFrames.clear();
    update();
}

void PreviewCanvasView::askBeforeShown() {
    m_asksBeforeShown = true;
    refresh();
    m_asksBeforeShown = false;
}

void PreviewCanvasView::takeArrivals() {
    std::deque<PreviewFrame> frames;
    {
        std::lock_guard lock(m_arrivals->mutex);
        frames.swap(m_arrivals->frames);
    }
    for (PreviewFrame& frame : frames) deliver(std::move(frame));
}

void PreviewCanvasView::deliver(PreviewFrame frame) {
    // Requests overtaken by a newer one are never delivered: those asked before this one go.
    std::optional<TransitionPreviewLayers::CompositeAsk> compositeRender;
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
    if (!frame.request.playing) return present({std::move(frame), compositeRender});
    // Frames of a playback that has ended, or of an older project, are not shown.
    if (!m_lastRequest.playing || frame.request.projectRevision != m_revision) return;
    // A frame earlier than those held: the clock went back, and they are no longer next.
    if (!m_heldFrames.empty() && m_heldFrames.back().frame.request.time >= frame.request.time)
        m_heldFrames.clear();
    m_heldFrames.push_back({std::move(frame), compositeRender});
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
    // The composer's rows are premultiplied BGRA, which is Qt's ARGB32 in memory here. The
    // picture shows the composed pixels themselves and keeps them until it is replaced.
    auto* pixels = new PixelBuffer(std::move(frame.pixels));
    m_picture = QImage(
        pixels->data(), pixels->width(), pixels->height(), int(pixels->bytesPerRow()),
        QImage::Format_ARGB32_Premultiplied,
        [](void* kept) { delete static_cast<PixelBuffer*>(kept); }, pixels);
    m_picture.setDevicePixelRatio(devicePixelRatioF());
    if (compositeRender) m_transitions->composed(*compositeRender, m_picture);
    m_pictureTime = frame.request.time;
    m_lastComposeMilliseconds = frame.composeMilliseconds;
    if (!m_painting) update();
    emit pictureShown();
}

void PreviewCanvasView::rebuildRegionControls() {
    for (QWidget* control : m_regionControls) control->deleteLater();
    m_regionControls.clear();
    if (!m_hasScreenClip) return;
    const QRectF screen = screenFrameRect();
    for (const LiveRedactionRegion& region : previewLiveRedactionRegions(
             m_store.project(), m_time, {screen.width(), screen.height()})) {
        auto* button = new QToolButton(this);
        button->setText(QStringLiteral("×"));
        const QString title = region.isManual ? QStringLiteral("Delete redaction")
                                              : QStringLiteral("Remove redaction");
        button->setAccessibleName(title);
        kelvarTooltip(button, title);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(removeBadgeSize, removeBadgeSize);
        // Offset (8, −8) from the region's top-trailing corner.
        const QPointF corner =
            screen.topLeft() + QPointF(region.rect.x + region.rect.width, region.rect.y);
        button->move(int(std::round(corner.x() + 8 - removeBadgeSize / 2.0)),
                     int(std::round(corner.y() - 8 - removeBadgeSize / 2.0)));
        const Uuid id = region.id;
        const bool isManual = region.isManual;
        connect(button, &QToolButton::clicked, this, [this, id, isManual] {
            removePreviewRedaction(m_store, m_options.privacy, id, isManual);
        });
        button->show();
        m_regionControls.push_back(button);
    }
}

void PreviewCanvasView::drawPicture(QPainter& painter, const QRectF& canvas,
                                    const QPainterPath& rounded) const {
    // Through a rounded clip the whole picture would be blended span by span; only the corners
    // need it, the rest is copied as it is.
    const double r = canvasCornerRadius;
    const double scale = m_picture.width() / canvas.width();
    const auto part = [&](const QRectF& target) {
        painter.drawImage(
            target, m_picture,
            QRectF((target.x() - canvas.x()) * scale, (target.y() - canvas.y()) * scale,
                   target.width() * scale, target.height() * scale));
    };
    part(canvas.adjusted(r, 0, -r, 0));
    part(QRectF(canvas.left(), canvas.top() + r, r, canvas.height() - 2 * r));
    part(QRectF(canvas.right() - r, canvas.top() + r, r, canvas.height() - 2 * r));
    painter.save();
    painter.setClipPath(rounded);
    for (const QPointF& corner : {canvas.topLeft(), QPointF(canvas.right() - r, canvas.top()),
                                  QPointF(canvas.left(), canvas.bottom() - r),
                                  QPointF(canvas.right() - r, canvas.bottom() - r)})
        part(QRectF(corner, QSizeF(r, r)));
    painter.restore();
}

void PreviewCanvasView::paintEvent(QPaintEvent* event) {
    // A paint of the whole view shows what has arrived and needs no other; a partial one would
    // leave the rest showing the earlier picture.
    if ((QRegion(rect()) - event->region()).isEmpty()) {
        m_painting = true;
        takeArrivals();
        m_painting = false;
    }
    const KelvarPalette& palette = KelvarThemeStore::shared().palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF canvas = canvasRect();
    QPainterPath clip;
    clip.addRoundedRect(canvas, canvasCornerRadius, canvasCornerRadius);
    const QImage* composite = m_transitions->composite();
    if (!composite && !m_picture.isNull()) drawPicture(painter, canvas, clip);
    painter.save();
    painter.setClipPath(clip);
    const QRectF screen = screenFrameRect();
    if (composite) {
        painter.drawImage(canvas, *composite);
    } else if (!m_picture.isNull()) {
        m_transitions->paintStandIn(painter, canvas, screen, m_picture);
    } else {
        painter.fillRect(canvas, palette.surfacePrimary);
    }

    const CanvasSize screenSize{screen.width(), screen.height()};
    const TimelineProject& project = m_store.project();
    if (!m_hasScreenClip) {
        QColor fill = palette.surfacePrimary;
        fill.setAlphaF(0.85f);
        painter.setPen(QPen(QColor(255, 255, 255, int(0.12 * 255)), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(screen, m_geometry.zoomedCornerRadius,
                                m_geometry.zoomedCornerRadius);
        painter.setPen(palette.textSecondary);
        painter.drawText(screen, Qt::AlignCenter,
                         QStringLiteral("No screen recording is visible here"));
    } else {
        for (const LiveRedactionRegion& region :
             previewLiveRedactionRegions(project, m_time, screenSize)) {
            painter.setPen(QPen(palette.focusRing, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(toQRect(region.rect).translated(screen.topLeft()));
        }
        const auto drawOutline = [&](const PreviewSelectionOutline& outline) {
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
                QColor fill = palette.focusRing;
                fill.setAlphaF(0.12f);
                painter.setPen(QPen(palette.focusRing, 2));
                painter.setBrush(fill);
                painter.drawRect(toQRect(*live).translated(screen.topLeft()));
            }
    }
    painter.restore();
    QColor border = palette.controlBorder;
    border.setAlphaF(0.25f);
    // A cosmetic hairline is drawn along the edge; a wide pen's outline would be filled over
    // the whole canvas at every frame of playback.
    QPen borderPen(border, 1);
    borderPen.setCosmetic(true);
    painter.setPen(borderPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(canvas, canvasCornerRadius, canvasCornerRadius);

    if (m_showPerformanceOverlay) {
        const QString text =
            QStringLiteral("Frame composed in %1 ms").arg(m_lastComposeMilliseconds, 0, 'f', 1);
        QFont font = painter.font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        painter.setFont(font);
        const QRectF textRect = painter.fontMetrics().boundingRect(text);
        const QRectF badge(canvas.left() + 10, canvas.top() + 10, textRect.width() + 16,
                           textRect.height() + 10);
        QColor fill = palette.surfacePrimary;
        fill.setAlphaF(0.8f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(badge, 8, 8);
        painter.setPen(palette.textPrimary);
        painter.drawText(badge, Qt::AlignCenter, text);
    }
}

void PreviewCanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

CanvasPoint PreviewCanvasView::screenPoint(const QPointF& widgetPoint) const {
    const QPointF local = widgetPoint - screenFrameRect().topLeft();
    return {local.x(), local.y()};
}

void PreviewCanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && drawingModeActive()) {
        m_pressPoint = event->position();
        m_dragStarted = false;
        return;
    }
    QWidget::mousePressEvent(event);
}

void PreviewCanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressPoint) return QWidget::mouseMoveEvent(event);
    const QPointF delta = event->position() - *m_pressPoint;
    if (!m_dragStarted && std::hypot(delta.x(), delta.y()) < drawingMinimumDistance) return;
    m_dragStarted = true;
    const QRectF screen = screenFrameRect();
    updateRegionDrawing(m_drag, screenPoint(*m_pressPoint), screenPoint(event->position()),
                        {screen.width(), screen.height()});
    update();
}

void PreviewCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressPoint) return QWidget::mouseReleaseEvent(event);
    const QPointF press = *m_pressPoint;
    m_pressPoint.reset();
    // A press that never moved far enough draws nothing.
    if (!m_dragStarted) return;
    m_dragStarted = false;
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
        if (commit->isTextReplacement)
            m_options.regionAnalysis->startDrawnTextReplacementAnalysis(
                commit->id, commit->region, commit->anchorTime, "Replacement");
        else
            m_options.regionAnalysis->startManualRedactionAnalysis(commit->id);
    }
    refresh();
}

void PreviewCanvasView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setAccessibleName(QStringLiteral("Preview menu"));
    QAction* toggle =
        menu.addAction(m_showPerformanceOverlay ? QStringLiteral("Hide Performance Overlay")
                                                : QStringLiteral("Show Performance Overlay"));
    connect(toggle, &QAction::triggered, this,
            [this] { setShowsPerformanceOverlay(!m_showPerformanceOverlay); });
    menu.exec(event->globalPos());
}

}  // namespace vexelo
