#pragma once

#include <QToolButton>

namespace vexelo {

// A tool button that opens a menu. A screen reader's press opens the menu without waiting for it
// to close, and the open menu is in the accessibility tree (KelvarMenuAccessibility.h).
class KelvarMenuButton : public QToolButton {
    Q_OBJECT

public:
    explicit KelvarMenuButton(QWidget* parent = nullptr);
};

}  // namespace vexelo
