#pragma once

// The webcam layout lane of the timeline: its own background, which takes clicks on empty space
// and shows the ghost of the segment such a click adds, then the gap marks and the segments with
// their camera and transition label.

#include "Vexelo/Editor/Timeline/Views/SegmentStripView.h"

namespace vexelo {

class WebcamLayoutLane;

class WebcamLayoutLaneView : public SegmentStripView {
    Q_OBJECT
public:
    explicit WebcamLayoutLaneView(WebcamLayoutLane& lane, QWidget* parent = nullptr);

protected:
    SegmentStripColors colors() const override;
    void paintLabel(QPainter& painter, const SegmentStripItemFrame& item,
                    const QRectF& box) override;
    std::vector<SegmentStripMenuEntry> menuEntries(const SegmentLaneSpan& item) override;
    void paintBackground(QPainter& painter, const QRectF& exposed) override;
    bool takesEmptyPresses() const override { return true; }
    void emptyClicked(double x, double y, Qt::KeyboardModifiers modifiers) override;
    void hovered(std::optional<double> x) override;

private:
    WebcamLayoutLane& m_lane;
};

}  // namespace vexelo
