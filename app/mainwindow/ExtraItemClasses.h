#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>

struct ItemClassEntry {
    int id = 0;
    QString name;
};

// The accounting-item classes that get a menu entry of their own in 基础资料: every class but
// suppliers, goods, departments and employees (which have fixed entries) and class 6. The read,
// to send among others, and the classes in its rows.
db::Connection::Statement extraItemClassesRead();
QList<ItemClassEntry> extraItemClassesFrom(const db::Recordset& rows);
