#pragma once

// The desktop's Close Window keys (Ctrl+W, and what else the platform's theme binds to Close)
// on one of Vexelo's windows: they close it as its title bar's close button does, through its
// own close handling (an editor saves first, and may keep itself open).

class QWidget;

namespace vexelo {

void addCloseWindowShortcut(QWidget& window);

}  // namespace vexelo
