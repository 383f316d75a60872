/*
 * Computes the purchase, receipt, issue and sales summaries along one path. read takes the kind's
 * column roles, has buildSql make one grouped statement over a view or a union of views, and feeds
 * the sorted rows to RowBuilder, which writes cells, partner subtotals and the total. The role
 * list ties this together: it decides which optional columns are queried and where each value
 * lands. billKinds and rowBills derive from the same query the kinds and bill conditions that lie
 * behind a row.
 */
#include "modules/report/summary/SummaryReport.h"

#include "common/BillKinds.h"
#include "modules/report/ReportGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"

#include <QDate>

namespace summary {

namespace {

// What a summary reads from: a view, or the lines of several laid one after another, and its
// columns that name the row's partner.
struct Source {
    QString view;
    QString partnerNumber;
    QString partnerName;
};

// The view of a kind read; a kind with no partner has empty names and counts with the lines
// that have none.
Source kindView(int kind)
{
    const QString view = billkinds::of(kind).view;
    switch (kind) {
    case 1: return {view, QStringLiteral("fsupplyidNumber"), QStringLiteral("fsupplyidName")};
    case 3: return {view, QStringLiteral("fdeptidNumber"), QStringLiteral("fdeptidName")};
    case 4: return {view, QStringLiteral("fcustomeridNumber"), QStringLiteral("fcustomeridName")};
    }
    return {view, {}, {}};
}

// The kinds a summary reads: purchases, receipts, issues or sales. With all kinds kept the
// inbound summary reads the other receipts too and the outbound one the other issues; the
// sales have summaries of their own, and stock counts are neither.
QList<int> kindsRead(Kind kind, bool allKinds)
{
    switch (kind) {
    case Kind::SupplierPurchase: return {1};
    case Kind::Inbound: return allKinds ? QList<int>{1, 2, 7} : QList<int>{1};
    case Kind::Outbound: return allKinds ? QList<int>{3, 8} : QList<int>{3};
    case Kind::CustomerSales:
    case Kind::ProductSales:
        break;
    }
    return {4};
}

// The view of a summary's one kind, or the lines of its kinds' views under the first kind's
// partner names.
Source source(const Query& query, const QStringList& lineColumns)
{
    const QList<int> kinds = kindsRead(query.kind, query.allKinds);
    // The first kind's partner columns name those of the whole union, so callers use the same
    // names whether one view is read or several.
    const Source first = kindView(kinds.first());
    if (kinds.size() == 1)
        return first;
    QStringList parts;
    // For kinds 1, 2 and 7, kind 1 supplies its own partner columns and the other two supply ''
    // under the same names, so their lines count under an empty partner. UNION ALL matches columns
    // by position, so each part must list them in the same order. It also keeps identical lines,
    // which a plain UNION would merge, losing their quantity.
    for (int kind : kinds) {
        const Source k = kindView(kind);
        const QString number = k.partnerNumber.isEmpty() ? QStringLiteral("''") : k.partnerNumber;
        const QString name = k.partnerName.isEmpty() ? QStringLiteral("''") : k.partnerName;
        parts << QStringLiteral("SELECT %1, %2 AS %3, %4 AS %5 FROM %6")
                     .arg(lineColumns.join(QLatin1String(", ")), number, first.partnerNumber, name, first.partnerName, k.view);
    }
    return {QStringLiteral("(%1) AS lines").arg(parts.join(QLatin1String(" UNION ALL "))), first.partnerNumber,
            first.partnerName};
}

// Kinds with subtotals need the partner even when byPartner is off, because RowBuilder breaks on
// its code.
bool partnered(const Query& query)
{
    return query.byPartner || hasSubtotals(query.kind);
}

// Used alike for a data row, the open partner and the whole report. sales holds the sum of
// famountTax, or 0 for kinds that have no sales columns.
struct Sums {
    double qty = 0;
    double amount = 0;
    double sales = 0;

    void add(const Sums& other)
    {
        qty += other.qty;
        amount += other.amount;
        sales += other.sales;
    }
};

// Sums of stored values carry binary noise (0.1 + 0.2); nine places drop it and keep every
// digit an account set stores.
double clean(double value)
{
    // Adding 0.0 turns a negative zero into a plain one, so a tiny negative remainder also counts
    // as zero.
    return db::roundHalfAway(value, 9) + 0.0;
}

QString number(double value)
{
    return reportgrid::cellNumber(clean(value));
}

// The value columns of a row; prices only on data and subtotal rows, and only where there is
// a quantity; costs only for `withCost`. Cells that come out as "0" are left empty.
void writeValues(QStringList& cells, const QList<Role>& roles, const Sums& sums, bool prices, int priceDecimals, bool withCost)
{
    // Cleaned before the zero test, so that leftover noise counts as no quantity instead of
    // becoming a divisor. Amount 100 over quantity 3 at two decimals gives 33.33.
    const double qty = clean(sums.qty);
    const auto price = [&](double amount, int decimals) {
        return prices && qty != 0 ? number(db::roundHalfAway(amount / qty, decimals)) : QString();
    };
    for (int c = 0; c < roles.size(); ++c) {
        QString text;
        switch (roles.at(c)) {
        case Role::Qty: text = number(qty); break;
        case Role::Amount: text = number(sums.amount); break;
        case Role::SalesAmount: text = number(sums.sales); break;
        case Role::Profit: text = number(sums.sales - sums.amount); break;
        case Role::Price: text = price(sums.amount, priceDecimals); break;
        // Sales prices have two places whatever priceDecimals says.
        case Role::SalesPrice: text = price(sums.sales, 2); break;
        // Continues the loop over the columns, leaving the texts that add or closePartner put into
        // the other cells.
        default: continue;
        }
        // Profit is hidden along with the costs, since the sales amount less the profit would
        // reveal them.
        const bool cost = roles.at(c) == Role::Amount || roles.at(c) == Role::Profit || roles.at(c) == Role::Price;
        cells[c] = text == QLatin1String("0") || (cost && !withCost) ? QString() : text;
    }
}

struct Record {
    QString code;
    QString name;
    QString model;
    QString unit;
    QString partnerNumber;
    QString partnerName;
    Sums sums;
};

// Fixes the column positions that read relies on: three sums, then code, name, model, the unit if
// asked for, partner number and partner name. Constants fill in for absent sales and partner
// columns so that the positions after them do not move.
QString buildSql(const Query& query, bool withUnit, bool withSales, QVariantList& params)
{
    const bool perPartner = partnered(query);
    QStringList groups{QStringLiteral("fitemidNumber"), QStringLiteral("fitemidName"), QStringLiteral("fmodel")};
    if (withUnit)
        groups << QStringLiteral("fUnit");
    // A union exposes only what its parts select, so the columns used by the conditions must be
    // listed here as well as those that are summed or grouped. source adds the partner pair
    // itself.
    QStringList lineColumns = groups + QStringList{QStringLiteral("fqty"), QStringLiteral("famount"), QStringLiteral("fcancellation"),
                                                   QStringLiteral("fdate"), QStringLiteral("fstatus")};
    if (withSales)
        lineColumns << QStringLiteral("famountTax");
    const Source from = source(query, lineColumns);
    QStringList partner;
    if (perPartner)
        partner << from.partnerNumber << from.partnerName;
    QString sql = QStringLiteral("SELECT sum(fqty), sum(famount), %1, %2, %3 FROM %4 "
                                 "WHERE fcancellation = 0 AND fdate >= ? AND fdate < ?")
                      .arg(withSales ? QStringLiteral("sum(famountTax)") : QStringLiteral("0"), groups.join(QLatin1String(", ")),
                           perPartner ? partner.join(QLatin1String(", ")) : QStringLiteral("'', ''"), from.view);
    // The dates are bound first because their placeholders come first; the conditions below add
    // text and values in step. The end date moves on a day so that the whole last day counts.
    params << query.beginDate << QDate::fromString(query.endDate, Qt::ISODate).addDays(1).toString(Qt::ISODate);
    sql += query.items.condition(QStringLiteral("fitemidNumber"), params, CodeRange::Upper::Plain);
    // Applied to the partner column even when the rows are not split by partner, so a range still
    // narrows what is summed.
    sql += query.partners.condition(from.partnerNumber, params, CodeRange::Upper::Plain);
    if (query.checkedOnly)
        sql += QStringLiteral(" AND fstatus = 1");
    // With subtotals the partner leads, which keeps its rows together for the control break.
    // Otherwise the item leads, which puts its partners in one run whose repeated code, name and
    // model can be left blank.
    const QStringList order = hasSubtotals(query.kind) ? partner + groups : groups + partner;
    sql += QStringLiteral(" GROUP BY ") + (groups + partner).join(QLatin1String(", "));
    sql += QStringLiteral(" ORDER BY ") + order.join(QLatin1String(", "));
    return sql;
}

// Builds the rows record by record: the control break on the partner code, or the runs of
// one item, and the sums of the 合计 row.
class RowBuilder {
public:
    RowBuilder(const Query& query)
        : m_query(query), m_roles(roles(query.kind)), m_breaks(hasSubtotals(query.kind)),
          // A receipt's price and amount are what the clerk typed from the invoice.
          m_withCost(query.withCost || query.kind == Kind::SupplierPurchase || query.kind == Kind::Inbound)
    {
    }

    // Expects the records in buildSql's order, since it compares each one only with the record
    // before it.
    void add(const Record& r)
    {
        // The empty-list test matters for the first record: the remembered codes start out empty,
        // so a first record with an empty code would otherwise pass for a repeat.
        const bool newPartner = m_rows.rows.isEmpty() || r.partnerNumber != m_partnerNumber;
        // Has to run before the new row is appended and while m_partnerName still holds the old
        // name. On the first record nothing is open and it does nothing.
        if (m_breaks && newPartner)
            closePartner();
        const bool newItem = m_rows.rows.isEmpty() || r.code != m_code;
        // A reference into the list, valid only until another row is appended; the subtotal has
        // therefore been written already.
        QStringList& cells = m_rows.rows.emplace_back(int(m_roles.size()));
        // With subtotals the partner name stands on the first row of its run and the item's texts
        // on each row. Without them it is the reverse: two partners of one item give two rows with
        // the partner on both, and code, name and model on the first only. Key and PartnerKey are
        // filled on each data row, so a row can be identified where its other cells are blank.
        for (int c = 0; c < m_roles.size(); ++c) {
            switch (m_roles.at(c)) {
            case Role::Key: cells[c] = r.code; break;
            case Role::Partner: cells[c] = !m_breaks || newPartner ? r.partnerName : QString(); break;
            case Role::Code: cells[c] = m_breaks || newItem ? r.code : QString(); break;
            case Role::Name: cells[c] = m_breaks || newItem ? r.name : QString(); break;
            case Role::Model: cells[c] = m_breaks || newItem ? r.model : QString(); break;
            case Role::Unit: cells[c] = r.unit; break;
            case Role::PartnerKey: cells[c] = r.partnerNumber; break;
            default: break;
            }
        }
        writeValues(cells, m_roles, r.sums, true, m_query.priceDecimals, m_withCost);
        m_code = r.code;
        m_partnerNumber = r.partnerNumber;
        m_partnerName = r.partnerName;
        m_partner.add(r.sums);
        m_total.add(r.sums);
        m_open = true;
    }

    ReportRows finish()
    {
        // No records means no total row either.
        if (m_rows.rows.isEmpty())
            return m_rows;
        // The last partner has no following record to close it.
        if (m_breaks)
            closePartner();
        QStringList& total = m_rows.appendTotal(int(m_roles.size()), 1);
        writeValues(total, m_roles, m_total, false, m_query.priceDecimals, m_withCost);
        return m_rows;
    }

private:
    void closePartner()
    {
        if (!m_open)
            return;
        QStringList& cells = m_rows.appendSubtotal(int(m_roles.size()));
        // The column is looked up because its place depends on the kind; the three kinds with
        // subtotals all have a Partner role, so the index is valid.
        cells[int(m_roles.indexOf(Role::Partner))] = m_partnerName + QStringLiteral("(小计)");
        writeValues(cells, m_roles, m_partner, true, m_query.priceDecimals, m_withCost);
        // Only the partner's sums start again; m_total runs on to the end.
        m_partner = Sums();
        m_open = false;
    }

    // Held by reference, so the query must outlive the builder.
    const Query& m_query;
    const QList<Role> m_roles;
    const bool m_breaks;
    const bool m_withCost;
    ReportRows m_rows;
    QString m_code;
    QString m_partnerNumber;
    QString m_partnerName;
    Sums m_partner;
    Sums m_total;
    bool m_open = false;
};

} // namespace

// A role's place in the list is its column in the rows. The list shapes the statement too: Unit
// makes read ask for fUnit, and SalesAmount for famountTax.
QList<Role> roles(Kind kind)
{
    using enum Role;
    switch (kind) {
    case Kind::SupplierPurchase: return {Key, Partner, Code, Name, Model, Qty, Price, Amount, PartnerKey};
    case Kind::Inbound: return {Key, Code, Name, Model, Partner, Unit, Qty, Price, Amount, PartnerKey};
    case Kind::Outbound: return {Key, Partner, Code, Name, Model, Unit, Qty, Price, Amount, PartnerKey};
    case Kind::CustomerSales:
        return {Key, Partner, Code, Name, Model, Qty, Price, Amount, SalesPrice, SalesAmount, Profit, PartnerKey};
    case Kind::ProductSales: break;
    }
    return {Key, Code, Name, Model, Partner, Qty, Price, Amount, SalesPrice, SalesAmount, Profit, PartnerKey};
}

// This answer also sets the sort order and forces the partner columns into the statement, so
// changing it for a kind changes more than the extra rows.
bool hasSubtotals(Kind kind)
{
    return kind == Kind::SupplierPurchase || kind == Kind::Outbound || kind == Kind::CustomerSales;
}

QList<int> billKinds(const Query& query)
{
    return kindsRead(query.kind, query.allKinds);
}

// Builds the bill conditions for the drill-down from one row. Where rows are split by partner its
// number is set even when empty, which differs from not set: the row then stands for the lines
// without a partner. Otherwise the row may cover several partners, and only the query's own range
// limits them.
BillFilter rowBills(const Query& query, const QString& partnerNumber)
{
    BillFilter bills;
    if (query.checkedOnly)
        bills.status = 1;
    const Source from = source(query, {QStringLiteral("finterid")});
    BillFilter::Partner partner{from.view, from.partnerNumber, std::nullopt, query.partners};
    if (partnered(query))
        partner.number = partnerNumber;
    // With neither a number nor an end of the range given, no partner condition is passed on.
    if (partner.number || !partner.range.from.isEmpty() || !partner.range.to.isEmpty())
        bills.partner = partner;
    return bills;
}

ReportRows read(db::Connection& connection, const Query& query)
{
    const QList<Role> columns = roles(query.kind);
    const bool withUnit = columns.contains(Role::Unit);
    QVariantList params;
    const QString sql = buildSql(query, withUnit, columns.contains(Role::SalesAmount), params);
    RowBuilder builder(query);
    connection.forEachRowAtOnce(sql, params, [&](const db::RowView& row) {
        Record r;
        r.sums = {row.number(0), row.number(1), row.number(2)};
        r.code = row.text(3);
        r.name = row.text(4);
        r.model = row.text(5);
        // The unit moves the partner pair along by one: columns 6 and 7 without it, 7 and 8 with
        // it.
        const int partner = withUnit ? 7 : 6;
        if (withUnit)
            r.unit = row.text(6);
        r.partnerNumber = row.text(partner);
        r.partnerName = row.text(partner + 1);
        builder.add(r);
    });
    return builder.finish();
}

} // namespace summary
