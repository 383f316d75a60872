#include "platform/db/server/ServerClaim.h"

#include "platform/db/ClaimHolder.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SetMark.h"
#include "platform/db/server/OperatorProof.h"
#include "platform/db/server/PgConnection.h"
#include "platform/db/server/ServerLocks.h"
#include "platform/db/server/SharedConnections.h"

#include <QHash>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace db {

namespace {

// How often an idle program looks whether its claims' connection is still there.
constexpr std::chrono::seconds kWatchInterval{1};

const QString kNotSaved = QStringLiteral("这次的操作没有保存。");
// How the set's functions begin a refusal of their own.
const QString kFunctionsRefusal = QStringLiteral("服务器拒绝了这项操作：");

} // namespace

// This process's connection that holds its claims on one server set, and what it knows of the
// set: the mark it carried when the first of the claims was taken. When the claims cannot be
// taken again after the connection was lost, or the set turns out replaced meanwhile, a new
// epoch begins, and only claims taken in it are held.
class ServerClaim::Claims {
public:
    explicit Claims(ConnectionPtr connection) : m_uri(connection->filePath()) { adopt(std::move(connection)); }

    // The watcher is not waited for: it may be opening a connection to a server that does not
    // answer, and it ends by itself once it sees the claims gone.
    ~Claims()
    {
        {
            const std::lock_guard<std::mutex> guard(m_stop->mutex);
            m_stop->stopping = true;
        }
        m_stop->wake.notify_all();
    }

    // This process's claims on `uri`, made with a connection of their own when there are none.
    static std::shared_ptr<Claims> of(const QString& uri, QString* error)
    {
        const std::lock_guard<std::mutex> guard(tableMutex());
        std::shared_ptr<Claims> claims = ours(uri);
        if (claims)
            return claims;
        ConnectionPtr connection = Connection::open(uri, error);
        if (!connection)
            return nullptr;
        claims = std::make_shared<Claims>(std::move(connection));
        watch(claims);
        table().insert(uri, claims);
        return claims;
    }

    // This process's claims on `uri`; null when it has none.
    static std::shared_ptr<Claims> find(const QString& uri)
    {
        const std::lock_guard<std::mutex> guard(tableMutex());
        return ours(uri);
    }

    // The epoch the claim was taken in; none when another program holds the set. `proof`, where
    // given, goes with the claim in place of the proof kept for the set.
    std::optional<int> take(Kind kind, const std::optional<Connection::Statement>& proof)
    {
        const std::lock_guard<std::recursive_mutex> guard(m_mutex);
        std::optional<SetMark::Carried> now = lockReadingMark(kind, proof);
        if (!now)
            return std::nullopt;
        // Claims held through a replacement of the set stand for nothing: a new log-in starts afresh.
        if (holdsAny() && m_exclusive == 0 && !SetMark::stillCarries(*now, m_mark)) {
            endEpoch(SetMark::replacedText());
            now = lockReadingMark(kind, proof);
            if (!now)
                return std::nullopt;
        }
        if (!holdsAny()) {
            // The set is not being replaced while a claim is held: the mark read with the claim
            // is the one the program's writes are checked against.
            m_mark = *now;
            m_loss.clear();
        }
        ++count(kind);
        return m_epoch;
    }

    void release(Kind kind, int epoch)
    {
        const std::lock_guard<std::recursive_mutex> guard(m_mutex);
        if (epoch != m_epoch)
            return;
        --count(kind);
        // A lost connection holds nothing any more: it is not opened again only to let go.
        if (m_connection->closed())
            return;
        try {
            unlock(kind);
            // What the set carries now is what this program made of it while it held the set alone.
            if (kind == Kind::Exclusive && holdsAny())
                m_mark = SetMark::read(*m_connection);
        } catch (const DbError&) {
            // A lost connection holds nothing any more.
        }
    }

    // Why the claims of `epoch` no longer stand; empty while they do. Throws DbError when the
    // server cannot be reached.
    QString lossSince(int epoch)
    {
        const std::lock_guard<std::recursive_mutex> guard(m_mutex);
        renewConnection();
        if (epoch == m_epoch && replacedMeanwhile())
            endEpoch(SetMark::replacedText());
        return epoch == m_epoch ? QString() : m_loss;
    }

    // The same as far as this program knows, without asking whether the set was replaced.
    QString knownLossSince(int epoch)
    {
        const std::lock_guard<std::recursive_mutex> guard(m_mutex);
        renewConnection();
        return epoch == m_epoch ? QString() : m_loss;
    }

    const QString& uri() const { return m_uri; }

    qint64 session()
    {
        const std::lock_guard<std::recursive_mutex> guard(m_mutex);
        return m_connection->sessionNumber();
    }

    // How this program's writes to the set take the writers' turn: as its claims are taken.
    ServerLocks::Way turnWay() const { return m_way == Way::Functions ? ServerLocks::Way::Functions : ServerLocks::Way::Direct; }

    QByteArray beforeWrite()
    {
        const std::lock_guard<std::recursive_mutex> guard(m_mutex);
        renewConnection();
        if (!holdsAny() && !m_loss.isEmpty()) {
            AccountSetLock::tellLost();
            throw DbError(DbError::Kind::SessionLost, kNotSaved + m_loss);
        }
        return holdsAny() ? SetMark::check(m_mark) : QByteArray();
    }

    // `operatorId` 0: nobody has logged in through this program yet.
    void nameHolder(int operatorId)
    {
        const std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_operatorId = operatorId;
        m_named = true;
        try {
            const Connection::Statement statement = naming(operatorId);
            m_connection->query(statement.sql, statement.params);
        } catch (const DbError&) {
            // A lost connection holds no claim to name.
        }
    }

    // The other programs that hold a claim of `kind`: who is logged in there, and from which
    // computer.
    QStringList holders(Kind kind)
    {
        const std::lock_guard<std::recursive_mutex> guard(m_mutex);
        QStringList names;
        const Recordset rs = m_connection->query(
            QStringLiteral("SELECT DISTINCT a.application_name, coalesce(host(a.client_addr), '') FROM pg_locks AS l "
                           "JOIN pg_stat_activity AS a ON a.pid = l.pid WHERE l.locktype = 'advisory' AND l.granted "
                           "AND l.objid = ? AND l.pid <> pg_backend_pid() "
                           "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                           "ORDER BY 1, 2"),
            {ServerLocks::listedKey(kind)});
        for (const QVariantList& row : rs.rows())
            names << ClaimHolder::described(row.at(0).toString(), row.at(1).toString(), [this](int operatorId) {
                return ClaimHolder::operatorName(*m_connection, operatorId);
            });
        return names;
    }

private:
    static QHash<QString, std::weak_ptr<Claims>>& table()
    {
        static QHash<QString, std::weak_ptr<Claims>> held;
        return held;
    }

    static std::mutex& tableMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    static std::shared_ptr<Claims> ours(const QString& uri)
    {
        std::shared_ptr<Claims> claims = table().value(uri).lock();
        // A forked child inherits its parent's table but is a program of its own.
        return claims && claims->m_owner == ::getpid() ? claims : nullptr;
    }

    static Connection::Statement naming(int operatorId)
    {
        return {QStringLiteral("SELECT set_config('application_name', ?, false)"), {ClaimHolder::record(operatorId)}};
    }

    // How the claims are taken: until the first claim tells, through the set's functions.
    ServerLocks::Way trying() const { return m_way == Way::Direct ? ServerLocks::Way::Direct : ServerLocks::Way::Functions; }

    int& count(Kind kind) { return kind == Kind::Exclusive ? m_exclusive : kind == Kind::Costing ? m_costing : m_shared; }
    bool holdsAny() const { return m_shared + m_exclusive + m_costing > 0; }

    // Statements of their own, never a write: a claim neither waits for a writer nor holds one up.
    Connection::Statement locking(Kind kind) const { return ServerLocks::claim(kind, trying()); }

    // The claim's statement after the operator's proof, `given` or else the one kept for the
    // set where the session is yet to give it: the set's functions claim only for a logged-in
    // operator (or the owner). Answers where the claim's answer is.
    int withProof(QList<Connection::Statement>& statements, Kind kind, const std::optional<Connection::Statement>& given = {}) const
    {
        if (trying() == ServerLocks::Way::Functions)
            if (const std::optional<Connection::Statement> proof = given ? given : OperatorProof::dueProof(*m_connection))
                statements << *proof;
        statements << locking(kind);
        return int(statements.size()) - 1;
    }

    // Notes the proof given where `claimAt` is not the first answer after `from`.
    void noteProof(const QList<Recordset>& answers, int from, int claimAt) const
    {
        if (claimAt > from)
            OperatorProof::gave(*m_connection, answers.at(from));
    }

    bool lock(Kind kind)
    {
        QList<Connection::Statement> statements;
        const int claimAt = withProof(statements, kind);
        const QList<Recordset> answers = m_connection->queryAll(statements);
        noteProof(answers, 0, claimAt);
        return answers.at(claimAt).rows().value(0).value(0).toInt() != 0;
    }

    // Takes the claim of `kind` where it is free, and reads the mark the set carries now in
    // the same exchange, naming the holder there too while the connection is unnamed; none
    // when another program holds the set. The first claim learns whether the set's functions
    // take them: where this role cannot call those, the server's own lock functions do.
    std::optional<SetMark::Carried> lockReadingMark(Kind kind, const std::optional<Connection::Statement>& proof)
    {
        QList<Connection::Statement> statements;
        if (!m_named)
            statements << naming(m_operatorId);
        const int provingAt = int(statements.size());
        const int claimAt = withProof(statements, kind, proof);
        statements << Connection::Statement{SetMark::serverRead(), {}};
        QList<Recordset> answers;
        try {
            answers = m_connection->queryAll(statements);
        } catch (const DbError& e) {
            // A function the server cannot find or let the role call fails the statement as
            // the server prepares it, before any of them runs.
            if (e.statement() <= claimAt && functionsMissing(e)) {
                m_way = Way::Direct;
                return lockReadingMark(kind, proof);
            }
            // Where nothing else is held, a claim the exchange took is let go again; a lost
            // connection holds none.
            if (e.statement() > claimAt) {
                learnt();
                if (!holdsAny() && !m_connection->closed())
                    unlock(kind);
            }
            throw;
        }
        learnt();
        m_named = true;
        noteProof(answers, provingAt, claimAt);
        if (answers.at(claimAt).rows().value(0).value(0).toInt() == 0)
            return std::nullopt;
        return SetMark::carriedBy(answers.last());
    }

    // Whether the claim's statement failed for want of the set's functions: the set has none,
    // or an earlier program's, or the role may not call them yet. The functions' own refusal
    // and a server that does not answer say nothing of that.
    bool functionsMissing(const DbError& e) const
    {
        return m_way == Way::Unknown && (e.kind() == DbError::Kind::Failed || e.kind() == DbError::Kind::Denied)
               && !e.engineText().contains(kFunctionsRefusal);
    }

    // The claim's statement ran: the way it was taken stands.
    void learnt()
    {
        Way unknown = Way::Unknown;
        m_way.compare_exchange_strong(unknown, Way::Functions);
    }

    void unlock(Kind kind)
    {
        const Connection::Statement statement = ServerLocks::release(kind, trying());
        m_connection->query(statement.sql, statement.params);
    }

    // Opens the connection again where it was lost, taking the claims again; a loss of the
    // claims is kept (m_loss) and told by those who ask.
    void renewConnection()
    {
        try {
            m_connection->renewIfLost();
        } catch (const DbError& e) {
            if (e.kind() != DbError::Kind::SessionLost)
                throw;
        }
    }

    void takeAgain()
    {
        nameHolder(m_operatorId);
        bool taken = true;
        for (const Kind kind : {Kind::Exclusive, Kind::Costing, Kind::Shared})
            for (int i = 0; i < count(kind) && taken; ++i)
                taken = lock(kind);
        if (taken)
            return;
        endEpoch(m_exclusive > 0
                     ? QStringLiteral("与数据库服务器的连接曾经中断，其间其他程序登录了此账套，本程序不再独占它，正在进行的操作没有完成。"
                                      "请让其他程序退出此账套后再试。")
                     : QStringLiteral("与数据库服务器的连接曾经中断，其间另一个程序开始整理压缩或恢复此账套。"
                                      "本次登录不能再使用此账套，请重新登录。"));
        throw DbError(DbError::Kind::SessionLost, m_loss);
    }

    // Whether the set no longer carries the mark this program claimed it with: another program
    // replaced it while this one held no claim. Never while this program holds it alone, and
    // may have changed the mark itself.
    bool replacedMeanwhile() { return m_exclusive == 0 && !SetMark::stillCarries(SetMark::read(*m_connection), m_mark); }

    // The claims held so far are lost for good, for `why`; only claims taken later are held.
    void endEpoch(const QString& why)
    {
        m_connection->query(QString::fromLatin1(ServerLocks::releaseAll(trying())));
        m_loss = why;
        m_shared = m_exclusive = m_costing = 0;
        ++m_epoch;
    }

    void adopt(ConnectionPtr connection)
    {
        m_connection = std::move(connection);
        m_connection->setOnRenewed([this] { takeAgain(); });
    }

    // Takes the claims again as soon as the server is back, while the program stands idle: a
    // program that holds none keeps nobody from replacing the set. The server is reached on a
    // new connection outside the lock, so that the program's own claims and writes meanwhile
    // wait for nobody's attempt but their own.
    static void watch(const std::shared_ptr<Claims>& claims)
    {
        std::thread([held = std::weak_ptr<Claims>(claims), stop = claims->m_stop, uri = claims->m_uri] {
            for (;;) {
                {
                    std::unique_lock<std::mutex> sleep(stop->mutex);
                    if (stop->wake.wait_for(sleep, kWatchInterval, [&stop] { return stop->stopping; }))
                        return;
                }
                if (!lostWhileHeld(held))
                    continue;
                ConnectionPtr fresh = Connection::open(uri);
                if (const std::shared_ptr<Claims> claims = held.lock(); claims && fresh)
                    claims->takeAgainOn(std::move(fresh));
            }
        }).detach();
    }

    static bool lostWhileHeld(const std::weak_ptr<Claims>& held)
    {
        const std::shared_ptr<Claims> claims = held.lock();
        if (!claims)
            return false;
        const std::lock_guard<std::recursive_mutex> guard(claims->m_mutex);
        return claims->holdsAny() && claims->m_connection->closed();
    }

    void takeAgainOn(ConnectionPtr fresh)
    {
        const std::lock_guard<std::recursive_mutex> guard(m_mutex);
        // The program's own write may have taken them again meanwhile.
        if (!holdsAny() || !m_connection->closed())
            return;
        adopt(std::move(fresh));
        try {
            takeAgain();
        } catch (const DbError& e) {
            // Lost for good: the program may offer the log-in again. Else not back yet:
            // tried again at the next round.
            if (e.kind() == DbError::Kind::SessionLost)
                AccountSetLock::tellLost();
        }
    }

    const QString m_uri;
    ConnectionPtr m_connection;
    pid_t m_owner = ::getpid();
    std::recursive_mutex m_mutex;   // the connection and the counts: the watcher runs beside the program
    int m_shared = 0;
    int m_exclusive = 0;
    int m_costing = 0;
    int m_operatorId = 0;
    bool m_named = false;   // the connection carries m_operatorId as its application name
    int m_epoch = 0;
    SetMark::Carried m_mark;
    // Whether the set's functions take the locks; read by the writes of every thread without
    // waiting for the claims' connection.
    enum class Way { Unknown, Functions, Direct };
    std::atomic<Way> m_way{Way::Unknown};
    QString m_loss;   // why the claims of the epochs before were lost
    // Shared with the watcher, which may outlive the claims.
    struct Stop {
        std::mutex mutex;
        std::condition_variable wake;
        bool stopping = false;
    };
    const std::shared_ptr<Stop> m_stop = std::make_shared<Stop>();
};

ServerClaim::ServerClaim(std::shared_ptr<Claims> claims, Kind kind, int epoch)
    : m_claims(std::move(claims)), m_kind(kind), m_epoch(epoch)
{
}

ServerClaim::~ServerClaim()
{
    m_claims->release(m_kind, m_epoch);
}

std::unique_ptr<AccountSetLock> ServerClaim::take(const QString& uri, Kind kind, QString* error,
                                                  const std::optional<Connection::Statement>& proof)
{
    const auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return nullptr;
    };
    try {
        QString openError;
        std::shared_ptr<Claims> claims = Claims::of(uri, &openError);
        if (!claims)
            return refuse(openError);
        if (const std::optional<int> epoch = claims->take(kind, proof))
            return std::unique_ptr<AccountSetLock>(new ServerClaim(std::move(claims), kind, *epoch));
        if (kind == Kind::Shared)
            return refuse(QStringLiteral("另一个程序正在整理压缩或恢复此账套，现在不能使用它。请等它完成后再试。"));
        const QStringList holders = claims->holders(kind);
        if (kind == Kind::Costing)
            return refuse(ClaimHolder::costingRefusal(holders));
        return refuse(QStringLiteral("另一个程序正在使用此账套（已登录此账套）：%1。此项操作需要独占账套："
                                     "请让他们退出此账套后再试。")
                          .arg(holders.isEmpty() ? QStringLiteral("未知的程序") : holders.join(QStringLiteral("；"))));
    } catch (const DbError& e) {
        return refuse(e.message());
    }
}

std::shared_ptr<const void> ServerClaim::openAhead(const QString& uri)
{
    return Claims::of(uri, nullptr);
}

qint64 ServerClaim::sessionOf(const QString& uri)
{
    const std::shared_ptr<Claims> claims = Claims::find(uri);
    return claims ? claims->session() : 0;
}

AccountSetLock::Standing ServerClaim::standing(QString* why, const std::function<QString()>& loss) const
{
    try {
        *why = loss();
    } catch (const DbError& e) {
        *why = e.message();
        return e.kind() == DbError::Kind::Disconnected ? Standing::Unreachable : Standing::Lost;
    }
    return why->isEmpty() ? Standing::Held : Standing::Lost;
}

AccountSetLock::Standing ServerClaim::renew(QString* why)
{
    return standing(why, [this] { return m_claims->lossSince(m_epoch); });
}

AccountSetLock::Standing ServerClaim::renewBeforeWork(QString* why)
{
    const Standing known = standing(why, [this] { return m_claims->knownLossSince(m_epoch); });
    if (known != Standing::Held)
        return known;
    // Whether the set was replaced meanwhile goes with the work's first exchange. Where the
    // work's connection does not open, the claim's asks now and tells why.
    const ConnectionPtr work = SharedConnections::borrow(m_claims->uri());
    auto* server = dynamic_cast<PgConnection*>(work.get());
    if (!server)
        return renew(why);
    server->checkClaimsInNextExchange();
    return Standing::Held;
}

void ServerClaim::nameHolder(int operatorId) const
{
    m_claims->nameHolder(operatorId);
}

void ServerClaim::markRewritten(Connection& set) const
{
    SetMark::change(set);
}

QByteArray ServerClaim::beforeWrite(const QString& uri)
{
    const std::shared_ptr<Claims> claims = Claims::find(uri);
    return claims ? claims->beforeWrite() : QByteArray();
}

ServerLocks::Way ServerClaim::turnWay(const QString& uri)
{
    const std::shared_ptr<Claims> claims = Claims::find(uri);
    return claims ? claims->turnWay() : ServerLocks::Way::Direct;
}

} // namespace db
