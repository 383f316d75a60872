#include "platform/db/server/PgConnection.h"

#include "platform/db/ConflictRetry.h"
#include "platform/db/DbError.h"
#include "platform/db/server/ConnectRefusal.h"
#include "platform/db/server/LostCommit.h"
#include "platform/db/server/OperatorProof.h"
#include "platform/db/server/PgRowView.h"
#include "platform/db/server/ReportStatement.h"
#include "platform/db/server/RivalPrimary.h"
#include "platform/db/server/ServerCanceller.h"
#include "platform/db/server/ServerDialect.h"
#include "platform/db/server/ServerPasswords.h"
#include "platform/db/server/SessionSettings.h"
#include "platform/db/server/ServerClaim.h"
#include "platform/db/server/ServerLocks.h"
#include "platform/db/server/ServerReconnect.h"
#include "platform/db/server/ServerLineage.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/LostSaves.h"
#include "platform/db/SetMark.h"
#include "platform/db/ServerPlace.h"
#include "platform/db/SetName.h"
#include "platform/db/server/AnswerWait.h"
#include "platform/db/server/PgPipeline.h"

#include <QDate>
#include <QDateTime>
#include <QScopedValueRollback>
#include <QSet>
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace db {

namespace {

// A session's first exchange asks where the server stands, and sets where the session reads: a
// clerk's first reads the clerks' views that keep what goods cost from some of them.
QByteArray firstQuestion()
{
    return ServerLineage::question(ServerRoles::readingPath());
}

constexpr int kStatementCacheSize = 128;
// The most texts a transaction sends the same each time, prepared as its statements are: the
// opening's and the wait for the disk after the commit.
constexpr int kRepeatedTextsMost = 8;
// The values of a statement that takes none.
const PgBound kNoValues{QVariantList()};
constexpr int kFetchRows = 1000;

// A transaction that logs a message and waits, as the session's commits do, until the log is
// on the disk: see waitForDisk. It answers where the message went in the server's history, just
// after the commit before it (ServerLineage::commitAt).
const QByteArray kDiskWait =
    QByteArrayLiteral("SELECT l::text, pg_walfile_name(l) FROM pg_logical_emit_message(true, 'pelvan', '') AS l");

// The server ends a session that stays silent inside a transaction this long (a program
// stopped or hung in the middle of a save), undoing its work and letting the other writers on.
// The program itself never rests that long between the statements of one transaction.
constexpr int kIdleInTransactionSeconds = 20;
// A file waits about as long for another program's write before it says the set is busy.
constexpr int kLockWaitSeconds = 10;
// A peer that stops answering (a cut network) is given up on within seconds rather than the
// system's minutes or hours, at both ends: an idle connection is probed after kProbeIdle
// seconds, then every kProbeInterval, and data or probes unanswered for kUnanswered
// milliseconds end it. A peer that answers is waited for however long its work takes.
constexpr int kProbeIdle = 10, kProbeInterval = 5, kProbes = 2, kUnanswered = 10000;

QString serverText(const PGconn* conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

DbError::Kind kindOfState(const QByteArray& state, bool connectionLost)
{
    if (connectionLost || state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03")
        return DbError::Kind::Disconnected;
    if (state == "40001" || state == "40P01")
        return DbError::Kind::Conflict;
    if (state == "55P03")
        return DbError::Kind::Busy;
    if (state == "57014")
        return DbError::Kind::TimedOut;
    if (state == "53100")
        return DbError::Kind::DiskFull;
    if (state == "42501")
        return DbError::Kind::Denied;
    if (state.startsWith("58"))
        return DbError::Kind::Io;
    return DbError::Kind::Failed;
}

std::nullptr_t refused(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return nullptr;
}

// How long a connection waits for the servers its URI names to take it, each in turn: the URI's
// own connect_timeout for each, or ours.
int connectSeconds(const QString& uri)
{
    const int servers = int(SetName::serversOf(uri).size());
    bool given = false;
    const int own = SetName::optionOf(uri, QStringLiteral("connect_timeout")).toInt(&given);
    if (!given)
        return ServerLimits::connectSeconds(servers) * servers;
    // As libpq reads it: none is no limit, and less than 2 seconds is 2.
    return own <= 0 ? std::numeric_limits<int>::max() / 1000 : std::max(own, 2) * servers;
}

// The server a connection reached: the host of the URI's list that took it, and its port.
QString serverOf(const PGconn* conn)
{
    return QString::fromUtf8(PQhost(conn)) + QLatin1Char(':') + QString::fromUtf8(PQport(conn));
}

} // namespace

QString PgConnection::keyOf(const QString& sql, const PgBound& bound)
{
    return QString::fromLatin1(bound.signature) + QLatin1Char('|') + sql;
}

PgConnection::PgConnection(PGconn* conn, QString uri, OpenMode mode)
    : Connection(std::move(uri)), m_conn(conn), m_cancel(std::make_shared<ServerCanceller>(conn)), m_mode(mode)
{
}

std::shared_ptr<Connection> PgConnection::open(const QString& uri, QString* error, OpenMode mode,
                                               const QString& requiredTable)
{
    const QByteArray name = uri.toUtf8();
    const QByteArray password = ServerPasswords::forSet(uri).toUtf8();
    // Later entries override earlier ones: the URI may set its own time-outs and name, but not
    // the session's settings, which come after it.
    const QByteArray idle = QByteArray::number(kProbeIdle), interval = QByteArray::number(kProbeInterval),
                     probes = QByteArray::number(kProbes), unanswered = QByteArray::number(kUnanswered);
    const QByteArray settings = SessionSettings::startupOptions(
        uri, mode == OpenMode::ReadOnly,
        {kLockWaitSeconds, kIdleInTransactionSeconds, ServerLimits::kReportSeconds, kProbeIdle, kProbeInterval, kProbes, kUnanswered});
    const std::vector<const char*> keys = {"connect_timeout", "keepalives_idle", "keepalives_interval", "keepalives_count",
                                           "tcp_user_timeout", "application_name", "client_encoding", "dbname", "options"};
    const QByteArray connect = QByteArray::number(ServerLimits::connectSeconds(int(SetName::serversOf(uri).size())));
    const std::vector<const char*> values = {connect.constData(), idle.constData(), interval.constData(), probes.constData(),
                                             unanswered.constData(), "Pelvan", "UTF8", name.constData(), settings.constData()};
    bool stopped = false;
    QByteArrayList unreachable;
    PGconn* conn = ServerReconnect::opened(keys, values, password, connectSeconds(uri), ServerPlace::instance().of(uri).toUtf8(),
                                           stopped, unreachable);
    if (!conn)
        return refused(error, ConnectRefusal::advice(uri, QStringLiteral("out of memory"), false));
    if (PQstatus(conn) != CONNECTION_OK) {
        QString text = serverText(conn);
        if (stopped)
            text = AnswerWait::stoppedText();
        else if (text.isEmpty())
            text = QStringLiteral("timeout expired");
        // A password that the server refused (typed, written in the name, or a stale one in
        // ~/.pgpass) is not tried again: the operator is asked for it anew.
        const bool refusedPassword =
            PQconnectionUsedPassword(conn) && text.contains(QLatin1String("password authentication failed"));
        if (refusedPassword)
            ServerPasswords::remember(uri, QString());
        const bool needsPassword = PQconnectionNeedsPassword(conn) && password.isEmpty();
        ServerPasswords::setAskedFor(uri, needsPassword || refusedPassword);
        PQfinish(conn);
        return refused(error, ConnectRefusal::advice(uri, text, needsPassword));
    }
    ServerPasswords::setAskedFor(uri, false);
    // The server's notices are for its administrator, not for the operator's terminal.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    std::shared_ptr<PgConnection> connection(new PgConnection(conn, uri, mode));
    connection->m_unreachable = unreachable;
    ServerPlace::instance().reached(uri, serverOf(conn));
    try {
        // Where the server stands is asked with the connection's first exchange: here the look
        // for the set's table, otherwise the first the program sends.
        connection->m_standingDue = requiredTable.isEmpty();
        const QByteArray tableRead = "SELECT to_regclass('" + quoteName(requiredTable.toLower()).replace(QLatin1Char('\''), QStringLiteral("''")).toUtf8()
                                     + "') IS NOT NULL";
        if (!requiredTable.isEmpty() && qstrcmp(PQgetvalue(connection->checkStanding(tableRead).back().get(), 0, 0), "t") != 0) {
            // A role without the use of the set's schema sees none of its tables.
            if (const QString lacking = ServerRoles::rightsRefusal(*connection); !lacking.isEmpty())
                return refused(error, lacking);
            return refused(error, QStringLiteral("服务器上的数据库“%1”不是本程序的账套（其中没有账套的数据），没有打开。"
                                                 "请检查数据库名；新的数据库请用“新建账套”建立账套。")
                                      .arg(SetName::withoutPassword(uri)));
        }
    } catch (const DbError& e) {
        return refused(error, QStringLiteral("无法打开服务器上的账套：%1\n").arg(SetName::withoutPassword(uri)) + e.message());
    }
    return connection;
}

void PgConnection::startSession()
{
    // A session renewed during long work starts with the settings of any other.
    if (sessionLimit() != ServerLimits::kReportSeconds)
        runPlain("SET statement_timeout = " + ServerLimits::timeoutText(sessionLimit()), QString());
}

int PgConnection::sessionLimit() const
{
    return m_limits.sessionSeconds();
}

bool PgConnection::writing() const
{
    return m_state.writing();
}

int PgConnection::statementLimit() const
{
    return m_limits.statementSeconds(writing());
}

AnswerWait PgConnection::answerWait()
{
    return AnswerWait(m_conn, m_limits.answerSeconds(writing()), m_answerStopped, m_serverSilent, m_exchange);
}

void PgConnection::setShortWait(bool on)
{
    m_limits.setShortWait(on);
}

void PgConnection::setLongWork(bool on)
{
    m_limits.setLongWork(on);
    // Lost meanwhile, the session starts afresh with the limit then in force.
    try {
        if (PQstatus(m_conn) == CONNECTION_OK)
            runPlain("SET statement_timeout = " + ServerLimits::timeoutText(sessionLimit()), QString());
    } catch (const DbError&) {
    }
}

bool PgConnection::closedByServer()
{
    // An idle connection hears from the server only when it goes away: its last words, then
    // the end of the stream, which libpq takes for a lost connection.
    for (int read = 0; read < 4 && PQstatus(m_conn) == CONNECTION_OK; ++read) {
        pollfd ready{PQsocket(m_conn), POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0)
            break;
        PQconsumeInput(m_conn);
    }
    return PQstatus(m_conn) != CONNECTION_OK;
}

void PgConnection::renewIfLost()
{
    m_exchange.refuseNested();
    // Inside a transaction the loss fails the statement instead: the work it held is gone. One
    // whose opening is still to be sent holds nothing yet.
    if (m_renewing || !m_state.mayRenew())
        return;
    if (!m_behind && PQstatus(m_conn) == CONNECTION_OK && (PQtransactionStatus(m_conn) != PQTRANS_IDLE || !closedByServer()))
        return;
    reconnect(connectSeconds(filePath()));
}

bool PgConnection::closed()
{
    return m_behind || PQstatus(m_conn) != CONNECTION_OK || (PQtransactionStatus(m_conn) == PQTRANS_IDLE && closedByServer());
}

void PgConnection::reconnect(int seconds)
{
    // A server that fell silent is tried last: where it is dead, its standby takes over at once.
    const bool opened = ServerReconnect::within(m_conn, seconds, std::exchange(m_serverSilent, false), m_answerStopped, m_exchange,
                                                    m_unreachable);
    m_cancel->renew(m_conn);
    m_prepared.clear();
    if (!opened || PQstatus(m_conn) != CONNECTION_OK) {
        if (m_answerStopped)
            throw DbError(DbError::Kind::Disconnected, AnswerWait::stoppedText());
        QString text = serverText(m_conn);
        if (text.isEmpty())
            text = QStringLiteral("timeout expired");
        if (ConnectRefusal::reason(filePath(), text, false).isEmpty())
            throw DbError(DbError::Kind::Disconnected, 0, text);
        throw DbError(ConnectRefusal::advice(filePath(), text, false));
    }
    ServerPlace::instance().reached(filePath(), serverOf(m_conn));
    const QScopedValueRollback<bool> renewing(m_renewing, true);
    checkStanding();
    startSession();
    if (m_onRenewed)
        m_onRenewed();
}

PgConnection::~PgConnection()
{
    // Closing the connection ends any transaction left open, rolling it back.
    PQfinish(m_conn);
}

void PgConnection::fail(PGresult* result, const QString& sql) const
{
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    QString text = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : QString();
    if (text.isEmpty())
        text = serverText(m_conn);
    if (SetMark::isRefusal(state))
        throw SetMark::refusal(writing());
    const bool lost = PQstatus(m_conn) != CONNECTION_OK;
    if (lost && m_answerStopped)
        throw DbError(DbError::Kind::Disconnected, AnswerWait::stoppedText());
    // A statement prepared before a table or view it reads was made anew, here or by another
    // program, returns other columns now, which the server refuses: every statement is prepared
    // afresh, and the work runs again as after a conflict, with nothing of it kept.
    if (result && qstrcmp(PQresultErrorField(result, PG_DIAG_SOURCE_FUNCTION), "RevalidateCachedQuery") == 0) {
        m_plansStale = true;
        throw DbError(DbError::Kind::Conflict, 0, text, sql);
    }
    DbError error(kindOfState(state, lost), 0, text, sql);
    if (result)
        error.withEngineMessage(QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)));
    throw error;
}

PgConnection::Result PgConnection::checked(PGresult* raw, const QString& sql) const
{
    Result result;
    result.result.reset(raw);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(raw, sql);
    return result;
}

PgConnection::Result PgConnection::runPlain(const QByteArray& text, const QString& sql)
{
    renewIfLost();
    checkStandingIfDue();
    // Several statements in one text stop at the first failure, whose result is the one returned.
    QByteArrayList texts = takeOpening();
    texts << text;
    AnswerWait waiting = answerWait();
    return checked(waiting.answer(PQsendQuery(m_conn, texts.join("; ").constData()) == 1), sql);
}

QByteArrayList PgConnection::takeOpening(qsizetype* ownTexts)
{
    QByteArrayList texts;
    const ExchangeState::Opening opening = m_state.takeOpening();
    // The program's claims on the set, taken again first where they were lost; refused if they cannot be.
    const QByteArray claimCheck = opening.checksClaims ? ServerClaim::beforeWrite(filePath()) : QByteArray();
    if (!opening.begins && !claimCheck.isEmpty())
        texts << claimCheck;
    if (opening.begins) {
        const bool alongside = opening.writing == Writing::Alongside;
        // The commit lets go of the writer lock without waiting for the disk; commitOutermost
        // waits for it after, so the next writer's work overlaps this one's flush.
        // The transaction's settings in one statement, before the turn, whose wait the statements'
        // limit covers. Work alongside finds its rows by key, and planning each statement afresh,
        // part of it within the turn, would cost more than a plan made for its values could gain.
        texts << QByteArrayLiteral("BEGIN")
              << "SELECT set_config('statement_timeout', " + ServerLimits::timeoutText(statementLimit())
                     + ", true), set_config('synchronous_commit', 'off', true)"
                     + (alongside ? QByteArrayLiteral(", set_config('plan_cache_mode', 'force_generic_plan', true)") : QByteArray());
        // Through the set's functions each call that writes takes the turn itself, once the whole
        // call has reached the server: a stall on the way holds up no other program.
        if (opening.writing != Writing::Aside && !writeKeysThroughFunction())
            texts << ServerLocks::writersTurn(alongside, ServerClaim::turnWay(filePath()));
        // After the turn is taken: work that replaces the set takes it alone.
        if (!claimCheck.isEmpty())
            texts << claimCheck;
        const QStringList records = writeKeyRecords();
        for (const QString& record : records)
            texts << record.toLatin1();
        if (ownTexts)
            *ownTexts = records.size();
    }
    return texts;
}

void PgConnection::sendOpening()
{
    if (m_state.openingDue())
        runPlain(QByteArray(), QString());
}

qint64 PgConnection::sessionNumber() const
{
    return PQbackendPID(m_conn);
}

QString PgConnection::sessionChallenge()
{
    // The moment comes with where the server stands, which the session's first exchange asks.
    checkStandingIfDue();
    return QString::number(m_session.pid) + QLatin1Char(' ') + m_session.started;
}

Connection::Statement PgConnection::turnTaking() const
{
    if (!m_state.alongside())
        return Connection::turnTaking();
    return {QString::fromLatin1(ServerLocks::closingTurn(ServerClaim::turnWay(filePath()))), {}};
}

QByteArray PgConnection::knownName(const QString& key)
{
    // The old ones stay on the server, unused, until the cache is emptied: a transaction the
    // refusal ended takes no DEALLOCATE.
    if (std::exchange(m_plansStale, false))
        m_prepared.clear();
    return m_prepared.value(key);
}

PgConnection::Queued PgConnection::repeatedRun(const QByteArray& text, std::vector<Queued>& queued)
{
    const QString key = keyOf(QString::fromUtf8(text), kNoValues);
    QByteArray name = knownName(key);
    if (name.isEmpty()) {
        name = "s" + QByteArray::number(++m_nextName);
        // sendQueued takes it back if the server does not prepare it.
        m_prepared.insert(key, name);
        queued.push_back({name, &kNoValues, text, QString(), false, key});
    }
    return {name, &kNoValues, QByteArray(), QString(), false, QString()};
}

void PgConnection::makeRoomFor(qsizetype count)
{
    if (m_prepared.size() + count <= kStatementCacheSize)
        return;
    runPlain(QByteArrayLiteral("DEALLOCATE ALL"), QString());
    m_prepared.clear();
}

PgConnection::Result PgConnection::run(const QString& sql, const QVariantList& params)
{
    if (m_state.outside())
        return rerunOnConflict(*this, [&] { return runOnce(sql, params); });
    return runOnce(sql, params);
}

PgConnection::Result PgConnection::runOnce(const QString& sql, const QVariantList& params)
{
    renewIfLost();
    if (!m_state.openingDue()) {
        const PgBound bound(params);
        if (const QByteArray name = knownName(keyOf(sql, bound)); !name.isEmpty()) {
            AnswerWait waiting = answerWait();
            return checked(waiting.answer(PQsendQueryPrepared(m_conn, name.constData(), int(bound.values.size()),
                                                              bound.pointers.data(), bound.lengths.data(),
                                                              bound.formats.data(), 0) == 1),
                           sql);
        }
    }
    std::vector<PgBound> bounds;
    return std::move(runQueued(queuedWithOpening({{sql, params}}, bounds), 1).back());
}

int PgConnection::execute(const QString& sql, const QVariantList& params)
{
    // A statement on its own is a write transaction of its own, and takes its turn as well.
    if (transactionDepth() == 0) {
        return rerunOnConflict(*this, [&] {
            Transaction alone(*this);
            const int changed = execute(sql, params);
            alone.commit();
            return changed;
        });
    }
    const Result result = run(sql, params);
    return QByteArray(PQcmdTuples(result.get())).toInt();
}

// Each column goes in as one array, whatever the number of rows: a single statement.
void PgConnection::executeOverRows(const QString& sql, const QList<RowColumn>& columns, const QList<QVariantList>& rows)
{
    if (rows.isEmpty())
        return;
    QStringList arrays;
    QStringList names;
    QVariantList params;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const bool real = columns.at(c).type == QLatin1String("REAL");
        QByteArray array = "{";
        for (const QVariantList& row : rows) {
            const QVariant& value = row.at(c);
            if (array.size() > 1)
                array += ',';
            array += value.isNull() ? QByteArrayLiteral("NULL") : real ? PgBound::realText(value.toDouble()) : QByteArray::number(value.toLongLong());
        }
        params << QString::fromLatin1(array + '}');
        arrays << QStringLiteral("CAST(? AS %1[])").arg(real ? QStringLiteral("double precision") : QStringLiteral("bigint"));
        names << columns.at(c).name;
    }
    execute(sql.arg(QStringLiteral("(SELECT * FROM unnest(%1) AS t (%2))")
                        .arg(arrays.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")))),
            params);
}

void PgConnection::executeInOrder(const QList<Statement>& statements)
{
    renewIfLost();
    std::vector<PgBound> bounds;
    runQueued(queuedWithOpening(statements, bounds), size_t(statements.size()));
}

std::vector<PgConnection::Queued> PgConnection::queuedWithOpening(const QList<Statement>& statements,
                                                                  std::vector<PgBound>& bounds)
{
    // A statement new to this connection is prepared in the same exchange, ahead of the
    // statements; the cache makes room for all of them first, so that none is dropped on the way.
    bounds.reserve(size_t(statements.size()));
    makeRoomFor(statements.size() + kRepeatedTextsMost);
    std::vector<Queued> queued;
    if (std::exchange(m_standingDue, false)) {
        m_standingAsked = true;
        m_standingAskedAt = QDateTime::currentMSecsSinceEpoch();
        queued.push_back(Queued::plain(firstQuestion()));
    }
    // The opening's texts are the same in each transaction but for the write's own key.
    qsizetype ownTexts = 0;
    const QByteArrayList opening = takeOpening(&ownTexts);
    for (qsizetype i = 0; i < opening.size(); ++i) {
        if (i < opening.size() - ownTexts)
            queued.push_back(repeatedRun(opening.at(i), queued));
        else
            queued.push_back(Queued::plain(opening.at(i)));
    }
    std::vector<Queued> statementsRun;
    for (const Statement& statement : statements) {
        const PgBound& bound = bounds.emplace_back(statement.params);
        const QString key = keyOf(statement.sql, bound);
        QByteArray name = knownName(key);
        if (name.isEmpty()) {
            name = "s" + QByteArray::number(++m_nextName);
            // sendQueued takes it back if the server does not prepare it.
            m_prepared.insert(key, name);
            queued.push_back({name, &bound, ServerDialect::translate(statement.sql).toUtf8(), statement.sql, false, key});
        }
        statementsRun.push_back({name, &bound, QByteArray(), statement.sql, false, QString()});
    }
    queued.insert(queued.end(), statementsRun.begin(), statementsRun.end());
    return queued;
}

std::vector<PgConnection::Result> PgConnection::runQueued(const std::vector<Queued>& queued, size_t statements)
{
    Sent sent = sendQueued(queued);
    failIfFailed(sent, queued, queued.size() - statements);
    return std::move(sent.results);
}

void PgConnection::failIfFailed(const Sent& sent, const std::vector<Queued>& queued, size_t firstStatement) const
{
    if (!sent.failure.get() && PQstatus(m_conn) == CONNECTION_OK)
        return;
    try {
        fail(sent.failure.get(), sent.failed >= 0 ? queued[size_t(sent.failed)].sql : QString());
    } catch (DbError& e) {
        if (sent.failed >= int(firstStatement))
            e.atStatement(sent.failed - int(firstStatement));
        throw;
    }
}

PgConnection::Sent PgConnection::sendQueued(const std::vector<Queued>& queued)
{
    // The wait ends with the answers: judging where the server stands may ask other servers,
    // which is no time the server reached is silent.
    Sent result = [&] {
        AnswerWait waiting = answerWait();
        return PgPipeline::send(m_conn, waiting, queued, ServerLimits::kShortAnswerSeconds);
    }();
    for (size_t i = 0; i < queued.size(); ++i)
        if (!queued[i].key.isEmpty() && !result.results[i].get())
            m_prepared.remove(queued[i].key);
    // Where the server stands came first; unanswered, it is asked again with the next exchange.
    if (std::exchange(m_standingAsked, false)) {
        m_standingDue = !result.results.front().get();
        if (!m_standingDue)
            judgeStanding(result.results.front(), m_standingAskedAt);
    }
    return result;
}

std::vector<PgConnection::Result> PgConnection::runEach(const QByteArray& text)
{
    renewIfLost();
    checkStandingIfDue();
    sendOpening();
    AnswerWait waiting = answerWait();
    if (PQsendQuery(m_conn, text.constData()) != 1)
        fail(nullptr, QString());
    std::vector<Result> results;
    while (PGresult* raw = waiting.next()) {
        results.emplace_back();
        results.back().result.reset(raw);
    }
    // The server skips the statements after a failed one.
    for (Result& result : results)
        result = checked(result.result.release(), QString());
    if (PQstatus(m_conn) != CONNECTION_OK)
        fail(nullptr, QString());
    return results;
}

void PgConnection::executeScript(const QString& sql)
{
    runPlain(ServerDialect::translate(sql).toUtf8(), QString());
}

namespace {

// Hands each row of `result` to `onRow`; returns how many there were.
int handRows(const PGresult* result, const QStringList& columns, const QList<PgValueKind>& kinds,
             const std::function<void(const RowView&)>& onRow)
{
    PgRowView row(result, columns, kinds);
    const int count = PQntuples(result);
    for (int r = 0; r < count; ++r) {
        row.setRow(r);
        onRow(row);
    }
    return count;
}

} // namespace

Recordset PgConnection::query(const QString& sql, const QVariantList& params)
{
    return run(sql, params).recordset();
}

QList<Recordset> PgConnection::queryAll(const QList<Statement>& statements)
{
    renewIfLost();
    std::vector<PgBound> bounds;
    const std::vector<Result> results = runQueued(queuedWithOpening(statements, bounds), size_t(statements.size()));
    QList<Recordset> read;
    for (size_t i = results.size() - size_t(statements.size()); i < results.size(); ++i)
        read << results[i].recordset();
    return read;
}

qint64 PgConnection::forEachRowAtOnce(const QString& sql, const QVariantList& params,
                                      const std::function<void(const RowView&)>& onRow)
{
    // The rows are all here before the first callback, which may run statements of its own.
    const Result all = run(sql, params);
    return handRows(all.get(), all.columns(), all.kinds(), onRow);
}

qint64 PgConnection::forEachRow(const QString& sql, const QVariantList& params,
                                const std::function<void(const RowView&)>& onRow)
{
    // A cursor reads the rows a batch at a time, leaving the connection free for the
    // statements the callback runs between batches. It lives inside a transaction.
    const bool ownTransaction = m_state.outside();
    if (ownTransaction) {
        runPlain(QByteArrayLiteral("BEGIN"), sql);
        m_state.beginStream();
    }
    sendOpening();
    const QByteArray cursor = "c" + QByteArray::number(++m_nextCursor);
    qint64 rows = 0;
    try {
        const PgBound bound(params);
        const QByteArray text = "DECLARE " + cursor + " NO SCROLL CURSOR FOR " + ServerDialect::translate(sql).toUtf8();
        AnswerWait waiting = answerWait();
        checked(waiting.answer(PQsendQueryParams(m_conn, text.constData(), int(bound.values.size()), bound.types.data(),
                                                 bound.pointers.data(), bound.lengths.data(), bound.formats.data(), 0)
                               == 1),
                sql);
        const QByteArray fetch = "FETCH " + QByteArray::number(kFetchRows) + " FROM " + cursor;
        QStringList columns;
        QList<PgValueKind> kinds;
        for (;;) {
            const Result batch = runPlain(fetch, sql);
            if (columns.isEmpty()) {
                columns = batch.columns();
                kinds = batch.kinds();
            }
            const int count = handRows(batch.get(), columns, kinds, onRow);
            rows += count;
            if (count < kFetchRows)
                break;
        }
        runPlain("CLOSE " + cursor, sql);
    } catch (...) {
        if (ownTransaction) {
            m_state.endStream();
            PQclear(PQexec(m_conn, "ROLLBACK"));
        }
        throw;
    }
    if (ownTransaction) {
        m_state.endStream();
        runPlain(QByteArrayLiteral("COMMIT"), sql);
    }
    return rows;
}

void PgConnection::beginOutermost(Writing writing)
{
    m_exchange.refuseNested();
    if (m_state.phase() != ExchangeState::Phase::Streaming) {
        // Put off until the first statement, which carries it: one exchange with the server
        // fewer while this program is the set's one writer.
        m_state.beginWrite(writing);
        return;
    }
    const QByteArray claimCheck = ServerClaim::beforeWrite(filePath());
    try {
        runPlain("SAVEPOINT spw" + (writeKeysThroughFunction() ? QByteArray() : "; " + ServerLocks::writersTurn(false, ServerClaim::turnWay(filePath())))
                     + (claimCheck.isEmpty() ? QByteArray() : QByteArray("; ") + claimCheck),
                 QString());
    } catch (const DbError&) {
        // Another writer kept the lock too long: the savepoint just begun ends unused.
        PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT spw; RELEASE SAVEPOINT spw"));
        throw;
    }
    m_state.beginWrite(writing);
}

void PgConnection::beginSnapshotOutermost()
{
    runPlain(QByteArrayLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), QString());
    m_state.beginSnapshot();
}

void PgConnection::commitOutermost()
{
    const ExchangeState::Phase was = m_state.end();
    if (was == ExchangeState::Phase::StreamingWrite) {
        runPlain(QByteArrayLiteral("RELEASE SAVEPOINT spw"), QString());
        return;
    }
    // Nothing was sent: there is nothing to commit.
    if (was == ExchangeState::Phase::OpeningDue)
        return;
    // A session the server has ended since the last exchange took its transaction with it.
    if (closedByServer())
        fail(nullptr, QString());
    const ServerLimits::Committing committing(m_limits);
    try {
        runPlain(QByteArrayLiteral("COMMIT"), QString());
        waitForDisk();
    } catch (const DbError& e) {
        if (e.kind() != DbError::Kind::Disconnected)
            throw;
        settleLostCommit(e);
    }
}

QList<Recordset> PgConnection::commitOutermostAfter(const QList<Statement>& statements)
{
    if (m_state.phase() == ExchangeState::Phase::StreamingWrite)
        return Connection::commitOutermostAfter(statements);
    renewIfLost();
    // A session the server has ended since the last exchange took its transaction with it.
    if (m_state.phase() != ExchangeState::Phase::OpeningDue && closedByServer())
        fail(nullptr, QString());
    // Its commit must not go to a server that turns out to be behind.
    checkStandingIfDue();
    std::vector<PgBound> bounds;
    std::vector<Queued> queued = queuedWithOpening(statements, bounds);
    // The wait for the disk is prepared with the statements, ahead of them. COMMIT, which takes
    // no planning, goes as its text, by which a relay on the way knows it.
    std::vector<Queued> preparations;
    const Queued diskWait = repeatedRun(kDiskWait, preparations);
    queued.insert(queued.end() - statements.size(), preparations.begin(), preparations.end());
    const size_t firstStatement = queued.size() - size_t(statements.size());
    // The statements' answers come back before COMMIT runs, whose answer is waited for a moment.
    queued.push_back(Queued::flushRequest());
    const size_t commitAt = queued.size();
    queued.push_back(Queued::plain(QByteArrayLiteral("COMMIT")));
    // The wait for the disk goes in the same exchange, as a transaction of its own after the
    // commit (waitForDisk).
    queued.push_back(diskWait);
    // It waits at the sync point, where its transaction ends.
    const size_t diskWaitEnds = queued.size();
    const Sent sent = sendQueued(queued);
    m_state.end();
    switch (sent.reach.of(commitAt)) {
    case BatchReach::Reach::Refused:
    case BatchReach::Reach::NotRun:
        // The server refused a statement, or the commit itself, or it ended the session
        // before the commit, or the commit never left: the transaction is undone.
        failIfFailed(sent, queued, firstStatement);
        break;
    case BatchReach::Reach::Unknown:
    case BatchReach::Reach::Ran:
        if (sent.reach.of(diskWaitEnds) == BatchReach::Reach::Ran) {
            noteCommit(sent.results[diskWaitEnds - 1]);
            break;
        }
        // COMMIT went out, and its answer or the disk's never came: the server may have kept
        // the work or undone it, or lose it yet with a crash. Its key tells, once the server
        // answers; the rows are lost where their answers were.
        try {
            failIfFailed(sent, queued, firstStatement);
        } catch (const DbError& e) {
            settleLostCommit(e);
        }
        if (sent.reach.of(commitAt - 2) != BatchReach::Reach::Ran)
            return {};
    }
    QList<Recordset> read;
    for (size_t i = commitAt - 1 - size_t(statements.size()); i < commitAt - 1; ++i)
        read << sent.results[i].recordset();
    return read;
}

void PgConnection::waitForDisk()
{
    // The log is written in order, so a later commit that waits for the disk (as the session's
    // own setting says) flushes this one too, in one flush with other writers' waits. It must log
    // something: the server does not wait for a commit that logged nothing. The work counts as
    // done only after.
    noteCommit(runPlain(kDiskWait, QString()));
}

void PgConnection::noteCommit(const Result& diskWait)
{
    m_commit = ServerLineage::commitAt(diskWait.get());
}

std::vector<PgConnection::Result> PgConnection::checkStanding(const QByteArray& alongWith)
{
    m_standingDue = false;
    const qint64 askedAt = QDateTime::currentMSecsSinceEpoch();
    std::vector<Result> results = runEach(firstQuestion() + (alongWith.isEmpty() ? QByteArray() : "; " + alongWith));
    judgeStanding(results.front(), askedAt);
    results.erase(results.begin());
    return results;
}

void PgConnection::checkStandingIfDue()
{
    if (m_standingDue)
        checkStanding();
}

void PgConnection::judgeStanding(const Result& answer, qint64 askedAt)
{
    const ServerLineage::Standing standing = ServerLineage::standingOf(answer.get());
    m_session = {sessionNumber(), standing.session};
    // A standby takes no writes, and has no history of its own to judge.
    if (standing.standby || standing.system.isEmpty())
        return;
    m_history = ServerLineage::identity(standing);
    ServerHistory history(m_history);
    const ServerHistory::Seen seen = history.seen();
    m_behind = ServerLineage::judge(seen, standing.at, askedAt) == ServerLineage::Judgement::Behind;
    if (m_behind)
        throw DbError(ServerLineage::behindText(serverName(), seen, standing.at));
    // With a standby streaming from it, it is the one primary; else the others are asked.
    if (standing.followers == 0 && SetName::serversOf(filePath()).size() > 1) {
        if (const QString rival = RivalPrimary::refusal(filePath(), serverName(), standing, m_unreachable); !rival.isEmpty()) {
            m_behind = true;
            throw DbError(rival);
        }
    }
    history.see(standing.at);
    // Another program of this computer may have reached the new timeline first: each looks for
    // its own saves made before it.
    tellLostSaves(history, standing.at.timeline);
}

void PgConnection::tellLostSaves(ServerHistory& history, int timeline)
{
    const QList<SavedBill> older = history.takeBefore(timeline);
    if (older.isEmpty())
        return;
    QStringList keys;
    for (const SavedBill& bill : older)
        keys << bill.key;
    // The keys hold only letters, digits and dashes. A role that may not read the keys (the
    // clerks') asks the set's function after each.
    const auto question = [&keys](bool throughFunction) {
        return ("SELECT k FROM unnest('{" + keys.join(QLatin1Char(',')) + "}'::text[]) AS k WHERE EXISTS ("
                + WriteKeys::keptRow(QStringLiteral("k"), throughFunction) + QLatin1Char(')'))
            .toLatin1();
    };
    QSet<QString> found;
    try {
        AnswerWait waiting = answerWait();
        const Result readable = checked(waiting.answer(PQsendQuery(m_conn, "SELECT has_table_privilege('tblwritekey', 'SELECT')") == 1), QString());
        const bool throughFunction = QByteArray(PQgetvalue(readable.get(), 0, 0)) != "t";
        const Result answer = checked(waiting.answer(PQsendQuery(m_conn, question(throughFunction).constData()) == 1), QString());
        for (int row = 0; row < PQntuples(answer.get()); ++row)
            found.insert(QString::fromLatin1(PQgetvalue(answer.get(), row, 0)));
    } catch (const DbError&) {
        history.putBack(older);
        throw;
    }
    QList<SavedBill> lost;
    for (const SavedBill& bill : older)
        if (!found.contains(bill.key))
            lost << bill;
    if (!lost.isEmpty() && !LostSaves::tell(filePath(), lost))
        history.putBack(lost);
}

QString PgConnection::serverName() const
{
    return QString::fromUtf8(PQhost(m_conn)) + QLatin1Char(':') + QString::fromUtf8(PQport(m_conn));
}

void PgConnection::rememberSaved(const SavedBill& bill)
{
    if (bill.key.isEmpty() || m_history.isEmpty())
        return;
    keepWriteKey(bill.key);
    SavedBill at = bill;
    at.timeline = m_commit.timeline;
    at.position = m_commit.position;
    ServerHistory(m_history).remember(at);
}

void PgConnection::confirmKept()
{
    // The work is in: whatever keeps the disk's answer back (a server whose disk or synchronous
    // standby does not answer) is waited for within the commit's limit, and told.
    try {
        waitForDisk();
    } catch (const DbError& e) {
        setCommitCaution(QStringLiteral("数据库服务器已经收到并保存了刚才的内容，但在限定的时间内没有确认它已经安全地存放好"
                                        "（服务器的磁盘或它所等待的备用服务器没有及时回答）。内容已经保存，请不要再保存一次；"
                                        "请告诉数据库管理员检查数据库服务器的磁盘和备用服务器。")
                         + QStringLiteral("\n（数据库信息：%1）").arg(e.engineText()));
    }
}

void PgConnection::settleLostCommit(const DbError& lost)
{
    const ServerLimits::Committing committing(m_limits);
    LostCommit::Outcome outcome = LostCommit::Outcome::Unknown;
    // The connection, lost, no longer tells its session's process id.
    if (!m_session.started.isEmpty())
        m_abandoned = m_session;
    try {
        reconnect(ServerLimits::kReconnectSeconds);
        outcome = settled(writeKey());
    } catch (const DbError& e) {
        throw DbError(DbError::Kind::OutcomeUnknown, 0, lost.engineText() + QLatin1Char(' ') + e.engineText(), lost.sql());
    }
    if (outcome == LostCommit::Outcome::Undone)
        throw lost;
    if (outcome == LostCommit::Outcome::Unknown)
        throw DbError(DbError::Kind::OutcomeUnknown, 0, lost.engineText(), lost.sql());
}

LostCommit::Outcome PgConnection::settled(const QString& key)
{
    if (key.isEmpty())
        return LostCommit::Outcome::Unknown;
    // The session a lost commit went on is ended first, in the same exchange. The question waits
    // for a transaction still ending a moment less than its answer is waited for, so that one
    // held longer ends it with a refusal, the connection still open. Through the functions it
    // proves the operator first where the session has not.
    const QByteArray ending = m_abandoned ? LostCommit::ending(*m_abandoned) : QByteArray();
    QByteArray answer;
    if (writeKeysThroughFunction()) {
        QList<Statement> calls;
        if (!ending.isEmpty())
            calls << Statement{QString::fromLatin1(ending), {}};
        calls << LostCommit::call(key);
        answer = OperatorProof::callAll(*this, calls).value(calls.size() - 1).rows().value(0).value(0).toString().toLatin1();
    } else {
        const std::vector<Result> results =
            runEach((ending.isEmpty() ? QByteArray() : ending + "; ") + LostCommit::question(key, ServerLimits::kShortAnswerSeconds - 2));
        answer = PQgetvalue(results.back().get(), 0, 0);
    }
    const LostCommit::Outcome outcome = LostCommit::outcome(answer);
    if (outcome != LostCommit::Outcome::Unknown)
        m_abandoned.reset();
    // What the server kept may not be on its disk yet.
    if (outcome == LostCommit::Outcome::Committed)
        confirmKept();
    return outcome;
}

bool PgConnection::holdsWrite(const QString& key)
{
    const ServerLimits::Committing committing(m_limits);
    return settled(key) == LostCommit::Outcome::Committed;
}

void PgConnection::rollbackOutermost()
{
    const ExchangeState::Phase was = m_state.end();
    if (was == ExchangeState::Phase::StreamingWrite) {
        runPlain(QByteArrayLiteral("ROLLBACK TO SAVEPOINT spw; RELEASE SAVEPOINT spw"), QString());
        return;
    }
    if (was == ExchangeState::Phase::OpeningDue)
        return;
    // A lost connection has ended the transaction already.
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE && PQstatus(m_conn) == CONNECTION_OK)
        runPlain(QByteArrayLiteral("ROLLBACK"), QString());
}

bool PgConnection::tableExists(const QString& name)
{
    return scalar(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), {quoteName(name.toLower())}).toInt() > 0;
}

bool PgConnection::indexExists(const QString& name)
{
    return tableExists(name);   // the server keeps indexes among its relations, by one name
}

bool PgConnection::holdsTables()
{
    return scalar(QStringLiteral("SELECT count(*) FROM pg_class AS c JOIN pg_namespace AS n ON n.oid = c.relnamespace "
                                 "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v', 'p')")).toInt() > 0;
}

QStringList PgConnection::tables()
{
    return texts(QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = 'public'::regnamespace "
                                "AND relkind = 'r' ORDER BY oid"));
}

QString PgConnection::tableDefinition(const QString& table)
{
    // pragma_table_info gives the types as the program declares them.
    QStringList columns;
    QStringList key;
    const Recordset rs = query(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"),
                               {quoteName(table.toLower())});
    for (const QVariantList& row : rs.rows()) {
        columns << quoteName(row.at(0).toString()) + QLatin1Char(' ') + row.at(1).toString();
        if (row.at(2).toInt() > 0)
            key << quoteName(row.at(0).toString());
    }
    if (!key.isEmpty())
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(table), columns.join(QStringLiteral(", ")));
}

void PgConnection::continueNumbering(const QString& table)
{
    const QString name = quoteName(table.toLower());
    const QStringList numbered = texts(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) "
                                                      "AND attidentity <> '' AND NOT attisdropped"),
                                       {name});
    for (const QString& column : numbered)
        query(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), coalesce(max(%1), 0) + 1, false) FROM %2")
                  .arg(quoteName(column), name),
              {name, column});
}

namespace {

Connection::Statement columnsStatement(const QString& table)
{
    return {QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) "
                           "AND attnum > 0 AND NOT attisdropped ORDER BY attnum"),
            {Connection::quoteName(table.toLower())}};
}

QStringList firstColumn(const Recordset& rows)
{
    QStringList values;
    for (const QVariantList& row : rows.rows())
        values << row.at(0).toString();
    return values;
}

} // namespace

QStringList PgConnection::columnsOf(const QString& table)
{
    const ShortWait moment(*this);
    const Statement read = columnsStatement(table);
    return texts(read.sql, read.params);
}

Connection::Statement PgConnection::columnsRead(const QString& table) const
{
    return columnsStatement(table);
}

QList<QStringList> PgConnection::columnsOfEach(const QStringList& tables)
{
    const ShortWait moment(*this);
    QList<Statement> reads;
    for (const QString& table : tables)
        reads << columnsStatement(table);
    QList<QStringList> columns;
    for (const Recordset& rows : queryAll(reads))
        columns << firstColumn(rows);
    return columns;
}

Connection::QueryShape PgConnection::shapeOf(const QString& sql)
{
    return ReportStatement(*this, sql).shape();
}

Connection::CappedRows PgConnection::queryReadOnly(const QString& sql, qint64 maxRows)
{
    return ReportStatement(*this, sql).run(maxRows);
}

std::function<void()> PgConnection::canceller()
{
    // It may be sent from any thread, and even after the connection has closed.
    return [cancel = m_cancel] { cancel->cancel(); };
}

void PgConnection::createDatabase(const QString& name)
{
    runOnDatabase(QByteArrayLiteral("CREATE DATABASE "), name);
}

void PgConnection::dropDatabase(const QString& name)
{
    runOnDatabase(QByteArrayLiteral("DROP DATABASE "), name);
}

void PgConnection::runOnDatabase(const QByteArray& command, const QString& name)
{
    renewIfLost();
    const QByteArray raw = name.toUtf8();
    char* quoted = PQescapeIdentifier(m_conn, raw.constData(), size_t(raw.size()));
    if (!quoted)
        throw DbError(serverText(m_conn));
    const QByteArray text = command + quoted;
    PQfreemem(quoted);
    runPlain(text, QString::fromUtf8(text));
}

} // namespace db
