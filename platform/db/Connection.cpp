/*
 * Picks the engine for a set by its name and carries what both engines share: nested transactions,
 * rows sent in blocks and small reads built on query(). The depth m_txDepth drives the
 * transactions: 0 is none, 1 the engine's own, and each deeper level a savepoint numbered by the
 * depth it began at. The write key follows the outermost write transaction alone, readied before
 * it opens and told before and after its commit. Transaction and Snapshot tie the rollback to a
 * scope.
 */
#include "platform/db/Connection.h"

#include "platform/db/ConflictRetry.h"
#include "platform/db/DbError.h"
#include "platform/db/server/PgConnection.h"
#include "platform/db/SetName.h"
#include "platform/db/file/SqliteConnection.h"

#include <QFileInfo>

namespace db {

namespace {

// The most rows one statement of a file takes.
constexpr qsizetype kRowsBlock = 32;

} // namespace

std::shared_ptr<Connection> Connection::open(const QString& setName, QString* error, OpenMode mode,
                                             const QString& requiredTable)
{
    if (SetName::isServer(setName))
        return PgConnection::open(setName, error, mode, requiredTable);
    return SqliteConnection::open(setName, error, mode, requiredTable);
}

// A missing file has size 0, so it counts the same as an empty one.
bool Connection::journalBeside(const QString& filePath)
{
    // An empty one holds nothing to play back; reading a set in WAL mode leaves one.
    return QFileInfo(filePath + QStringLiteral("-journal")).size() > 0 || QFileInfo(filePath + QStringLiteral("-wal")).size() > 0;
}

Connection::~Connection() = default;

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    const Recordset rs = query(sql, params);
    if (rs.recordCount() == 0 || rs.fieldCount() == 0)
        return QVariant();
    return rs.row(0).at(0);
}

QStringList Connection::texts(const QString& sql, const QVariantList& params)
{
    QStringList values;
    for (const QVariantList& row : query(sql, params).rows())
        values << row.at(0).toString();
    return values;
}

// A file takes the rows as VALUES, in blocks of a few sizes (powers of two): one statement a
// block rather than a row, and few distinct statements to keep prepared.
void Connection::executeOverRows(const QString& sql, const QList<RowColumn>& columns, const QList<QVariantList>& rows)
{
    QStringList named;
    QStringList marks;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        // VALUES names its columns column1, column2 and so on; renaming them lets the caller's SQL
        // use its own names.
        named << QStringLiteral("column%1 AS %2").arg(c + 1).arg(columns.at(c).name);
        marks << QStringLiteral("?");
    }
    const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    qsizetype done = 0;
    // 100 rows go as three blocks of 32 and one of 4. The last size, 1, takes an odd row, so none
    // is left over; with no rows nothing runs.
    for (qsizetype block = kRowsBlock; block > 0; block /= 2) {
        for (; rows.size() - done >= block; done += block) {
            QVariantList values;
            // Appending a row adds its values one by one, which gives the flat list the marks
            // expect, row after row.
            for (qsizetype r = done; r < done + block; ++r)
                values << rows.at(r);
            const QString table = QStringLiteral("(SELECT %1 FROM (VALUES %2))")
                                      .arg(named.join(QStringLiteral(", ")), QStringList(block, row).join(QLatin1Char(',')));
            execute(sql.arg(table), values);
        }
    }
}

void Connection::executeAll(const QList<Statement>& statements)
{
    if (m_txDepth > 0) {
        executeInOrder(statements);
        return;
    }
    // The Transaction is made inside the repeated work, so a failed attempt is rolled back and the
    // depth is 0 again before the next begins.
    rerunOnConflict(*this, [&] {
        Transaction tx(*this);
        tx.commitAfter(statements);
    });
}

QList<Recordset> Connection::queryAll(const QList<Statement>& statements)
{
    QList<Recordset> read;
    for (const Statement& statement : statements)
        read << query(statement.sql, statement.params);
    return read;
}

void Connection::executeInOrder(const QList<Statement>& statements)
{
    for (const Statement& statement : statements)
        execute(statement.sql, statement.params);
}

void Connection::begin(Writing writing)
{
    // The key is readied first because the engine sends its records with the opening. `writing`
    // counts only here; a savepoint shares what the outermost begin chose. The depth rises last,
    // so a begin that throws leaves it as it was.
    if (m_txDepth == 0) {
        m_writeKeys.begin(*this);
        beginOutermost(writing);
    }
    else
        execute(QStringLiteral("SAVEPOINT sp%1").arg(m_txDepth));
    ++m_txDepth;
}

std::optional<Connection::Statement> Connection::takeWriteKeyCall()
{
    if (m_txDepth == 0)
        return std::nullopt;
    QVariantList values = m_writeKeys.takeKeepingValues();
    if (values.isEmpty())
        return std::nullopt;
    return Statement{WriteKeys::keepingCall(), std::move(values)};
}

void Connection::beginSnapshot()
{
    if (m_txDepth != 0)
        throw DbError(QStringLiteral("事务进行中，不能开始只读快照"));
    beginSnapshotOutermost();
    // Depth 1 lets rollback() end the snapshot as it ends a transaction.
    m_txDepth = 1;
}

void Connection::commit()
{
    if (m_txDepth == 0)
        throw DbError(QStringLiteral("没有进行中的事务"));
    if (m_txDepth == 1) {
        m_writeKeys.closing();
        // If this throws, the depth stays 1 and a rollback can still follow.
        commitOutermost();
        m_writeKeys.answered();
    } else
        execute(QStringLiteral("RELEASE sp%1").arg(m_txDepth - 1));
    --m_txDepth;
}

QList<Recordset> Connection::commitAfter(const QList<Statement>& statements)
{
    // Inside a savepoint only that savepoint is released here; the real commit waits for the
    // outermost level.
    if (m_txDepth != 1) {
        QList<Recordset> read = queryAll(statements);
        commit();
        return read;
    }
    m_writeKeys.closing();
    QList<Recordset> read = commitOutermostAfter(statements);
    m_writeKeys.answered();
    m_txDepth = 0;
    return read;
}

QList<Recordset> Connection::commitOutermostAfter(const QList<Statement>& statements)
{
    QList<Recordset> read = queryAll(statements);
    commitOutermost();
    return read;
}

void Connection::rollback()
{
    if (m_txDepth == 0)
        return;
    // Counted down first: from depth 2 it becomes 1, which names sp1, the savepoint begin() made
    // at depth 1.
    --m_txDepth;
    if (m_txDepth == 0) {
        rollbackOutermost();
    } else {
        execute(QStringLiteral("ROLLBACK TO sp%1").arg(m_txDepth));
        // ROLLBACK TO undoes the work but keeps the savepoint itself, so it must be released as
        // well.
        execute(QStringLiteral("RELEASE sp%1").arg(m_txDepth));
    }
}

QList<QStringList> Connection::columnsOfEach(const QStringList& tables)
{
    QList<QStringList> columns;
    for (const QString& table : tables)
        columns << columnsOf(table);
    return columns;
}

bool Connection::columnExists(const QString& table, const QString& column)
{
    return columnsOf(table).contains(column, Qt::CaseInsensitive);
}

QString Connection::quoteName(const QString& name)
{
    QString quoted = name;
    // A quote inside the name is doubled so that it does not end the name: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_connection.rollback();
        } catch (...) {
            // Nothing more can be done while unwinding; closing the connection rolls back.
        }
    }
}

void Transaction::commit()
{
    m_connection.commit();
    // Reached only when the commit went through; after one that throws, the destructor rolls back.
    m_done = true;
}

QList<Recordset> Transaction::commitAfter(const QList<Connection::Statement>& statements)
{
    QList<Recordset> read = m_connection.commitAfter(statements);
    m_done = true;
    return read;
}

Snapshot::~Snapshot()
{
    try {
        m_connection.rollback();
    } catch (...) {
        // Closing the connection ends the read as well.
    }
}

} // namespace db
