#pragma once

#include "common/Session.h"

#include <QDate>
#include <QList>
#include <QString>

namespace db { class Connection; }

// First-in-first-out issue costing: which items a run offers, and the run of one item. Runs
// over many items go through FifoRun, which reads their lines in one pass.
namespace FifoCosting {

struct Item {
    qint64 id = 0;
    QString number;
    QString name;
    QString model;
};

// The goods on outbound lines or count-loss lines of the range, on bills not cancelled, by code:
// the lines a run prices.
QList<Item> issuedItems(db::Connection& connection, QDate from, QDate to, bool allKinds = session().allKinds());

// Prices the item's outbound and count-loss lines of the range, with its current stock, and records `to` as the
// last costing date, in one transaction (a savepoint inside the caller's). False when the run
// refuses the item (FifoRun::cost says why): its lines are left as they were. Throws
// db::DbError after rolling the item back.
bool costItem(db::Connection& connection, qint64 itemId, QDate from, QDate to, bool allKinds = session().allKinds());

} // namespace FifoCosting
