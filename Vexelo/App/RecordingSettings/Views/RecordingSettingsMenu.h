#pragma once

// The recording window's settings menu: "Setup & Permissions", then the theme list with a check
// mark before the current theme.

#include <QString>
#include <functional>

#include "Vexelo/UI/Theme/KelvarThemeID.h"

class QMenu;
class QWidget;

namespace vexelo {

class KelvarThemeStore;

// "✓ Ice Blue" for the current theme, "  Ice Blue" (two blanks) for the others, so the names
// line up.
QString themeMenuItemTitle(KelvarThemeID id, bool isCurrent);

// Fills `menu` anew from `store`. `showSetupAndPermissions` runs after the menu has closed; a
// theme other than the current one is selected then too, the current one does nothing.
void fillRecordingSettingsMenu(QMenu& menu, KelvarThemeStore& store, QWidget* context,
                               std::function<void()> showSetupAndPermissions);

}  // namespace vexelo
