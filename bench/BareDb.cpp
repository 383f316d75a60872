/*
 * Runs SQL straight through SQLite or libpq behind one small interface. The constructor opens one
 * of the two engines, and from then on `m_pg` being set decides which branch each call takes. A
 * statement is looked up by its text, prepared on first use and kept for the life of the handle;
 * its rows reach the caller through a callback. A `BareRow` only points into the engine's current
 * result, so whatever a callback wants to keep it must copy.
 */
#include "BareDb.h"

#include "platform/db/SetName.h"

#include <QFile>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

// The program's own connections read reports through a large page cache and a memory map, and
// copy each commit from the log into the file at once; the reference works under the same.
constexpr int kPageCacheKiB = 32 * 1024;
// The suffix makes the product 64 bits wide; it comes to 268435456 bytes.
constexpr long long kMmapBytes = 256LL * 1024 * 1024;

// "?" placeholders numbered as the server takes them.
QByteArray numbered(const char* sql)
{
    // "a = ? AND b = ?" becomes "a = $1 AND b = $2". The scan knows nothing of quoting, so a
    // question mark inside a literal or comment would be numbered too.
    QByteArray text;
    int n = 0;
    for (const char* c = sql; *c; ++c) {
        if (*c == '?')
            text += '$' + QByteArray::number(++n);
        else
            text += *c;
    }
    return text;
}

// Parameters in the form libpq takes: an array of C strings. `values` points into `texts`, so the
// object must outlive the call that sends it.
struct PgParams {
    std::vector<QByteArray> texts;
    std::vector<const char*> values;

    explicit PgParams(const QVariantList& params)
    {
        // 17 significant digits bring a double back to exactly the same value. A null variant
        // turns into an empty string here, not an SQL NULL.
        for (const QVariant& param : params)
            texts.push_back(param.typeId() == QMetaType::Double ? QByteArray::number(param.toDouble(), 'g', 17)
                                                                : param.toString().toUtf8());
        for (const QByteArray& text : texts)
            values.push_back(text.constData());
    }
};

} // namespace

int BareRow::columns() const
{
    return m_statement ? sqlite3_column_count(m_statement) : PQnfields(m_result);
}

std::string_view BareRow::text(int column) const
{
    if (m_statement) {
        // The text is asked for before its length, because `sqlite3_column_text` may convert the
        // value and the byte count must be that of the converted text. NULL gives an empty view.
        // The view holds only until the next step or reset.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(m_statement, column))) : std::string_view();
    }
    return std::string_view(PQgetvalue(m_result, m_row, column), std::size_t(PQgetlength(m_result, m_row, column)));
}

double BareRow::number(int column) const
{
    if (m_statement)
        return sqlite3_column_double(m_statement, column);
    // The server sends its values as text here, so the number is parsed; NULL arrives as an empty
    // string and gives 0, as SQLite does.
    return std::strtod(PQgetvalue(m_result, m_row, column), nullptr);
}

BareDb::BareDb(const QString& setName)
{
    if (db::SetName::isServer(setName)) {
        // The program's own session settings that bear on speed, sent as it sends them: with the
        // connection's start, at no exchange of their own.
        const QByteArray uri = setName.toUtf8();
        const char* const keywords[] = {"dbname", "options", nullptr};
        const char* const values[] = {uri.constData(), "-c datestyle=ISO -c extra_float_digits=3 -c jit=off", nullptr};
        // The last argument lets libpq expand `dbname`, which is how a whole URI can be passed
        // under that keyword.
        m_pg = PQconnectdbParams(keywords, values, 1);
        if (PQstatus(m_pg) != CONNECTION_OK) {
            // The message belongs to the connection and is copied before `PQfinish` frees it. The
            // constructor closes the connection itself, since no destructor runs after it throws.
            const std::string error = PQerrorMessage(m_pg);
            PQfinish(m_pg);
            m_pg = nullptr;
            throw std::runtime_error(error);
        }
        return;
    }
    // Without the create flag a missing file is an error, not a new empty database. SQLite usually
    // hands out a handle even when opening fails, hence the close below.
    if (sqlite3_open_v2(QFile::encodeName(setName).constData(), &m_sqlite, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string error = sqlite3_errmsg(m_sqlite);
        sqlite3_close(m_sqlite);
        throw std::runtime_error(error);
    }
    sqlite3_busy_timeout(m_sqlite, 10000);
    // A threshold of one page makes every commit that writes to the log attempt a checkpoint.
    sqlite3_wal_autocheckpoint(m_sqlite, 1);
    // A negative `cache_size` is counted in KiB, not pages: -32768 here.
    exec(QByteArray("PRAGMA journal_mode = WAL; PRAGMA cache_size = -" + QByteArray::number(kPageCacheKiB)
                    + "; PRAGMA mmap_size = " + QByteArray::number(kMmapBytes))
             .constData());
}

BareDb::~BareDb()
{
    // Statements go first, because `sqlite3_close` refuses to close a connection that still has
    // some. A null entry left by a failed prepare does no harm.
    for (sqlite3_stmt* statement : std::as_const(m_sqliteStatements))
        sqlite3_finalize(statement);
    sqlite3_close(m_sqlite);
    if (m_pg)
        PQfinish(m_pg);
}

void BareDb::begin()
{
    exec(isServer() ? "BEGIN" : "BEGIN IMMEDIATE");
}

void BareDb::commit()
{
    exec("COMMIT");
}

void BareDb::exec(const char* sql)
{
    if (m_pg) {
        PGresult* result = PQexec(m_pg, sql);
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        // Both outcomes count as success, so a statement that returns rows may be run here too;
        // its rows are dropped.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(PQerrorMessage(m_pg));
        return;
    }
    char* message = nullptr;
    if (sqlite3_exec(m_sqlite, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string error = message ? message : sqlite3_errmsg(m_sqlite);
        sqlite3_free(message);
        throw std::runtime_error(error);
    }
}

sqlite3_stmt* BareDb::sqliteStatement(const char* sql)
{
    // A reference into the hash, so preparing fills the entry in place. After a failure it stays
    // null and the next call tries again.
    sqlite3_stmt*& statement = m_sqliteStatements[QByteArray(sql)];
    if (!statement && sqlite3_prepare_v2(m_sqlite, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_sqlite));
    return statement;
}

QByteArray BareDb::pgStatement(const char* sql)
{
    QByteArray& name = m_pgStatements[QByteArray(sql)];
    if (name.isEmpty()) {
        // The lookup above has already inserted the entry, so the first statement is named "b1".
        // The name is stored only after the server accepts the statement; an empty one means not
        // prepared yet.
        const QByteArray given = "b" + QByteArray::number(m_pgStatements.size());
        PGresult* result = PQprepare(m_pg, given.constData(), numbered(sql).constData(), 0, nullptr);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok)
            throw std::runtime_error(PQerrorMessage(m_pg));
        name = given;
    }
    return name;
}

int BareDb::rows(const char* sql, const QVariantList& params, const std::function<void(const BareRow&)>& onRow)
{
    if (m_pg) {
        const PgParams bound(params);
        PGresult* result = PQexecPrepared(m_pg, pgStatement(sql).constData(), int(bound.values.size()),
                                          bound.values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            PQclear(result);
            throw std::runtime_error(PQerrorMessage(m_pg));
        }
        // The whole result is in memory before the first callback, whereas SQLite below produces
        // each row as it is asked for.
        const int count = PQntuples(result);
        for (int r = 0; r < count; ++r)
            onRow(BareRow(result, r));
        PQclear(result);
        return count;
    }
    // The kept statement is shared by all calls with this text, so `onRow` must not run the same
    // SQL on this handle.
    sqlite3_stmt* statement = sqliteStatement(sql);
    int i = 0;
    for (const QVariant& param : params) {
        // SQLite counts parameters from 1. Bindings survive a reset, so a call that passes fewer
        // values would run with the earlier ones.
        ++i;
        if (param.typeId() == QMetaType::Double)
            sqlite3_bind_double(statement, i, param.toDouble());
        else if (param.typeId() == QMetaType::Int || param.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(statement, i, param.toLongLong());
        else
            sqlite3_bind_text(statement, i, param.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    int count = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        ++count;
        onRow(BareRow(statement));
    }
    // Reset comes before the check, so that the statement is ready for reuse and releases its
    // locks after a failure too. It reports the step's error again, so the message below is still
    // the right one.
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(m_sqlite));
    return count;
}

void BareDb::run(const char* sql, const QVariantList& params)
{
    rows(sql, params, [](const BareRow&) {});
}

QByteArray BareDb::value(const char* sql, const QVariantList& params)
{
    QByteArray first;
    // All rows are walked, and the first non-empty text in column 0 is kept, as a copy because the
    // view ends with the callback.
    rows(sql, params, [&first](const BareRow& row) {
        if (first.isEmpty())
            first = QByteArray(row.text(0).data(), qsizetype(row.text(0).size()));
    });
    return first;
}

void BareDb::together(const QList<BareStatement>& statements, const std::function<void(int, const BareRow&)>& onRow)
{
    if (m_pg) {
        pgTogether(statements, onRow);
        return;
    }
    // SQLite has no round trip to save, so the statements simply run in turn, and an exception
    // stops the rest.
    for (int i = 0; i < statements.size(); ++i)
        rows(statements[i].sql, statements[i].params, [&](const BareRow& row) {
            if (onRow)
                onRow(i, row);
        });
}

void BareDb::pgTogether(const QList<BareStatement>& statements, const std::function<void(int, const BareRow&)>& onRow)
{
    // Statements with values are prepared once, before the pipeline, which takes no preparing;
    // the others (BEGIN, COMMIT) go as they are.
    QList<QByteArray> names;
    // An empty name marks a statement without values, and the sending loop chooses its call by
    // that.
    for (const BareStatement& s : statements)
        names << (s.params.isEmpty() ? QByteArray() : pgStatement(s.sql));
    if (PQenterPipelineMode(m_pg) != 1)
        throw std::runtime_error(PQerrorMessage(m_pg));
    for (int i = 0; i < statements.size(); ++i) {
        const PgParams bound(statements[i].params);
        const int sent = names[i].isEmpty()
            ? PQsendQueryParams(m_pg, statements[i].sql, 0, nullptr, nullptr, nullptr, nullptr, 0)
            : PQsendQueryPrepared(m_pg, names[i].constData(), int(bound.values.size()), bound.values.data(), nullptr,
                                  nullptr, 0);
        if (sent != 1)
            throw std::runtime_error(PQerrorMessage(m_pg));
    }
    // Marks the end of the batch and flushes it. After an error the server skips the remaining
    // statements up to this point.
    PQpipelineSync(m_pg);
    std::string failure;
    // Answers come in sending order. Each statement gives one result and then a null, and both
    // must be read before the next one's answer can be. Reading goes on after a failure, because
    // pipeline mode can be left only once everything is drained.
    for (int i = 0; i < statements.size(); ++i) {
        PGresult* result = PQgetResult(m_pg);
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK && onRow)
            for (int r = 0, n = PQntuples(result); r < n; ++r)
                onRow(i, BareRow(result, r));
        else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && failure.empty())
            failure = status == PGRES_PIPELINE_ABORTED ? "aborted" : PQresultErrorMessage(result);
        PQclear(result);
        PQclear(PQgetResult(m_pg));   // the end of this statement's results
    }
    PQclear(PQgetResult(m_pg));   // the sync
    PQexitPipelineMode(m_pg);
    if (!failure.empty())
        throw std::runtime_error(failure);
}

int bareQuery(const QString& setName, const char* sql)
{
    BareDb handle(setName);
    std::size_t bytes = 0;
    const int rows = handle.rows(sql, {}, [&bytes](const BareRow& row) {
        // One is added per value, so empty values count too: two rows of three empty columns give
        // 6. A total of 0 therefore means that no value was read.
        for (int c = 0, n = row.columns(); c < n; ++c)
            bytes += row.text(c).size() + 1;
    });
    if (bytes == 0)
        throw std::runtime_error("the bare query read nothing");
    return rows;
}
