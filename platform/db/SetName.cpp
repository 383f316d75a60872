#include "platform/db/SetName.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <libpq-fe.h>

#include <algorithm>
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

// "role@", or nothing for libpq's default role.
QString rolePart(const QString& role)
{
    return role.trimmed().isEmpty() ? QString() : encoded(role.trimmed()) + QLatin1Char('@');
}

// A server as it stands in a URI's authority: "host:port", an IPv6 address in brackets.
QString hostAndPort(const Server& server)
{
    const QString host = server.host.trimmed();
    QString authority = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : encoded(host);
    if (!server.port.trimmed().isEmpty())
        authority += QLatin1Char(':') + server.port.trimmed();
    return authority;
}

// Options of a URI as keyword and value.
using Options = QList<std::pair<QString, QString>>;

// What libpq reads in a server URI.
struct ReadUri {
    bool readable = false;
    ServerParts parts;
    bool hasPassword = false;
    QString password;
    Options others;   // every other option
};

ReadUri read(const QString& uri)
{
    ReadUri read;
    PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), nullptr);
    if (!options)
        return read;
    read.readable = true;
    const std::pair<const char*, QString*> named[] = {{"host", &read.parts.host},
                                                      {"port", &read.parts.port},
                                                      {"dbname", &read.parts.database},
                                                      {"user", &read.parts.role},
                                                      {"password", &read.password}};
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const auto part = std::find_if(std::begin(named), std::end(named),
                                       [o](const auto& n) { return !std::strcmp(o->keyword, n.first); });
        if (part != std::end(named))
            *part->second = QString::fromUtf8(o->val);
        else
            read.others.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
        read.hasPassword = read.hasPassword || !std::strcmp(o->keyword, "password");
    }
    PQconninfoFree(options);
    return read;
}

// Several hosts or ports stand as options, where libpq reads each list as it is written.
QString rebuilt(QString host, QString port, const QString& database, const QString& role,
                const Options& others)
{
    QStringList options;
    if (host.contains(QLatin1Char(',')) || port.contains(QLatin1Char(','))) {
        options << QStringLiteral("host=") + encoded(host) << QStringLiteral("port=") + encoded(port);
        host.clear();
        port.clear();
    }
    for (const auto& [keyword, value] : others)
        options << keyword + QLatin1Char('=') + encoded(value);
    QString uri = serverUri(host, port, database, role);
    if (!options.isEmpty())
        uri += (uri.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + options.join(QLatin1Char('&'));
    return uri;
}

// libpq's option keywords.
bool isKeyword(const QString& word)
{
    static const QSet<QString> keywords = [] {
        QSet<QString> all;
        PQconninfoOption* defaults = PQconndefaults();
        for (const PQconninfoOption* o = defaults; o && o->keyword; ++o)
            all.insert(QString::fromUtf8(o->keyword));
        PQconninfoFree(defaults);
        return all;
    }();
    return keywords.contains(word);
}

// A name libpq cannot read opens nothing; a password written in it is cut out of the text all
// the same, since the name is still written to the settings and shown in the refusal. A person
// writes "role:password@server" whatever the password holds, so one after the role runs to the
// last "@"; one written as an option runs to the next option libpq knows, since a "&" in it
// would start a new one.
QString passwordCut(const QString& uri)
{
    static const QRegularExpression afterRole(QStringLiteral("^(postgres(?:ql)?://[^@/?:]*):.*@"));
    QString cut = uri;
    cut.replace(afterRole, QStringLiteral("\\1@"));
    const qsizetype query = cut.indexOf(QLatin1Char('?'));
    if (query < 0)
        return cut;
    QStringList options;
    bool inPassword = false;
    for (const QString& option : cut.mid(query + 1).split(QLatin1Char('&'))) {
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        const QString keyword = equals < 0 ? QString() : option.left(equals);
        if (keyword == QLatin1String("password"))
            inPassword = true;
        else if (isKeyword(keyword))
            inPassword = false;
        if (!inPassword)
            options << option;
    }
    return cut.left(query) + (options.isEmpty() ? QString() : QLatin1Char('?') + options.join(QLatin1Char('&')));
}

// What stands between a server URI's scheme and its options, and where its last "@" is there:
// libpq ends the user part at the first "@" or "/", a person at the last "@".
struct Authority {
    qsizetype start = 0;
    qsizetype lastAt = -1;
    QString userPart;
};

Authority authorityOf(const QString& uri)
{
    Authority a;
    for (const QLatin1String scheme : kSchemes)
        if (uri.startsWith(scheme))
            a.start = scheme.size();
    const qsizetype query = uri.indexOf(QLatin1Char('?'), a.start);
    const QString head = uri.mid(a.start, query < 0 ? -1 : query - a.start);
    const qsizetype at = head.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        a.lastAt = a.start + at;
        a.userPart = head.left(at);
    }
    return a;
}

// A "/" or "@" in a password after the role: libpq reads the name, but part of the password as
// the server or the database.
bool hasSlashOrAtInPassword(const QString& name)
{
    const QString user = authorityOf(name).userPart;
    return user.contains(QLatin1Char(':')) && (user.contains(QLatin1Char('/')) || user.contains(QLatin1Char('@')));
}

} // namespace

bool hasMiswrittenPassword(const QString& name)
{
    if (!isServer(name))
        return false;
    // A "?" or "&" in a password makes the name one libpq cannot read.
    return hasSlashOrAtInPassword(name) || (!read(name).readable && passwordCut(name) != name);
}

bool isServer(const QString& name)
{
    for (const QLatin1String scheme : kSchemes)
        if (name.startsWith(scheme))
            return true;
    return false;
}

bool fileGone(const QString& name)
{
    return !isServer(name) && !QFileInfo::exists(name);
}

QString serverUri(const QString& host, const QString& port, const QString& database, const QString& role)
{
    const QString server = host.trimmed();
    // A socket folder cannot stand in the authority; libpq takes it as an option.
    const bool socketFolder = server.startsWith(QLatin1Char('/'));
    QString uri = QStringLiteral("postgresql://") + rolePart(role) + hostAndPort(Server{socketFolder ? QString() : server, port})
                  + QLatin1Char('/') + encoded(database.trimmed());
    if (socketFolder)
        uri += QStringLiteral("?host=") + encoded(server);
    return uri;
}

QList<Server> serversOf(const QString& uri)
{
    const ServerParts parts = partsOf(uri);
    const QStringList hosts = parts.host.split(QLatin1Char(','));
    const QStringList ports = parts.port.split(QLatin1Char(','));
    QList<Server> servers;
    // One port stands for every server.
    for (qsizetype i = 0; i < hosts.size(); ++i)
        servers.append({hosts.at(i), ports.size() == 1 ? ports.first() : ports.value(i)});
    return servers;
}

QString withServers(const QString& current, const QList<Server>& servers, const QString& database,
                    const QString& role)
{
    if (servers.size() == 1)
        return withServer(current, servers.first().host, servers.first().port, database, role);
    Options others = isServer(current) ? read(current).others : Options();
    others.removeIf([](const auto& option) { return option.first == QLatin1String("target_session_attrs"); });
    others.prepend({QStringLiteral("target_session_attrs"), QStringLiteral("read-write")});
    QStringList hosts, ports;
    for (const Server& server : servers) {
        hosts << server.host.trimmed();
        ports << server.port.trimmed();
    }
    // Socket folders cannot stand in the authority: the lists go as options.
    if (std::any_of(hosts.cbegin(), hosts.cend(), [](const QString& h) { return h.startsWith(QLatin1Char('/')); }))
        return rebuilt(hosts.join(QLatin1Char(',')), ports.join(QLatin1Char(',')), database, role, others);
    QStringList authorities;
    for (const Server& server : servers)
        authorities << hostAndPort(server);
    QStringList options;
    for (const auto& [keyword, value] : others)
        options << keyword + QLatin1Char('=') + encoded(value);
    return QStringLiteral("postgresql://") + rolePart(role) + authorities.join(QLatin1Char(',')) + QLatin1Char('/')
           + encoded(database.trimmed()) + QLatin1Char('?') + options.join(QLatin1Char('&'));
}

QString withServer(const QString& current, const QString& host, const QString& port, const QString& database,
                   const QString& role)
{
    return rebuilt(host, port, database, role, isServer(current) ? read(current).others : Options());
}

QString optionOf(const QString& uri, const QString& keyword)
{
    for (const auto& [name, value] : read(uri).others)
        if (name == keyword)
            return value;
    return {};
}

ServerParts partsOf(const QString& uri)
{
    return read(uri).parts;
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

QString withRole(const QString& uri, const QString& role)
{
    const ServerParts parts = partsOf(uri);
    return withServer(uri, parts.host, parts.port, parts.database, role);
}

QString withoutPassword(const QString& name, QString* password)
{
    if (!isServer(name))
        return name;
    if (hasSlashOrAtInPassword(name)) {
        // libpq would read part of such a password as the server or the database: it is cut
        // out whole, and not kept either, since what it is cannot be told for sure.
        const Authority a = authorityOf(name);
        return withoutPassword(name.left(a.start + a.userPart.indexOf(QLatin1Char(':'))) + name.mid(a.lastAt));
    }
    const ReadUri uri = read(name);
    if (!uri.readable)
        return passwordCut(name);
    if (!uri.hasPassword)
        return name;
    if (password)
        *password = uri.password;
    return rebuilt(uri.parts.host, uri.parts.port, uri.parts.database, uri.parts.role, uri.others);
}

} // namespace db::SetName
