#pragma once

// The inspector's column of tab buttons, in rail order; the selected tab merges into the
// panel on its right.

#include <QWidget>
#include <functional>
#include <map>
#include <optional>

#include "Vexelo/Editor/Session/InspectorTab.h"

namespace vexelo {

class InspectorTabRail : public QWidget {
public:
    static constexpr int railWidth = 48;
    static constexpr int tabHeight = 40;

    explicit InspectorTabRail(QWidget* parent = nullptr);

    // Shows only the offered tabs, with `selected` lit.
    void setTabs(const std::function<bool(InspectorTab)>& isAvailable, InspectorTab selected);
    std::function<void(InspectorTab)> onSelect;
    std::function<void(std::optional<InspectorTab>)> onHover;

    QWidget* button(InspectorTab tab) const;

private:
    std::map<InspectorTab, QWidget*> m_buttons;
};

}  // namespace vexelo
