/*
 * Holds a query and the reader of its rows, which takes the columns by position: the id must stay
 * first and the name second in the SELECT.
 */
#include "app/mainwindow/ExtraItemClasses.h"

#include "platform/db/Recordset.h"

db::Connection::Statement extraItemClassesRead()
{
    return {QStringLiteral("SELECT fitemclassid, fitemname FROM tblItemClass"
                           " WHERE fitemtype = '0' AND fitemclassid NOT IN (2, 3, 5, 6, 9) ORDER BY fitemclassid"),
            {}};
}

QList<ItemClassEntry> extraItemClassesFrom(const db::Recordset& rows)
{
    QList<ItemClassEntry> classes;
    for (const QVariantList& r : rows.rows())
        classes << ItemClassEntry{r.at(0).toInt(), r.at(1).toString()};
    return classes;
}
