#include "Vexelo/Editor/Timeline/Views/SegmentLaneView.h"

#include <QEvent>
#include <algorithm>

#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Editor/Timeline/SegmentLane.h"
#include "Vexelo/Editor/Timeline/Views/CollapsedLaneStrip.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneItemView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

SegmentLaneView::SegmentLaneView(SegmentLane& lane, double laneWidth, QWidget* parent)
    : QWidget(parent),
      m_lane(lane),
      m_laneWidth(laneWidth),
      m_collapsedRow(new CollapsedLaneStrip(this)),
      m_playheadWatch(lane.store().project()) {
    connect(m_collapsedRow, &QPushButton::clicked, this, [this] { toggleCollapsed(); });
    // Playback moves the playhead at every tick; the lane does not show it.
    m_storeSubscription = lane.store().subscribe([this](const TimelineEditorStoreChanges& changes) {
        // The lane shows the project alone: the store's saves, waveforms and history leave it.
        if (!changes.contains(TimelineEditorStoreProperty::project)) return;
        if (!m_playheadWatch.leavesTimelineAsItWas(changes, m_lane.store().project())) {
            laneLookChanged();
            rebuild();
        }
    });
}

SegmentLaneView::~SegmentLaneView() = default;

void SegmentLaneView::buildFirst() {
    if (m_laneWidth > 0)
        rebuild();
    else
        m_collapsedRow->hide();
}

void SegmentLaneView::setLaneWidth(double laneWidth) {
    m_laneWidth = laneWidth;
    rebuild();
}

void SegmentLaneView::setLaneScale(const TimelineLaneScale& scale) {
    // The canvas hands the scale over at every layout and scroll; the items change with the
    // store, which the view follows itself.
    const bool insetChanged =
        m_lane.state().laneContentLeadingInset != scale.laneContentLeadingInset;
    if (insetChanged) m_lane.setLaneContentLeadingInset(scale.laneContentLeadingInset);
    if (insetChanged || scale.width != m_laneWidth || !m_built) {
        laneLookChanged();
        setLaneWidth(scale.width);
    }
}

SegmentLaneItemView* SegmentLaneView::itemViewOf(const Uuid& id) const {
    const auto found = m_itemViews.find(id);
    return found == m_itemViews.end() ? nullptr : found->second;
}

namespace {

// Views are built this many visible widths beyond each side of what shows, so that a short
// scroll needs no rebuild.
constexpr double builtSpanMargin = 1;

}  // namespace

std::pair<double, double> SegmentLaneView::visibleSpan() const {
    const QWidget* parent = parentWidget();
    if (!parent) return {0, std::max(m_laneWidth, double(width()))};
    const double left = std::max(0.0, double(-x()));
    return {left, left + parent->width()};
}

bool SegmentLaneView::isInBuiltWindow(const TimelineSampleTimeRange& range) const {
    const TimelineLaneScale scale = m_lane.scale(m_laneWidth);
    // Items are at least a few points wide however short; a margin of that width keeps them.
    constexpr double slack = 16;
    return scale.timelineX(range.upperBound) + slack >= m_builtSpan.first &&
           scale.timelineX(range.lowerBound) - slack <= m_builtSpan.second;
}

void SegmentLaneView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (parentWidget() != m_watchedParent) {
        if (m_watchedParent) m_watchedParent->removeEventFilter(this);
        m_watchedParent = parentWidget();
        if (m_watchedParent) m_watchedParent->installEventFilter(this);
    }
    const auto [left, right] = visibleSpan();
    if (m_built && (left < m_builtSpan.first || right > m_builtSpan.second)) rebuild();
}

bool SegmentLaneView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedParent && event->type() == QEvent::Resize && m_built) {
        const auto [left, right] = visibleSpan();
        if (left < m_builtSpan.first || right > m_builtSpan.second) rebuild();
    }
    return QWidget::eventFilter(watched, event);
}

void SegmentLaneView::rebuild() {
    m_built = true;
    const auto [left, right] = visibleSpan();
    const double margin = parentWidget() ? (right - left) * builtSpanMargin : 0;
    m_builtSpan = {left - margin, right + margin};
    m_previousViews = std::move(m_itemViews);
    m_itemViews.clear();
    buildItems();
    // Gone from the project: a view may be inside its own event handler, so it goes later.
    for (const auto& [id, view] : m_previousViews) {
        view->hide();
        view->deleteLater();
    }
    m_previousViews.clear();

    const bool collapsed = isCollapsed();
    setFixedSize(segmentLanePoints(m_laneWidth), segmentLanePoints(laneHeight()));
    if (collapsed) {
        const QString summary = collapsedSummary();
        m_collapsedRow->setText(summary);
        m_collapsedRow->setAccessibleName(summary);
        m_collapsedRow->setHasItems(laneHasItems());
        m_collapsedRow->setGeometry(rect());
        m_collapsedRow->raise();
    }
    m_collapsedRow->setVisible(collapsed);
    for (const auto& [id, view] : m_itemViews) view->setVisible(!collapsed);
    itemsChanged();
    update();
}

void SegmentLaneView::refreshItems() {
    for (const auto& [id, view] : m_itemViews) view->refresh();
    itemsChanged();
    update();
}

}  // namespace vexelo
