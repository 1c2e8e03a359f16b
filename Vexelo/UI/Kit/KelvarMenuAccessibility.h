#pragma once

// Popup menus in the accessibility tree. A popup is a window of its own that Qt leaves out of the
// application's children, so a screen reader walking the program never meets an open menu, and
// pressing one of Qt's menu items only triggers the action: the menu stays open and a running
// exec() never learns what was chosen. Once installed, every open popup menu is a child of the
// application (the parent the menu already names), and pressing an item is what a click on it
// does.

class QAction;
class QMenu;
class QPoint;

namespace vexelo {

// Idempotent; needs the application object.
void installKelvarMenuAccessibility();

// Every popup menu of the program opens through these (or through a KelvarMenuButton).
void kelvarPopUpMenu(QMenu* menu, const QPoint& globalPosition);
QAction* kelvarExecMenu(QMenu& menu, const QPoint& globalPosition);

}  // namespace vexelo
