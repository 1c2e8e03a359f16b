#pragma once

// One block of the privacy lane: placed at its row and shown range, filled and marked by its
// selection and tracking state, with the move drag on its body, the trim drags on its edges, a
// click that selects and the context menu. Holds a copy of the item as the lane last built it.

#include <QWidget>

#include "Vexelo/Editor/Features/Privacy/PrivacyLane.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLanePalette.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneItemGesture.h"

class QMenu;

namespace vexelo {

class PrivacyLaneItemView : public QWidget {
    Q_OBJECT
public:
    PrivacyLaneItemView(PrivacyLane& lane, PrivacyLaneItem item, double laneWidth,
                        const PrivacyLanePalette& theme, QWidget* parent = nullptr);
    ~PrivacyLaneItemView() override;

    const PrivacyLaneItem& item() const { return m_item; }
    const PrivacyLaneBlockState& blockState() const { return m_block; }
    // Takes a newly built item (or width) and places and draws the block again.
    void setItem(PrivacyLaneItem item, double laneWidth);
    void refresh();
    // Turns the spinner shown while the item's analysis runs one step on.
    void advanceSpinner();
    bool isDragging() const { return m_gesture.isDragging(); }

    // The context menu for the range the block showed when it was last built; the caller owns it.
    QMenu* makeContextMenu(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    PrivacyLane& m_lane;
    PrivacyLaneItem m_item;
    double m_laneWidth;
    PrivacyLanePalette m_theme;
    PrivacyLaneBlockState m_block;
    TimelineSampleTimeRange m_menuRange;
    SegmentLaneItemGesture m_gesture;
    int m_spinnerPhase = 0;
};

// The block's context menu: "Jump Here", "Refresh Tracking", "Set Project End to Segment End", a
// divider and "Delete", each acting on `item` alone.
QMenu* makePrivacyLaneMenu(PrivacyLane& lane, const PrivacyLaneItem& item,
                           const TimelineSampleTimeRange& shownRange, QWidget* parent = nullptr);

}  // namespace vexelo
