// The popup menus of the lists: items with their object names, captions and
// the shortcut they show, and a popup on the release of the right button.
#pragma once

#include <QKeySequence>
#include <QObject>

class QAbstractItemView;
class QAction;
class QMenu;
class QString;

namespace kestrovan {

// A popup menu named like its list's menu ("D4").
QMenu *makeListMenu(const char *objectName, QWidget *parent);
// Adds an item; its shortcut is shown in the menu and acts only while the
// menu is open (the lists take their keys themselves, on release).
QAction *addMenuItem(QMenu *menu, const char *objectName, const QString &caption, const QKeySequence &shortcut = {});
// Pops the menu up where the right mouse button is released over the view.
void popUpOnRightRelease(QAbstractItemView *view, QMenu *menu);

} // namespace kestrovan
