#pragma once

// A segment lane of the timeline as a widget: expanded, one item view per item of the lane's
// kinds that lies in or near the part of the lane the canvas shows (an hour of items costs what
// is on screen); collapsed, a one-row summary that expands it when pressed. Rebuilt from the
// store's project on every change but a move of the playhead alone, and when a scroll leaves the
// part built; item views that survive a rebuild are updated in place, so a drag in progress
// keeps its widget, wherever its item went. The feature's lane view derives
// from it: it makes and updates its item views, names the lane's height and summary, and paints
// the background.

#include <QString>
#include <QWidget>
#include <unordered_map>
#include <utility>

#include "Vexelo/Editor/Session/TimelinePlayheadWatch.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneItemView.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class CollapsedLaneStrip;

class SegmentLane;
class SegmentLaneItemView;
struct TimelineLaneScale;

class SegmentLaneView : public QWidget {
    Q_OBJECT
public:
    ~SegmentLaneView() override;

    SegmentLane& lane() const { return m_lane; }
    void setLaneWidth(double laneWidth);
    double laneWidth() const { return m_laneWidth; }
    // The width and leading inset of the timeline's scale, so that items sit under the ruler's
    // times and drags convert as the ruler does.
    void setLaneScale(const TimelineLaneScale& scale);

    // The view of the item with `id`, when the lane shows one.
    SegmentLaneItemView* itemViewOf(const Uuid& id) const;
    std::size_t itemViewCount() const { return m_itemViews.size(); }
    // The row shown while the lane is collapsed.
    CollapsedLaneStrip* collapsedRow() const { return m_collapsedRow; }

    void rebuild();

protected:
    SegmentLaneView(SegmentLane& lane, double laneWidth, QWidget* parent);
    // The end of the subclass's constructor: builds at once when the lane has a width, else when
    // the canvas first gives it one.
    void buildFirst();

    // The feature's part of a rebuild: each item of the lane now, through keepItemView or
    // keepShownItemView.
    virtual void buildItems() = 0;
    virtual bool isCollapsed() const = 0;
    virtual void toggleCollapsed() = 0;
    // The height the lane takes now, collapsed or not, and the collapsed row's text.
    virtual double laneHeight() const = 0;
    virtual QString collapsedSummary() const = 0;
    // Whether the lane holds any item, shown or not; a collapsible lane says.
    virtual bool laneHasItems() const { return false; }
    // After every rebuild and refresh.
    virtual void itemsChanged() {}
    // The project changed other than by a move of the playhead, or the lane's scale changed:
    // before the rebuild that follows.
    virtual void laneLookChanged() {}

    // The view of `id` from the last build, updated by `update`, or a new one from `make`.
    template <class View, class Make, class Update>
    View* keepItemView(const Uuid& id, Make make, Update update) {
        View* view = nullptr;
        if (const auto found = m_previousViews.find(id); found != m_previousViews.end()) {
            view = static_cast<View*>(found->second);
            m_previousViews.erase(found);
            update(*view);
        } else {
            view = make();
        }
        m_itemViews.emplace(id, view);
        return view;
    }
    // keepItemView for an item shown at `range` (seconds) when it lies in the part of the lane
    // built now or its view is being dragged; else none, and no view.
    template <class View, class Make, class Update>
    View* keepShownItemView(const Uuid& id, const TimelineSampleTimeRange& range, Make make,
                            Update update) {
        if (!isInBuiltWindow(range)) {
            const auto found = m_previousViews.find(id);
            if (found == m_previousViews.end() || !found->second->isDragging()) return nullptr;
        }
        return keepItemView<View>(id, make, update);
    }
    bool isInBuiltWindow(const TimelineSampleTimeRange& range) const;
    // The part of the lane whose items have views, x from its left edge.
    std::pair<double, double> builtSpan() const { return m_builtSpan; }
    // The part of the lane (x from its left edge) its parent shows; the whole lane without one.
    std::pair<double, double> visibleSpan() const;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Draws every item again from the lane's state.
    void refreshItems();
    const std::unordered_map<Uuid, SegmentLaneItemView*>& itemViews() const { return m_itemViews; }
    bool hasItems() const { return !m_itemViews.empty(); }

private:
    SegmentLane& m_lane;
    double m_laneWidth;
    bool m_built = false;
    // The part of the lane whose items have views, x from its left edge.
    std::pair<double, double> m_builtSpan{0, 0};
    QWidget* m_watchedParent = nullptr;
    CollapsedLaneStrip* m_collapsedRow;
    std::unordered_map<Uuid, SegmentLaneItemView*> m_itemViews;
    std::unordered_map<Uuid, SegmentLaneItemView*> m_previousViews;
    Subscription m_storeSubscription;
    TimelinePlayheadWatch m_playheadWatch;
};

}  // namespace vexelo
