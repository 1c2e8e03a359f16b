#pragma once

// The cursor-visibility strip as it lies over the screen-recording lane: the widget takes the
// lane's whole row but only its bottom band, so clicks on the clips above reach the canvas. It
// shows while the strip is shown (the hidden-lanes menu and the screen lane's header switch it);
// shown with no segment, it draws its empty band so that the clip menu's "Hide Cursor In Clip"
// has a place to put the first one.

#include "Vexelo/Editor/Timeline/Views/SegmentStripView.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class CursorVisibilityLane;

class CursorVisibilityLaneView : public SegmentStripView {
    Q_OBJECT
public:
    explicit CursorVisibilityLaneView(CursorVisibilityLane& lane, QWidget* parent = nullptr);

    // The canvas shows the view while the screen lane has a row; the strip's own switch decides
    // the rest.
    void setVisible(bool visible) override;

protected:
    std::pair<double, double> band(double laneHeight) const override;
    SegmentStripColors colors() const override;
    void paintLabel(QPainter& painter, const SegmentStripItemFrame& item,
                    const QRectF& box) override;
    std::vector<SegmentStripMenuEntry> menuEntries(const SegmentLaneSpan& item) override;
    void paintBackground(QPainter& painter, const QRectF& exposed) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followStrip();

    CursorVisibilityLane& m_lane;
    bool m_placed = false;
    bool m_empty = false;
    Subscription m_stripSubscription;
};

}  // namespace vexelo
