#pragma once

// One glyph of the seven-segment readout: a digit as seven filled segment outlines (the unlit
// ones drawn too, in the inactive colour), or a colon or decimal point as rounded dots. The
// readout paints its glyphs with the same functions.

#include <QColor>
#include <QPainterPath>
#include <QWidget>

#include "Vexelo/UI/TimeReadout/LCDPathData.h"
#include "Vexelo/UI/TimeReadout/SegmentedGlyph.h"

class QPainter;

namespace vexelo {

QPainterPath lcdPainterPath(const LCDPath& path);

class SegmentedDigitView : public QWidget {
public:
    SegmentedDigitView(std::int64_t digit, double height, const QColor& activeColor,
                       const QColor& inactiveColor, double widthRatio = segmentedDigitWidthRatio,
                       QWidget* parent = nullptr);

    // The digit filling `rect`: every segment stretched to the whole rectangle.
    static void paintDigit(QPainter& painter, const QRectF& rect, std::int64_t digit,
                           const QColor& activeColor, const QColor& inactiveColor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t m_digit;
    double m_height;
    QColor m_activeColor;
    QColor m_inactiveColor;
    double m_widthRatio;
};

class SegmentedSeparatorView : public QWidget {
public:
    enum class Kind { colon, decimal };

    SegmentedSeparatorView(Kind kind, double digitHeight, const QColor& activeColor,
                           const QColor& inactiveColor, QWidget* parent = nullptr);

    // The separator's dots in `rect` (its frame); always in the active colour.
    static void paintSeparator(QPainter& painter, const QRectF& rect, Kind kind, double digitHeight,
                               const QColor& activeColor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    double m_digitHeight;
    QColor m_activeColor;
    // Handed over like the others; the dots never use it.
    QColor m_inactiveColor;
};

}  // namespace vexelo
