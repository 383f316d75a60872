#include "platform/db/server/ServerPasswords.h"

#include "platform/db/SetName.h"

#include <QHash>
#include <QMutex>
#include <QSet>

namespace db::ServerPasswords {

namespace {

// Connections open on every thread of the program (reports, background reads, the claims'
// watcher): what was typed and asked is read and written under one lock. Never destroyed: the
// watcher may still be connecting while the program ends.
struct Kept {
    QMutex mutex;
    QHash<QString, QString> typed;
    QSet<QString> asked;
};

Kept& kept()
{
    static Kept* const passwords = new Kept;
    return *passwords;
}

} // namespace

void remember(const QString& uri, const QString& password)
{
    Kept& k = kept();
    const QMutexLocker locked(&k.mutex);
    k.typed.insert(uri, password);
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
    Kept& k = kept();
    const QMutexLocker locked(&k.mutex);
    return k.typed.value(uri);
}

bool wasAskedFor(const QString& uri)
{
    Kept& k = kept();
    const QMutexLocker locked(&k.mutex);
    return k.asked.contains(uri);
}

void setAskedFor(const QString& uri, bool wasAsked)
{
    Kept& k = kept();
    const QMutexLocker locked(&k.mutex);
    if (wasAsked)
        k.asked.insert(uri);
    else
        k.asked.remove(uri);
}

} // namespace db::ServerPasswords
