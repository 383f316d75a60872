#pragma once

#include <QList>
#include <QString>

namespace db { class Connection; }

// The administrator's side of bill numbering: the number formats of the kinds the modules
// issue (tblMaxBillNo) and the freed numbers waiting for reuse (tblBillNoAdd).
namespace NumberingAdmin {

struct Format {
    int kind = 0;
    QString defaultName;
    QString pattern;
    double lastNumber = 0;
    int length = 0;
    QString name;
};

// Kinds 1, 3 and 5 in kind order.
QList<Format> formats(db::Connection& connection);
// Writes pattern (trimmed), last number, length and name of every row in one transaction.
void saveFormats(db::Connection& connection, const QList<Format>& rows);

// A freed number, keyed by kind and running number; within a kind the lowest place is reused
// first.
struct Gap {
    int kind = 0;
    qint64 key = 0;
    QString billName;
    QString number;
    qint64 place = 0;
};

// Ordered by kind, then in the order of reuse.
QList<Gap> gaps(db::Connection& connection);
// Exchanges the places of two freed numbers of one kind in the order of reuse. Throws
// db::DbError when either is no longer there.
void swapGaps(db::Connection& connection, int kind, qint64 key1, qint64 key2);
void deleteGap(db::Connection& connection, int kind, qint64 key);

} // namespace NumberingAdmin
