#include "common/owed/PaymentRules.h"

#include "common/owed/OwedLedger.h"
#include "common/stockbooks/PeriodClose.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace owed::PaymentRules {

using OwedLedger::cents;
using OwedLedger::money;
using PaymentStore::OpenBill;
using PaymentStore::Payment;

namespace {

constexpr double Largest = 1e15;

[[noreturn]] void refuse(const QString& message)
{
    throw db::DbError(message);
}

bool isAmount(double value)
{
    return std::isfinite(value) && value > 0 && value < Largest;
}

void refuseClosed(db::Connection& c, const QDate& date, bool action)
{
    const db::Connection::Statement periods = PeriodClose::periodsQuery();
    const db::Recordset rs = c.query(periods.sql, periods.params);
    const QString refusal = action ? PeriodClose::actionRefusal(rs, date) : PeriodClose::billRefusal(rs, date);
    if (!refusal.isEmpty())
        refuse(refusal);
}

struct Stored {
    int kind = 0;
    int status = 0;
    QDate date;
    QString billNo;
};

Stored stored(db::Connection& c, qint64 id, int kind)
{
    const db::Recordset rs = c.query(QStringLiteral("SELECT ftrantype, fstatus, fdate, fbillno FROM tblPayment WHERE finterid = ?"), {id});
    if (rs.rows().isEmpty() || (kind != 0 && rs.rows().first().at(0).toInt() != kind))
        refuse(QStringLiteral("找不到要修改的收款单或付款单，它可能已被别人删除。请关闭窗口后重新打开。"));
    const QVariantList& r = rs.rows().first();
    return {r.at(0).toInt(), r.at(1).toInt(), QDate::fromString(r.at(2).toString().left(10), Qt::ISODate), r.at(3).toString()};
}

void refuseChecked(const Stored& s)
{
    if (s.status != 0)
        refuse(QStringLiteral("%1%2已经审核，不能修改或删除。请先反审核。").arg(paymentName(sideOfPaymentKind(s.kind)), s.billNo));
}

void checkHead(db::Connection& c, const Payment& p, Side side)
{
    if (!p.date.isValid())
        refuse(QStringLiteral("请填写%1的日期。").arg(paymentName(side)));
    if (p.partnerId == 0
        || c.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE fitemid = ?").arg(partnerTable(side)), {p.partnerId}).toInt() == 0)
        refuse(QStringLiteral("请选择%1的%2。").arg(paymentName(side), partnerName(side)));
    if (!isAmount(p.amount))
        refuse(QStringLiteral("%1的金额必须大于零，也不能超出允许的范围。请改正后再保存。").arg(paymentName(side)));
    if (c.scalar(QStringLiteral("SELECT count(*) FROM tblPayAccount WHERE fitemid = ?"), {p.accountId}).toInt() == 0)
        refuse(QStringLiteral("请选择%1的结算账户（现金、银行、微信、支付宝等）。").arg(paymentName(side)));
}

// Why the bill `billId` is not one the party's payment may be set against.
QString billRefusal(db::Connection& c, Side side, qint64 partnerId, qint64 billId)
{
    const db::Recordset rs = c.query(QStringLiteral("SELECT fbillno, ftrantype, fstatus, fcancellation, %1 FROM icstockbill WHERE finterid = ?")
                                         .arg(partnerColumn(side)),
                                     {billId});
    if (rs.rows().isEmpty())
        return QStringLiteral("找不到要核销的单据（%1），它可能已被删除。请从核销表中删去这一行后再保存。").arg(billId);
    const QVariantList& r = rs.rows().first();
    const QString number = r.at(0).toString();
    if (r.at(1).toInt() != billKind(side))
        return QStringLiteral("单据%1不是%2，%3不能核销它。").arg(number, side == Side::Receivable ? QStringLiteral("销售出库单") : QStringLiteral("采购入库单"),
                                                              paymentName(side));
    if (r.at(3).toInt() != 0)
        return QStringLiteral("单据%1已经作废，不能核销。请从核销表中删去这一行后再保存。").arg(number);
    if (r.at(4).toLongLong() != partnerId)
        return QStringLiteral("单据%1不是这个%2的单据，不能核销。请从核销表中删去这一行后再保存。").arg(number, partnerName(side));
    if (r.at(2).toInt() == 0)
        return QStringLiteral("单据%1尚未审核，还不算欠款，不能核销。请先审核该单据。").arg(number);
    return {};
}

void checkRows(db::Connection& c, const Payment& p, Side side)
{
    QSet<qint64> seen;
    double total = 0;
    const QList<OpenBill> open = openBills(c, side, p.partnerId, p.id);
    for (int i = 0; i < p.rows.size(); ++i) {
        const PaymentStore::Settlement& s = p.rows.at(i);
        if (!isAmount(s.amount))
            refuse(QStringLiteral("核销表第%1行的核销金额必须大于零，也不能超出允许的范围。请改正后再保存。").arg(i + 1));
        if (seen.contains(s.billId))
            refuse(QStringLiteral("核销表中同一张单据出现了两次（第%1行）。请合并成一行后再保存。").arg(i + 1));
        seen.insert(s.billId);
        total += s.amount;
        const auto bill = std::find_if(open.cbegin(), open.cend(), [&s](const OpenBill& b) { return b.billId == s.billId; });
        if (bill == open.cend()) {
            if (s.billId == 0)
                refuse(QStringLiteral("这个%1没有期初余额，不能核销期初余额。请从核销表中删去这一行后再保存。").arg(partnerName(side)));
            refuse(billRefusal(c, side, p.partnerId, s.billId));
        }
        if (bill->amount < 0 && bill->billId != 0)
            refuse(QStringLiteral("单据%1是红字单据，不能核销。请从核销表中删去这一行后再保存。").arg(bill->billNo));
        if (cents(s.amount) > cents(bill->open))
            refuse(QStringLiteral("单据%1还未结清的金额是%2，核销金额%3超过了它。请改正后再保存。")
                       .arg(bill->billNo, money(bill->open), money(s.amount)));
    }
    if (cents(total) > cents(p.amount))
        refuse(QStringLiteral("核销金额合计%1超过了%2的金额%3。请减少核销金额，或改正%2的金额后再保存。")
                   .arg(money(total), paymentName(side), money(p.amount)));
}

bool carried(db::Connection& c, int kind, const QString& number, qint64 except)
{
    return c.scalar(QStringLiteral("SELECT count(*) FROM tblPayment WHERE ftrantype = ? AND finterid <> ? AND lower(trim(fbillno)) = lower(?)"),
                    {kind, except, number.trimmed()})
               .toInt()
           > 0;
}

// The kind's pattern with the date's 月, 日 and 年 in it.
QString datedPattern(const QString& pattern, const QDate& date, int yearDigits)
{
    QString dated = pattern;
    dated.replace(QStringLiteral("月"), date.toString(QStringLiteral("MM")));
    dated.replace(QStringLiteral("日"), date.toString(QStringLiteral("dd")));
    return dated.replace(QStringLiteral("年"), QString::number(date.year()).rightJustified(4, QLatin1Char('0')).right(yearDigits));
}

// The number of a new payment: the counter's next that no payment of the kind carries.
QString drawNumber(db::Connection& c, int kind, const QDate& date)
{
    const db::Recordset rs =
        c.query(QStringLiteral("SELECT fPreLetter, fbillno, flength, fYLength FROM tblMaxBillNo WHERE fTypeId = ?"), {kind});
    if (rs.rows().isEmpty())
        refuse(QStringLiteral("%1没有编号设置，不能保存。请在“单据编号管理”中设置后再保存。").arg(paymentName(sideOfPaymentKind(kind))));
    const QVariantList& r = rs.rows().first();
    const int digits = r.at(3).isNull() ? 2 : r.at(3).toInt();
    if (digits < 0 || digits > 4)
        refuse(QStringLiteral("年份位数 %1 无效，只能是 0 到 4。请在“单据编号管理”中改正后再保存。").arg(digits));
    const QString dated = datedPattern(r.at(0).toString(), date, digits);
    const bool running = dated.contains(QStringLiteral("序号"));
    qint64 n = r.at(1).toLongLong() + 1;
    QString number;
    for (;; ++n) {
        number = QString(dated).replace(QStringLiteral("序号"), QString::number(n).rightJustified(r.at(2).toInt(), QLatin1Char('0')));
        if (!carried(c, kind, number, 0))
            break;
        if (!running)
            refuse(QStringLiteral("编号规则中没有“序号”，新的单据编号%1与已有的单据重复。请在“单据编号管理”中加入序号后再保存。").arg(number));
    }
    c.execute(QStringLiteral("UPDATE tblMaxBillNo SET fbillno = ? WHERE fTypeId = ?"), {n, kind});
    return number;
}

QString numberOf(db::Connection& c, const Payment& p, const QString& storedNumber)
{
    const bool typing = c.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 7")).toString().trimmed() == QLatin1String("1");
    const QString typed = p.billNo.trimmed();
    if (!typing || typed.isEmpty() || typed == storedNumber)
        return storedNumber.isEmpty() ? drawNumber(c, p.kind, p.date) : storedNumber;
    if (carried(c, p.kind, typed, p.id))
        refuse(QStringLiteral("单据编号%1已经被另一张%2使用。请换一个编号后再保存。").arg(typed, paymentName(sideOfPaymentKind(p.kind))));
    return typed;
}

} // namespace

PaymentStore::Saved write(db::Connection& c, const Payment& p, qint64 maker, int year, int period)
{
    if (p.kind != ReceiptKind && p.kind != PaymentKind)
        refuse(QStringLiteral("单据类型%1不是收款单或付款单，不能保存。").arg(p.kind));
    const Side side = sideOfPaymentKind(p.kind);
    QString storedNumber;
    if (p.id != 0) {
        const Stored s = stored(c, p.id, p.kind);
        refuseChecked(s);
        refuseClosed(c, s.date, false);
        storedNumber = s.billNo;
    }
    checkHead(c, p, side);
    refuseClosed(c, p.date, false);
    checkRows(c, p, side);
    const QString number = numberOf(c, p, storedNumber);
    qint64 id = p.id;
    const QVariantList values{number, p.date.toString(Qt::ISODate), p.partnerId, cents(p.amount), p.accountId, p.note, maker};
    if (id == 0) {
        id = c.scalar(QStringLiteral("SELECT coalesce(max(finterid), 0) + 1 FROM tblPayment")).toLongLong();
        c.execute(QStringLiteral("INSERT INTO tblPayment (fbillno, fdate, fpartnerid, famount, faccountid, fnote, fOperator, finterid, "
                                 "ftrantype, fyear, fperiod, fstatus, fchecker) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                  values + QVariantList{id, p.kind, year, period});
    } else {
        c.execute(QStringLiteral("UPDATE tblPayment SET fbillno = ?, fdate = ?, fpartnerid = ?, famount = ?, faccountid = ?, fnote = ?, "
                                 "fOperator = ? WHERE finterid = ?"),
                  values + QVariantList{id});
        c.execute(QStringLiteral("DELETE FROM tblPaymentEntry WHERE finterid = ?"), {id});
    }
    for (int i = 0; i < p.rows.size(); ++i)
        c.execute(QStringLiteral("INSERT INTO tblPaymentEntry (finterid, fentryid, fbillid, famount) VALUES (?, ?, ?, ?)"),
                  {id, i + 1, p.rows.at(i).billId, cents(p.rows.at(i).amount)});
    return {id, number};
}

void remove(db::Connection& c, qint64 id)
{
    const Stored s = stored(c, id, 0);
    refuseChecked(s);
    refuseClosed(c, s.date, true);
    c.execute(QStringLiteral("DELETE FROM tblPaymentEntry WHERE finterid = ?"), {id});
    c.execute(QStringLiteral("DELETE FROM tblPayment WHERE finterid = ?"), {id});
}

void check(db::Connection& c, qint64 id, bool checked, qint64 checker)
{
    const Stored s = stored(c, id, 0);
    if ((s.status != 0) == checked)
        refuse(checked ? QStringLiteral("%1%2已经审核过了。").arg(paymentName(sideOfPaymentKind(s.kind)), s.billNo)
                       : QStringLiteral("%1%2尚未审核，不用反审核。").arg(paymentName(sideOfPaymentKind(s.kind)), s.billNo));
    if (!checked)
        refuseClosed(c, s.date, true);
    c.execute(QStringLiteral("UPDATE tblPayment SET fstatus = ?, fchecker = ? WHERE finterid = ?"),
              {checked ? 1 : 0, checked ? checker : 0, id});
}

QList<OpenBill> openBills(db::Connection& c, Side side, qint64 partnerId, qint64 exceptPayment)
{
    const QString settled = QStringLiteral("(SELECT total(s.famount) FROM tblPaymentEntry AS s WHERE s.fbillid = %1 AND s.finterid <> ?)");
    QList<OpenBill> result;
    const db::Recordset stored = c.query(QStringLiteral("SELECT total(famount), max(fdate) FROM tblOwedBal WHERE fitemclassid = ? "
                                                        "AND fpartnerid = ? AND ftypeid = 0"),
                                         {int(side), partnerId});
    const double opening = cents(stored.rows().value(0).value(0).toDouble());
    const QDate named = QDate::fromString(stored.rows().value(0).value(1).toString().left(10), Qt::ISODate);
    if (opening != 0) {
        const double taken = cents(c.scalar(QStringLiteral("SELECT total(s.famount) FROM tblPaymentEntry AS s JOIN tblPayment AS p ON p.finterid = s.finterid "
                                                           "WHERE s.fbillid = 0 AND s.finterid <> ? AND p.ftrantype = ? AND p.fpartnerid = ?"),
                                            {exceptPayment, paymentKind(side), partnerId})
                                       .toDouble());
        result << OpenBill{0, QStringLiteral("期初余额"), named.isValid() ? named : OwedLedger::openingDate(c), 0, opening, taken, cents(opening - taken)};
    }
    c.forEachRow(QStringLiteral("SELECT h.finterid, h.fbillno, h.fdate, (SELECT total(e.%1) FROM icstockbillentry AS e WHERE e.finterid = h.finterid), %2 "
                                "FROM icstockbill AS h WHERE h.ftrantype = ? AND h.%3 = ? AND h.fstatus <> 0 AND h.fcancellation = 0 "
                                "ORDER BY h.fdate, h.finterid")
                     .arg(amountColumn(side), settled.arg(QStringLiteral("h.finterid")), partnerColumn(side)),
                 {exceptPayment, billKind(side), partnerId}, [&result](const db::RowView& row) {
                     const double amount = cents(row.number(3));
                     const double taken = cents(row.number(4));
                     result << OpenBill{row.integer(0), row.text(1), QDate::fromString(row.text(2).left(10), Qt::ISODate), 0, amount, taken,
                                        cents(amount - taken)};
                 });
    for (OpenBill& bill : result)
        if (bill.billId != 0)
            bill.kind = billKind(side);
    return result;
}

} // namespace owed::PaymentRules
