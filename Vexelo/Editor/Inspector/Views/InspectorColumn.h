#pragma once

// The inspector's side of the editor's sidebar: the tab rail beside the panel, whose scroller
// shows the page of the selected tab. A tab's page is made when it is first shown: an hour's
// subtitle or privacy rows would otherwise be built, and kept up to date, for pages nobody
// opened. A pending focus (an item's card, a camera keyframe's row) is scrolled to on the next
// turn of the event loop, then cleared.

#include <QWidget>
#include <functional>
#include <map>
#include <optional>

#include "Vexelo/Editor/Session/InspectorTab.h"

class QScrollArea;
class QVBoxLayout;

namespace vexelo {

class InspectorSidebarFade;
class InspectorTabRail;
class KelvarPanel;
struct TimelineEditorState;
struct TimelineProject;

class InspectorColumn : public QWidget {
public:
    // Changes the session state and lets the editor catch up.
    using StateChange = std::function<void(const std::function<void(TimelineEditorState&)>&)>;

    // The state outlives the column.
    InspectorColumn(const TimelineEditorState& state, StateChange updateState,
                    std::function<QWidget*(InspectorTab)> makePage, QWidget* parent = nullptr);

    QWidget* rail() const;
    QWidget* panel() const;
    // The page of `tab`, made now if it was not yet.
    QWidget* page(InspectorTab tab);
    // Shows the tabs the project has and the selected tab's page, and serves a pending focus.
    void refresh(const TimelineProject& project);
    // For a window coming on screen: the selected tab's page is made only on the turn of the
    // event loop after the column's first paint, so the window shows without waiting for it.
    void makePageAfterFirstPaint();
    bool isPageAwaitingPaint() const { return m_pageAwaitsPaint; }
    // The column and `assistantSide` lie in one place of the sidebar and cross-fade
    // (InspectorSidebarFade); `showAssistant` springs towards one of them.
    void fadeWith(QWidget& assistantSide, bool assistantShown);
    void showAssistant(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSelectedPage();
    void scheduleFocus();
    void scrollToFocus();

    const TimelineEditorState& m_state;
    StateChange m_updateState;
    std::function<QWidget*(InspectorTab)> m_makePage;
    InspectorTabRail* m_rail = nullptr;
    KelvarPanel* m_panel = nullptr;
    QScrollArea* m_scroller = nullptr;
    // One page shown at a time; a plain column keeps the pages' height-for-width, which a
    // stacked widget drops.
    QWidget* m_stack = nullptr;
    QVBoxLayout* m_pages = nullptr;
    std::map<InspectorTab, QWidget*> m_made;
    // Each tab opens where it was left (at its top the first time), never at another tab's
    // offset.
    std::optional<InspectorTab> m_shownTab;
    std::map<InspectorTab, int> m_scrollOffsets;
    bool m_focusScheduled = false;
    bool m_pageAwaitsPaint = false;
    InspectorSidebarFade* m_fade = nullptr;
};

}  // namespace vexelo
