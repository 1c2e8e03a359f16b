#pragma once

// The 3D punch lane of the timeline: one segment view per segment in or near the part shown,
// the gap marks between segments and the ghost of the segment a click on empty space adds,
// which follows the pointer. Clicks on empty space go to the lane's background rules.

#include "Vexelo/Editor/Timeline/Views/SegmentLaneItemView.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneView.h"

namespace vexelo {

class PunchLane;
class TimelineLaneLEDStrip;

class PunchLaneItemView : public SegmentLaneItemView {
    Q_OBJECT
public:
    PunchLaneItemView(PunchLane& lane, const SegmentLaneSpan& span, double laneWidth,
                      QWidget* parent = nullptr);
    ~PunchLaneItemView() override;

    void setSpan(const SegmentLaneSpan& span, double laneWidth);
    void refresh() override;
    bool isSelected() const { return m_selected; }
    // The badge's words while the segment is wide enough for them, else empty.
    const QString& badgeText() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PunchLane& m_lane;
    SegmentLaneSpan m_span;
    double m_laneWidth;
    bool m_selected = false;
    QString m_badge;
    TimelineLaneLEDStrip* m_strip;
};

class PunchLaneView : public SegmentLaneView {
    Q_OBJECT
public:
    explicit PunchLaneView(PunchLane& lane, double laneWidth, QWidget* parent = nullptr);
    ~PunchLaneView() override;

    PunchLaneItemView* segmentView(const Uuid& id) const;

protected:
    void buildItems() override;
    bool isCollapsed() const override { return false; }
    void toggleCollapsed() override {}
    double laneHeight() const override;
    QString collapsedSummary() const override { return {}; }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double timeAt(double x) const;

    PunchLane& m_lane;
    Subscription m_laneSubscription;
    bool m_pressed = false;
};

}  // namespace vexelo
