/*
 * Drives open menus purely through Qt's accessibility tree, as assistive software would, and
 * checks that a press there ends like a mouse click. The helpers form a chain: the tree is
 * searched for an open menu, the menu for an item by name, and the item's action interface is
 * asked to act. Presses are deferred, so the tests must run the event loop before they look at the
 * result. Menus that block while open are driven by timers set up beforehand, with a later timer
 * that closes them if a press fails.
 */
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include "../UITestApplication.h"
#include "Vexelo/UI/Kit/KelvarMenuAccessibility.h"
#include "Vexelo/UI/Kit/KelvarMenuButton.h"

namespace vexelo {
namespace {

using MenuAccessibilityTest = UITest;

// The open menu the application lists, as a screen reader walking down from the program meets it.
QAccessibleInterface* openMenuInTree(const QMenu* menu) {
    // Only the direct children of the application's interface are compared, so a closed menu and a
    // submenu hanging under its item both come back as null.
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; app && i < app->childCount(); ++i)
        if (QAccessibleInterface* child = app->child(i); child && child->object() == menu)
            return child;
    return nullptr;
}

// Names are compared exactly as the tree spells them, with mnemonic marks already resolved:
// "&Split" is found as "Split" and "Snap && Align" as "Snap & Align". A null menu yields null, so
// a failed lookup travels on to press() and fails there.
QAccessibleInterface* itemNamed(QAccessibleInterface* menu, const QString& name) {
    for (int i = 0; menu && i < menu->childCount(); ++i)
        if (QAccessibleInterface* item = menu->child(i);
            item && item->text(QAccessible::Name) == name)
            return item;
    return nullptr;
}

// A failed ASSERT returns from this helper only; the calling test goes on with its next statement.
void press(QAccessibleInterface* item, const QString& action) {
    ASSERT_TRUE(item && item->actionInterface());
    ASSERT_TRUE(item->actionInterface()->actionNames().contains(action));
    item->actionInterface()->doAction(action);
}

TEST_F(MenuAccessibilityTest, AnOpenContextMenuIsInTheTreeAndAPressedItemIsAClick) {
    QWidget window;
    window.setAccessibleName(QStringLiteral("Window"));
    window.resize(300, 200);
    window.show();
    auto* menu = new QMenu(&window);
    QAction* split = menu->addAction(QStringLiteral("&Split"));
    menu->addSeparator();
    QAction* snap = menu->addAction(QStringLiteral("Snap && Align"));
    snap->setCheckable(true);
    QAction* off = menu->addAction(QStringLiteral("Unavailable"));
    off->setEnabled(false);
    // Created before the first opening, so it also counts a trigger that pressing another item
    // would wrongly cause; the zero count further down relies on that.
    QSignalSpy splits(split, &QAction::triggered);

    EXPECT_FALSE(openMenuInTree(menu)) << "a closed menu is not in the tree";
    kelvarPopUpMenu(menu, window.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(menu->isVisible());
    QAccessibleInterface* tree = openMenuInTree(menu);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->role(), QAccessible::PopupMenu);
    // Up and down agree: the menu's parent lists it at the index it says.
    ASSERT_TRUE(tree->parent());
    EXPECT_EQ(tree->parent()->object(), qApp);
    EXPECT_EQ(tree->parent()->child(tree->parent()->indexOfChild(tree))->object(), menu);
    // The separator counts as a child: Split is 0, the separator 1, Snap 2 and Unavailable 3.
    ASSERT_EQ(tree->childCount(), 4);
    EXPECT_EQ(tree->child(1)->role(), QAccessible::Separator);
    QAccessibleInterface* splitItem = itemNamed(tree, QStringLiteral("Split"));
    ASSERT_TRUE(splitItem);
    EXPECT_EQ(splitItem->role(), QAccessible::MenuItem);
    EXPECT_EQ(splitItem->parent()->object(), menu);
    EXPECT_EQ(tree->indexOfChild(splitItem), 0);
    // Both rectangles are in screen coordinates, since an open menu is a window of its own.
    EXPECT_TRUE(splitItem->rect().intersects(menu->geometry()));
    QAccessibleInterface* snapItem = itemNamed(tree, QStringLiteral("Snap & Align"));
    ASSERT_TRUE(snapItem);
    EXPECT_TRUE(snapItem->state().checkable);
    EXPECT_FALSE(snapItem->state().checked);
    QAccessibleInterface* offItem = itemNamed(tree, QStringLiteral("Unavailable"));
    ASSERT_TRUE(offItem);
    EXPECT_TRUE(offItem->state().disabled);
    // The disabled item still has an action interface but offers no action names, so press() would
    // fail on it at its second assertion.
    EXPECT_TRUE(offItem->actionInterface()->actionNames().isEmpty());

    // A checkable item flips once and the menu closes, as under a click.
    press(snapItem, QAccessibleActionInterface::pressAction());
    // The press is only queued until here; without this the item would still be unchecked and the
    // menu open.
    QApplication::processEvents();
    EXPECT_TRUE(snap->isChecked());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(openMenuInTree(menu));

    // The menu is looked up again for its second opening instead of reusing the interface pointers
    // of the first.
    kelvarPopUpMenu(menu, window.mapToGlobal(QPoint(20, 20)));
    press(itemNamed(openMenuInTree(menu), QStringLiteral("Split")),
          QAccessibleActionInterface::pressAction());
    EXPECT_EQ(splits.count(), 0) << "the press is carried out after the request returns";
    QApplication::processEvents();
    EXPECT_EQ(splits.count(), 1);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(MenuAccessibilityTest, ARunningMenuReturnsTheItemPressedThroughTheTree) {
    QWidget window;
    window.resize(300, 200);
    window.show();
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Copy"));
    QAction* paste = menu.addAction(QStringLiteral("Paste"));
    QMenu* more = menu.addMenu(QStringLiteral("More"));
    QAction* deep = more->addAction(QStringLiteral("Deep"));

    // The first run picks "Paste"; the second opens "More" and picks "Deep" inside it.
    QList<QAction*> chosen;
    for (int run = 0; run < 2; ++run) {
        // kelvarExecMenu blocks until the menu ends, so the press has to be queued before that
        // call and runs inside the menu's own event loop.
        QTimer::singleShot(0, &window, [&, run] {
            QAccessibleInterface* tree = openMenuInTree(&menu);
            ASSERT_TRUE(tree);
            if (run == 0) {
                press(itemNamed(tree, QStringLiteral("Paste")),
                      QAccessibleActionInterface::pressAction());
                return;
            }
            QAccessibleInterface* moreItem = itemNamed(tree, QStringLiteral("More"));
            ASSERT_TRUE(moreItem);
            EXPECT_TRUE(moreItem->state().hasPopup);
            press(moreItem, QAccessibleActionInterface::showMenuAction());
            // The submenu opens after the request returns, so the second step waits 50 ms before
            // looking for it.
            QTimer::singleShot(50, &window, [&] {
                ASSERT_TRUE(more->isVisible());
                // The path down is application, menu, "More", submenu, "Deep": the submenu is the
                // first child of the item that opens it.
                QAccessibleInterface* sub =
                    itemNamed(openMenuInTree(&menu), QStringLiteral("More"))->child(0);
                ASSERT_TRUE(sub);
                EXPECT_EQ(sub->object(), more);
                EXPECT_FALSE(openMenuInTree(more)) << "a submenu hangs under its item only";
                EXPECT_EQ(sub->parent()->text(QAccessible::Name), "More");
                press(itemNamed(sub, QStringLiteral("Deep")),
                      QAccessibleActionInterface::pressAction());
            });
        });
        // Should the tree fail, the menu still ends.
        QTimer::singleShot(3000, &menu, [&] { menu.close(); });
        chosen << kelvarExecMenu(menu, window.mapToGlobal(QPoint(10, 10)));
    }
    // The second result is an action of the submenu, so the outer call must return the item picked
    // at any depth reached here, not "More" itself.
    EXPECT_EQ(chosen, (QList<QAction*>{paste, deep}));
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(MenuAccessibilityTest, AMenuButtonsMenuOpensThroughTheTreeWithoutWaiting) {
    QWidget window;
    window.resize(300, 200);
    auto* button = new KelvarMenuButton(&window);
    button->setText(QStringLiteral("Ratio"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    QAction* square = menu->addAction(QStringLiteral("1:1"));
    button->setMenu(menu);
    window.show();
    QSignalSpy picked(square, &QAction::triggered);
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->text(QAccessible::Name), "Ratio");
    // Once the menu is up, its item is pressed through the tree.
    QObject::connect(menu, &QMenu::aboutToShow, &window, [&] {
        // aboutToShow is emitted before the menu is visible; the zero timer puts the lookup off
        // until the menu is in the tree.
        QTimer::singleShot(0, &window, [&] {
            press(itemNamed(openMenuInTree(menu), QStringLiteral("1:1")),
                  QAccessibleActionInterface::pressAction());
        });
    });
    QTimer::singleShot(3000, menu, [menu] { menu->close(); });
    press(tree, QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(menu->isVisible()) << "the press returns before the menu opens";
    // This one call carries the opening, the press queued from aboutToShow and the closing, which
    // is why the count is checked straight after it.
    QApplication::processEvents();
    EXPECT_EQ(picked.count(), 1);
    EXPECT_FALSE(menu->isVisible());
}

}  // namespace
}  // namespace vexelo
