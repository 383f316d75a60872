#pragma once

#include "common/Session.h"
#include "common/stockbooks/CostingKinds.h"
#include "common/stockbooks/FifoRestart.h"
#include "common/stockbooks/FifoSteps.h"
#include "common/stockbooks/FifoWalk.h"
#include "platform/db/Connection.h"
#include "platform/db/PragmaScope.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// A first-in-first-out costing run over chosen goods items. The constructor reads everything
// the run needs in one pass (the items' counted balance rows and the lines of their inbound,
// stock-count and outbound bills that are not cancelled, each kind in the part CostingKinds
// gives it: those up to the end of the range, and for pricing those after it too, summed into
// the current stock; after a period closed before the range, that close's opening rows, or the
// layers it kept (FifoLayers), and the lines after it); cost()
// then prices one item at a time in memory (FifoWalk) and writes its outbound and count-loss
// lines of the range, and the item's current stock that follows from them, so that an item is
// either priced whole or left as it was. Priced items are committed in batches; the last
// costing date moves only when the whole run has finished.
//
// The items are asked for in the order the run was given them, so cost() works out a block of
// the next items in memory and writes them together, in a savepoint of the block: a server
// answers a few statements for the block rather than several for each item. The block's other
// items then give what was worked out. Should the block's writes fail, the items are written one
// at a time, each in a savepoint of its own, so that the failing item is told and rolled back
// alone. A block is never committed before each of its items was asked for: at a commit, or when
// items are asked for out of turn, the block is undone and only the items asked for written again.
//
// On a server whose lines outgrow its shared buffers the run writes nothing while its items are
// asked for: finish() writes the whole run in the order the lines lie (FifoSteps), and tells
// there the items whose lines could not be written (failures()). Blocks of items rewrite pages
// all over the lines; where the server keeps them all in memory that costs little, and each
// batch's commit lets the next block's rewrites of a page find room in it, but where it does
// not, every block reads and writes its pages again, and a server with its default settings
// logs most of them whole after each of its frequent checkpoints.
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

    // What the run is for: pricing (cost(), which also writes the items' current stock, so the
    // lines after the range are read too), or only the stock the range ends with (endLayers()),
    // for which the lines up to the range's end are enough.
    enum class Purpose { Cost, EndLayers };

    FifoRun(db::Connection& connection, QDate from, QDate to, const QList<qint64>& itemIds,
            bool allKinds = session().allKinds(), Purpose purpose = Purpose::Cost);
    // Rolls back a batch that was not committed.
    ~FifoRun();
    FifoRun(const FifoRun&) = delete;
    FifoRun& operator=(const FifoRun&) = delete;

    // Prices the outbound and count-loss lines of the item, or leaves it as it was and says why. Throws
    // db::DbError after rolling that item back; the run may go on with the next item. On a
    // server it works the item out and finish() writes it.
    Outcome cost(qint64 itemId);
    // Commits the priced items when a batch is due; true when it committed. When the commit
    // fails, the items of the batch are rolled back and the error is thrown.
    bool commitIfDue();
    // Commits what is left and, when some item was priced, records `to` as the last costing date.
    // On a server it writes the run, telling `progress` after each step.
    void finish(const FifoSteps::Progress& progress = {});
    // Writes the run in steps bounded so on a server, whatever the size of its lines; before the
    // first cost().
    void writeInSteps(FifoSteps::Bounds bounds);
    // The items whose lines a server's finish() could not write, each with the server's error;
    // they are to be costed again from the range's start.
    QList<FifoSteps::Failure> failures() const;
    // After finish() failed on a server: whether the set holds some of its steps and not the last,
    // so that the run's items stand partly priced and are to be costed again from the range's
    // start. `lastKept`: the commit whose answer was lost is in the set.
    bool leftInPart(bool lastKept) const;
    // The stock the item ends the range with, walked with the range's outbound lines at what they
    // cost, oldest layer first; nothing is written. None when the walk refuses the item.
    std::optional<QList<FifoWalk::Balance>> endLayers(qint64 itemId);

private:
    struct Span {
        int begin = 0;
        int end = 0;
    };
    // Each line's item, as its place in the run, and its date, as the read numbers dates, beside
    // the lines as they were read.
    struct ReadOrder {
        QList<int> places;
        QList<int> dates;
    };
    // What the run does with one item, worked out before anything is written.
    struct Plan {
        qint64 item = 0;
        Outcome outcome;
        QList<FifoWalk::Price> prices;
        FifoRestart::Span before;    // the item's restart span when the run began with it
        FifoRestart::Span restart;   // and after it
    };

    static bool linesOutgrowCache(db::Connection& connection);
    void findStart();
    void readBalances(const QList<qint64>& itemIds, bool allKinds);
    // How a read keeps to the chosen items: in its SQL alone, through the temporary table of
    // them, or by the lines' items looked up in m_place as they come.
    enum class Choice { InSql, ItemsTable, InMemory };
    QString chosenLines(const QList<qint64>& itemIds, bool datesBounded, QVariantList& params, Choice& choice);
    void readLines(const QList<qint64>& itemIds);
    QList<int> groupByItem(ReadOrder& order);
    void orderEachItem(const QList<int>& starts, QList<int>& dates, const QList<int>& rank);
    void keepLines(const QList<int>& starts, const QList<bool>& inRange);
    double firstPrice(qint64 itemId, Span span);
    bool endsOwing(qint64 itemId) const;
    FifoWalk::Result walk(qint64 itemId);
    Plan plan(qint64 itemId);
    Plan refused(Plan plan, const FifoWalk::Refusal& refusal);
    QString reason(const FifoWalk::Refusal& refusal);
    QString note(const FifoWalk::Leftover& leftover);
    QString billText(const FifoWalk::Line& line);
    QList<qint64> blockFrom(qint64 itemId) const;
    bool writeBlock(const QList<Plan>& plans);
    void writeAlone(const Plan& plan);
    void write(const QList<Plan>& plans);
    void writePrices(const QList<Plan>& plans);
    void writeStock(const QList<Plan>& plans);
    StockRebuild::ItemSums stockOf(const Plan& plan, bool priced) const;
    FifoSteps::Item stepItem(const Plan& plan) const;
    void keep(const Plan& plan);
    Outcome asked(const Plan& plan);
    void settleBlock();
    void openBatch();
    void commitBatch();

    db::Connection& m_connection;
    const db::LongWork m_costing;
    QDate m_from;
    QDate m_to;
    QDate m_start;                                       // the day after the last period closed before the range; invalid: none
    const CostingKinds m_kinds;
    const Purpose m_purpose;
    QList<FifoWalk::Line> m_lines;                       // by item, then date, bill and line
    QHash<qint64, Span> m_spans;                         // each item's lines in m_lines
    QHash<qint64, QList<FifoWalk::Balance>> m_balances;  // each item's counted balance rows, oldest first
    QHash<qint64, FifoWalk::Balance> m_later;            // each item's lines after the range, summed with their stock sign
    QHash<qint64, FifoRestart::Span> m_restarts;       // what refused runs left unpriced
    QList<qint64> m_order;                               // the items as the run was given them
    QHash<qint64, int> m_place;                          // each item's place in m_order
    QSet<qint64> m_asked;                                // items cost() was called for
    QList<Plan> m_block;                                 // the block written, in its open savepoint, while some of it is not asked for
    bool m_batchOpen = false;
    bool m_priced = false;                               // some item of the run was priced
    QElapsedTimer m_batchClock;
    std::optional<db::PragmaScope> m_pageCache;          // a file's cache while the run prices
    std::optional<db::PragmaScope> m_memoryMap;          // and its memory map
    std::optional<FifoSteps> m_steps;                    // a large server set's pricing run, written by finish()
};
