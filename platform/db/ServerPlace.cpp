#include "platform/db/ServerPlace.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace db {

ServerPlace& ServerPlace::instance()
{
    // Made by whichever thread opens the first connection (the log-in's, which ends), it lives
    // with the program's main thread.
    static ServerPlace* const place = [] {
        auto* made = new ServerPlace;
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return *place;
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
