#pragma once

#include "billframe/journal/JournalColumn.h"
#include "platform/ui/grid/CompactRows.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

// A bill journal's rows as the list shows them: one row per bill line in bill and line order,
// bill-level cells filled on each bill's first row only, and the 合计 row. The rows are kept
// compactly (CompactRows): each bill's cells once for its lines, the rest of a line as one text,
// and the list makes a page's texts when it shows them.
struct JournalData {
    // A row's look: the first line of its bill, and a checked bill's.
    enum Look : quint8 { FirstOfBill = 1, Checked = 2 };

    QList<JournalColumn> columns;
    std::shared_ptr<ui::CompactRows> rows;
    std::vector<quint8> looks;    // each row's Look flags
    QStringList totals;           // empty when no row was found
    QList<qint64> billIds;        // each listed bill once, in list order
    bool truncated = false;       // more lines matched than the list holds

    int rowCount() const { return int(looks.size()); }
    int billCount() const { return int(billIds.size()); }
    bool firstOfBill(int row) const { return looks.at(std::size_t(row)) & FirstOfBill; }
    bool checked(int row) const { return looks.at(std::size_t(row)) & Checked; }
    // The row's texts, one a column.
    QStringList cells(int row) const { return QString::fromUtf8(rows->row(row)).split(QLatin1Char('\t')); }
};
