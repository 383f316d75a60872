/*
 * Lists the opening balances of one side's parties and replaces them. A balance is the sum of a
 * party's tblOwedBal rows with ftypeid 0, and saving leaves at most one such row. save() gives
 * SetWrites two routes: write() for each row inside one transaction, or a single server function
 * that takes all rows as JSON. On the first route, each row is checked against the payments
 * already set against the opening before anything of it is changed.
 */
#include "common/owed/OwedOpenings.h"

#include "common/FunctionCall.h"
#include "common/SetWrites.h"
#include "common/owed/OwedLedger.h"
#include "common/owed/OwedReasons.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/LikePattern.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace owed::OwedOpenings {

using OwedLedger::cents;

QList<OpeningRow> load(db::Connection& c, Side side, const QString& codePart)
{
    // Summing inside the subquery gives one line per party even if it has several balance rows,
    // and the left join keeps parties that have none. The class placeholder stands in the
    // subquery, so its value must come before that of the LIKE added below.
    QString sql = QStringLiteral("SELECT a.fitemid, a.fnumber, a.fname, b.famount, b.fnote FROM %1 AS a LEFT JOIN "
                                 "(SELECT fpartnerid, total(famount) AS famount, max(fnote) AS fnote FROM tblOwedBal "
                                 "WHERE fitemclassid = ? AND ftypeid = 0 GROUP BY fpartnerid) AS b ON b.fpartnerid = a.fitemid")
                      .arg(partnerTable(side));
    QVariantList params{int(side)};
    if (!codePart.trimmed().isEmpty()) {
        sql += QStringLiteral(" WHERE a.fnumber LIKE ?") + db::LikePattern::escape();
        params << db::LikePattern::containing(codePart.trimmed());
    }
    QList<OpeningRow> rows;
    c.forEachRow(sql + QStringLiteral(" ORDER BY a.fnumber, a.fitemid"), params, [&rows](const db::RowView& row) {
        rows << OpeningRow{row.integer(0), row.text(1), row.text(2), cents(row.number(3)), row.text(4)};
    });
    return rows;
}

// Rounds once, after the sum; a party without rows gives 0.
double of(db::Connection& c, Side side, qint64 partnerId)
{
    return cents(c.scalar(QStringLiteral("SELECT total(famount) FROM tblOwedBal WHERE fitemclassid = ? AND fpartnerid = ? AND ftypeid = 0"),
                          {int(side), partnerId})
                     .toDouble());
}

namespace {

// Sends the amounts and notes as they are, without the checks and rounding that write() does.
void saveThroughFunction(db::Connection& c, Side side, const QList<OpeningRow>& rows)
{
    QJsonArray sent;
    for (const OpeningRow& row : rows)
        sent.append(QJsonObject{{QStringLiteral("partner"), row.partnerId}, {QStringLiteral("amount"), row.amount},
                                {QStringLiteral("note"), row.note}});
    FunctionCall::run(c, {QStringLiteral("SELECT api.save_owed_openings(CAST(? AS integer), CAST(? AS jsonb))"),
                          {int(side), QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact))}});
}

void write(db::Connection& c, Side side, const OpeningRow& row)
{
    const QString code = c.scalar(QStringLiteral("SELECT fnumber FROM %1 WHERE fitemid = ?").arg(partnerTable(side)), {row.partnerId}).toString();
    // The name for messages is the stored code, else the code in the row, else the id, so that a
    // party no longer in the table can still be named.
    const QString who = code.isEmpty() ? (row.number.isEmpty() ? QString::number(row.partnerId) : row.number) : code;
    // NaN would pass the size test alone, since it compares false. Negative amounts are allowed,
    // as an opening may be a credit.
    if (!std::isfinite(row.amount) || std::abs(row.amount) >= 1e15)
        throw db::DbError(QStringLiteral("%1%2的期初余额不是本程序能保存的数（不能为空、NaN、无穷大，也不能超出允许的范围）。请改正后再保存。")
                              .arg(partnerName(side), who));
    if (c.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE fitemid = ?").arg(partnerTable(side)), {row.partnerId}).toInt() == 0)
        OwedReasons::refuse(QStringLiteral("party_gone"), {QString::number(int(side)), who});
    // Bill id 0 marks money set against the opening. Payments count here whether checked or not,
    // unlike in the ledger, which reads only checked ones. With 300 settled, an opening of 300 is
    // accepted and 200 refused; with -50 settled, it must be -50 or lower.
    const double settled = cents(c.scalar(QStringLiteral("SELECT total(e.famount) FROM tblPaymentEntry AS e JOIN tblPayment AS p "
                                                         "ON p.finterid = e.finterid WHERE e.fbillid = 0 AND p.ftrantype = ? AND p.fpartnerid = ?"),
                                          {paymentKind(side), row.partnerId})
                                     .toDouble());
    // What is set against an opening, either way (an opening paid ahead is a credit), stays
    // within it.
    if ((settled > 0 && settled > cents(row.amount)) || (settled < 0 && settled < cents(row.amount)))
        OwedReasons::refuse(QStringLiteral("opening_settled"),
                            {QString::number(int(side)), who, OwedLedger::money(settled), OwedLedger::money(row.amount)});
    // Removes all opening rows of the party, so that several are merged into the one inserted
    // below.
    c.execute(QStringLiteral("DELETE FROM tblOwedBal WHERE fitemclassid = ? AND fpartnerid = ? AND ftypeid = 0"), {int(side), row.partnerId});
    // A zero balance is still stored when it carries a note; with a blank note too, the party is
    // left without a row.
    if (cents(row.amount) != 0 || !row.note.trimmed().isEmpty())
        c.execute(QStringLiteral("INSERT INTO tblOwedBal (fitemclassid, fpartnerid, ftypeid, famount, fnote) VALUES (?, ?, 0, ?, ?)"),
                  {int(side), row.partnerId, cents(row.amount), row.note});
}

} // namespace

void save(db::Connection& c, Side side, const QList<OpeningRow>& rows)
{
    SetWrites::of(c).run(
        [&] {
            // One transaction spans all rows, and the commit is reached only if none of them
            // throws.
            db::Transaction tx(c);
            for (const OpeningRow& row : rows)
                write(c, side, row);
            tx.commit();
        },
        [&] { saveThroughFunction(c, side, rows); });
}

} // namespace owed::OwedOpenings
