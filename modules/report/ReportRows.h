#pragma once

#include <QList>
#include <QSet>
#include <QStringList>

// The rows a report query built, as the grid shows them: one list of cell texts per row,
// column 0 first, with the 合计 row last when there is one. Subtotal rows look like the 合计
// row and are counted among the data rows.
struct ReportRows {
    QList<QStringList> rows;
    bool hasTotal = false;
    QSet<int> subtotalRows;   // indexes into rows

    int dataRowCount() const { return int(rows.size()) - (hasTotal ? 1 : 0); }
    bool isTotalLook(int index) const { return subtotalRows.contains(index) || (hasTotal && index == rows.size() - 1); }
    // Appends the 合计 row, its label in `labelColumn`, for the caller to complete.
    QStringList& appendTotal(int columnCount, int labelColumn);
    QStringList& appendSubtotal(int columnCount);
};
