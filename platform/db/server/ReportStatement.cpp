#include "platform/db/server/ReportStatement.h"

#include "platform/db/DbError.h"
#include "platform/db/server/AnswerWait.h"
#include "platform/db/server/PgConnection.h"
#include "platform/db/server/ServerCalls.h"
#include "platform/db/server/ServerDialect.h"
#include "platform/db/server/SessionSettings.h"

#include <QElapsedTimer>
#include <libpq-fe.h>

#include <exception>
#include <vector>

namespace db {

Connection::QueryShape ReportStatement::shape()
{
    Connection::QueryShape shape;
    const QStringList statements = ServerDialect::statements(m_sql);
    if (statements.isEmpty()) {
        shape.fault = Connection::QueryShape::Fault::NotAQuery;
        return shape;
    }
    if (statements.size() > 1) {
        shape.fault = Connection::QueryShape::Fault::Several;
        return shape;
    }
    m_connection.renewIfLost();
    const QByteArray text = ServerDialect::translate(statements.first()).toUtf8();
    const QByteArray statement = withoutClosing(statements.first());
    const std::optional<PgResult> described = describedOrWriting(text, statement);
    if (!described || PQnfields(described->get()) == 0) {
        shape.fault = Connection::QueryShape::Fault::NotAQuery;
        return shape;
    }
    // The role may lack the right to what the statement writes, or to what it reads or calls.
    // Whether it writes is told all the same, from the server's reading of it.
    std::exception_ptr denied;
    try {
        planOnly(text);
    } catch (const DbError& e) {
        if (e.kind() != DbError::Kind::Denied)
            throw;
        denied = std::current_exception();
    }
    if (ServerTree::writes(statement, inTransaction(), asking())) {
        shape.fault = Connection::QueryShape::Fault::NotAQuery;
        return shape;
    }
    // A function the role may not call stops the plan; one that does more than read is refused
    // as such, whoever may call it.
    shape.calls = callsBeyondReading(statement);
    if (!shape.calls.isEmpty())
        shape.fault = Connection::QueryShape::Fault::CallsBeyondReading;
    else if (denied)
        std::rethrow_exception(denied);
    else
        shape.columns = described->columns();
    return shape;
}

std::optional<PgResult> ReportStatement::describedOrWriting(const QByteArray& text, const QByteArray& statement)
{
    try {
        AnswerWait waiting = m_connection.answerWait();
        m_connection.checked(waiting.answer(PQsendPrepare(conn(), "", text.constData(), 0, nullptr) == 1), m_sql);
        return m_connection.checked(waiting.answer(PQsendDescribePrepared(conn(), "") == 1), m_sql);
    } catch (const DbError& e) {
        // A statement that writes to a view that takes no writes (the clerks' views of what
        // goods cost) is refused as it is prepared: it is told as writing all the same.
        if (e.kind() != DbError::Kind::Failed || inTransaction())
            throw;
        // Read as the server parses it, without the checks that refused it.
        const ServerTree::Ask ask = asking();
        bool writing = false;
        try {
            ask(QByteArrayLiteral("SET check_function_bodies = off"), {});
            writing = ServerTree::writes(statement, false, ask);
        } catch (const DbError&) {
        }
        try {
            ask(QByteArrayLiteral("RESET check_function_bodies"), {});
        } catch (const DbError&) {
            // A connection lost meanwhile starts its next session with the server's own.
        }
        if (!writing)
            throw;
        return std::nullopt;
    }
}

QByteArray ReportStatement::withoutClosing(QString statement)
{
    // A statement keeps the ";" that ends it.
    if (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    return ServerDialect::translate(statement).toUtf8();
}

PGconn* ReportStatement::conn() const
{
    return m_connection.m_conn;
}

bool ReportStatement::inTransaction() const
{
    return PQtransactionStatus(conn()) == PQTRANS_INTRANS;
}

QStringList ReportStatement::callsBeyondReading(const QByteArray& statement)
{
    return ServerCalls::beyondReading(statement, inTransaction(), asking());
}

ServerTree::Ask ReportStatement::asking()
{
    return [this](const QByteArray& text, const QByteArrayList& values) {
        std::vector<const char*> pointers;
        for (const QByteArray& value : values)
            pointers.push_back(value.constData());
        const PgResult result = m_connection.checked(PQexecParams(conn(), text.constData(), int(pointers.size()), nullptr,
                                                                  pointers.data(), nullptr, nullptr, 0),
                                                     m_sql);
        QByteArrayList column;
        for (int row = 0; row < PQntuples(result.get()); ++row)
            column << QByteArray(PQgetvalue(result.get(), row, 0));
        return column;
    };
}

void ReportStatement::planOnly(const QByteArray& statement)
{
    // The server checks the rights to all a plan touches as it starts the plan, which EXPLAIN
    // does without running it. The extended protocol takes one statement.
    const QByteArray text = "EXPLAIN " + statement;
    m_connection.checked(PQexecParams(conn(), text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0), m_sql);
}

Connection::CappedRows ReportStatement::run(qint64 maxRows)
{
    if (!m_connection.m_state.outside())
        throw DbError(QStringLiteral("自定义报表不能在进行中的事务里运行。"));
    const QStringList statements = ServerDialect::statements(m_sql);
    if (statements.size() != 1)
        throw DbError(QStringLiteral("自定义报表的SQL语句必须是一条查询语句。"));
    m_connection.renewIfLost();
    // What is checked is what runs: the one statement, as the server reads it.
    const QByteArray text = withoutClosing(statements.first());
    const QStringList calls = callsBeyondReading(text);
    if (!calls.isEmpty())
        throw DbError(ServerCalls::refusal(calls));
    m_connection.runPlain("BEGIN READ ONLY; SET LOCAL statement_timeout = " + ServerLimits::timeoutText(ServerLimits::kReportSeconds)
                              + "; " + SessionSettings::reportLimits(),
                          m_sql);
    try {
        QElapsedTimer running;
        running.start();
        const auto answer = [&](const QByteArray& statements) {
            AnswerWait waiting = m_connection.answerWait();
            PgResult result{{waiting.answer(PQsendQuery(conn(), statements.constData()) == 1), PQclear}};
            if (result.get() && QByteArray(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) == "57014")
                throw DbError(stoppedText(running.elapsed(), QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed()));
            return m_connection.checked(result.result.release(), m_sql);
        };
        // Rows past the first `maxRows` are counted on the server, never sent.
        Connection::CappedRows capped{answer("DECLARE report NO SCROLL CURSOR FOR " + text + "\n; FETCH "
                                             + QByteArray::number(maxRows) + " FROM report")
                                          .recordset(),
                                      0};
        capped.all = capped.rows.recordCount();
        if (capped.all == maxRows)
            capped.all += QByteArray(PQcmdTuples(answer("MOVE FORWARD ALL IN report").get())).toLongLong();
        m_connection.runPlain(QByteArrayLiteral("ROLLBACK"), m_sql);
        return capped;
    } catch (...) {
        PQclear(PQexec(conn(), "ROLLBACK"));
        throw;
    }
}

QString ReportStatement::stoppedText(qint64 elapsedMs, const QString& engineText)
{
    if (elapsedMs >= qint64(ServerLimits::kReportSeconds) * 1000)
        return QStringLiteral("报表运行超过了%1分钟的时限，服务器已停止了它。请缩小查询条件的范围后再试，或请报表的作者改写报表的SQL语句。"
                              "\n（数据库信息：%2）")
            .arg(ServerLimits::kReportSeconds / 60)
            .arg(engineText);
    return QStringLiteral("报表的查询在服务器上被取消了，没有运行完。请再运行一次。\n（数据库信息：%1）").arg(engineText);
}

} // namespace db
