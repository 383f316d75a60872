/*
 * Loads, lists and changes payments for the rest of the program. Reads run their SQL directly,
 * while `save`, `remove` and `check` hand SetWrites two ways to do the work: PaymentRules inside a
 * transaction of this program, or a function of the server. The session supplies the operator and,
 * for a direct save, the period. A save can also carry the connection's write key, by which
 * `savedBy` finds the payment again when the answer was lost.
 */
#include "common/owed/PaymentStore.h"

#include "common/FunctionCall.h"
#include "common/Session.h"
#include "common/SetWrites.h"
#include "common/owed/OwedLedger.h"
#include "common/owed/OwedReasons.h"
#include "common/owed/PaymentRules.h"
#include "platform/db/Connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace owed::PaymentStore {

// Gives nothing where the payment is gone. The rows come in the order they were saved, which
// `fentryid` keeps.
std::optional<Payment> load(db::Connection& c, qint64 id)
{
    const db::Recordset head = c.query(QStringLiteral("SELECT finterid, ftrantype, fbillno, fdate, fpartnerid, famount, faccountid, "
                                                      "fnote, fstatus, fchecker, fOperator FROM tblPayment WHERE finterid = ?"),
                                       {id});
    if (head.rows().isEmpty())
        return std::nullopt;
    const QVariantList& h = head.rows().first();
    Payment p;
    p.id = h.at(0).toLongLong();
    p.kind = h.at(1).toInt();
    p.billNo = h.at(2).toString();
    p.date = QDate::fromString(h.at(3).toString().left(10), Qt::ISODate);
    p.partnerId = h.at(4).toLongLong();
    p.amount = h.at(5).toDouble();
    p.accountId = h.at(6).toLongLong();
    p.note = h.at(7).toString();
    p.status = h.at(8).toInt();
    p.checker = h.at(9).toLongLong();
    p.maker = h.at(10).toLongLong();
    c.forEachRow(QStringLiteral("SELECT fbillid, famount FROM tblPaymentEntry WHERE finterid = ? ORDER BY fentryid"), {id},
                 [&p](const db::RowView& row) { p.rows << Settlement{row.integer(0), row.number(1)}; });
    return p;
}

QList<PaymentHead> list(db::Connection& c, int kind, const QDate& from, const QDate& to, const QString& codeFrom, const QString& codeTo)
{
    // In SQLite `total` gives 0 for a payment without rows, where `sum` would give null.
    QString sql = QStringLiteral("SELECT p.finterid, p.fbillno, p.fdate, o.fnumber, o.fname, p.famount, a.fname, "
                                 "(SELECT total(e.famount) FROM tblPaymentEntry AS e WHERE e.finterid = p.finterid), p.fstatus, p.fnote "
                                 "FROM tblPayment AS p LEFT JOIN %1 AS o ON o.fitemid = p.fpartnerid "
                                 "LEFT JOIN tblPayAccount AS a ON a.fitemid = p.faccountid WHERE p.ftrantype = ?")
                      .arg(partnerTable(sideOfPaymentKind(kind)));
    QVariantList params{kind};
    // Adds a condition together with its value, so the question marks and `params` stay in step;
    // the kind comes first in both.
    const auto bound = [&](bool given, const QString& condition, const QVariant& value) {
        if (given) {
            sql += condition;
            params << value;
        }
    };
    // Dates are compared as ISO text, which sorts as the dates do; both ends are included.
    bound(from.isValid(), QStringLiteral(" AND p.fdate >= ?"), from.toString(Qt::ISODate));
    bound(to.isValid(), QStringLiteral(" AND p.fdate <= ?"), to.toString(Qt::ISODate));
    QList<PaymentHead> heads;
    c.forEachRow(sql + QStringLiteral(" ORDER BY p.fdate, p.fbillno, p.finterid"), params, [&](const db::RowView& row) {
        // The code range is tested here and not in the SQL, so rows outside it are still read and
        // then passed over.
        if (OwedLedger::inCodeRange(row.text(3), codeFrom, codeTo))
            heads << PaymentHead{row.integer(0), row.text(1), QDate::fromString(row.text(2).left(10), Qt::ISODate), row.text(3), row.text(4),
                                 row.number(5), row.text(6), OwedLedger::cents(row.number(7)), int(row.integer(8)), row.text(9)};
    });
    return heads;
}

namespace {

// Compact JSON text of an array or an object; any other value comes out as an empty object.
QString json(const QJsonValue& value)
{
    return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// The payment a save kept whose answers were lost on the way: a changed one by its id, a new one
// found by the save's key.
Saved keptAnswer(db::Connection& c, qint64 id)
{
    // A changed payment's id is known already, so the number is all that has to be read back.
    if (id != 0)
        return {id, c.scalar(QStringLiteral("SELECT fbillno FROM tblPayment WHERE finterid = ?"), {id}).toString()};
    if (const std::optional<Saved> found = savedBy(c, c.writeKey()))
        return *found;
    FunctionCall::needed({});   // a set without keys: the clerk is told that it is saved and cannot be shown
    return {};
}

Saved saveThroughFunction(db::Connection& c, const Payment& p)
{
    QJsonArray rows;
    // The array keeps the order of the payment's rows. Amounts go as they stand, not rounded here.
    for (const Settlement& s : p.rows)
        rows.append(QJsonObject{{QStringLiteral("bill"), s.billId}, {QStringLiteral("amount"), s.amount}});
    const QJsonObject head{{QStringLiteral("date"), p.date.toString(Qt::ISODate)},
                           {QStringLiteral("number"), p.billNo.trimmed()},
                           {QStringLiteral("partner"), p.partnerId},
                           {QStringLiteral("amount"), p.amount},
                           {QStringLiteral("account"), p.accountId},
                           {QStringLiteral("note"), p.note}};
    // The transaction is handed to `runCommitting`, so there is no commit of its own here as in
    // the direct way.
    db::Transaction tx(c);
    const QList<db::Recordset> answers = FunctionCall::runCommitting(
        c, tx,
        {{QStringLiteral("SELECT id, billno FROM api.save_payment(CAST(? AS integer), CAST(? AS bigint), CAST(? AS jsonb), CAST(? AS jsonb), "
                         "CAST(? AS text))"),
          {p.kind, p.id, json(head), json(rows), c.writeKey()}}});
    // No answer means the save was kept and its answer lost, so it is read back; sending a new
    // payment again could save it twice.
    if (answers.isEmpty())
        return keptAnswer(c, p.id);
    // `value` gives an empty default where a row or column is missing, so an answer without rows
    // yields id 0 and no number instead of reading out of range.
    const QVariantList row = answers.first().rows().value(0);
    return {row.value(0).toLongLong(), row.value(1).toString()};
}

} // namespace

Saved save(db::Connection& c, const Payment& payment)
{
    return SetWrites::of(c).run<Saved>(
        [&] {
            // The payment and the note of its id under the write key are committed together, so a
            // key that names a payment names one that was really saved. A refusal thrown by the
            // rules leaves before the commit.
            db::Transaction tx(c);
            const Saved saved = PaymentRules::write(c, payment, session().loginUserId(), session().gCurrentYear, session().gCurrentPeriod);
            // A save whose commit's answer is lost is found again by its key.
            if (!c.writeKey().isEmpty())
                c.execute(QStringLiteral("UPDATE tblWriteKey SET fbill = ? WHERE fkey = ?"), {saved.id, c.writeKey()});
            tx.commit();
            return saved;
        },
        [&] { return saveThroughFunction(c, payment); });
}

// Nothing comes back for an empty key, for a key that leads to no payment, or where the payment
// has since been deleted.
std::optional<Saved> savedBy(db::Connection& c, const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    // The connection supplies the SQL that finds the id kept under the key; it is set in as a
    // subquery, and its parameters are the query's only ones.
    const db::Connection::Statement kept = c.keptBillRead(key);
    const db::Recordset rs =
        c.query(QStringLiteral("SELECT finterid, fbillno FROM tblPayment WHERE finterid = (%1)").arg(kept.sql), kept.params);
    if (rs.rows().isEmpty())
        return std::nullopt;
    return Saved{rs.rows().first().at(0).toLongLong(), rs.rows().first().at(1).toString()};
}

void remove(db::Connection& c, qint64 id)
{
    SetWrites::of(c).run(
        [&] {
            db::Transaction tx(c);
            PaymentRules::remove(c, id);
            tx.commit();
        },
        // Its answer says nothing: one lost on the way leaves the work done.
        [&] { FunctionCall::runAll(c, {{QStringLiteral("SELECT api.remove_payment(CAST(? AS bigint))"), {id}}}); });
}

void check(db::Connection& c, qint64 id, bool checked)
{
    SetWrites::of(c).run(
        [&] {
            db::Transaction tx(c);
            PaymentRules::check(c, id, checked, session().loginUserId());
            tx.commit();
        },
        [&] {
            // The flag travels as 1 or 0 and becomes a boolean in the SQL by `<> 0`.
            FunctionCall::runAll(c, {{QStringLiteral("SELECT api.check_payment(CAST(? AS bigint), CAST(? AS integer) <> 0)"),
                                      {id, checked ? 1 : 0}}});
        });
}

// It only reads, so it needs neither a transaction nor the choice SetWrites makes.
QList<OpenBill> openBills(db::Connection& c, Side side, qint64 partnerId, qint64 exceptPayment)
{
    return PaymentRules::openBills(c, side, partnerId, exceptPayment);
}

QString uncheckRefusal(db::Connection& c, const QList<qint64>& billIds)
{
    // A set without the table has no payment rows that could hold a bill. An empty list must leave
    // here too, as it would put an empty `IN ()` into the query.
    if (billIds.isEmpty() || !c.tableExists(QStringLiteral("tblPaymentEntry")))
        return {};
    QStringList ids;
    // The ids are integers written as digits, so they can stand in the SQL text without quoting.
    for (qint64 id : billIds)
        ids << QString::number(id);
    // One hit is enough for a refusal; the order makes it the lowest bill id, then the lowest
    // payment id. The payment's status is not asked, so an unchecked payment holds its bills as
    // well.
    const db::Recordset rs = c.query(QStringLiteral("SELECT b.fbillno, p.fbillno, p.ftrantype FROM tblPaymentEntry AS e "
                                                    "JOIN tblPayment AS p ON p.finterid = e.finterid JOIN icstockbill AS b ON b.finterid = e.fbillid "
                                                    "WHERE e.fbillid IN (%1) ORDER BY b.finterid, p.finterid LIMIT 1")
                                         .arg(ids.join(QLatin1Char(','))));
    if (rs.rows().isEmpty())
        return {};
    const QVariantList& r = rs.rows().first();
    // The side comes from the kind of the payment found, followed by the bill's number and the
    // payment's.
    return OwedReasons::words(QStringLiteral("bill_settled"),
                              {QString::number(int(sideOfPaymentKind(r.at(2).toInt()))), r.at(0).toString(), r.at(1).toString()});
}

// Accounts that share a number are ordered by id, so the list stays the same from one read to the
// next.
QList<Account> accounts(db::Connection& c)
{
    QList<Account> result;
    c.forEachRow(QStringLiteral("SELECT fitemid, fnumber, fname FROM tblPayAccount ORDER BY fnumber, fitemid"), {},
                 [&result](const db::RowView& row) { result << Account{row.integer(0), row.text(1), row.text(2)}; });
    return result;
}

} // namespace owed::PaymentStore
