/*
 * Keeps the overlay frame for the current preview time and a cached picture of it. showAt computes
 * a new frame, compares it with the held one and drops the picture only when something visible
 * changed; the next paint then draws the picture again through the exporter. Repaints in between
 * just copy the cached image.
 */
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/KeyboardOverlayCanvasLayer.h"

#include <QPainter>
#include <cmath>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// The export draws its text on a 72-dots-per-inch device; the canvas's picture is drawn on one
// too, so the fonts come out at the sizes the layout measured.
constexpr double exportDotsPerMeter = 72 / 0.0254;

// Two empty frames count as equal. Past the first two checks both hold a value, so reading through
// them is valid.
bool sameFrame(const std::optional<TimelineKeyboardOverlayFrame>& a,
               const std::optional<TimelineKeyboardOverlayFrame>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    // A lower third coming or going moves the container without changing what it shows.
    const CanvasRect& ca = a->layout.containerRect;
    const CanvasRect& cb = b->layout.containerRect;
    return a->presentation == b->presentation && a->subtitleVisible == b->subtitleVisible &&
           a->width == b->width && a->height == b->height && ca.x == cb.x && ca.y == cb.y &&
           ca.width == cb.width && ca.height == cb.height;
}

}  // namespace

KeyboardOverlayCanvasLayer::KeyboardOverlayCanvasLayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Keystroke overlay"));
    hide();
}

void KeyboardOverlayCanvasLayer::showAt(const TimelineProject& project, double time,
                                        const QRect& place) {
    // The size is asked for in device pixels: a place of 640 by 360 at ratio 2 passes 1280 by 720.
    const double ratio = devicePixelRatioF();
    const CanvasSize output =
        keyboardOverlayOutputSize(project, place.width() * ratio, place.height() * ratio);
    auto frame = keyboardOverlayFrameAt(project, time, true, int(output.width), int(output.height));
    // Dropping the frame as well as hiding makes containerRect and labels come back empty, and
    // makes the next frame count as a change.
    if (!frame) {
        m_frame.reset();
        hide();
        return;
    }
    const bool moved = geometry() != place;
    if (moved) setGeometry(place);
    // A null picture has size 0 by 0, which never matches the size wanted in paintEvent, so
    // clearing it forces a redraw.
    if (moved || !sameFrame(frame, m_frame)) {
        m_frame = std::move(frame);
        m_picture = QImage();
        update();
    }
    raise();
    show();
}

// The layout measures y from the bottom of the frame and Qt from the top, hence the flip. With a
// 1920 by 1080 frame on a 960 by 540 widget, a container at y 100 with height 80 lands at (1080 -
// 100 - 80) * 0.5 = 450, 40 high.
QRectF KeyboardOverlayCanvasLayer::containerRect() const {
    if (!m_frame || m_frame->width <= 0 || m_frame->height <= 0) return {};
    const CanvasRect& c = m_frame->layout.containerRect;
    const double sx = width() / double(m_frame->width);
    const double sy = height() / double(m_frame->height);
    return QRectF(c.x * sx, (m_frame->height - c.y - c.height) * sy, c.width * sx, c.height * sy);
}

QStringList KeyboardOverlayCanvasLayer::labels() const {
    QStringList labels;
    if (m_frame)
        for (const std::string& label : m_frame->presentation.labels)
            labels.push_back(QString::fromStdString(label));
    return labels;
}

void KeyboardOverlayCanvasLayer::paintEvent(QPaintEvent*) {
    if (!m_frame || m_frame->width <= 0 || m_frame->height <= 0 || width() <= 0 || height() <= 0)
        return;
    const double ratio = devicePixelRatioF();
    const QSize pixels(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    // Also catches a changed widget size or screen ratio, which showAt's comparison of frames
    // doesn't look at.
    if (m_picture.size() != pixels) {
        m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_picture.fill(Qt::transparent);
        // Set before the painter opens, because point sizes become pixels by the device's
        // resolution; at 72 dots per inch one point is one pixel.
        m_picture.setDotsPerMeterX(int(std::lround(exportDotsPerMeter)));
        m_picture.setDotsPerMeterY(int(std::lround(exportDotsPerMeter)));
        QPainter onto(&m_picture);
        onto.scale(pixels.width() / double(m_frame->width),
                   pixels.height() / double(m_frame->height));
        TimelineExporter::drawKeyboardOverlay(onto, *m_frame);
        onto.end();
        // Set only after drawing. A painter opened on an image with a ratio applies that ratio
        // itself, which would add to the scale above.
        m_picture.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_picture);
}

}  // namespace vexelo
