// The popup menus of the lists: items with their object names, captions and
// the shortcut they show, and a popup on the release of the right button.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

class QAbstractItemView;
class QAction;
class QMenu;

namespace kestrovan {

// A popup menu named like its list's menu ("D4").
QMenu *makeListMenu(QLatin1StringView objectName, QWidget *parent);
// Adds an item; its shortcut is shown in the menu and acts only while the
// menu is open (the lists take their keys themselves, on release).
QAction *addMenuItem(QMenu *menu, QLatin1StringView objectName, const QString &caption,
                     const QKeySequence &shortcut = {});
// Pops the menu up where the right mouse button is released over the view.
void popUpOnRightRelease(QAbstractItemView *view, QMenu *menu);

} // namespace kestrovan
