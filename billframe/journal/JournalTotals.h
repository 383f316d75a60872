#pragma once

#include "billframe/journal/JournalColumn.h"

#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <vector>

// The 合计 row of a journal, added up cell by cell as the rows are read: the label in the first
// list column, then the sum of every summed column at the precision of its most precise cell, so
// 0.1 + 0.2 shows 0.3. Cells that are not numbers are left out, and blank cells count 0, so a
// bill-level column counts each bill once.
class JournalTotals {
public:
    explicit JournalTotals(const QList<JournalColumn>& columns);

    bool summed(int col) const { return m_columns.at(col).summed; }
    // A cell of a summed column, as UTF-8.
    void add(int col, QByteArrayView cell);
    // A partial list says so.
    QStringList cells(bool partial) const;

private:
    struct Sum {
        double value = 0;
        int decimals = 0;
    };

    QList<JournalColumn> m_columns;
    std::vector<Sum> m_sums;
};
