#pragma once

#include "platform/db/Connection.h"
#include "platform/db/file/FileIdentity.h"
#include "platform/db/file/FileWriterTurn.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// A connection to an account-set file, over SQLite's C API.
class SqliteConnection final : public Connection {
public:
    static std::shared_ptr<Connection> open(const QString& filePath, QString* error, OpenMode mode,
                                            const QString& requiredTable);
    ~SqliteConnection() override;

    bool isServer() const override { return false; }
    bool oneWriterAtATime() const override { return true; }
    qsizetype rowsPerSavepoint() const override { return 250000; }
    int monthsPerDatedRead() const override { return 1; }
    sqlite3* handle() const { return m_db; }
    int execute(const QString& sql, const QVariantList& params = {}) override;
    void executeScript(const QString& sql) override;
    Recordset query(const QString& sql, const QVariantList& params = {}) override;
    qint64 forEachRow(const QString& sql, const QVariantList& params,
                      const std::function<void(const RowView&)>& onRow) override;
    bool tableExists(const QString& name) override;
    bool indexExists(const QString& name) override;
    QStringList columnsOf(const QString& table) override;
    QList<QStringList> columnsOfEach(const QStringList& tables) override;
    Statement columnsRead(const QString& table) const override;
    bool holdsTables() override;
    QStringList tables() override;
    QString tableDefinition(const QString& table) override;
    void continueNumbering(const QString&) override {}
    qint64 tuning(const QString& name) override;
    void setTuning(const QString& name, qint64 value) override;
    void setWorkTicker(std::function<void()> onWork) override;
    void setOnRenewed(std::function<void()>) override {}
    void renewIfLost() override {}
    // Once the set's name leads to another file (moved away, restored or compacted), the
    // connection is of no more use to the set: the next piece of work opens the file now there.
    bool closed() override;
    QueryShape shapeOf(const QString& sql) override;
    CappedRows queryReadOnly(const QString& sql, qint64 maxRows) override;
    std::function<void()> canceller() override;

protected:
    void beginOutermost(Writing writing) override;
    void beginSnapshotOutermost() override;
    void commitOutermost() override;
    void rollbackOutermost() override;

private:
    // The rows of the stepped statement `stmt`, at most `maxRows` of them kept; counts them all.
    CappedRows rowsOf(sqlite3_stmt* stmt, const QString& sql, qint64 maxRows);
    SqliteConnection(sqlite3* db, QString path);
    // Opens `name` (a file name, or a URI this class built) with `flags` and reads its schema.
    static std::shared_ptr<SqliteConnection> connect(const QString& filePath, const QByteArray& name, int flags,
                                                     const QString& requiredTable, QString* error);
    static int onWorkStep(void* self);
    // After each commit, before it is reported done: copies the log into the file and fails
    // the committing statement when the set's name no longer leads to the file.
    static int onCommitted(void* self, sqlite3* db, const char* schema, int frames);
    void copyLogIntoFile(const char* schema);
    // Holds the figures every write makes within what the set keeps (FigureBounds), and the
    // texts within their length (TextBounds).
    void boundFigures();
    // Whether the columns kept may be used (outside a transaction), forgetting them first where
    // the tables have changed since they were read.
    bool columnsKeptCurrent();
    // The columns of `table`: kept ones where `kept` allows, read (and kept) otherwise.
    QStringList tableColumns(const QString& table, bool kept);
    sqlite3_stmt* prepare(const QString& sql);
    void bind(sqlite3_stmt* stmt, const QVariantList& params);
    void finishStatement(sqlite3_stmt* stmt);
    // Queues behind the other programs' writes before the outermost write transaction, and
    // lets the next one in after it; throws DbError when one of them holds the set too long.
    void takeTurn();
    void passTurn();
    // Runs `work`, which `writes` or not, in a turn of its own when it is a transaction of its
    // own: a write outside any transaction queues like any other.
    void inTurnIfWriting(bool writes, const std::function<void()>& work);
    // The refusal of a write that waited too long for `holder` (its record) to finish.
    DbError heldTooLong(const QString& holder);
    // The engine's last failure, with `engineText` as its words.
    DbError failure(const QString& engineText, const QString& sql) const;
    [[noreturn]] void fail(const QString& sql) const;

    sqlite3* m_db = nullptr;
    FileIdentity m_identity;   // the file opened under the set's name
    // A commit just made found the set's name leading elsewhere; told by the failure it causes.
    mutable bool m_movedWhileCommitting = false;
    QHash<QString, sqlite3_stmt*> m_cache;
    // The columns of the tables read, as they stood at the schema versions read with them.
    QHash<QString, QStringList> m_columns;
    QVariantList m_columnsVersions;
    std::function<void()> m_onWork;
    std::shared_ptr<FileWriterTurn> m_turn;   // none while the set has no lock file
    bool m_hasTurn = false;
    // The turn was asked for, and taken or none to be had, until passed: the transaction's
    // statements run in it without asking again.
    bool m_turnAsked = false;
};

} // namespace db
