#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLaneView.h"

#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyLane.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLaneItemView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

namespace {

int lanePoints(double value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

PrivacyLaneView::PrivacyLaneView(PrivacyLane& lane, double laneWidth,
                                 const PrivacyLanePalette& theme, QWidget* parent)
    : QWidget(parent),
      m_lane(lane),
      m_laneWidth(laneWidth),
      m_theme(theme),
      m_collapsedStrip(new QPushButton(this)),
      m_spinnerTimer(new QTimer(this)),
      m_playheadWatch(lane.store().project()) {
    m_spinnerTimer->setInterval(120);
    connect(m_spinnerTimer, &QTimer::timeout, this, [this] {
        for (const auto& [id, view] : m_itemViews)
            if (view->blockState().analysing) view->advanceSpinner();
    });
    m_collapsedStrip->setFlat(true);
    m_collapsedStrip->setCursor(Qt::PointingHandCursor);
    m_collapsedStrip->setToolTip(QString::fromUtf8(privacyLaneCollapsedTooltip));
    connect(m_collapsedStrip, &QPushButton::clicked, this, [this] { m_lane.toggleCollapsed(); });
    // Playback moves the playhead at every tick; the lane does not show it.
    m_storeSubscription = lane.store().subscribe([this](const TimelineEditorStoreChanges& changes) {
        // The lane shows the project alone: the store's saves, waveforms and history leave it.
        if (!changes.contains(TimelineEditorStoreProperty::project)) return;
        if (!m_playheadWatch.onlyPlayheadMoved(changes, m_lane.store().project())) rebuild();
    });
    m_analysisSubscription = lane.inspector().subscribe([this](const auto&) { refreshBlocks(); });
    m_laneSubscription = lane.subscribe([this](const auto&) { refreshBlocks(); });
    rebuild();
}

PrivacyLaneView::~PrivacyLaneView() = default;

void PrivacyLaneView::setLaneWidth(double laneWidth) {
    m_laneWidth = laneWidth;
    rebuild();
}

void PrivacyLaneView::setLaneScale(const TimelineLaneScale& scale) {
    // The canvas hands the scale over at every layout and scroll; the items change with the
    // store, which the view follows itself.
    const bool insetChanged =
        m_lane.state().laneContentLeadingInset != scale.laneContentLeadingInset;
    if (insetChanged) m_lane.setLaneContentLeadingInset(scale.laneContentLeadingInset);
    if (insetChanged || scale.width != m_laneWidth) setLaneWidth(scale.width);
}

PrivacyLaneItemView* PrivacyLaneView::itemView(const Uuid& id) const {
    const auto found = m_itemViews.find(id);
    return found == m_itemViews.end() ? nullptr : found->second;
}

void PrivacyLaneView::rebuild() {
    const std::vector<PrivacyLaneItem> items = m_lane.items();
    m_hasItems = !items.empty();

    std::unordered_map<Uuid, PrivacyLaneItemView*> kept;
    for (const PrivacyLaneItem& item : items) {
        PrivacyLaneItemView* view = nullptr;
        if (const auto found = m_itemViews.find(item.id); found != m_itemViews.end()) {
            view = found->second;
            m_itemViews.erase(found);
            view->setItem(item, m_laneWidth);
        } else {
            view = new PrivacyLaneItemView(m_lane, item, m_laneWidth, m_theme, this);
        }
        kept.emplace(item.id, view);
    }
    // Gone from the project: a view may be inside its own event handler, so it goes later.
    for (const auto& [id, view] : m_itemViews) {
        view->hide();
        view->deleteLater();
    }
    m_itemViews = std::move(kept);

    const bool collapsed = m_lane.isCollapsed();
    if (collapsed) {
        setFixedSize(lanePoints(m_laneWidth), lanePoints(privacyLaneSecondaryRowHeight));
        m_collapsedStrip->setText(QString::fromStdString(privacyLaneSummary(items)));
        m_collapsedStrip->setGeometry(rect());
    } else {
        setFixedSize(lanePoints(m_laneWidth), lanePoints(privacyLaneHeight(items)));
    }
    m_collapsedStrip->setVisible(collapsed);
    for (const auto& [id, view] : m_itemViews) view->setVisible(!collapsed);
    updateSpinnerTimer();
    update();
}

void PrivacyLaneView::refreshBlocks() {
    for (const auto& [id, view] : m_itemViews) view->refresh();
    updateSpinnerTimer();
}

void PrivacyLaneView::updateSpinnerTimer() {
    const bool spinning =
        !m_lane.isCollapsed() &&
        std::any_of(m_itemViews.begin(), m_itemViews.end(),
                    [](const auto& entry) { return entry.second->blockState().analysing; });
    if (spinning && !m_spinnerTimer->isActive())
        m_spinnerTimer->start();
    else if (!spinning)
        m_spinnerTimer->stop();
}

void PrivacyLaneView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double opacity = m_hasItems ? 0.1 : 0.05;
    kelvarPaintOutlinedRect(painter, rect(), kelvarColorAtOpacity(m_theme.controlActive, opacity),
                            kelvarColorAtOpacity(m_theme.glassStroke, 0.5));
}

}  // namespace vexelo
