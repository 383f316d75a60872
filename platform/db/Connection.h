#pragma once

#include "platform/db/Recordset.h"
#include "platform/db/RowView.h"
#include "platform/db/SavedBill.h"
#include "platform/db/WriteKeys.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace db {

class DbError;

// One connection to one account set, whichever engine keeps it: an SQLite file, or a database
// on a PostgreSQL server (the set's name is then a "postgresql://" URI). Statements take their
// values as bound parameters ("?" placeholders); SQL text is only ever built from names the
// program owns. SQL is written in one dialect; the server's connection rewrites what it must.
// Every failure throws DbError.
class Connection {
public:
    // ReadOnly reads an existing set without changing it in any way (a backup on read-only
    // media, say); the others keep a file in WAL mode so that two programs can share it.
    enum class OpenMode { ExistingFile, CreateIfMissing, ReadOnly };

    // Opens the set named `setName`: a file path, passed to SQLite as a plain file name (never
    // parsed from a connection string), or a server URI. Returns nullptr and sets `error` (in
    // Chinese: what happened and what to do) when the set is missing, unreadable, empty, not a
    // database, held by another program, or lacks `requiredTable`; a refused set is left
    // unchanged. CreateIfMissing on a server opens an existing, empty database.
    static std::shared_ptr<Connection> open(const QString& setName, QString* error = nullptr,
                                            OpenMode mode = OpenMode::ExistingFile,
                                            const QString& requiredTable = QString());
    // Whether a writer's journal (rollback or WAL) with anything in it lies beside the file:
    // what it holds must be played back before the file reads as it was last left, and only a
    // writer can do that.
    static bool journalBeside(const QString& filePath);
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The set's name as it was opened: a file path or a server URI.
    QString filePath() const { return m_name; }
    virtual bool isServer() const = 0;
    // About how many rows one savepoint of a long run of writes should change at most. A file
    // keeps aside every page a savepoint first changes, so it does best with few large ones; a
    // server keeps nothing aside, and runs statements of some ten thousand rows fastest.
    virtual qsizetype rowsPerSavepoint() const = 0;
    // How many months of bills one read of a long range of dates should cover at most. A file
    // finds a month's bills by their dates, so a read of a month keeps little in memory at once;
    // a server scans every line of the set for each read whatever its dates, and shares the scan
    // out among its workers, so it does best with a year.
    virtual int monthsPerDatedRead() const = 0;

    // Runs one statement; returns the number of rows it changed.
    virtual int execute(const QString& sql, const QVariantList& params = {}) = 0;
    // One statement of executeAll with its values.
    struct Statement {
        QString sql;
        QVariantList params;
    };
    // Runs the statements in order in one transaction (the caller's, or one of its own); a
    // server gets them all at once instead of one after another.
    void executeAll(const QList<Statement>& statements);
    // Runs a script of several statements without parameters (schema and start data).
    virtual void executeScript(const QString& sql) = 0;
    virtual Recordset query(const QString& sql, const QVariantList& params = {}) = 0;
    // Runs the statements in order and returns each one's rows (none for a write); a server gets
    // them all at once.
    virtual QList<Recordset> queryAll(const QList<Statement>& statements);
    // Hands each row to `onRow` as it is read, holding no more than a few rows, so a large
    // report costs the memory of what the caller keeps. The callback may run other statements
    // on this connection. Returns the number of rows read.
    virtual qint64 forEachRow(const QString& sql, const QVariantList& params,
                              const std::function<void(const RowView&)>& onRow) = 0;
    // The same for rows the caller keeps anyway, read at once: a server may then share the
    // query out among its workers, which it never does for rows read a few at a time.
    virtual qint64 forEachRowAtOnce(const QString& sql, const QVariantList& params,
                                    const std::function<void(const RowView&)>& onRow)
    {
        return forEachRow(sql, params, onRow);
    }
    // A column of the rows a statement takes as a table: its name, and "INTEGER" or "REAL".
    struct RowColumn {
        QString name;
        QString type;
    };
    // Runs `sql` over many rows of numbers: `sql` reads them as the table named by %1, whose
    // columns are `columns`, and each row holds their values in that order. The rows go in as few
    // statements as the engine lets them.
    virtual void executeOverRows(const QString& sql, const QList<RowColumn>& columns, const QList<QVariantList>& rows);
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // The first column of every row, as text.
    QStringList texts(const QString& sql, const QVariantList& params = {});

    // How the outermost write transaction shares the set. Alone: this program is the set's one
    // writer at once. Alongside: for work that only adds rows of its own (a new bill), which a
    // server lets several programs write side by side, all holding off every writer that works
    // alone, until each takes its turn (turnTaking). Aside: for the operator's own settings kept
    // in the set (a list's column widths), which no other work reads: a server takes no writer
    // turn for it, so it holds up no other program's work. A file has one writer at a time
    // either way.
    enum class Writing { Alone, Alongside, Aside };
    // Transactions nest: the outermost begin opens the write transaction, inner ones are
    // savepoints, so an inner rollback undoes only its own part.
    void begin(Writing writing = Writing::Alone);
    // The statement after which, to its end, a transaction begun alongside is the only such one
    // that goes on, so that it may read and move counters the others move as well; sent in its
    // place among others. In any other transaction it does nothing.
    virtual Statement turnTaking() const { return {QStringLiteral("SELECT 0"), {}}; }
    // A number no other program's connection to the set holds at the same time, from 0 up to
    // 2^31 - 2: a file lets one writer in at a time.
    virtual qint64 sessionNumber() const { return 0; }
    // Whether the set lets in one writer at a time, so that a write transaction has it to itself
    // from its beginning (a file): the order of its statements holds up no other program.
    virtual bool oneWriterAtATime() const { return false; }
    void commit();
    // Runs the statements as queryAll does, then commits, and returns each one's rows; a server
    // gets both in one exchange.
    QList<Recordset> commitAfter(const QList<Statement>& statements);
    void rollback();
    int transactionDepth() const { return m_txDepth; }
    // The key the write transaction begun last stored with its rows (WriteKeys); empty where
    // the set has no place for keys yet.
    QString writeKey() const { return m_writeKeys.current(); }
    // Whether the write transaction that stored `key` is in the set. A server first waits for
    // such a transaction still ending (its answer may have been lost while it committed).
    // Throws DbError when the set cannot be reached.
    virtual bool holdsWrite(const QString& key) { return WriteKeys::stored(*this, key); }
    // The read of the bill the write that stored `key` saved (WriteKeys::keptRow), as this
    // connection's role may read it.
    Statement keptBillRead(const QString& key) { return {WriteKeys::keptRow(QStringLiteral("?"), writeKeysThroughFunction()), {key}}; }
    // What the last commit left to tell, once: the server kept the work but did not confirm
    // within the commit's limit that it is kept safe. Empty otherwise.
    QString takeCommitCaution() { return std::exchange(m_commitCaution, QString()); }
    // The set has just gained its place for keys.
    void lookForWriteKeys() { m_writeKeys.lookAgain(); }
    // Where the key of the write transaction under way goes through the set's function and has
    // not gone yet: the call that keeps it, for the transaction's first call of the functions to
    // carry after the operator's proof (OperatorProof).
    std::optional<Statement> takeWriteKeyCall();
    // A bill save, the write transaction begun last, was reported saved to the clerk: a server's
    // set remembers it on this computer with where the server's commit stood, and keeps its key,
    // so that a server which takes over the set may be asked for it (LostSaves).
    virtual void rememberSaved(const SavedBill&) {}
    // Begins a read-only transaction that sees the whole set as of one moment while others go
    // on writing; rollback() ends it. Only outside any transaction.
    void beginSnapshot();

    virtual bool tableExists(const QString& name) = 0;
    virtual bool indexExists(const QString& name) = 0;
    virtual QStringList columnsOf(const QString& table) = 0;
    // The read whose first column is columnsOf(table), to send among others (queryAll).
    virtual Statement columnsRead(const QString& table) const = 0;
    // The columns of each of `tables`, in their order; a server reads them in one exchange.
    virtual QList<QStringList> columnsOfEach(const QStringList& tables);
    // Whether the set holds any table of its own yet.
    virtual bool holdsTables() = 0;
    // The set's own tables (no views), oldest first.
    virtual QStringList tables() = 0;
    // The CREATE TABLE statement, in the program's SQL, that makes `table` as it stands now.
    virtual QString tableDefinition(const QString& table) = 0;
    // After rows came into `table` with their own numbers, its self-numbering column goes on
    // after the highest of them (a file does so by itself).
    virtual void continueNumbering(const QString& table) = 0;
    bool columnExists(const QString& table, const QString& column);
    // Quotes a name that has been checked against the schema.
    static QString quoteName(const QString& name);

    // A tuning setting of the engine, named by the program (never by an operator); an engine
    // without it reads 0 and ignores the change. It changes speed and memory, never results.
    virtual qint64 tuning(const QString& name) = 0;
    virtual void setTuning(const QString& name, qint64 value) = 0;
    // Calls `onWork` now and then while a long statement runs, where the engine can say so.
    virtual void setWorkTicker(std::function<void()> onWork) = 0;
    // A server may close the connection (restarted, or the network cut). Outside a transaction
    // the next statement then opens it again by itself, and runs `onRenewed` first: what the old
    // session held (its settings, its locks) went with it. A transaction the loss cut short was
    // rolled back by the server and its failure told. A file's connection is never renewed.
    virtual void setOnRenewed(std::function<void()> onRenewed) = 0;
    // The same renewal now, without a statement: a connection that only holds locks notices.
    virtual void renewIfLost() = 0;
    // Whether the server has closed the connection outside a transaction, so that the next
    // statement would open it again; for a file, whether the set's name leads to another file.
    virtual bool closed() { return false; }
    // Whether the work under way is long work (LongWork), whose statements a server lets run
    // longer than a save's or a report's.
    virtual void setLongWork(bool) {}
    // Whether the reads under way are ones a clerk's window waits on (ShortWait).
    virtual void setShortWait(bool) {}

    // An operator's query, checked before it runs: one statement that returns rows and, on a
    // server, calls no function that does more than read (ServerCalls).
    struct QueryShape {
        enum class Fault { None, NotAQuery, Several, CallsBeyondReading } fault = Fault::None;
        QStringList columns;
        QStringList calls;   // CallsBeyondReading: the functions' names
    };
    virtual QueryShape shapeOf(const QString& sql) = 0;
    // Runs an operator's query so that it cannot change the set, however it is written; on a
    // server it is refused when it calls a function that does more than read, and stopped
    // after ten minutes. Keeps at most `maxRows` of its rows, and counts the others without
    // reading them into memory.
    struct CappedRows {
        Recordset rows;
        qint64 all = 0;   // the rows the query has, kept or not
    };
    virtual CappedRows queryReadOnly(const QString& sql, qint64 maxRows) = 0;
    // A function any thread may call, while the connection lasts, to stop the statement it
    // runs at that moment, which then fails; called while none runs it stops nothing.
    virtual std::function<void()> canceller() = 0;

protected:
    explicit Connection(QString name) : m_name(std::move(name)) {}

    // Runs the statements of executeAll inside its transaction; stops at the first failure.
    virtual void executeInOrder(const QList<Statement>& statements);
    virtual void beginOutermost(Writing writing) = 0;
    virtual void beginSnapshotOutermost() = 0;
    virtual void commitOutermost() = 0;
    virtual QList<Recordset> commitOutermostAfter(const QList<Statement>& statements);
    // Rolls back the outermost transaction, unless a failure has already ended it.
    virtual void rollbackOutermost() = 0;
    // The statements that store the key of the write transaction now beginning; the engine
    // sends them with its opening.
    QStringList writeKeyRecords() const { return m_writeKeys.records(); }
    QList<WriteKeys::Record> boundWriteKeyRecords() const { return m_writeKeys.boundRecords(); }
    void keepWriteKey(const QString& key) { m_writeKeys.keep(key); }
    bool writeKeysThroughFunction() { return m_writeKeys.throughFunction(*this); }
    void setCommitCaution(const QString& text) { m_commitCaution = text; }

private:
    QString m_name;
    WriteKeys m_writeKeys;
    QString m_commitCaution;
    int m_txDepth = 0;
};

using ConnectionPtr = std::shared_ptr<Connection>;

// Reads the set as of one moment (Connection::beginSnapshot) until destroyed.
class Snapshot {
public:
    explicit Snapshot(Connection& connection) : m_connection(connection) { m_connection.beginSnapshot(); }
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    Connection& m_connection;
};

// Sets one of the connection's ways of working (`Set`) for as long as it lasts; they count, so
// scopes nest.
template <void (Connection::*Set)(bool)>
class WorkScope {
public:
    explicit WorkScope(Connection& connection) : m_connection(connection) { (m_connection.*Set)(true); }
    ~WorkScope() { (m_connection.*Set)(false); }
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

private:
    Connection& m_connection;
};

// Costing, closing, and copying, restoring or compacting a whole set: while it lasts, each
// statement of the connection may run long.
using LongWork = WorkScope<&Connection::setLongWork>;

// Reads a clerk's window waits on that a server answers in a moment (the next bill number, the
// layout's columns): while it lasts, a server that stays silent is given up on within seconds,
// not after a report's ten minutes. Writes keep their own limits.
using ShortWait = WorkScope<&Connection::setShortWait>;

// Begins a transaction (or a savepoint inside one) and rolls it back on destruction unless
// commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& connection, Connection::Writing writing = Connection::Writing::Alone)
        : m_connection(connection)
    {
        m_connection.begin(writing);
    }
    ~Transaction();
    void commit();
    QList<Recordset> commitAfter(const QList<Connection::Statement>& statements);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& m_connection;
    bool m_done = false;
};

} // namespace db
