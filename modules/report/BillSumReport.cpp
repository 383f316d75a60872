/*
 * Sums the receipts and issues per goods item in SQL, then turns each result row into text cells
 * and adds up a total in the same pass. The rows and the total go through the same writeSide(), so
 * empty zeros, prices and the hiding of costs follow one rule. Quantities are rounded before they
 * are added, so the total agrees with the column above it.
 */
#include "modules/report/BillSumReport.h"

#include "common/Session.h"
#include "modules/report/ReportGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"

#include <QDate>
#include <optional>

namespace billsum {

namespace {

struct Side {
    std::optional<double> qty;
    std::optional<double> amount;
};

QString text(const std::optional<double>& value)
{
    // Adding 0.0 turns a negative zero into a plain one, so the tests for the text "0" catch it.
    return value ? reportgrid::cellNumber(*value + 0.0) : QString();
}

// The cells of one side: quantity, price, amount; the value only for whoever may see costs,
// as each side sums the lines of kinds that work their value out as cost.
void writeSide(QStringList& cells, int qtyColumn, const Side& side, int priceDecimals)
{
    const QString qty = text(side.qty);
    cells[qtyColumn] = qty == QLatin1String("0") ? QString() : qty;
    if (!session().seesCost())
        return;
    cells[qtyColumn + 2] = text(side.amount);
    // Without a quantity there is no price, which also keeps the division from reading an empty
    // optional or dividing by zero. A quantity of 3 and an amount of 10 give 3.33 at two decimals.
    if (!qty.isEmpty() && qty != QLatin1String("0"))
        cells[qtyColumn + 1] = reportgrid::cellNumber(db::roundHalfAway(side.amount.value_or(0) / *side.qty, priceDecimals));
    for (int c = qtyColumn; c <= qtyColumn + 2; ++c)
        if (cells[c] == QLatin1String("0"))
            cells[c].clear();
}

std::optional<double> rounded(const db::RowView& row, int index, int decimals)
{
    if (row.isNull(index))
        return std::nullopt;
    return db::roundHalfAway(row.number(index), decimals);
}

std::optional<double> plain(const db::RowView& row, int index)
{
    return row.isNull(index) ? std::nullopt : std::optional<double>(row.number(index));
}

} // namespace

ReportRows read(db::Connection& connection, const Query& query)
{
    // The end date moves on a day and is compared with <, so a bill with a time of day on the last
    // date still counts.
    QVariantList params{query.beginDate, QDate::fromString(query.endDate, Qt::ISODate).addDays(1).toString(Qt::ISODate)};
    // condition() appends its own parameters, so its text must stay behind the two date
    // placeholders.
    const QString sql =
        QStringLiteral("SELECT sum(fInQty) AS fInQty1, sum(fOutQty) AS fOutQty1, sum(fInAmount) AS fInAmount1, "
                       "sum(fOutAmount) AS fOutAmount1, fItemNumber, fItemName, fModel, fUnit "
                       "FROM vGBillSum1 WHERE fdate >= ? AND fdate < ?")
        + query.codes.condition(QStringLiteral("fItemNumber"), params)
        + QStringLiteral(" GROUP BY fItemNumber, fItemName, fModel, fUnit ORDER BY fItemNumber, fItemName, fModel, fUnit");
    ReportRows result;
    // Starts at 0 and not empty, because the row callback dereferences both members.
    Side totalIn{0.0, 0.0};
    Side totalOut{0.0, 0.0};
    connection.forEachRowAtOnce(sql, params, [&](const db::RowView& row) {
        QStringList cells(ColumnCount);
        cells[Code] = row.text(4);
        cells[Name] = row.text(5);
        cells[Model] = row.text(6);
        cells[Unit] = row.text(7);
        const Side in{rounded(row, 0, query.quantityDecimals), plain(row, 2)};
        const Side out{rounded(row, 1, query.quantityDecimals), plain(row, 3)};
        writeSide(cells, InQty, in, query.priceDecimals);
        writeSide(cells, OutQty, out, query.priceDecimals);
        *totalIn.qty += in.qty.value_or(0);
        *totalIn.amount += in.amount.value_or(0);
        *totalOut.qty += out.qty.value_or(0);
        *totalOut.amount += out.amount.value_or(0);
        result.rows << cells;
    });
    if (result.rows.isEmpty())
        return result;
    QStringList& total = result.appendTotal(ColumnCount, Code);
    writeSide(total, InQty, totalIn, query.priceDecimals);
    writeSide(total, OutQty, totalOut, query.priceDecimals);
    return result;
}

} // namespace billsum
