#pragma once

#include "billframe/journal/JournalColumn.h"

#include <QList>
#include <QStringList>

#include "platform/db/Connection.h"

// The columns of a bill kind's journal: the hidden bill id, line id and bill number, then the
// list setup rows of the kind in order.
class JournalLayout {
public:
    static constexpr int KeyColumns = 3;

    // The read of the kind's list setup rows, in order.
    static db::Connection::Statement statement(int kind);
    // Every setup row must name a column of the view (`viewColumns`); one that does not stops
    // with an error, as the query would.
    // `withCost` false leaves out the lines' cost columns.
    static QList<JournalColumn> fromRows(const db::Recordset& rows, const QStringList& viewColumns, bool withCost = true);
    static QList<JournalColumn> read(db::Connection& connection, int kind, const QStringList& viewColumns);
};
