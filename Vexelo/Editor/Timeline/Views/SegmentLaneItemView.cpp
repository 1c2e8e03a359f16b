/*
 * Connects an item widget's mouse and menu events to its lane. setSegment supplies the kind, span,
 * lane width and menu range that the handlers pass on; until it has run the kind is null, and
 * presses, releases and menus do without the lane. The gesture member tells trims, moves and
 * clicks apart, and the lane carries them out.
 */
#include "Vexelo/Editor/Timeline/Views/SegmentLaneItemView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

// Far beyond any lane; keeps a runaway value inside what a widget geometry holds.
constexpr double largestLanePoint = 1e6;

}  // namespace

QFont segmentLaneTitleFont(double pointSize) {
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

int segmentLanePoints(double value) {
    // std::clamp lets NaN through and std::lround has no defined result for it, so NaN and
    // infinities give 0 here. Otherwise 2.5 becomes 3 and 5e7 is held at 1000000.
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::lround(std::clamp(value, -largestLanePoint, largestLanePoint)));
}

SegmentLaneItemView::SegmentLaneItemView(SegmentLane& lane, QWidget* parent)
    : QWidget(parent), m_lane(lane) {}

SegmentLaneItemView::~SegmentLaneItemView() = default;

void SegmentLaneItemView::setSegment(const SegmentLaneKind& kind, const SegmentLaneSpan& span,
                                     double laneWidth, const TimelineSampleTimeRange& shownRange) {
    // Only the address is kept, so the kind must outlive this view and the menus made from it.
    m_kind = &kind;
    m_span = span;
    m_laneWidth = laneWidth;
    m_menuRange = shownRange;
}

void SegmentLaneItemView::clicked(const SegmentLaneKind& kind, const SegmentLaneSpan& span,
                                  TimelineClickModifiers modifiers) {
    m_lane.handleItemClick(kind, span.id, modifiers);
}

void SegmentLaneItemView::mousePressEvent(QMouseEvent* event) {
    // A refused press goes to QWidget, whose default handler ignores it so that the parent gets
    // it.
    if (!m_kind || !m_gesture.press(*event, width(), m_kind->isDraggable())) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
}

void SegmentLaneItemView::mouseMoveEvent(QMouseEvent* event) {
    // m_kind needs no check: the gesture calls back only after an accepted press, which required a
    // kind. The lane's call stands first in the condition, so each step reaches it and the later
    // tests only choose the cursor.
    const bool stepped =
        m_gesture.move(*event, [this](TimelineClipEditMode mode, double deltaX, bool first) {
            // The closed hand shows from the first step of a move the lane took.
            return m_lane.dragChanged(*m_kind, m_span, mode, deltaX, m_laneWidth) && first &&
                   mode == TimelineClipEditMode::move;
        });
    if (stepped) event->accept();
}

void SegmentLaneItemView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_kind) return;
    // Copies: the lane updates this view in place while the edits land.
    SegmentLane& lane = m_lane;
    const SegmentLaneKind& kind = *m_kind;
    const SegmentLaneSpan span = m_span;
    m_gesture.release(
        *event, [&](TimelineClipEditMode mode) { lane.dragEnded(kind, span, mode); },
        [&](TimelineClickModifiers modifiers) { clicked(kind, span, modifiers); });
}

void SegmentLaneItemView::contextMenuEvent(QContextMenuEvent* event) {
    popUpSegmentLaneMenu(makeContextMenu(this), event->globalPos());
}

QMenu* SegmentLaneItemView::makeContextMenu(QWidget* parent) {
    // Without a kind the result is an empty menu and not null, so contextMenuEvent needs no check.
    if (!m_kind) return new QMenu(parent);
    // The id and range are captured by value, so a chosen action applies to the item as it was
    // when the menu was made, even if setSegment has run since.
    return makeSegmentLaneMenu(
        m_lane.menuRows(*m_kind, m_span.id),
        [&lane = m_lane, kind = m_kind, id = m_span.id, range = m_menuRange](int action) {
            lane.performMenuAction(*kind, action, id, range);
        },
        parent);
}

}  // namespace vexelo
