#pragma once

// One bar of the overlays lane: placed at its row and shown range and drawn by its kind; visual
// assets and annotations move with a drag on the body and trim with a drag on an edge; a click
// selects; the context menu acts on this bar alone. Holds a copy of the item as the lane last
// built it.

#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLanePalette.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneItemGesture.h"

class QMenu;

namespace vexelo {

// Whole points for a widget geometry; values that are not finite or absurdly large never reach
// the integer conversion.
int overlayLanePoints(double value);

class OverlayLaneBarView : public QWidget {
    Q_OBJECT
public:
    OverlayLaneBarView(OverlaysLane& lane, OverlayLaneItem item, double laneWidth,
                       const OverlaysLanePalette& theme, QWidget* parent = nullptr);
    ~OverlayLaneBarView() override;

    const OverlayLaneItem& item() const { return m_item; }
    const OverlayLaneBarState& barState() const { return m_bar; }
    // Takes a newly built item (or width) and places and draws the bar again.
    void setItem(OverlayLaneItem item, double laneWidth);
    void refresh();
    bool isDragging() const { return m_gesture.isDragging(); }

    // The context menu for the range the bar showed when it was last built; the caller owns it.
    QMenu* makeContextMenu(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QColor stripColor() const;

    OverlaysLane& m_lane;
    OverlayLaneItem m_item;
    double m_laneWidth;
    OverlaysLanePalette m_theme;
    OverlayLaneBarState m_bar;
    TimelineSampleTimeRange m_menuRange;
    SegmentLaneItemGesture m_gesture;
    // The tiles' key for the look they were drawn with.
    using TileLook =
        std::tuple<quint64, quint64, quint64, quint64, double, double, double, double, double>;
    std::optional<std::pair<TileLook, QString>> m_tileKey;
    // The title as elided for the width it had.
    struct ElidedTitle {
        std::string title;
        double available = 0;
        QFont font;
        QString text;
        double advance = 0;
    };
    std::optional<ElidedTitle> m_elidedTitle;
};

// The bar's context menu, each entry acting on `item` alone.
QMenu* makeOverlayLaneMenu(OverlaysLane& lane, const OverlayLaneItem& item,
                           const TimelineSampleTimeRange& shownRange, QWidget* parent = nullptr);

}  // namespace vexelo
