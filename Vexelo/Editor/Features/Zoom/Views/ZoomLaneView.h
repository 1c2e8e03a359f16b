#pragma once

// The zoom lane of the timeline as one widget that paints the segments in view (no widget per
// segment: an hour holds thousands): the add hint, the gaps, the capsules with their labels and
// LED strips, and the keyframe diamonds. A press on a diamond drags the keyframe, on a capsule's
// edge trims it, on its body moves it; a release without movement is a click; a right click opens
// the capsule's or the diamond's menu; in the blade tool a click cuts.

#include <QColor>
#include <QPointF>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

#include "Vexelo/Editor/Features/Zoom/ZoomLane.h"
#include "Vexelo/Editor/Session/TimelinePlayheadWatch.h"
#include "Vexelo/Editor/Timeline/LanePixelRuns.h"
#include "Vexelo/Editor/Timeline/Views/LaneStripPicture.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

struct KelvarPalette;
class TimelineNativeMenu;

// A capsule's label: white or black, whichever contrasts more with the capsule as drawn over the
// lane (its gradient at the selected or the plain opacity).
QColor zoomCapsuleLabelColor(const KelvarPalette& palette, bool selected);
// The capsule's body as drawn over the lane, at its top and bottom edges.
std::pair<QColor, QColor> zoomCapsuleBodyColors(const KelvarPalette& palette, bool selected);

class ZoomLaneView : public QWidget {
    Q_OBJECT
public:
    explicit ZoomLaneView(ZoomLane& lane, QWidget* parent = nullptr);
    ~ZoomLaneView() override;

    ZoomLane& lane() const { return m_lane; }
    // The timeline's width and leading inset, so that items sit under the ruler's times.
    void setLaneScale(const TimelineLaneScale& scale);
    double laneWidth() const { return m_laneWidth; }
    // The menu a right click at `point` opens; none off the items. The caller owns it.
    TimelineNativeMenu* contextMenuAt(const QPoint& point);
    // The runs of capsules narrower than a pixel column the last paint drew as plain bars.
    const std::vector<LanePixelRun>& paintedRuns() const { return m_paintedRuns; }
    // What the lane keeps of its last paint.
    const LaneStripPicture& lanePicture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Press {
        ZoomLaneHit hit;
        QPointF global;
        QPointF local;
        bool dragging = false;
        bool closedHand = false;
    };

    // Returns whether the blade's preview took the move.
    bool hover(const QPointF& position);
    void paintLane(QPainter& painter, const QRect& exposed);
    void repaintLane();
    void restoreCursor();

    ZoomLane& m_lane;
    double m_laneWidth = 0;
    std::optional<Press> m_press;
    // The capsule the blade hovers, by id.
    std::optional<Uuid> m_bladeSegmentID;
    Subscription m_storeSubscription;
    // The lane's view state as last told, which the next change is compared with.
    ZoomLaneViewState m_shownState;
    Subscription m_laneSubscription;
    TimelinePlayheadWatch m_playheadWatch;
    std::vector<LanePixelRun> m_paintedRuns;
    LaneStripPicture m_picture;
};

}  // namespace vexelo
