/*
 * Works out first-in-first-out costs for one item's outbound lines and writes them back to the
 * bill lines. costItem() runs the steps in one transaction: stock on hand, the issue lines of the
 * range, the layers that cover both, the offsetting of red lines, then the costing walk. The order
 * matters: the layers are sized from stock plus issues, and walk() removes from them only what
 * offsetRedLines() left in draws. Layers are listed newest first, so walk() goes through them
 * backwards.
 */
#include "common/FifoCosting.h"

#include "common/LastCostDate.h"
#include "common/OpeningRule.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"

#include <cmath>

namespace FifoCosting {

namespace {

constexpr int Receipt = 1;
constexpr int Issue = 3;

// A slice of one receipt or balance row. Its price stays fixed while walk() changes qty and
// amount.
struct Layer {
    double qty = 0;
    double amount = 0;
    double price = 0;
};

struct IssueLine {
    qint64 billId = 0;
    int entryId = 0;
    double billQty = 0;   // the line's quantity as on the bill
    double draws = 0;     // what it still takes from the layers after red offsets
    double cost = 0;
};

// ISO dates sort as text in date order, which the range comparisons in the queries depend on.
QString isoDay(QDate d)
{
    return d.toString(Qt::ISODate);
}

double onHand(db::Connection& connection, qint64 itemId)
{
    QVariantList params;
    const QString movements = OpeningRule::movementsSql(
        {OpeningRule::LineSource{{Receipt}, 1, {}, {}}, OpeningRule::LineSource{{Issue}, -1, {}, {}}}, params);
    // The item id is bound last because its placeholder comes after the movements subquery.
    params << itemId;
    // Rounding to 9 places keeps a binary residue, such as that of 0.3 - 0.1 - 0.2, from reading
    // as negative stock.
    return db::roundHalfEven(
        connection.scalar(QStringLiteral("SELECT total(fqty) FROM (%1) WHERE fitemid = ?").arg(movements), params).toDouble(), 9);
}

// Newest receipts first, the counted balance rows last; taken until `need` is covered.
QList<Layer> buildLayers(db::Connection& connection, qint64 itemId, double need)
{
    // The balance rows sort last through their made-up date 1900-01-01 and id 0; the negated rowid
    // puts the lower rowids first among them.
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT fqty, famount FROM ("
                       " SELECT h.fdate AS d, h.finterid AS id, e.fentryid AS entry, e.fqty, e.famount"
                       " FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid"
                       " WHERE e.fitemid = ?1 AND h.ftrantype = ?2 AND h.fcancellation = 0"
                       " UNION ALL SELECT '1900-01-01', 0, -bal.rowid, bal.fqty, bal.famount FROM tblStockBal AS bal"
                       " WHERE bal.fitemid = ?1 AND %1) ORDER BY d DESC, id DESC, entry DESC")
            .arg(OpeningRule::countedBalance(QStringLiteral("bal"))),
        {itemId, Receipt});
    QList<Layer> layers;
    for (const QVariantList& row : rs.rows()) {
        if (need <= 0)
            break;
        const double q = row.at(0).toDouble();
        const double a = row.at(1).toDouble();
        if (q == 0)
            continue;   // no quantity, no price: nothing to take from it
        Layer layer;
        // With 4 needed, a receipt of 10 for 25.00 gives a layer of 4 for 10.00 at 2.5. A negative
        // receipt takes the other branch and raises `need`, so older rows have to make up for it.
        if (q >= need) {
            layer = Layer{need, db::roundHalfEven(need * a / q, 2), 0};
            need = 0;
        } else {
            layer = Layer{q, db::roundHalfEven(a, 2), 0};
            need -= q;
        }
        layer.price = layer.qty != 0 ? layer.amount / layer.qty : 0;
        layers << layer;
    }
    return layers;
}

QList<IssueLine> readIssues(db::Connection& connection, qint64 itemId, QDate from, QDate to)
{
    // The upper bound is the day after `to`, exclusive, so a date stored with a time on the last
    // day still falls in the range.
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT e.finterid, e.fentryid, coalesce(e.fqty, 0) FROM icstockbill AS h "
                       "JOIN icstockbillentry AS e ON e.finterid = h.finterid WHERE e.fitemid = ? AND h.ftrantype = ? "
                       "AND h.fcancellation = 0 AND h.fdate >= ? AND h.fdate < ? ORDER BY h.fdate, h.finterid, e.fentryid"),
        {itemId, Issue, isoDay(from), isoDay(to.addDays(1))});
    QList<IssueLine> lines;
    for (const QVariantList& row : rs.rows()) {
        const double qty = row.at(2).toDouble();
        lines << IssueLine{row.at(0).toLongLong(), row.at(1).toInt(), qty, qty, 0};
    }
    return lines;
}

// Sets red line `red` against the positive lines of `order`, nearest first.
void offset(QList<IssueLine>& lines, int red, const QList<int>& order)
{
    // r follows the red line's negative remainder. A red -5 set against 3 and then 4 clears the 3,
    // goes on with -2, cuts the 4 to 2 and ends at 0.
    double r = lines[red].draws;
    for (int i : order) {
        if (r == 0)
            return;
        IssueLine& p = lines[i];
        if (p.draws <= 0)
            continue;
        if (std::abs(r) > p.draws) {
            r += p.draws;
            lines[red].draws += p.draws;
            p.draws = 0;
        } else {
            p.draws += r;
            r = 0;
            lines[red].draws = 0;
        }
    }
}

void offsetRedLines(QList<IssueLine>& lines)
{
    QList<int> reds;
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].draws < 0)
            reds << i;
    for (int red : reds) {
        QList<int> earlier;
        for (int i = red - 1; i >= 0; --i)
            earlier << i;
        offset(lines, red, earlier);
    }
    // Whatever the earlier issues could not absorb is now set against later ones. A red line still
    // unmatched keeps negative draws, which walk() adds back to a layer.
    for (int red = 0; red < lines.size(); ++red) {
        if (lines[red].draws >= 0)
            continue;
        QList<int> later;
        for (int i = red + 1; i < lines.size(); ++i)
            later << i;
        offset(lines, red, later);
    }
}

// Costs each line on the layers oldest first, at the layers as the lines before it left them.
void walk(QList<IssueLine>& lines, QList<Layer>& layers)
{
    for (IssueLine& line : lines) {
        const double q = line.billQty;
        const double s = std::abs(q);
        double r = line.draws;
        double t = 0;
        double c = 0;
        for (int k = int(layers.size()) - 1; k >= 0; --k) {
            Layer& layer = layers[k];
            if (layer.qty == 0)
                continue;
            const double lq = layer.qty;
            const double la = layer.amount;
            // For a line of 6 on layers of 4 for 8.00 and 10 for 30.00, the first layer gives 8
            // and the second completes it with 2 * 30 / 10 = 6, a cost of 14.
            const bool completes = !(s > t + lq);
            if (completes) {
                c += db::roundHalfEven((q - t) * la / lq, 6);
                t = s;
                // Stored only once the whole quantity is filled; a line that outruns the layers
                // keeps cost 0.
                line.cost = c;
            } else {
                c += la;
                t += lq;
            }
            if (r > lq) {
                layer.qty = 0;
                layer.amount = 0;
                r -= lq;
            } else {
                layer.qty -= r;
                layer.amount = layer.qty * layer.price;
                r = 0;
            }
            if (completes)
                break;
        }
    }
}

} // namespace

QList<Item> issuedItems(db::Connection& connection, QDate from, QDate to)
{
    // The LEFT JOIN keeps goods that have no icitem row and returns them with blank texts.
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT i.fitemid, coalesce(g.fnumber, ''), coalesce(g.fname, ''), coalesce(g.fmodel, '') FROM "
                       "(SELECT DISTINCT e.fitemid FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid "
                       " WHERE h.ftrantype = ? AND h.fcancellation = 0 AND h.fdate >= ? AND h.fdate < ?) AS i "
                       "LEFT JOIN icitem AS g ON g.fitemid = i.fitemid ORDER BY g.fnumber, i.fitemid"),
        {Issue, isoDay(from), isoDay(to.addDays(1))});
    QList<Item> items;
    for (const QVariantList& row : rs.rows())
        items << Item{row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString()};
    return items;
}

bool costItem(db::Connection& connection, qint64 itemId, QDate from, QDate to)
{
    db::Transaction tx(connection);
    const double held = onHand(connection, itemId);
    if (held < 0)
        return false;
    QList<IssueLine> lines = readIssues(connection, itemId, from, to);
    double issued = 0;
    for (const IssueLine& line : lines)
        issued += line.billQty;
    // With 3 on hand and 7 issued in the range, the layers must cover 10, because the issued goods
    // came out of the same receipts.
    QList<Layer> layers = buildLayers(connection, itemId, held + issued);
    offsetRedLines(lines);
    walk(lines, layers);
    for (const IssueLine& line : lines) {
        // A zero quantity has no unit price to divide out, so the line keeps its stored values.
        if (line.billQty == 0)
            continue;
        // A cost of 14 for 6 gives 2.333333333. The amount is then taken from that rounded price,
        // 13.999999998, so price times quantity agrees with it.
        const double price = db::roundHalfEven(line.cost / line.billQty, 9);
        connection.execute(QStringLiteral("UPDATE icstockbillentry SET fPrice = ?1, famount = fqty * ?1 WHERE finterid = ?2 AND fentryid = ?3"),
                           {price, line.billId, line.entryId});
    }
    LastCostDate::write(connection, to);
    tx.commit();
    return true;
}

} // namespace FifoCosting
