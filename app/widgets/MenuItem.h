#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;

// Adds a named entry with its shortcut to a menu.
QAction* addMenuItem(QMenu* menu, const QString& objectName, const QString& caption, const QKeySequence& keys = {});
