#pragma once

// The keystroke overlay over the preview canvas: the export's own overlay of the output frame at
// the preview's time, laid out at the export's frame size and drawn scaled onto the canvas, so
// the preview shows the text and box the exported frame shows. It takes no pointer events.

#include <QImage>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "Vexelo/Export/Overlays/TimelineKeyboardOverlayLayout.h"

namespace vexelo {

struct TimelineProject;

class KeyboardOverlayCanvasLayer : public QWidget {
    Q_OBJECT

public:
    explicit KeyboardOverlayCanvasLayer(QWidget* parent = nullptr);

    // Covers `place` (the output frame on the canvas) and shows the overlay of `project` at
    // output time `time`, or hides when it shows nothing.
    void showAt(const TimelineProject& project, double time, const QRect& place);

    const std::optional<TimelineKeyboardOverlayFrame>& frame() const { return m_frame; }
    // The container in this widget's coordinates, and the key caps' labels in order.
    QRectF containerRect() const;
    QStringList labels() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<TimelineKeyboardOverlayFrame> m_frame;
    QImage m_picture;
};

}  // namespace vexelo
