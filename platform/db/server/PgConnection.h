#pragma once

#include "platform/db/Connection.h"
#include "platform/db/server/ExchangeGuard.h"
#include "platform/db/server/ExchangeState.h"
#include "platform/db/server/LostCommit.h"
#include "platform/db/server/PgPipeline.h"
#include "platform/db/server/ServerHistory.h"
#include "platform/db/server/ServerLimits.h"

#include <QByteArrayList>
#include <QHash>

#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {

class DbError;
class ServerCanceller;
class AnswerWait;

// A connection to an account set kept in a PostgreSQL database, over libpq's C API. The SQL
// the program writes is rewritten once per text (ServerDialect) and kept as a prepared
// statement; values always travel as bound parameters.
class PgConnection final : public Connection {
public:
    static std::shared_ptr<Connection> open(const QString& uri, QString* error, OpenMode mode,
                                            const QString& requiredTable);
    ~PgConnection() override;

    bool isServer() const override { return true; }
    qsizetype rowsPerSavepoint() const override { return 25000; }
    int monthsPerDatedRead() const override { return 12; }
    int execute(const QString& sql, const QVariantList& params = {}) override;
    void executeScript(const QString& sql) override;
    void executeOverRows(const QString& sql, const QList<RowColumn>& columns, const QList<QVariantList>& rows) override;
    Recordset query(const QString& sql, const QVariantList& params = {}) override;
    QList<Recordset> queryAll(const QList<Statement>& statements) override;
    qint64 forEachRowAtOnce(const QString& sql, const QVariantList& params,
                            const std::function<void(const RowView&)>& onRow) override;
    qint64 forEachRow(const QString& sql, const QVariantList& params,
                      const std::function<void(const RowView&)>& onRow) override;
    Statement turnTaking() const override;
    // The server's process for this session, which no other session has while it lasts.
    qint64 sessionNumber() const override;
    // What the server gives this session for an operator's proof to answer, which no other
    // session has, before or after: its process and the moment it began. Asks the server where
    // the session has not yet told it. Throws DbError.
    QString sessionChallenge();
    bool tableExists(const QString& name) override;
    bool indexExists(const QString& name) override;
    QStringList columnsOf(const QString& table) override;
    Statement columnsRead(const QString& table) const override;
    QList<QStringList> columnsOfEach(const QStringList& tables) override;
    bool holdsTables() override;
    QStringList tables() override;
    QString tableDefinition(const QString& table) override;
    void continueNumbering(const QString& table) override;
    qint64 tuning(const QString&) override { return 0; }
    void setTuning(const QString&, qint64) override {}
    void setWorkTicker(std::function<void()>) override {}
    void setOnRenewed(std::function<void()> onRenewed) override { m_onRenewed = std::move(onRenewed); }
    void setLongWork(bool on) override;
    void setShortWait(bool on) override;
    void renewIfLost() override;
    bool closed() override;
    QueryShape shapeOf(const QString& sql) override;
    CappedRows queryReadOnly(const QString& sql, qint64 maxRows) override;
    std::function<void()> canceller() override;
    bool holdsWrite(const QString& key) override;
    void rememberSaved(const SavedBill& bill) override;

    // Makes or drops a database of this server under a name the operator typed: libpq quotes
    // it as a name, so it is taken exactly as written and never read as SQL. Only outside any
    // transaction; a database is dropped only while nobody is connected to it.
    void createDatabase(const QString& name);
    void dropDatabase(const QString& name);
    // The next exchange asks first, at no round trip of its own, whether the program's claims
    // on the set still stand and the set is still the one it claimed (ServerClaim::beforeWrite),
    // and is refused where not: work a command begins reads nothing of a set replaced meanwhile.
    void checkClaimsInNextExchange() { m_state.checkClaimsNext(); }

protected:
    void executeInOrder(const QList<Statement>& statements) override;
    void beginOutermost(Writing writing) override;
    void beginSnapshotOutermost() override;
    void commitOutermost() override;
    QList<Recordset> commitOutermostAfter(const QList<Statement>& statements) override;
    void rollbackOutermost() override;

private:
    // Reads and runs an operator's report statement over the session.
    friend class ReportStatement;
    // Reads a statement's rows one by one as the server sends them.
    friend class RowsAsSent;

    using Result = PgResult;
    using Queued = PgPipeline::Queued;
    using Sent = PgPipeline::Sent;

    PgConnection(pg_conn* conn, QString uri, OpenMode mode);
    // What a renewed session needs beyond the settings every session starts with.
    void startSession();
    // How long the server lets one statement run: in the session, and for the statement now due.
    int sessionLimit() const;
    bool writing() const;
    int statementLimit() const;
    // The wait for the server's answer to the statement now due, given up when it outlasts
    // the statement's limit or a person stops it.
    AnswerWait answerWait();
    // Whether the server has closed the connection while it stood idle.
    bool closedByServer();
    // Opens the connection again, giving up after `seconds`.
    void reconnect(int seconds);
    // Asks where the server reached stands in the set's history (ServerLineage) and refuses it,
    // throwing DbError, where it is behind what this computer has seen; on a server that took
    // over the set, tells the clerk of the saves it lacks. The statements `alongWith` go in the
    // same exchange; returns their results.
    std::vector<Result> checkStanding(const QByteArray& alongWith = {});
    // The same in an exchange of its own, where it is still to be asked.
    void checkStandingIfDue();
    // Judges the server by the answer to the question (ServerLineage::question()).
    // `answer` to the question of where the server stands, asked at `askedAt` (ms since the epoch).
    void judgeStanding(const Result& answer, qint64 askedAt);
    // Which of `saves`, made on an older timeline, the server lacks; the others are forgotten.
    void tellLostSaves(ServerHistory& history, int timeline);
    // The server reached, as host:port.
    QString serverName() const;
    // Waits until what this session committed is on the server's disk.
    void waitForDisk();
    // Where the commit before the wait stands, from the wait's answer.
    void noteCommit(const Result& diskWait);
    // The same for a commit found made (settled), within the commit's limit: where the disk does
    // not answer in time, the work stands and the commit's caution says so.
    void confirmKept();
    // The connection was `lost` after COMMIT of the write transaction was sent: returns when
    // the server kept it, throws `lost` when it did not, and OutcomeUnknown when that cannot be
    // learned now (LostCommit). The session the commit went on is ended first.
    void settleLostCommit(const DbError& lost);
    // What became of the write transaction that stored `key`, once the session a lost commit
    // went on is ended; a committed one is waited for until it is on the disk (confirmKept).
    LostCommit::Outcome settled(const QString& key);
    // Runs one prepared statement of the program's SQL with `params`; on its own, again where
    // it met a conflict.
    Result run(const QString& sql, const QVariantList& params);
    Result runOnce(const QString& sql, const QVariantList& params);
    // Sends `queued` in pipeline mode up to one sync point, so the server runs them without
    // waiting for this program in between; returns each one's result, or throws the first
    // failure, naming its statement.
    // The program's own statements are the last `statements` of `queued`.
    std::vector<Result> runQueued(const std::vector<Queued>& queued, size_t statements);
    // The same, returning what came back instead of throwing a failure.
    Sent sendQueued(const std::vector<Queued>& queued);
    // Throws the failure `sent` came back with, or the loss of the connection; the program's
    // own statements among `queued` begin at `firstStatement`.
    void failIfFailed(const Sent& sent, const std::vector<Queued>& queued, size_t firstStatement) const;
    // The statements of `statements` prepared and queued, after the transaction's opening if it
    // is still to be sent.
    std::vector<Queued> queuedWithOpening(const QList<Statement>& statements, std::vector<PgBound>& bounds);
    // The statements that open the write transaction begin() put off, to go with its first
    // statement, and the claims' check when due; none once sent. The last `ownTexts` of them are
    // the transaction's own (its write key's), the others the same in each.
    QByteArrayList takeOpening(qsizetype* ownTexts = nullptr);
    // The run of `text`, which takes no values and is sent the same in each transaction,
    // prepared once a connection: its preparation is added to `queued` where it is new.
    Queued repeatedRun(const QByteArray& text, std::vector<Queued>& queued);
    // Sends those now, for a statement that cannot carry them.
    void sendOpening();
    // Runs text the server reads as it stands (no parameters).
    Result runPlain(const QByteArray& text, const QString& sql);
    // Runs several statements of such text and returns each one's result; throws the first
    // failure, which ends the run.
    std::vector<Result> runEach(const QByteArray& text);
    // A prepared statement's key: the program's SQL and the types of its parameters.
    static QString keyOf(const QString& sql, const PgBound& bound);
    // The name of the statement prepared under `key`, empty when there is none.
    QByteArray knownName(const QString& key);
    // Empties the cache of prepared statements when `count` more would not fit.
    void makeRoomFor(qsizetype count);
    Result checked(pg_result* result, const QString& sql) const;
    [[noreturn]] void fail(pg_result* result, const QString& sql) const;
    void runOnDatabase(const QByteArray& command, const QString& name);

    pg_conn* m_conn = nullptr;
    // Follows the session through reconnects, for a canceller handed out before them.
    std::shared_ptr<ServerCanceller> m_cancel;
    OpenMode m_mode;
    std::function<void()> m_onRenewed;
    bool m_renewing = false;
    QHash<QString, QByteArray> m_prepared;   // the program's SQL and parameter types -> name
    // The server refused a prepared statement for the tables it was prepared on.
    mutable bool m_plansStale = false;
    int m_nextName = 0;
    int m_nextCursor = 0;
    ExchangeState m_state;
    ServerLimits m_limits;
    // A person stopped the wait for the last exchange's answer, or for the connection.
    bool m_answerStopped = false;
    // The server said nothing within the limit of the last exchange's answer.
    bool m_serverSilent = false;
    // The servers of the set's name the connection gave up on when it last opened.
    QByteArrayList m_unreachable;
    ExchangeGuard m_exchange;
    // The set's history on this computer (ServerHistory), once the server has told its identity.
    QString m_history;
    // Where the last commit stood in the server's history.
    ServerHistory::Seen m_commit;
    // This session on the server, as it told when it began (ServerLineage::Standing::session).
    LostCommit::Session m_session;
    // The session a commit whose answer was lost went on, to be ended before its write is asked
    // after; none once what became of the write is known.
    std::optional<LostCommit::Session> m_abandoned;
    // The server reached is an older copy of the set, or another server takes its writes too:
    // the connection is opened anew before use.
    bool m_behind = false;
    // Where the server stands is still to be asked; it has been, in the exchange going on.
    bool m_standingDue = false;
    bool m_standingAsked = false;
    qint64 m_standingAskedAt = 0;
};

} // namespace db
