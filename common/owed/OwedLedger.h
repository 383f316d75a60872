#pragma once

#include "common/owed/OwedKinds.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace db { class Connection; }

// What the reports of money owed work from, read alike on a file and a server: the parties'
// opening balances, the checked bills not cancelled that raise what is owed, the checked
// payments that lower it and what each payment set against which bill.
namespace owed::OwedLedger {

struct Movement {
    qint64 partnerId = 0;
    QDate date;
    int kind = 0;           // the bill's kind, or the payment's
    qint64 id = 0;
    QString billNo;
    QString note;
    double amount = 0;      // a bill's raise (negative on red), a payment's money
    bool payment() const { return kind == ReceiptKind || kind == PaymentKind; }
};

struct Settled {
    qint64 paymentId = 0;
    qint64 billId = 0;      // 0: the opening balance
    QDate date;             // the payment's
    double amount = 0;
};

struct Party {
    QString number;
    QString name;
};

struct Ledger {
    QHash<qint64, Party> parties;        // every party of the side
    QHash<qint64, double> openings;      // opening balances
    QHash<qint64, QDate> openingDates;   // the day each party's opening balance stands for

    QDate openingDateOf(qint64 partnerId) const { return openingDates.value(partnerId); }
    QList<Movement> movements;           // dated up to the ledger's end, in statement order
    QList<Settled> settled;              // of the payments listed
};

// The side's ledger up to `to` (invalid: no end), for one party or every one (`partnerId` 0).
Ledger read(db::Connection& c, Side side, const QDate& to, qint64 partnerId = 0);
// The day the opening balances stand for where they name none: the day before the set's first
// period. A carry-forward's opening balances name the day before the period it kept.
QDate openingDate(db::Connection& c);
// Whether `number` lies between the codes `from` and `to` (an empty one no bound), case aside.
bool inCodeRange(const QString& number, const QString& from, const QString& to);
// `value` to the cent.
double cents(double value);
// `value` as the messages of money owed write it, to the cent.
QString money(double value);

} // namespace owed::OwedLedger
