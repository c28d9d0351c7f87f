// Driving a window as its user does: QTest mouse and key events on the real
// widgets (a click on a button or picture, a row of a list, a menu of the
// menu bar and an entry of it, a right-click), never a call of the handler.
#pragma once

#include "wait_for_events.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace morvel::test {

// Shows the window and waits until it can take input.
inline bool showForInput(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window);
}

inline void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {},
                  QPoint at = {})
{
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, button, modifiers, at.isNull() ? widget->rect().center() : at);
}

inline void doubleClick(QWidget *widget, QPoint at = {})
{
    ASSERT_TRUE(widget);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

// A click on the box of a check box or option button.
inline void clickBox(QWidget *box)
{
    ASSERT_TRUE(box);
    click(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
}

// A click on row `row` of a list or table.
inline void clickRow(QAbstractItemView *view, int row, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    click(view->viewport(), button, modifiers, view->visualRect(index).center());
}

// The pop-up menu that is open now, if any.
inline QMenu *openPopup()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Opens a menu of the menu bar with a click on its title; true when it shows.
inline bool openMenu(QMenuBar *bar, QMenu *menu)
{
    const QRect title = bar->actionGeometry(menu->menuAction());
    if (title.isEmpty())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, title.center());
    return waitForEvents([&] { return menu->isVisible(); }, 2000);
}

// Opens a submenu of an open menu by pointing at its entry.
inline bool openSubmenu(QMenu *open, QMenu *submenu)
{
    const QRect entry = open->actionGeometry(submenu->menuAction());
    if (entry.isEmpty())
        return false;
    QTest::mouseMove(open, entry.center());
    QTest::mouseClick(open, Qt::LeftButton, {}, entry.center());
    return waitForEvents([&] { return submenu->isVisible(); }, 2000);
}

// Clicks an entry of an open menu; the menu closes and the entry runs.
inline bool chooseEntry(QMenu *open, QAction *entry)
{
    const QRect place = open->actionGeometry(entry);
    if (place.isEmpty() || !open->isVisible())
        return false;
    QTest::mouseMove(open, place.center());
    QTest::mouseClick(open, Qt::LeftButton, {}, place.center());
    return true;
}

// Opens the top menu and clicks `entry` in it (submenus: chooseThroughMenus).
inline bool chooseFromMenuBar(QMenuBar *bar, QMenu *top, QAction *entry)
{
    return openMenu(bar, top) && chooseEntry(top, entry);
}

// The menus from the one on the menu bar down to the one that holds `entry`.
inline QList<QMenu *> menuPath(QAction *entry)
{
    QList<QMenu *> path;
    for (QAction *a = entry; a;) {
        QMenu *holder = nullptr;
        bool onBar = false;
        for (QObject *o : a->associatedObjects()) {
            if (auto *m = qobject_cast<QMenu *>(o))
                holder = m;
            onBar = onBar || qobject_cast<QMenuBar *>(o);
        }
        if (onBar || !holder)
            break;
        path.prepend(holder);
        a = holder->menuAction();
    }
    return path;
}

// Clicks `entry` through the menus that hold it, from the menu bar down.
inline bool chooseThroughMenus(QMenuBar *bar, QAction *entry)
{
    const QList<QMenu *> path = menuPath(entry);
    if (path.isEmpty() || !openMenu(bar, path.first()))
        return false;
    for (int i = 1; i < path.size(); ++i)
        if (!openSubmenu(path[i - 1], path[i]))
            return false;
    return chooseEntry(path.last(), entry);
}

// The entry of a menu with this caption (mnemonic marks included).
inline QAction *entryNamed(QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// Closes every open pop-up with Escape, as the user does.
inline void closePopups()
{
    for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
}

} // namespace morvel::test
