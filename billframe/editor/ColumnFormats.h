#pragma once

#include "platform/ui/grid/CellFormat.h"

#include <optional>

struct BillColumn;

// The cell kinds a bill column gets in the lines grid and in the totals row.
namespace columnformats {

// Unset: the grid's default text cell.
std::optional<ui::CellFormat> lines(const BillColumn& column);
// Unset: the totals row shows nothing of its own for the column.
std::optional<ui::CellFormat> totals(const BillColumn& column);

} // namespace columnformats
