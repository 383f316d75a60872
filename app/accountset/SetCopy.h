#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

// Copies a whole account set from one connection into another, whichever engines keep them:
// a file set onto a server, or a server set into a file. The target is given the program's
// schema afresh, then every row of every table of the source — the tables and columns the
// operator added included — and the views made from them; last, each table's row count is
// checked against the source's.
class SetCopy {
public:
    SetCopy(db::Connection& from, db::Connection& to) : m_from(from), m_to(to) {}

    // Copies inside the caller's transaction on the target, which holds no tables yet; the
    // source is read as of one moment. Throws db::DbError, in Chinese, naming the table.
    void run();

private:
    struct Table {
        QString source;   // the name in the source
        QString target;   // the same table's name in the target
    };

    void checkDataVersion();
    QList<Table> matchTables();
    void addMissingColumns(const Table& table);
    qint64 copyRows(const Table& table);
    void recreateViews();
    void checkCounts(const QList<Table>& tables);

    db::Connection& m_from;
    db::Connection& m_to;
};
