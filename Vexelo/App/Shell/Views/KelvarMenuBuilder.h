#pragma once

// Menus made from the shell's tables: one QAction per item, its icon the item's symbol in the
// menu's text colour (dimmed when disabled).

#include <QMenu>
#include <functional>
#include <vector>

#include "Vexelo/App/Shell/State/KelvarMenuTables.h"

namespace vexelo {

using KelvarMenuHandler = std::function<void(const KelvarMenuItem&)>;

// The property of a theme item's action holding its index in the theme list; such actions are
// checkable, and their owner checks the current theme's.
inline constexpr const char* kelvarThemeIndexProperty = "vexeloThemeIndex";

// Fills `menu` (emptied first) with the items; a choice calls `handler` with its item.
void fillKelvarMenu(QMenu& menu, const std::vector<KelvarMenuItem>& items,
                    const KelvarMenuHandler& handler);

}  // namespace vexelo
