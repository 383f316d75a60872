#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>

namespace db {

// Which server the program's connections to a server set reached last, as "host:port". A set
// named with a primary and its standby is on either, and moves to the other after a failover;
// the connections say where they are each time they open or open again, from whatever thread,
// and whoever shows it (the status bar) asks or is told.
class ServerPlace : public QObject {
    Q_OBJECT
public:
    static ServerPlace& instance();

    void reached(const QString& setName, const QString& server);
    // "" before any connection to the set opened.
    QString of(const QString& setName) const;

Q_SIGNALS:
    // The set's connections reached another server than before.
    void moved(const QString& setName, const QString& server);

private:
    mutable QMutex m_mutex;
    QHash<QString, QString> m_servers;
};

} // namespace db
