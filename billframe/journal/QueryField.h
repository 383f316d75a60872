#pragma once

#include <QList>
#include <QString>

#include "platform/db/Connection.h"

// A field the condition grid offers, from the kind's query-field setup (tblFindInfoEntry2).
struct QueryField {
    QString title;
    QString column;
    QString kind;           // "1" number, "2" text, "3" date
    QString classId;        // picker class; "0" or empty for none
    QString numberOrName;   // "0" or empty: a pick gives the code, otherwise the name
    QString itemType;       // "0" accounting-item class, other values lookup class

    // The read of the kind's fields with a title, in setup order, and the fields of its rows.
    static db::Connection::Statement statement(int kind);
    static QList<QueryField> fromRows(const db::Recordset& rows);
    static QList<QueryField> read(db::Connection& connection, int kind);
};
