/*
 * Draws a glowing bar with halo, highlight and bloom, either as a widget or straight into another
 * item's painter. The setters store state and request a repaint; paintEvent() then derives the
 * look from the selected and hovered flags and passes it to paintStrip() with the bar's geometry.
 * That static function reads no widget state, so both kinds of caller get the same picture from
 * the same arguments.
 */
#include "Vexelo/Editor/Timeline/Views/TimelineLaneLEDStrip.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

// Scales the alpha the colour already has instead of replacing it: alpha 0.5 at opacity 0.6 gives
// 0.3. The clamp keeps the product within the range setAlphaF() accepts.
QColor ledColorAt(QColor color, double opacity) {
    color.setAlphaF(std::clamp(color.alphaF() * opacity, 0.0, 1.0));
    return color;
}

void fillLEDRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

}  // namespace

TimelineLaneLEDStrip::TimelineLaneLEDStrip(QColor color, LaneLEDStripMetrics metrics,
                                           QWidget* parent)
    : QWidget(parent), m_color(color), m_metrics(metrics) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void TimelineLaneLEDStrip::setColor(QColor color) {
    m_color = color;
    update();
}

void TimelineLaneLEDStrip::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void TimelineLaneLEDStrip::setHovered(bool hovered) {
    if (m_hovered == hovered) return;
    m_hovered = hovered;
    update();
}

LaneLEDStripLook TimelineLaneLEDStrip::look() const {
    return laneLEDStripLook(m_selected, m_hovered, m_metrics);
}

QRectF TimelineLaneLEDStrip::barRect() const {
    const double inset = m_metrics.horizontalInset;
    // A widget narrower than both insets gets an empty bar, not a negative one: width 10 with
    // inset 6 gives -2, raised to 0.
    return QRectF(inset, m_metrics.topInset, std::max(0.0, width() - 2 * inset),
                  std::max(0.0, m_metrics.thickness));
}

QSize TimelineLaneLEDStrip::sizeHint() const {
    // Rounded up so a fractional sum does not cut the bloom's last row: 2 + 3 + 6.5 asks for 12
    // pixels.
    return QSize(40, int(std::ceil(m_metrics.topInset + std::max(0.0, m_metrics.thickness) +
                                   m_metrics.bloomHeight)));
}

void TimelineLaneLEDStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintStrip(painter, barRect(), m_color, look(), m_metrics);
}

void TimelineLaneLEDStrip::paintStrip(QPainter& painter, const QRectF& bar, const QColor& color,
                                      const LaneLEDStripLook& l,
                                      const LaneLEDStripMetrics& metrics) {
    // The painter may belong to another item, so the antialiasing hint set here must not outlast
    // the call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double outset = metrics.horizontalGlowOutset;
    // Halo: a softer, wider plate behind the core, blurred by layering wider faint copies.
    const QRectF halo(bar.left() - outset, bar.center().y() - l.haloHeight / 2,
                      bar.width() + 2 * outset, l.haloHeight);
    // One plate per pixel of glow, and at least one, which also keeps the division below off zero.
    // A radius of 6 gives six plates at a twelfth of shadowOpacity each; they overlap near the
    // halo and thin out towards the edge, which makes the fade.
    const int steps = std::max(1, int(std::round(l.glowRadius)));
    for (int i = steps; i >= 1; --i) {
        const double grow = i;
        fillLEDRoundedRect(painter, halo.adjusted(-grow, -grow / 2, grow, grow / 2),
                           l.haloCornerRadius + grow,
                           ledColorAt(color, l.shadowOpacity / (steps * 2.0)));
    }
    fillLEDRoundedRect(painter, halo, l.haloCornerRadius, ledColorAt(color, l.haloOpacity));
    fillLEDRoundedRect(painter, bar, l.coreCornerRadius, ledColorAt(color, l.barOpacity));
    const QRectF highlight(bar.left(), bar.center().y() - l.highlightHeight / 2, bar.width(),
                           l.highlightHeight);
    // White is opaque, so highlightOpacity alone sets this strength, whatever alpha the strip's
    // colour has.
    fillLEDRoundedRect(painter, highlight, l.highlightCornerRadius,
                       ledColorAt(Qt::white, l.highlightOpacity));
    // Bloom below the bar.
    const QRectF bloom(bar.left(), bar.bottom(), bar.width(), metrics.bloomHeight);
    QLinearGradient gradient(bloom.topLeft(), bloom.bottomLeft());
    gradient.setColorAt(0, ledColorAt(color, l.bloomOpacity));
    gradient.setColorAt(0.4, ledColorAt(color, 0.3 * l.bloomOpacity));
    gradient.setColorAt(1, Qt::transparent);
    painter.fillRect(bloom, gradient);
    painter.restore();
}

}  // namespace vexelo
