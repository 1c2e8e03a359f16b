#pragma once

// One item of a segment lane as a widget: the move drag on its body, the trim drags on its edges,
// the click that selects and the context menu of its kind's rows, each going to the SegmentLane.
// The feature's item view derives from it, places itself and draws its look.

#include <QWidget>

#include "Vexelo/Editor/Timeline/SegmentLane.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneItemGesture.h"

class QMenu;

namespace vexelo {

// Whole points for a widget geometry; values that are not finite or absurdly large never reach
// the integer conversion.
int segmentLanePoints(double value);

// The semibold application font at the size, for the titles on a lane's items.
QFont segmentLaneTitleFont(double pointSize);

class SegmentLaneItemView : public QWidget {
    Q_OBJECT
public:
    ~SegmentLaneItemView() override;

    const SegmentLaneKind& kind() const { return *m_kind; }
    const SegmentLaneSpan& span() const { return m_span; }
    bool isDragging() const { return m_gesture.isDragging(); }
    // Draws the item again from the lane's state (a drag's preview, the selection).
    virtual void refresh() = 0;

    // The context menu for the range the item showed when it was last built; the caller owns it.
    QMenu* makeContextMenu(QWidget* parent = nullptr);

protected:
    SegmentLaneItemView(SegmentLane& lane, QWidget* parent);

    // What the item is as the lane last built it, and the range it showed then (the menu's).
    void setSegment(const SegmentLaneKind& kind, const SegmentLaneSpan& span, double laneWidth,
                    const TimelineSampleTimeRange& shownRange);
    double segmentLaneWidth() const { return m_laneWidth; }
    // A click without a drag; the lane's click by default.
    virtual void clicked(const SegmentLaneKind& kind, const SegmentLaneSpan& span,
                         TimelineClickModifiers modifiers);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    SegmentLane& m_lane;
    const SegmentLaneKind* m_kind = nullptr;
    SegmentLaneSpan m_span;
    double m_laneWidth = 0;
    TimelineSampleTimeRange m_menuRange;
    SegmentLaneItemGesture m_gesture;
};

}  // namespace vexelo
