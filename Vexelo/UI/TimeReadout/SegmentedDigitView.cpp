#include "Vexelo/UI/TimeReadout/SegmentedDigitView.h"

#include <QPainter>
#include <cmath>

namespace vexelo {

QPainterPath lcdPainterPath(const LCDPath& path) {
    QPainterPath result;
    result.setFillRule(Qt::WindingFill);
    for (const LCDPathElement& element : path.elements) {
        const auto point = [&](int i) { return QPointF(element.points[i].x, element.points[i].y); };
        switch (element.kind) {
            case LCDPathElement::Kind::moveTo:
                result.moveTo(point(0));
                break;
            case LCDPathElement::Kind::lineTo:
                result.lineTo(point(0));
                break;
            case LCDPathElement::Kind::curveTo:
                result.cubicTo(point(0), point(1), point(2));
                break;
            case LCDPathElement::Kind::close:
                result.closeSubpath();
                break;
        }
    }
    return result;
}

SegmentedDigitView::SegmentedDigitView(std::int64_t digit, double height, const QColor& activeColor,
                                       const QColor& inactiveColor, double widthRatio,
                                       QWidget* parent)
    : QWidget(parent),
      m_digit(digit),
      m_height(height),
      m_activeColor(activeColor),
      m_inactiveColor(inactiveColor),
      m_widthRatio(widthRatio) {}

void SegmentedDigitView::paintDigit(QPainter& painter, const QRectF& rect, std::int64_t digit,
                                    const QColor& activeColor, const QColor& inactiveColor) {
    const SegmentSet lit = segmentedDigitLitSegments(digit);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Segment segment : allSegments) {
        const LCDPath outline =
            LCDSegmentShape{segment}.path(rect.x(), rect.y(), rect.width(), rect.height());
        painter.setBrush(lit.contains(segment) ? activeColor : inactiveColor);
        painter.drawPath(lcdPainterPath(outline));
    }
    painter.restore();
}

QSize SegmentedDigitView::sizeHint() const {
    return QSize(static_cast<int>(std::ceil(m_height * m_widthRatio)),
                 static_cast<int>(std::ceil(m_height)));
}

void SegmentedDigitView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The digit frame is centred in whatever the widget was given.
    const double width = m_height * m_widthRatio;
    const QRectF frame((this->width() - width) / 2, (this->height() - m_height) / 2, width,
                       m_height);
    paintDigit(painter, frame, m_digit, m_activeColor, m_inactiveColor);
}

SegmentedSeparatorView::SegmentedSeparatorView(Kind kind, double digitHeight,
                                               const QColor& activeColor,
                                               const QColor& inactiveColor, QWidget* parent)
    : QWidget(parent),
      m_kind(kind),
      m_digitHeight(digitHeight),
      m_activeColor(activeColor),
      m_inactiveColor(inactiveColor) {}

void SegmentedSeparatorView::paintSeparator(QPainter& painter, const QRectF& rect, Kind kind,
                                            double digitHeight, const QColor& activeColor) {
    const auto glyphKind =
        kind == Kind::colon ? SegmentedGlyph::Kind::colon : SegmentedGlyph::Kind::decimal;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(activeColor);
    for (const SegmentedSeparatorDot& dot : segmentedSeparatorDots(glyphKind, digitHeight)) {
        const QPointF centre = rect.center() + QPointF(dot.dx, dot.dy);
        const QRectF square(centre.x() - dot.side / 2, centre.y() - dot.side / 2, dot.side,
                            dot.side);
        painter.drawRoundedRect(square, dot.cornerRadius, dot.cornerRadius);
    }
    painter.restore();
}

QSize SegmentedSeparatorView::sizeHint() const {
    const double width = m_kind == Kind::colon ? segmentedColonWidth(m_digitHeight)
                                               : segmentedDecimalWidth(m_digitHeight);
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(m_digitHeight)));
}

void SegmentedSeparatorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSeparator(painter, QRectF(rect()), m_kind, m_digitHeight, m_activeColor);
}

}  // namespace vexelo
