/*
 * State travels in one direction here: the rail's callbacks only write the session state through
 * m_updateState, and refresh() reads that state back to draw the rail and pick the page. Pages
 * stay in m_made once made and are hidden rather than destroyed, so a switch only changes
 * visibility and swaps scroll offsets. Each showing of a page ends by scheduling the pending
 * focus. makePageAfterFirstPaint() has to come before the first refresh(), or that refresh makes
 * the page at once.
 */
#include "Vexelo/Editor/Inspector/Views/InspectorColumn.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Vexelo/Editor/Inspector/InspectorFocus.h"
#include "Vexelo/Editor/Inspector/InspectorRail.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSidebarFade.h"
#include "Vexelo/Editor/Inspector/Views/InspectorTabRail.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"

namespace vexelo {

namespace {

constexpr int inspectorPanelWidth = 324;

}  // namespace

InspectorColumn::InspectorColumn(const TimelineEditorState& state, StateChange updateState,
                                 std::function<QWidget*(InspectorTab)> makePage, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_updateState(std::move(updateState)),
      m_makePage(std::move(makePage)) {
    m_rail = new InspectorTabRail(this);
    m_rail->onSelect = [this](InspectorTab tab) {
        m_updateState([tab](TimelineEditorState& s) { s.selectedInspectorTab = tab; });
    };
    m_rail->onHover = [this](InspectorTab tab, bool entered) {
        // The next hover is worked out from the one stored at that moment, because entering one
        // tab and leaving another arrive as separate calls.
        m_updateState([tab, entered](TimelineEditorState& s) {
            s.hoveredInspectorTab = inspectorRailHoverAfter(s.hoveredInspectorTab, tab, entered);
        });
    };
    m_panel = new KelvarPanel(10, this);
    m_panel->setAccessibleName(QStringLiteral("Inspector"));
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    m_scroller = new QScrollArea(m_panel);
    m_scroller->setAccessibleName(QStringLiteral("Inspector content"));
    m_scroller->setWidgetResizable(true);
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->verticalScrollBar()->setAccessibleName(QStringLiteral("Inspector vertical scroll"));
    m_scroller->viewport()->setAutoFillBackground(false);
    m_stack = new QWidget;
    m_pages = new QVBoxLayout(m_stack);
    m_pages->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last item, so spare height gathers below the pages.
    m_pages->addStretch(1);
    m_scroller->setWidget(m_stack);
    // The panel's own surface shows through the scroller and the pages.
    m_scroller->setAutoFillBackground(false);
    m_scroller->viewport()->setAutoFillBackground(false);
    m_stack->setAutoFillBackground(false);
    panelLayout->addWidget(m_scroller);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(m_rail, 0, Qt::AlignTop);
    m_panel->setFixedWidth(inspectorPanelWidth);
    row->addWidget(m_panel);
}

QWidget* InspectorColumn::rail() const {
    return m_rail;
}

QWidget* InspectorColumn::panel() const {
    return m_panel;
}

QWidget* InspectorColumn::page(InspectorTab tab) {
    if (const auto found = m_made.find(tab); found != m_made.end()) return found->second;
    QWidget* page = m_makePage(tab);
    page->setParent(m_stack);
    page->hide();
    // Hidden before it joins the layout, so a page asked for through page() alone does not appear
    // beside the one shown. With only the stretch present count() is 1 and the first page goes in
    // at index 0; the second goes in at 1.
    m_made[tab] = page;
    m_pages->insertWidget(m_pages->count() - 1, page);
    return page;
}

void InspectorColumn::refresh(const TimelineProject& project) {
    m_rail->setTabs([&](InspectorTab tab) { return isInspectorTabAvailable(project, tab); },
                    m_state.selectedInspectorTab, m_state.hoveredInspectorTab);
    // While the first paint is awaited only the rail is brought up to date; the timer in
    // eventFilter() shows the page later.
    if (!m_pageAwaitsPaint) showSelectedPage();
}

void InspectorColumn::makePageAfterFirstPaint() {
    if (m_pageAwaitsPaint) return;
    m_pageAwaitsPaint = true;
    m_panel->installEventFilter(this);
}

bool InspectorColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel && event->type() == QEvent::Paint && m_pageAwaitsPaint) {
        // One paint is enough. The flag stays set until the timer fires, so a refresh() in between
        // still makes no page, and the page is built outside the paint event.
        m_panel->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            m_pageAwaitsPaint = false;
            showSelectedPage();
        });
    }
    return QWidget::eventFilter(watched, event);
}

// Also runs when the tab is unchanged, in which case the scroll position is left alone and only
// visibility and focus are handled.
void InspectorColumn::showSelectedPage() {
    page(m_state.selectedInspectorTab);
    const InspectorTab shown = m_state.selectedInspectorTab;
    const bool switched = m_shownTab != shown;
    // Read before the pages change visibility: a shorter page would lower the bar's maximum and
    // clamp the value to be kept.
    if (switched && m_shownTab)
        m_scrollOffsets[*m_shownTab] = m_scroller->verticalScrollBar()->value();
    for (const auto& [tab, made] : m_made) made->setVisible(tab == shown);
    if (switched) {
        m_shownTab = shown;
        const auto kept = m_scrollOffsets.find(shown);
        const int offset = kept == m_scrollOffsets.end() ? 0 : kept->second;
        // Laid out now, so the offset lands on the page as it is shown; and again once the
        // scroller has taken the page's new height, should that come later.
        m_stack->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The bar clamps to its current maximum: an offset of 600 against a maximum of 400 reads
        // back as 400, and the difference calls for the second try below.
        m_scroller->verticalScrollBar()->setValue(offset);
        if (m_scroller->verticalScrollBar()->value() != offset)
            QTimer::singleShot(0, this, [this, shown, offset] {
                // Another tab may have been shown before this runs, and its offset must not be
                // overwritten.
                if (m_shownTab == shown) m_scroller->verticalScrollBar()->setValue(offset);
            });
    }
    scheduleFocus();
}

void InspectorColumn::fadeWith(QWidget& assistantSide, bool assistantShown) {
    m_fade = new InspectorSidebarFade(*this, assistantSide, assistantShown, parentWidget());
}

void InspectorColumn::showAssistant(bool shown) {
    if (m_fade) m_fade->showAssistant(shown);
}

// Several refreshes in one turn share a single scroll, since the flag holds until scrollToFocus()
// starts.
void InspectorColumn::scheduleFocus() {
    if (m_focusScheduled ||
        (!m_state.pendingInspectorFocusItem && !m_state.pendingZoomCameraKeyframeFocusID))
        return;
    m_focusScheduled = true;
    QTimer::singleShot(0, this, [this] { scrollToFocus(); });
}

void InspectorColumn::scrollToFocus() {
    // Cleared first, so a refresh set off by the state change below can schedule a newer request.
    m_focusScheduled = false;
    // Copies, so that the requests served can be compared with what the state holds afterwards.
    // The change below captures them by reference and so must run before m_updateState returns.
    const std::optional<TimelineSelectionItem> item = m_state.pendingInspectorFocusItem;
    const std::optional<Uuid> keyframe = m_state.pendingZoomCameraKeyframeFocusID;
    if (!item && !keyframe) return;
    if (const auto found = m_made.find(m_state.selectedInspectorTab); found != m_made.end())
        scrollInspectorToFocusRequests(*m_scroller, *found->second, item, keyframe);
    // A request is cleared whether or not a card showed it; a newer one stays for its own turn.
    m_updateState([&](TimelineEditorState& s) {
        if (item)
            s.pendingInspectorFocusItem =
                inspectorFocusAfterScroll(s.pendingInspectorFocusItem, *item);
        if (keyframe)
            s.pendingZoomCameraKeyframeFocusID =
                inspectorFocusAfterScroll(s.pendingZoomCameraKeyframeFocusID, *keyframe);
    });
}

}  // namespace vexelo
