#pragma once

#include "platform/db/Connection.h"

#include <QStringList>

namespace testing_support {

// Differences between two sets, table by table: empty when they hold the same rows, whatever
// order their engines return rows in; numbers are compared to the last bit. The set's mark,
// which a restore changes, is no row of the books.
QStringList differences(db::Connection& a, db::Connection& b);
// Every row of `table` as text, one "column=value" list a row, sorted: numbers to the last bit.
QStringList rowsOf(db::Connection& c, const QString& table);

} // namespace testing_support
