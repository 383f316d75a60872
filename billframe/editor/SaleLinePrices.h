#pragma once

#include "billframe/store/SellingPrices.h"

#include <QHash>

class BillLayout;
namespace ui { class SpreadGrid; }

// The selling side of a 销售出库单's lines in the editor. The 销售单价 column (fSalePrice, kept
// with the line) fills itself when goods are chosen; 销售金额 is then quantity × 销售单价, to the
// cent, and a typed 销售金额 gives the price back. A price under the goods' unit
// cost shows in red to whoever may see costs. A layout without both selling columns leaves the
// editor as it is.
class SaleLinePrices {
public:
    SaleLinePrices(ui::SpreadGrid& grid, const BillLayout& layout, bool maySeeCost);

    bool active() const { return m_priceCol != 0 && m_amountCol != 0; }
    int priceColumn() const { return m_priceCol; }
    // A sale is typed as quantity, 销售单价, 销售金额; costing prices its goods, so their cost
    // cells take no typing.
    void setUpEntry();
    // Goods chosen in `row`: an empty price takes the offer's; the amount follows.
    void goodsChosen(int row, const SellingPrices::Offer& offer);
    // A cell of `row` typed: quantity or price set the amount, the amount sets the price.
    void edited(int row, int col);
    // A stored bill on screen: each line's price as kept, or from its amount where a line saved
    // before prices were kept has none, held against `unitCosts` (by goods id, from the goods
    // cells' ids).
    void shown(const QHash<qint64, double>& unitCosts);
    // The goods ids of the lines, to ask their unit costs with.
    QList<qint64> goodsIds() const;

private:
    void setAmount(int row);
    void markBelowCost(int row);
    qint64 goodsOf(int row) const;

    ui::SpreadGrid& m_grid;
    int m_qtyCol = 0;
    int m_goodsCol = 0;
    int m_priceCol = 0;
    int m_amountCol = 0;
    int m_costPriceCol = 0;
    int m_costAmountCol = 0;
    bool m_showsCost = false;
    QHash<qint64, double> m_unitCosts;   // by goods id
};
