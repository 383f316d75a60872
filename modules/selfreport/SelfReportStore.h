#pragma once

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Reading and writing the user-defined reports of tblSelfReport. Names and SQL texts are
// stored trimmed; the template is a whole template file's bytes, stored unchanged. Every
// failing statement throws db::DbError.
namespace selfreports {

struct Definition {
    qint64 noid = 0;
    QString name;
    QString sql;
    QByteArray templateBytes;
};

struct ListEntry {
    qint64 noid = 0;
    QString name;
};

// Every report, in noid order (the order in which they were first added).
QList<ListEntry> readList(db::Connection& c);
std::optional<Definition> read(db::Connection& c, qint64 noid);
// Adds the report under the next noid and returns it.
qint64 insert(db::Connection& c, const Definition& d);
// Rewrites d.noid in place in one transaction; a report deleted meanwhile is written again
// under its id.
void update(db::Connection& c, const Definition& d);
void remove(db::Connection& c, qint64 noid);

} // namespace selfreports
