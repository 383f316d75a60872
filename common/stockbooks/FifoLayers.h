#pragma once

#include "common/stockbooks/FifoWalk.h"

#include <QDate>
#include <QHash>
#include <QList>

namespace db { class Connection; }

// The first-in-first-out layers a period close keeps of each item's stock, so that a run after
// the close prices as one run over the months before it and after it would. They are kept under
// the period they open, as the close's opening rows are, and only for an item whose layers add
// up to its booked closing value, however the month was costed: then they are the stock the books
// hold, as one run would have it. A month that books another value (by the average, mostly)
// opens the next as its opening rows do, one layer at the company's unit cost.
namespace FifoLayers {

// One layer kept: its place among the item's layers, oldest first, its units and their value.
struct Layer {
    qint64 item = 0;
    int layer = 0;
    double qty = 0;
    double amount = 0;
};

// The layers a close of the month starting `closed` keeps of each item of `booked`, its
// closing balance: a walk of the item through the month, from the previous close's layers (or
// the initial stock), with its outbound lines at what they cost first-in-first-out. An item is
// left out where the walk refuses it or its layers do not add up to the balance. Read in the
// close's transaction; nothing is written.
QList<Layer> worked(db::Connection& connection, QDate closed, bool allKinds, const QHash<qint64, FifoWalk::Balance>& booked);
// Keeps the layers worked out for every item the close of the month starting `closed` wrote
// closing rows for. Call after the closing rows are written, in the close's transaction.
void keep(db::Connection& connection, QDate closed, bool allKinds);
// Removes the layers that open the month starting `opening`, as a reopen of the month before it does.
void remove(db::Connection& connection, QDate opening);
// Removes the layers of the months before `start`, as a carry-forward does with their balance rows.
void forgetBefore(db::Connection& connection, QDate start);

// Each item's layers that open the month starting `opening`, oldest first; an invalid date
// reads those of the month whose opening rows count as a carried-forward stock (OpeningRule).
QHash<qint64, QList<FifoWalk::Balance>> read(db::Connection& connection, QDate opening);

} // namespace FifoLayers
