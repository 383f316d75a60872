#include "platform/db/file/SqliteConnection.h"
#include "platform/db/file/FigureBounds.h"
#include "platform/db/TextBounds.h"

#include "platform/db/AccountSetLock.h"
#include "platform/db/ClaimHolder.h"
#include "platform/db/DbError.h"
#include "platform/db/file/FileIdentity.h"
#include "platform/db/SqlFunctions.h"
#include "platform/db/file/SqliteRowView.h"
#include "platform/os/SystemReason.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

#include <limits>
#include <utility>

namespace db {

namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr int kStatementCacheSize = 64;
// Reports read far more than the default 2 MB of pages; reading through a memory map saves
// copying every page into the cache.
constexpr int kPageCacheKiB = 32 * 1024;
constexpr qint64 kMmapBytes = qint64(256) * 1024 * 1024;

QString errorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QVariant columnValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                          sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB: {
        const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, i)));
    }
    default:
        return QVariant();
    }
}

// Why the file at `path` cannot be an account set, judged from its first bytes without
// changing it; empty when it looks like a database.
QString headerProblem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取账套文件：%1\n文件存在，但没有读取权限或正被锁定。请检查文件的权限后再试。\n（%2）")
            .arg(path, os::systemReason(file));
    static const QByteArray kSqliteHeader("SQLite format 3\0", 16);
    if (file.size() == 0)
        return QStringLiteral("“%1”是空文件，不是账套文件，没有打开。请选择正确的账套文件。").arg(path);
    if (file.read(kSqliteHeader.size()) != kSqliteHeader)
        return QStringLiteral("“%1”不是账套文件（不是数据库文件），没有打开。请选择正确的账套文件。").arg(path);
    return QString();
}

// A URI naming `path` for a read-only open: every character of the name is escaped, so the
// name cannot add parameters of its own. `immutable` also skips locking and the WAL files.
QByteArray readOnlyUri(const QString& path, bool immutable)
{
    return QByteArrayLiteral("file:") + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/")
        + (immutable ? QByteArrayLiteral("?mode=ro&immutable=1") : QByteArrayLiteral("?mode=ro"));
}

bool beside(const QString& filePath, const char* suffix)
{
    return QFileInfo::exists(filePath + QLatin1String(suffix));
}

std::nullptr_t refused(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return nullptr;
}

// Waits for another program's lock as sqlite3_busy_timeout would, but gives up at once while
// another program holds the set alone: its file is being replaced, not written.
int waitWhileBusy(void* connection, int attempt)
{
    if (AccountSetLock::heldAloneElsewhere(static_cast<const SqliteConnection*>(connection)->filePath()))
        return 0;
    constexpr int kDoublings = 7;   // 1, 2, 4 ... 64 ms, then 100 ms at a time
    const int waited = attempt < kDoublings ? (1 << attempt) - 1 : (1 << kDoublings) - 1 + 100 * (attempt - kDoublings);
    if (waited >= kBusyTimeoutMs)
        return 0;
    sqlite3_sleep(attempt < kDoublings ? 1 << attempt : 100);
    return 1;
}

// A failure met while another program compacts or restores the set: it holds the set alone
// until its new file is in place, and a connection that outwaited it is left on the old file,
// which no longer has the name.
bool metReplacement(int code, const QString& path)
{
    if (code == SQLITE_READONLY_DBMOVED)
        return true;
    const DbError::Kind kind = DbError::kindOf(code);
    return (kind == DbError::Kind::Busy || kind == DbError::Kind::ReadOnly) && AccountSetLock::heldAloneElsewhere(path);
}

QString openAdvice(const DbError& failure, const QString& path)
{
    return QStringLiteral("无法打开账套文件：%1\n").arg(path) + failure.message();
}

} // namespace

SqliteConnection::SqliteConnection(sqlite3* db, QString path) : Connection(std::move(path)), m_db(db) {}

std::shared_ptr<Connection> SqliteConnection::open(const QString& filePath, QString* error, OpenMode mode,
                                             const QString& requiredTable)
{
    const auto refuse = [error](const QString& text) { return refused(error, text); };
    if (filePath.trimmed().isEmpty())
        return refuse(QStringLiteral("没有指定账套文件，请选择一个账套文件。"));
    const QFileInfo file(filePath);
    if (const QString kind = FileIdentity::refusalToOpen(filePath); !kind.isEmpty())
        return refuse(kind);
    if (mode != OpenMode::CreateIfMissing) {
        if (!file.exists())
            return refuse(QStringLiteral("账套文件不存在：%1\n请检查路径，或选择另一个账套文件。").arg(filePath));
        // SQLite would turn an empty file into a new database; a file that is not one is
        // left exactly as it is.
        const QString unreadable = headerProblem(filePath);
        if (!unreadable.isEmpty())
            return refuse(unreadable);
    }
    if (mode != OpenMode::ReadOnly) {
        const int flags = SQLITE_OPEN_READWRITE | (mode == OpenMode::CreateIfMissing ? SQLITE_OPEN_CREATE : 0);
        std::shared_ptr<SqliteConnection> connection = connect(filePath, filePath.toUtf8(), flags, requiredTable, error);
        try {
            // WAL lets two programs share the file.
            if (connection
                && connection->scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
                connection->query(QStringLiteral("PRAGMA journal_mode=WAL"));
        } catch (const DbError& e) {
            return refuse(openAdvice(e, filePath));
        }
        return connection;
    }
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    // With nothing beside the file no program has it open in WAL mode and no journal waits to
    // be played back: it is read as it stands, which leaves no files of the read beside it.
    const bool alone = !beside(filePath, "-wal") && !beside(filePath, "-shm") && !beside(filePath, "-journal");
    if (std::shared_ptr<SqliteConnection> connection = connect(filePath, readOnlyUri(filePath, alone), flags, requiredTable, error))
        return connection;
    // A file in WAL mode reads only beside a shared-memory file; where none can be made, no
    // program can be writing the file either, and without a journal it is read as it stands.
    if (alone || QFileInfo(file.absolutePath()).isWritable() || journalBeside(filePath))
        return nullptr;
    return connect(filePath, readOnlyUri(filePath, true), flags, requiredTable, error);
}

std::shared_ptr<SqliteConnection> SqliteConnection::connect(const QString& filePath, const QByteArray& name, int flags,
                                                const QString& requiredTable, QString* error)
{
    const auto refuse = [error](const QString& text) { return refused(error, text); };
    // Taken before the engine opens the file: a file put under the name meanwhile fails the
    // check at commit rather than passes it.
    const FileIdentity opened = FileIdentity::of(filePath);
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const DbError failure(handle ? sqlite3_extended_errcode(handle) : rc,
                              handle ? errorText(handle) : QString());
        sqlite3_close(handle);
        return refuse(openAdvice(failure, filePath));
    }
    sqlite3_extended_result_codes(handle, 1);
    registerSqlFunctions(handle);
    std::shared_ptr<SqliteConnection> connection(new SqliteConnection(handle, filePath));
    sqlite3_busy_handler(handle, waitWhileBusy, connection.get());
    connection->m_identity = opened.exists() ? opened : FileIdentity::of(filePath);
    // Every write transaction, explicit or not, commits only while the set's name still leads
    // to the file opened; otherwise it would land in a log no later reader of the name sees.
    sqlite3_commit_hook(
        handle,
        [](void* raw) {
            const auto* c = static_cast<const SqliteConnection*>(raw);
            return c->m_identity.isAt(c->filePath()) ? 0 : 1;
        },
        connection.get());
    sqlite3_wal_hook(handle, &SqliteConnection::onCommitted, connection.get());
    try {
        // Reading the schema proves the file is a database.
        connection->query(QStringLiteral("PRAGMA schema_version"));
        if (!requiredTable.isEmpty() && !connection->tableExists(requiredTable))
            return refuse(QStringLiteral("“%1”不是本程序的账套文件，没有打开。请选择正确的账套文件。").arg(filePath));
        connection->execute(QStringLiteral("PRAGMA cache_size=-%1").arg(kPageCacheKiB));
        connection->query(QStringLiteral("PRAGMA mmap_size=%1").arg(kMmapBytes));
        if ((flags & SQLITE_OPEN_READWRITE) != 0)
            connection->boundFigures();
    } catch (const DbError& e) {
        return refuse(openAdvice(e, filePath));
    }
    return connection;
}

// Only an account set's connection: the tables the triggers watch are there.
void SqliteConnection::boundFigures()
{
    const auto has = [this](const QString& table) { return tableExists(table); };
    if (!has(QStringLiteral("tblTimeStock")) || !has(QStringLiteral("icstockbillentry")) || !has(QStringLiteral("tblStockBal")))
        return;
    // The connection's own temporary triggers: nothing of the file changes, so no turn is taken.
    const QString triggers = FigureBounds::fileTriggers(*this) + TextBounds::fileTriggers(*this);
    if (sqlite3_exec(m_db, triggers.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("CREATE TEMP TRIGGER"));
}

SqliteConnection::~SqliteConnection()
{
    for (sqlite3_stmt* stmt : std::as_const(m_cache))
        sqlite3_finalize(stmt);
    if (transactionDepth() > 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    passTurn();
    // The last connection to a file removes the log beside the set's name as it closes. Once
    // the name leads to another file, that log may be the other file's: it stays.
    if (closed()) {
        int keep = 1;
        sqlite3_file_control(m_db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    }
    sqlite3_close_v2(m_db);
}

bool SqliteConnection::closed()
{
    return !m_identity.isAt(filePath());
}

int SqliteConnection::onCommitted(void* self, sqlite3*, const char* schema, int)
{
    auto* c = static_cast<SqliteConnection*>(self);
    // The log lies beside the name, the file goes wherever it is moved: a commit only in the
    // log is lost to the file by a move. Once copied and the name still leading to the file,
    // the commit goes along with any later move. The name may have moved between the check
    // before the commit and here, though: the commit then stands but may not be in the file.
    c->copyLogIntoFile(schema);
    if (c->m_identity.isAt(c->filePath()))
        return SQLITE_OK;
    c->m_movedWhileCommitting = true;
    // Makes the statement that committed fail.
    return SQLITE_READONLY_DBMOVED;
}

void SqliteConnection::copyLogIntoFile(const char* schema)
{
    // A full copy waits, as for any lock, for a writer and for readers of what the file held
    // before. A copy another program is making fails at once (no frame count), and may have
    // begun before this commit: it is waited out and the copy made again.
    for (int attempt = 0;; ++attempt) {
        int frames = 0;
        if (sqlite3_wal_checkpoint_v2(m_db, schema, SQLITE_CHECKPOINT_FULL, &frames, nullptr) != SQLITE_BUSY || frames != -1
            || !waitWhileBusy(this, attempt))
            return;
    }
}

DbError SqliteConnection::failure(const QString& engineText, const QString& sql) const
{
    if (std::exchange(m_movedWhileCommitting, false))
        return DbError(DbError::Kind::OutcomeUnknown, FileIdentity::movedWhileSaving(filePath()));
    const int code = sqlite3_extended_errcode(m_db);
    if (code == SQLITE_CONSTRAINT_COMMITHOOK)
        return DbError(FileIdentity::movedAway(filePath()));
    if (code == SQLITE_CONSTRAINT_TRIGGER && (FigureBounds::isRefusal(engineText) || TextBounds::isRefusal(engineText)))
        return DbError(DbError::Kind::Denied, engineText);
    return DbError(metReplacement(code, filePath()) ? DbError::Kind::Replacing : DbError::kindOf(code), code, engineText, sql);
}

void SqliteConnection::fail(const QString& sql) const
{
    throw failure(errorText(m_db), sql);
}

sqlite3_stmt* SqliteConnection::prepare(const QString& sql)
{
    auto it = m_cache.find(sql);
    if (it != m_cache.end())
        return it.value();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        fail(sql);
    if (!stmt)
        throw DbError(QStringLiteral("空语句"));
    if (m_cache.size() >= kStatementCacheSize) {
        for (sqlite3_stmt* old : std::as_const(m_cache))
            sqlite3_finalize(old);
        m_cache.clear();
    }
    m_cache.insert(sql, stmt);
    return stmt;
}

void SqliteConnection::bind(sqlite3_stmt* stmt, const QVariantList& params)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != params.size())
        throw DbError(QStringLiteral("参数个数不符: 需要 %1, 给出 %2").arg(expected).arg(params.size()));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        const int index = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate:
                rc = sqlite3_bind_text(stmt, index, v.toDate().toString(Qt::ISODate).toUtf8().constData(),
                                       -1, SQLITE_TRANSIENT);
                break;
            case QMetaType::QDateTime:
                rc = sqlite3_bind_text(stmt, index,
                                       v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(),
                                       -1, SQLITE_TRANSIENT);
                break;
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(QString());
    }
}

void SqliteConnection::finishStatement(sqlite3_stmt* stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

void SqliteConnection::inTurnIfWriting(bool writes, const std::function<void()>& work)
{
    // BEGIN IMMEDIATE counts as a write, and runs in the turn its transaction took.
    if (!writes || transactionDepth() > 0 || m_turnAsked) {
        work();
        return;
    }
    takeTurn();
    try {
        work();
    } catch (...) {
        passTurn();
        throw;
    }
    passTurn();
}

int SqliteConnection::execute(const QString& sql, const QVariantList& params)
{
    sqlite3_stmt* stmt = prepare(sql);
    int changed = 0;
    inTurnIfWriting(!sqlite3_stmt_readonly(stmt), [&] {
        bind(stmt, params);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            sqlite3_reset(stmt);
            fail(sql);
        }
        finishStatement(stmt);
        changed = sqlite3_changes(m_db);
    });
    return changed;
}

void SqliteConnection::executeScript(const QString& sql)
{
    inTurnIfWriting(true, [&] {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message ? message : "");
            sqlite3_free(message);
            throw failure(text, QString());
        }
    });
}

Recordset SqliteConnection::query(const QString& sql, const QVariantList& params)
{
    sqlite3_stmt* stmt = prepare(sql);
    bind(stmt, params);
    return rowsOf(stmt, sql, std::numeric_limits<qint64>::max()).rows;
}

Connection::CappedRows SqliteConnection::rowsOf(sqlite3_stmt* stmt, const QString& sql, qint64 maxRows)
{
    // The first step prepares a kept statement again where the tables it reads were made anew
    // since (a view with other columns, say): its columns are known from then on.
    int rc = sqlite3_step(stmt);
    const int count = sqlite3_column_count(stmt);
    QStringList columns;
    columns.reserve(count);
    for (int i = 0; i < count; ++i)
        columns << QString::fromUtf8(sqlite3_column_name(stmt, i));
    QList<QVariantList> rows;
    qint64 all = 0;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt), ++all) {
        if (all >= maxRows)
            continue;
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row << columnValue(stmt, i);
        rows << std::move(row);
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(stmt);
        fail(sql);
    }
    finishStatement(stmt);
    return {Recordset(std::move(columns), std::move(rows)), all};
}

qint64 SqliteConnection::forEachRow(const QString& sql, const QVariantList& params,
                              const std::function<void(const RowView&)>& onRow)
{
    // A statement of its own, not the cached one: the callback may run the same text again.
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        fail(sql);
    if (!raw)
        throw DbError(QStringLiteral("空语句"));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    bind(raw, params);
    const int count = sqlite3_column_count(raw);
    QStringList columns;
    columns.reserve(count);
    for (int i = 0; i < count; ++i)
        columns << QString::fromUtf8(sqlite3_column_name(raw, i));
    const SqliteRowView row(raw, columns);
    qint64 rows = 0;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        onRow(row);
        ++rows;
    }
    if (rc != SQLITE_DONE)
        fail(sql);
    return rows;
}

void SqliteConnection::takeTurn()
{
    // A read-only connection never writes; its BEGIN IMMEDIATE is refused at once.
    if (sqlite3_db_readonly(m_db, "main") == 1)
        return;
    if (!m_turn)
        m_turn = FileWriterTurn::of(filePath());
    if (m_turn) {
        const FileWriterTurn::Wait wait = m_turn->take();
        if (wait.outcome == FileWriterTurn::Wait::Outcome::TooLong)
            throw heldTooLong(wait.holder);
        m_hasTurn = wait.outcome == FileWriterTurn::Wait::Outcome::Taken;
    }
    m_turnAsked = true;
}

void SqliteConnection::passTurn()
{
    m_turnAsked = false;
    if (std::exchange(m_hasTurn, false))
        m_turn->pass();
}

DbError SqliteConnection::heldTooLong(const QString& holder)
{
    const QString who = holder.isEmpty() ? QStringLiteral("另一个程序") : ClaimHolder::described(holder, QString(), [this](int operatorId) {
        try {
            return scalar(QStringLiteral("SELECT fusername FROM tblUser WHERE fuserid = ?"), {operatorId}).toString();
        } catch (const DbError&) {
            return QString();   // a set without its users yet
        }
    });
    const double seconds = double(FileWriterTurn::patience().count()) / 1000;
    return DbError(DbError::Kind::Busy,
                   QStringLiteral("账套正被%1写入，本程序已等候它 %2 秒仍未轮到，操作没有完成。请稍后再试；"
                                  "如果一直如此，请让对方完成正在进行的操作，或关闭该程序。")
                       .arg(who, QString::number(seconds)));
}

void SqliteConnection::beginOutermost(Writing)
{
    takeTurn();
    try {
        execute(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (...) {
        passTurn();
        throw;
    }
    try {
        for (const WriteKeys::Record& record : boundWriteKeyRecords())
            execute(record.sql, record.values);
    } catch (...) {
        rollbackOutermost();
        throw;
    }
}

void SqliteConnection::beginSnapshotOutermost()
{
    execute(QStringLiteral("BEGIN"));
    // The first read fixes what the transaction sees.
    scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

void SqliteConnection::commitOutermost()
{
    // A failed COMMIT keeps the turn until the transaction is rolled back.
    execute(QStringLiteral("COMMIT"));
    passTurn();
}

void SqliteConnection::rollbackOutermost()
{
    // A failed COMMIT or a statement error may already have ended the transaction.
    try {
        if (!sqlite3_get_autocommit(m_db))
            execute(QStringLiteral("ROLLBACK"));
    } catch (...) {
        passTurn();
        throw;
    }
    passTurn();
}

bool SqliteConnection::tableExists(const QString& name)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') "
                                 "AND name = ? COLLATE NOCASE"),
                  {name}).toInt() > 0;
}

bool SqliteConnection::indexExists(const QString& name)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"), {name})
               .toInt()
           > 0;
}

bool SqliteConnection::holdsTables()
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")).toInt() > 0;
}

QStringList SqliteConnection::tables()
{
    return texts(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY rowid"));
}

QString SqliteConnection::tableDefinition(const QString& table)
{
    return scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table})
        .toString();
}

QStringList SqliteConnection::columnsOf(const QString& table)
{
    return tableColumns(table, columnsKeptCurrent());
}

QList<QStringList> SqliteConnection::columnsOfEach(const QStringList& tables)
{
    const bool kept = columnsKeptCurrent();
    QList<QStringList> columns;
    for (const QString& table : tables)
        columns << tableColumns(table, kept);
    return columns;
}

bool SqliteConnection::columnsKeptCurrent()
{
    // Kept from one read to the next while no program has changed the set's tables (nor this
    // connection its own temporary ones); inside a transaction, which may change them and roll
    // back, read as they stand.
    if (sqlite3_get_autocommit(m_db) == 0)
        return false;
    // The temporary tables' version is read by a statement of its own each time: a kept one
    // reads a closed database, and crashes, once a change of temp_store has closed them.
    QVariantList versions = {scalar(QStringLiteral("PRAGMA main.schema_version")), QVariant()};
    forEachRow(QStringLiteral("PRAGMA temp.schema_version"), {},
               [&versions](const RowView& row) { versions[1] = row.value(0); });
    if (versions != m_columnsVersions) {
        m_columns.clear();
        m_columnsVersions = versions;
    }
    return true;
}

QStringList SqliteConnection::tableColumns(const QString& table, bool kept)
{
    if (kept) {
        if (const auto it = m_columns.constFind(table); it != m_columns.cend())
            return *it;
    }
    const Statement read = columnsRead(table);
    QStringList columns = texts(read.sql, read.params);
    if (kept)
        m_columns.insert(table, columns);
    return columns;
}

Connection::Statement SqliteConnection::columnsRead(const QString& table) const
{
    return {QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}};
}

qint64 SqliteConnection::tuning(const QString& name)
{
    return scalar(QStringLiteral("PRAGMA %1").arg(name)).toLongLong();
}

void SqliteConnection::setTuning(const QString& name, qint64 value)
{
    query(QStringLiteral("PRAGMA %1=%2").arg(name).arg(value));
}

int SqliteConnection::onWorkStep(void* self)
{
    static_cast<SqliteConnection*>(self)->m_onWork();
    return 0;
}

void SqliteConnection::setWorkTicker(std::function<void()> onWork)
{
    m_onWork = std::move(onWork);
    if (m_onWork)
        sqlite3_progress_handler(m_db, 200000, &SqliteConnection::onWorkStep, this);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

namespace {

using StatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// The next statement from `from`, passing over empty ones (blanks, comments, lone ";");
// none at the end of the text. `from` moves past it; nullptr with `from` unmoved on a fault.
StatementPtr nextStatement(sqlite3* db, const char*& from, const char* end, bool* fault)
{
    while (from < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, from, int(end - from), &raw, &tail) != SQLITE_OK) {
            *fault = true;
            break;
        }
        const bool advanced = tail > from;
        from = tail;
        if (raw)
            return StatementPtr(raw, sqlite3_finalize);
        if (!advanced)
            break;
    }
    return StatementPtr(nullptr, sqlite3_finalize);
}

} // namespace

Connection::QueryShape SqliteConnection::shapeOf(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    const char* from = text.constData();
    const char* end = from + text.size();
    bool fault = false;
    const StatementPtr first = nextStatement(m_db, from, end, &fault);
    if (fault)
        fail(sql);
    QueryShape shape;
    // ATTACH, DETACH, BEGIN and setting pragmas count as read-only but return no rows.
    if (!first || !sqlite3_stmt_readonly(first.get()) || sqlite3_column_count(first.get()) == 0) {
        shape.fault = QueryShape::Fault::NotAQuery;
        return shape;
    }
    if (nextStatement(m_db, from, end, &fault) || fault) {
        shape.fault = QueryShape::Fault::Several;
        return shape;
    }
    for (int i = 0; i < sqlite3_column_count(first.get()); ++i)
        shape.columns << QString::fromUtf8(sqlite3_column_name(first.get(), i));
    return shape;
}

Connection::CappedRows SqliteConnection::queryReadOnly(const QString& sql, qint64 maxRows)
{
    // Writes stay refused on the connection while the operator's statement runs on it.
    execute(QStringLiteral("PRAGMA query_only = 1"));
    try {
        CappedRows rows = rowsOf(prepare(sql), sql, maxRows);
        execute(QStringLiteral("PRAGMA query_only = 0"));
        return rows;
    } catch (...) {
        try {
            execute(QStringLiteral("PRAGMA query_only = 0"));
        } catch (const DbError&) {
            // The caller closes the connection after the run; nothing writes on it before.
        }
        throw;
    }
}

std::function<void()> SqliteConnection::canceller()
{
    sqlite3* db = m_db;
    return [db] { sqlite3_interrupt(db); };
}

} // namespace db
