#pragma once

#include "common/stockbooks/FifoRestart.h"
#include "common/stockbooks/FifoWalk.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

namespace db { class Connection; }

// A first-in-first-out costing run over chosen goods items. The constructor reads everything
// the run needs in one pass (the items' counted balance rows and the lines of their inbound,
// stock-count and outbound bills that are not cancelled, up to the end of the range); cost()
// then prices one item at a time in memory (FifoWalk) and writes its outbound and count-loss
// lines of the range, and the item's current stock that follows from them, in a savepoint of its own, so an
// item is either priced whole or left as it was. Priced items are committed in batches; the last
// costing date moves only when the whole run has finished.
//
// An item the walk refuses keeps its lines as they were, and the day a run has to start from to
// price it is recorded (FifoRestart): a later run that starts after that day refuses the item
// too, rather than build on the lines left unpriced.
class FifoRun {
public:
    // What a run did with one item.
    struct Outcome {
        enum Kind { Priced, Noted, Refused };
        Kind kind = Priced;
        // Refused: why the item was left as it was, and what to do. Noted: the value the range
        // ends with that no units carry, and the line that left it, for the operator to know.
        QString text;
        int lines = 0;   // outbound and count-loss lines priced
    };

    FifoRun(db::Connection& connection, QDate from, QDate to, const QList<qint64>& itemIds);
    // Rolls back a batch that was not committed.
    ~FifoRun();
    FifoRun(const FifoRun&) = delete;
    FifoRun& operator=(const FifoRun&) = delete;

    // Prices the outbound and count-loss lines of the item, or leaves it as it was and says why. Throws
    // db::DbError after rolling that item back; the run may go on with the next item.
    Outcome cost(qint64 itemId);
    // Commits the priced items when a batch is due; true when it committed. When the commit
    // fails, the items of the batch are rolled back and the error is thrown.
    bool commitIfDue();
    // Commits what is left and, when some item was priced, records `to` as the last costing date.
    void finish();

private:
    struct Span {
        int begin = 0;
        int end = 0;
    };

    void readBalances(const QList<qint64>& itemIds);
    void readLines(const QList<qint64>& itemIds);
    double firstPrice(qint64 itemId, Span span);
    Outcome refuse(qint64 itemId, const FifoWalk::Refusal& refusal);
    QString reason(const FifoWalk::Refusal& refusal);
    QString note(const FifoWalk::Leftover& leftover);
    QString billText(const FifoWalk::Line& line);
    void write(qint64 itemId, const QList<FifoWalk::Price>& prices);
    void writePrices(const QList<FifoWalk::Price>& prices);
    void openBatch();
    void commitBatch();

    db::Connection& m_connection;
    QDate m_from;
    QDate m_to;
    QList<FifoWalk::Line> m_lines;                       // by item, then date, bill and line
    QHash<qint64, Span> m_spans;                         // each item's lines in m_lines
    QHash<qint64, QList<FifoWalk::Balance>> m_balances;  // each item's counted balance rows, oldest first
    QHash<qint64, FifoRestart::Span> m_restarts;       // what refused runs left unpriced
    bool m_batchOpen = false;
    int m_batchItems = 0;
    bool m_priced = false;                               // some item of the run was priced
    QElapsedTimer m_batchClock;
};
