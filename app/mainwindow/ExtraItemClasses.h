#pragma once

#include <QList>
#include <QString>

namespace db { class Connection; }

struct ItemClassEntry {
    int id = 0;
    QString name;
};

// The accounting-item classes that get a menu entry of their own in 基础资料: every class but
// suppliers, goods, departments and employees (which have fixed entries) and class 6.
QList<ItemClassEntry> loadExtraItemClasses(db::Connection& connection);
