#pragma once

// The inspector's column of tab buttons, in rail order, with the title of the hovered one
// floating just left of the rail over the editor's main column; the selected tab's shape reaches
// towards the panel on its right.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "Vexelo/Editor/Session/InspectorTab.h"

namespace vexelo {

class KelvarAnimatedValue;

class InspectorTabRail : public QWidget {
public:
    static constexpr int railWidth = 48;

    // `titleHost` holds the floating title; the rail's window when not given, so that the title
    // lies over the editor's main column.
    explicit InspectorTabRail(QWidget* parent = nullptr, QWidget* titleHost = nullptr);
    ~InspectorTabRail() override;

    // Shows only the offered tabs, `selected` lit and `hovered` titled.
    void setTabs(const std::function<bool(InspectorTab)>& isAvailable, InspectorTab selected,
                 std::optional<InspectorTab> hovered);
    std::function<void(InspectorTab)> onSelect;
    // The pointer entered (true) or left the button of a tab.
    std::function<void(InspectorTab, bool)> onHover;

    QWidget* button(InspectorTab tab) const;
    // The floating title, shown while a tab with a button is hovered.
    QWidget* hoverTitle() const { return m_hoverTitle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeHoverTitle();

    std::map<InspectorTab, QWidget*> m_buttons;
    std::vector<InspectorTab> m_available;
    InspectorTab m_selected = InspectorTab::background;
    std::optional<InspectorTab> m_hovered;
    bool m_showingTabs = false;
    QWidget* m_titleHost;
    // Lives in the host, which may go first.
    QPointer<QWidget> m_hoverTitle;
    // 0 to 1 while the selected tab's shape and icon move to a newly selected tab.
    KelvarAnimatedValue* m_selection;
    InspectorTab m_previousSelected = InspectorTab::background;
};

}  // namespace vexelo
