#include "platform/db/DirectPageReads.h"

#include "platform/db/DbError.h"

namespace db {

namespace {

void setMapSize(Connection& connection, qint64 bytes)
{
    connection.query(QStringLiteral("PRAGMA mmap_size=%1").arg(bytes));
}

} // namespace

DirectPageReads::DirectPageReads(Connection& connection)
    : m_connection(connection), m_mapBytes(connection.scalar(QStringLiteral("PRAGMA mmap_size")).toLongLong())
{
    setMapSize(m_connection, 0);
}

DirectPageReads::~DirectPageReads()
{
    try {
        setMapSize(m_connection, m_mapBytes);
    } catch (const DbError&) {
        // Only the speed of later reads depends on the map; they read correctly either way.
    }
}

} // namespace db
