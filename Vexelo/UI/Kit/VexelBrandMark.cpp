/*
 * Builds the logo as one path from points in design units, scaled into the wanted rect, and fills
 * it in two widgets of fixed size policy: the mark alone, and a capsule with the mark and the
 * title side by side. The capsule's size hint and its painting each work out the mark's height and
 * the title's width from the same font and spacing, so a change to that layout has to be made in
 * both.
 */
#include "Vexelo/UI/Kit/VexelBrandMark.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <functional>
#include <vector>

#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The gap between mark and title, then the room the size hint adds around them. Painting centres
// the content and does not read the insets.
constexpr double brandSpacing = 10;
constexpr double brandHorizontalInset = 14;
constexpr double brandVerticalInset = 8;

// A closed outline through `points` whose corners are rounded off by `round` design units, except
// the tip (index `sharp`), which keeps the logo's extent exact.
void addRoundedOutline(QPainterPath& path, const std::vector<QPointF>& points, double round,
                       size_t sharp, const std::function<QPointF(QPointF)>& place) {
    const size_t n = points.size();
    // Walks from a corner towards its neighbour, but at most half the edge, so the roundings at
    // both ends of a short edge cannot overlap: with 7 units asked, an edge of 10 gives 5. Two
    // equal points return the start instead of dividing by zero.
    const auto along = [](QPointF from, QPointF to, double distance) {
        const QPointF d = to - from;
        const double length = std::hypot(d.x(), d.y());
        return length > 0 ? from + d * (std::min(distance, length / 2) / length) : from;
    };
    for (size_t i = 0; i < n; ++i) {
        const QPointF prev = points[(i + n - 1) % n];
        const QPointF corner = points[i];
        const QPointF next = points[(i + 1) % n];
        // At the sharp corner both ends of the curve fall on the corner itself, so the curve
        // shrinks to a point and the tip stays exact.
        const double r = i == sharp ? 0 : round;
        const QPointF in = along(corner, prev, r);
        const QPointF out = along(corner, next, r);
        if (i == 0)
            path.moveTo(place(in));
        else
            path.lineTo(place(in));
        path.quadTo(place(corner), place(out));
    }
    path.closeSubpath();
}

}  // namespace

QPainterPath vexelLogoPath(const QRectF& rect) {
    // The smaller ratio wins: a rect of 426.68 by 300 gives a scale of 2, so the logo is 247.22
    // high with 26.39 free above and below.
    const double s =
        std::min(rect.width() / vexelLogoDesignWidth, rect.height() / vexelLogoDesignHeight);
    const QPointF origin(rect.center().x() - vexelLogoDesignWidth * s / 2,
                         rect.center().y() - vexelLogoDesignHeight * s / 2);
    const auto place = [&](QPointF p) { return origin + p * s; };
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // The dot.
    const QPointF centre = place({106.17, 61.80});
    path.addEllipse(centre, 25.92 * s, 25.92 * s);
    // The left chevron: a band between two V shapes, its tip at the left edge at mid-height.
    const double mid = vexelLogoDesignHeight / 2;
    const std::vector<QPointF> left = {
        {62, 0}, {91, 0}, {30, mid}, {91, vexelLogoDesignHeight}, {62, vexelLogoDesignHeight},
        {0, mid}};
    addRoundedOutline(path, left, 7, 5, place);
    // The right chevron mirrors it about x = 106.67.
    std::vector<QPointF> right;
    // Mirroring keeps the order of the points, so index 5 is the tip again, now at x = 213.34. The
    // outline runs the other way round, which the winding rule fills just the same.
    for (const QPointF& p : left) right.push_back({2 * 106.67 - p.x(), p.y()});
    addRoundedOutline(path, right, 7, 5, place);
    return path;
}

VexelLogoMark::VexelLogoMark(double width, const QColor& color, QWidget* parent)
    : QWidget(parent), m_width(width), m_color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSizeF VexelLogoMark::markSize() const {
    return {m_width, m_width * vexelLogoDesignHeight / vexelLogoDesignWidth};
}

QSize VexelLogoMark::sizeHint() const {
    const QSizeF size = markSize();
    // Rounded up so the exact mark fits: a width of 40 gives a height of about 23.18 and a hint of
    // 24. Painting centres the exact size in that.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void VexelLogoMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = markSize();
    const QRectF frame(
        QPointF(width() / 2.0 - size.width() / 2, height() / 2.0 - size.height() / 2), size);
    painter.fillPath(vexelLogoPath(frame), m_color);
}

VexelToolbarBrand::VexelToolbarBrand(const QString& title, double markWidth, QWidget* parent)
    : QWidget(parent), m_title(title), m_markWidth(markWidth) {
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont VexelToolbarBrand::titleFont() const {
    // The headline font.
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize VexelToolbarBrand::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    const double markHeight = m_markWidth * vexelLogoDesignHeight / vexelLogoDesignWidth;
    const double textWidth =
        m_title.isEmpty() ? 0 : brandSpacing + metrics.horizontalAdvance(m_title);
    return {int(std::ceil(m_markWidth + textWidth + 2 * brandHorizontalInset)),
            int(std::ceil(std::max(markHeight, metrics.height()) + 2 * brandVerticalInset))};
}

void VexelToolbarBrand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& theme = kelvarTheme(this);
    // The outline is 0.75 wide and reaches 0.375 beyond its path; the half-unit inset keeps it
    // inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath capsule = kelvarCapsule(bounds);
    painter.fillPath(capsule, kelvarColorAtOpacity(theme.surfacePrimary, 0.34));
    QPen outline(kelvarColorAtOpacity(theme.separator, 0.22), 0.75);
    outline.setMiterLimit(10);
    painter.strokePath(capsule, outline);
    const QFontMetricsF metrics(titleFont());
    const double markHeight = m_markWidth * vexelLogoDesignHeight / vexelLogoDesignWidth;
    const double textWidth = m_title.isEmpty() ? 0 : metrics.horizontalAdvance(m_title);
    const double content = m_markWidth + (m_title.isEmpty() ? 0 : brandSpacing + textWidth);
    // At the hinted size this equals the horizontal inset: a mark of 30 and a title of 50 make a
    // content of 90 in a width of 118, so x is 14.
    const double x = width() / 2.0 - content / 2;
    painter.fillPath(
        vexelLogoPath(QRectF(x, height() / 2.0 - markHeight / 2, m_markWidth, markHeight)),
        theme.textPrimary);
    if (m_title.isEmpty()) return;
    painter.setFont(titleFont());
    painter.setPen(theme.textPrimary);
    // The extra unit of width is slack, so that rounding of the measured advance does not cut the
    // last letter.
    painter.drawText(QRectF(x + m_markWidth + brandSpacing, 0, textWidth + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_title);
}

}  // namespace vexelo
