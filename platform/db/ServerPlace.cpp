#include "platform/db/ServerPlace.h"

#include <QMutexLocker>

namespace db {

ServerPlace& ServerPlace::instance()
{
    static ServerPlace place;
    return place;
}

void ServerPlace::reached(const QString& setName, const QString& server)
{
    {
        const QMutexLocker lock(&m_mutex);
        QString& known = m_servers[setName];
        if (known == server)
            return;
        known = server;
    }
    Q_EMIT moved(setName, server);
}

QString ServerPlace::of(const QString& setName) const
{
    const QMutexLocker lock(&m_mutex);
    return m_servers.value(setName);
}

} // namespace db
