#include "platform/db/PragmaScope.h"

#include "platform/db/DbError.h"

namespace db {

PragmaScope::PragmaScope(Connection& connection, const QString& name, qint64 value)
    : m_connection(connection), m_name(name), m_before(connection.tuning(name))
{
    m_connection.setTuning(m_name, value);
}

PragmaScope::~PragmaScope()
{
    try {
        m_connection.setTuning(m_name, m_before);
    } catch (const DbError&) {
        // The settings this serves change only speed; later statements run correctly either way.
    }
}

} // namespace db
