/*
 * Works out, stores and reads back the cost layers that carry an item's stock from one month into
 * the next. At a close, keep() reads the booked closing balances, worked() walks the items through
 * a FifoRun and drops those whose layers disagree with the books, and the rest go to tblFifoLayer
 * under the following month. read() returns them grouped by item, while remove() and
 * forgetBefore() delete them by period.
 */
#include "common/stockbooks/FifoLayers.h"

#include "common/stockbooks/FifoRun.h"
#include "common/stockbooks/OpeningRule.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/Connection.h"
#include "platform/db/RowView.h"
#include "platform/db/SqlFunctions.h"

#include <cmath>

namespace FifoLayers {

namespace {

using Balance = FifoWalk::Balance;

// Each item's booked closing balance of the month starting `closed`, company-wide.
QHash<qint64, Balance> bookedClosing(db::Connection& connection, QDate closed)
{
    QHash<qint64, Balance> booked;
    // An item may have several closing rows in the month; they are summed, because layers are
    // compared per item.
    connection.forEachRow(QStringLiteral("SELECT fitemid, total(fqty), total(famount) FROM tblStockBal "
                                         "WHERE fyear = ? AND fperiod = ? AND ftypeid = 2 GROUP BY fitemid"),
                          {closed.year(), closed.month()},
                          [&](const db::RowView& row) { booked.insert(row.integer(0), Balance{row.number(1), row.number(2)}); });
    return booked;
}

// An empty list sums to zero, so it passes only against a balance that is itself about zero, and
// then nothing is kept.
bool addUpTo(const QList<Balance>& layers, Balance booked)
{
    Balance sum;
    for (const Balance& layer : layers) {
        sum.qty += layer.qty;
        sum.amount += layer.amount;
    }
    // Amounts must agree to within half a cent: layers worth 99.997 match a booked 100.00, but
    // 99.99 does not.
    return std::abs(sum.qty - booked.qty) < 1e-6 && std::abs(sum.amount - booked.amount) < 0.005;
}

// The layers as kept: each to the cent, the newest taking what rounding leaves, so that they
// add up to the booked value.
void addLayers(QList<Layer>& kept, qint64 item, const QList<Balance>& layers, Balance booked)
{
    double exact = 0;
    double written = 0;
    for (qsizetype i = 0; i < layers.size(); ++i) {
        exact += layers.at(i).amount;
        // Rounding the running total keeps errors from piling up. Layers of 3.333, 3.333 and 3.334
        // booked at 10.00 become 3.33, 3.34 (6.67 less 3.33) and 3.33 (10.00 less 6.67).
        const double amount = (i + 1 == layers.size() ? booked.amount : db::roundHalfAway(exact, 2)) - written;
        written += amount;
        kept << Layer{item, int(i), db::roundHalfAway(layers.at(i).qty, StockRebuild::Places), amount};
    }
}

} // namespace

QList<Layer> worked(db::Connection& connection, QDate closed, bool allKinds, const QHash<qint64, Balance>& booked)
{
    if (booked.isEmpty())
        return {};
    const QList<qint64> items = booked.keys();
    // `closed` must be the first of its month for this to end on the month's last day: 1 February
    // 2024 gives 29 February.
    FifoRun run(connection, closed, closed.addMonths(1).addDays(-1), items, allKinds, FifoRun::Purpose::EndLayers);
    QList<Layer> kept;
    for (qint64 item : items) {
        const std::optional<QList<Balance>> layers = run.endLayers(item);
        // No value means the walk gave no layers for the item. Skipping it writes no rows, so
        // read() has no entry for it.
        if (layers && addUpTo(*layers, booked.value(item)))
            addLayers(kept, item, *layers, booked.value(item));
    }
    return kept;
}

void keep(db::Connection& connection, QDate closed, bool allKinds)
{
    // Going through a date carries the year over: closing December 2023 stores the layers under
    // 2024, period 1.
    const QDate opening = closed.addMonths(1);
    QList<QVariantList> rows;
    for (const Layer& l : worked(connection, closed, allKinds, bookedClosing(connection, closed)))
        rows << QVariantList{opening.year(), opening.month(), l.item, l.layer, l.qty, l.amount};
    if (rows.isEmpty())
        return;
    connection.executeOverRows(QStringLiteral("INSERT INTO tblFifoLayer (fyear, fperiod, fitemid, flayer, fqty, famount) "
                                              "SELECT v.y, v.p, v.item, v.layer, v.qty, v.amount FROM %1 AS v"),
                               {{QStringLiteral("y"), QStringLiteral("INTEGER")},
                                {QStringLiteral("p"), QStringLiteral("INTEGER")},
                                {QStringLiteral("item"), QStringLiteral("INTEGER")},
                                {QStringLiteral("layer"), QStringLiteral("INTEGER")},
                                {QStringLiteral("qty"), QStringLiteral("REAL")},
                                {QStringLiteral("amount"), QStringLiteral("REAL")}},
                               rows);
}

void remove(db::Connection& connection, QDate opening)
{
    connection.execute(QStringLiteral("DELETE FROM tblFifoLayer WHERE fyear = ? AND fperiod = ?"), {opening.year(), opening.month()});
}

void forgetBefore(db::Connection& connection, QDate start)
{
    // Year and period become one month number, so the comparison holds across years: December 2023
    // is 24288 and January 2024 is 24289. The month of `start` itself stays.
    connection.execute(QStringLiteral("DELETE FROM tblFifoLayer WHERE fyear * 12 + fperiod < ?"), {start.year() * 12 + start.month()});
}

QHash<qint64, QList<Balance>> read(db::Connection& connection, QDate opening)
{
    QVariantList params;
    // This default serves an invalid `opening` and takes no parameters; a valid date replaces both
    // the condition and the parameter list, which must stay in step.
    QString period = QStringLiteral("(l.fyear, l.fperiod) IN (SELECT bal.fyear, bal.fperiod FROM tblStockBal AS bal "
                                    "WHERE bal.ftypeid = 1 AND %1)").arg(OpeningRule::countedBalance(QStringLiteral("bal")));
    if (opening.isValid()) {
        period = QStringLiteral("l.fyear = ? AND l.fperiod = ?");
        params << opening.year() << opening.month();
    }
    QHash<qint64, QList<Balance>> layers;
    // Rows are appended as they arrive, so the sort by flayer is what puts each item's oldest
    // layer first.
    connection.forEachRow(QStringLiteral("SELECT l.fitemid, l.fqty, l.famount FROM tblFifoLayer AS l WHERE %1 "
                                         "ORDER BY l.fitemid, l.flayer").arg(period),
                          params, [&](const db::RowView& row) { layers[row.integer(0)] << Balance{row.number(1), row.number(2)}; });
    return layers;
}

} // namespace FifoLayers
