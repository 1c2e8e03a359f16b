#pragma once

// A lane of the lighter segment-lane form as one painted widget: the gap marks and items that
// meet the exposed part, each item with its body, LED strip and the feature's label; a press on
// an item's edge trims, on its body moves once the pointer has travelled a point, a release
// without travel clicks (or splits, with the blade); a right-click opens the feature's menu.
// Presses on empty lane space are left to whatever lies below (the canvas), unless the feature
// takes them. No widget per item: a lane of thousands of cues paints what is visible.

#include <QColor>
#include <QPointF>
#include <QWidget>
#include <optional>
#include <vector>

#include "Vexelo/Editor/Session/TimelinePlayheadWatch.h"
#include "Vexelo/Editor/Timeline/LanePixelRuns.h"
#include "Vexelo/Editor/Timeline/SegmentStripLane.h"
#include "Vexelo/Editor/Timeline/Views/LaneStripPicture.h"
#include "Vexelo/Foundation/Observation.h"

class QMenu;
class QPainter;

namespace vexelo {

// The colours an item is drawn in.
struct SegmentStripColors {
    QColor bodyTop;
    QColor bodyBottom;
    QColor led;
};

// Draws a 9-point symbol into `box` in `color`.
using SegmentStripSymbol = void (*)(QPainter& painter, const QRectF& box, const QColor& color);

class SegmentStripView : public QWidget {
    Q_OBJECT
public:
    ~SegmentStripView() override;

    SegmentStripLane& lane() const { return m_lane; }
    // The scale the ruler draws with, so that items sit under its times.
    void setLaneScale(const TimelineLaneScale& scale);
    const TimelineLaneScale& laneScale() const { return m_scale; }
    // The band the items take, from the widget's top.
    double bandTop() const;
    double bandHeight() const;
    // The menu of the item under lane x, if any (tests, and the right-click); the caller owns it.
    QMenu* makeContextMenu(double x, QWidget* parent = nullptr);
    // The runs of items narrower than a pixel column the last paint drew as plain bars.
    const std::vector<LanePixelRun>& paintedRuns() const { return m_paintedRuns; }
    // What the lane keeps of its last paint.
    const LaneStripPicture& lanePicture() const { return m_picture; }

protected:
    SegmentStripView(SegmentStripLane& lane, QWidget* parent);

    // The item band within a lane `laneHeight` tall: top and height.
    virtual std::pair<double, double> band(double laneHeight) const;
    virtual SegmentStripColors colors() const = 0;
    // Draws the item's label inside `box` (the drawn item), when it is wide enough.
    virtual void paintLabel(QPainter& painter, const SegmentStripItemFrame& item,
                            const QRectF& box) = 0;
    virtual std::vector<SegmentStripMenuEntry> menuEntries(const SegmentLaneSpan& item) = 0;
    // A label of a symbol and a line of text (10 points, semibold, cut at the tail), centred in
    // `box` less `padding` on each side.
    static void paintSymbolLabel(QPainter& painter, const QRectF& box, double padding,
                                 SegmentStripSymbol symbol, const QColor& symbolColor,
                                 const QString& text, const QColor& textColor);
    // Under the items: the feature's own background layer (the webcam layout lane's ghost).
    virtual void paintBackground(QPainter&, const QRectF& /*exposed*/) {}
    // A press and release on empty lane space at lane x, y, with the release's modifiers;
    // returns whether the feature takes such presses at all (else they go to the canvas).
    virtual bool takesEmptyPresses() const { return false; }
    virtual void emptyClicked(double /*x*/, double /*y*/, Qt::KeyboardModifiers) {}
    // The pointer over the lane at lane x, or gone.
    virtual void hovered(std::optional<double> /*x*/) {}
    // The pointer shape over an item body in the select tool.
    virtual Qt::CursorShape bodyCursor() const { return Qt::PointingHandCursor; }
    // Something the lane draws changed (the feature's own state): it is painted again.
    void repaintLane();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Press {
        std::optional<SegmentStripHit> hit;
        QPointF global;
        QPointF local;
        bool dragging = false;
    };

    void paintLane(QPainter& painter, const QRect& exposed);
    void paintGap(QPainter& painter, const SegmentStripGapFrame& gap);
    void paintItem(QPainter& painter, const SegmentStripItemFrame& item,
                   const SegmentStripColors& colors);
    void paintItemRuns(QPainter& painter, const LanePixelRuns& runs,
                       const SegmentStripColors& colors);
    void updateCursor(double x, double y);
    bool inBand(double y) const;

    SegmentStripLane& m_lane;
    TimelineLaneScale m_scale;
    std::vector<LanePixelRun> m_paintedRuns;
    LaneStripPicture m_picture;
    std::optional<Press> m_press;
    TimelinePlayheadWatch m_playheadWatch;
    Subscription m_storeSubscription;
};

}  // namespace vexelo
