#include "platform/db/server/ServerPasswords.h"

#include "platform/db/SetName.h"

#include <QHash>
#include <QSet>

namespace db::ServerPasswords {

namespace {

QHash<QString, QString>& passwords()
{
    static QHash<QString, QString> typed;
    return typed;
}

QSet<QString>& asked()
{
    static QSet<QString> uris;
    return uris;
}

} // namespace

void remember(const QString& uri, const QString& password)
{
    passwords().insert(uri, password);
}

QString keptFrom(const QString& setName)
{
    QString password;
    const QString kept = SetName::withoutPassword(setName, &password);
    if (!password.isEmpty())
        remember(kept, password);
    return kept;
}

QString forSet(const QString& uri)
{
    return passwords().value(uri);
}

bool wasAskedFor(const QString& uri)
{
    return asked().contains(uri);
}

void setAskedFor(const QString& uri, bool wasAsked)
{
    if (wasAsked)
        asked().insert(uri);
    else
        asked().remove(uri);
}

} // namespace db::ServerPasswords
