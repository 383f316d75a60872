#pragma once

#include "modules/currentstock/TimeStockRow.h"

#include <QList>
#include <QString>

namespace ui { class FlexGrid; }

// The current-stock lists as the windows show them: code, name, model, quantity, unit, unit
// price, amount (empty for whoever may not see costs) and the stock limits, per item or with
// the warehouse in front; the item id in the hidden last column; zero cells blank; a 合计 row
// under the data summing quantity and amount. Cells hold plain numbers; the columns' patterns only change how they are shown.
class TimeStockGrid {
public:
    enum class Layout { PerItem, PerWarehouse };
    struct Options {
        QString itemWord = QStringLiteral("货品");   // the goods word of the code and name titles
        int qtyDecimals = 0;
        int priceDecimals = 2;
        bool roundPrice = true;   // per-warehouse prices are shown unrounded
        bool withCost = true;     // false: 单价 and 金额, the stock's cost, stay empty
    };

    // Titles, alignment and hidden columns of the layout, and its widths when the grid did not
    // have it yet; the grid is emptied.
    static void prepare(ui::FlexGrid& grid, Layout layout, const Options& options);
    // prepare() and then the rows and, when there is at least one, the 合计 row.
    static void show(ui::FlexGrid& grid, Layout layout, const QList<TimeStockRow>& rows, const Options& options);

    // The item id column; the last one of either layout.
    static int itemIdColumn(Layout layout);
    static QString quantityPattern(int decimals);
    static QString pricePattern(int decimals);
};
