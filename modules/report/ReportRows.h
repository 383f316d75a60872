#pragma once

#include <QList>
#include <QStringList>

// The rows a report query built, as the grid shows them: one list of cell texts per row,
// column 0 first, with the 合计 row last when there is one.
struct ReportRows {
    QList<QStringList> rows;
    bool hasTotal = false;

    int dataRowCount() const { return int(rows.size()) - (hasTotal ? 1 : 0); }
    // Appends the 合计 row, its label in `labelColumn`, for the caller to complete.
    QStringList& appendTotal(int columnCount, int labelColumn);
};
