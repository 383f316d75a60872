#pragma once

#include "common/owed/OwedKinds.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace db { class Connection; }

// 收款单 and 付款单: money received from a customer or paid to a supplier, set against
// particular bills (核销) in part or in whole, the rest left on account.
namespace owed::PaymentStore {

// What a row of a payment sets against besides a bill: the party's opening balance, and the money
// earlier payments left on account (预收款 / 预付款).
constexpr qint64 OpeningItem = 0;
constexpr qint64 OnAccountItem = -1;

// What of a payment is set against one open item: a bill, the opening balance or the money on
// account. An item that lowers what is owed (a red bill, an opening paid ahead, money on
// account) is a credit: its rows are negative, and take part of it against the other items.
struct Settlement {
    qint64 billId = 0;
    double amount = 0;
};

struct Payment {
    qint64 id = 0;          // 0: a new payment
    int kind = ReceiptKind; // ReceiptKind or PaymentKind
    QString billNo;         // "" draws the next number; typed where the set lets numbers be typed
    QDate date;
    qint64 partnerId = 0;
    double amount = 0;
    qint64 accountId = 0;   // tblPayAccount
    QString note;
    int status = 0;         // read only: 1 checked
    qint64 checker = 0;     // read only
    qint64 maker = 0;       // read only
    QList<Settlement> rows;
};

struct Saved {
    qint64 id = 0;
    QString billNo;
};

// An item of the party as a payment may be set against it: a checked bill not cancelled, the
// opening balance (OpeningItem, billNo 期初余额) and the money every other saved payment left on
// account (OnAccountItem, billNo 预收款 or 预付款, a credit), with what every other saved payment
// set against it. A credit's amount and open figure are negative.
struct OpenBill {
    qint64 billId = 0;
    QString billNo;
    QDate date;
    int kind = 0;           // 4 or 1; 0 the opening balance or the money on account
    double amount = 0;      // what the bill raised; negative on red
    double settled = 0;     // set against it by other payments
    double open = 0;        // amount - settled
    bool credit() const { return open < 0; }
};

// A payment as the journal lists it.
struct PaymentHead {
    qint64 id = 0;
    QString billNo;
    QDate date;
    QString partnerNumber;
    QString partnerName;
    double amount = 0;
    QString accountName;
    double settled = 0;     // set against bills; the rest is on account
    int status = 0;
    QString note;
};

struct Account {
    qint64 id = 0;
    QString number;
    QString name;
};

std::optional<Payment> load(db::Connection& c, qint64 id);
// The payments of `kind` dated from `from` to `to` (an invalid date no bound) whose party's code
// lies from `codeFrom` to `codeTo` (an empty one no bound), checked or not, by date and number.
QList<PaymentHead> list(db::Connection& c, int kind, const QDate& from, const QDate& to, const QString& codeFrom = QString(),
                        const QString& codeTo = QString());
// Saves a new payment (id 0) or changes an unchecked one, with its rows, in one transaction;
// on a server through api.save_payment with the right J01 or K01. The maker is the session's
// operator. Throws db::DbError with the operator's message for every refusal (PaymentStore's
// note in the design lists them); nothing is written then.
Saved save(db::Connection& c, const Payment& payment);
// The payment the save that stored the write key `key` (db::Connection::writeKey) saved, where
// that save is in the set: how a save whose commit's answer was lost is found again.
std::optional<Saved> savedBy(db::Connection& c, const QString& key);
// Deletes an unchecked payment and its rows. Throws db::DbError.
void remove(db::Connection& c, qint64 id);
// Checks or unchecks a payment; the checker is the session's operator. Throws db::DbError.
void check(db::Connection& c, qint64 id, bool checked);
// The party's items: the opening balance first, its bills in date order, the money on account
// last, with what is still open after every saved payment other than `exceptPayment`. Bills whose
// open amount is 0 are listed too; red bills and an opening paid ahead are credits.
QList<OpenBill> openBills(db::Connection& c, Side side, qint64 partnerId, qint64 exceptPayment = 0);
// Why the bills `billIds` may not be unchecked: a 收款单 or 付款单 sets against one of them, whose
// number the refusal names; "" where none does. A bill that counts in what is owed stays checked
// while a payment is set against it, so that it is neither changed nor cancelled under it.
QString uncheckRefusal(db::Connection& c, const QList<qint64>& billIds);
// The settlement accounts (现金, 银行, 微信, 支付宝…) by number.
QList<Account> accounts(db::Connection& c);

} // namespace owed::PaymentStore
