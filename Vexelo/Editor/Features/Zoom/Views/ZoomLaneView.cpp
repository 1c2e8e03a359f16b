/*
 * Paints the timeline's zoom lane and turns mouse events into calls on a ZoomLane, which does the
 * hit testing, the layout and the edits. Painting goes through m_picture, which calls back into
 * paintLane, so a change has to invalidate that picture as well as schedule an update. A left
 * press stores what it hit in m_press; later moves and the release act on that stored hit, not on
 * what lies under the pointer by then. The lane is asked in terms of m_laneWidth, which
 * setLaneScale keeps current.
 */
#include "Vexelo/Editor/Features/Zoom/Views/ZoomLaneView.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/LaneLEDStripLook.h"
#include "Vexelo/Editor/Timeline/Views/TimelineNativeContextMenu.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarContrast.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr double itemCornerRadius = 2;
// A press moves this far (in points) before it becomes a drag.
constexpr double dragMinimumDistance = 1;
const char* const diamondTooltip = "Drag to move keyframe; click to edit its focus point";

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QFont laneFont(double pointSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

// Hints, gaps and capsules share one vertical band, and only x and width differ. The single
// gradient brush in paintSegmentRuns relies on this.
QRectF itemRect(double x, double width) {
    return {x, zoomLaneItemTop, width, zoomLaneItemHeight};
}

// The on and off lengths are in the painter's units whatever the pen's width: 4 on and 4 off at
// width 0.8 reach Qt as 5 and 5. The width is a divisor, so it must not be zero. Flat caps keep
// the dashes at that length; round or square caps would grow into the spaces between.
void strokeDashed(QPainter& painter, const QPainterPath& path, const QColor& color, double width,
                  double on, double off) {
    QPen pen(color, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Qt counts dashes in pen widths.
    pen.setDashPattern({on / width, off / width});
    painter.strokePath(path, pen);
}

void paintHint(QPainter& painter, const ZoomLaneHint& hint, const KelvarPalette& palette) {
    const QRectF rect = itemRect(hint.x, hint.width);
    QPainterPath path;
    path.addRect(rect);
    painter.fillPath(path, withOpacity(palette.controlActiveSoft, 0.55));
    strokeDashed(painter, path, palette.controlActive, 1, 4, 3);
    // The plus sign.
    painter.setPen(QPen(palette.focusRing, 2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = rect.center();
    painter.drawLine(c - QPointF(4, 0), c + QPointF(4, 0));
    painter.drawLine(c - QPointF(0, 4), c + QPointF(0, 4));
}

void paintGap(QPainter& painter, const ZoomLaneGapItem& gap, const KelvarPalette& palette) {
    const QRectF rect = itemRect(gap.x, gap.width);
    const QPainterPath path = kelvarContinuousRoundedRect(rect, itemCornerRadius);
    painter.fillPath(path, withOpacity(palette.controlActiveSoft, gap.selected ? 0.28 : 0.12));
    if (gap.selected)
        strokeDashed(painter, path, withOpacity(palette.focusRing, 0.9), 1.2, 4, 4);
    else
        strokeDashed(painter, path, withOpacity(palette.separator, 0.28), 0.8, 4, 4);
    // The fill and the dashed outline are already down here, so a gap without an icon still shows
    // as a gap.
    if (!gap.showsIcon) return;
    // A double-headed arrow.
    const QColor color = withOpacity(gap.selected ? palette.focusRing : palette.iconSecondary, 0.8);
    painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = rect.center();
    painter.drawLine(c - QPointF(5, 0), c + QPointF(5, 0));
    painter.drawPolyline(
        QPolygonF{c + QPointF(-2.5, -2.5), c - QPointF(5, 0), c + QPointF(-2.5, 2.5)});
    painter.drawPolyline(
        QPolygonF{c + QPointF(2.5, -2.5), c + QPointF(5, 0), c + QPointF(2.5, 2.5)});
}

void paintDiamond(QPainter& painter, const ZoomLaneDiamond& diamond, const KelvarPalette& palette) {
    const QPointF c(diamond.x, zoomLaneItemTop + zoomLaneItemHeight / 2);
    constexpr double r = 4.5;
    QPolygonF shape{c + QPointF(0, -r), c + QPointF(r, 0), c + QPointF(0, r), c + QPointF(-r, 0)};
    painter.setPen(Qt::NoPen);
    // The shadow is a filled diamond half a unit lower, painted first. An unselected diamond gets
    // only an outline on top, so the shadow also darkens its inside; a selected one covers it with
    // a solid fill.
    painter.setBrush(withOpacity(palette.shadowColor, 0.7));
    painter.drawPolygon(shape.translated(0, 0.5));
    if (diamond.selected) {
        painter.setBrush(palette.focusRing);
        painter.drawPolygon(shape);
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette.clipLabelText, 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPolygon(shape);
    }
}

void paintLabel(QPainter& painter, const ZoomLaneSegmentItem& item, const KelvarPalette& palette) {
    const QRectF rect = itemRect(item.x, item.width);
    const QFont font = laneFont(9, QFont::DemiBold);
    const QString text = QString::fromStdString(item.label);
    const QFontMetricsF metrics(font);
    constexpr double glyph = 8;
    constexpr double spacing = 5;
    // Centred in the widest stretch between the diamonds, elided to it; left out when even a
    // few letters would not fit there.
    const ZoomLaneLabelSpan span = zoomLaneLabelSpan(item);
    // What is left for the text after the glass and its spacing: a span of 60 leaves 60 - 8 - 5 =
    // 47.
    const double room = span.right - span.left - glyph - spacing;
    if (room < metrics.horizontalAdvance(QStringLiteral("2x\u2026"))) return;
    const double textWidth = std::min(metrics.horizontalAdvance(text), room);
    // Glass, spacing and text are centred as one group. In a span from 0 to 60 with text 30 wide
    // the group is 43 wide, so it starts at 30 - 21.5 = 8.5 and the text at 21.5.
    const double left = (span.left + span.right) / 2 - (glyph + spacing + textWidth) / 2;
    const QColor color = zoomCapsuleLabelColor(palette, item.selected);
    // A light label keeps its drop shadow; a dark one would only smear with it.
    const QColor shadow =
        kelvarContrastRatio(color, Qt::black) > kelvarContrastRatio(color, Qt::white)
            ? withOpacity(palette.shadowColor, 0.55)
            : QColor(Qt::transparent);
    // Two passes draw the same label: first the shadow half a unit lower, then the label itself
    // over it. With a transparent shadow the first pass leaves nothing visible.
    for (const auto& [offset, pen] :
         {std::pair{QPointF(0, 0.5), shadow}, std::pair{QPointF(), color}}) {
        // Saved and restored in each pass, so that the shadow's offset does not carry over into
        // the label's pass.
        painter.save();
        painter.translate(offset);
        // The magnifying glass: a ring and its handle.
        painter.setPen(QPen(pen, 1.3));
        painter.setBrush(Qt::NoBrush);
        const QPointF ring(left + 3.2, rect.center().y() - 0.8);
        painter.drawEllipse(ring, 2.6, 2.6);
        // The handle starts 1.9 right and down of the ring's centre, about 2.7 along the diagonal
        // and so just on the ring of radius 2.6. It ends at left + 7, inside the 8 units reserved
        // for the glass.
        painter.drawLine(ring + QPointF(1.9, 1.9), ring + QPointF(3.8, 3.8));
        painter.setFont(font);
        painter.drawText(QRectF(left + glyph + spacing, rect.top(), textWidth, rect.height()),
                         Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(text, Qt::ElideRight, textWidth));
        painter.restore();
    }
}

// Used by paintSegment and by zoomCapsuleBodyColors, so the label's colour is chosen against the
// body as painted. paintSegmentRuns writes the unselected 0.44 out itself; change both together,
// or capsules would change shade when they turn into plain bars.
double capsuleOpacity(bool selected) {
    return selected ? 1 : 0.44;
}

// Capsules narrower than this many pixels of their own length are drawn as plain bars.
constexpr double plainItemWidth = 6;

// Painted from the bottom up: body, thin outline, LED strip with its halo, then the label, which
// has to come last to stay readable.
void paintSegment(QPainter& painter, const ZoomLaneSegmentItem& item,
                  const KelvarPalette& palette) {
    const QRectF rect = itemRect(item.x, item.width);
    const KelvarLaneTokens& tokens = palette.laneTokensByRole[KelvarLaneRole::zoom];
    const double alpha = capsuleOpacity(item.selected);
    const QPainterPath path = kelvarContinuousRoundedRect(rect, itemCornerRadius);
    painter.fillPath(path, kelvarTopToBottom(rect, {withOpacity(tokens.bodyTop, alpha),
                                                    withOpacity(tokens.bodyBottom, alpha)}));
    painter.strokePath(path, QPen(withOpacity(palette.textPrimary, 0.1), 1));
    // The LED strip along the top.
    const LaneLEDStripLook look = laneLEDStripLook(item.selected, false,
                                                   {.thickness = 2,
                                                    .topInset = 2,
                                                    .horizontalInset = 3,
                                                    .bloomHeight = 4,
                                                    .idleGlowRadius = 1.3,
                                                    .selectedGlowRadius = 2.2,
                                                    .horizontalGlowOutset = 4});
    // The insets of 3 and 2 and the height of 2 repeat the values given to laneLEDStripLook above,
    // so keep them equal. The width stops at zero: a capsule 4 wide gives 0, not -2.
    const QRectF bar(rect.left() + 3, rect.top() + 2, std::max(0.0, rect.width() - 6), 2);
    // The halo reaches one unit beyond the bar on each side, and two below it when the look has a
    // bloom.
    if (look.haloOpacity > 0)
        painter.fillPath(
            kelvarContinuousRoundedRect(bar.adjusted(-1, -1, 1, look.bloomOpacity > 0 ? 2 : 1), 2),
            withOpacity(tokens.led, look.haloOpacity));
    painter.fillPath(kelvarContinuousRoundedRect(bar, 1), withOpacity(tokens.led, look.barOpacity));
    if (!item.label.empty()) paintLabel(painter, item, palette);
}

// The unselected body and the LED bar of a plain capsule, over whole runs of columns.
void paintSegmentRuns(QPainter& painter, const LanePixelRuns& runs, const KelvarPalette& palette) {
    if (runs.empty()) return;
    const KelvarLaneTokens& tokens = palette.laneTokensByRole[KelvarLaneRole::zoom];
    // The gradient is set in the lane's coordinates, not in those of a run, so one brush serves
    // the whole loop.
    QLinearGradient body(0, zoomLaneItemTop, 0, zoomLaneItemTop + zoomLaneItemHeight);
    body.setColorAt(0, withOpacity(tokens.bodyTop, 0.44));
    body.setColorAt(1, withOpacity(tokens.bodyBottom, 0.44));
    const QBrush bodyBrush(body);
    const QColor bar = withOpacity(tokens.led, laneLEDStripLook(false, false, {}).barOpacity);
    painter.save();
    // Runs are filled without antialiasing to give hard column edges; blended edges would show as
    // faint seams between neighbours. The restore below gives the caller its own setting back.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const LanePixelRun& run : runs.runs()) {
        const QRectF rect = itemRect(run.left, run.right - run.left);
        painter.fillRect(rect, bodyBrush);
        painter.fillRect(QRectF(rect.left(), rect.top() + 2, rect.width(), 2), bar);
    }
    painter.restore();
}

}  // namespace

// Returns the top and bottom body colours as they appear over the timeline's canvas. The body is
// translucent, so its raw tokens would mislead a contrast calculation.
std::pair<QColor, QColor> zoomCapsuleBodyColors(const KelvarPalette& palette, bool selected) {
    const KelvarLaneTokens& tokens = palette.laneTokensByRole[KelvarLaneRole::zoom];
    const double alpha = capsuleOpacity(selected);
    return {
        kelvarComposited(withOpacity(tokens.bodyTop, alpha), palette.timelineCanvasBackground),
        kelvarComposited(withOpacity(tokens.bodyBottom, alpha), palette.timelineCanvasBackground)};
}

QColor zoomCapsuleLabelColor(const KelvarPalette& palette, bool selected) {
    const auto [top, bottom] = zoomCapsuleBodyColors(palette, selected);
    // The label spans the gradient's middle.
    const QColor middle =
        QColor::fromRgbF((top.redF() + bottom.redF()) / 2, (top.greenF() + bottom.greenF()) / 2,
                         (top.blueF() + bottom.blueF()) / 2);
    return kelvarLabelColorOn(middle);
}

ZoomLaneView::ZoomLaneView(ZoomLane& lane, QWidget* parent)
    : QWidget(parent), m_lane(lane), m_playheadWatch(lane.store().project()) {
    setAccessibleName(QStringLiteral("Zoom lane"));
    setMouseTracking(true);
    // The playhead watch is asked only when the project changed. A change it reports as leaving
    // the timeline as it was needs no repaint here.
    m_storeSubscription = lane.store().subscribe([this](const TimelineEditorStoreChanges& changes) {
        if (!changes.contains(TimelineEditorStoreProperty::project)) return;
        if (!m_playheadWatch.leavesTimelineAsItWas(changes, m_lane.store().project()))
            repaintLane();
    });
    // Taken before subscribing, because the callback below compares against it from its first
    // call.
    m_shownState = lane.state();
    // A drag step repaints what moved, not every capsule and gap in view.
    m_laneSubscription = lane.subscribe([this](const ZoomLaneViewState& now) {
        // Compares the state last shown with the lane's present one, so m_shownState may be
        // replaced only afterwards. No value means the whole lane is repainted; an empty list
        // means nothing is.
        const auto spans = m_lane.changedSpans(m_shownState, m_laneWidth);
        m_shownState = now;
        if (!spans) return repaintLane();
        for (const auto& [left, right] : *spans) {
            // Rounded outwards to whole pixels, so partly covered columns are repainted too: 10.4
            // to 20.2 becomes 10 to 21.
            const QRect area = QRectF(left, 0, right - left, height()).toAlignedRect();
            // Both calls are needed: invalidating alone schedules no paint event, and updating
            // alone would show the old picture again.
            m_picture.invalidate(area);
            update(area);
        }
    });
    timelineNativeContextMenu(this, [this](const QPoint& point) { return contextMenuAt(point); });
}

// An override cursor belongs to the whole application, so it would outlast a view destroyed in the
// middle of a drag.
ZoomLaneView::~ZoomLaneView() {
    restoreCursor();
}

void ZoomLaneView::setLaneScale(const TimelineLaneScale& scale) {
    if (scale.width == m_laneWidth &&
        scale.laneContentLeadingInset == m_lane.state().laneContentLeadingInset)
        return;
    // Stored before the lane gets its inset, so that a state change announced from that call would
    // already be measured with the new width.
    m_laneWidth = scale.width;
    m_lane.setLaneContentLeadingInset(scale.laneContentLeadingInset);
    repaintLane();
}

void ZoomLaneView::repaintLane() {
    m_picture.invalidate();
    update();
}

// The kept picture is given up while the lane is hidden.
void ZoomLaneView::hideEvent(QHideEvent* event) {
    m_picture.release();
    QWidget::hideEvent(event);
}

// Returns null where nothing is hit. For any other part it reads hit.item, so it relies on hitTest
// setting an item with the part. A keyframe under the pointer takes precedence over its capsule.
TimelineNativeMenu* ZoomLaneView::contextMenuAt(const QPoint& point) {
    const ZoomLaneHit hit = m_lane.hitTest(point.x(), point.y(), m_laneWidth);
    if (hit.part == ZoomLaneHitPart::none) return nullptr;
    const std::vector<ZoomLaneMenuEntry> entries =
        hit.keyframe ? m_lane.zoomCameraKeyframeContextMenu(hit.item->segment, *hit.keyframe)
                     : m_lane.zoomSegmentContextMenu(hit.item->segment);
    // A std::function, since it has to call itself for nested rows. The submenu's builder captures
    // by reference and so counts on addSubmenu running it before returning.
    const std::function<void(TimelineNativeMenu&, const std::vector<ZoomLaneMenuEntry>&)> fill =
        [&fill](TimelineNativeMenu& menu, const std::vector<ZoomLaneMenuEntry>& rows) {
            for (const ZoomLaneMenuEntry& row : rows) {
                const QString title = QString::fromStdString(row.title);
                if (row.isDivider())
                    menu.addSeparator();
                else if (!row.submenu.empty())
                    menu.addSubmenu(title,
                                    [&](TimelineNativeMenu& sub) { fill(sub, row.submenu); });
                else
                    menu.addAction(new TimelineNativeMenuActionItem(title, true, row.checked,
                                                                    row.perform, &menu));
            }
        };
    auto* menu = new TimelineNativeMenu(this);
    fill(*menu, entries);
    return menu;
}

void ZoomLaneView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    m_picture.paint(*this, painter, event->rect(),
                    [this](QPainter& p, const QRect& exposed) { paintLane(p, exposed); });
}

// Layers go from the bottom up: hint, gap runs, other unselected gaps, selected gaps, plain
// capsules, then the rounded capsules and the diamonds. Only the exposed columns are laid out, so
// a small repaint stays cheap.
void ZoomLaneView::paintLane(QPainter& painter, const QRect& exposed) {
    painter.setRenderHint(QPainter::Antialiasing);
    const KelvarPalette& palette = kelvarTheme(this);
    const ZoomLaneLayout layout = m_lane.layout(m_laneWidth, exposed.left(), exposed.right());
    if (layout.hint) paintHint(painter, *layout.hint, palette);
    // Unselected gaps and capsules narrower than a pixel column are filled as runs of columns;
    // by their own lengths, so that a capsule cut short by the project's end is not a sliver.
    const double column = m_lane.scale(m_laneWidth).timeSpan(1);
    // A column is the time one pixel covers. At 100 pixels a second it is 0.01 s, so an unselected
    // gap of 0.004 s joins a run and one of 0.01 s is drawn by paintGap.
    const auto gapIsRun = [&](const ZoomLaneGapItem& gap) {
        return !gap.selected && gap.gap.end - gap.gap.start < column;
    };
    const auto segmentIsRun = [&](const ZoomLaneSegmentItem& item) {
        return !item.selected && item.displayEnd - item.displayStart < column;
    };
    LanePixelRuns gapRuns;
    for (const ZoomLaneGapItem& gap : layout.gaps)
        if (gapIsRun(gap)) gapRuns.add(gap.x, gap.x + gap.width);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The same tint and opacity paintGap uses for an unselected gap; keep the two equal, or gaps
    // would change shade as zooming turns them into runs.
    const QColor gapFill = withOpacity(palette.controlActiveSoft, 0.12);
    for (const LanePixelRun& run : gapRuns.runs())
        painter.fillRect(itemRect(run.left, run.right - run.left), gapFill);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ZoomLaneGapItem& gap : layout.gaps)
        if (!gap.selected && !gapIsRun(gap)) paintGap(painter, gap, palette);
    // Selected gaps come in a second pass, so that a neighbour's outline does not cover theirs.
    for (const ZoomLaneGapItem& gap : layout.gaps)
        if (gap.selected) paintGap(painter, gap, palette);
    // Capsules only a few pixels wide are plain bars too: thousands show at a middle zoom, and
    // rounded, stroked, antialiased bodies that narrow cost the most and show nothing more.
    const auto segmentIsPlain = [&](const ZoomLaneSegmentItem& item) {
        return !item.selected && !segmentIsRun(item) &&
               item.displayEnd - item.displayStart < plainItemWidth * column;
    };
    // At 0.01 s a column, an unselected capsule of 0.005 s goes into runs, one of 0.03 s into
    // plain, and one of 0.06 s or more is painted in full. The two are kept apart because only
    // runs is recorded in m_paintedRuns.
    LanePixelRuns runs;
    LanePixelRuns plain;
    for (const ZoomLaneSegmentItem& item : layout.segments) {
        if (segmentIsRun(item)) runs.add(item.x, item.x + item.width);
        if (segmentIsPlain(item)) plain.add(item.x, item.x + item.width);
    }
    paintSegmentRuns(painter, runs, palette);
    paintSegmentRuns(painter, plain, palette);
    m_paintedRuns = runs.runs();
    for (const ZoomLaneSegmentItem& item : layout.segments) {
        if (!segmentIsRun(item) && !segmentIsPlain(item)) paintSegment(painter, item, palette);
        // Keyframes stay grabbable however narrow their capsule.
        for (const ZoomLaneDiamond& diamond : item.diamonds)
            paintDiamond(painter, diamond, palette);
    }
}

// Qt stacks override cursors, so this pops one only if this press pushed it. Clearing the flag
// keeps a second call from popping someone else's.
void ZoomLaneView::restoreCursor() {
    if (!m_press || !m_press->closedHand) return;
    QApplication::restoreOverrideCursor();
    m_press->closedHand = false;
}

// Updates the blade's preview, the hover time and the cursor. Returns true only with the blade
// over a capsule; mouseMoveEvent then keeps the event from the timeline beneath.
bool ZoomLaneView::hover(const QPointF& position) {
    const ZoomLaneHit hit = m_lane.hitTest(position.x(), position.y(), m_laneWidth);
    const bool blade = m_lane.editing().state.interactionMode == TimelineInteractionMode::blade;
    // m_bladeSegmentID remembers that a preview is showing, so moving off a capsule clears it once
    // and further moves over empty lane do nothing here.
    if (blade && (hit.item || m_bladeSegmentID)) {
        if (hit.item) {
            m_bladeSegmentID = hit.item->segment.id;
            // The blade's place is measured from the capsule's left edge: a pointer at 130 over a
            // capsule at 100 gives 30.
            m_lane.zoomSegmentBladeHover(hit.item->segment, position.x() - hit.item->x,
                                         hit.item->width);
        } else {
            m_bladeSegmentID.reset();
            m_lane.zoomSegmentBladeHover({}, std::nullopt, 0);
        }
        // The timeline beneath draws the blade's line from the session's state.
        if (parentWidget()) parentWidget()->update();
    }
    m_lane.setHoverX(position.x(), m_laneWidth);
    // The blade is checked before the trim edges, so its crosshair also shows over them.
    if (hit.part == ZoomLaneHitPart::none)
        unsetCursor();
    else if (blade)
        setCursor(Qt::CrossCursor);
    else if (hit.part == ZoomLaneHitPart::trimStart || hit.part == ZoomLaneHitPart::trimEnd)
        setCursor(Qt::SizeHorCursor);
    else
        setCursor(Qt::OpenHandCursor);
    return blade && hit.item;
}

void ZoomLaneView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Nothing is edited yet; the release decides between click and drag. The global position
    // measures the drag, the local one places a click on the empty lane.
    m_press = Press{m_lane.hitTest(event->position().x(), event->position().y(), m_laneWidth),
                    event->globalPosition(), event->position()};
    event->accept();
}

void ZoomLaneView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_press) {
        // The timeline's own hover (the preview's time) goes on beneath, but the blade's preview
        // over a capsule is the capsule's.
        if (!hover(event->position())) event->ignore();
        return;
    }
    // The time under the pointer follows it during a drag too.
    m_lane.setHoverX(event->position().x(), m_laneWidth);
    // The whole distance since the press, not the step since the last move. Global coordinates
    // keep it right even if the view itself moves under the pointer.
    const QPointF delta = event->globalPosition() - m_press->global;
    if (!m_press->dragging && std::hypot(delta.x(), delta.y()) < dragMinimumDistance) return;
    // Once set it stays set for this press, so dragging back to the start does not turn into a
    // click. It is also set for a press on empty lane, which keeps the release from counting as a
    // background click.
    m_press->dragging = true;
    const ZoomLaneHit& hit = m_press->hit;
    if (!hit.item) return;
    const TimelineZoomSegment& segment = hit.item->segment;
    bool closedHand = false;
    switch (hit.part) {
        case ZoomLaneHitPart::keyframe:
            m_lane.zoomCameraKeyframeDragChanged(segment, *hit.keyframe, delta.x(),
                                                 hit.item->width);
            // The hand closes only once the editing state names this keyframe as the active one,
            // not merely because the pointer moved. The body case checks its segment likewise.
            closedHand = m_lane.editing().state.activeZoomCameraKeyframeID == hit.keyframe->id;
            break;
        case ZoomLaneHitPart::body:
            m_lane.zoomSegmentMoveChanged(segment, delta.x(), m_laneWidth);
            closedHand = m_lane.state().activeZoomSegmentID == segment.id;
            break;
        case ZoomLaneHitPart::trimStart:
            m_lane.zoomSegmentTrimChanged(segment, TimelineClipEditMode::trimStart, delta.x(),
                                          m_laneWidth);
            break;
        case ZoomLaneHitPart::trimEnd:
            m_lane.zoomSegmentTrimChanged(segment, TimelineClipEditMode::trimEnd, delta.x(),
                                          m_laneWidth);
            break;
        case ZoomLaneHitPart::none:
            break;
    }
    // Pushed at most once a press, to match the single pop in restoreCursor.
    if (closedHand && !m_press->closedHand) {
        QApplication::setOverrideCursor(Qt::ClosedHandCursor);
        m_press->closedHand = true;
    }
    event->accept();
}

void ZoomLaneView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_press) return QWidget::mouseReleaseEvent(event);
    // Must come before the reset below, since it reads the closed hand flag from m_press.
    restoreCursor();
    // Copied and cleared before the lane is called, so anything those calls trigger in this view
    // already finds the press over.
    const Press press = *m_press;
    m_press.reset();
    // Hover was not followed during the drag, so the cursor and the blade's preview are brought up
    // to date for where the pointer is now.
    hover(event->position());
    const Qt::KeyboardModifiers keys = event->modifiers();
    // Qt's ControlModifier is the Command key on macOS and Ctrl elsewhere.
    const TimelineClickModifiers modifiers{.shift = keys.testFlag(Qt::ShiftModifier),
                                           .command = keys.testFlag(Qt::ControlModifier)};
    const ZoomLaneHit& hit = press.hit;
    event->accept();
    if (m_lane.editing().state.interactionMode == TimelineInteractionMode::blade) {
        // A click of any length cuts where the pointer lets go.
        if (hit.item)
            m_lane.zoomSegmentBladeCut(hit.item->segment, event->position().x() - hit.item->x,
                                       hit.item->width);
        return;
    }
    if (!hit.item) {
        if (!press.dragging)
            m_lane.handleLaneBackgroundClick(m_lane.timeAt(press.local.x(), m_laneWidth), modifiers,
                                             keys.testFlag(Qt::AltModifier));
        return;
    }
    const TimelineZoomSegment& segment = hit.item->segment;
    // A drag ends with the call that matches its earlier Changed calls, while a press that never
    // became a drag is a click. A click on a trim edge counts as a click on the capsule.
    switch (hit.part) {
        case ZoomLaneHitPart::keyframe:
            if (press.dragging)
                m_lane.zoomCameraKeyframeDragEnded(segment, *hit.keyframe);
            else
                m_lane.zoomCameraKeyframeClicked(segment, *hit.keyframe);
            return;
        case ZoomLaneHitPart::body:
            if (press.dragging)
                m_lane.zoomSegmentMoveEnded(segment);
            else
                m_lane.handleZoomSegmentTap(segment, modifiers);
            return;
        case ZoomLaneHitPart::trimStart:
        case ZoomLaneHitPart::trimEnd:
            if (press.dragging)
                m_lane.zoomSegmentTrimEnded(segment, hit.part == ZoomLaneHitPart::trimStart
                                                         ? TimelineClipEditMode::trimStart
                                                         : TimelineClipEditMode::trimEnd);
            else
                m_lane.handleZoomSegmentTap(segment, modifiers);
            return;
        case ZoomLaneHitPart::none:
            return;
    }
}

void ZoomLaneView::leaveEvent(QEvent* event) {
    m_lane.setHoverX(std::nullopt, m_laneWidth);
    // Clears the blade's preview only if this view set it.
    if (m_bladeSegmentID) {
        m_bladeSegmentID.reset();
        m_lane.zoomSegmentBladeHover({}, std::nullopt, 0);
    }
    QWidget::leaveEvent(event);
}

// The tip shows only over a diamond; elsewhere any tip still up is hidden. Returning true keeps
// QWidget's own tooltip handling out of it.
bool ZoomLaneView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const ZoomLaneHit hit = m_lane.hitTest(help->pos().x(), help->pos().y(), m_laneWidth);
        if (hit.part == ZoomLaneHitPart::keyframe)
            QToolTip::showText(help->globalPos(), QString::fromUtf8(diamondTooltip), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace vexelo
