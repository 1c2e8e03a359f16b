#include "Vexelo/UI/Kit/KelvarCloseWindowShortcut.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace vexelo {

void addCloseWindowShortcut(QWidget& window) {
    auto* shortcut = new QShortcut(QKeySequence::Close, &window);
    shortcut->setObjectName(QStringLiteral("closeWindowShortcut"));
    // The window's own, whichever of its controls has the focus; never another window's.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &window, [&window] { window.close(); });
}

}  // namespace vexelo
