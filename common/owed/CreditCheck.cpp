/*
 * Weighs a sale against the customer's credit limit, and lists and replaces those limits. check()
 * reads the limit first, adds the sale to what is already owed and, once past the limit, lets
 * refuses() decide between a warning and a refusal. saveLimits() hands SetWrites two forms of the
 * same change, the program's own SQL in a transaction or one call of a server function. Amounts
 * are rounded to the cent before they are compared or stored by the program's SQL.
 */
#include "common/owed/CreditCheck.h"

#include "common/FunctionCall.h"
#include "common/SetWrites.h"
#include "common/owed/OwedKinds.h"
#include "common/owed/OwedLedger.h"
#include "common/owed/OwedReasons.h"
#include "common/owed/OwedRules.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace owed::CreditCheck {

using OwedLedger::cents;
using OwedLedger::money;

namespace {

// What the customer owes as its limit counts it: the checked books, and the sales not yet checked.
double owedBy(db::Connection& c, qint64 customerId, qint64 exceptBill)
{
    const db::Connection::Statement owed =
        OwedRules::bound(OwedRules::creditOwedSql(), {QStringLiteral("customer"), QStringLiteral("except")}, {customerId, exceptBill});
    return cents(c.scalar(owed.sql, owed.params).toDouble());
}

} // namespace

Verdict check(db::Connection& c, qint64 customerId, double saleAmount, qint64 exceptBill)
{
    Verdict verdict;
    const db::Recordset rs = c.query(QStringLiteral("SELECT l.flimit, o.fname FROM tblCreditLimit AS l LEFT JOIN tblOrganization AS o "
                                                    "ON o.fitemid = l.fcustomerid WHERE l.fcustomerid = ?"),
                                     {customerId});
    // A missing row and a stored 0 both mean no limit. The verdict then stays Within with `owed`
    // and `after` at 0, because the debt is not summed at all.
    verdict.limit = rs.rows().isEmpty() ? 0 : cents(rs.rows().first().at(0).toDouble());
    if (verdict.limit <= 0)
        return verdict;
    verdict.owed = owedBy(c, customerId, exceptBill);
    // Rounding the sum keeps a binary remainder from tipping a sale that just fits. With a limit
    // of 1000 and 800 owed, a sale of 200 gives 1000 and is Within; 200.01 gives 1000.01 and is
    // past it by 0.01.
    verdict.after = cents(verdict.owed + saleAmount);
    if (verdict.after <= verdict.limit)
        return verdict;
    verdict.kind = refuses(c) ? Verdict::Refuse : Verdict::Warn;
    const QStringList figures{rs.rows().first().at(1).toString(), money(verdict.limit), money(verdict.owed), money(saleAmount),
                              money(verdict.after), money(cents(verdict.after - verdict.limit))};
    // The warning asks instead of saying what to do: the refusal's words up to that.
    const QString refusal = OwedReasons::words(QStringLiteral("past_limit"), figures);
    // Keeps the refusal's text through its first "。" and adds the question. Were there no "。" in
    // it, indexOf() would give -1 and only the question would remain.
    verdict.message = verdict.kind == Verdict::Refuse ? refusal
                                                      : refusal.left(refusal.indexOf(QStringLiteral("。")) + 1) + QStringLiteral("\n仍要保存吗？");
    return verdict;
}

bool refuses(db::Connection& c)
{
    // A missing row or any value but "1" means warn.
    return c.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {CreditControlRow}).toString().trimmed()
           == QLatin1String("1");
}

QList<Limit> limits(db::Connection& c)
{
    QList<Limit> result;
    c.forEachRow(QStringLiteral("SELECT o.fitemid, o.fnumber, o.fname, l.flimit FROM tblOrganization AS o "
                                "LEFT JOIN tblCreditLimit AS l ON l.fcustomerid = o.fitemid ORDER BY o.fnumber, o.fitemid"),
                 {}, [&result](const db::RowView& row) { result << Limit{row.integer(0), row.text(1), row.text(2), row.number(3)}; });
    return result;
}

void saveLimits(db::Connection& c, const QList<Limit>& given)
{
    const auto programSql = [&] {
        db::Transaction tx(c);
        for (const Limit& l : given) {
            // The finite test is needed besides the range: NaN compares false with both bounds and
            // would pass them.
            if (!std::isfinite(l.limit) || l.limit < 0 || l.limit >= 1e15)
                OwedReasons::refuse(QStringLiteral("bad_limit"));
            if (c.scalar(QStringLiteral("SELECT count(*) FROM tblOrganization WHERE fitemid = ?"), {l.customerId}).toInt() == 0)
                OwedReasons::refuse(QStringLiteral("party_gone"), {QStringLiteral("1"), QString::number(l.customerId)});
            // Deleting first makes this a replacement, so a customer given twice ends with the
            // later limit. An amount that rounds to 0, such as 0.004, only removes the row.
            c.execute(QStringLiteral("DELETE FROM tblCreditLimit WHERE fcustomerid = ?"), {l.customerId});
            if (cents(l.limit) > 0)
                c.execute(QStringLiteral("INSERT INTO tblCreditLimit (fcustomerid, flimit) VALUES (?, ?)"), {l.customerId, cents(l.limit)});
        }
        tx.commit();
    };
    const auto functions = [&] {
        // The limits go out as given, without the checks and the rounding of the other branch, in
        // one call for the whole list.
        QJsonArray sent;
        for (const Limit& l : given)
            sent.append(QJsonObject{{QStringLiteral("customer"), l.customerId}, {QStringLiteral("limit"), l.limit}});
        FunctionCall::run(c, {QStringLiteral("SELECT api.save_credit_limits(CAST(? AS jsonb))"),
                              {QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact))}});
    };
    SetWrites::of(c).run(programSql, functions);
}

} // namespace owed::CreditCheck
