#include "Vexelo/Editor/Features/Animation/Views/PunchLaneView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Features/Animation/PunchLane.h"
#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLaneLEDStrip.h"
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
constexpr double minimumItemWidth = 14;
constexpr double badgeMinimumWidth = 86;
constexpr double minimumGapWidth = 8;
constexpr double gapGlyphMinimumWidth = 46;
constexpr double minimumGhostWidth = 24;

// The 18-point items of a 20-point lane take the small strip.
constexpr LaneLEDStripMetrics stripMetrics{2, 2, 3, 4, 1.3, 2.2, 4};

const KelvarLaneTokens& punchTokens(const KelvarPalette& palette) {
    const KelvarLaneTokens& zoom = palette.laneTokensByRole[KelvarLaneRole::zoom];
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
    for (const double side : {-1.0, 1.0}) {
        p.drawLine(QPointF(c.x() + side * 5, c.y()), QPointF(c.x() + side * 2.5, c.y() - 2.5));
        p.drawLine(QPointF(c.x() + side * 5, c.y()), QPointF(c.x() + side * 2.5, c.y() + 2.5));
    }
}

// A see-through cube, the mark of the 3D punch.
void drawCube(QPainter& p, const QPointF& c, double size, const QColor& color, double width) {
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

}  // namespace

// ---- One segment
// ---------------------------------------------------------------------------------

PunchLaneItemView::PunchLaneItemView(PunchLane& lane, const SegmentLaneSpan& span, double laneWidth,
                                     QWidget* parent)
    : SegmentLaneItemView(lane.segments(), parent),
      m_lane(lane),
      m_span(span),
      m_laneWidth(laneWidth),
      m_strip(new TimelineLaneLEDStrip(QColor(), stripMetrics, this)) {
    setCursor(Qt::OpenHandCursor);
    setAccessibleName(QStringLiteral("3D punch segment"));
    m_strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSpan(span, laneWidth);
}

PunchLaneItemView::~PunchLaneItemView() = default;

void PunchLaneItemView::setSpan(const SegmentLaneSpan& span, double laneWidth) {
    m_span = span;
    m_laneWidth = laneWidth;
    refresh();
}

void PunchLaneItemView::refresh() {
    const SegmentLane& segments = m_lane.segments();
    const TimelineSampleTimeRange shown = segments.displayedRange(punch3DLaneKind(), m_span);
    setSegment(punch3DLaneKind(), m_span, m_laneWidth, shown);
    const TimelineLaneScale scale = segments.scale(m_laneWidth);
    const double x0 = scale.timelineX(shown.lowerBound);
    const double w = std::max(minimumItemWidth, scale.timelineX(shown.upperBound) - x0);
    setGeometry(QRect(segmentLanePoints(x0), segmentLanePoints(itemTop), segmentLanePoints(w),
                      segmentLanePoints(itemHeight)));
    const TimelineProject& project = m_lane.store().project();
    m_selected = isTimelineItemSelected(project, TimelineSelectionItem::punch3DSegment(m_span.id));
    m_badge.clear();
    if (w > badgeMinimumWidth) {
        for (const TimelinePunch3DSegment& segment : project.punch3DSegments)
            if (segment.id == m_span.id)
                m_badge = QString::fromStdString(punchStyleTitle(segment.style) + " \u00b7 " +
                                                 punchLaneBadgeLength(shown));
    }
    m_strip->setColor(punchTokens(kelvarTheme(this)).led);
    m_strip->setSelected(m_selected);
    m_strip->setGeometry(0, 0, width(), std::min(height(), m_strip->sizeHint().height()));
    setAccessibleDescription(m_badge);
    update();
}

void PunchLaneItemView::paintEvent(QPaintEvent*) {
    const KelvarPalette& palette = kelvarTheme(this);
    const KelvarLaneTokens& tokens = punchTokens(palette);
    const double k = m_selected ? 1 : 0.44;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    QLinearGradient body(bounds.topLeft(), bounds.bottomLeft());
    body.setColorAt(0, kelvarColorAtOpacity(tokens.bodyTop, k));
    body.setColorAt(1, kelvarColorAtOpacity(tokens.bodyBottom, k));
    p.fillPath(shape, body);
    p.setPen(QPen(kelvarColorAtOpacity(palette.textPrimary, 0.1), 1));
    p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    if (m_badge.isEmpty()) return;

    // Cube, style, dot and length, centred, with a soft shadow below.
    const QFont font = laneFont(9, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    constexpr double cube = 8;
    constexpr double spacing = 5;
    const QString text =
        metrics.elidedText(m_badge, Qt::ElideRight, std::max(0.0, bounds.width() - 20 - cube));
    const double rowWidth = cube + spacing + metrics.horizontalAdvance(text);
    const double left = bounds.center().x() - rowWidth / 2;
    p.setFont(font);
    for (const bool shadow : {true, false}) {
        const QColor color = shadow ? kelvarColorAtOpacity(palette.shadowColor, 0.55)
                                    : kelvarColorAtOpacity(palette.clipLabelText, 0.95);
        const double dy = shadow ? 0.5 : 0;
        drawCube(p, QPointF(left + cube / 2, bounds.center().y() + dy), cube, color, 1);
        p.setPen(color);
        p.drawText(QRectF(left + cube + spacing, bounds.top() + dy, rowWidth, bounds.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

// ---- The lane
// ------------------------------------------------------------------------------------

PunchLaneView::PunchLaneView(PunchLane& lane, double laneWidth, QWidget* parent)
    : SegmentLaneView(lane.segments(), laneWidth, parent), m_lane(lane) {
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("3D punch lane"));
    m_laneSubscription = lane.subscribe([this] { refreshItems(); });
    buildFirst();
}

PunchLaneView::~PunchLaneView() = default;

PunchLaneItemView* PunchLaneView::segmentView(const Uuid& id) const {
    return static_cast<PunchLaneItemView*>(itemViewOf(id));
}

double PunchLaneView::laneHeight() const {
    return M::secondaryRowHeight;
}

void PunchLaneView::buildItems() {
    // Only the segments near what shows: the index finds them without walking the rest.
    const TimelineLaneScale scale = lane().scale(laneWidth());
    const double duration = m_lane.store().project().duration;
    const auto [left, right] = visibleSpan();
    const double margin = parentWidget() ? right - left : 0;
    const double start = duration > 0 ? scale.timeSpan(left - margin - scale.timelineX(0)) : 0;
    const double end =
        duration > 0 ? scale.timeSpan(right + margin - scale.timelineX(0)) : duration;
    const auto keep = [&](const SegmentLaneSpan& span) {
        keepShownItemView<PunchLaneItemView>(
            span.id, lane().displayedRange(punch3DLaneKind(), span),
            [&] { return new PunchLaneItemView(m_lane, span, laneWidth(), this); },
            [&](PunchLaneItemView& kept) { kept.setSpan(span, laneWidth()); });
    };
    m_lane.index().forEachOverlapping(start, end, keep);
    // A dragged segment keeps its view wherever its preview went.
    for (const SegmentLaneSpan& span : m_lane.index().spans())
        if (lane().isDragging(punch3DLaneKind(), span.id) && !itemViewOf(span.id)) keep(span);
}

double PunchLaneView::timeAt(double x) const {
    const TimelineLaneScale scale = lane().scale(laneWidth());
    const double x0 = scale.timelineX(0);
    const double x1 = scale.timelineX(scale.duration);
    if (!(x1 > x0)) return 0;
    return std::clamp((x - x0) / (x1 - x0), 0.0, 1.0) * scale.duration;
}

void PunchLaneView::paintEvent(QPaintEvent* event) {
    const KelvarPalette& palette = kelvarTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TimelineLaneScale scale = lane().scale(laneWidth());
    const double exposedLeft = event->rect().left() - minimumGapWidth;
    const double exposedRight = event->rect().right() + minimumGapWidth;

    // Gap marks over the part painted, a selected one over its neighbours.
    const TimelineProject& project = m_lane.store().project();
    const double exposedStart = timeAt(exposedLeft);
    const double exposedEnd = timeAt(exposedRight);
    const std::vector<TimelineGapSelection> gaps = m_lane.gaps(exposedStart, exposedEnd);
    for (const bool selectedPass : {false, true}) {
        for (const TimelineGapSelection& gap : gaps) {
            const double x0 = scale.timelineX(gap.start);
            const double w = std::max(minimumGapWidth, scale.timelineX(gap.end) - x0);
            const bool selected = isTimelineItemSelected(project, TimelineSelectionItem::gap(gap));
            if (selected != selectedPass) continue;
            const QRectF mark(x0, itemTop, w, itemHeight);
            QPainterPath shape;
            shape.addRoundedRect(mark, cornerRadius, cornerRadius);
            p.fillPath(shape,
                       kelvarColorAtOpacity(palette.controlActiveSoft, selected ? 0.28 : 0.12));
            QPen dashed(selected ? kelvarColorAtOpacity(palette.focusRing, 0.9)
                                 : kelvarColorAtOpacity(palette.separator, 0.28),
                        selected ? 1.2 : 0.8, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
            // Qt counts dashes in pen widths.
            dashed.setDashPattern({4 / dashed.widthF(), 4 / dashed.widthF()});
            p.setPen(dashed);
            p.setBrush(Qt::NoBrush);
            p.drawPath(shape);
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
        dashed.setDashPattern({4, 3});
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setRenderHint(QPainter::Antialiasing);
        drawCube(p, box.center(), 10, palette.focusRing, 1.4);
    }
}

void PunchLaneView::mousePressEvent(QMouseEvent* event) {
    // Presses on segments are theirs; these are on empty lane space.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PunchLaneView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton) return;
    m_pressed = false;
    event->accept();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    m_lane.backgroundClick(timeAt(event->position().x()),
                           {.shift = modifiers.testFlag(Qt::ShiftModifier),
                            .command = modifiers.testFlag(Qt::ControlModifier)},
                           modifiers.testFlag(Qt::AltModifier));
}

void PunchLaneView::mouseMoveEvent(QMouseEvent* event) {
    m_lane.setHoverTime(timeAt(event->position().x()));
    update();
}

void PunchLaneView::leaveEvent(QEvent* event) {
    m_lane.setHoverTime(std::nullopt);
    update();
    SegmentLaneView::leaveEvent(event);
}

}  // namespace vexelo
