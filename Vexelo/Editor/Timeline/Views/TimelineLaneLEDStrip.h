#pragma once

// The glowing strip along a lane item that lights up while it is hovered or selected. It only
// decorates: every click and drag reaches the item beneath.

#include <QColor>
#include <QWidget>

#include "Vexelo/Editor/Timeline/LaneLEDStripLook.h"

class QPainter;

namespace vexelo {

class TimelineLaneLEDStrip : public QWidget {
public:
    explicit TimelineLaneLEDStrip(QColor color, LaneLEDStripMetrics metrics = {},
                                  QWidget* parent = nullptr);

    void setColor(QColor color);
    void setSelected(bool selected);
    void setHovered(bool hovered);
    LaneLEDStripLook look() const;

    // The bar's top edge and its height (thickness) inside the widget.
    QRectF barRect() const;

    QSize sizeHint() const override;

    // Paints a strip whose core bar is `bar`, for items painted without a widget of their own.
    static void paintStrip(QPainter& painter, const QRectF& bar, const QColor& color,
                           const LaneLEDStripLook& look, const LaneLEDStripMetrics& metrics);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    LaneLEDStripMetrics m_metrics;
    bool m_selected = false;
    bool m_hovered = false;
};

}  // namespace vexelo
