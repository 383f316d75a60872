#pragma once

#include "platform/db/FileIdentity.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowView.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class DbError;

// One SQLite connection to one account-set file. Statements take their values as bound
// parameters ("?" placeholders); SQL text is only ever built from names the program owns.
// Every failure throws DbError.
class Connection {
public:
    // ReadOnly reads an existing file without changing it in any way (a backup on read-only
    // media, say); the others keep the file in WAL mode so that two programs can share it.
    enum class OpenMode { ExistingFile, CreateIfMissing, ReadOnly };

    // Opens the file at `filePath`, passed to SQLite as a plain file name (never parsed from a
    // connection string). Returns nullptr and sets `error` (in Chinese: what happened and what
    // to do) when the file is missing, unreadable, empty, not an SQLite database, held by
    // another program, or lacks `requiredTable`; a refused file is left unchanged.
    static std::shared_ptr<Connection> open(const QString& filePath, QString* error = nullptr,
                                            OpenMode mode = OpenMode::ExistingFile,
                                            const QString& requiredTable = QString());
    // Whether a writer's journal (rollback or WAL) with anything in it lies beside the file:
    // what it holds must be played back before the file reads as it was last left, and only a
    // writer can do that.
    static bool journalBeside(const QString& filePath);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString filePath() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    // Runs one statement; returns the number of rows it changed.
    int execute(const QString& sql, const QVariantList& params = {});
    // Runs a script of several statements without parameters (schema and start data).
    void executeScript(const QString& sql);
    Recordset query(const QString& sql, const QVariantList& params = {});
    // Hands each row to `onRow` as it is read, holding no more than the current row, so a
    // large report costs the memory of what the caller keeps. The callback may run other
    // statements on this connection. Returns the number of rows read.
    qint64 forEachRow(const QString& sql, const QVariantList& params,
                      const std::function<void(const RowView&)>& onRow);
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // Transactions nest: the outermost begin takes the write lock at once (BEGIN IMMEDIATE),
    // inner ones are savepoints, so an inner rollback undoes only its own part.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_txDepth; }

    bool tableExists(const QString& name);
    QStringList columnsOf(const QString& table);
    bool columnExists(const QString& table, const QString& column);
    // Quotes a name that has been checked against the schema.
    static QString quoteName(const QString& name);

private:
    Connection(sqlite3* db, QString path);
    // Opens `name` (a file name, or a URI this class built) with `flags` and reads its schema.
    static std::shared_ptr<Connection> connect(const QString& filePath, const QByteArray& name, int flags,
                                               const QString& requiredTable, QString* error);
    sqlite3_stmt* prepare(const QString& sql);
    void bind(sqlite3_stmt* stmt, const QVariantList& params);
    void finishStatement(sqlite3_stmt* stmt);
    // The engine's last failure, with `engineText` as its words.
    DbError failure(const QString& engineText, const QString& sql) const;
    [[noreturn]] void fail(const QString& sql) const;

    sqlite3* m_db = nullptr;
    QString m_path;
    FileIdentity m_identity;   // the file opened under m_path
    QHash<QString, sqlite3_stmt*> m_cache;
    int m_txDepth = 0;
};

using ConnectionPtr = std::shared_ptr<Connection>;

// Begins a transaction (or a savepoint inside one) and rolls it back on destruction unless
// commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& connection) : m_connection(connection) { m_connection.begin(); }
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& m_connection;
    bool m_done = false;
};

} // namespace db
