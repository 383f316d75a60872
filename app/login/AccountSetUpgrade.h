#pragma once

#include "platform/db/Connection.h"

#include <QList>

// Brings an account set written by an earlier build of this data version up to the current
// schema: columns and tables added since then are added, empty, so the set reads as before. Runs at
// log-in; throws db::DbError when the set cannot be changed.
namespace AccountSetUpgrade {

void run(db::Connection& connection);
// The same in two halves, so that the reads go among others (queryAll): the reads of what the
// set has already, and the upgrade their answers, in the same order, call for.
QList<db::Connection::Statement> reads(const db::Connection& connection);
void run(db::Connection& connection, const QList<db::Recordset>& answers);

} // namespace AccountSetUpgrade
