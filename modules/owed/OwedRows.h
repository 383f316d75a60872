#pragma once

#include "common/owed/OwedReports.h"
#include "common/owed/PaymentStore.h"
#include "modules/report/ReportRows.h"

#include <QDate>
#include <QList>
#include <QString>

// The rows the report windows of money owed show, made from the engine's figures: texts a
// grid holds (amounts as plain decimals to the cent, empty where nothing moved), with column 0
// the key the drill-down opens and the 合计 row last.
namespace owedrows {

// Column 0 of a statement row: "kind:id" of the bill or payment; empty on the opening and 合计.
QString rowKey(int kind, qint64 id);
// The kind and id of a statement row's key; {0, 0} for none.
std::pair<int, qint64> keyOf(const QString& key);

// 期初余额 dated `from`, each bill and payment, then 本期合计 with the closing balance.
ReportRows statementRows(const owed::OwedReports::Statement& statement, const QDate& from);
// One row per party (column 0 its id), then 合计.
ReportRows summaryRows(const QList<owed::OwedReports::SummaryRow>& rows);
// One row per party (column 0 its id): each band, on account, balance; then 合计 (the total).
ReportRows ageingRows(const owed::OwedReports::Ageing& ageing);

// One row per payment (column 0 its id): date, number, party, amount, account, what is set
// against bills and what is on account, 已审核 or 未审核, note; then 合计.
ReportRows paymentRows(const QList<owed::PaymentStore::PaymentHead>& payments);

// Age bands as typed ("30,60,90", full-width commas and blanks allowed): ascending whole days
// from 1 to 36500. Empty with `problem` set, in the operator's words, when they are not.
QList<int> parseBands(const QString& typed, QString* problem);
QString bandsText(const QList<int>& bandEnds);

} // namespace owedrows
