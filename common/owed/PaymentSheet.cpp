/*
 * Gathers a saved payment into a Sheet ready to print. `read` first finds the kind, since the kind
 * decides which print right is needed and which party table is joined, and goes on to the head and
 * rows once the right is held. Party, account and bill are joined so that a missing one leaves
 * blanks instead of losing the payment.
 */
#include "common/owed/PaymentSheet.h"

#include "common/Session.h"
#include "common/mdlMain.h"
#include "common/owed/OwedKinds.h"
#include "common/owed/OwedLedger.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace owed::PaymentSheet {

namespace {

// The operator's rights as the log-in read them, on either engine.
void needPrintRight(Side side)
{
    const QString right = rightOf(side, Work::Print);
    if (!mdlMain::hasRight(session().rights, session().isAdmin(), right))
        throw db::DbError(QStringLiteral("您没有打印%1的权限（%2）。请管理员在“权限设置”中授予后再打印。").arg(paymentName(side), right));
}

// An id of 0, as an unchecked payment has for its checker, gives an empty name without a query.
QString userName(db::Connection& c, qint64 id)
{
    return id > 0 ? c.scalar(QStringLiteral("SELECT fusername FROM tblUser WHERE fuserid = ?"), {id}).toString() : QString();
}

} // namespace

Sheet read(db::Connection& c, qint64 id)
{
    // A payment that is gone reads as 0, which is neither kind, so one test covers both cases.
    const int kind = c.scalar(QStringLiteral("SELECT ftrantype FROM tblPayment WHERE finterid = ?"), {id}).toInt();
    if (kind != ReceiptKind && kind != PaymentKind)
        throw db::DbError(QStringLiteral("这张单据已经不在账套中（可能已被删除），无法打印。"));
    const Side side = sideOfPaymentKind(kind);
    needPrintRight(side);
    const db::Recordset head = c.query(QStringLiteral("SELECT p.fbillno, p.fdate, o.fnumber, o.fname, p.famount, a.fname, p.fnote, "
                                                      "p.fstatus, p.fOperator, p.fchecker FROM tblPayment AS p "
                                                      "LEFT JOIN %1 AS o ON o.fitemid = p.fpartnerid "
                                                      "LEFT JOIN tblPayAccount AS a ON a.fitemid = p.faccountid WHERE p.finterid = ?")
                                           .arg(partnerTable(side)),
                                       {id});
    // The payment can still be deleted between the first read and this one.
    if (head.rows().isEmpty())
        throw db::DbError(QStringLiteral("这张%1已经不在账套中（可能已被删除），无法打印。").arg(paymentName(side)));
    const QVariantList& h = head.rows().first();
    Sheet s;
    s.kind = kind;
    s.billNo = h.at(0).toString();
    s.date = QDate::fromString(h.at(1).toString().left(10), Qt::ISODate);
    s.partnerNumber = h.at(2).toString();
    s.partnerName = h.at(3).toString();
    s.amount = OwedLedger::cents(h.at(4).toDouble());
    s.accountName = h.at(5).toString();
    s.note = h.at(6).toString();
    s.status = h.at(7).toInt();
    s.makerName = userName(c, h.at(8).toLongLong());
    s.checkerName = userName(c, h.at(9).toLongLong());
    qint64 settledCents = 0;
    // The test `e.fbillid > 0` belongs to the join: in the WHERE it would drop the rows set
    // against the opening balance and the money on account.
    c.forEachRow(QStringLiteral("SELECT e.fbillid, b.fbillno, b.fdate, e.famount FROM tblPaymentEntry AS e "
                                "LEFT JOIN icstockbill AS b ON b.finterid = e.fbillid AND e.fbillid > 0 "
                                "WHERE e.finterid = ? ORDER BY e.fentryid"),
                 {id}, [&](const db::RowView& row) {
                     Line line;
                     line.billNo = row.integer(0) == 0 ? QStringLiteral("期初余额")
                                   : row.integer(0) < 0 ? onAccountName(side) : row.text(1);
                     line.date = QDate::fromString(row.text(2).left(10), Qt::ISODate);
                     line.amount = OwedLedger::cents(row.number(3));
                     // Added up in whole cents so that fractions do not build up: 0.1 and 0.2 add
                     // as 10 and 20.
                     settledCents += qRound64(line.amount * 100);
                     s.lines << line;
                 });
    s.settled = double(settledCents) / 100;
    // A payment of 100 with lines of 130 and -50 has 80 settled and 20 on account.
    s.onAccount = OwedLedger::cents(s.amount - s.settled);
    return s;
}

} // namespace owed::PaymentSheet
