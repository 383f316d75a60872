#include "platform/db/server/ServerLineage.h"

#include "platform/db/SetMark.h"

#include <QCryptographicHash>
#include <libpq-fe.h>

namespace db::ServerLineage {

namespace {

// "0/15007C8": the high and low 32 bits, in hexadecimal.
qint64 positionOf(const QByteArray& text)
{
    const qsizetype slash = text.indexOf('/');
    if (slash < 0)
        return 0;
    return (text.left(slash).toLongLong(nullptr, 16) << 32) | text.mid(slash + 1).toLongLong(nullptr, 16);
}

// A log file's name begins with its timeline, in eight hexadecimal digits.
int timelineOf(const QByteArray& walFile)
{
    return walFile.left(8).toInt(nullptr, 16);
}

QByteArray valueAt(const pg_result* answer, int column)
{
    return QByteArray(PQgetvalue(answer, 0, column));
}

} // namespace

QByteArray question(const QByteArray& alsoSelect)
{
    // A standby tells no timeline of its own writes: it takes none. It tells the timeline of its
    // last restart point, which a promoted server it follows has moved on. Every role sees that
    // a standby streams from a server, if not which.
    return "SELECT s.system_identifier::text, pg_is_in_recovery(), "
           "CASE WHEN pg_is_in_recovery() THEN '' ELSE pg_walfile_name(pg_current_wal_lsn()) END, "
           "CASE WHEN pg_is_in_recovery() THEN '' ELSE pg_current_wal_lsn()::text END, current_database(), "
           "(SELECT timeline_id FROM pg_control_checkpoint()), (SELECT count(*) FROM pg_stat_replication), "
           "pg_postmaster_start_time()::text, "
           "(SELECT a.backend_start::text FROM pg_stat_activity AS a WHERE a.pid = pg_backend_pid()), m.*"
           + (alsoSelect.isEmpty() ? QByteArray() : ", " + alsoSelect) + " FROM pg_control_system() AS s, ("
           + SetMark::serverRead().toLatin1() + ") AS m";
}

Standing standingOf(const pg_result* answer)
{
    Standing standing;
    if (PQntuples(answer) != 1)
        return standing;
    standing.system = QString::fromLatin1(valueAt(answer, 0));
    standing.standby = valueAt(answer, 1) == "t";
    standing.at = {timelineOf(valueAt(answer, 2)), positionOf(valueAt(answer, 3))};
    if (standing.standby)
        standing.at.timeline = valueAt(answer, 5).toInt();
    standing.database = QString::fromUtf8(valueAt(answer, 4));
    standing.followers = valueAt(answer, 6).toInt();
    standing.started = QString::fromLatin1(valueAt(answer, 7));
    standing.session = QString::fromLatin1(valueAt(answer, 8));
    standing.mark = valueAt(answer, 9).toLongLong();
    return standing;
}

QString identity(const Standing& standing)
{
    // The database's name may hold any character a file's may not.
    const QByteArray name = standing.database.toUtf8() + '\0' + QByteArray::number(standing.mark);
    return standing.system + QLatin1Char('-') + QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(16));
}

ServerHistory::Seen commitAt(const pg_result* answer)
{
    if (!answer || PQntuples(answer) != 1 || PQnfields(answer) != 2)
        return {};
    return {timelineOf(valueAt(answer, 1)), positionOf(valueAt(answer, 0))};
}

Judgement judge(const ServerHistory::Seen& seen, const ServerHistory::Seen& now, qint64 askedAt)
{
    // A server's position only grows along its timeline; a new timeline starts from where the
    // promoted standby had got to, which may be short of the old one's last commits. A position
    // written down after the question was asked may be another connection's commit the server
    // made after it answered: only one written down before tells against the answer.
    const bool shortOfSeen = now.position < seen.position && seen.noted < askedAt;
    if (now.timeline < seen.timeline || (now.timeline == seen.timeline && shortOfSeen))
        return Judgement::Behind;
    return now.timeline > seen.timeline && seen.timeline > 0 ? Judgement::Newer : Judgement::Same;
}

QString behindText(const QString& server, const ServerHistory::Seen& seen, const ServerHistory::Seen& now)
{
    const QString why = now.timeline < seen.timeline
                            ? QStringLiteral("本机上的程序已经在接替它的服务器上使用过此账套（时间线 %1，此服务器还在时间线 %2）："
                                             "它是备用服务器接替之前的原服务器，此后在接替的服务器上保存的内容它都没有。")
                                  .arg(seen.timeline)
                                  .arg(now.timeline)
                            : QStringLiteral("本机上的程序已经在此账套中看到过比它更新的内容：它是从较早的备份或副本恢复的。");
    return QStringLiteral("服务器 %1 上的账套是较旧的副本，本程序不在它上面登录或保存，以免同一个单据号在两台服务器上成为不同的单据。\n%2\n"
                          "请告诉数据库管理员：停止这台服务器，不要再把原来的主服务器作为主服务器启动；"
                          "应当用 pg_rewind 或重新 pg_basebackup 把它做成现在的主服务器的备用服务器。")
        .arg(server, why);
}

} // namespace db::ServerLineage
