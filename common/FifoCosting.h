#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace db { class Connection; }

// First-in-first-out issue costing, one goods item at a time. The stock on hand plus what was
// issued in the range must be covered by the newest receipts (the counted balance rows being
// the oldest); those become the item's layers, and the range's outbound lines draw on them
// oldest first. Red outbound lines are first set against the other outbound lines of the
// range so that they take nothing from the layers.
namespace FifoCosting {

struct Item {
    qint64 id = 0;
    QString number;
    QString name;
    QString model;
};

// The goods on outbound bills of the range that are not cancelled, by code.
QList<Item> issuedItems(db::Connection& connection, QDate from, QDate to);

// Prices the item's outbound lines of the range and records `to` as the last costing date, in
// one transaction (a savepoint inside the caller's). False, with nothing written, when the
// item's stock on hand is below zero. Throws db::DbError after rolling the item back.
bool costItem(db::Connection& connection, qint64 itemId, QDate from, QDate to);

} // namespace FifoCosting
