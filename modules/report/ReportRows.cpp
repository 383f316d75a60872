/*
 * Adds total and subtotal rows, returning a reference valid until the list next changes.
 */
#include "modules/report/ReportRows.h"

#include "modules/report/ReportGrid.h"

QStringList& ReportRows::appendTotal(int columnCount, int labelColumn)
{
    QStringList total(columnCount);
    total[labelColumn] = reportgrid::TotalLabel;
    rows << total;
    hasTotal = true;
    return rows.last();
}

QStringList& ReportRows::appendSubtotal(int columnCount)
{
    // Taken before the append, the size is the new row's index.
    subtotalRows.insert(int(rows.size()));
    rows << QStringList(columnCount);
    return rows.last();
}
