#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <string_view>

struct pg_conn;
struct pg_result;
struct sqlite3;
struct sqlite3_stmt;

// One row of a bare statement's result, every value as the engine gives its text.
class BareRow {
public:
    BareRow(sqlite3_stmt* statement) : m_statement(statement) {}
    BareRow(const pg_result* result, int row) : m_result(result), m_row(row) {}
    int columns() const;
    std::string_view text(int column) const;
    double number(int column) const;

private:
    sqlite3_stmt* m_statement = nullptr;
    const pg_result* m_result = nullptr;
    int m_row = 0;
};

// One statement of a piece of work, with "?" placeholders and their values.
struct BareStatement {
    const char* sql;
    QVariantList params;
};

// A benchmark reference's handle on an account set: the engine's own API with nothing of ours
// between, SQLite's for a file and libpq's for a server set, tuned as the program tunes its
// connections. Statements are written once for both engines with "?" placeholders, prepared
// once and kept. Every failure throws std::runtime_error.
class BareDb {
public:
    explicit BareDb(const QString& setName);
    ~BareDb();
    BareDb(const BareDb&) = delete;
    BareDb& operator=(const BareDb&) = delete;

    bool isServer() const { return m_pg != nullptr; }
    // Begins a write transaction the way the engine lets one writer in at a time: a file's
    // writer takes the write lock at once, a server's rows lock as they are written.
    void begin();
    void commit();
    // Runs statements without parameters or results.
    void exec(const char* sql);
    // Runs `sql` with `params` (integers, doubles, anything else as text) and hands each row
    // to `onRow`; returns the row count.
    int rows(const char* sql, const QVariantList& params, const std::function<void(const BareRow&)>& onRow);
    void run(const char* sql, const QVariantList& params = {});
    // The first column of the first row; empty when there is none.
    QByteArray value(const char* sql, const QVariantList& params = {});
    // Runs `statements` in order as one piece of work: a server gets them all before it answers
    // any (libpq's pipeline mode), so they cost one round trip. `onRow` sees each row with the
    // index of its statement. Throws the first failure once every answer is in.
    void together(const QList<BareStatement>& statements,
                  const std::function<void(int, const BareRow&)>& onRow = {});

private:
    sqlite3_stmt* sqliteStatement(const char* sql);
    QByteArray pgStatement(const char* sql);
    void pgTogether(const QList<BareStatement>& statements, const std::function<void(int, const BareRow&)>& onRow);

    sqlite3* m_sqlite = nullptr;
    pg_conn* m_pg = nullptr;
    QHash<QByteArray, sqlite3_stmt*> m_sqliteStatements;
    QHash<QByteArray, QByteArray> m_pgStatements;
};

// Runs `sql` on the set with a bare handle, summing the bytes of every value read as text;
// returns the row count. Throws std::runtime_error when the statement fails or reads nothing.
int bareQuery(const QString& setName, const char* sql);
