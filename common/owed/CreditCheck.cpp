#include "common/owed/CreditCheck.h"

#include "common/FunctionCall.h"
#include "common/SetWrites.h"
#include "common/owed/OwedKinds.h"
#include "common/owed/OwedLedger.h"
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

// What the customer owes: the checked books, and the sales not yet checked.
double owedBy(db::Connection& c, qint64 customerId, qint64 exceptBill)
{
    const OwedLedger::Ledger ledger = OwedLedger::read(c, Side::Receivable, QDate(), customerId);
    double owed = ledger.openings.value(customerId);
    for (const OwedLedger::Movement& m : ledger.movements)
        owed += m.payment() ? -m.amount : m.amount;
    owed += c.scalar(QStringLiteral("SELECT total(e.famountTax) FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid "
                                    "WHERE h.ftrantype = 4 AND h.fcustomerid = ? AND h.fstatus = 0 AND h.fcancellation = 0 AND h.finterid <> ?"),
                     {customerId, exceptBill})
                 .toDouble();
    return cents(owed);
}

} // namespace

Verdict check(db::Connection& c, qint64 customerId, double saleAmount, qint64 exceptBill)
{
    Verdict verdict;
    const db::Recordset rs = c.query(QStringLiteral("SELECT l.flimit, o.fname FROM tblCreditLimit AS l LEFT JOIN tblOrganization AS o "
                                                    "ON o.fitemid = l.fcustomerid WHERE l.fcustomerid = ?"),
                                     {customerId});
    verdict.limit = rs.rows().isEmpty() ? 0 : cents(rs.rows().first().at(0).toDouble());
    if (verdict.limit <= 0)
        return verdict;
    verdict.owed = owedBy(c, customerId, exceptBill);
    verdict.after = cents(verdict.owed + saleAmount);
    if (verdict.after <= verdict.limit)
        return verdict;
    verdict.kind = refuses(c) ? Verdict::Refuse : Verdict::Warn;
    verdict.message = QStringLiteral("客户“%1”的信用额度是%2，现欠%3，加上这张单据的%4后将欠%5，超出信用额度%6。")
                          .arg(rs.rows().first().at(1).toString(), money(verdict.limit), money(verdict.owed), money(saleAmount),
                               money(verdict.after), money(cents(verdict.after - verdict.limit)))
                      + (verdict.kind == Verdict::Refuse ? QStringLiteral("账套设置为超出信用额度时禁止保存，请先收款，或请管理员调整信用额度。")
                                                         : QStringLiteral("\n仍要保存吗？"));
    return verdict;
}

bool refuses(db::Connection& c)
{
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
            if (!std::isfinite(l.limit) || l.limit < 0 || l.limit >= 1e15)
                throw db::DbError(QStringLiteral("信用额度必须是零或正数，也不能超出允许的范围。请改正后再保存。"));
            if (c.scalar(QStringLiteral("SELECT count(*) FROM tblOrganization WHERE fitemid = ?"), {l.customerId}).toInt() == 0)
                throw db::DbError(QStringLiteral("找不到客户（%1），它可能已被删除。请重新打开窗口后再保存。").arg(l.customerId));
            c.execute(QStringLiteral("DELETE FROM tblCreditLimit WHERE fcustomerid = ?"), {l.customerId});
            if (cents(l.limit) > 0)
                c.execute(QStringLiteral("INSERT INTO tblCreditLimit (fcustomerid, flimit) VALUES (?, ?)"), {l.customerId, cents(l.limit)});
        }
        tx.commit();
    };
    const auto functions = [&] {
        QJsonArray sent;
        for (const Limit& l : given)
            sent.append(QJsonObject{{QStringLiteral("customer"), l.customerId}, {QStringLiteral("limit"), l.limit}});
        FunctionCall::run(c, {QStringLiteral("SELECT api.save_credit_limits(CAST(? AS jsonb))"),
                              {QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact))}});
    };
    SetWrites::of(c).run(programSql, functions);
}

} // namespace owed::CreditCheck
