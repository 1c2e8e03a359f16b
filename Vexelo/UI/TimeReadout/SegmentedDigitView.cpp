/*
 * Draws the readout's glyphs with QPainter, both inside their own widgets and, through the two
 * static paint functions, on a painter the caller supplies. A digit takes its lit set from
 * segmentedDigitLitSegments and its seven outlines from a per-thread cache, which keeps the
 * artwork as QPainterPath objects for one exact frame. Separators need no outlines: their dots are
 * worked out from the digit height on every paint. The widgets hold just the values given at
 * construction and pass them on in paintEvent.
 */
#include "Vexelo/UI/TimeReadout/SegmentedDigitView.h"

#include <QPainter>
#include <array>
#include <cmath>
#include <vector>

namespace vexelo {

QPainterPath lcdPainterPath(const LCDPath& path) {
    QPainterPath result;
    // Qt's default odd-even rule would leave a hole where subpaths overlap; the winding rule fills
    // such areas when the subpaths run the same way.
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

namespace {

using SegmentOutlines = std::array<QPainterPath, std::size(allSegments)>;

// The segments' outlines filling `rect`. A readout draws its digits in the same few frames at
// every tick of playback: the outlines of a frame are made once and drawn again as they are.
SegmentOutlines segmentOutlines(const QRectF& rect) {
    struct Kept {
        double x, y, width, height;
        SegmentOutlines outlines;
    };
    // One cache per thread, so no lock is needed. The outlines go out by value because a later
    // clear or push_back would invalidate a reference into the vector; QPainterPath shares its
    // data implicitly, which keeps the copies cheap.
    thread_local std::vector<Kept> kept;
    // Exact coordinates: QRectF's own comparison is fuzzy.
    for (const Kept& k : kept)
        if (k.x == rect.x() && k.y == rect.y() && k.width == rect.width() &&
            k.height == rect.height())
            return k.outlines;
    // Readouts a window shows use a few dozen frames at most; a resize makes new ones.
    constexpr std::size_t mostKept = 64;
    // A full cache is emptied whole, so the 65th distinct frame starts a new list and frames still
    // in use are built again at their next paint.
    if (kept.size() >= mostKept) kept.clear();
    Kept made{rect.x(), rect.y(), rect.width(), rect.height(), {}};
    for (std::size_t i = 0; i < made.outlines.size(); ++i)
        made.outlines[i] = lcdPainterPath(
            LCDSegmentShape{allSegments[i]}.path(rect.x(), rect.y(), rect.width(), rect.height()));
    kept.push_back(made);
    return made.outlines;
}

}  // namespace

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
    // A digit outside 0 to 9 gives an empty set, so all seven segments are drawn in the inactive
    // colour.
    const SegmentSet lit = segmentedDigitLitSegments(digit);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const SegmentOutlines outlines = segmentOutlines(rect);
    // segmentOutlines fills its array in allSegments order, so index i stands for the same segment
    // in both.
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        painter.setBrush(lit.contains(allSegments[i]) ? activeColor : inactiveColor);
        painter.drawPath(outlines[i]);
    }
    painter.restore();
}

QSize SegmentedDigitView::sizeHint() const {
    // Rounded up so that the whole frame fits: at height 40 and the default ratio the width is
    // about 24.02, which asks for 25 pixels.
    return QSize(static_cast<int>(std::ceil(m_height * m_widthRatio)),
                 static_cast<int>(std::ceil(m_height)));
}

void SegmentedDigitView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The digit frame is centred in whatever the widget was given.
    const double width = m_height * m_widthRatio;
    // A widget smaller than the frame gives a negative origin, so the digit runs over opposite
    // edges equally instead of shrinking.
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
        // Only the centre of rect matters; digitHeight sets the dots' size and offsets. Qt's y
        // axis points down, so the decimal point's positive dy puts it below the centre.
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
