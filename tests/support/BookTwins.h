#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QStringList>

namespace testing_support {

// The sets a seeded test does the same random work on: the set the program works on, and on a
// server run a twin kept in a file beside it, built from the same schema. Whatever the test does
// to one it does to the other, so the two must end with the same books, row by row: by default
// the same bills, numbers, statuses, lines, stock and stock per warehouse; a write of another
// area names the tables it touches.
class BookTwins {
public:
    // `program` is the connection the program works on; the twin lives in `folder` where
    // `onServer` says the program's set is kept on a server.
    BookTwins(db::Connection& program, const QString& folder, bool onServer, QStringList tables = {});

    // The program's set first, then the twin where there is one.
    const QList<db::Connection*>& sets() const { return m_sets; }
    // The rows of the books that only one of the two holds, table by table; empty where they
    // agree or there is no twin.
    QStringList differences() const;

private:
    db::ConnectionPtr m_twin;
    QList<db::Connection*> m_sets;
    QStringList m_tables;
};

} // namespace testing_support
