/*
 * Prepares and paints clip transitions for the preview in two ways: a fully composed frame, and
 * simpler layers drawn over the ordinary picture while that frame is not available. Each update
 * evaluates the transition at a time and builds a request for both. Stills are rendered on this
 * class's own workers and come back through the application's event queue, while composed frames
 * are handed to the caller as an ask and returned through composed. Task keys keep an unchanged
 * request from being started again, and the slots decide whether a late result may still be shown,
 * so update must run before painting.
 */
#include "Vexelo/Editor/Preview/Views/TransitionPreviewLayers.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

#include "Vexelo/Editor/Preview/FilmBurnPreviewOverlay.h"
#include "Vexelo/Editor/Preview/PreviewFrameGeometry.h"
#include "Vexelo/Editor/Preview/TransitionPreviewGeometry.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/States/BackgroundCompositeState.h"

namespace vexelo {

namespace {

// A still key starts with the transition's and the clip's ids.
constexpr std::size_t stillClipPrefix = 2 * 36 + 1;

// The colour's own alpha is ignored; opacity alone sets it. Components are clamped first, so a red
// of 1.2 becomes 1.
QColor layerColor(const TimelineRGBAColor& c, double opacity) {
    QColor color =
        QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)),
                         float(std::clamp(c.b, 0.0, 1.0)));
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

// The tint is painted normally, then streak, flare and flash are added as light on top. The save
// and restore pair keeps the additive mode from leaking into later painting.
void paintFilmBurn(QPainter& painter, const QRectF& frame, const FilmBurnPreviewOverlay& burn) {
    painter.save();
    painter.fillRect(frame, layerColor(burn.color, burn.tintOpacity));
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    const auto fill = [&](const QRectF& area, QPointF from, QPointF to,
                          const std::array<FilmBurnGradientStop, 4>& stops) {
        QLinearGradient gradient(from, to);
        // Four stops land at 0, 1/3, 2/3 and 1, so the divisor is tied to the array's size of
        // four.
        for (std::size_t i = 0; i < stops.size(); ++i)
            gradient.setColorAt(double(i) / 3, layerColor(stops[i].color, stops[i].opacity));
        painter.fillRect(area, gradient);
    };
    fill(frame, {frame.left(), frame.center().y()}, {frame.right(), frame.center().y()},
         burn.streak);
    // The flare's place is relative to the frame's top left corner, so it is shifted into painter
    // coordinates here.
    const QRectF flare(frame.left() + burn.flareFrame.x, frame.top() + burn.flareFrame.y,
                       burn.flareFrame.width, burn.flareFrame.height);
    fill(flare, flare.topLeft(), flare.bottomRight(), burn.flare);
    if (burn.flashOpacity > 0) painter.fillRect(frame, layerColor({1, 1, 1, 1}, burn.flashOpacity));
    painter.restore();
}

}  // namespace

TransitionPreviewLayers::TransitionPreviewLayers(QWidget* owner)
    : m_owner(owner), m_workers(std::make_unique<TransitionStillWorkers>(2)) {}

TransitionPreviewLayers::~TransitionPreviewLayers() {
    // The renders that have started finish before the slots go.
    m_workers.reset();
}

TransitionPreviewLayers::CompositeAsk TransitionPreviewLayers::update(
    const TimelineProject& project, double t, const CanvasRect& contentRect,
    const std::function<const PreviewFrameGeometry&()>& geometry, double pixelRatio,
    const std::optional<double>& measuredFrameRate) {
    // Kept because paintStandIn places its layers at this time, which must match the state
    // evaluated on the next line.
    m_time = t;
    m_state = ClipTransitionState::evaluate(project, t);
    const CanvasRect& content = contentRect;
    m_stillRequest = clipTransitionPreviewRequest(project, m_state, t, content.width * pixelRatio,
                                                  content.height * pixelRatio);
    m_compositeRequest.reset();
    if (m_state) {
        // The geometry is asked for only inside a transition, which spares the caller placing the
        // screen frame otherwise.
        const PreviewFrameGeometry& placed = geometry();
        const CanvasSize& canvas = placed.canvas;
        const CanvasRect& screen = placed.screenFrame;
        // At least 1, so an empty canvas cannot cause a division by zero. The screen is passed as
        // fractions of the canvas: x 80 and width 640 on a canvas 800 wide become 0.1 and 0.8.
        const double cw = std::max(1.0, canvas.width);
        const double ch = std::max(1.0, canvas.height);
        m_compositeRequest = clipTransitionCompositePreviewRequest(
            project, m_state, BackgroundCompositeState::evaluate(project, t), t,
            canvas.width * pixelRatio, canvas.height * pixelRatio,
            {screen.x / cw, screen.y / ch, screen.width / cw, screen.height / ch},
            placed.zoomedCornerRadius);
    }

    const std::string stillTask = m_stillRequest ? m_stillRequest->key : "none";
    // The stored task is optional, so after invalidate it differs even from "none" and the slot is
    // consulted again.
    if (m_stillTask != stillTask) {
        m_stillTask = stillTask;
        if (const std::optional<std::uint64_t> render = m_stillSlot.begin(m_stillRequest)) {
            QPointer<QWidget> owner = m_owner;
            // The job takes copies of the project, request and renderer, so edits made on the GUI
            // thread meanwhile do not reach it.
            auto job = [this, owner, render = *render, project, request = *m_stillRequest,
                        rate = previewStillFrameRate(measuredFrameRate),
                        renderStill = renderStill]() mutable {
                ClipTransitionStillResult result = renderStill(project, request, rate);
                // Slots and images are touched only on the application's thread, so the result is
                // queued there. The owner is checked before any member is used, since this object
                // may be gone along with the widget.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [this, owner, render, key = request.key, result = std::move(result)]() mutable {
                        if (owner) stillRendered(render, key, std::move(result));
                    },
                    Qt::QueuedConnection);
            };
            m_workers->run(std::move(job));
        }
        if (!m_stillSlot.hasImage()) m_still = QImage();
    }

    CompositeAsk ask;
    ask.inTransition = m_state.has_value();
    const std::string compositeTask = m_compositeRequest ? m_compositeRequest->key : "none";
    // An ask carries a render only when the key has changed; repeated updates with the same key
    // return just inTransition.
    if (m_compositeTask != compositeTask) {
        m_compositeTask = compositeTask;
        ask.render = m_compositeSlot.begin(m_compositeRequest);
        if (ask.render) {
            ask.key = m_compositeRequest->key;
            ask.signature = m_compositeRequest->signature;
        }
        if (!m_compositeSlot.hasImage()) m_composite = QImage();
    }
    return ask;
}

void TransitionPreviewLayers::stillRendered(std::uint64_t render, const std::string& key,
                                            ClipTransitionStillResult result) {
    using Outcome = ClipTransitionStillResult::Outcome;
    switch (result.outcome) {
        case Outcome::failed:
            m_stillSlot.fail(render);
            break;
        case Outcome::noFrame:
            m_stillSlot.keep(render);
            break;
        case Outcome::made: {
            if (!m_stillSlot.publish(render, key)) break;
            // This QImage only wraps the buffer's memory, so the copy is needed to outlive result.
            const PixelBuffer& p = result.pixels;
            // Premultiplied BGRA rows, Qt's ARGB32 in memory here.
            m_still = QImage(p.data(), p.width(), p.height(), int(p.bytesPerRow()),
                             QImage::Format_ARGB32_Premultiplied)
                          .copy();
            break;
        }
    }
    if (!m_stillSlot.hasImage()) m_still = QImage();
    if (m_owner) m_owner->update();
}

// Takes back the ask that update returned. A null picture counts as a failed render, and one the
// slot refuses leaves the present image alone.
void TransitionPreviewLayers::composed(const CompositeAsk& asked, const QImage& picture) {
    if (!asked.render) return;
    if (picture.isNull())
        m_compositeSlot.fail(*asked.render);
    else if (m_compositeSlot.publish(*asked.render, asked.key, asked.signature))
        m_composite = picture;
    if (!m_compositeSlot.hasImage()) m_composite = QImage();
}

// Forgetting the tasks makes the next update begin both requests again even if their keys are the
// same; that update also drops images the slots no longer hold.
void TransitionPreviewLayers::invalidate() {
    m_stillSlot.invalidate();
    m_compositeSlot.invalidate();
    m_stillTask.reset();
    m_compositeTask.reset();
}

// Matched against the current request, so a frame composed for another one is not returned merely
// because it exists. The pointer is to a member that update and composed may replace.
const QImage* TransitionPreviewLayers::composite() const {
    return m_compositeSlot.shows(m_compositeRequest) && !m_composite.isNull() ? &m_composite
                                                                              : nullptr;
}

void TransitionPreviewLayers::paintStandIn(QPainter& painter, const QRectF& canvas,
                                           const QRectF& screen, const QImage& picture) const {
    // The composed frame already contains the transition, so painting these layers as well would
    // apply it twice.
    if (!m_state || composite()) return;
    const ClipTransitionState& state = *m_state;
    const double W = canvas.width();
    const double H = canvas.height();
    painter.save();
    painter.setClipRect(canvas, Qt::IntersectClip);

    const CanvasPoint shift = slideTransitionPlayerOffset(m_state, m_time, W, H);
    if (!picture.isNull() && (shift.x != 0 || shift.y != 0)) {
        // The recording's part of the picture travels; the rest of the frame stays.
        const double ratio = picture.devicePixelRatio();
        // The source rectangle is in picture pixels from the canvas's corner: at ratio 2, a screen
        // 80 points in starts at pixel 160.
        const QRectF source((screen.x() - canvas.x()) * ratio, (screen.y() - canvas.y()) * ratio,
                            screen.width() * ratio, screen.height() * ratio);
        painter.drawImage(screen.translated(shift.x, shift.y), picture, source);
    }

    // A still of another clip (before its own arrives) would show the wrong picture.
    const std::optional<std::string>& stillKey = m_stillSlot.key();
    // Only the leading 73 characters are compared, two 36-character ids and one separator, so a
    // still whose key differs later on remains usable until its successor arrives.
    const bool stillOfThisClip =
        !m_still.isNull() && m_stillRequest && stillKey &&
        stillKey->compare(0, stillClipPrefix, m_stillRequest->key, 0, stillClipPrefix) == 0;
    if (stillOfThisClip)
        if (const std::optional<ClipTransitionStillPlacement> placement =
                clipTransitionStillPlacement(m_state, m_time, W, H)) {
            painter.save();
            // Moving before clipping makes the wipe mask travel with the still.
            painter.translate(placement->offset.x, placement->offset.y);
            const CanvasRect mask = wipeTransitionMask(m_state, screen.width(), screen.height());
            painter.setClipRect(
                QRectF(screen.x() + mask.x, screen.y() + mask.y, mask.width, mask.height),
                Qt::IntersectClip);
            painter.setOpacity(placement->opacity);
            painter.drawImage(screen, m_still);
            painter.restore();
        }

    // Colour and film burn come after the still and cover the whole canvas, not just the screen
    // frame.
    const double colorOpacity =
        transitionColorOverlayOpacity(m_state, state.dip, state.transition.intensity);
    if (colorOpacity > 0)
        painter.fillRect(canvas, layerColor(state.transition.color, colorOpacity));

    if (state.transition.kind == TimelineClipTransitionKind::filmBurn) {
        const double strength = transitionOverlayStrength(m_state);
        if (strength > 0.001)
            paintFilmBurn(painter, canvas,
                          filmBurnPreviewOverlay(filmBurnPreviewColor(state.transition.color),
                                                 strength, W, H));
    }
    painter.restore();
}

}  // namespace vexelo
