#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace db { class Connection; }

// One 收款单 or 付款单 as it prints: its head, the bills it is set against and what is left on
// account. Printing a kind takes its right J03 or K03.
namespace owed::PaymentSheet {

// One 核销 row: the bill set against (billNo 期初余额, no date, for the opening balance).
struct Line {
    QString billNo;
    QDate date;
    double amount = 0;
};

struct Sheet {
    int kind = 0;
    QString billNo;
    QDate date;
    QString partnerNumber, partnerName;
    double amount = 0;
    QString accountName;
    QString note;
    int status = 0;
    QString makerName, checkerName;
    QList<Line> lines;
    double settled = 0;     // the sum of the lines
    double onAccount = 0;   // amount - settled: 预收 / 预付
};

// The payment `id`. Throws db::DbError with the operator's message when the operator may not
// print its kind (on a server the server decides) or the payment is no longer in the set.
Sheet read(db::Connection& c, qint64 id);

} // namespace owed::PaymentSheet
