#include "platform/db/server/OperatorProof.h"

#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/server/PgConnection.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QSet>

#include <utility>

namespace db::OperatorProof {

namespace {

// A session of one connection: a new connection, or the same one renewed, is another.
using Session = std::pair<quintptr, qint64>;

// Sessions open on every thread of the program; never destroyed, as a watcher may still be
// connecting while the program ends.
struct Kept {
    QMutex mutex;
    QHash<QString, Credentials> proofs;
    QSet<Session> proved;
    QSet<QString> readsAlike;   // sets whose reads show the same proved or not
};

Kept& kept()
{
    static Kept* const proofs = new Kept;
    return *proofs;
}

Session sessionOf(const Connection& c)
{
    return {quintptr(&c), c.sessionNumber()};
}

// How the set's functions begin a refusal, and what they say to a session that has not
// logged in (api.operator()).
const QString kRefused = QStringLiteral("服务器拒绝了这项操作：");
const QString kNoOperator = QStringLiteral("本次连接还没有以操作员登陆账套");

// The refusal of a function as the operator reads it: without the server's "ERROR:" before it
// and the place in the function after it.
DbError refusalOf(const DbError& e)
{
    // The whole of the function's message, every line of it, without the server's context.
    const QString said = e.engineMessage().isEmpty() ? e.engineText().section(QLatin1Char('\n'), 0, 0) : e.engineMessage();
    const qsizetype from = said.indexOf(kRefused);
    if (from < 0)
        return e;
    return DbError(DbError::Kind::Denied, said.mid(from));
}

// Records that `session` gave the proof, where `answer` to its log-in says it passed.
void provedOn(const Session& session, const Recordset& answer)
{
    if (!passed(answer))
        return;
    Kept& k = kept();
    const QMutexLocker locked(&k.mutex);
    k.proved.insert(session);
}

// The challenge of the session of `c` (PgConnection::sessionChallenge); none on a file.
QString challengeOf(Connection& c)
{
    auto* const server = dynamic_cast<PgConnection*>(&c);
    return server ? server->sessionChallenge() : QString();
}

} // namespace

QByteArray masked(QByteArray bytes, const QByteArray& secret, const QByteArray& message)
{
    const QByteArray mask = QMessageAuthenticationCode::hash(message, secret, QCryptographicHash::Sha256);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes.at(i) ^ mask.at(i % mask.size()));
    return bytes;
}

namespace {

QByteArray proofFor(const QString& challenge, const QString& purpose, const QByteArray& key)
{
    if (key.isEmpty())
        return {};
    return masked(key, QCryptographicHash::hash(key, QCryptographicHash::Sha256), (purpose + QLatin1Char(' ') + challenge).toUtf8());
}

} // namespace

QByteArray proofOf(Connection& c, const QString& purpose, const QByteArray& key)
{
    return key.isEmpty() ? QByteArray() : proofFor(challengeOf(c), purpose, key);
}

Connection::Statement logIn(const QString& challenge, const Credentials& who)
{
    return {QStringLiteral("SELECT CASE WHEN api.log_in(?, ?) THEN 1 ELSE 0 END"),
            {who.userId, proofFor(challenge, QStringLiteral("log-in %1").arg(who.userId), who.key)}};
}

Connection::Statement logIn(Connection& c, const Credentials& who)
{
    return logIn(who.key.isEmpty() ? QString() : challengeOf(c), who);
}

Connection::Statement challengeRead(qint64 session)
{
    // As api.session_challenge() reads it in that session.
    return {QStringLiteral("SELECT a.pid || ' ' || a.backend_start::text FROM pg_stat_activity AS a WHERE a.pid = ?"), {session}};
}

QString challengeFrom(const Recordset& answer)
{
    return answer.rows().value(0).value(0).toString();
}

bool passed(const Recordset& answer)
{
    return answer.rows().value(0).value(0).toInt() == 1;
}

void remember(Connection& c, const Credentials& who)
{
    Kept& k = kept();
    const QMutexLocker locked(&k.mutex);
    k.proofs.insert(c.filePath(), who);
    k.proved.insert(sessionOf(c));
}

void forget(const QString& uri)
{
    Kept& k = kept();
    const QMutexLocker locked(&k.mutex);
    k.proofs.remove(uri);
}

std::optional<Connection::Statement> dueProof(Connection& c)
{
    Credentials who;
    {
        Kept& k = kept();
        const QMutexLocker locked(&k.mutex);
        who = k.proofs.value(c.filePath());
        if (who.userId == 0 || k.proved.contains(sessionOf(c)))
            return std::nullopt;
    }
    // Asking the challenge may take an exchange: not under the lock every session shares.
    return logIn(c, who);
}

void gave(const Connection& c, const Recordset& answer)
{
    provedOn(sessionOf(c), answer);
}

void setReadsAlike(const QString& uri, bool alike)
{
    Kept& k = kept();
    const QMutexLocker locked(&k.mutex);
    if (alike)
        k.readsAlike.insert(uri);
    else
        k.readsAlike.remove(uri);
}

void proveIfDue(Connection& c)
{
    if (!c.isServer())
        return;
    {
        Kept& k = kept();
        const QMutexLocker locked(&k.mutex);
        if (k.readsAlike.contains(c.filePath()))
            return;
    }
    const std::optional<Connection::Statement> proof = dueProof(c);
    if (!proof)
        return;
    // A session that cannot give it (a standby's, a lost one) reads on, with no cost shown: its
    // reads, or the call that proves it anew, meet what went wrong themselves.
    try {
        gave(c, c.query(proof->sql, proof->params));
    } catch (const DbError&) {
    }
}

bool throughFunctions(const Connection& c)
{
    if (!c.isServer())
        return false;
    Kept& k = kept();
    const QMutexLocker locked(&k.mutex);
    return k.proofs.contains(c.filePath());
}

void renew(const QString& uri, int userId, const QByteArray& key)
{
    Kept& k = kept();
    const QMutexLocker locked(&k.mutex);
    if (k.proofs.value(uri).userId == userId)
        k.proofs.insert(uri, Credentials{userId, key});
}

QList<Recordset> callAll(Connection& c, const QList<Connection::Statement>& calls, const Send& send)
{
    // A session the server closed while idle is renewed first, so that the proof goes with the calls.
    c.renewIfLost();
    Kept& k = kept();
    QList<Connection::Statement> statements = calls;
    // The write's key goes with its first call, after the proof: keeping it needs the operator.
    const std::optional<Connection::Statement> keeping = c.takeWriteKeyCall();
    if (keeping)
        statements.prepend(*keeping);
    const std::optional<Connection::Statement> proof = dueProof(c);
    const bool proving = proof.has_value();
    if (proving)
        statements.prepend(*proof);
    // The session the calls go on: one found lost on the way proves anew.
    const Session session = sessionOf(c);
    try {
        QList<Recordset> answers = send ? send(statements) : c.queryAll(statements);
        // A commit found kept after its answers were lost answers nothing, the proof's answer
        // neither: the session that gave it is gone, and the one found the commit on proves anew.
        if (proving && !answers.isEmpty())
            provedOn(session, answers.takeFirst());
        if (keeping && !answers.isEmpty())
            answers.removeFirst();
        return answers;
    } catch (const DbError& e) {
        if (proving || !e.engineText().contains(kNoOperator))
            throw refusalOf(e);
        const QMutexLocker locked(&k.mutex);
        k.proved.remove(session);
        throw DbError(DbError::Kind::Conflict, e.code(), e.engineText(), e.sql());
    }
}

} // namespace db::OperatorProof
