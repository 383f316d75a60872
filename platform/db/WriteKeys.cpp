#include "platform/db/WriteKeys.h"

#include "platform/db/Connection.h"

#include <QUuid>

#include <utility>

namespace db {

namespace {

const QString kKeptPrefix = QStringLiteral("t");
constexpr int kKeptDays = 7;

} // namespace

QString WriteKeys::tableDefinition()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS tblWriteKey (fkey TEXT NOT NULL PRIMARY KEY, fbill INTEGER) WITHOUT ROWID");
}

QString WriteKeys::rowNumbersRead()
{
    // Such a table's key is an index of its own, which the engine names and makes without SQL.
    return QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tblWriteKey' COLLATE NOCASE "
                          "AND sql IS NULL");
}

void WriteKeys::dropRowNumbers(Connection& connection)
{
    // The set alone: a second program logging in meanwhile finds the table made anew.
    Transaction tx(connection);
    if (connection.scalar(rowNumbersRead()).toInt() == 0)
        return;
    const Recordset keys = connection.query(QStringLiteral("SELECT fkey, fbill FROM tblWriteKey"));
    connection.execute(QStringLiteral("DROP TABLE tblWriteKey"));
    connection.execute(tableDefinition());
    for (const QVariantList& key : keys.rows())
        connection.execute(QStringLiteral("INSERT INTO tblWriteKey (fkey, fbill) VALUES (?, ?)"), key);
    tx.commit();
}

QString WriteKeys::storedRead(const QString& key)
{
    return QStringLiteral("SELECT count(*) FROM tblWriteKey WHERE fkey = '%1'").arg(key);
}

QString WriteKeys::keptRow(const QString& keyExpression, bool throughFunction)
{
    return throughFunction ? QStringLiteral("SELECT fbill FROM api.written(%1)").arg(keyExpression)
                           : QStringLiteral("SELECT fbill FROM tblWriteKey WHERE fkey = %1").arg(keyExpression);
}

bool WriteKeys::stored(Connection& connection, const QString& key)
{
    return connection.scalar(storedRead(key)).toInt() > 0;
}

WriteKeys::Keeping WriteKeys::keepingIn(Connection& connection)
{
    if (!connection.isServer())
        return connection.tableExists(table()) ? Keeping::Rows : Keeping::None;
    // A role that may write the table (the owner) writes it; the clerks' role, which may not,
    // calls the function.
    return Keeping(connection
                       .scalar(QStringLiteral("SELECT CASE WHEN to_regclass('tblwritekey') IS NULL THEN 0 "
                                              "WHEN has_table_privilege('tblwritekey', 'INSERT') THEN 1 "
                                              "WHEN to_regprocedure('api.keep_write_key(text, text, boolean)') IS NOT NULL THEN 2 ELSE 1 END"))
                       .toInt());
}

bool WriteKeys::throughFunction(Connection& connection)
{
    if (!m_keeping)
        m_keeping = keepingIn(connection);
    return *m_keeping == Keeping::Function;
}

void WriteKeys::begin(Connection& connection)
{
    if (!m_keeping)
        m_keeping = keepingIn(connection);
    const bool present = *m_keeping != Keeping::None;
    // A key begins with the time it was made, so that the ones kept may be dropped by age; a
    // key without (an earlier build's) never begins with the letter.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_current = present ? kKeptPrefix + now.toString(QStringLiteral("yyyyMMddhhmmss-"))
                              + QUuid::createUuid().toString(QUuid::WithoutBraces)
                        : QString();
    m_pruning = present && (!m_pruned.isValid() || m_pruned.secsTo(now) >= 24 * 3600);
    if (m_pruning)
        m_pruned = now;
    m_keepingDue = *m_keeping == Keeping::Function;
    m_keepingSent = false;
}

QList<WriteKeys::Record> WriteKeys::boundRecords() const
{
    if (m_current.isEmpty() || m_keeping == Keeping::Function)
        return {};
    QList<Record> records = {{QStringLiteral("INSERT INTO tblWriteKey (fkey) VALUES (?)"), {m_current}}};
    if (!m_answered.isEmpty())
        records.append(Record{QStringLiteral("DELETE FROM tblWriteKey WHERE fkey = ?"), {m_answered}});
    if (m_pruning)
        records.append(Record{QStringLiteral("DELETE FROM tblWriteKey WHERE fkey >= ? AND fkey < ?"),
                              {kKeptPrefix, QString(kKeptPrefix + m_pruned.addDays(-kKeptDays).toString(QStringLiteral("yyyyMMddhhmmss")))}});
    return records;
}

QStringList WriteKeys::records() const
{
    QStringList texts;
    for (const Record& record : boundRecords()) {
        QString text;
        qsizetype value = 0;
        for (const QChar c : record.sql)
            text += c == QLatin1Char('?') ? QLatin1Char('\'') + record.values.at(value++).toString() + QLatin1Char('\'') : QString(c);
        texts << text;
    }
    return texts;
}

QString WriteKeys::keepingCall()
{
    // The function works out the week itself, by the server's clock.
    return QStringLiteral("SELECT api.keep_write_key(?, ?, ? <> 0)");
}

QVariantList WriteKeys::takeKeepingValues()
{
    if (!std::exchange(m_keepingDue, false))
        return {};
    m_keepingSent = true;
    return {m_current, m_answered.isEmpty() ? QVariant() : QVariant(m_answered), m_pruning ? 1 : 0};
}

void WriteKeys::keep(const QString& key)
{
    if (m_answered == key)
        m_answered.clear();
}

void WriteKeys::answered()
{
    if (!m_current.isEmpty() && (m_keeping != Keeping::Function || m_keepingSent))
        m_answered = m_current;
}

} // namespace db
