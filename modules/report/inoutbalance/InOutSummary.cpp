#include "modules/report/inoutbalance/InOutSummary.h"

#include "common/BillKinds.h"
#include "common/Session.h"
#include "common/stockbooks/OpeningRule.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WarehouseStock.h"
#include "modules/report/ReportGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace inoutsummary {

namespace {

constexpr int AmountDecimals = 2;
constexpr int PriceDecimals = 9;   // the column format limits what is shown

struct Figures {
    double qty[4] = {0, 0, 0, 0};
    double amount[4] = {0, 0, 0, 0};

    void add(const Figures& other)
    {
        for (int i = 0; i < 4; ++i) {
            qty[i] += other.qty[i];
            amount[i] += other.amount[i];
        }
    }
    bool isEmpty() const
    {
        for (int i = 0; i < 4; ++i)
            if (qty[i] != 0 || amount[i] != 0)
                return false;
        return true;
    }
};

struct Category {
    QString code;
    QString name;
    int depth = 1;
};

// One item as read, its figures summed per opening, receipts and issues.
struct ItemRecord {
    QString code;
    QString name;
    QString model;
    QString unit;
    QVariant minQty;   // invalid: none
    QVariant maxQty;
    QString nbNumber;
    double qty[3];
    double amount[3];
    QList<QString> above;   // the keys of its categories, outermost first
    QStringList path;       // their codes, then its own
};

struct OpenCategory {
    QString key;
    const Category* category;
    Figures sums;
};

// The bills of the range: (fitemid, t, q, a) with t 2 for receipts and 3 for issues, read in one
// pass over the lines.
QString rangeLines(const QList<int>& in, const QList<int>& out, const Query& query, QVariantList& params)
{
    QString sql = QStringLiteral(
        "SELECT e.fitemid, iif(h.ftrantype IN (%1), 3, 2), e.fqty, e.famount FROM icstockbill AS h "
        "JOIN icstockbillentry AS e ON e.finterid = h.finterid "
        "WHERE h.fcancellation = 0 AND h.ftrantype IN (%2) AND h.fdate >= ? AND h.fdate < ?")
        .arg(OpeningRule::kindList(out), OpeningRule::kindList(in + out));
    params << query.begin.toString(Qt::ISODate) << query.end.addDays(1).toString(Qt::ISODate);
    if (query.status != AllStates) {
        sql += QStringLiteral(" AND h.fstatus = ?");
        params << (query.status == Checked ? 1 : 0);
    }
    return sql;
}

constexpr int TransferKind = 9;
// The id of the warehouse whose code is bound.
const QString kChosenWarehouse = QStringLiteral("(SELECT fitemid FROM tblStock WHERE fnumber = ?)");

// Lines of `kinds` moving warehouse `query.warehouse` through `stockColumn`, as (fitemid, t, q, a)
// with `sign` on q and a; before the range (the opening, every state) or within it.
QString warehouseLines(const QList<int>& kinds, const QString& stockColumn, int t, const QString& sign, bool before,
                       const Query& query, QVariantList& params)
{
    QString sql = QStringLiteral(
        "SELECT e.fitemid, %1, %2e.fqty, %2e.famount FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid "
        "WHERE h.fcancellation = 0 AND h.ftrantype IN (%3) AND %4 = %5")
        .arg(t).arg(sign, OpeningRule::kindList(kinds), WarehouseStock::placeOf(QStringLiteral("h.") + stockColumn,
                                                                                  session().gDefaultStockId), kChosenWarehouse);
    params << query.warehouse;
    if (before) {
        sql += QStringLiteral(" AND h.fdate < ?");
        params << query.begin.toString(Qt::ISODate);
        return sql;
    }
    sql += QStringLiteral(" AND h.fdate >= ? AND h.fdate < ?");
    params << query.begin.toString(Qt::ISODate) << query.end.addDays(1).toString(Qt::ISODate);
    if (query.status != AllStates) {
        sql += QStringLiteral(" AND h.fstatus = ?");
        params << (query.status == Checked ? 1 : 0);
    }
    return sql;
}

// What warehouse `query.warehouse` holds before the range and takes in and gives out within
// it, as (fitemid, t, q, a) with t 1, 2 and 3; its opening rows carry no amount.
QString warehouseMovements(const QList<int>& in, const QList<int>& out, const Query& query, QVariantList& params)
{
    const QString stock1 = QStringLiteral("fstockid1");
    const QString stock2 = QStringLiteral("fstockid2");
    const QString minus = QStringLiteral("-");
    QString sql = QStringLiteral("SELECT bal.fitemid AS fitemid, 1 AS t, bal.fqty AS q, 0 AS a FROM tblStockBal AS bal WHERE %1 AND %2 = %3")
                      .arg(OpeningRule::countedBalance(QStringLiteral("bal")),
                           WarehouseStock::placeOf(QStringLiteral("bal.fstockid"), session().gDefaultStockId), kChosenWarehouse);
    params << query.warehouse;
    const QStringList parts{
        warehouseLines(in, stock1, 1, QString(), true, query, params),
        warehouseLines(out + QList<int>{TransferKind}, stock1, 1, minus, true, query, params),
        warehouseLines({TransferKind}, stock2, 1, QString(), true, query, params),
        warehouseLines(in, stock1, 2, QString(), false, query, params),
        warehouseLines({TransferKind}, stock2, 2, QString(), false, query, params),
        warehouseLines(out + QList<int>{TransferKind}, stock1, 3, QString(), false, query, params),
    };
    return sql + QStringLiteral(" UNION ALL ") + parts.join(QStringLiteral(" UNION ALL "));
}

// The figures of (fitemid, t, q, a) movements `m` by item, with whether any is not zero.
QString summed(const QString& movements)
{
    return QStringLiteral(
        "SELECT m.fitemid, total(iif(m.t = 1, m.q, 0)) AS q1, total(iif(m.t = 1, m.a, 0)) AS a1, "
        "total(iif(m.t = 2, m.q, 0)) AS q2, total(iif(m.t = 2, m.a, 0)) AS a2, "
        "total(iif(m.t = 3, m.q, 0)) AS q3, total(iif(m.t = 3, m.a, 0)) AS a3, "
        "max(CASE WHEN coalesce(m.q, 0) <> 0 OR coalesce(m.a, 0) <> 0 THEN 1 ELSE 0 END) AS live "
        "FROM (%1) AS m GROUP BY m.fitemid").arg(movements);
}

QString itemsSql(const Query& query, QVariantList& params)
{
    const QList<int> in = billkinds::countedKinds(1, session().allKinds());
    const QList<int> out = billkinds::countedKinds(-1, session().allKinds());
    const QDate before = query.begin.addDays(-1);
    QVariantList companyParams;
    const QString opening = OpeningRule::movementsSql(
        {OpeningRule::LineSource{in, 1, {}, before}, OpeningRule::LineSource{out, -1, {}, before}}, companyParams);
    // One statement per appending call keeps the values in the order of the text.
    QString movements = QStringLiteral("SELECT o.fitemid AS fitemid, 1 AS t, o.fqty AS q, o.famount AS a FROM (") + opening
        + QStringLiteral(") AS o UNION ALL ");
    movements += rangeLines(in, out, query, companyParams);
    QString figures = QStringLiteral("g.q1, g.a1, g.q2, g.a2, g.q3, g.a3");
    QString from = QStringLiteral("(%1) AS g").arg(summed(movements));
    QString rowsOf = QStringLiteral("g");
    if (!query.warehouse.isEmpty()) {
        // The warehouse's own quantities, its opening at the company's unit cost at the start;
        // quantities that sum to nothing, to the places stock is kept at, give no unit cost.
        figures = QStringLiteral("w.q1, iif(round(coalesce(g.q1, 0), %1) = 0, 0, w.q1 * g.a1 / g.q1), w.q2, w.a2, w.q3, w.a3")
                      .arg(StockRebuild::Places);
        from = QStringLiteral("(%1) AS w LEFT JOIN %2 ON g.fitemid = w.fitemid")
                   .arg(summed(warehouseMovements(in, out, query, params)), from);
        rowsOf = QStringLiteral("w");
    }
    params << companyParams;
    QString sql = QStringLiteral(
        "SELECT coalesce(i.fnumber, ''), coalesce(i.fname, ''), coalesce(i.fmodel, ''), coalesce(i.funit, ''), "
        "i.fMinQty, i.fMaxQty, coalesce(t.fNBNumber, ''), %1 FROM %2 "
        "LEFT JOIN icitem AS i ON i.fitemid = %3.fitemid LEFT JOIN tblItem AS t ON t.fitemid = %3.fitemid "
        "WHERE %3.live = 1").arg(figures, from, rowsOf);
    sql += query.goods.condition(QStringLiteral("i.fnumber"), params);
    return sql;
}

const db::Connection::Statement kCategoriesRead{
    QStringLiteral("SELECT fNBNumber, fnumber, fname, fdepth FROM tblItem WHERE fitemclassid = 3 "
                   "AND fisdetail = 0 AND coalesce(fNBNumber, '') <> ''"),
    {}};

QHash<QString, Category> goodsCategories(const db::Recordset& rows)
{
    QHash<QString, Category> categories;
    for (const QVariantList& row : rows.rows())
        categories.insert(row.at(0).toString(), Category{row.at(1).toString(), row.at(2).toString(), row.at(3).toInt()});
    return categories;
}

// The categories above `key`, outermost first: keys are paths of ids ending in ".", and a
// category's key begins the key of everything below it.
QList<QString> ancestors(const QString& key, const QHash<QString, Category>& categories)
{
    QList<QString> found;
    for (int i = 1; i < key.size() - 1; ++i) {
        if (key.at(i) == QLatin1Char('.')) {
            const QString prefix = key.left(i + 1);
            if (categories.contains(prefix))
                found << prefix;
        }
    }
    return found;
}

QString figure(double value)
{
    return value == 0 ? QString() : reportgrid::cellNumber(value);
}

// The quantities, and for whoever may see costs the prices and amounts: every value of the
// report is the goods' cost, receipts among them taking in the counts and transfers.
void writeFigures(QStringList& cells, const Figures& f)
{
    const bool withCost = session().seesCost();
    for (int i = 0; i < 4; ++i) {
        const int qtyColumn = Qty1 + 3 * i;
        cells[qtyColumn] = figure(f.qty[i]);
        if (!withCost)
            continue;
        cells[qtyColumn + 2] = figure(db::roundHalfAway(f.amount[i], AmountDecimals) + 0.0);
        if (f.qty[i] != 0)
            cells[qtyColumn + 1] = figure(db::roundHalfAway(f.amount[i] / f.qty[i], PriceDecimals) + 0.0);
    }
}

class Builder {
public:
    Builder(const Query& query, QHash<QString, Category> categories) : m_query(query), m_categories(std::move(categories))
    {
        m_dates = query.begin.toString(Qt::ISODate) + QLatin1Char(',') + query.end.toString(Qt::ISODate);
    }

    void addItem(const ItemRecord& item)
    {
        closeCategoriesOutside(item.above);
        const int q = m_query.quantityDecimals;
        Figures f;
        for (int i = 0; i < 3; ++i) {
            f.qty[i] = db::roundHalfAway(item.qty[i], q) + 0.0;
            f.amount[i] = item.amount[i];
        }
        f.qty[3] = db::roundHalfAway(f.qty[0] + f.qty[1] - f.qty[2], q) + 0.0;
        f.amount[3] = f.amount[0] + f.amount[1] - f.amount[2];
        for (int i = 0; i < 4; ++i)
            f.amount[i] = db::roundHalfAway(f.amount[i], AmountDecimals) + 0.0;
        if (f.isEmpty())
            return;
        m_hasItem = true;
        for (OpenCategory& open : m_open)
            open.sums.add(f);
        QStringList cells(ColumnCount);
        cells[Level] = QString::number(item.above.size() + 1);
        cells[Code] = item.code;
        cells[Name] = item.name;
        cells[Model] = item.model;
        cells[Unit] = item.unit;
        cells[MinQty] = item.minQty.isValid() ? figure(item.minQty.toDouble()) : QString();
        cells[MaxQty] = item.maxQty.isValid() ? figure(item.maxQty.toDouble()) : QString();
        cells[Dates] = m_dates;
        cells[ItemKey] = item.code;
        if (append(RowKind::Item, std::move(cells), f))
            m_total.add(f);
    }

    QList<Row> finish()
    {
        closeCategoriesOutside({});
        if (!m_hasItem)
            return {};
        if (m_rows.isEmpty())
            return m_rows;
        Row total;
        total.kind = RowKind::Total;
        total.cells = QStringList(ColumnCount);
        total.cells[Name] = reportgrid::TotalLabel;
        writeFigures(total.cells, m_total);
        m_rows << total;
        return m_rows;
    }

private:
    // Ends the categories the next item is not below (their subtotals follow their last item)
    // and opens those it is below.
    void closeCategoriesOutside(const QList<QString>& keys)
    {
        while (!m_open.isEmpty() && !keys.contains(m_open.last().key)) {
            const OpenCategory open = m_open.takeLast();
            QStringList cells(ColumnCount);
            cells[Level] = QString::number(open.category->depth);
            cells[Name] = open.category->name + QStringLiteral("(小计)");
            cells[Dates] = m_dates;
            if (m_query.subtotals)
                append(RowKind::Subtotal, std::move(cells), open.sums);
        }
        for (const QString& key : keys) {
            const bool isOpen = std::any_of(m_open.cbegin(), m_open.cend(), [&](const OpenCategory& o) { return o.key == key; });
            if (!isOpen)
                m_open << OpenCategory{key, &*m_categories.constFind(key), {}};
        }
    }

    bool append(RowKind kind, QStringList cells, const Figures& f)
    {
        if (m_query.hideIdle && f.qty[1] == 0 && f.qty[2] == 0)
            return false;
        if (m_query.hideZero && f.qty[3] == 0)
            return false;
        writeFigures(cells, f);
        Row row;
        row.cells = std::move(cells);
        row.kind = kind;
        row.hidden = kind == RowKind::Item ? m_query.display == OnlySubtotals : m_query.display == OnlyDetail;
        m_rows << std::move(row);
        return true;
    }

    const Query& m_query;
    QHash<QString, Category> m_categories;
    QString m_dates;
    QList<OpenCategory> m_open;
    QList<Row> m_rows;
    Figures m_total;
    bool m_hasItem = false;
};

} // namespace

movementdetail::Query drillLines(const Query& query)
{
    movementdetail::Query lines;
    lines.beginDate = query.begin.toString(Qt::ISODate);
    lines.endDate = query.end.toString(Qt::ISODate);
    lines.receiptKinds = billkinds::countedKinds(1, session().allKinds());
    lines.issueKinds = billkinds::countedKinds(-1, session().allKinds());
    if (query.status != AllStates)
        lines.bills.status = query.status == Checked ? 1 : 0;
    // A warehouse's row lists the lines that moved its stock, its transfers in and out included.
    if (!query.warehouse.isEmpty()) {
        lines.receiptKinds << TransferKind;
        lines.issueKinds << TransferKind;
        lines.warehouses = movementdetail::Warehouses{std::nullopt, CodeRange(query.warehouse, query.warehouse)};
    }
    lines.kinds = lines.receiptKinds + lines.issueKinds;
    return lines;
}

QList<Row> read(db::Connection& connection, const Query& query)
{
    QList<db::Recordset> none;
    return read(connection, query, {}, none);
}

QList<Row> read(db::Connection& connection, const Query& query, const QList<db::Connection::Statement>& alongside,
                QList<db::Recordset>& answers)
{
    // The categories come whole, in one answer rather than a cursor's several.
    answers = connection.queryAll(QList<db::Connection::Statement>{kCategoriesRead} + alongside);
    QHash<QString, Category> categories = goodsCategories(answers.takeFirst());
    QVariantList params;
    const QString sql = itemsSql(query, params);
    std::vector<ItemRecord> items;
    connection.forEachRowAtOnce(sql, params, [&](const db::RowView& row) {
        ItemRecord item{row.text(0), row.text(1), row.text(2), row.text(3), row.value(4), row.value(5), row.text(6), {}, {}, {}, {}};
        for (int i = 0; i < 3; ++i) {
            item.qty[i] = row.number(7 + 2 * i);
            item.amount[i] = row.number(8 + 2 * i);
        }
        item.above = ancestors(item.nbNumber, categories);
        for (const QString& key : std::as_const(item.above))
            item.path << categories.value(key).code;
        item.path << item.code;
        items.push_back(std::move(item));
    });
    // Code order at every level, so that each category's items and sub-categories stay together.
    // The items stay where they were read; only their places are sorted.
    std::vector<const ItemRecord*> order;
    order.reserve(items.size());
    for (const ItemRecord& item : items)
        order.push_back(&item);
    std::stable_sort(order.begin(), order.end(), [](const ItemRecord* a, const ItemRecord* b) {
        return std::lexicographical_compare(a->path.cbegin(), a->path.cend(), b->path.cbegin(), b->path.cend(),
                                            [](const QString& x, const QString& y) {
                                                return x.compare(y, Qt::CaseInsensitive) < 0;
                                            });
    });
    Builder builder(query, std::move(categories));
    for (const ItemRecord* item : order)
        builder.addItem(*item);
    return builder.finish();
}

} // namespace inoutsummary
