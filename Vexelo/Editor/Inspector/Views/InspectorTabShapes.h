#pragma once

// The outline of a rail tab that merges into the panel on its right: rounded on the left,
// square on the right. The closed shape fills; the open one strokes the top, left and bottom
// edges only, so no line stands between the tab and the panel.

#include <QPainterPath>
#include <QRectF>

namespace vexelo {

QPainterPath leftRoundedTabShape(const QRectF& rect, double cornerRadius);
QPainterPath leftRoundedTabOpenStrokeShape(const QRectF& rect, double cornerRadius);

}  // namespace vexelo
