/*
 * Draws the privacy lane and keeps its blocks in step with the lane model. Changes reported by the
 * lane or its inspector both call refreshItems(), and buildItems() then turns the lane's current
 * items into item views, reusing the ones already there. itemsChanged() decides from those views
 * whether the shared spinner timer has to run, and the timer's tick turns the blocks that are
 * analysing. Colours are taken from the theme at each paint, except for the collapsed strip, which
 * holds a copy that takeTheme() renews.
 */
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLaneView.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyLane.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLaneItemView.h"
#include "Vexelo/Editor/Timeline/Views/CollapsedLaneStrip.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The lane's mark: a raised hand, four fingers over the palm.
void paintPrivacySymbol(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // With a box 10 wide a finger is 2 wide and the step is 2.3, so the fingers start at 1, 3.3,
    // 5.6 and 7.9 and end at 9.9. The palm is 4 * 2 + 0.9 = 8.9 wide from the same left edge, so
    // it ends at 9.9 too.
    const double finger = box.width() / 5;
    for (int n = 0; n < 4; ++n) {
        const double top = box.top() + (n == 0 || n == 3 ? 1.5 : 0);
        painter.drawRoundedRect(
            QRectF(box.left() + 1 + n * (finger + 0.3), top, finger, box.height() * 0.6),
            finger / 2, finger / 2);
    }
    painter.drawRoundedRect(QRectF(box.left() + 1, box.top() + box.height() * 0.4, 4 * finger + 0.9,
                                   box.height() * 0.6),
                            2, 2);
}

}  // namespace

PrivacyLaneView::PrivacyLaneView(PrivacyLane& lane, double laneWidth, QWidget* parent)
    : SegmentLaneView(lane.segments(), laneWidth, parent),
      m_lane(lane),
      m_spinnerTimer(new QTimer(this)) {
    m_spinnerTimer->setInterval(120);
    connect(m_spinnerTimer, &QTimer::timeout, this, [this] {
        for (const auto& [id, view] : itemViews()) {
            // The cast holds because buildItems() makes no other kind of view; a second item type
            // in this lane would break it here, in itemView() and in itemsChanged().
            auto* block = static_cast<PrivacyLaneItemView*>(view);
            if (block->blockState().analysing) block->advanceSpinner();
        }
    });
    takeTheme();
    collapsedRow()->setToolTip(QString::fromUtf8(privacyLaneCollapsedTooltip));
    m_analysisSubscription = lane.inspector().subscribe([this](const auto&) { refreshItems(); });
    m_laneSubscription = lane.subscribe([this](const auto&) { refreshItems(); });
    buildFirst();
}

PrivacyLaneView::~PrivacyLaneView() = default;

PrivacyLanePalette PrivacyLaneView::lanePalette() const {
    return PrivacyLanePalette::of(kelvarTheme(this));
}

void PrivacyLaneView::takeTheme() {
    const PrivacyLanePalette theme = lanePalette();
    collapsedRow()->setLook(
        {theme.controlActive, theme.glassStroke, theme.textSecondary, &paintPrivacySymbol});
}

bool PrivacyLaneView::event(QEvent* event) {
    // The lane may be made before it joins its window, and the window's theme may change.
    if (event->type() == kelvarThemeChangeEventType() || event->type() == QEvent::Show ||
        event->type() == QEvent::ParentChange)
        takeTheme();
    return SegmentLaneView::event(event);
}

PrivacyLaneItemView* PrivacyLaneView::itemView(const Uuid& id) const {
    // A null pointer stays null through the cast, so callers must check the result for an id that
    // has no block.
    return static_cast<PrivacyLaneItemView*>(itemViewOf(id));
}

void PrivacyLaneView::buildItems() {
    const std::vector<PrivacyLaneItem> items = m_lane.items();
    // Taken from the full item list, before any block is made, so the background also counts items
    // that get no view.
    m_hasItems = !items.empty();
    // A view already kept for an id is given the new item and width in place; the first lambda
    // runs where a new view is needed.
    for (const PrivacyLaneItem& item : items)
        keepShownItemView<PrivacyLaneItemView>(
            item.id, m_lane.displayRange(item),
            [&] { return new PrivacyLaneItemView(m_lane, item, laneWidth(), this); },
            [&](PrivacyLaneItemView& kept) { kept.setItem(item, laneWidth()); });
}

bool PrivacyLaneView::isCollapsed() const {
    return m_lane.isCollapsed();
}

void PrivacyLaneView::toggleCollapsed() {
    m_lane.toggleCollapsed();
}

double PrivacyLaneView::laneHeight() const {
    return m_lane.isCollapsed() ? privacyLaneSecondaryRowHeight : m_lane.height();
}

QString PrivacyLaneView::collapsedSummary() const {
    return QString::fromStdString(privacyLaneSummary(m_lane.items()));
}

void PrivacyLaneView::itemsChanged() {
    const bool spinning =
        !m_lane.isCollapsed() &&
        std::any_of(itemViews().begin(), itemViews().end(), [](const auto& entry) {
            return static_cast<const PrivacyLaneItemView*>(entry.second)->blockState().analysing;
        });
    // Starting an active timer would restart its 120 ms wait, so refreshes that come faster than
    // that could hold the spinner still.
    if (spinning && !m_spinnerTimer->isActive())
        m_spinnerTimer->start();
    else if (!spinning)
        m_spinnerTimer->stop();
}

void PrivacyLaneView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An empty lane gets half the fill strength of one with items.
    const double opacity = m_hasItems ? 0.1 : 0.05;
    const PrivacyLanePalette theme = lanePalette();
    kelvarPaintOutlinedRect(painter, rect(), kelvarColorAtOpacity(theme.controlActive, opacity),
                            kelvarColorAtOpacity(theme.glassStroke, 0.5));
}

}  // namespace vexelo
