#pragma once

// The 3D punch lane of the timeline, painted: the segments over the part shown (found in the
// lane's sorted index, so an hour of them costs what shows), the gap marks between them and the
// ghost of the segment a click on empty space adds, which follows the pointer. A press finds the
// segment under it the same way and runs the segment lane's click, move and trim on it; clicks
// on empty space go to the lane's background rules; a right-click opens the segment's menu.

#include <vector>

#include "Vexelo/Editor/Timeline/LanePixelRuns.h"
#include "Vexelo/Editor/Timeline/Views/LaneStripPicture.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneItemGesture.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneView.h"

namespace vexelo {

class PunchLane;

class PunchLaneView : public SegmentLaneView {
    Q_OBJECT
public:
    explicit PunchLaneView(PunchLane& lane, double laneWidth, QWidget* parent = nullptr);
    ~PunchLaneView() override;

    // Where the segment shows now (its preview while dragged), in the lane's points; empty when
    // it is not on the lane.
    QRectF segmentRect(const Uuid& id) const;
    // The segment drawn under x, the topmost where they overlap.
    std::optional<SegmentLaneSpan> segmentAt(double x) const;
    // The badge's words while the segment is wide enough for them, else empty.
    QString badgeText(const Uuid& id) const;
    // The segment's context menu; the caller owns it.
    QMenu* makeContextMenu(const Uuid& id, QWidget* parent = nullptr);
    // The runs of segments narrower than a pixel column the last paint drew as plain bars.
    const std::vector<LanePixelRun>& paintedRuns() const { return m_paintedRuns; }
    // What the lane keeps of its last paint.
    const LaneStripPicture& lanePicture() const { return m_picture; }

protected:
    void buildItems() override {}
    bool isCollapsed() const override { return false; }
    void toggleCollapsed() override {}
    double laneHeight() const override;
    QString collapsedSummary() const override { return {}; }
    void laneLookChanged() override { m_picture.invalidate(); }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    double timeAt(double x) const;
    QRectF rectOf(const TimelineSampleTimeRange& shown) const;
    // The range a segment shows now and the badge it shows there.
    QString badgeFor(const SegmentLaneSpan& span, const TimelineSampleTimeRange& shown,
                     double width) const;
    void updateHoverCursor(double x);
    void paintLane(QPainter& p, const QRect& exposed);

    PunchLane& m_lane;
    Subscription m_laneSubscription;
    // The press on empty space, or on the segment whose gesture runs.
    bool m_pressedOnEmpty = false;
    std::optional<SegmentLaneSpan> m_pressed;
    SegmentLaneItemGesture m_gesture;
    std::vector<LanePixelRun> m_paintedRuns;
    LaneStripPicture m_picture;
};

}  // namespace vexelo
