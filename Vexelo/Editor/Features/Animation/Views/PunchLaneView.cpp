/*
 * Draws the lane's punch segments, gap marks and ghost, and turns pointer input into calls on the
 * lane model. Segments become rectangles through rectOf and pointer positions become times through
 * timeAt, both using the lane's scale at the current width, so what is drawn and what is hit
 * agree. A press keeps the segment under it in m_pressed, moves feed the gesture, and the release
 * clears it; a left press on empty lane arms a background click instead. Drag previews and hover
 * time live in the model, whose notifications invalidate the picture and refresh the items.
 */
#include "Vexelo/Editor/Features/Animation/Views/PunchLaneView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Features/Animation/PunchLane.h"
#include "Vexelo/Editor/Features/Animation/PunchSegmentRows.h"
#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/LaneLEDStripLook.h"
#include "Vexelo/Editor/Timeline/LanePixelRuns.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

using M = TimelineEditorMetrics;

constexpr double itemHeight = M::secondaryRowHeight - M::clipInset;
constexpr double itemTop = M::clipInset / 2;
constexpr double cornerRadius = 2;
// A floor on the drawn width only; stored times are untouched. Hit tests share it through rectOf,
// so a tiny segment can be grabbed anywhere on its bar.
constexpr double minimumItemWidth = 14;
// Segments narrower than this on screen are drawn as plain bars: thousands of them show at once
// at a middle zoom, where rounded, stroked and antialiased bodies cost the most and show nothing
// more.
constexpr double plainItemWidth = 6;
// Compared with a strict greater-than, so a segment exactly 86 points wide still shows no badge.
constexpr double badgeMinimumWidth = 86;
constexpr double minimumGapWidth = 8;
constexpr double gapGlyphMinimumWidth = 46;
constexpr double minimumGhostWidth = 24;

// The 18-point items of a 20-point lane take the small strip.
constexpr LaneLEDStripMetrics stripMetrics{2, 2, 3, 4, 1.3, 2.2, 4};

const KelvarLaneTokens& punchTokens(const KelvarPalette& palette) {
    const KelvarLaneTokens& zoom = palette.laneTokensByRole[KelvarLaneRole::zoom];
    // An invalid bodyTop marks a theme without tokens for the zoom role; the fallback role's
    // tokens are then used as a whole, so colours of the two never mix.
    return zoom.bodyTop.isValid() ? zoom : palette.laneTokensByRole[KelvarLaneRole::fallback];
}

QFont laneFont(double pointSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

// A left-right arrow, the mark of a gap wide enough for it.
void drawGapArrow(QPainter& p, const QRectF& mark, const QColor& color) {
    const QPointF c = mark.center();
    p.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
    // Each side draws both strokes of one arrowhead, from the tip back towards the centre. With
    // the centre at x 50, the tips are at 45 and 55 and the strokes end at 47.5 and 52.5.
    for (const double side : {-1.0, 1.0}) {
        p.drawLine(QPointF(c.x() + side * 5, c.y()), QPointF(c.x() + side * 2.5, c.y() - 2.5));
        p.drawLine(QPointF(c.x() + side * 5, c.y()), QPointF(c.x() + side * 2.5, c.y() + 2.5));
    }
}

// A see-through cube, the mark of the 3D punch.
void drawCube(QPainter& p, const QPointF& c, double size, const QColor& color, double width) {
    // Two squares, offset by a quarter of the size, are joined at their four matching corners. For
    // size 8, h is 4 and d is 2: both squares are 6 wide, and together they fill exactly the 8 by
    // 8 box around c.
    const double h = size / 2;
    const double d = size / 4;
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(c.x() - h, c.y() - h + d, size - d, size - d));
    p.drawRect(QRectF(c.x() - h + d, c.y() - h, size - d, size - d));
    p.drawLine(QPointF(c.x() - h, c.y() - h + d), QPointF(c.x() - h + d, c.y() - h));
    p.drawLine(QPointF(c.x() + h - d, c.y() - h + d), QPointF(c.x() + h, c.y() - h));
    p.drawLine(QPointF(c.x() - h, c.y() + h), QPointF(c.x() - h + d, c.y() + h - d));
    p.drawLine(QPointF(c.x() + h - d, c.y() + h), QPointF(c.x() + h, c.y() + h - d));
}

// Cube, style, dot and length, centred, with a soft shadow below.
void paintBadge(QPainter& p, const KelvarPalette& palette, const QRectF& bounds,
                const QString& badge) {
    const QFont font = laneFont(9, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    constexpr double cube = 8;
    constexpr double spacing = 5;
    // The text gives up 28 points of the width, 20 for margins and spacing and 8 for the cube. In
    // a segment 100 points wide it is elided at 72, so the row takes at most 85. The max keeps the
    // limit from going negative in narrow bounds.
    const QString text =
        metrics.elidedText(badge, Qt::ElideRight, std::max(0.0, bounds.width() - 20 - cube));
    const double rowWidth = cube + spacing + metrics.horizontalAdvance(text);
    const double left = bounds.center().x() - rowWidth / 2;
    p.setFont(font);
    // The shadow pass goes first, half a point lower, so that the label covers it.
    for (const bool shadow : {true, false}) {
        const QColor color = shadow ? kelvarColorAtOpacity(palette.shadowColor, 0.55)
                                    : kelvarColorAtOpacity(palette.clipLabelText, 0.95);
        const double dy = shadow ? 0.5 : 0;
        drawCube(p, QPointF(left + cube / 2, bounds.center().y() + dy), cube, color, 1);
        p.setPen(color);
        // The rectangle is as wide as the whole row, 13 points more than the text, so rounding in
        // the measured width cannot cut off the last letter.
        p.drawText(QRectF(left + cube + spacing, bounds.top() + dy, rowWidth, bounds.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

}  // namespace

PunchLaneView::PunchLaneView(PunchLane& lane, double laneWidth, QWidget* parent)
    : SegmentLaneView(lane.segments(), laneWidth, parent), m_lane(lane) {
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("3D punch lane"));
    // The lane's own state (hover, drags) changes what it draws.
    m_laneSubscription = lane.subscribe([this] {
        // The picture has to be dropped before the items refresh, or a repaint could show the lane
        // as it was before the change.
        m_picture.invalidate();
        refreshItems();
    });
    buildFirst();
}

PunchLaneView::~PunchLaneView() = default;

double PunchLaneView::laneHeight() const {
    return M::secondaryRowHeight;
}

double PunchLaneView::timeAt(double x) const {
    // Maps x linearly between the pixel positions of time 0 and of the full duration. With those
    // at 0 and 1000 and a duration of 50, x 200 gives 10. Positions outside are clamped to the
    // lane's ends.
    const TimelineLaneScale scale = lane().scale(laneWidth());
    const double x0 = scale.timelineX(0);
    const double x1 = scale.timelineX(scale.duration);
    // Catches an empty project or a lane without width, where the division below would be by zero;
    // written negated so that NaN is caught too.
    if (!(x1 > x0)) return 0;
    return std::clamp((x - x0) / (x1 - x0), 0.0, 1.0) * scale.duration;
}

QRectF PunchLaneView::rectOf(const TimelineSampleTimeRange& shown) const {
    const TimelineLaneScale scale = lane().scale(laneWidth());
    const double x0 = scale.timelineX(shown.lowerBound);
    // A segment 5 points long on screen is widened to 14 by extending its right side, so it may
    // cover the start of the next one. The left edge stays at the true start.
    return {x0, itemTop, std::max(minimumItemWidth, scale.timelineX(shown.upperBound) - x0),
            itemHeight};
}

QRectF PunchLaneView::segmentRect(const Uuid& id) const {
    for (const SegmentLaneSpan& span : m_lane.index().spans())
        if (span.id == id) return rectOf(lane().displayedRange(punch3DLaneKind(), span));
    // An id that is not in the index gives an empty rectangle.
    return {};
}

std::optional<SegmentLaneSpan> PunchLaneView::segmentAt(double x) const {
    const SegmentLane& segments = lane();
    const SegmentLaneKind& kind = punch3DLaneKind();
    std::optional<SegmentLaneSpan> found;
    // Dragged segments show at their previews and are drawn last, on top; a seed holds the
    // range the segment had when its drag began.
    const SegmentLaneDrag& drag = segments.state().drag;
    // The segment is hit at its preview but returned with its seed range, so callers get the range
    // that deltas are counted from. A preview without a seed is passed over.
    for (const auto& [id, preview] : drag.previews) {
        const QRectF r = rectOf(preview);
        if (const auto seed = drag.seeds.find(id);
            seed != drag.seeds.end() && x >= r.left() && x < r.right())
            return SegmentLaneSpan{id, seed->second.start, seed->second.end};
    }
    // A segment reaches at most its 14-point minimum past its end.
    const double reach = timeAt(x) - timeAt(x - minimumItemWidth);
    // The search starts earlier by the time that 14 points cover, because a short segment is drawn
    // past its stored end. At 10 points per second that is 1.4 seconds. The exact test is then
    // made on the rectangle.
    m_lane.index().forEachOverlapping(timeAt(x) - reach, timeAt(x), [&](const SegmentLaneSpan& s) {
        // A segment shown away from its stored range is being dragged; hitting it at its old place
        // would pick something no longer drawn there.
        if (segments.displayedRange(kind, s) != TimelineSampleTimeRange{s.start, s.end}) return;
        const QRectF r = rectOf({s.start, s.end});
        // The right edge is exclusive, so of two touching segments only the later one is hit at
        // the shared point. Where widened bars overlap, the last one visited wins, which matches
        // the drawing order.
        if (x >= r.left() && x < r.right()) found = s;
    });
    return found;
}

QString PunchLaneView::badgeFor(const SegmentLaneSpan& span, const TimelineSampleTimeRange& shown,
                                double width) const {
    // Tested before the walk over the project's segments, so narrow segments cost no search while
    // painting.
    if (width <= badgeMinimumWidth) return {};
    for (const TimelinePunch3DSegment& segment : m_lane.store().project().punch3DSegments)
        if (segment.id == span.id)
            return QString::fromStdString(std::string(punch3DStyleTitle(segment.style)) +
                                          " \u00b7 " + punchLaneBadgeLength(shown));
    return {};
}

QString PunchLaneView::badgeText(const Uuid& id) const {
    for (const SegmentLaneSpan& span : m_lane.index().spans()) {
        if (span.id != id) continue;
        const TimelineSampleTimeRange shown = lane().displayedRange(punch3DLaneKind(), span);
        return badgeFor(span, shown, rectOf(shown).width());
    }
    return {};
}

QMenu* PunchLaneView::makeContextMenu(const Uuid& id, QWidget* parent) {
    // Stays an empty range at zero if the id is not in the index.
    TimelineSampleTimeRange shown{};
    for (const SegmentLaneSpan& span : m_lane.index().spans())
        if (span.id == id) shown = lane().displayedRange(punch3DLaneKind(), span);
    // The action works on the id and the range as they were when the menu was built, since both
    // are copied. The lane is held by reference and must outlive the menu.
    return makeSegmentLaneMenu(
        lane().menuRows(punch3DLaneKind(), id),
        [&segments = lane(), id, shown](int action) {
            segments.performMenuAction(punch3DLaneKind(), action, id, shown);
        },
        parent);
}

void PunchLaneView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Painting goes through the picture, which gets paintLane as the callback that draws an
    // exposed part. A change to what the lane shows therefore needs an invalidate, not just an
    // update.
    m_picture.paint(*this, painter, event->rect(),
                    [this](QPainter& p, const QRect& exposed) { paintLane(p, exposed); });
}

void PunchLaneView::hideEvent(QHideEvent* event) {
    m_picture.release();
    SegmentLaneView::hideEvent(event);
}

void PunchLaneView::paintLane(QPainter& p, const QRect& exposed) {
    const KelvarPalette& palette = kelvarTheme(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TimelineLaneScale scale = lane().scale(laneWidth());
    // Widened by the smallest gap mark on both sides, so that a gap ending just left of the
    // exposed part still has its 8-point mark drawn into it.
    const double exposedLeft = exposed.left() - minimumGapWidth;
    const double exposedRight = exposed.right() + minimumGapWidth;

    // Gap marks over the part painted, a selected one over its neighbours; hundreds show at
    // once zoomed out, so they are drawn without antialiasing.
    p.setRenderHint(QPainter::Antialiasing, false);
    const TimelineProject& project = m_lane.store().project();
    const double exposedStart = timeAt(exposedLeft);
    const double exposedEnd = timeAt(exposedRight);
    const std::vector<TimelineGapSelection> gaps = m_lane.gaps(exposedStart, exposedEnd);
    // Unselected gaps narrower than a pixel column are filled as runs, before the other marks.
    // By their stored lengths: an item cut short by the project's end is not a sliver.
    const double column = scale.timeSpan(1);
    LanePixelRuns gapRuns;
    for (const TimelineGapSelection& gap : gaps) {
        const double x0 = scale.timelineX(gap.start);
        const double x1 = scale.timelineX(gap.end);
        // Compares times, not pixels. At 10 points per second a column is 0.1 seconds, so an
        // unselected gap of 0.05 joins a run, as a bar of 8 points.
        if (gap.end - gap.start < column &&
            !isTimelineItemSelected(project, TimelineSelectionItem::gap(gap)))
            gapRuns.add(x0, x0 + std::max(minimumGapWidth, x1 - x0));
    }
    const QColor gapRunFill = kelvarColorAtOpacity(palette.controlActiveSoft, 0.12);
    for (const LanePixelRun& run : gapRuns.runs())
        p.fillRect(QRectF(run.left, itemTop, run.right - run.left, itemHeight), gapRunFill);
    for (const bool selectedPass : {false, true}) {
        for (const TimelineGapSelection& gap : gaps) {
            const double x0 = scale.timelineX(gap.start);
            const double w = std::max(minimumGapWidth, scale.timelineX(gap.end) - x0);
            const bool selected = isTimelineItemSelected(project, TimelineSelectionItem::gap(gap));
            if (selected != selectedPass) continue;
            // These are already in the runs; drawing them again would lay a second translucent
            // fill over the first and darken it.
            if (!selected && gap.end - gap.start < column) continue;
            const QRectF mark(x0, itemTop, w, itemHeight);
            // Both states end up with dashes and spaces of 4 points: 4 / 1.2 is about 3.33 pen
            // widths when selected, 4 / 0.8 is 5 otherwise.
            QPen dashed(selected ? kelvarColorAtOpacity(palette.focusRing, 0.9)
                                 : kelvarColorAtOpacity(palette.separator, 0.28),
                        selected ? 1.2 : 0.8, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
            // Qt counts dashes in pen widths.
            dashed.setDashPattern({4 / dashed.widthF(), 4 / dashed.widthF()});
            p.setPen(dashed);
            p.setBrush(kelvarColorAtOpacity(palette.controlActiveSoft, selected ? 0.28 : 0.12));
            p.drawRoundedRect(mark.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
            if (w > gapGlyphMinimumWidth)
                drawGapArrow(p, mark,
                             kelvarColorAtOpacity(
                                 selected ? palette.focusRing : palette.iconSecondary, 0.8));
        }
    }

    // The ghost of the segment a click adds.
    if (const std::optional<TimelineSampleTimeRange> ghost = m_lane.ghostRange()) {
        const double x0 = scale.timelineX(ghost->lowerBound);
        const double w = std::max(minimumGhostWidth, scale.timelineX(ghost->upperBound) - x0);
        const QRectF box(x0, itemTop, w, itemHeight);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(box, kelvarColorAtOpacity(palette.controlActiveSoft, 0.45));
        QPen dashed(palette.controlActive, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // The pen is 1 wide here, so these numbers are points as they stand.
        dashed.setDashPattern({4, 3});
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        // Turned on again for the cube, whose slanted edges would look jagged without it.
        p.setRenderHint(QPainter::Antialiasing);
        drawCube(p, box.center(), 10, palette.focusRing, 1.4);
    }

    p.setRenderHint(QPainter::Antialiasing);
    // The segments over the part painted at their stored ranges, then the dragged ones at their
    // previews, on top.
    const SegmentLaneIndex& index = m_lane.index();
    const KelvarLaneTokens& tokens = punchTokens(palette);
    const auto& previews = lane().state().drag.previews;
    const auto paintSegment = [&](const SegmentLaneSpan& span,
                                  const TimelineSampleTimeRange& shown) {
        const QRectF r = rectOf(shown);
        const bool selected =
            isTimelineItemSelected(project, TimelineSelectionItem::punch3DSegment(span.id));
        const double k = selected ? 1 : 0.44;
        QLinearGradient body(r.topLeft(), r.bottomLeft());
        body.setColorAt(0, kelvarColorAtOpacity(tokens.bodyTop, k));
        body.setColorAt(1, kelvarColorAtOpacity(tokens.bodyBottom, k));
        // Measures the true width from the scale, because r is never narrower than 14 and would
        // not pass this test. A segment 4 points long is thus a plain bar, still 14 wide.
        if (!selected && scale.timelineX(shown.upperBound) - scale.timelineX(shown.lowerBound) <
                             plainItemWidth) {
            p.setRenderHint(QPainter::Antialiasing, false);
            p.fillRect(r, body);
            p.fillRect(QRectF(r.left(), r.top() + stripMetrics.topInset, r.width(),
                              stripMetrics.thickness),
                       kelvarColorAtOpacity(tokens.led, 0.7));
            p.setRenderHint(QPainter::Antialiasing);
            return;
        }
        p.setPen(QPen(kelvarColorAtOpacity(palette.textPrimary, 0.1), 1));
        p.setBrush(body);
        // The half-point inset keeps the 1-point outline inside the segment's rectangle.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        // The LED strip along the top, glowing wider when selected.
        const QRectF strip(r.left() + stripMetrics.horizontalInset, r.top() + stripMetrics.topInset,
                           std::max(0.0, r.width() - 2 * stripMetrics.horizontalInset),
                           stripMetrics.thickness);
        const double glow =
            selected ? stripMetrics.selectedGlowRadius : stripMetrics.idleGlowRadius;
        // The glow is laid under the strip and reaches half as far up and down as it does
        // sideways.
        p.fillRect(strip.adjusted(-glow, -glow / 2, glow, glow / 2),
                   kelvarColorAtOpacity(tokens.led, selected ? 0.35 : 0.18));
        p.fillRect(strip, kelvarColorAtOpacity(tokens.led, selected ? 1 : 0.7));
        const QString badge = badgeFor(span, shown, r.width());
        if (!badge.isEmpty()) paintBadge(p, palette, r, badge);
    };
    // Unselected segments narrower than a pixel column join runs, drawn as plain bars with the
    // strip; the others are drawn in full over them.
    LanePixelRuns runs;
    // Collected rather than painted at once, because the runs must be drawn first and are complete
    // only after the whole walk.
    std::vector<SegmentLaneSpan> full;
    index.forEachOverlapping(exposedStart, exposedEnd, [&](const SegmentLaneSpan& span) {
        // Dragged segments are left out here and painted from their previews at the end; otherwise
        // they would also appear at their old place.
        if (previews.contains(span.id)) return;
        const double x0 = scale.timelineX(span.start);
        const double x1 = scale.timelineX(span.end);
        if (span.end - span.start < column &&
            !isTimelineItemSelected(project, TimelineSelectionItem::punch3DSegment(span.id)))
            runs.add(x0, x0 + std::max(minimumItemWidth, x1 - x0));
        else
            full.push_back(span);
    });
    if (!runs.empty()) {
        p.setRenderHint(QPainter::Antialiasing, false);
        // One gradient in lane coordinates serves all runs, since their bars share the same top
        // and height. Its opacities match those of an unselected segment, so a bar does not change
        // colour when zooming moves it into or out of a run.
        QLinearGradient body(0, itemTop, 0, itemTop + itemHeight);
        body.setColorAt(0, kelvarColorAtOpacity(tokens.bodyTop, 0.44));
        body.setColorAt(1, kelvarColorAtOpacity(tokens.bodyBottom, 0.44));
        const QBrush bodyBrush(body);
        const QColor strip = kelvarColorAtOpacity(tokens.led, 0.7);
        for (const LanePixelRun& run : runs.runs()) {
            const QRectF r(run.left, itemTop, run.right - run.left, itemHeight);
            p.fillRect(r, bodyBrush);
            p.fillRect(QRectF(r.left(), r.top() + stripMetrics.topInset, r.width(),
                              stripMetrics.thickness),
                       strip);
        }
        p.setRenderHint(QPainter::Antialiasing);
    }
    // Holds the runs of the latest painted part, not of the whole lane, and is empty when that
    // part had none.
    m_paintedRuns = runs.runs();
    for (const SegmentLaneSpan& span : full) paintSegment(span, {span.start, span.end});
    for (const auto& [id, preview] : previews)
        paintSegment({id, preview.lowerBound, preview.upperBound}, preview);
}

void PunchLaneView::mousePressEvent(QMouseEvent* event) {
    const double x = event->position().x();
    m_pressed = segmentAt(x);
    m_pressedOnEmpty = false;
    if (!m_pressed) {
        // Only the left button arms a background click; other buttons on empty lane are accepted
        // without effect.
        m_pressedOnEmpty = event->button() == Qt::LeftButton;
        event->accept();
        return;
    }
    // The gesture reads the press from the segment's own left edge.
    const QRectF r = rectOf(lane().displayedRange(punch3DLaneKind(), *m_pressed));
    // For a segment starting at x 120, a press at 130 is passed on as 10, which the gesture can
    // compare with the segment's width.
    const QPointF local = event->position() - QPointF(r.left(), 0);
    const QMouseEvent onSegment(event->type(), local, local, event->globalPosition(),
                                event->button(), event->buttons(), event->modifiers());
    // If the gesture declines the press, the segment is dropped, so later moves only hover and the
    // release does nothing.
    if (!m_gesture.press(onSegment, r.width(), true)) m_pressed.reset();
    event->accept();
}

void PunchLaneView::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed) {
        const SegmentLaneSpan span = *m_pressed;
        m_gesture.move(*event, [&](TimelineClipEditMode mode, double deltaX, bool first) {
            // dragChanged must stay first in this chain: it has to run on every step, and the
            // tests after it fail on later steps. The result is true only for the first step of a
            // move that the lane took.
            return lane().dragChanged(punch3DLaneKind(), span, mode, deltaX, laneWidth()) &&
                   first && mode == TimelineClipEditMode::move;
        });
        event->accept();
        return;
    }
    const double x = event->position().x();
    updateHoverCursor(x);
    // Over a segment there is no hover time; only empty lane gives the model one.
    m_lane.setHoverTime(segmentAt(x) ? std::nullopt : std::optional<double>(timeAt(x)));
    update();
    // The canvas behind follows the pointer too (its hover line and preview).
    event->ignore();
}

void PunchLaneView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (m_pressed) {
        const SegmentLaneSpan span = *m_pressed;
        // Cleared before the gesture reports the result, so that code reached from the edit sees
        // no press in progress. The copy above keeps the span for the callbacks.
        m_pressed.reset();
        SegmentLane& segments = lane();
        m_gesture.release(
            *event,
            [&](TimelineClipEditMode mode) { segments.dragEnded(punch3DLaneKind(), span, mode); },
            [&](TimelineClickModifiers modifiers) {
                segments.handleItemClick(punch3DLaneKind(), span.id, modifiers);
            });
        return;
    }
    if (!m_pressedOnEmpty || event->button() != Qt::LeftButton) return;
    m_pressedOnEmpty = false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The time comes from where the button is released, not pressed, and is clamped to the
    // project. Qt reports the Command key as ControlModifier on macOS, hence the mapping.
    m_lane.backgroundClick(timeAt(event->position().x()),
                           {.shift = modifiers.testFlag(Qt::ShiftModifier),
                            .command = modifiers.testFlag(Qt::ControlModifier)},
                           modifiers.testFlag(Qt::AltModifier));
}

void PunchLaneView::updateHoverCursor(double x) {
    const std::optional<SegmentLaneSpan> over = segmentAt(x);
    // Resize and move cursors are offered only in select mode; in the others the view goes back to
    // the inherited cursor.
    if (!over || lane().state().interactionMode != TimelineInteractionMode::select) {
        unsetCursor();
        return;
    }
    const QRectF r = rectOf(lane().displayedRange(punch3DLaneKind(), *over));
    // On a segment narrower than two edge zones the zones meet, and the resize cursor shows over
    // its whole width.
    const bool edge =
        x < r.left() + segmentLaneEdgeHitWidth || x >= r.right() - segmentLaneEdgeHitWidth;
    setCursor(edge ? Qt::SizeHorCursor : Qt::OpenHandCursor);
}

void PunchLaneView::leaveEvent(QEvent* event) {
    // Without this the model would keep the last hover time after the pointer has left the lane.
    m_lane.setHoverTime(std::nullopt);
    update();
    SegmentLaneView::leaveEvent(event);
}

void PunchLaneView::contextMenuEvent(QContextMenuEvent* event) {
    const std::optional<SegmentLaneSpan> over = segmentAt(event->pos().x());
    // Empty lane has no menu of its own.
    if (!over) return;
    popUpSegmentLaneMenu(makeContextMenu(over->id, this), event->globalPos());
}

}  // namespace vexelo
