#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

// How every stock figure is summed: the balance rows that count, plus the lines of bills that
// are not cancelled, each bill kind with the sign its caller gives it.
//
// tblStockBal holds initial rows (no year, no row kind) and the rows a period close writes:
// closing rows of the closed period (kind 2) and opening rows of the next (kind 1). The bills
// of a closed period are still in the account set, so those rows would count its movements
// again. Only a kind-1 row with no close of the period before it behind it counts: that is
// what a year-end carry-forward leaves once it has removed the older bills and closing rows.
// Until a period is closed the rule therefore sums every balance row.
namespace OpeningRule {

// Condition, for a tblStockBal row under `alias`, that the row counts.
QString countedBalance(const QString& alias);

// Bill kinds as the text of an SQL list: "1,2,7".
QString kindList(const QList<int>& kinds);

// The lines of bills of `kinds` entering a sum with `sign` (+1 as stored, -1 negated); dates
// bound the bill date, both ends inclusive, an invalid date leaving that end open.
struct LineSource {
    QList<int> kinds;
    int sign = 1;
    QDate from;
    QDate to;
};

// A select with the columns fitemid, fqty, famount: the counted balance rows, then the lines of
// the sources, those of one date range read in one pass. The date values are appended to
// `params` in the order their "?" appear.
QString movementsSql(const QList<LineSource>& sources, QVariantList& params);
// The same for one item only, its lines found through the item (a ledger reads one item of a
// large account set).
QString itemMovementsSql(const QList<LineSource>& sources, qint64 itemId, QVariantList& params);

// The current stock's kind rule: inbound and stock-count lines as stored (a stock-count line
// carries its own sign), outbound lines negated; with `allKinds` those of every kind the set keeps.
QList<LineSource> currentStockSources(bool allKinds);

} // namespace OpeningRule
