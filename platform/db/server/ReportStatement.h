#pragma once

#include "platform/db/Connection.h"
#include "platform/db/server/PgResult.h"
#include "platform/db/server/ServerTree.h"

#include <optional>

struct pg_conn;

namespace db {

class PgConnection;

// An operator's report statement on a server connection: what it gives (its columns) without
// running it, and its run in a read-only transaction, refused where it writes rows or calls a
// function that may do more than read (ServerCalls), and stopped after the report's limit.
class ReportStatement {
public:
    ReportStatement(PgConnection& connection, const QString& sql) : m_connection(connection), m_sql(sql) {}

    Connection::QueryShape shape();
    Connection::CappedRows run(qint64 maxRows);

private:
    // One statement of the operator's text as the server reads it, without its closing ";".
    static QByteArray withoutClosing(QString statement);
    // The server's description of the statement `text` (what it gives), prepared without a
    // name; none where it writes (`statement`) to what refuses it as it is prepared. Throws
    // DbError where the server refuses it otherwise.
    std::optional<PgResult> describedOrWriting(const QByteArray& text, const QByteArray& statement);
    // The functions `statement` calls that may do more than read (ServerCalls).
    QStringList callsBeyondReading(const QByteArray& statement);
    // Runs the server's reading of the statement (ServerTree).
    ServerTree::Ask asking();
    // Plans one statement as its run would start, without running it: throws DbError (Denied)
    // when the role may not touch what it names.
    void planOnly(const QByteArray& statement);
    // Why the statement stopped before its end after `elapsedMs`.
    static QString stoppedText(qint64 elapsedMs, const QString& engineText);
    // The connection's session as it stands now: a renewal opens another.
    pg_conn* conn() const;
    bool inTransaction() const;

    PgConnection& m_connection;
    const QString m_sql;
};

} // namespace db
