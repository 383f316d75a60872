#pragma once

#include <QtGlobal>

class QWidget;
namespace ui { class FlexGrid; }

// How the movement detail and the stock ledger open the bill behind a row: the bill id in
// column 0 of the current row, shown read-only in the reports' edition of the bill viewer.
namespace reportbills {

// 0 on a header row, the last row (合计, 本期合计) or an empty grid.
qint64 currentBill(const ui::FlexGrid& grid);
// Shows the bill modally and waits; a bill id of 0 or less opens nothing.
void showBill(qint64 billId, QWidget* parent);

} // namespace reportbills
