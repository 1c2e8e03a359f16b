/*
 * Draws the items and gaps of a segment lane in one widget and turns pointer events on it into
 * calls to the lane. The lane supplies the frames to paint and the hit under the pointer, both for
 * the current m_scale, so what is drawn and what is hit agree. Changes from the lane, the store or
 * the scale go through repaintLane. A left press is held in m_press until its release, which ends
 * a drag or is passed on as a click or a blade click. Painting and pointer tests share one
 * vertical band derived from the widget's height.
 */
#include "Vexelo/Editor/Timeline/Views/SegmentStripView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Timeline/LaneLEDStripLook.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneItemGesture.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr double stripCornerRadius = 2;
// Items narrower than this on screen are drawn as plain bars.
constexpr double plainItemWidth = 6;
constexpr double stripClipInset = 2;
// A gap mark shows its arrow only when wider than this.
constexpr double gapGlyphMinimumWidth = 46;
// A press becomes a drag after this much travel.
constexpr double stripDragMinimumDistance = 1;

// By default Qt reports the Command key as ControlModifier on macOS and the Ctrl key on other
// platforms, so the one test covers both.
TimelineClickModifiers clickModifiers(Qt::KeyboardModifiers modifiers) {
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier)};
}

// The left-right arrow of a gap wide enough to show one.
void paintGapGlyph(QPainter& painter, const QRectF& box, const QColor& color) {
    // The strokes are all placed from the box's centre, a 10-point shaft with 2.5-point heads, so
    // the glyph keeps its size however wide the gap is.
    const QPointF c = box.center();
    const double half = 5;
    painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    painter.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() - half + 2.5, c.y() - 2.5));
    painter.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() - half + 2.5, c.y() + 2.5));
    painter.drawLine(QPointF(c.x() + half, c.y()), QPointF(c.x() + half - 2.5, c.y() - 2.5));
    painter.drawLine(QPointF(c.x() + half, c.y()), QPointF(c.x() + half - 2.5, c.y() + 2.5));
}

}  // namespace

SegmentStripView::SegmentStripView(SegmentStripLane& lane, QWidget* parent)
    : QWidget(parent), m_lane(lane), m_playheadWatch(lane.store().project()) {
    // Without tracking, Qt sends moves only while a button is down, and the cursor and hovered
    // would not follow a free pointer.
    setMouseTracking(true);
    lane.setChanged([this] { repaintLane(); });
    m_storeSubscription = lane.store().subscribe([this](const TimelineEditorStoreChanges& changes) {
        // Playback moves the playhead at every tick; the lane does not show it.
        if (!changes.contains(TimelineEditorStoreProperty::project)) return;
        if (!m_playheadWatch.leavesTimelineAsItWas(changes, m_lane.store().project()))
            repaintLane();
    });
}

SegmentStripView::~SegmentStripView() {
    // The callback set in the constructor captures this view, so it is emptied before the view
    // goes. The lane is used here, which means it must outlive the view.
    m_lane.setChanged({});
}

void SegmentStripView::setLaneScale(const TimelineLaneScale& scale) {
    // An equal scale returns early, so a caller may hand over the same scale again and again
    // without causing a repaint.
    if (scale.duration == m_scale.duration && scale.width == m_scale.width &&
        scale.laneContentLeadingInset == m_scale.laneContentLeadingInset)
        return;
    m_scale = scale;
    repaintLane();
}

void SegmentStripView::repaintLane() {
    // Painting goes through m_picture, so a change of content has to invalidate it as well as
    // schedule a paint.
    m_picture.invalidate();
    update();
}

std::pair<double, double> SegmentStripView::band(double laneHeight) const {
    // A 40-point lane gives a top of 1 and a height of 38, which leaves 1 point free above and
    // below. Under 2 points the height is 0 and not negative.
    return {stripClipInset / 2, std::max(0.0, laneHeight - stripClipInset)};
}

double SegmentStripView::bandTop() const {
    return band(height()).first;
}

double SegmentStripView::bandHeight() const {
    return band(height()).second;
}

bool SegmentStripView::inBand(double y) const {
    // Both edges count as inside: in a 40-point lane y = 1 and y = 39 are in the band and y = 0.5
    // is not.
    return y >= bandTop() && y <= bandTop() + bandHeight();
}

void SegmentStripView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
}

void SegmentStripView::hideEvent(QHideEvent* event) {
    m_picture.release();
    QWidget::hideEvent(event);
}

// ---- Painting ----------------------------------------------------------------------------------

void SegmentStripView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // paintLane is handed over as a callback and works from the rectangle it receives there, not
    // from the event's.
    m_picture.paint(*this, painter, event->rect(),
                    [this](QPainter& p, const QRect& exposed) { paintLane(p, exposed); });
}

void SegmentStripView::paintLane(QPainter& painter, const QRect& exposedPixels) {
    // The order runs from back to front: background, runs of short gaps, other gaps, selected
    // gaps, runs of short items, then the remaining items. Later steps cover earlier ones, so
    // moving a step changes what stays visible.
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF exposed = QRectF(exposedPixels);
    paintBackground(painter, exposed);
    const double x0 = exposed.left();
    // A QRectF made from a QRect has its right edge at left plus width, so 100 pixels from 0 ask
    // the lane for 0 to 101, one point past the exposed part.
    const double x1 = exposed.right() + 1;
    const std::vector<SegmentStripGapFrame> gaps = m_lane.visibleGaps(m_scale, x0, x1);
    // Unselected gaps and items narrower than a pixel column are filled as runs of columns;
    // by their own lengths, so that an item cut short by the project's end is not a sliver.
    const double column = m_scale.timeSpan(1);
    // If one point spans 0.02 s, an item of 0.01 s joins a run and one of exactly 0.02 s is drawn
    // by itself. The painting loops use this same test, so an unselected frame is painted either
    // in a run or alone, not twice.
    const auto subPixel = [&](double start, double end) { return end - start < column; };
    const KelvarPalette& theme = kelvarTheme(this);
    LanePixelRuns gapRuns;
    for (const SegmentStripGapFrame& gap : gaps)
        if (!gap.selected && subPixel(gap.gap.start, gap.gap.end))
            gapRuns.add(gap.x, gap.x + gap.width);
    // The runs are plain column fills and want hard edges; the rounded gap marks that follow need
    // antialiasing back.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor gapFill = kelvarColorAtOpacity(theme.controlActiveSoft, 0.12);
    for (const LanePixelRun& run : gapRuns.runs())
        painter.fillRect(QRectF(run.left, bandTop(), run.right - run.left, bandHeight()), gapFill);
    painter.setRenderHint(QPainter::Antialiasing);
    // A selected gap mark lies over its neighbours.
    for (const SegmentStripGapFrame& gap : gaps)
        if (!gap.selected && !subPixel(gap.gap.start, gap.gap.end)) paintGap(painter, gap);
    for (const SegmentStripGapFrame& gap : gaps)
        if (gap.selected) paintGap(painter, gap);
    const SegmentStripColors look = colors();
    const std::vector<SegmentStripItemFrame> items = m_lane.visibleItems(m_scale, x0, x1);
    // Selected items stay out of the runs however short they are, because a run has a single,
    // unselected look and would hide the selection.
    LanePixelRuns runs;
    for (const SegmentStripItemFrame& item : items)
        if (!item.selected && subPixel(item.shown.lowerBound, item.shown.upperBound))
            runs.add(item.x, item.x + item.width);
    paintItemRuns(painter, runs, look);
    m_paintedRuns = runs.runs();
    for (const SegmentStripItemFrame& item : items)
        if (item.selected || !subPixel(item.shown.lowerBound, item.shown.upperBound))
            paintItem(painter, item, look);
}

void SegmentStripView::paintItemRuns(QPainter& painter, const LanePixelRuns& runs,
                                     const SegmentStripColors& look) {
    if (runs.empty()) return;
    // The unselected body and the strip's bar, as a plain item of the band shows them.
    const bool tall = bandHeight() >= 32;
    // These offsets match the topInset and thickness in paintItem, 4 and 3 from a band height of
    // 32 on, 2 and 2 below it. Change them together, or the strip jumps when zooming turns a plain
    // bar into a full body.
    const double barTop = bandTop() + (tall ? 4 : 2);
    const double barHeight = tall ? 3 : 2;
    // The gradient runs down the band in the widget's own coordinates, so one brush fits the runs
    // at whatever x they start.
    QLinearGradient body(0, bandTop(), 0, bandTop() + bandHeight());
    body.setColorAt(0, kelvarColorAtOpacity(look.bodyTop, 0.44));
    body.setColorAt(1, kelvarColorAtOpacity(look.bodyBottom, 0.44));
    const QBrush bodyBrush(body);
    const QColor bar =
        kelvarColorAtOpacity(look.led, laneLEDStripLook(false, false, {}).barOpacity);
    // paintItem calls this between antialiased bodies, so the caller's render hints have to come
    // back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const LanePixelRun& run : runs.runs()) {
        const double width = run.right - run.left;
        painter.fillRect(QRectF(run.left, bandTop(), width, bandHeight()), bodyBrush);
        painter.fillRect(QRectF(run.left, barTop, width, barHeight), bar);
    }
    painter.restore();
}

void SegmentStripView::paintGap(QPainter& painter, const SegmentStripGapFrame& gap) {
    const KelvarPalette& theme = kelvarTheme(this);
    const QRectF box(gap.x, bandTop(), gap.width, bandHeight());
    QPainterPath shape;
    shape.addRoundedRect(box, stripCornerRadius, stripCornerRadius);
    painter.fillPath(shape,
                     kelvarColorAtOpacity(theme.controlActiveSoft, gap.selected ? 0.28 : 0.12));
    QPen dashed(gap.selected ? kelvarColorAtOpacity(theme.focusRing, 0.9)
                             : kelvarColorAtOpacity(theme.separator, 0.28),
                gap.selected ? 1.2 : 0.8, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt measures dash patterns in pen widths. Dividing by the width gives dashes of 4 points for
    // both pens: 5 widths at 0.8 and about 3.33 at 1.2.
    dashed.setDashPattern({4 / dashed.widthF(), 4 / dashed.widthF()});
    painter.strokePath(shape, dashed);
    if (gap.width > gapGlyphMinimumWidth)
        paintGapGlyph(
            painter, box,
            kelvarColorAtOpacity(gap.selected ? theme.focusRing : theme.iconSecondary, 0.8));
}

void SegmentStripView::paintItem(QPainter& painter, const SegmentStripItemFrame& item,
                                 const SegmentStripColors& look) {
    const KelvarPalette& theme = kelvarTheme(this);
    const QRectF box(item.x, bandTop(), item.width, bandHeight());
    // The 0.44 is the opacity paintItemRuns uses for its body, so unselected items look alike on
    // both paths.
    const double k = item.selected ? 1 : 0.44;
    // The width is measured from the item's shown times and not taken from item.width. A selected
    // item skips this branch and gets the full look at any width.
    if (!item.selected &&
        m_scale.timelineX(item.shown.upperBound) - m_scale.timelineX(item.shown.lowerBound) <
            plainItemWidth) {
        // As a run of such items is drawn: thousands show at a middle zoom, where rounded,
        // stroked and antialiased bodies cost the most and show nothing more.
        LanePixelRuns one;
        // Passing through LanePixelRuns gives a lone item the same column handling as the shared
        // runs.
        one.add(box.left(), box.right());
        paintItemRuns(painter, one, look);
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(box, stripCornerRadius, stripCornerRadius);
    QLinearGradient body(box.topLeft(), box.bottomLeft());
    body.setColorAt(0, kelvarColorAtOpacity(look.bodyTop, k));
    body.setColorAt(1, kelvarColorAtOpacity(look.bodyBottom, k));
    painter.fillPath(shape, body);
    painter.strokePath(shape, QPen(kelvarColorAtOpacity(theme.textPrimary, 0.1), 1));

    // The LED strip along the top, sized by the item's height.
    const bool tall = box.height() >= 32;
    LaneLEDStripMetrics metrics;
    metrics.thickness = tall ? 3 : 2;
    metrics.topInset = tall ? 4 : 2;
    metrics.horizontalInset = 3;
    metrics.bloomHeight = tall ? 12 : 4;
    metrics.idleGlowRadius = tall ? 2 : 1.3;
    metrics.selectedGlowRadius = tall ? 4 : 2.2;
    metrics.horizontalGlowOutset = tall ? 7 : 4;
    const LaneLEDStripLook led = laneLEDStripLook(item.selected, false, metrics);
    // The insets leave a 14-point bar in a 20-point item. A selected item narrower than 6 points
    // gets here too, and the max keeps its bar from having a negative width.
    const QRectF bar(box.left() + metrics.horizontalInset, box.top() + metrics.topInset,
                     std::max(0.0, box.width() - 2 * metrics.horizontalInset), metrics.thickness);
    // The halo is centred on the bar and reaches 4 or 7 points past its ends. The bar is inset by
    // only 3, so the halo would spill out of the body without the clip path set below.
    const QRectF halo(bar.left() - metrics.horizontalGlowOutset,
                      bar.center().y() - led.haloHeight / 2,
                      bar.width() + 2 * metrics.horizontalGlowOutset, led.haloHeight);
    painter.save();
    painter.setClipPath(shape);
    QPainterPath haloPath;
    haloPath.addRoundedRect(halo, led.haloCornerRadius, led.haloCornerRadius);
    painter.fillPath(haloPath, kelvarColorAtOpacity(look.led, led.haloOpacity));
    QPainterPath barPath;
    barPath.addRoundedRect(bar, led.coreCornerRadius, led.coreCornerRadius);
    painter.fillPath(barPath, kelvarColorAtOpacity(look.led, led.barOpacity));
    // The bloom begins at the bar's lower edge and fades out over bloomHeight, so it tints the
    // body below the bar and not the bar itself.
    QLinearGradient bloom(bar.bottomLeft(),
                          QPointF(bar.left(), bar.bottom() + metrics.bloomHeight));
    bloom.setColorAt(0, kelvarColorAtOpacity(look.led, led.bloomOpacity));
    bloom.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(bar.left(), bar.bottom(), bar.width(), metrics.bloomHeight), bloom);
    painter.restore();

    // Called after the restore, so the label starts without the rounded clip used for the strip.
    paintLabel(painter, item, box);
}

void SegmentStripView::paintSymbolLabel(QPainter& painter, const QRectF& box, double padding,
                                        SegmentStripSymbol symbol, const QColor& symbolColor,
                                        const QString& text, const QColor& textColor) {
    // Symbol and text are centred as one row. In a 100-point box with a padding of 6, the 9-point
    // symbol and the spacing of 5 leave 74 points for the text, which is elided to fit. With no
    // room left, available is 0 and the clip to the box still holds the symbol inside it.
    constexpr double symbolSize = 9;
    constexpr double spacing = 5;
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double available = std::max(0.0, box.width() - 2 * padding - symbolSize - spacing);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, available);
    const double rowWidth = symbolSize + spacing + metrics.horizontalAdvance(shown);
    const double left = box.center().x() - rowWidth / 2;
    painter.save();
    painter.setClipRect(box);
    symbol(painter, QRectF(left, box.center().y() - symbolSize / 2, symbolSize, symbolSize),
           symbolColor);
    painter.setFont(font);
    painter.setPen(textColor);
    // rowWidth also counts the symbol and spacing, so this rectangle is 14 points wider than the
    // text; left alignment keeps the text beside the symbol.
    painter.drawText(QRectF(left + symbolSize + spacing, box.top(), rowWidth, box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.restore();
}

// ---- Pointer -----------------------------------------------------------------------------------

void SegmentStripView::updateCursor(double x, double y) {
    // hitTest is given x alone, so the vertical part of the test has to come from inBand.
    const std::optional<SegmentStripHit> hit =
        inBand(y) ? m_lane.hitTest(m_scale, x) : std::nullopt;
    if (!hit) {
        unsetCursor();
        return;
    }
    // Blade mode is tested first, so an edge shows the cross there too. The resize arrows are
    // limited to select mode, the mode in which mouseMoveEvent lets a drag start.
    if (m_lane.interactionMode() == TimelineInteractionMode::blade)
        setCursor(Qt::CrossCursor);
    else if (hit->mode != TimelineClipEditMode::move &&
             m_lane.interactionMode() == TimelineInteractionMode::select)
        setCursor(Qt::SizeHorCursor);
    else
        setCursor(bodyCursor());
}

void SegmentStripView::mousePressEvent(QMouseEvent* event) {
    const QPointF local = event->position();
    if (event->button() != Qt::LeftButton) {
        // Qt passes an ignored mouse event on to the parent widget.
        event->ignore();
        return;
    }
    std::optional<SegmentStripHit> hit =
        inBand(local.y()) ? m_lane.hitTest(m_scale, local.x()) : std::nullopt;
    if (!hit && !takesEmptyPresses()) {
        // Empty lane space is the canvas's: seeking, scrubbing, its own click rules.
        event->ignore();
        return;
    }
    // The global point measures the drag, so the travel stays right if the widget itself moves
    // under the pointer; the local point places a blade click. The hit may be empty here when the
    // view takes empty presses.
    m_press = Press{hit, event->globalPosition(), local, false};
    event->accept();
}

void SegmentStripView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF local = event->position();
    // With no press held this is a hover: cursor and hovered are updated, and the ignored event
    // still goes to the parent.
    if (!m_press) {
        updateCursor(local.x(), local.y());
        hovered(local.x());
        event->ignore();
        return;
    }
    // A press on empty space does not turn into a drag; its release goes to emptyClicked.
    if (!m_press->hit) return;
    const double travel = event->globalPosition().x() - m_press->global.x();
    if (!m_press->dragging) {
        // The threshold counts both directions while the lane is told the horizontal travel alone,
        // so moving 3 points straight down starts a drag with a travel of 0.
        const QPointF moved = event->globalPosition() - m_press->global;
        if (std::hypot(moved.x(), moved.y()) < stripDragMinimumDistance) return;
        // In another mode the press stays a click however far the pointer goes. Once a drag has
        // started, the mode is not checked again.
        if (m_lane.interactionMode() != TimelineInteractionMode::select) return;
        m_press->dragging = true;
    }
    // The travel is the total since the press, not the step since the last event, and goes with
    // the span as it was at the press. The lane must not add the values up.
    m_lane.dragChanged(m_press->hit->span, m_press->hit->mode, travel, m_scale.width);
}

void SegmentStripView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_press || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Copied and cleared before the lane is called, so if that call leads back into this view no
    // press is pending.
    const Press press = *m_press;
    m_press.reset();
    const QPointF local = event->position();
    if (!press.hit) {
        emptyClicked(local.x(), local.y(), event->modifiers());
        return;
    }
    const SegmentStripHit& hit = *press.hit;
    if (press.dragging) {
        const double travel = event->globalPosition().x() - press.global.x();
        m_lane.dragEnded(hit.span, hit.mode, travel, m_scale.width);
        return;
    }
    if (m_lane.interactionMode() == TimelineInteractionMode::blade) {
        // The press position within the item plus the pointer's move since then gives the release
        // position: pressed at 30 and released 4 points further right, it passes 34.
        m_lane.bladeClick(hit.span, hit.localX + (local.x() - press.local.x()), hit.width);
        return;
    }
    m_lane.click(hit.span.id, clickModifiers(event->modifiers()));
}

void SegmentStripView::leaveEvent(QEvent* event) {
    unsetCursor();
    // An empty value, where a hover passes an x, tells hovered that the pointer has gone.
    hovered(std::nullopt);
    QWidget::leaveEvent(event);
}

// ---- Menu --------------------------------------------------------------------------------------

QMenu* SegmentStripView::makeContextMenu(double x, QWidget* parent) {
    // Only x is tested here, so contextMenuEvent checks the band before calling. The result is
    // null where no item is hit, and the caller must expect that.
    const std::optional<SegmentStripHit> hit = m_lane.hitTest(m_scale, x);
    if (!hit) return nullptr;
    auto* menu = new QMenu(parent);
    menu->setAccessibleName(QStringLiteral("Segment menu"));
    for (SegmentStripMenuEntry& entry : menuEntries(hit->span)) {
        // An entry with neither action nor title is a divider; one with a title alone becomes a
        // disabled row.
        if (!entry.action && entry.title.empty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(entry.title));
        // This has to read entry.action before the connect below moves it into the handler.
        action->setEnabled(entry.enabled && bool(entry.action));
        if (entry.action)
            QObject::connect(action, &QAction::triggered, menu,
                             [run = std::move(entry.action)] { run(); });
    }
    return menu;
}

void SegmentStripView::contextMenuEvent(QContextMenuEvent* event) {
    if (!inBand(event->pos().y())) {
        event->ignore();
        return;
    }
    // Opening the menu leaves the selection as it is.
    QMenu* menu = makeContextMenu(event->pos().x(), this);
    if (!menu) {
        event->ignore();
        return;
    }
    // The menu is set to delete itself on close; having this view as parent also removes it if the
    // view goes first.
    popUpSegmentLaneMenu(menu, event->globalPos());
}

}  // namespace vexelo
