#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QList>

namespace db { class Connection; }

// A first-in-first-out costing run over chosen goods items. The constructor reads everything
// the run needs in one pass (the items' counted balance rows and the lines of their inbound and
// outbound bills that are not cancelled); cost() then prices one item at a time in memory and
// writes its outbound lines of the range in a savepoint of its own, so an item is either priced
// whole or left as it was. Priced items are committed in batches, and whatever was priced is
// committed at the latest when the run ends.
//
// The stock on hand plus what was issued in the range must be covered by the newest receipts
// (the counted balance rows being the oldest); those become the item's layers, and the range's
// outbound lines draw on them oldest first. Red outbound lines are first set against the other
// outbound lines of the range so that they take nothing from the layers.
class FifoRun {
public:
    FifoRun(db::Connection& connection, QDate from, QDate to, const QList<qint64>& itemIds);
    ~FifoRun();
    FifoRun(const FifoRun&) = delete;
    FifoRun& operator=(const FifoRun&) = delete;

    // Prices the outbound lines of the item and records `to` as the last costing date. False,
    // with nothing written, when the item's stock on hand is below zero. Throws db::DbError after
    // rolling that item back; the run may go on with the next item.
    bool cost(qint64 itemId);
    // Commits what has been priced so far. When the commit fails, the items of the batch are
    // rolled back and the error is thrown.
    void finish();

private:
    struct Line {
        qint64 billId = 0;
        int entryId = 0;
        bool issue = false;     // an outbound line, else a receipt
        bool inRange = false;
        double qty = 0;
        double amount = 0;
    };
    struct Balance {
        double qty = 0;
        double amount = 0;
    };
    struct Span {
        int begin = 0;
        int end = 0;
    };

    void readBalances(const QList<qint64>& itemIds);
    void readLines(const QList<qint64>& itemIds);
    void write(const QList<Line>& issues, const QList<double>& costs);
    void endBatchIfDue();

    db::Connection& m_connection;
    QDate m_from;
    QDate m_to;
    QList<Line> m_lines;                       // by item, then date, bill and line
    QHash<qint64, Span> m_spans;               // each item's lines in m_lines
    QHash<qint64, QList<Balance>> m_balances;  // each item's counted balance rows, oldest first
    bool m_batchOpen = false;
    int m_batchItems = 0;
    bool m_batchPriced = false;
    QElapsedTimer m_batchClock;
};
