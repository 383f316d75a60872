/*
 * Keeps selling price and selling amount of a bill's lines in step and colours prices that lie
 * under cost. Choosing goods or typing quantity or price leads through setAmount, typing an amount
 * derives the price, and each path ends in markBelowCost. Unit costs are kept by goods id, so they
 * must be stored before a line is marked. Without both selling columns the public operations do
 * nothing.
 */
#include "billframe/editor/SaleLinePrices.h"

#include "billframe/store/BillLayout.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/grid/SpreadGrid.h"

SaleLinePrices::SaleLinePrices(ui::SpreadGrid& grid, const BillLayout& layout, bool maySeeCost)
    : m_grid(grid),
      m_qtyCol(layout.roles.qty),
      m_goodsCol(layout.roles.itemCode),
      m_priceCol(layout.columnOf(QStringLiteral("fSalePrice"))),
      m_amountCol(layout.columnOf(QStringLiteral("famountTax"))),
      m_costPriceCol(layout.roles.price),
      m_costAmountCol(layout.roles.amount),
      m_showsCost(maySeeCost)
{
}

void SaleLinePrices::setUpEntry()
{
    if (!active())
        return;
    for (const int col : {m_costPriceCol, m_costAmountCol})
        if (col != 0)
            m_grid.setColumnLocked(col, true);
    // Typing runs through the columns up to the quantity and then jumps to the selling cells. With
    // the quantity in 5, the price in 8 and the amount in 9, the order is 1 to 5, 8, 9.
    QList<int> order;
    for (int col = 1; col <= m_qtyCol; ++col)
        order << col;
    m_grid.setEntryOrder(order << m_priceCol << m_amountCol);
}

void SaleLinePrices::goodsChosen(int row, const SellingPrices::Offer& offer)
{
    if (!active())
        return;
    // A missing cost also removes the one remembered, so the line is not judged against an
    // outdated figure.
    if (offer.unitCost)
        m_unitCosts.insert(goodsOf(row), *offer.unitCost);
    else
        m_unitCosts.remove(goodsOf(row));
    if (m_grid.text(row, m_priceCol).trimmed().isEmpty() && offer.price)
        m_grid.setNumber(row, m_priceCol, *offer.price);
    setAmount(row);
    markBelowCost(row);
}

void SaleLinePrices::edited(int row, int col)
{
    if (!active())
        return;
    if (col == m_amountCol) {
        const double qty = m_grid.number(row, m_qtyCol);
        // A quantity of 0 cannot be divided by, so the price then stays. The amount is not
        // recalculated here and remains as typed: 100 for 3 pieces gives a price of 33.33
        // recurring.
        if (qty != 0 && !m_grid.text(row, m_amountCol).trimmed().isEmpty())
            m_grid.setNumber(row, m_priceCol, m_grid.number(row, m_amountCol) / qty);
    } else if (col == m_qtyCol || col == m_priceCol) {
        setAmount(row);
    }
    markBelowCost(row);
}

void SaleLinePrices::setAmount(int row)
{
    if (m_grid.text(row, m_priceCol).trimmed().isEmpty() || m_grid.text(row, m_qtyCol).trimmed().isEmpty())
        return;
    const double amount = m_grid.number(row, m_qtyCol) * m_grid.number(row, m_priceCol);
    // Halves round away from zero: 0.5 at 2.25 makes 1.125, stored as 1.13.
    m_grid.setNumber(row, m_amountCol, db::roundHalfAway(amount, 2));
}

void SaleLinePrices::markBelowCost(int row)
{
    const auto cost = m_unitCosts.constFind(goodsOf(row));
    const bool below = m_showsCost && cost != m_unitCosts.cend() && !m_grid.text(row, m_priceCol).trimmed().isEmpty()
                       && m_grid.number(row, m_priceCol) < *cost;
    // The default colour is set as well, which takes the red off again once the price reaches the
    // cost.
    m_grid.setCellTextColor(row, m_priceCol, below ? QColor(Qt::red) : QColor());
}

qint64 SaleLinePrices::goodsOf(int row) const
{
    return m_grid.id(row, m_goodsCol).toLongLong();
}

QList<qint64> SaleLinePrices::goodsIds() const
{
    QList<qint64> ids;
    if (!active())
        return ids;
    for (int row = 1; row < m_grid.rowCount(); ++row)
        if (const qint64 id = goodsOf(row); id != 0 && !ids.contains(id))
            ids << id;
    return ids;
}

void SaleLinePrices::shown(const QHash<qint64, double>& unitCosts)
{
    if (!active())
        return;
    m_unitCosts = unitCosts;
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        if (goodsOf(row) == 0)
            continue;
        // Treats the stored amount as if just typed, which fills in the price and marks the line.
        if (m_grid.text(row, m_priceCol).trimmed().isEmpty())
            edited(row, m_amountCol);
        else
            markBelowCost(row);
    }
}
