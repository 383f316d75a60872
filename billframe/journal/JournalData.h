#pragma once

#include "billframe/journal/JournalColumn.h"

#include <QList>
#include <QStringList>

// A bill journal's rows as the list shows them: one row per bill line in bill and line order,
// bill-level cells filled on each bill's first row only, and the 合计 row.
struct JournalData {
    struct Row {
        QStringList cells;        // one text per column
        bool firstOfBill = false;
        bool checked = false;
    };

    QList<JournalColumn> columns;
    QList<Row> rows;
    QStringList totals;           // empty when no row was found
    QList<qint64> billIds;        // each listed bill once, in list order
    bool truncated = false;       // more lines matched than the list holds

    int billCount() const { return int(billIds.size()); }
};
