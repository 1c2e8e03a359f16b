#pragma once

// The cursor-visibility strip as it lies over the screen-recording lane: the widget takes the
// lane's whole row but only its bottom band, so clicks on the clips above reach the canvas.

#include "Vexelo/Editor/Timeline/Views/SegmentStripView.h"

namespace vexelo {

class CursorVisibilityLane;

class CursorVisibilityLaneView : public SegmentStripView {
    Q_OBJECT
public:
    explicit CursorVisibilityLaneView(CursorVisibilityLane& lane, QWidget* parent = nullptr);

protected:
    std::pair<double, double> band(double laneHeight) const override;
    SegmentStripColors colors() const override;
    void paintLabel(QPainter& painter, const SegmentStripItemFrame& item,
                    const QRectF& box) override;
    std::vector<SegmentStripMenuEntry> menuEntries(const SegmentLaneSpan& item) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CursorVisibilityLane& m_lane;
};

}  // namespace vexelo
