#pragma once

#include "common/owed/OwedKinds.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace db { class Connection; }

// The reports of money owed, as plain rows: 客户对账单 / 供应商对账单, 应收汇总 / 应付汇总 and
// 账龄分析. Only checked bills not cancelled and checked payments count. Reads only.
namespace owed::OwedReports {

struct StatementRow {
    QDate date;
    int kind = 0;           // 4 or 1: a bill; 10 or 11: a payment
    qint64 id = 0;          // icstockbill or tblPayment id, for the drill-down
    QString billNo;
    QString summary;        // the kind's name, and the payment's note
    double increase = 0;    // what the bill raised (negative on red)
    double decrease = 0;    // what the payment paid
    double balance = 0;     // running balance after the row
};

struct Statement {
    double opening = 0;     // the balance at the end of the day before `from`
    QList<StatementRow> rows;
    double closing = 0;
};

struct SummaryRow {
    qint64 partnerId = 0;
    QString number;
    QString name;
    double opening = 0;
    double increase = 0;
    double decrease = 0;
    double closing = 0;
};

struct AgeingRow {
    qint64 partnerId = 0;   // 0 on the total
    QString number;
    QString name;
    QList<double> bands;    // what is open per age band, oldest last
    double onAccount = 0;   // credits set against no bill (预收 / 预付未核销): payments' money on
                            // account, red bills and openings paid ahead, as a negative figure
    double balance = 0;     // bands + onAccount
};

struct Ageing {
    QList<int> bandEnds;
    QList<AgeingRow> rows;
    AgeingRow total;
};

// The party's bills and payments dated from `from` to `to` in date order (on one day the bills
// first, then by id), with the running balance.
Statement statement(db::Connection& c, Side side, qint64 partnerId, const QDate& from, const QDate& to);
// Per party by code (codes from `codeFrom` to `codeTo`, an empty one no bound), those with any
// figure: the balance before `from`, the bills' increase and the payments' decrease from `from`
// to `to`, the balance at `to`.
QList<SummaryRow> summary(db::Connection& c, Side side, const QDate& from, const QDate& to,
                          const QString& codeFrom = QString(), const QString& codeTo = QString());
// What is open on `asOf` by age: a bill `asOf - date` days old falls in the first band whose end
// is not below its age (day 30 in 0–30, day 31 in 31–60), past the last end in the last band.
// `bandEnds` ascending and positive; parties with any figure, by code, and their total.
Ageing ageing(db::Connection& c, Side side, const QDate& asOf, const QList<int>& bandEnds = {30, 60, 90},
              const QString& codeFrom = QString(), const QString& codeTo = QString());
// The caption of each band: 0-30天, 31-60天, 61-90天, 90天以上.
QStringList bandCaptions(const QList<int>& bandEnds);

} // namespace owed::OwedReports
