#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLaneView.h"

#include <QApplication>
#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayLaneBarView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"

namespace vexelo {

namespace {

// The collapsed row's leading marks: a chevron pointing right and two stacked squares.
QIcon collapsedRowIcon(const QColor& color) {
    const qreal scale = qApp ? qApp->devicePixelRatio() : 1;
    QPixmap pixmap(QSize(24, 10) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(2, 1.5), QPointF(5.5, 5), QPointF(2, 8.5)}));
    painter.setPen(QPen(color, 1.1));
    painter.drawRect(QRectF(12.5, 3.5, 6, 6));
    painter.drawRect(QRectF(15.5, 0.5, 6, 6));
    return QIcon(pixmap);
}

}  // namespace

OverlaysLaneView::OverlaysLaneView(OverlaysLane& lane, double laneWidth,
                                   const OverlaysLanePalette& theme, QWidget* parent)
    : QWidget(parent),
      m_lane(lane),
      m_laneWidth(laneWidth),
      m_theme(theme),
      m_collapsedRow(new QPushButton(this)),
      m_playheadWatch(lane.store().project()) {
    m_collapsedRow->setFlat(true);
    const QColor rowText = kelvarColorAtOpacity(m_theme.textSecondary, 0.92);
    QFont rowFont = m_collapsedRow->font();
    rowFont.setPointSizeF(10);
    rowFont.setWeight(QFont::DemiBold);
    m_collapsedRow->setFont(rowFont);
    m_collapsedRow->setIcon(collapsedRowIcon(rowText));
    m_collapsedRow->setIconSize(QSize(24, 10));
    QPalette rowPalette = m_collapsedRow->palette();
    rowPalette.setColor(QPalette::ButtonText, rowText);
    m_collapsedRow->setPalette(rowPalette);
    m_collapsedRow->setCursor(Qt::PointingHandCursor);
    m_collapsedRow->setToolTip(QString::fromUtf8(overlaysLaneCollapsedTooltip));
    connect(m_collapsedRow, &QPushButton::clicked, this, [this] { m_lane.toggleCollapsed(); });
    // Playback moves the playhead at every tick; the lane does not show it.
    m_storeSubscription = lane.store().subscribe([this](const TimelineEditorStoreChanges& changes) {
        // The lane shows the project alone: the store's saves, waveforms and history leave it.
        if (!changes.contains(TimelineEditorStoreProperty::project)) return;
        if (!m_playheadWatch.onlyPlayheadMoved(changes, m_lane.store().project())) rebuild();
    });
    m_laneSubscription = lane.subscribe([this](const auto&) { refreshBars(); });
    if (laneWidth > 0)
        rebuild();
    else
        m_collapsedRow->hide();
}

OverlaysLaneView::~OverlaysLaneView() = default;

void OverlaysLaneView::setLaneWidth(double laneWidth) {
    m_laneWidth = laneWidth;
    rebuild();
}

void OverlaysLaneView::setLaneScale(const TimelineLaneScale& scale) {
    // The canvas hands the scale over at every layout and scroll; the items change with the
    // store, which the view follows itself.
    const bool insetChanged =
        m_lane.state().laneContentLeadingInset != scale.laneContentLeadingInset;
    if (insetChanged) m_lane.setLaneContentLeadingInset(scale.laneContentLeadingInset);
    if (insetChanged || scale.width != m_laneWidth || !m_built) setLaneWidth(scale.width);
}

OverlayLaneBarView* OverlaysLaneView::barView(const Uuid& id) const {
    const auto found = m_barViews.find(id);
    return found == m_barViews.end() ? nullptr : found->second;
}

double OverlaysLaneView::backgroundOpacity() const {
    if (m_lane.isCollapsed()) return m_hasItems ? 0.1 : 0.05;
    return m_hasItems ? 0.08 : 0.04;
}

void OverlaysLaneView::rebuild() {
    m_built = true;
    const std::vector<OverlayLaneItem> items = m_lane.overlayLaneItems();
    m_hasItems = !items.empty();

    std::unordered_map<Uuid, OverlayLaneBarView*> kept;
    for (const OverlayLaneItem& item : items) {
        OverlayLaneBarView* view = nullptr;
        if (const auto found = m_barViews.find(item.id); found != m_barViews.end()) {
            view = found->second;
            m_barViews.erase(found);
            view->setItem(item, m_laneWidth);
        } else {
            view = new OverlayLaneBarView(m_lane, item, m_laneWidth, m_theme, this);
        }
        // Later bars lie above earlier ones.
        view->raise();
        kept.emplace(item.id, view);
    }
    // Gone from the project: a view may be inside its own event handler, so it goes later.
    for (const auto& [id, view] : m_barViews) {
        view->hide();
        view->deleteLater();
    }
    m_barViews = std::move(kept);

    const bool collapsed = m_lane.isCollapsed();
    setFixedSize(overlayLanePoints(m_laneWidth), overlayLanePoints(m_lane.laneHeight()));
    if (collapsed) {
        m_collapsedRow->setText(QString::fromStdString(overlayLaneSummary(items)));
        m_collapsedRow->setGeometry(rect());
        m_collapsedRow->raise();
    }
    m_collapsedRow->setVisible(collapsed);
    for (const auto& [id, view] : m_barViews) view->setVisible(!collapsed);
    update();
}

void OverlaysLaneView::refreshBars() {
    for (const auto& [id, view] : m_barViews) view->refresh();
    update();
}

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
    kelvarPaintOutlinedRect(painter, rect(),
                            kelvarColorAtOpacity(m_theme.lightBlue, backgroundOpacity()),
                            kelvarColorAtOpacity(m_theme.glassStroke, collapsed ? 0.5 : 0.45));
    painter.setRenderHint(QPainter::Antialiasing);
    if (collapsed) return;

    // Each bar's drop shadow, 1 point down, spread by its radius; drawn here because it reaches
    // outside the bar.
    painter.setPen(Qt::NoPen);
    for (const auto& [id, view] : m_barViews) {
        const OverlayLaneBarState& bar = view->barState();
        const QRectF shadow = QRectF(view->geometry()).translated(0, 1);
        // The lane spans the whole timeline; a repaint of a strip of it (the playhead's, while
        // playing) leaves the shadows elsewhere as they are.
        const double reach = bar.shadowRadius + 1;
        if (!shadow.adjusted(-reach, -reach, reach, reach).intersects(QRectF(event->rect())))
            continue;
        // Alike along the bar past its ends: drawn from a tile per height and shadow.
        const double radius = bar.shadowRadius;
        const QColor color = m_theme.shadowColor;
        const double opacity = bar.shadowOpacity;
        const int room = int(std::ceil(std::max(0.0, radius))) + 1;
        const QRect area = view->geometry().translated(0, 1).adjusted(-room, -room, room, room);
        const int ends = room + 5;
        const int above = area.height() / 2;
        kelvarDrawSlicedCard(
            painter, area, shadowKey(radius, opacity, color.rgba64()),
            {ends, above, ends, std::max(0, area.height() - above - 1)},
            [radius, color, opacity, room](QPainter& p, const QRectF& b) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                const QRectF under = b.adjusted(room, room, -room, -room);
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
