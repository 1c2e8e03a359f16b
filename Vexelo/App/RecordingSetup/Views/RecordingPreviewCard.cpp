/*
 * Draws the recording source, the chosen capture area and the webcam overlay in a card of fixed
 * size, and lets the user drag the overlay. Engine notifications render new pixel buffers into two
 * cached images, and paintEvent() then only composes these images with what it reads from the
 * state. The caches outlive their buffers, so the painting code asks the engine whether a buffer
 * still exists before using one. A drag writes new position fractions to the recording config,
 * from which the geometry is worked out again at the next use.
 */
#include "Vexelo/App/RecordingSetup/Views/RecordingPreviewCard.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Vexelo/App/RecordingSetup/Views/RecordingSetupBinding.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QRectF previewQRect(const CaptureSourceRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// The renderer's drawable for a rectangle of the widget, in device pixels.
void drawInto(const MetalPreviewRenderer& renderer, QImage& image, QSizeF points, qreal scale) {
    // Sizes are rounded to whole device pixels: 100.3 by 56.4 points at scale 1.5 gives 150 by 85.
    // The lower limit of 1 keeps an empty rectangle from producing a null image.
    const QSize pixels(std::max(1, int(std::lround(points.width() * scale))),
                       std::max(1, int(std::lround(points.height() * scale))));
    // The image is kept from frame to frame and only replaced when its pixel size changes. A new
    // QImage has undefined content, hence the black fill.
    if (image.size() != pixels) {
        image = QImage(pixels, QImage::Format_RGB32);
        image.fill(Qt::black);
        image.setDevicePixelRatio(scale);
    }
    renderer.draw(image);
}

// With no offset the shadow spreads evenly to all sides.
KelvarShadow previewCardShadow() {
    return {QColor::fromRgbF(0, 0, 0, 0.33f), 6, QPointF(0, 0)};
}

}  // namespace

RecordingPreviewCard::RecordingPreviewCard(RecordingWindowState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("recording-preview-card"));
    setAccessibleName(QStringLiteral("Recording preview"));
    // The fixed size lets overlay rects and mouse positions share one coordinate system, the
    // card's own points.
    setFixedSize(int(recordingPreviewCardWidth), int(recordingPreviewCardHeight));
    CaptureEngine& engine = m_state.captureEngine();
    m_engineSubscription = engine.observers().subscribe([this](const CaptureEngineChanges& c) {
        // The properties are tested one by one without else, since one notification may carry
        // several. The recording flag needs a repaint because the webcam layer disappears while
        // recording.
        if (c.contains(CaptureEngineProperty::previewPixelBuffer)) drawScreenFrame();
        if (c.contains(CaptureEngineProperty::webcamPreviewPixelBuffer)) drawCameraFrame();
        if (c.contains(CaptureEngineProperty::webcamPreviewStatusMessage) ||
            c.contains(CaptureEngineProperty::isRecording))
            update();
    });
}

RecordingPreviewCard::~RecordingPreviewCard() = default;

// Built anew on each call, so it always matches the current source and config and nothing has to
// be invalidated.
RecordingPreviewGeometry RecordingPreviewCard::geometry() const {
    return RecordingPreviewGeometry(recordingSetupSnapshot(m_state).sourceContentRect(),
                                    m_state.recordingConfig());
}

bool RecordingPreviewCard::showsLiveFrame() const {
    // Both tests are needed: the image is null until the first frame has been rendered, and it
    // keeps the last frame after the engine has dropped its buffer.
    return m_state.captureEngine().previewPixelBuffer() != nullptr && !m_screenImage.isNull();
}

void RecordingPreviewCard::refresh() {
    // This only repaints with the current state; the cached images are not rendered again.
    update();
}

void RecordingPreviewCard::drawScreenFrame() {
    const auto buffer = m_state.captureEngine().previewPixelBuffer();
    // The old image stays in place, but paintSource() ignores it without a buffer, so the repaint
    // falls back to the thumbnail or the placeholder.
    if (!buffer) {
        update();
        return;
    }
    m_screenRenderer.currentPixelBuffer = buffer;
    // Rendering at the size of the content rect means that paintSource() can draw the image
    // without resizing it, as long as the geometry has not changed since.
    drawInto(m_screenRenderer, m_screenImage, previewQRect(geometry().contentRect()).size(),
             devicePixelRatioF());
    update();
}

void RecordingPreviewCard::drawCameraFrame() {
    const auto buffer = m_state.captureEngine().webcamPreviewPixelBuffer();
    if (buffer) {
        m_cameraRenderer.currentPixelBuffer = buffer;
        // The camera is drawn at 16/9 into the overlay's box, then clipped to its shape.
        const RecordingPreviewGeometry g = geometry();
        // Only the width differs between the two modes, as the height follows from it: 320 wide
        // gives 180 high.
        const double width = m_state.recordingConfig().webcamFullFrame ? recordingPreviewCardWidth
                                                                       : g.webcamOverlaySize();
        drawInto(m_cameraRenderer, m_cameraImage, QSizeF(width, width * 9 / 16),
                 devicePixelRatioF());
    }
    update();
}

bool RecordingPreviewCard::showsWebcamLayer() const {
    const RecordingConfig& config = m_state.recordingConfig();
    return !m_state.captureEngine().isRecording() && config.capturesWebcam && config.webcamVisible;
}

std::optional<QRectF> RecordingPreviewCard::webcamOverlayRect() const {
    // Without a camera buffer there is no overlay rect, so there is also nothing to drag.
    if (!showsWebcamLayer() || !m_state.captureEngine().webcamPreviewPixelBuffer())
        return std::nullopt;
    const RecordingConfig& config = m_state.recordingConfig();
    if (config.webcamFullFrame) {
        const QRectF card(0, 0, recordingPreviewCardWidth, recordingPreviewCardHeight);
        // The largest 16/9 picture that fits is centred in the card. A card of 320 by 200 would
        // hold it at full width, 180 high with 10 free above and below. At 320 by 160 those 180
        // would not fit, so the height would decide and the width become about 284.
        const double height = recordingPreviewCardWidth * 9 / 16;
        if (height <= card.height())
            return QRectF(0, (card.height() - height) / 2, card.width(), height);
        const double width = card.height() * 16 / 9;
        return QRectF((card.width() - width) / 2, 0, width, card.height());
    }
    const RecordingPreviewGeometry g = geometry();
    const RecordingPreviewPoint centre = g.webcamOverlayCenter();
    const RecordingPreviewSize half = g.webcamOverlayHalfExtent();
    // The geometry gives the centre and half the extent; this turns them into a top-left corner
    // and a full size.
    return QRectF(centre.x - half.width, centre.y - half.height, half.width * 2, half.height * 2);
}

void RecordingPreviewCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF content = previewQRect(geometry().contentRect());
    // The order sets the layers: the area scrim darkens the source, and the webcam lies above
    // both.
    paintSource(painter, content);
    paintAreaHighlight(painter, content);
    paintWebcam(painter);
}

void RecordingPreviewCard::paintSource(QPainter& painter, const QRectF& content) {
    const KelvarPalette& theme = kelvarTheme(this);
    const auto& selected = m_state.selectedSource();
    // The live frame comes first, then the stored thumbnail of the selected source, then a plain
    // placeholder. With nothing selected the lookup yields end(), and the test of selected
    // short-circuits before that is compared.
    if (m_state.captureEngine().previewPixelBuffer() && !m_screenImage.isNull()) {
        painter.drawImage(content, m_screenImage);
    } else if (const auto thumbnail =
                   selected ? m_state.sourceProvider().sourceThumbnails().find(selected->id)
                            : m_state.sourceProvider().sourceThumbnails().end();
               selected && thumbnail != m_state.sourceProvider().sourceThumbnails().end()) {
        painter.drawImage(content, thumbnail->second);
    } else {
        painter.fillRect(content, theme.surfaceSecondary);
        painter.setPen(theme.textSecondary);
        painter.setFont(kelvarCaptionFont());
        painter.drawText(content, Qt::AlignCenter, QStringLiteral("Source preview"));
    }
    // The border goes around all three variants. The half-pixel inset keeps its 1 wide line inside
    // the content.
    painter.setPen(QPen(theme.glassStroke, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(content.adjusted(0.5, 0.5, -0.5, -0.5));
}

void RecordingPreviewCard::paintAreaHighlight(QPainter& painter, const QRectF& content) {
    const RecordingSetupSnapshot snapshot = recordingSetupSnapshot(m_state);
    const auto& area = snapshot.areaCaptureRect;
    const auto source = snapshot.sourceContentRect();
    // With no area chosen, or no known source size to relate it to, the source stays undimmed.
    if (!area || !source) return;
    const KelvarPalette& theme = kelvarTheme(this);
    const CaptureSourceRect r = RecordingPreviewGeometry::areaHighlightRect(
        *area, {source->width, source->height}, {content.width(), content.height()},
        geometry().aspectRatio());
    // The highlight is computed against the content's size alone, so it still has to be moved to
    // where the content lies in the card.
    const QRectF highlight = previewQRect(r).translated(content.topLeft());
    QPainterPath scrim;
    // Under the odd-even rule a point inside both shapes counts as outside, so the highlight
    // becomes a hole in the scrim and the chosen area keeps its brightness.
    scrim.setFillRule(Qt::OddEvenFill);
    scrim.addRect(content);
    scrim.addPath(kelvarContinuousRoundedRect(highlight, 6));
    painter.fillPath(scrim, theme.overlaySelectionScrim);
    painter.setPen(QPen(theme.overlaySelectionStroke, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(kelvarContinuousRoundedRect(highlight, 6));
}

void RecordingPreviewCard::paintWebcam(QPainter& painter) {
    if (!showsWebcamLayer()) return;
    const KelvarPalette& theme = kelvarTheme(this);
    const RecordingConfig& config = m_state.recordingConfig();
    const QColor outline = kelvarColorAtOpacity(theme.focusRing, 0.75);
    // This fails when the camera has no buffer or its first frame is not rendered yet. Only the
    // first case can go on to the status message below.
    if (const auto box = webcamOverlayRect(); box && !m_cameraImage.isNull()) {
        QPainterPath shape;
        QRectF picture = *box;
        if (config.webcamFullFrame) {
            shape.addRect(*box);
        } else {
            // Circle and square have a box as high as it is wide, so the picture is made wider
            // than the box and clipped. For s = 90 it is 160 wide and starts 80 left of the
            // centre, which cuts 35 off each side. The rounded rectangle takes the picture in its
            // box as it is.
            const double s = box->width();
            switch (config.webcamShape) {
                case RecordingConfig::WebcamShape::circle:
                    shape.addEllipse(*box);
                    break;
                case RecordingConfig::WebcamShape::square:
                    shape.addRect(*box);
                    break;
                case RecordingConfig::WebcamShape::roundedRect:
                    shape = kelvarContinuousRoundedRect(*box, config.webcamCornerRadius);
                    break;
            }
            // A square shape is filled by the 16/9 picture, cropped at its sides.
            if (config.webcamShape != RecordingConfig::WebcamShape::roundedRect)
                picture = QRectF(box->center().x() - s * 8 / 9, box->top(), s * 16 / 9, s);
        }
        // Drawn before the clip is set, which would cut away everything outside the shape, and
        // before the opacity, so a faint webcam picture keeps its full shadow.
        kelvarDrawShadow(painter, shape, previewCardShadow());
        painter.save();
        painter.setOpacity(std::clamp(double(config.webcamOpacity), 0.0, 1.0));
        painter.setClipPath(shape);
        painter.drawImage(picture, m_cameraImage);
        // The outline is centred on the shape's edge; with the clip still on, its outer half would
        // be missing.
        painter.setClipping(false);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
        painter.restore();
        return;
    }
    const auto& message = m_state.captureEngine().webcamPreviewStatusMessage();
    // A status text shows only while there is no camera picture to show.
    if (m_state.captureEngine().webcamPreviewPixelBuffer() || !message) return;
    // The camera's start-up or failure text, in a card at the middle.
    const QFont caption = kelvarCaptionFont();
    QFont title = caption;
    title.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(caption);
    // The card is 240 wide with a margin of 10 at each side. The height of 1000 in the measuring
    // rect is only generous room for wrapped lines.
    const double textWidth = 240 - 20;
    const QRectF messageBounds = metrics.boundingRect(
        QRectF(0, 0, textWidth, 1000), Qt::TextWordWrap, QString::fromStdString(*message));
    // From top to bottom: margin, title, gap of 6, message, margin. The message below is therefore
    // drawn at 16 plus the title's height, and both places have to change together.
    const double height = 10 + QFontMetricsF(title).height() + 6 + messageBounds.height() + 10;
    const QRectF card((width() - 240) / 2, (this->height() - height) / 2, 240, height);
    const QPainterPath shape = kelvarContinuousRoundedRect(card, 12);
    kelvarDrawShadow(painter, shape, previewCardShadow());
    painter.fillPath(shape, kelvarColorAtOpacity(theme.surfacePrimary, 0.92));
    painter.setPen(QPen(kelvarColorAtOpacity(theme.focusRing, 0.35), 1));
    painter.drawPath(shape);
    const double titleHeight = QFontMetricsF(title).height();
    // The symbol fills a square as high as the title. The title text starts 14 plus that height
    // from the edge, which leaves a gap of 4.
    paintKelvarSymbol(painter, QRectF(card.left() + 10, card.top() + 10, titleHeight, titleHeight),
                      QStringLiteral("camera"), theme.textPrimary);
    painter.setFont(title);
    painter.setPen(theme.textPrimary);
    painter.drawText(
        QRectF(card.left() + 14 + titleHeight, card.top() + 10, textWidth, titleHeight),
        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Webcam Preview"));
    painter.setFont(caption);
    painter.setPen(theme.textSecondary);
    painter.drawText(
        QRectF(card.left() + 10, card.top() + 16 + titleHeight, textWidth, messageBounds.height()),
        Qt::TextWordWrap, QString::fromStdString(*message));
}

void RecordingPreviewCard::mousePressEvent(QMouseEvent* event) {
    const auto box = webcamOverlayRect();
    // Set on every press, so pressing another button ends a running drag. The test uses the
    // overlay's bounding box, so a press in the corner beside a circular overlay also takes hold
    // of it. A full-frame webcam cannot be moved.
    m_dragging = event->button() == Qt::LeftButton && box &&
                 !m_state.recordingConfig().webcamFullFrame && box->contains(event->position());
    if (!m_dragging) QWidget::mousePressEvent(event);
}

void RecordingPreviewCard::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return QWidget::mouseMoveEvent(event);
    const QPointF p = event->position();
    const auto fractions = geometry().moveWebcamOverlay({p.x(), p.y()});
    // No fractions means that there is no position to store, so the overlay stays where it is.
    if (!fractions) return;
    RecordingConfig config = m_state.recordingConfig();
    // Both fractions in one write, so the overlay never stands between two positions.
    config.webcamPositionX = fractions->x;
    config.webcamPositionY = fractions->y;
    m_state.setRecordingConfig(std::move(config));
    // Renders the current camera buffer again and asks for a repaint, so the overlay follows the
    // pointer without waiting for the next camera frame.
    drawCameraFrame();
}

void RecordingPreviewCard::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing any button ends the drag. The position needs no final write, since each move has
    // already stored it.
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace vexelo
