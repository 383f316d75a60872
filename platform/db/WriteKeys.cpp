#include "platform/db/WriteKeys.h"

#include "platform/db/Connection.h"

#include <QUuid>

namespace db {

QString WriteKeys::tableDefinition()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS tblWriteKey (fkey TEXT NOT NULL PRIMARY KEY, fbill INTEGER)");
}

QString WriteKeys::storedRead(const QString& key)
{
    return QStringLiteral("SELECT count(*) FROM tblWriteKey WHERE fkey = '%1'").arg(key);
}

bool WriteKeys::stored(Connection& connection, const QString& key)
{
    return connection.scalar(storedRead(key)).toInt() > 0;
}

void WriteKeys::begin(Connection& connection)
{
    if (!m_present)
        m_present = connection.tableExists(table());
    m_current = *m_present ? QUuid::createUuid().toString(QUuid::WithoutBraces) : QString();
}

QStringList WriteKeys::records() const
{
    if (m_current.isEmpty())
        return {};
    QStringList texts = {QStringLiteral("INSERT INTO tblWriteKey (fkey) VALUES ('%1')").arg(m_current)};
    if (!m_answered.isEmpty())
        texts << QStringLiteral("DELETE FROM tblWriteKey WHERE fkey = '%1'").arg(m_answered);
    return texts;
}

void WriteKeys::answered()
{
    if (!m_current.isEmpty())
        m_answered = m_current;
}

} // namespace db
