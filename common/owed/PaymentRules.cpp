/*
 * Saves, deletes, checks and unchecks payments directly in the set's tables, and refuses whatever
 * would break the books by throwing. A save tests the stored payment, then the new head, the
 * period and the rows, before it settles the number and writes. `openBills` is the common ground:
 * `checkRows` holds the new rows against it before the write, and `shortfall` reads it again
 * afterwards to see whether the party's money on account still covers what is taken of it. Some
 * refusals therefore come after statements have run, so the caller must hold a transaction and not
 * commit it when one is thrown.
 */
#include "common/owed/PaymentRules.h"

#include "common/owed/OwedLedger.h"
#include "common/owed/OwedReasons.h"
#include "common/owed/OwedRules.h"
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

// The bound is exclusive: a figure of exactly 1e15 is refused, for a row on either sign.
constexpr double Largest = 1e15;

using OwedReasons::refuse;

// Refusals take their arguments as text, so the side goes in as the digits of its enum value.
QString sideArg(Side side)
{
    return QString::number(int(side));
}

// A payment's amount: at least a cent, below the largest figure a column keeps.
bool isAmount(double value)
{
    // The finite test comes first, so `cents` is not handed a NaN or an infinity; a figure that
    // `cents` brings to 0 counts as no amount.
    return std::isfinite(value) && cents(value) > 0 && value < Largest;
}

// A row's: at least a cent either way (a credit's rows are negative).
bool isRowAmount(double value)
{
    return std::isfinite(value) && cents(value) != 0 && std::abs(value) < Largest;
}

// Throws where `date` may not be touched any more; an empty answer from PeriodClose lets it
// through. `action` is true for deleting and unchecking and false for saving, and picks which of
// its two refusals is asked for.
void refuseClosed(db::Connection& c, const QDate& date, bool action)
{
    const db::Connection::Statement periods = PeriodClose::periodsQuery();
    const db::Recordset rs = c.query(periods.sql, periods.params);
    const QString refusal = action ? PeriodClose::actionRefusal(rs, date) : PeriodClose::billRefusal(rs, date);
    if (!refusal.isEmpty())
        throw db::DbError(refusal);
}

// What the rules need of a payment as it stands in the set before it is changed. A `status` other
// than 0 means checked.
struct Stored {
    int kind = 0;
    int status = 0;
    QDate date;
    QString billNo;
    qint64 partnerId = 0;
};

// Reads the saved payment or refuses it as gone. A `kind` of 0 takes either kind; any other must
// match, so a save cannot turn a receipt into a payment under the same id.
Stored stored(db::Connection& c, qint64 id, int kind)
{
    const db::Recordset rs = c.query(QStringLiteral("SELECT ftrantype, fstatus, fdate, fbillno, fpartnerid FROM tblPayment WHERE finterid = ?"), {id});
    if (rs.rows().isEmpty() || (kind != 0 && rs.rows().first().at(0).toInt() != kind))
        refuse(QStringLiteral("payment_gone"));
    const QVariantList& r = rs.rows().first();
    // The values follow the order of the SELECT and of Stored's fields, so the three change
    // together. Ten characters of the date are enough: "2024-03-05 00:00:00" reads as 2024-03-05.
    return {r.at(0).toInt(), r.at(1).toInt(), QDate::fromString(r.at(2).toString().left(10), Qt::ISODate), r.at(3).toString(),
            r.at(4).toLongLong()};
}

// A checked payment's money already counts as on account, so it must be unchecked before it is
// changed or deleted.
void refuseChecked(const Stored& s)
{
    if (s.status != 0)
        refuse(QStringLiteral("payment_checked"), {sideArg(sideOfPaymentKind(s.kind)), s.billNo});
}

// Tests the head's fields one after another; the operator is told of the first that fails.
void checkHead(db::Connection& c, const Payment& p, Side side)
{
    if (!p.date.isValid())
        refuse(QStringLiteral("no_date"), {sideArg(side)});
    // The table name cannot be bound as a value, so it is put into the text by side; the id is
    // bound. An id of 0 is refused without a query.
    if (p.partnerId == 0
        || c.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE fitemid = ?").arg(partnerTable(side)), {p.partnerId}).toInt() == 0)
        refuse(QStringLiteral("no_party"), {sideArg(side)});
    if (!isAmount(p.amount))
        refuse(QStringLiteral("bad_amount"), {sideArg(side)});
    if (c.scalar(QStringLiteral("SELECT count(*) FROM tblPayAccount WHERE fitemid = ?"), {p.accountId}).toInt() == 0)
        refuse(QStringLiteral("no_account"), {sideArg(side)});
}

// Refuses the bill `billId` as one the party's payment may be set against: it is gone, of another
// kind, cancelled, another party's or not checked yet.
[[noreturn]] void refuseBill(db::Connection& c, Side side, qint64 partnerId, qint64 billId)
{
    const db::Recordset rs = c.query(QStringLiteral("SELECT fbillno, ftrantype, fstatus, fcancellation, %1 FROM icstockbill WHERE finterid = ?")
                                         .arg(partnerColumn(side)),
                                     {billId});
    if (rs.rows().isEmpty())
        refuse(QStringLiteral("bill_gone"), {QString::number(billId)});
    const QVariantList& r = rs.rows().first();
    const QString number = r.at(0).toString();
    if (r.at(1).toInt() != billKind(side))
        refuse(QStringLiteral("bill_kind"), {sideArg(side), number});
    if (r.at(3).toInt() != 0)
        refuse(QStringLiteral("bill_cancelled"), {number});
    if (r.at(4).toLongLong() != partnerId)
        refuse(QStringLiteral("bill_of_other"), {sideArg(side), number});
    // Reached by elimination: the bill exists, is of the right kind, is not cancelled and is the
    // party's own, yet was not among its open items.
    refuse(QStringLiteral("bill_unchecked"), {number});
}

// Names the party in a refusal by its code, or by its id where the code is empty or the party's
// row is gone.
QString partyCode(db::Connection& c, Side side, qint64 partnerId)
{
    const QString code = c.scalar(QStringLiteral("SELECT fnumber FROM %1 WHERE fitemid = ?").arg(partnerTable(side)), {partnerId}).toString();
    return code.isEmpty() ? QString::number(partnerId) : code;
}

// Refuses row `place` of the party's payment where it cannot set `amount` against `item`: a
// credit takes negative rows, anything else positive ones, each no further than is open on it.
void refuseItem(const OpenBill& item, int place, double amount)
{
    // With 100 open, a row of -20 fails here; with -50 open, a row of 20 does. An item with 0 open
    // is no credit, so a positive row passes this test and fails the next.
    if ((cents(amount) < 0) != item.credit())
        refuse(QStringLiteral("row_sign"), {QString::number(place), item.billNo, money(item.open), money(amount)});
    // The signs agree by now, so magnitudes are enough: with -50 open, -30 passes and -60 is
    // refused. Comparing in cents keeps a stray binary fraction from refusing a row that settles
    // the item exactly.
    if (std::abs(cents(amount)) > std::abs(cents(item.open)))
        refuse(QStringLiteral("row_over"), {item.billNo, money(item.open), money(amount)});
}

// Tests the rows against the party's open items and their sum against the payment's amount.
// Refusals count rows from 1.
void checkRows(db::Connection& c, const Payment& p, Side side)
{
    QSet<qint64> seen;
    double total = 0;
    // The payment's own id is left out, so its stored rows do not use up what it may settle again:
    // a bill of 100 on which it already holds 60 still shows 100 open, and the row may rise to 80.
    const QList<OpenBill> open = openBills(c, side, p.partnerId, p.id);
    for (int i = 0; i < p.rows.size(); ++i) {
        const PaymentStore::Settlement& s = p.rows.at(i);
        if (!isRowAmount(s.amount))
            refuse(QStringLiteral("row_amount"), {QString::number(i + 1)});
        // An item may stand in one row only, as each row is tested alone: two rows of 60 against a
        // bill with 100 open would both pass, yet settle 120.
        if (seen.contains(s.billId))
            refuse(QStringLiteral("row_twice"), {QString::number(i + 1)});
        seen.insert(s.billId);
        total += s.amount;
        const auto item = std::find_if(open.cbegin(), open.cend(), [&s](const OpenBill& b) { return b.billId == s.billId; });
        // The opening balance and the money on account have no row in icstockbill, so they get
        // refusals of their own; a real bill is looked up for the reason. None of these calls
        // returns, so `item` is valid below.
        if (item == open.cend()) {
            if (s.billId == PaymentStore::OpeningItem)
                refuse(QStringLiteral("no_opening"), {sideArg(side)});
            if (s.billId == PaymentStore::OnAccountItem)
                refuse(QStringLiteral("no_on_account"), {sideArg(side)});
            refuseBill(c, side, p.partnerId, s.billId);
        }
        refuseItem(*item, i + 1, s.amount);
    }
    // The sum may fall short of the amount, the rest staying on account, but not exceed it.
    // Credits make room: a payment of 100 may carry rows of 130 and -30.
    if (cents(total) > cents(p.amount))
        refuse(QStringLiteral("rows_over"), {sideArg(side), money(total), money(p.amount)});
}

// How far the party's money on account falls below what its payments take of it; 0 where it
// does not.
double shortfall(db::Connection& c, Side side, qint64 partnerId)
{
    // Excluding payment 0 leaves none out. Money on account is normally negative; it turns
    // positive once more is taken than was left: -100 left and -130 taken gives -100 - (-130) = 30
    // short.
    for (const OpenBill& item : openBills(c, side, partnerId, 0))
        if (item.billId == PaymentStore::OnAccountItem && !item.credit())
            return item.open;
    return 0;
}

// Refuses the work that leaves the party's money on account below what its payments took of it.
void refuseOverdrawn(db::Connection& c, Side side, qint64 partnerId)
{
    // Reads the tables as the work has left them, so it must be called after the statements it
    // judges.
    if (const double short_ = shortfall(c, side, partnerId); cents(short_) > 0)
        refuse(QStringLiteral("overdrawn"), {sideArg(side), partyCode(c, side, partnerId), money(short_)});
}

// Whether another payment of the kind has this number, ignoring case and surrounding spaces.
// `except` is the payment's own id, or 0 for a new one; the two kinds may share a number.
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
    // The last digits of the year are kept: 2024 gives "24" for 2, "2024" for 4 and nothing for 0.
    return dated.replace(QStringLiteral("年"), QString::number(date.year()).rightJustified(4, QLatin1Char('0')).right(yearDigits));
}

// The number of a new payment: the counter's next that no payment of the kind carries.
QString drawNumber(db::Connection& c, int kind, const QDate& date)
{
    // With the pattern 年月序号, two year digits, a length of 4 and a counter at 7, a payment of March
    // 2024 gets 24030008; where that is taken, 24030009 is tried.
    const db::Recordset rs =
        c.query(QStringLiteral("SELECT fPreLetter, fbillno, flength, fYLength FROM tblMaxBillNo WHERE fTypeId = ?"), {kind});
    if (rs.rows().isEmpty())
        refuse(QStringLiteral("no_numbering"), {sideArg(sideOfPaymentKind(kind))});
    const QVariantList& r = rs.rows().first();
    const int digits = r.at(3).isNull() ? 2 : r.at(3).toInt();
    if (digits < 0 || digits > 4)
        refuse(QStringLiteral("year_digits"), {QString::number(digits)});
    const QString dated = datedPattern(r.at(0).toString(), date, digits);
    const bool running = dated.contains(QStringLiteral("序号"));
    qint64 n = r.at(1).toLongLong() + 1;
    QString number;
    for (;; ++n) {
        // `dated` is copied, so its 序号 is still there for the next try. The length is a minimum:
        // 12345 stays whole where 4 digits are set.
        number = QString(dated).replace(QStringLiteral("序号"), QString::number(n).rightJustified(r.at(2).toInt(), QLatin1Char('0')));
        if (!carried(c, kind, number, 0))
            break;
        // Without 序号 each try gives the same number, and the loop would not end.
        if (!running)
            refuse(QStringLiteral("no_serial"), {number});
    }
    // Stores the serial actually used, so numbers passed over as taken are not tried again.
    c.execute(QStringLiteral("UPDATE tblMaxBillNo SET fbillno = ? WHERE fTypeId = ?"), {n, kind});
    return number;
}

// A typed number counts only where system setting 7 is "1". Otherwise, or with nothing typed, a
// changed payment keeps its number and a new one draws the next. A typed number does not move the
// counter; `drawNumber` steps over it later.
QString numberOf(db::Connection& c, const Payment& p, const QString& storedNumber)
{
    const bool typing = c.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 7")).toString().trimmed() == QLatin1String("1");
    const QString typed = p.billNo.trimmed();
    if (!typing || typed.isEmpty() || typed == storedNumber)
        return storedNumber.isEmpty() ? drawNumber(c, p.kind, p.date) : storedNumber;
    if (carried(c, p.kind, typed, p.id))
        refuse(QStringLiteral("number_taken"), {sideArg(sideOfPaymentKind(p.kind)), typed});
    return typed;
}

} // namespace

PaymentStore::Saved write(db::Connection& c, const Payment& p, qint64 maker, int year, int period)
{
    if (p.kind != ReceiptKind && p.kind != PaymentKind)
        refuse(QStringLiteral("not_payment"), {QString::number(p.kind)});
    const Side side = sideOfPaymentKind(p.kind);
    QString storedNumber;
    qint64 storedPartner = 0;
    if (p.id != 0) {
        const Stored s = stored(c, p.id, p.kind);
        refuseChecked(s);
        // The stored date is tested as well as the new one below; otherwise a payment could be
        // moved out of a closed period by changing its date.
        refuseClosed(c, s.date, false);
        storedNumber = s.billNo;
        storedPartner = s.partnerId;
    }
    checkHead(c, p, side);
    refuseClosed(c, p.date, false);
    checkRows(c, p, side);
    // Settled after the head and rows have passed, since drawing a number moves the kind's
    // counter.
    const QString number = numberOf(c, p, storedNumber);
    qint64 id = p.id;
    // These seven values open both statements below in the same column order; each then appends
    // its own.
    const QVariantList values{number, p.date.toString(Qt::ISODate), p.partnerId, cents(p.amount), p.accountId, p.note, maker};
    if (id == 0) {
        // An empty table gives 1, so 0 stays free to mean a new payment. After the payment with
        // the highest id is deleted, the next new one takes that id again.
        id = c.scalar(QStringLiteral("SELECT coalesce(max(finterid), 0) + 1 FROM tblPayment")).toLongLong();
        c.execute(QStringLiteral("INSERT INTO tblPayment (fbillno, fdate, fpartnerid, famount, faccountid, fnote, fOperator, finterid, "
                                 "ftrantype, fyear, fperiod, fstatus, fchecker) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                  values + QVariantList{id, p.kind, year, period});
    } else {
        // Kind, year and period are left as they were stamped when the payment was new.
        c.execute(QStringLiteral("UPDATE tblPayment SET fbillno = ?, fdate = ?, fpartnerid = ?, famount = ?, faccountid = ?, fnote = ?, "
                                 "fOperator = ? WHERE finterid = ?"),
                  values + QVariantList{id});
        // The rows are replaced as a whole and numbered afresh from 1 below, so their order is
        // that of `p.rows`.
        c.execute(QStringLiteral("DELETE FROM tblPaymentEntry WHERE finterid = ?"), {id});
    }
    for (int i = 0; i < p.rows.size(); ++i)
        c.execute(QStringLiteral("INSERT INTO tblPaymentEntry (finterid, fentryid, fbillid, famount) VALUES (?, ?, ?, ?)"),
                  {id, i + 1, p.rows.at(i).billId, cents(p.rows.at(i).amount)});
    refuseOverdrawn(c, side, p.partnerId);
    // A payment moved to another party also changes the items of the one it leaves, so both are
    // tested.
    if (storedPartner != 0 && storedPartner != p.partnerId)
        refuseOverdrawn(c, side, storedPartner);
    return {id, number};
}

void remove(db::Connection& c, qint64 id)
{
    // Read before the delete, as the last test needs the kind and party when the row is gone.
    const Stored s = stored(c, id, 0);
    refuseChecked(s);
    refuseClosed(c, s.date, true);
    c.execute(QStringLiteral("DELETE FROM tblPaymentEntry WHERE finterid = ?"), {id});
    c.execute(QStringLiteral("DELETE FROM tblPayment WHERE finterid = ?"), {id});
    refuseOverdrawn(c, sideOfPaymentKind(s.kind), s.partnerId);
}

void check(db::Connection& c, qint64 id, bool checked, qint64 checker)
{
    const Stored s = stored(c, id, 0);
    // Checking twice is refused, so a second operator does not replace the checker on record.
    if ((s.status != 0) == checked)
        refuse(checked ? QStringLiteral("checked_already") : QStringLiteral("not_checked"), {sideArg(sideOfPaymentKind(s.kind)), s.billNo});
    // A closed period bars unchecking; checking is not tested against it.
    if (!checked)
        refuseClosed(c, s.date, true);
    c.execute(QStringLiteral("UPDATE tblPayment SET fstatus = ?, fchecker = ? WHERE finterid = ?"),
              {checked ? 1 : 0, checked ? checker : 0, id});
    // Unchecked, its money is no longer on account: other payments may not be taking it.
    const Side side = sideOfPaymentKind(s.kind);
    // Payments left 100 and 30 on account and another takes 50: unchecking the first leaves -30 -
    // (-50) = 20 short, and is refused. Checking adds money, so it needs no such test.
    if (const double short_ = checked ? 0 : shortfall(c, side, s.partnerId); cents(short_) > 0)
        refuse(QStringLiteral("uncheck_used"), {sideArg(side), s.billNo, partyCode(c, side, s.partnerId), money(short_)});
}

QList<OpenBill> openBills(db::Connection& c, Side side, qint64 partnerId, qint64 exceptPayment)
{
    // The opening balance is dated here: the latest date on the party's own opening entries, or
    // the ledger's opening date where there is none.
    const QString named = c.scalar(QStringLiteral("SELECT max(fdate) FROM tblOwedBal WHERE fitemclassid = ? AND fpartnerid = ? AND ftypeid = 0"),
                                   {int(side), partnerId})
                              .toString();
    const QDate given = QDate::fromString(named.left(10), Qt::ISODate);
    const QDate standing = given.isValid() ? given : OwedLedger::openingDate(c);
    // Names and values pair by position.
    const db::Connection::Statement items = OwedRules::bound(OwedRules::openItemsSql(), {QStringLiteral("side"), QStringLiteral("party"),
                                                                                         QStringLiteral("except")},
                                                             {int(side), partnerId, exceptPayment});
    QList<OpenBill> result;
    c.forEachRow(items.sql, items.params, [&](const db::RowView& row) {
        OpenBill item{row.integer(0), row.text(1), QDate::fromString(row.text(2).left(10), Qt::ISODate), int(row.integer(3)),
                      cents(row.number(4)), cents(row.number(5)), 0};
        // Rounded once more after the subtraction, which can leave a binary remainder: 0.3 - 0.1
        // comes out just under 0.2.
        item.open = cents(item.amount - item.settled);
        if (item.billId == PaymentStore::OpeningItem)
            item.date = standing;
        else if (item.billId == PaymentStore::OnAccountItem)
            item.billNo = onAccountName(side);
        result << item;
    });
    return result;
}

} // namespace owed::PaymentRules
