/*
 * Keeps one bar widget per shown item in step with the lane model and paints what lies beneath the
 * bars. A model change asks for a refresh, and buildItems then reads the model's items, makes or
 * updates their bars and notes whether there were any, which sets the background's tint. Painting
 * lays down the background and then each bar's shadow, taken from the bar's geometry and state;
 * the bars are child widgets, so they draw on top. The lane reads its own colours at each paint,
 * while the collapsed strip has to be handed new ones.
 */
#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLaneView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayLaneBarView.h"
#include "Vexelo/Editor/Timeline/Views/CollapsedLaneStrip.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The lane's mark: two stacked squares.
void paintOverlaysSymbol(QPainter& painter, const QRectF& box, const QColor& color) {
    // In a box 10 wide and high each side is 6: one square runs from (0.5, 3.5) at the lower left,
    // the other from (3.5, 0.5) at the upper right, so they overlap by 3.
    painter.setPen(QPen(color, 1.1));
    painter.setBrush(Qt::NoBrush);
    const double side = box.width() * 0.6;
    painter.drawRect(QRectF(box.left() + 0.5, box.bottom() - side - 0.5, side, side));
    painter.drawRect(QRectF(box.right() - side - 0.5, box.top() + 0.5, side, side));
}

}  // namespace

OverlaysLaneView::OverlaysLaneView(OverlaysLane& lane, double laneWidth, QWidget* parent)
    : SegmentLaneView(lane.segments(), laneWidth, parent), m_lane(lane) {
    setAccessibleName(QStringLiteral("Overlays lane"));
    takeTheme();
    collapsedRow()->setToolTip(QString::fromUtf8(overlaysLaneCollapsedTooltip));
    m_laneSubscription = lane.subscribe([this](const auto&) { refreshItems(); });
    // Comes last because the build needs `m_lane`, and because virtual calls made from the base
    // constructor would not reach this class's overrides.
    buildFirst();
}

OverlaysLaneView::~OverlaysLaneView() = default;

OverlaysLanePalette OverlaysLaneView::lanePalette() const {
    return OverlaysLanePalette::of(kelvarTheme(this));
}

void OverlaysLaneView::takeTheme() {
    const OverlaysLanePalette theme = lanePalette();
    collapsedRow()->setLook(
        {theme.lightBlue, theme.glassStroke, theme.textSecondary, &paintOverlaysSymbol});
}

bool OverlaysLaneView::event(QEvent* event) {
    // The lane may be made before it joins its window, and the window's theme may change.
    if (event->type() == kelvarThemeChangeEventType() || event->type() == QEvent::Show ||
        event->type() == QEvent::ParentChange)
        takeTheme();
    return SegmentLaneView::event(event);
}

// The cast holds because buildItems makes only OverlayLaneBarView objects; a null pointer passes
// through it as null.
OverlayLaneBarView* OverlaysLaneView::barView(const Uuid& id) const {
    return static_cast<OverlayLaneBarView*>(itemViewOf(id));
}

double OverlaysLaneView::backgroundOpacity() const {
    if (m_lane.isCollapsed()) return collapsedRow()->fillOpacity();
    return m_hasItems ? 0.08 : 0.04;
}

void OverlaysLaneView::buildItems() {
    const std::vector<OverlayLaneItem> items = m_lane.overlayLaneItems();
    // Taken from the full list before any bar is made, so items that get no bar still count
    // towards the tint.
    m_hasItems = !items.empty();
    for (const OverlayLaneItem& item : items) {
        OverlayLaneBarView* view = keepShownItemView<OverlayLaneBarView>(
            item.id, m_lane.displayedRange(item),
            [&] { return new OverlayLaneBarView(m_lane, item, laneWidth(), this); },
            [&](OverlayLaneBarView& kept) { kept.setItem(item, laneWidth()); });
        // Later bars lie above earlier ones.
        if (view) view->raise();
    }
}

bool OverlaysLaneView::isCollapsed() const {
    return m_lane.isCollapsed();
}

void OverlaysLaneView::toggleCollapsed() {
    m_lane.toggleCollapsed();
}

double OverlaysLaneView::laneHeight() const {
    return m_lane.laneHeight();
}

QString OverlaysLaneView::collapsedSummary() const {
    return QString::fromStdString(overlayLaneSummary(m_lane.overlayLaneItems()));
}

// Looks are compared exactly, and when full the list drops the entry added first, not the one
// least used. The returned reference points into the vector, so a later call that adds or erases
// may invalidate it; use it before asking for another key.
const QString& OverlaysLaneView::shadowKey(double radius, double opacity, quint64 color) {
    for (const ShadowKey& kept : m_shadowKeys)
        if (kept.radius == radius && kept.opacity == opacity && kept.color == color)
            return kept.key;
    // A few looks at a time (idle, hovered, selected); past that the oldest go.
    if (m_shadowKeys.size() >= 8) m_shadowKeys.erase(m_shadowKeys.begin());
    m_shadowKeys.push_back(
        {radius, opacity, color,
         QStringLiteral("overlay bar shadow %1 %2 %3").arg(radius).arg(opacity).arg(color)});
    return m_shadowKeys.back().key;
}

void OverlaysLaneView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const bool collapsed = m_lane.isCollapsed();
    const OverlaysLanePalette theme = lanePalette();
    kelvarPaintOutlinedRect(painter, rect(),
                            kelvarColorAtOpacity(theme.lightBlue, backgroundOpacity()),
                            kelvarColorAtOpacity(theme.glassStroke, collapsed ? 0.5 : 0.45));
    painter.setRenderHint(QPainter::Antialiasing);
    // Collapsed, the lane shows only its background here, without bar shadows.
    if (collapsed) return;

    // Each bar's drop shadow, 1 point down, spread by its radius; drawn here because it reaches
    // outside the bar.
    painter.setPen(Qt::NoPen);
    for (const auto& [id, item] : itemViews()) {
        const auto* view = static_cast<const OverlayLaneBarView*>(item);
        const OverlayLaneBarState& bar = view->barState();
        const QRectF shadow = QRectF(view->geometry()).translated(0, 1);
        // The lane spans the whole timeline; a repaint of a strip of it (the playhead's, while
        // playing) leaves the shadows elsewhere as they are.
        const double reach = bar.shadowRadius + 1;
        if (!shadow.adjusted(-reach, -reach, reach, reach).intersects(QRectF(event->rect())))
            continue;
        // Alike along the bar past its ends: drawn from a tile per height and shadow.
        const double radius = bar.shadowRadius;
        const QColor color = theme.shadowColor;
        const double opacity = bar.shadowOpacity;
        // Room around the bar for the widest spread plus a spare pixel: a radius of 2.5 gives 4.
        // The painter below insets the tile by the same amount to find the bar's outline again, so
        // the two must agree.
        const int room = int(std::ceil(std::max(0.0, radius))) + 1;
        const QRect area = view->geometry().translated(0, 1).adjusted(-room, -room, room, room);
        const int ends = room + 5;
        // The margins above and below leave a single pixel row between them. A bar 20 high with
        // room 5 gives an area 30 high, split into 15, 1 and 14.
        const int above = area.height() / 2;
        kelvarDrawSlicedCard(
            painter, area, shadowKey(radius, opacity, color.rgba64()),
            {ends, above, ends, std::max(0, area.height() - above - 1)},
            [radius, color, opacity, room](QPainter& p, const QRectF& b) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                const QRectF under = b.adjusted(room, room, -room, -room);
                // Two rounded rectangles laid over each other imitate a blur. With radius 4 and
                // opacity 0.4, the first spreads 2 at opacity 0.2 and the second spreads 4 at 0.1,
                // so the shadow is darker close to the bar.
                for (int step = 1; step <= 2; ++step) {
                    const double spread = radius * step / 2;
                    QPainterPath path;
                    path.addRoundedRect(under.adjusted(-spread, -spread, spread, spread),
                                        2 + spread, 2 + spread);
                    p.fillPath(path, kelvarColorAtOpacity(color, opacity / (2 * step)));
                }
            });
    }
}

}  // namespace vexelo
