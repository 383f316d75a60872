#include "platform/db/RowsAsSent.h"

#include "platform/db/server/AnswerWait.h"
#include "platform/db/server/PgBound.h"
#include "platform/db/server/PgConnection.h"
#include "platform/db/server/ServerDialect.h"

#include <libpq-fe.h>

#include <exception>

namespace db {

qint64 RowsAsSent::read(PgConnection& connection, const QString& sql, const QVariantList& params,
                        const std::function<void(const RowView&)>& onRow)
{
    connection.renewIfLost();
    // What is due before any statement (where the server stands, a transaction's opening)
    // goes first in an exchange of its own: single-row mode takes one statement.
    connection.checkStandingIfDue();
    connection.sendOpening();
    PGconn* conn = connection.m_conn;
    const PgBound bound(params);
    const QByteArray text = ServerDialect::translate(sql).toUtf8();
    AnswerWait waiting = connection.answerWait();
    const bool sent = PQsendQueryParams(conn, text.constData(), int(bound.values.size()), bound.types.data(),
                                        bound.pointers.data(), bound.lengths.data(), bound.formats.data(), 0)
                      == 1;
    if (!sent || PQsetSingleRowMode(conn) != 1)
        connection.checked(waiting.answer(sent), sql);
    qint64 rows = 0;
    QStringList columns;
    QList<PgValueKind> kinds;
    PgResult failure;
    std::exception_ptr thrown;
    // Every result is read, to the end of the statement, whatever happened on the way.
    while (PGresult* raw = waiting.next()) {
        PgResult result;
        result.result.reset(raw);
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_SINGLE_TUPLE && !thrown && !failure.get()) {
            if (columns.isEmpty()) {
                columns = result.columns();
                kinds = result.kinds();
            }
            PgRowView row(raw, columns, kinds);
            try {
                onRow(row);
                ++rows;
            } catch (...) {
                thrown = std::current_exception();
            }
        } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && !failure.get()) {
            failure = std::move(result);
        }
    }
    if (thrown)
        std::rethrow_exception(thrown);
    if (failure.get())
        connection.checked(failure.result.release(), sql);
    if (PQstatus(conn) != CONNECTION_OK)
        connection.fail(nullptr, sql);
    return rows;
}

qint64 forEachRowAsSent(Connection& connection, const QString& sql, const QVariantList& params,
                        const std::function<void(const RowView&)>& onRow)
{
    if (!connection.isServer())
        return connection.forEachRow(sql, params, onRow);   // a file steps through its rows as it finds them
    return RowsAsSent::read(static_cast<PgConnection&>(connection), sql, params, onRow);
}

} // namespace db
