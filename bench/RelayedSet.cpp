#include "RelayedSet.h"

#include "platform/db/SetName.h"

#include <QUrl>
#include <QUrlQuery>
#include <utility>

namespace {

// The server's socket folder (or address) and port, from a URI of one of its databases.
std::pair<QString, int> serverAddress(const QString& uri)
{
    const QUrl url(uri);
    const QUrlQuery query(url);
    const QString host = query.hasQueryItem(QStringLiteral("host")) ? query.queryItemValue(QStringLiteral("host")) : url.host();
    const QString port = query.hasQueryItem(QStringLiteral("port")) ? query.queryItemValue(QStringLiteral("port"))
                                                                      : QString::number(url.port(5432));
    return {host.isEmpty() ? QStringLiteral("/var/run/postgresql") : host, port.toInt()};
}

// `uri` reached through the relay on the loopback.
QString throughRelay(const QString& uri, const LatencyRelay& relay)
{
    const QUrl url(uri);
    const QUrlQuery query(url);
    QString user = url.userName();
    if (query.hasQueryItem(QStringLiteral("user")))
        user = query.queryItemValue(QStringLiteral("user"));
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3?sslmode=disable")
        .arg(user)
        .arg(relay.port())
        .arg(db::SetName::databaseOf(uri));
}

} // namespace

RelayedSet::RelayedSet(const QString& setUri, int delayMs)
    : m_relay(serverAddress(setUri).first, serverAddress(setUri).second, delayMs), m_name(throughRelay(setUri, m_relay))
{
}
