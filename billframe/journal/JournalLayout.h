#pragma once

#include "billframe/journal/JournalColumn.h"

#include <QList>
#include <QStringList>

namespace db { class Connection; }

// The columns of a bill kind's journal: the hidden bill id, line id and bill number, then the
// list setup rows of the kind in order.
class JournalLayout {
public:
    static constexpr int KeyColumns = 3;

    // Every setup row must name a column of the view (`viewColumns`); one that does not stops
    // the read with an error, as the query would.
    static QList<JournalColumn> read(db::Connection& connection, int kind, const QStringList& viewColumns);
};
