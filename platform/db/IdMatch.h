#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace db {

class Connection;

// A condition, to follow a column, that holds when the column is one of many ids, and the one
// value it binds: a few ids found through the column's index on either engine, many on a server
// through a hash of them as the column's table is read.
struct IdMatch {
    QString condition;
    QVariant value;
};

// A server plans a list bound as a table as though it were long, and reads every row of the
// column's table; an array it sees through.
IdMatch matchAny(const Connection& connection, const QList<qint64>& ids);

} // namespace db
