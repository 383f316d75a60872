#include "modules/report/inoutbalance/InOutSummary.h"

#include "common/BillKinds.h"
#include "common/Session.h"
#include "common/stockbooks/OpeningRule.h"
#include "common/stockbooks/WarehouseStock.h"
#include "common/stockbooks/WarehouseValue.h"
#include "modules/report/ReportGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/grid/DisplayFormat.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <unordered_map>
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

// The categories an item is below, outermost first: their keys and their codes.
struct Branch {
    QList<QString> keys;
    QStringList codes;
};

// One item as read, its figures summed per opening, receipts and issues.
struct ItemRecord {
    QString code;
    const Branch* branch;
    QByteArray texts;       // its code, name, model, the two warehouse cells and its unit, as the grid keeps them
    qsizetype codeBytes;    // the code's part of them
    std::optional<double> lowest;   // its minimum and maximum stock, where it has them
    std::optional<double> highest;
    double qty[3];
    double amount[3];
    // In a warehouse's report: the item's id and its closing value in the warehouse.
    qint64 id = 0;
    std::optional<double> closingAmount;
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
        // The warehouse's own quantities and line amounts, then the item's id and the company's
        // opening and closing values, which shelfValues() spreads over the warehouses.
        figures = QStringLiteral("w.q1, 0, w.q2, w.a2, w.q3, w.a3, w.fitemid, coalesce(g.a1, 0), "
                                 "coalesce(g.a1, 0) + coalesce(g.a2, 0) - coalesce(g.a3, 0)");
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

// The branch of each item, found once for all the items under the same parent. Keys are paths
// of ids ending in ".", and a category's key begins the key of everything below it.
class Branches {
public:
    explicit Branches(const QHash<QString, Category>& categories) : m_categories(categories) {}

    const Branch& of(const QString& key)
    {
        // What lies above a key is told by its part up to its parent's ".".
        qsizetype parentEnd = key.size() - 2;
        while (parentEnd > 0 && key.at(parentEnd) != QLatin1Char('.'))
            --parentEnd;
        const QString parent = key.left(std::max<qsizetype>(parentEnd, 0) + 1);
        const auto found = m_byParent.find(parent);
        return found != m_byParent.end() ? found->second : m_byParent.emplace(parent, ancestors(key)).first->second;
    }

private:
    Branch ancestors(const QString& key) const
    {
        Branch branch;
        for (qsizetype i = 1; i < key.size() - 1; ++i) {
            if (key.at(i) != QLatin1Char('.'))
                continue;
            QString prefix = key.left(i + 1);
            const auto category = m_categories.constFind(prefix);
            if (category == m_categories.cend())
                continue;
            branch.codes << category->code;
            branch.keys << std::move(prefix);
        }
        return branch;
    }

    const QHash<QString, Category>& m_categories;
    std::unordered_map<QString, Branch> m_byParent;   // its elements stay where they are
};

// Code order at every level of the goods tree, so that each category's items and
// sub-categories stay together: the codes of their categories, outermost first, then their own.
bool comesBefore(const ItemRecord& a, const ItemRecord& b)
{
    const QStringList& above = a.branch->codes;
    const QStringList& otherAbove = b.branch->codes;
    const auto code = [](const ItemRecord& item, qsizetype level) -> const QString& {
        return level < item.branch->codes.size() ? item.branch->codes.at(level) : item.code;
    };
    const qsizetype levels = above.size() + 1;
    const qsizetype otherLevels = otherAbove.size() + 1;
    // Under the same categories, their own codes decide.
    for (qsizetype level = a.branch == b.branch ? levels - 1 : 0; level < levels && level < otherLevels; ++level) {
        const int order = code(a, level).compare(code(b, level), Qt::CaseInsensitive);
        if (order != 0)
            return order < 0;
    }
    return levels < otherLevels;
}

// A tab within a text would start another cell: from `at` on, each is written as a space.
void spaceTabs(QByteArray& row, qsizetype at)
{
    std::replace(row.begin() + at, row.end(), '\t', ' ');
}

void appendText(QByteArray& to, QByteArrayView text)
{
    const qsizetype at = to.size();
    to += text;
    spaceTabs(to, at);
}

void appendColumn(QByteArray& to, const db::RowView& row, int column)
{
    const qsizetype at = to.size();
    row.appendUtf8(column, to);
    spaceTabs(to, at);
}

// Zero is shown blank, so it is written blank.
void appendFigure(QByteArray& to, double value)
{
    if (value != 0)
        ui::DisplayFormat::appendDecimalText(to, value);
}

// Whether the amounts of figures are rounded already, as an item's are, or sums.
enum class Amounts { Rounded, Summed };

// The cells of the figures, each followed by a tab: the quantities, and for whoever may see
// costs the prices and amounts. Every value of the report is the goods' cost, receipts among
// them taking in the counts and transfers. A price is worked out from the amount as it stands.
void appendFigures(QByteArray& to, const Figures& f, Amounts amounts)
{
    const bool withCost = session().seesCost();
    for (int i = 0; i < 4; ++i) {
        appendFigure(to, f.qty[i]);
        to += '\t';
        if (withCost && f.qty[i] != 0)
            appendFigure(to, db::roundHalfAway(f.amount[i] / f.qty[i], PriceDecimals) + 0.0);
        to += '\t';
        if (withCost)
            appendFigure(to, amounts == Amounts::Rounded ? f.amount[i] : db::roundHalfAway(f.amount[i], AmountDecimals) + 0.0);
        to += '\t';
    }
}

// Room for most rows' cells, so that a row is written into one piece of memory; likewise an
// item's texts.
constexpr qsizetype kRowBytes = 256;
constexpr qsizetype kItemTextBytes = 96;

class Builder {
public:
    Builder(const Query& query, const QHash<QString, Category>& categories, const RowSink& sink)
        : m_query(query), m_categories(categories), m_sink(sink)
    {
        m_dates = (query.begin.toString(Qt::ISODate) + QLatin1Char(',') + query.end.toString(Qt::ISODate)).toLatin1();
        m_row.reserve(kRowBytes);
    }

    void addItem(const ItemRecord& item)
    {
        if (item.branch != m_branch)
            closeCategoriesOutside(item.branch->keys);
        m_branch = item.branch;
        const int q = m_query.quantityDecimals;
        Figures f;
        for (int i = 0; i < 3; ++i) {
            f.qty[i] = db::roundHalfAway(item.qty[i], q) + 0.0;
            f.amount[i] = item.amount[i];
        }
        f.qty[3] = db::roundHalfAway(f.qty[0] + f.qty[1] - f.qty[2], q) + 0.0;
        f.amount[3] = item.closingAmount.value_or(f.amount[0] + f.amount[1] - f.amount[2]);
        for (int i = 0; i < 4; ++i)
            f.amount[i] = db::roundHalfAway(f.amount[i], AmountDecimals) + 0.0;
        // An item that moved is listed though its moves cancel out, unless idle items are left out.
        if (f.isEmpty() && m_query.hideIdle)
            return;
        m_hasItem = true;
        for (OpenCategory& open : m_open)
            open.sums.add(f);
        if (!shows(f))
            return;
        m_total.add(f);
        m_row.clear();
        m_row += QByteArray::number(item.branch->keys.size() + 1);
        m_row += "\t\t";
        m_row += item.texts;
        m_row += '\t';
        appendFigures(m_row, f, Amounts::Rounded);
        for (const std::optional<double>& limit : {item.lowest, item.highest}) {
            if (limit)
                appendFigure(m_row, *limit);
            m_row += '\t';
        }
        m_row += m_dates;
        m_row += '\t';
        m_row += QByteArrayView(item.texts).first(item.codeBytes);
        m_row += '\t';
        handOn(RowKind::Item);
    }

    void finish()
    {
        closeCategoriesOutside({});
        if (!m_hasItem || !m_anyRow)
            return;
        m_row.clear();
        m_row += "\t\t\t";
        m_row += reportgrid::TotalLabel.toUtf8();
        m_row += "\t\t\t\t\t";
        appendFigures(m_row, m_total, Amounts::Summed);
        m_row += "\t\t\t\t";
        handOn(RowKind::Total);
    }

private:
    // Ends the categories the next item is not below (their subtotals follow their last item)
    // and opens those it is below.
    void closeCategoriesOutside(const QList<QString>& keys)
    {
        while (!m_open.isEmpty() && !keys.contains(m_open.last().key)) {
            const OpenCategory open = m_open.takeLast();
            if (m_query.subtotals && shows(open.sums))
                handOnSubtotal(*open.category, open.sums);
        }
        for (const QString& key : keys) {
            const bool isOpen = std::any_of(m_open.cbegin(), m_open.cend(), [&](const OpenCategory& o) { return o.key == key; });
            if (!isOpen)
                m_open << OpenCategory{key, &*m_categories.constFind(key), {}};
        }
    }

    void handOnSubtotal(const Category& category, const Figures& f)
    {
        m_row.clear();
        m_row += QByteArray::number(category.depth);
        m_row += "\t\t\t";
        appendText(m_row, (category.name + QStringLiteral("(小计)")).toUtf8());
        m_row += "\t\t\t\t\t";
        appendFigures(m_row, f, Amounts::Summed);
        m_row += "\t\t";
        m_row += m_dates;
        m_row += "\t\t";
        handOn(RowKind::Subtotal);
    }

    // Whether the options keep a row of these figures.
    bool shows(const Figures& f) const
    {
        if (m_query.hideIdle && f.qty[1] == 0 && f.qty[2] == 0)
            return false;
        return !(m_query.hideZero && f.qty[3] == 0);
    }

    // Hands the row written on, in a buffer of its size.
    void handOn(RowKind kind)
    {
        m_anyRow = true;
        const bool hidden = kind == RowKind::Item ? m_query.display == OnlySubtotals
                                                  : kind == RowKind::Subtotal && m_query.display == OnlyDetail;
        m_sink(QByteArray(m_row.constData(), m_row.size()), kind, hidden);
    }

    const Query& m_query;
    const QHash<QString, Category>& m_categories;
    const RowSink& m_sink;
    QByteArray m_dates;
    QByteArray m_row;
    QList<OpenCategory> m_open;   // the categories of m_branch
    const Branch* m_branch = nullptr;
    Figures m_total;
    bool m_hasItem = false;
    bool m_anyRow = false;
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

// The company's opening and closing value of each item as the warehouse's report read them.
struct CompanyValues {
    QHash<qint64, double> opening;
    QHash<qint64, double> closing;
};

// The warehouse's opening and closing values of `items`: its share of the company's values as
// WarehouseValue spreads them over the warehouses' quantities at the start and at the end; what
// it took in and gave out stay the line amounts, and what they leave apart is the revaluation.
void shelfValues(db::Connection& connection, const Query& query, const CompanyValues& company, std::vector<ItemRecord>& items)
{
    const qint64 defaultStock = session().gDefaultStockId;
    const qint64 warehouse =
        connection.scalar(QStringLiteral("SELECT fitemid FROM tblStock WHERE fnumber = ?"), {query.warehouse}).toLongLong();
    const WarehouseStock::Quantities opening = WarehouseValue::spread(
        WarehouseStock::at(connection, defaultStock, query.begin.addDays(-1)), company.opening, defaultStock);
    const WarehouseStock::Quantities closing =
        WarehouseValue::spread(WarehouseStock::at(connection, defaultStock, query.end), company.closing, defaultStock);
    for (ItemRecord& item : items) {
        item.amount[0] = opening.value({item.id, warehouse});
        item.closingAmount = closing.value({item.id, warehouse});
    }
}

QList<Row> read(db::Connection& connection, const Query& query)
{
    QList<Row> rows;
    QList<db::Recordset> none;
    read(connection, query, {}, none, [&rows](QByteArray&& cells, RowKind kind, bool hidden) {
        rows << Row{QString::fromUtf8(cells).split(QLatin1Char('\t')), kind, hidden};
    });
    return rows;
}

void read(db::Connection& connection, const Query& query, const QList<db::Connection::Statement>& alongside,
          QList<db::Recordset>& answers, const RowSink& sink)
{
    // The categories come whole, in one answer rather than a cursor's several.
    answers = connection.queryAll(QList<db::Connection::Statement>{kCategoriesRead} + alongside);
    const QHash<QString, Category> categories = goodsCategories(answers.takeFirst());
    QVariantList params;
    const QString sql = itemsSql(query, params);
    Branches branches(categories);
    std::vector<ItemRecord> items;
    CompanyValues company;
    connection.forEachRowAtOnce(sql, params, [&](const db::RowView& row) {
        ItemRecord item;
        item.code = row.text(0);
        item.branch = &branches.of(row.text(6));
        item.texts.reserve(kItemTextBytes);
        appendText(item.texts, item.code.toUtf8());
        item.codeBytes = item.texts.size();
        for (int column : {1, 2}) {
            item.texts += '\t';
            appendColumn(item.texts, row, column);
        }
        item.texts += "\t\t\t";
        appendColumn(item.texts, row, 3);
        if (!row.isNull(4))
            item.lowest = row.number(4);
        if (!row.isNull(5))
            item.highest = row.number(5);
        for (int i = 0; i < 3; ++i) {
            item.qty[i] = row.number(7 + 2 * i);
            item.amount[i] = row.number(8 + 2 * i);
        }
        if (!query.warehouse.isEmpty()) {
            item.id = row.integer(13);
            company.opening.insert(item.id, row.number(14));
            company.closing.insert(item.id, row.number(15));
        }
        items.push_back(std::move(item));
    });
    if (!query.warehouse.isEmpty())
        shelfValues(connection, query, company, items);
    // The items stay where they were read; only their places are sorted.
    std::vector<const ItemRecord*> order;
    order.reserve(items.size());
    for (const ItemRecord& item : items)
        order.push_back(&item);
    std::stable_sort(order.begin(), order.end(), [](const ItemRecord* a, const ItemRecord* b) { return comesBefore(*a, *b); });
    Builder builder(query, categories, sink);
    for (const ItemRecord* item : order)
        builder.addItem(*item);
    builder.finish();
}

} // namespace inoutsummary
