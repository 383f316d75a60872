/*
 * Asks the other servers a set's name lists whether one of them holds the same set and takes
 * writes too, or follows a newer timeline, and words the operator's refusal if so. refusal() goes
 * through the list in order, opening a short-lived connection to each remaining server through
 * standingOn(), and stops at the first rival. A server that cannot be asked counts as no rival, so
 * an empty text does not prove that there is none.
 */
#include "platform/db/server/RivalPrimary.h"

#include "platform/db/SetName.h"
#include "platform/db/server/ServerPasswords.h"
#include "platform/db/server/ServerReconnect.h"
#include "platform/db/server/WaitLimit.h"

#include <libpq-fe.h>

#include <memory>
#include <optional>

namespace db::RivalPrimary {

namespace {

QString placeOf(const SetName::Server& server)
{
    // refusal() compares this text with `reached` and the `unreachable` entries as it stands, so
    // the port is always written out: db1 without a port gives db1:5432.
    return server.host + QLatin1Char(':') + (server.port.isEmpty() ? QStringLiteral("5432") : server.port);
}

// Where the set stands on `server`, asked as the set's own name would ask it, whatever the
// server is; nothing where it does not answer in time.
std::optional<ServerLineage::Standing> standingOn(const QString& uri, const SetName::Server& server)
{
    const SetName::ServerParts parts = SetName::partsOf(uri);
    const QByteArray one = SetName::withServer(uri, server.host, server.port, parts.database, parts.role).toUtf8();
    const QByteArray password = ServerPasswords::forSet(uri).toUtf8();
    const QByteArray seconds = QByteArray::number(kAnswerSeconds);
    // Later entries override the name's own.
    bool stopped = false;
    QByteArrayList unreachable;
    // "any" lets a standby answer too, even where the set's name asks for a writable server: its
    // timeline matters to refusal().
    const std::unique_ptr<PGconn, void (*)(PGconn*)> conn(
        ServerReconnect::opened({"dbname", "connect_timeout", "target_session_attrs", "application_name"},
                                {one.constData(), seconds.constData(), "any", "Pelvan"}, password, kAnswerSeconds, QByteArray(),
                                stopped, unreachable),
        PQfinish);
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK)
        return std::nullopt;
    // connect_timeout covers only the opening, so the question needs a limit of its own. Declared
    // after `conn`, it is destroyed before PQfinish closes the socket.
    const WaitLimit limit(PQsocket(conn.get()), kAnswerSeconds);
    const std::unique_ptr<PGresult, void (*)(PGresult*)> answer(PQexec(conn.get(), ServerLineage::question().constData()), PQclear);
    if (PQresultStatus(answer.get()) != PGRES_TUPLES_OK)
        return std::nullopt;
    return ServerLineage::standingOf(answer.get());
}

} // namespace

QString refusal(const QString& uri, const QString& reached, const ServerLineage::Standing& standing, const QByteArrayList& unreachable)
{
    for (const SetName::Server& server : SetName::serversOf(uri)) {
        const QString place = placeOf(server);
        if (place == reached || unreachable.contains(place.toUtf8()))
            continue;
        const std::optional<ServerLineage::Standing> other = standingOn(uri, server);
        // An equal `started` is taken for the same server listed under another host name, which
        // would otherwise count as its own rival.
        if (!other || ServerLineage::identity(*other) != ServerLineage::identity(standing) || other->started == standing.started)
            continue;
        // With `standing` on timeline 3, a standby on 4 is refused and one on 3 or 2 passes; a
        // server that is no standby is refused on any timeline.
        if (!other->standby || other->at.timeline > standing.at.timeline)
            return QStringLiteral("服务器 %1 和 %2 上是同一个账套，而%3：其中一台是备用服务器接替以后又被当作主服务器启动的原主服务器。"
                                  "为免同一个单据号在两台服务器上成为不同的单据，本程序在两台服务器上都不登录、不保存。\n"
                                  "请告诉数据库管理员：查明哪一台是现在的主服务器，停止另一台，"
                                  "用 pg_rewind 或重新 pg_basebackup 把它做成现在的主服务器的备用服务器。")
                .arg(reached, place,
                     other->standby ? QStringLiteral("%1 跟随的是较新的时间线（%2，%3 还在时间线 %4）")
                                          .arg(place)
                                          .arg(other->at.timeline)
                                          .arg(reached)
                                          .arg(standing.at.timeline)
                                    : QStringLiteral("两台都在接受写入"));
    }
    return {};
}

} // namespace db::RivalPrimary
