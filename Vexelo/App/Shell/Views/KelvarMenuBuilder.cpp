#include "Vexelo/App/Shell/Views/KelvarMenuBuilder.h"

#include "Vexelo/App/Shell/State/KelvarMenuBarImages.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"

namespace vexelo {

void fillKelvarMenu(QMenu& menu, const std::vector<KelvarMenuItem>& items,
                    const KelvarMenuHandler& handler) {
    menu.clear();
    const QColor text = menu.palette().color(QPalette::Active, QPalette::WindowText);
    const QColor tertiary = menu.palette().color(QPalette::Disabled, QPalette::WindowText);
    for (const KelvarMenuItem& item : items) {
        if (item.separatorBefore) menu.addSeparator();
        // "&" marks a mnemonic in a menu: "Setup & Permissions" keeps its ampersand.
        QAction* action =
            menu.addAction(QString(item.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setObjectName(item.title);
        action->setEnabled(item.enabled);
        // Each window's menu bar has its own actions: their keys work in their own window.
        if (!item.key.isEmpty()) action->setShortcut(QKeySequence(item.key));
        // The kit's pictures first (the theme symbols are the kit's), then the shell's own.
        if (hasKelvarSymbol(item.symbol))
            action->setIcon(kelvarSymbolIcon(item.symbol, item.enabled ? text : tertiary, 16));
        else if (!item.symbol.isEmpty())
            action->setIcon(makeMenuItemIcon(item.symbol, item.enabled, text, tertiary));
        // A theme is a choice among several: its item carries the mark of the current one.
        if (item.themeIndex >= 0) {
            action->setCheckable(true);
            action->setProperty(kelvarThemeIndexProperty, item.themeIndex);
        }
        QObject::connect(action, &QAction::triggered, &menu, [handler, item] { handler(item); });
    }
}

}  // namespace vexelo
