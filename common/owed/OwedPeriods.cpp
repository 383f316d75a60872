/*
 * Works each party's balance out of the ledger and stores it in tblOwedBal, where ftypeid 0 is the
 * opening balance, 1 a month's opening row and 2 a month's closing row. closeRefusal only reads,
 * and is the question to ask before carry writes the pair of rows for a month; uncarry takes such
 * a pair away. trimBefore moves the opening balances forward and clears what lies before them. No
 * transaction is opened here, so a failure halfway is undone only by the caller's.
 */
#include "common/owed/OwedPeriods.h"

#include "common/ParameterRows.h"
#include "common/owed/OwedLedger.h"
#include "common/owed/OwedReasons.h"
#include "platform/db/Connection.h"

#include <QHash>

namespace owed::OwedPeriods {

using OwedLedger::cents;

namespace {

constexpr Side Sides[] = {Side::Receivable, Side::Payable};

// Each party's balance at the end of `last`.
QHash<qint64, double> balances(db::Connection& c, Side side, const QDate& last)
{
    // Starts from a copy of the openings, and a party without one starts from 0 through
    // operator[]: an opening of 100, a bill of 50 and a payment of 30 give 120.
    const OwedLedger::Ledger ledger = OwedLedger::read(c, side, last);
    QHash<qint64, double> result = ledger.openings;
    for (const OwedLedger::Movement& m : ledger.movements)
        result[m.partnerId] += m.payment() ? -m.amount : m.amount;
    // Applied after the whole sum, because carry and trimBefore compare the result with exactly 0
    // to pass over settled parties.
    for (double& amount : result)
        amount = cents(amount);
    return result;
}

bool hasTables(db::Connection& c)
{
    return c.tableExists(QStringLiteral("tblOwedBal"));
}

// Money owed is kept while the set keeps all its kinds, in a set that has its tables.
bool kept(db::Connection& c)
{
    // A blank or non-numeric value reads as 0 and counts as not kept.
    return c.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {parameterrows::DefaultWarehouse})
                   .toString()
                   .trimmed()
                   .toLongLong()
               != 0
           && hasTables(c);
}

} // namespace

QString closeRefusal(db::Connection& c, int year, int month)
{
    if (!kept(c))
        return {};
    // Stepping back a day from the next month's first finds the last day of a month of any length,
    // also over the year's end: 2024 and 12 give 2024-12-31.
    const QDate end = QDate(year, month, 1).addMonths(1).addDays(-1);
    const db::Recordset rs = c.query(QStringLiteral("SELECT fbillno, ftrantype FROM tblPayment WHERE fstatus = 0 AND fdate <= ? "
                                                    "ORDER BY fdate, finterid"),
                                     {end.toString(Qt::ISODate)});
    if (rs.rows().isEmpty())
        return {};
    // The earliest unchecked payment gives the message its side and number, while the count takes
    // in both kinds.
    const QVariantList& first = rs.rows().first();
    return OwedReasons::words(QStringLiteral("close_unchecked"), {QString::number(int(sideOfPaymentKind(first.at(1).toInt()))),
                                                                 first.at(0).toString(), QString::number(rs.rows().size())});
}

void carry(db::Connection& c, int year, int month)
{
    if (!kept(c))
        return;
    const QDate first(year, month, 1);
    const QDate last = first.addMonths(1).addDays(-1);
    const QDate next = first.addMonths(1);
    for (Side side : Sides) {
        const QHash<qint64, double> closing = balances(c, side, last);
        for (auto it = closing.cbegin(); it != closing.cend(); ++it) {
            if (it.value() == 0)
                continue;
            // One balance, ?7, goes into both rows: closing 2024/12 writes type 2 for 2024/12 and
            // type 1 for 2025/1. Earlier rows of these months are not removed here.
            c.execute(QStringLiteral("INSERT INTO tblOwedBal (fitemclassid, fpartnerid, ftypeid, fyear, fperiod, famount) "
                                     "VALUES (?1, ?2, 2, ?3, ?4, ?7), (?1, ?2, 1, ?5, ?6, ?7)"),
                      {int(side), it.key(), year, month, next.year(), next.month(), it.value()});
        }
    }
}

void uncarry(db::Connection& c, int year, int month)
{
    // The setting is not asked, so rows carried while it was on can still be removed after it is
    // turned off. The month passed is the one after the closed month: 2025/1 undoes the carry of
    // 2024/12.
    if (!hasTables(c))
        return;
    const QDate previous = QDate(year, month, 1).addMonths(-1);
    c.execute(QStringLiteral("DELETE FROM tblOwedBal WHERE (ftypeid = 1 AND fyear = ? AND fperiod = ?) OR (ftypeid = 2 AND fyear = ? AND fperiod = ?)"),
              {year, month, previous.year(), previous.month()});
}

void trimBefore(db::Connection& c, const QDate& start)
{
    if (!hasTables(c))
        return;
    const QString day = start.toString(Qt::ISODate);
    for (Side side : Sides) {
        // Must be read before the deletes below, since the new opening is summed from the very
        // payments they remove.
        const QHash<qint64, double> opening = balances(c, side, start.addDays(-1));
        c.execute(QStringLiteral("DELETE FROM tblOwedBal WHERE fitemclassid = ? AND ftypeid = 0"), {int(side)});
        for (auto it = opening.cbegin(); it != opening.cend(); ++it)
            if (it.value() != 0)
                c.execute(QStringLiteral("INSERT INTO tblOwedBal (fitemclassid, fpartnerid, ftypeid, famount, fnote, fdate) "
                                         "VALUES (?, ?, 0, ?, '', ?)"),
                          {int(side), it.key(), it.value(), start.addDays(-1).toString(Qt::ISODate)});
    }
    // Needs the old bills still in icstockbill to find the rows that name them. The entries go
    // before their payments, because their delete looks the payments up by date.
    c.execute(QStringLiteral("UPDATE tblPaymentEntry SET fbillid = 0 WHERE fbillid IN (SELECT finterid FROM icstockbill WHERE fdate < ?)"), {day});
    c.execute(QStringLiteral("DELETE FROM tblPaymentEntry WHERE finterid IN (SELECT finterid FROM tblPayment WHERE fdate < ?)"), {day});
    c.execute(QStringLiteral("DELETE FROM tblPayment WHERE fdate < ?"), {day});
    // For a start in 2024-03 this drops the rows of 2023 and of 2024 periods 1 and 2, and keeps
    // period 3; type 0, just rewritten, is spared.
    c.execute(QStringLiteral("DELETE FROM tblOwedBal WHERE ftypeid <> 0 AND (fyear < ? OR (fyear = ? AND fperiod < ?))"),
              {start.year(), start.year(), start.month()});
}

} // namespace owed::OwedPeriods
