/*
 * Chooses a cell format from a column's type, with the lookup test ahead of it. lines() hands the
 * number types on to totals(), so a figure and the sum below it share one format.
 */
#include "billframe/editor/ColumnFormats.h"

#include "billframe/store/BillColumn.h"

namespace columnformats {

std::optional<ui::CellFormat> lines(const BillColumn& column)
{
    // A column with a lookup class gets a list cell whatever its type says; its totals cell still
    // goes by the type.
    if (column.lookupClass != 0)
        return ui::CellFormat::editableList({}, true);
    switch (column.type) {
    case BillColumn::Text: return ui::CellFormat::text(column.multiLine);
    case BillColumn::Date: return ui::CellFormat::date();
    case BillColumn::Percent: return ui::CellFormat::percent();
    default: return totals(column);
    }
}

std::optional<ui::CellFormat> totals(const BillColumn& column)
{
    switch (column.type) {
    case BillColumn::Integer: return ui::CellFormat::number(0);
    case BillColumn::Decimal: return ui::CellFormat::number(column.decimals);
    case BillColumn::Money: return ui::CellFormat::money(column.decimals);
    default: return std::nullopt;
    }
}

} // namespace columnformats
