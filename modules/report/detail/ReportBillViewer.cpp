/*
 * Finds the bill behind the grid's current row and opens it.
 */
#include "modules/report/detail/ReportBillViewer.h"

#include "billframe/editor/frmMainBill1.h"
#include "platform/ui/grid/FlexGrid.h"

namespace reportbills {

qint64 currentBill(const ui::FlexGrid& grid)
{
    const int row = grid.currentRow();
    // With 1 fixed row and 5 rows in all, rows 1 to 3 give a bill.
    if (row < grid.fixedRows() || row >= grid.rowCount() - 1)
        return 0;
    return grid.text(row, 0).toLongLong();
}

void showBill(qint64 billId, QWidget* parent)
{
    if (billId > 0)
        frmMainBill1::showBill(billId, parent, frmMainBill1::Edition::Report);
}

} // namespace reportbills
