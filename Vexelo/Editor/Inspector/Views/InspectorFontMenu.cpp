#include "Vexelo/Editor/Inspector/Views/InspectorFontMenu.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Rendering/Overlays/DrawingFont.h"

namespace vexelo {

namespace {

// Marks the item of a family the machine lacks, so that it goes once another is selected.
constexpr int standInRole = Qt::UserRole + 1;

void addFamily(QComboBox& menu, TimelineTextReplacementFontFamily family,
               InspectorFontMenuFaces faces, bool standIn) {
    menu.addItem(drawingFontMenuTitle(family), static_cast<int>(family));
    const int index = menu.count() - 1;
    if (faces == InspectorFontMenuFaces::shown)
        menu.setItemData(index, resolveDrawingFont(family, "regular", 13), Qt::FontRole);
    if (standIn) menu.setItemData(index, true, standInRole);
}

}  // namespace

void fillInspectorFontMenu(QComboBox& menu, InspectorFontMenuFaces faces) {
    for (TimelineTextReplacementFontFamily family : allCases<TimelineTextReplacementFontFamily>())
        if (isDrawingFontAvailable(family)) addFamily(menu, family, faces, false);
}

void selectInspectorFontMenuFamily(QComboBox& menu, TimelineTextReplacementFontFamily family,
                                   InspectorFontMenuFaces faces) {
    const QSignalBlocker quiet(&menu);
    const int wanted = static_cast<int>(family);
    for (int i = menu.count() - 1; i >= 0; --i)
        if (menu.itemData(i, standInRole).toBool() && menu.itemData(i).toInt() != wanted)
            menu.removeItem(i);
    // findData() gives -1 for a family without an item, and the new item is then found by the same
    // lookup.
    if (menu.findData(wanted) < 0) addFamily(menu, family, faces, true);
    menu.setCurrentIndex(menu.findData(wanted));
}

}  // namespace vexelo
