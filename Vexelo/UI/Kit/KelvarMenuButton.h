#pragma once

#include <QToolButton>

namespace vexelo {

// A tool button that opens a menu, with the open menu as its child in the accessibility tree.
// A popup menu is no child of the application there, so a screen reader walking the window
// would not find the items of a button's menu otherwise.
class KelvarMenuButton : public QToolButton {
    Q_OBJECT

public:
    explicit KelvarMenuButton(QWidget* parent = nullptr);
};

}  // namespace vexelo
