#pragma once

#include <functional>

class BillLayout;
class QObject;
namespace ui { class GridLink; class SpreadGrid; }

// The lines grid of a bill and the totals grid under it, built from the kind's layout:
// columns with their captions, widths, cell formats, locks and formulas, the spare columns
// hidden, `rows` empty line rows. The columns fit their texts as the lines fill, but for
// widths set in the layout designer.
namespace BillGrids {

// Returns the link that keeps the totals grid under the lines grid (owned by `owner`).
// Number cells of the quantity, price, rate and amount columns refuse values below 0 unless
// `mayBeNegative` says so for the column's role.
ui::GridLink* build(ui::SpreadGrid& lines, ui::SpreadGrid& totals, const BillLayout& layout, int rows,
                    const std::function<bool(int role)>& mayBeNegative, QObject* owner);

// Writes the sum of every summed column's lines into the totals row, widening a column its
// total does not fit.
void updateTotals(ui::SpreadGrid& lines, ui::SpreadGrid& totals, const BillLayout& layout);

} // namespace BillGrids
