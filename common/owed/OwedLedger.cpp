/*
 * Reads one side's money owed into a Ledger that reports can work through in date order. read()
 * runs the four readers on the same Ledger; bills and payments go into one list of movements,
 * which is why the sort comes after both. The end date limits the movements and settlements but
 * not the opening balances. The filter helpers return a piece of SQL and append its parameter in
 * the same step, so they must be called in the order in which their pieces stand in the statement.
 */
#include "common/owed/OwedLedger.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/grid/DisplayFormat.h"

#include <algorithm>

namespace owed::OwedLedger {

QDate openingDate(db::Connection& c)
{
    const db::Recordset rs = c.query(QStringLiteral("SELECT ftypeid, fvalue FROM tblSystemInfo WHERE ftypeid IN (1, 2)"));
    int year = 0;
    int month = 0;
    // Row 1 holds the year and row 2 the month. If either is missing it stays 0, the date is
    // invalid and the result is a null date. Year 2024 and month 1 give 2023-12-31.
    for (const QVariantList& row : rs.rows())
        (row.at(0).toInt() == 1 ? year : month) = row.at(1).toString().trimmed().toInt();
    const QDate start(year, month, 1);
    return start.isValid() ? start.addDays(-1) : QDate();
}

namespace {

// Party 0 adds neither text nor parameter, which keeps placeholders and values equal in number.
QString partyFilter(const QString& column, qint64 partnerId, QVariantList& params)
{
    if (partnerId == 0)
        return {};
    params << partnerId;
    return QStringLiteral(" AND %1 = ?").arg(column);
}

QString dateFilter(const QString& column, const QDate& to, QVariantList& params)
{
    if (!to.isValid())
        return {};
    params << to.toString(Qt::ISODate);
    return QStringLiteral(" AND %1 <= ?").arg(column);
}

// Reads all parties of the side even when the ledger is for one.
void readParties(db::Connection& c, Side side, Ledger& ledger)
{
    c.forEachRow(QStringLiteral("SELECT fitemid, fnumber, fname FROM %1").arg(partnerTable(side)), {}, [&](const db::RowView& row) {
        ledger.parties.insert(row.integer(0), Party{row.text(1), row.text(2)});
    });
}

void readOpenings(db::Connection& c, Side side, qint64 partnerId, Ledger& ledger)
{
    const QDate standing = openingDate(c);
    QVariantList params{int(side)};
    const QString party = partyFilter(QStringLiteral("fpartnerid"), partnerId, params);
    c.forEachRow(QStringLiteral("SELECT fpartnerid, total(famount), max(fdate) FROM tblOwedBal WHERE fitemclassid = ? AND ftypeid = 0%1 "
                                "GROUP BY fpartnerid")
                     .arg(party),
                 params, [&](const db::RowView& row) {
                     ledger.openings.insert(row.integer(0), row.number(1));
                     // The first ten characters are the date, so a time behind it does not spoil
                     // the parsing. A party whose rows name no readable date gets the set's own
                     // opening day, read once above.
                     const QDate named = QDate::fromString(row.text(2).left(10), Qt::ISODate);
                     ledger.openingDates.insert(row.integer(0), named.isValid() ? named : standing);
                 });
}

void readBills(db::Connection& c, Side side, const QDate& to, qint64 partnerId, Ledger& ledger)
{
    QVariantList params{billKind(side)};
    const QString party = partyFilter(QStringLiteral("h.") + partnerColumn(side), partnerId, params);
    const QString dated = dateFilter(QStringLiteral("h.fdate"), to, params);
    // The line sum sits in a subquery so that each bill gives one row, and total() makes it 0
    // rather than null for a bill without lines.
    c.forEachRow(QStringLiteral("SELECT h.%1, h.fdate, h.finterid, h.fbillno, h.fnote, "
                                "(SELECT total(e.%2) FROM icstockbillentry AS e WHERE e.finterid = h.finterid) "
                                "FROM icstockbill AS h WHERE h.ftrantype = ? AND h.fstatus <> 0 AND h.fcancellation = 0%3%4")
                     .arg(partnerColumn(side), amountColumn(side), party, dated),
                 params, [&](const db::RowView& row) {
                     ledger.movements << Movement{row.integer(0), QDate::fromString(row.text(1).left(10), Qt::ISODate), billKind(side),
                                                  row.integer(2), row.text(3), row.text(4), cents(row.number(5))};
                 });
}

void readPayments(db::Connection& c, Side side, const QDate& to, qint64 partnerId, Ledger& ledger)
{
    QVariantList params{paymentKind(side)};
    const QString party = partyFilter(QStringLiteral("p.fpartnerid"), partnerId, params);
    const QString dated = dateFilter(QStringLiteral("p.fdate"), to, params);
    // Both statements below share the party and date conditions and the same parameters, so the
    // settlements read are those of the payments listed. A settlement is therefore cut off by its
    // payment's date, whatever the date of the bill it is set against.
    const QString checked = QStringLiteral("FROM tblPayment AS p WHERE p.ftrantype = ? AND p.fstatus <> 0") + party + dated;
    c.forEachRow(QStringLiteral("SELECT p.fpartnerid, p.fdate, p.finterid, p.fbillno, p.fnote, p.famount ") + checked, params,
                 [&](const db::RowView& row) {
                     ledger.movements << Movement{row.integer(0), QDate::fromString(row.text(1).left(10), Qt::ISODate),
                                                  paymentKind(side), row.integer(2), row.text(3), row.text(4), row.number(5)};
                 });
    c.forEachRow(QStringLiteral("SELECT e.finterid, e.fbillid, p.fdate, e.famount FROM tblPaymentEntry AS e "
                                "JOIN tblPayment AS p ON p.finterid = e.finterid WHERE p.ftrantype = ? AND p.fstatus <> 0")
                     + party + dated,
                 params, [&](const db::RowView& row) {
                     ledger.settled << Settled{row.integer(0), row.integer(1), QDate::fromString(row.text(2).left(10), Qt::ISODate),
                                               row.number(3)};
                 });
}

} // namespace

Ledger read(db::Connection& c, Side side, const QDate& to, qint64 partnerId)
{
    Ledger ledger;
    readParties(c, side, ledger);
    readOpenings(c, side, partnerId, ledger);
    readBills(c, side, to, partnerId, ledger);
    readPayments(c, side, to, partnerId, ledger);
    // Sorts by date, then bills before payments, then by id. On one day, bill 9 comes before
    // payment 2; ids are compared only within the same group, as bills and payments are numbered
    // in different tables.
    std::stable_sort(ledger.movements.begin(), ledger.movements.end(), [](const Movement& a, const Movement& b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.payment() != b.payment())
            return !a.payment();
        return a.id < b.id;
    });
    return ledger;
}

// Both ends are included and the comparison is by text, not by number: from "C01" to "C09" takes
// "c05" but not "C091", which sorts after "C09".
bool inCodeRange(const QString& number, const QString& from, const QString& to)
{
    return (from.isEmpty() || number.compare(from, Qt::CaseInsensitive) >= 0)
           && (to.isEmpty() || number.compare(to, Qt::CaseInsensitive) <= 0);
}

double cents(double value)
{
    return db::roundHalfAway(value, 2);
}

QString money(double value)
{
    return ui::DisplayFormat::fixed(value, 2);
}

} // namespace owed::OwedLedger
