#include "platform/db/SetName.h"

#include <QUrl>

#include <libpq-fe.h>

#include <cstring>
#include <utility>

namespace db::SetName {

namespace {

const QLatin1String kSchemes[] = {QLatin1String("postgresql://"), QLatin1String("postgres://")};

QString encoded(const QString& part)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

// Splits a server URI into what stands before its database ("postgresql://role@host:port/"),
// the database, and the options after it ("?host=..." or "").
struct UriPieces {
    QString head;
    QString database;
    QString tail;
};

UriPieces split(const QString& uri)
{
    UriPieces pieces;
    int start = 0;
    for (const QLatin1String scheme : kSchemes)
        if (uri.startsWith(scheme))
            start = int(scheme.size());
    const int query = uri.indexOf(QLatin1Char('?'), start);
    const int end = query < 0 ? int(uri.size()) : query;
    const int slash = uri.indexOf(QLatin1Char('/'), start);
    if (slash < 0 || slash > end) {
        pieces.head = uri.left(end) + QLatin1Char('/');
    } else {
        pieces.head = uri.left(slash + 1);
        pieces.database = QUrl::fromPercentEncoding(uri.mid(slash + 1, end - slash - 1).toUtf8());
    }
    pieces.tail = uri.mid(end);
    return pieces;
}

} // namespace

bool isServer(const QString& name)
{
    for (const QLatin1String scheme : kSchemes)
        if (name.startsWith(scheme))
            return true;
    return false;
}

QString serverUri(const QString& host, const QString& port, const QString& database, const QString& role)
{
    QString uri = QStringLiteral("postgresql://");
    if (!role.trimmed().isEmpty())
        uri += encoded(role.trimmed()) + QLatin1Char('@');
    const QString server = host.trimmed();
    // A socket folder cannot stand in the authority; libpq takes it as an option.
    const bool socketFolder = server.startsWith(QLatin1Char('/'));
    if (!server.isEmpty() && !socketFolder)
        uri += server.contains(QLatin1Char(':')) ? QLatin1Char('[') + server + QLatin1Char(']') : encoded(server);
    if (!port.trimmed().isEmpty())
        uri += QLatin1Char(':') + port.trimmed();
    uri += QLatin1Char('/') + encoded(database.trimmed());
    if (socketFolder)
        uri += QStringLiteral("?host=") + encoded(server);
    return uri;
}

ServerParts partsOf(const QString& uri)
{
    ServerParts parts;
    PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), nullptr);
    if (!options)
        return parts;
    const std::pair<const char*, QString*> wanted[] = {
        {"host", &parts.host}, {"port", &parts.port}, {"dbname", &parts.database}, {"user", &parts.role}};
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        for (const auto& [keyword, field] : wanted)
            if (o->val && !std::strcmp(o->keyword, keyword))
                *field = QString::fromUtf8(o->val);
    PQconninfoFree(options);
    return parts;
}

QString databaseOf(const QString& uri)
{
    return split(uri).database;
}

QString withDatabase(const QString& uri, const QString& database)
{
    const UriPieces pieces = split(uri);
    return pieces.head + encoded(database) + pieces.tail;
}

} // namespace db::SetName
