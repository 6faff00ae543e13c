/*
 * Builds the lists' popup menus and pops them up on release of the right button. RightRelease
 * watches a view's viewport and calls popup at the global release point. addMenuItem binds each
 * item's shortcut to the menu widget itself.
 */
#include "ui/controls/list_menu.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QMouseEvent>

namespace kestrovan {

namespace {

class RightRelease : public QObject {
public:
    // The filter is a child of the viewport, so it is deleted with it; the menu is only pointed
    // to, not owned.
    RightRelease(QWidget *viewport, QMenu *menu) : QObject(viewport), menu_(menu) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::RightButton)
                menu_->popup(mouse->globalPosition().toPoint());
        }
        // The event always goes on to the base filter, so the view still handles the release
        // itself.
        return QObject::eventFilter(watched, event);
    }

private:
    QMenu *menu_;
};

} // namespace

QMenu *makeListMenu(QLatin1StringView objectName, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(objectName);
    return menu;
}

QAction *addMenuItem(QMenu *menu, QLatin1StringView objectName, const QString &caption, const QKeySequence &shortcut)
{
    auto *action = menu->addAction(caption);
    action->setObjectName(objectName);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // WidgetShortcut binds the key to the menu widget rather than to its window.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
    }
    return action;
}

void popUpOnRightRelease(QAbstractItemView *view, QMenu *menu)
{
    view->viewport()->installEventFilter(new RightRelease(view->viewport(), menu));
}

} // namespace kestrovan
