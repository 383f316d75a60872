#include "platform/db/PragmaScope.h"

#include "platform/db/DbError.h"

namespace db {

PragmaScope::PragmaScope(Connection& connection, const QString& name, qint64 value)
    : m_connection(connection), m_name(name),
      m_before(connection.scalar(QStringLiteral("PRAGMA %1").arg(name)).toLongLong())
{
    set(value);
}

PragmaScope::~PragmaScope()
{
    try {
        set(m_before);
    } catch (const DbError&) {
        // The settings this serves change only speed; later statements run correctly either way.
    }
}

void PragmaScope::set(qint64 value)
{
    m_connection.query(QStringLiteral("PRAGMA %1=%2").arg(m_name).arg(value));
}

} // namespace db
