#pragma once

#include "common/stockbooks/FifoRestart.h"
#include "common/stockbooks/FifoWalk.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace db { class Connection; }

// How a first-in-first-out run writes on a server: what it worked out for every item, written at
// the end in the order the lines lie in the set, in steps, each a transaction of its own that
// takes the writers' turn and then lets the clerks' saves in.
//
// Written item by item, in short batches, each item's lines lie on pages all over the lines'
// table, so that every page is rewritten by batch after batch; a server with its default
// settings then checkpoints every few seconds and logs each rewritten page whole again. In the
// lines' order each page is rewritten once.
//
// A step goes on while nobody waits for it: once another session waits for the writers' turn
// (or for a row the step holds), the step ends with the statement under way, so that a clerk's
// save waits for one statement's time; without a wait the step ends after a while all the same.
//
// An item's lines then stand partly priced between two steps. The first step records every
// item the run prices as to be costed again from the range's start (FifoRestart), so that a run
// cut short leaves no item that a later run or a close builds on; the last step records where
// each item's next run starts as the run leaves it, and the last costing date. Each step writes
// the current stock of the items whose lines it rewrote, so that the stock stays in step with
// the bills at every commit.
//
// A statement that fails is undone and its lines written again item by item: an item whose
// lines cannot be written is told (failures()) and left out of the steps after it, recorded as
// to be costed again where some of its lines were written before; the run goes on with the rest.
class FifoSteps {
public:
    // What the run does with one item.
    struct Item {
        qint64 id = 0;
        bool priced = false;                // false: refused, only its restart is written
        QList<FifoWalk::Price> prices;      // each line by its place in the run's lines
        StockRebuild::ItemSums stock;       // the current stock once every price is written
        double amountAsRead = 0;            // the stock's amount with the lines as they were read
        FifoRestart::Span before;           // where its next run had to start when the run began
        FifoRestart::Span after;            // and after it
    };
    struct Failure {
        qint64 item = 0;
        db::DbError error;
    };
    // How much one step writes: statements of `rowsAtOnce` lines, at least one, while no other
    // session waits for what the step holds, the step has run no longer than `stepMs` and one
    // more statement as slow as its slowest would not take it past.
    struct Bounds {
        qint64 stepMs = 20000;
        qsizetype rowsAtOnce = 20000;
    };
    // Told after each step: the lines written so far, of all.
    using Progress = std::function<void(qsizetype done, qsizetype total)>;

    // `lines` are the run's lines, which the items' prices name by place; they outlive this.
    FifoSteps(db::Connection& connection, const QList<FifoWalk::Line>& lines, QDate from, QDate to);

    void bound(Bounds bounds) { m_bounds = bounds; }
    void add(Item item);
    // Writes every item added. Throws db::DbError when a step could not be committed; the steps
    // before it stay in the set.
    void write(const Progress& progress = {});
    const QList<Failure>& failures() const { return m_failures; }

    // Gives lines their prices and amounts; each row names a line (its bill and entry) and
    // gives its price and amount.
    static void writeLines(db::Connection& connection, const QList<QVariantList>& rows);
    // Whether the set holds some of the steps and not the last: the run's items are recorded as
    // to be costed again. `lastKept`: the step whose commit failed is in the set nonetheless.
    bool leftInPart(bool lastKept) const;

private:
    // A line's new price, its item by place in m_items.
    struct Row {
        int line = 0;
        int item = 0;
        double price = 0;
    };
    struct Written {
        double amount = 0;   // the item's stock amount as the lines written so far leave it
        bool touched = false;   // rewritten in this step
        bool rewritten = false; // in any step
        std::optional<db::DbError> failed;
    };

    qsizetype writeStep(qsizetype from);
    bool othersWait();
    void writeChunk(qsizetype begin, qsizetype end);
    std::optional<db::DbError> attempt(const std::vector<Row>& rows);
    void writeItemByItem(const std::vector<Row>& rows);
    void updateLines(const std::vector<Row>& rows);
    void count(const std::vector<Row>& rows);
    void writeTouchedStock();
    void writeLastStep();
    void writeRestarts(bool marking);
    StockRebuild::ItemSums stockSoFar(qsizetype item) const;
    double amountOf(const Row& row) const;

    db::Connection& m_connection;
    const QList<FifoWalk::Line>& m_lines;
    QDate m_from;
    QDate m_to;
    Bounds m_bounds;
    QList<Item> m_items;
    std::vector<Row> m_rows;
    std::vector<Written> m_written;
    QList<Failure> m_failures;
    int m_committed = 0;        // steps in the set
    bool m_inLastStep = false;  // the step being written or committed is the last
};
