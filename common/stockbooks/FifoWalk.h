#pragma once

#include <QDate>
#include <QList>

// One item's history walked first-in-first-out for a costing run over a date range (FifoLedger):
// the lines before the range move the stock at the amounts they are booked at, the range's
// outbound lines, returns and count losses are priced, and its other lines move the stock as
// booked. A count loss is written off at what its units cost, as an issue is.
//
// The range must start and end with no stock owed: units issued before they came in cost what
// they cost when they came in, which only the lines up to the end of the range may tell, and
// a range that starts with stock owed would build on lines priced without them. No line is
// priced while some units are worth less than nothing, and no price comes out below zero.
// Otherwise the item is refused with the cause, and with the date a run must start from to
// price it. Value that a booked line left with no units to carry it waits for the next units,
// within the range or after it; the result names that line.
namespace FifoWalk {

struct Line {
    qint64 billId = 0;
    int entryId = 0;
    int kind = 0;
    qint64 day = 0;   // the bill date as a Julian day
    double qty = 0;
    double amount = 0;
};

struct Balance {
    double qty = 0;
    double amount = 0;
};

struct Refusal {
    enum Cause {
        None,
        StartBelowZero,   // stock owed when the range starts
        EndBelowZero,     // stock owed when it ends
        Unsound,          // units worth less than nothing
        NegativePrice,    // a line would be priced below zero
        LeftUnpriced,     // an earlier run left lines before the range as they were
    };
    Cause cause = None;
    double qty = 0;       // the stock, when it is below zero
    int line = -1;        // the line to blame, an index into the lines; -1 when none is. With
                          // stock owed at the end, the last outbound line that took the stock
                          // below zero, or without one the last line of another kind that did
    QDate costFrom;       // where a run has to start to price the item
};

// A priced line of the range: its index into the lines and its unit price.
struct Price {
    int line = 0;
    double price = 0;
};

// Value the range ends with that no units carry, and the booked line that left it.
struct Leftover {
    double value = 0;
    int line = -1;
    bool isValid() const { return line >= 0 || value != 0; }
};

struct Result {
    Refusal refusal;
    QList<Price> prices;
    Leftover leftover;
    QList<Balance> layers;   // the stock the range ends with, oldest first, its priced lines at their written amounts
};

// An outbound line or a count loss: a run writes its price.
bool costedByRuns(const Line& line);

// Walks lines[begin, end), the item's lines up to the end of the range in date, bill and line
// order, after its counted balance rows. `firstPrice`: what a unit of the item's first receipt
// cost, wherever it lies, for stock brought back or owed before any came in.
Result walk(const QList<Balance>& balances, const QList<Line>& lines, int begin, int end, QDate from, double firstPrice);

} // namespace FifoWalk
