// The canvas's clip drags and trims, the project end marker with its pending change, and the
// zoom gestures: Ctrl+wheel, and a touchpad's zoom gesture where the platform delivers one.

#include <QApplication>
#include <QGuiApplication>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/TimelineLaneLabels.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

using DragMetrics = TimelineEditorMetrics;

// The end marker's grab strip: 14 pt wide, the ruler's height and 6 pt more.
constexpr double endHandleWidth = 14;
// The strip reaches 6 points below the ruler, while the bar that paintProjectEnd draws in it stops
// at the ruler's lower edge: 4 down plus a height of endHandleHeight - 10.
constexpr double endHandleHeight = DragMetrics::rulerHeight + 6;
constexpr double flagHeight = 18;
// Shared by the painted length label and the two buttons beside it: both measure back from the
// right edge of this frame, so they stay together.
constexpr double confirmationWidth = 116;
// Eight wheel notches (120 units each) double or halve the zoom.
constexpr double wheelDegreesPerDoubling = 8 * 120;
// A run of Ctrl+wheel steps is one pinch until the wheel rests this long.
constexpr int wheelZoomRestMs = 350;

// Reads back the id that offerClipItems wrote with uuidString(); an id that doesn't parse gives
// nullopt, and the drag ports then ignore the event.
std::optional<Uuid> draggedClipID(const std::string& id) {
    return Uuid::fromString(id);
}

}  // namespace

// Hands one callback to the canvas, the project length and the clip drag. The hooks are replaced
// as a whole, so the cursor hooks are filled in again on each call; the move out of `persist`
// comes after the two copies.
void TimelineCanvasView::setPersist(std::function<void()> persist) {
    m_persist = persist;
    m_projectLength.setPersist(persist);
    TimelineClipDrag::Hooks hooks;
    hooks.persist = std::move(persist);
    // Override cursors are a stack in Qt: each push needs exactly one pop, or the closed hand
    // stays over the whole application.
    hooks.pushMoveCursor = [] { QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor); };
    hooks.popMoveCursor = [] { QGuiApplication::restoreOverrideCursor(); };
    m_clipDrag.setHooks(std::move(hooks));
}

// Fills the drag and trim ports, then creates the length buttons and the wheel's rest timer. The
// port lambdas hold `this`, so the canvas must outlive their use.
void TimelineCanvasView::setUpDrags(TimelineCanvasPointer::Ports& ports) {
    // Even an empty callback is worth setting here, since the call also installs the cursor hooks
    // the clip drag works with.
    setPersist({});
    // A press that never moved is a tap: it does what a tap on the canvas does.
    ports.dragItem = [this](const std::string& id, double x, double,
                            TimelineCanvasPointer::Phase phase) {
        const std::optional<Uuid> clipID = draggedClipID(id);
        if (!clipID) return;
        switch (phase) {
            case TimelineCanvasPointer::Phase::began:
                // Kept until the release: each later event measures from here, so a press at 300
                // and a pointer now at 340 give 40, whatever events came between.
                m_itemPressX = x;
                // Tells a tap from a drag at the release; it turns true with the first changed
                // phase.
                m_itemDragChanged = false;
                return;
            case TimelineCanvasPointer::Phase::changed:
                m_itemDragChanged = true;
                // Passes the whole translation since the press, not the step since the last event.
                m_clipDrag.change(*clipID, TimelineClipEditMode::move, x - m_itemPressX,
                                  m_pane.contentWidth);
                viewport()->update();
                return;
            case TimelineCanvasPointer::Phase::ended:
                // A drag is ended in the clip drag just when a change was sent to it; otherwise
                // the press goes to the same tap handling as empty canvas.
                if (m_itemDragChanged) {
                    m_clipDrag.end(*clipID, TimelineClipEditMode::move);
                } else {
                    m_pointer.handleCanvasTap(x);
                }
                m_itemDragChanged = false;
                updateScrollBars();
                viewport()->update();
                return;
        }
    };
    ports.trimItem = [this](const std::string& id, TimelineItemEdge edge, double x,
                            TimelineCanvasPointer::Phase phase) {
        const std::optional<Uuid> clipID = draggedClipID(id);
        if (!clipID) return;
        // Whichever edge isn't the leading one trims the clip's end. The same mode must go to
        // change() and end().
        const TimelineClipEditMode mode = edge == TimelineItemEdge::leading
                                              ? TimelineClipEditMode::trimStart
                                              : TimelineClipEditMode::trimEnd;
        switch (phase) {
            case TimelineCanvasPointer::Phase::began:
                m_itemPressX = x;
                m_itemDragChanged = false;
                return;
            case TimelineCanvasPointer::Phase::changed:
                m_itemDragChanged = true;
                m_clipDrag.change(*clipID, mode, x - m_itemPressX, m_pane.contentWidth);
                viewport()->update();
                return;
            case TimelineCanvasPointer::Phase::ended:
                // Unlike a body press, an edge press that didn't move does nothing on release: no
                // edit and no tap.
                if (m_itemDragChanged) m_clipDrag.end(*clipID, mode);
                m_itemDragChanged = false;
                updateScrollBars();
                viewport()->update();
                return;
        }
    };

    // Children of the viewport, which owns them; they are placed in viewport points, so scrolling
    // has to be subtracted when they are moved.
    m_applyLength = new QToolButton(viewport());
    m_cancelLength = new QToolButton(viewport());
    const KelvarPalette& palette = kelvarTheme(this);
    m_applyLength->setIcon(kelvarSymbolIcon(QStringLiteral("checkmark"), palette.focusRing, 9));
    m_cancelLength->setIcon(kelvarSymbolIcon(QStringLiteral("xmark"), palette.destructive, 9));
    m_applyLength->setToolTip(QStringLiteral("Apply project length change"));
    m_applyLength->setAccessibleName(QStringLiteral("Apply project length change"));
    m_cancelLength->setToolTip(QStringLiteral("Cancel project length change"));
    m_cancelLength->setAccessibleName(QStringLiteral("Cancel project length change"));
    for (QToolButton* button : {m_applyLength, m_cancelLength}) {
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(18, 18);
        button->setIconSize(QSize(9, 9));
        // HexArgb keeps the 0.94 opacity in the style sheet's colour; a plain RGB name would lose
        // it. The 9px radius is half the 18-point side, which makes the button round.
        button->setStyleSheet(
            QStringLiteral("QToolButton { border-radius: 9px; background: %1; }")
                .arg(kelvarColorAtOpacity(palette.surfacePrimary, 0.94).name(QColor::HexArgb)));
        button->hide();
    }
    // The length is settled first, so that the state change and the new placement both see the
    // result; cancelling follows the same order.
    connect(m_applyLength, &QToolButton::clicked, this, [this] {
        m_projectLength.apply();
        changedState();
        placeChildren();
    });
    connect(m_cancelLength, &QToolButton::clicked, this, [this] {
        m_projectLength.cancel();
        changedState();
        placeChildren();
    });

    // Each wheel step starts this timer again, so it fires once, after the last step of a run.
    m_wheelZoomEnd = new QTimer(this);
    m_wheelZoomEnd->setSingleShot(true);
    m_wheelZoomEnd->setInterval(wheelZoomRestMs);
    connect(m_wheelZoomEnd, &QTimer::timeout, this, [this] { endWheelZoom(); });
}

// Gives the pointer its candidates for a press at canvas point c. They replace the earlier set,
// and a press near no clip leaves an empty one.
void TimelineCanvasView::offerClipItems(const QPointF& c) {
    // Only the clips around the press: the hit test never walks an hour of clips.
    std::vector<TimelineCanvasItem> items;
    const TimelineProject& project = m_store.project();
    // The time that 16 points cover at the present zoom, so the search around the press keeps the
    // same width on screen however far the lane is zoomed.
    const double reach = TimelineTimeConversions{m_pane.duration}.timeSpan(16, m_pane.contentWidth);
    const double t = m_pane.timeAtCanvasX(c.x());
    std::vector<std::size_t> meeting;
    for (const TimelinePaneRow& row : m_pane.rows) {
        // Rows take presses 8 points beyond their edges: a row at 100 with a height of 40 answers
        // from 92 to 148, so a press between close rows can gather clips from both.
        if (!row.isClipTrack || c.y() < row.top - 8 || c.y() > row.top + row.height + 8) continue;
        // One buffer serves all rows; without clearing it, a row could offer the clips of the row
        // before it at its own height.
        meeting.clear();
        m_clipIndex.clipsMeeting(row.track.id, t - reach, t + reach, meeting);
        for (std::size_t i : meeting) {
            // The index yields positions in project.trackClips, so it has to be in step with the
            // store's present project.
            const TimelineTrackClip& clip = project.trackClips[i];
            items.push_back({clip.id.uuidString(), m_pane.canvasX(clip.start),
                             m_pane.canvasX(clip.end), row.top, row.top + row.height});
        }
    }
    m_pointer.setItems(std::move(items));
}

// In viewport points, centred on the displayed end: an end at 500 gives 493 to 507. It scrolls up
// with the ruler's content, while the flag's rectangle keeps its top at 0.
QRectF TimelineCanvasView::projectEndHandleRect() const {
    const double x =
        m_pane.canvasX(m_projectLength.displayedProjectDuration()) - horizontalScrollBar()->value();
    return {x - endHandleWidth / 2, -double(verticalScrollBar()->value()), endHandleWidth,
            endHandleHeight};
}

QRectF TimelineCanvasView::projectEndFlagRect() const {
    const double x =
        m_pane.canvasX(m_projectLength.displayedProjectDuration()) - horizontalScrollBar()->value();
    // The offset is worked out from the end's x and the viewport's width, so the flag's left edge
    // need not be the end itself.
    return {projectEndFlagOffset(x, viewport()->width()), 0, 20, flagHeight};
}

bool TimelineCanvasView::showProjectEndHelp(const QPoint& viewportPos, const QPoint& globalPos) {
    // The handle takes the pointer where the two meet, so its help wins there.
    const QString help = projectEndHandleRect().contains(viewportPos)
                             ? QStringLiteral("Drag to change the project end time.")
                         : projectEndFlagRect().contains(viewportPos)
                             ? QStringLiteral("Project end marker.")
                             : QString();
    if (help.isEmpty()) return false;
    QToolTip::showText(globalPos, help, viewport());
    return true;
}

// Takes a press on the grab strip by storing its x; from then on a set m_lengthPressX means the
// pointer belongs to the end marker. The hit test needs viewport points, but the stored x is in
// canvas points.
bool TimelineCanvasView::pressProjectEnd(const QPointF& c) {
    const QPointF viewportPoint(c.x() - horizontalScrollBar()->value(),
                                c.y() - verticalScrollBar()->value());
    if (!projectEndHandleRect().contains(viewportPoint)) return false;
    m_lengthPressX = c.x();
    return true;
}

// Without a press on the marker this just sets the hover cursor and returns false, so the caller
// can go on with the move; with one, the move is taken even when nothing changes.
bool TimelineCanvasView::moveProjectEnd(const QPointF& c) {
    if (!m_lengthPressX) {
        const QPointF viewportPoint(c.x() - horizontalScrollBar()->value(),
                                    c.y() - verticalScrollBar()->value());
        if (!m_pointer.isPressed() && projectEndHandleRect().contains(viewportPoint))
            viewport()->setCursor(edgeZoneShowsResizeCursor(m_state.interactionMode)
                                      ? Qt::SizeHorCursor
                                      : Qt::CrossCursor);
        return false;
    }
    // Both values are canvas points, so scrolling during the drag counts as movement too.
    const double translation = c.x() - *m_lengthPressX;
    // The one-point threshold holds back the start alone. Once dragging, smaller translations go
    // through, so the end can be brought back to where it was.
    if (!m_projectLength.isDragging() && std::abs(translation) < 1) return true;
    if (m_projectLength.update(translation, m_pane.contentWidth)) {
        // Both flags also hold off zoomWithWheel, which would otherwise change the scale under a
        // running drag.
        m_interaction.isProjectLengthDragging = true;
        m_interaction.isTimelineItemDragging = true;
        updateScrollBars();
        placeChildren();
        viewport()->update();
    }
    return true;
}

// Ends the drag if the threshold was passed; a press without travel has nothing to end. The flags
// are cleared either way, and false means the release belongs to someone else.
bool TimelineCanvasView::releaseProjectEnd() {
    if (!m_lengthPressX) return false;
    m_lengthPressX.reset();
    if (m_projectLength.isDragging()) m_projectLength.end();
    m_interaction.isProjectLengthDragging = false;
    m_interaction.isTimelineItemDragging = false;
    updateScrollBars();
    placeChildren();
    viewport()->update();
    return true;
}

void TimelineCanvasView::placeProjectLengthControls() {
    // The buttons don't exist until setUpDrags has run.
    if (!m_applyLength) return;
    const bool pending = m_projectLength.isPending();
    m_applyLength->setVisible(pending);
    m_cancelLength->setVisible(pending);
    if (!pending) return;
    const double endX =
        m_pane.canvasX(m_projectLength.displayedProjectDuration()) - horizontalScrollBar()->value();
    const double left = projectEndConfirmationOffset(endX);
    const QString label =
        QString::fromStdString(projectLengthLabelText(m_projectLength.displayedProjectDuration()));
    // Size, weight and the 12 points of padding must match the label in paintProjectEndFlag, or
    // the buttons drift away from the capsule or overlap it.
    QFont font = this->font();
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    const double labelWidth = QFontMetricsF(font).horizontalAdvance(label) + 12;
    // The confirmation is right-aligned in its 116 pt frame: buttons, then the label.
    const double labelLeft = left + confirmationWidth - labelWidth;
    // From right to left: label, 5 points, cancel, 5 points, apply. With left at 400 and a label
    // 60 wide, the label starts at 456, cancel at 433 and apply at 410.
    m_cancelLength->move(int(std::round(labelLeft - 5 - 18)), 0);
    m_applyLength->move(int(std::round(labelLeft - 5 - 18 - 5 - 18)), 0);
    m_applyLength->raise();
    m_cancelLength->raise();
}

// Draws the dragged clips at their preview times, in canvas points. It walks the project's clips
// rather than the previews, so overlapping previews are painted in project order.
void TimelineCanvasView::paintClipDragPreviews(QPainter& p, const KelvarPalette& palette) {
    if (!m_clipDrag.isActive()) return;
    const TimelineProject& project = m_store.project();
    const auto& previews = m_clipDrag.previews();
    std::size_t found = 0;
    // Only what the viewport shows: a dragged group may reach far beyond it.
    const double visibleLeft = horizontalScrollBar()->value();
    const double visibleRight = visibleLeft + viewport()->width();
    const QRectF shown(visibleLeft, verticalScrollBar()->value(), viewport()->width(),
                       viewport()->height());
    p.save();
    for (const TimelineTrackClip& clip : project.trackClips) {
        // All previews are accounted for, so the rest of a long project needn't be walked.
        if (found == previews.size()) break;
        const auto preview = previews.find(clip.id);
        if (preview == previews.end()) continue;
        // Counted before the row and visibility tests: clips skipped below must count too, or the
        // early stop wouldn't be reached.
        ++found;
        const TimelinePaneRow* row = rowOfTrack(clip.trackID);
        if (!row) continue;
        const double left = m_pane.canvasX(preview->second.start);
        const double right = m_pane.canvasX(preview->second.end);
        if (right < visibleLeft || left > visibleRight) continue;
        paintClipItem(p, palette, *row, clip, left, right, true, shown);
    }
    p.restore();
}

// Works in canvas points, without subtracting the scroll offsets, unlike paintProjectEndFlag,
// which works in viewport points.
void TimelineCanvasView::paintProjectEnd(QPainter& p, const KelvarPalette& palette,
                                         const QRectF& exposed) {
    const double endX = m_pane.canvasX(m_projectLength.displayedProjectDuration());
    const double laneEnd = DragMetrics::laneLabelWidth + m_pane.contentWidth;
    const double top = TimelinePaneLayout::rulerBand;
    const double height = m_pane.lanesHeight;
    // Zero when the displayed end lies at or beyond the lanes' end, as while the project is being
    // lengthened; the shade and hatch are then left out.
    const double remaining = std::max(0.0, laneEnd - endX);
    if (remaining > 1) {
        const QRectF region(endX, top, remaining, height);
        p.save();
        p.setClipRect(region);
        kelvarFillInRowBands(p, region, QColor(0, 0, 0, int(0.22 * 255)));
        p.setPen(QPen(kelvarColorAtOpacity(palette.focusRing, 0.22), 1));
        // Only the stripes that reach the painted part: an hour's hatch is long at full zoom,
        // and while playing only the playhead's strips are painted.
        const double from = std::max(region.left(), exposed.left() - height - 24);
        const double to = std::min(region.right(), exposed.right() + 24);
        if (to > from) {
            // Snapped to whole 12-point steps from the region's left edge, so a partial repaint
            // starts on the same grid as a full one and its stripes meet those already there. A
            // start 100 points in becomes 96.
            const double offset = std::floor((from - region.left()) / 12) * 12;
            for (const TimelineHatchSegment& s : projectLengthHatch(
                     region.left() + offset, top, to - (region.left() + offset), height))
                p.drawLine(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2));
        }
        p.restore();
    }
    const bool active = m_projectLength.isDragging() || m_projectLength.hasPreview();
    // Covers the full content height, ruler included, unlike the shade, which begins below the
    // ruler band.
    kelvarFillInRowBands(p, QRectF(endX, 0, 1, m_pane.contentHeight),
                         kelvarColorAtOpacity(palette.focusRing, active ? 0.7 : 0.42));
    // The grab strip on the ruler.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kelvarColorAtOpacity(palette.focusRing, active ? 0.55 : 0.3));
    // The line is 1 point wide from endX, so a bar from endX - 2 to endX + 3 is centred on it.
    p.drawRoundedRect(QRectF(endX - 2, 4, 5, endHandleHeight - 10), 2.5, 2.5);
    p.restore();
}

void TimelineCanvasView::paintProjectEndFlag(QPainter& p, const KelvarPalette& palette,
                                             const QRect& exposed) {
    const double duration = m_projectLength.displayedProjectDuration();
    const double x = m_pane.canvasX(duration) - horizontalScrollBar()->value();
    const double width = viewport()->width();
    const QRectF flag = projectEndFlagRect();
    // Its symbol is drawn from its artwork each time: a repaint of the playhead's strip away
    // from the flag leaves it out.
    const bool labelled = m_projectLength.isDragging() || m_projectLength.hasPreview();
    // A labelled flag is drawn whatever is exposed, because its capsule lies outside the flag's
    // rectangle. The extra point on each side takes in the outline's soft edge.
    if (!labelled && !flag.adjusted(-1, -1, 1, 1).intersects(QRectF(exposed))) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kelvarColorAtOpacity(palette.surfacePrimary, 0.92));
    p.setPen(QPen(kelvarColorAtOpacity(palette.focusRing, 0.5), 0.8));
    p.drawRoundedRect(flag.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    paintKelvarSymbol(p, flag.adjusted(5, 4, -5, -4), QStringLiteral("flag.fill"),
                      palette.focusRing);
    if (labelled) {
        const QString label = QString::fromStdString(projectLengthLabelText(duration));
        QFont font = p.font();
        font.setPixelSize(10);
        font.setWeight(QFont::Medium);
        p.setFont(font);
        const double labelWidth = QFontMetricsF(font).horizontalAdvance(label) + 12;
        // The same sum as in placeProjectLengthControls: the capsule's right edge sits 116 points
        // from the frame's left, and the buttons stand to its left.
        const double left = projectEndConfirmationOffset(x) + confirmationWidth - labelWidth;
        const QRectF capsule(left, 1, labelWidth, 16);
        p.setBrush(kelvarColorAtOpacity(palette.surfacePrimary, 0.94));
        p.setPen(QPen(kelvarColorAtOpacity(palette.separator, 0.5), 0.8));
        p.drawRoundedRect(capsule, 8, 8);
        p.setPen(palette.textPrimary);
        p.drawText(capsule, Qt::AlignCenter, label);
    }
    p.restore();
}

// Returns whether the event was used for zooming. The wheel's travel is summed over a run and
// applied to the scale the run began with, so rounding doesn't build up from step to step.
bool TimelineCanvasView::zoomWithWheel(QWheelEvent* event) {
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        // A wheel step without Ctrl closes the running pinch at once instead of waiting for the
        // rest timer.
        if (m_magnify.isMagnifying()) endWheelZoom();
        return false;
    }
    event->accept();
    // Taken but ignored: returning true keeps the wheel from scrolling in the middle of a drag.
    if (m_interaction.isTimelineItemDragging || m_interaction.isProjectLengthDragging) return true;
    // Falls back to the horizontal delta when there is no vertical one, as when a modifier turns
    // the wheel sideways.
    const double degrees =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // The scale at the pinch's start if one is running, otherwise the store's present scale.
    const double seed = m_magnify.seed().value_or(m_store.timelineScale());
    m_wheelZoomDegrees += degrees;
    // Zooming out stops where the whole timeline fits the pane.
    const double fit = std::min(seed, 1.0);
    // The sum itself is cut, not just the resulting scale, so the first notch back in takes effect
    // at once. From a seed of 4 it stops at log2(1/4) * 960 = -1920; a seed already below 1 can't
    // go lower at all.
    if (seed * std::exp2(m_wheelZoomDegrees / wheelDegreesPerDoubling) < fit)
        m_wheelZoomDegrees = std::log2(fit / seed) * wheelDegreesPerDoubling;
    m_interaction.isTimelineMagnifying = true;
    // About the pointer: the time under it stays under it.
    const double x = event->position().x();
    // Pairs the time under the pointer with its viewport x. It is set for the length of the
    // changed() call and cleared right after, so later scale changes from elsewhere aren't held to
    // an old pointer position.
    m_wheelZoomAnchor =
        WheelZoomAnchor{m_pane.timeAtCanvasX(x + horizontalScrollBar()->value()), x};
    // The factor for the whole run: one notch gives 2^(120/960), about 1.09, and eight give 2.
    m_magnify.changed(std::exp2(m_wheelZoomDegrees / wheelDegreesPerDoubling));
    m_wheelZoomAnchor.reset();
    m_wheelZoomEnd->start();
    return true;
}

// Reached from the rest timer or from a wheel step without Ctrl. Clearing the sum matters because
// the next run takes a new seed, and old travel would make it jump.
void TimelineCanvasView::endWheelZoom() {
    m_wheelZoomEnd->stop();
    m_wheelZoomDegrees = 0;
    m_magnify.ended();
    m_interaction.isTimelineMagnifying = false;
}

// Turns a touchpad's changes into one running factor for m_magnify; events of other kinds return
// false, left to the caller.
bool TimelineCanvasView::zoomWithGesture(QEvent* event) {
    if (event->type() != QEvent::NativeGesture) return false;
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            // 1 is the neutral factor; starting from an earlier gesture's product would make the
            // scale jump.
            m_gestureMagnification = 1;
            return true;
        case Qt::ZoomNativeGesture:
            // Each event carries the change since the last one.
            m_gestureMagnification *= 1 + gesture->value();
            m_interaction.isTimelineMagnifying = true;
            // Receives the product so far, as the wheel does: two changes of 0.1 give 1.21. No
            // wheel anchor is set on this path.
            m_magnify.changed(m_gestureMagnification);
            return true;
        case Qt::EndNativeGesture:
            m_gestureMagnification = 1;
            m_magnify.ended();
            // Cleared after ended(), in the same order as endWheelZoom.
            m_interaction.isTimelineMagnifying = false;
            return true;
        default:
            return false;
    }
}

}  // namespace vexelo
