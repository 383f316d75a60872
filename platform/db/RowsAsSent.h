#pragma once

#include "platform/db/RowView.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace db {

class Connection;
class PgConnection;

// Hands each row of `sql` to `onRow` as the engine sends it, keeping none of them: a server
// sends the rows one by one as its plan makes them (libpq's single-row mode), all of them,
// so its workers may share the query out as they do for a read at once, and a report costs the
// memory of what the caller keeps, never a second copy of the whole result. The callback may
// run nothing on `connection` while the rows come. A failure or a cancel (canceller()) midway
// throws DbError after the rows sent before it; a callback that throws stops the handing over,
// and its exception comes out once the connection is free again. Returns the number of rows.
qint64 forEachRowAsSent(Connection& connection, const QString& sql, const QVariantList& params,
                        const std::function<void(const RowView&)>& onRow);

// The server's side of it, which reads the rows off its connection's session.
class RowsAsSent {
public:
    static qint64 read(PgConnection& connection, const QString& sql, const QVariantList& params,
                       const std::function<void(const RowView&)>& onRow);
};

} // namespace db
