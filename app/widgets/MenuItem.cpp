/*
 * Creates menu actions that carry an object name, by which findChild can look them up.
 */
#include "app/widgets/MenuItem.h"

#include <QMenu>

QAction* addMenuItem(QMenu* menu, const QString& objectName, const QString& caption, const QKeySequence& keys)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(objectName);
    action->setShortcut(keys);
    return action;
}
