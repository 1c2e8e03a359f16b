/*
 * Rebuilds a menu with a setup action and one entry per theme, ticking the selected one. Picks are
 * acted on through a zero-delay timer, so neither the callback nor the theme change runs inside
 * the menu's own signal.
 */
#include "Vexelo/App/RecordingSettings/Views/RecordingSettingsMenu.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

// Both prefixes are two characters long, so ticked and unticked titles start at about the same
// place.
QString themeMenuItemTitle(KelvarThemeID id, bool isCurrent) {
    return (isCurrent ? QStringLiteral("✓ ") : QStringLiteral("  ")) + kelvarThemeTitle(id);
}

void fillRecordingSettingsMenu(QMenu& menu, KelvarThemeStore& store, QWidget* context,
                               std::function<void()> showSetupAndPermissions) {
    // Deletes the actions the menu owns along with their connections, so refilling adds no
    // duplicates.
    menu.clear();
    QPointer<QWidget> owner(context);
    QAction* setup = menu.addAction(
        kelvarSymbolIcon(QStringLiteral("checklist"), kelvarTheme(context).textPrimary, 16),
        // "&&" shows one ampersand; a single one would mark a mnemonic.
        QStringLiteral("Setup && Permissions"));
    QObject::connect(setup, &QAction::triggered, &menu, [owner, showSetupAndPermissions] {
        // One turn of the event loop later, after the menu has closed.
        QTimer::singleShot(0, owner, [showSetupAndPermissions] { showSetupAndPermissions(); });
    });
    menu.addSeparator();
    menu.addSection(QStringLiteral("Theme"));
    for (KelvarThemeID id : allKelvarThemeIDs) {
        const bool current = store.selectedThemeID() == id;
        QAction* choice = menu.addAction(themeMenuItemTitle(id, current));
        // Unlike the title, this name doesn't change with the tick.
        choice->setObjectName(kelvarThemeRawValue(id));
        // The current theme's entry stays enabled, but picking it does nothing.
        if (current) continue;
        QPointer<KelvarThemeStore> target(&store);
        QObject::connect(choice, &QAction::triggered, &menu, [owner, target, id] {
            QTimer::singleShot(0, owner, [target, id] {
                // Null if the store was destroyed before the timer fired.
                if (target) target->setSelectedThemeID(id);
            });
        });
    }
}

}  // namespace vexelo
