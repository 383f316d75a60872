#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <optional>

namespace basedata {

// One row of tblItemClass.
struct ItemClass {
    static constexpr int Customers = 1;
    static constexpr int Goods = 3;
    static constexpr int Units = 7;
    // Classes below this id come with the program; the operator's own classes get ids from it on.
    static constexpr int FirstUserClassId = 10;

    int id = 0;
    QString name;
    QString type;    // "0" accounting-item class, "1" lookup class
    QString table;   // class table of an accounting-item class

    bool isLookup() const { return type == QLatin1String("1"); }
    bool isBuiltIn() const { return id < FirstUserClassId; }

    static std::optional<ItemClass> load(db::Connection& connection, int id);
    // The classes of one type ("0" or "1") in id order.
    static QList<ItemClass> ofType(db::Connection& connection, const QString& type);
};

} // namespace basedata
