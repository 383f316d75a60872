#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace db {

class Connection;

// Each outermost write transaction of a connection stores a key of its own, made by the
// program, in the set's tblWriteKey, in the same transaction as its rows. Where the answer to
// its commit is lost (a cut network, a server that crashed or restarted), the program then
// learns by itself whether the work is in the set: it is exactly when its key is. A
// connection keeps one key in the table at most once its commits are answered: the next write
// drops the last answered one, unless it was kept (a bill save the program remembers); kept keys
// go after a week. A set made by an earlier build has no such table until its
// owner logs in; its writes carry no key meanwhile. On a server set a role that may not write
// the table (the clerks') stores the key through the program's function (api).
class WriteKeys {
public:
    static QString table() { return QStringLiteral("tblWriteKey"); }
    // The statement that makes the table, in the program's SQL.
    static QString tableDefinition();
    // Whether a file set's table keeps row numbers beside its keys, as earlier builds made it:
    // one row, 1 or 0. Such a table writes two pages where one would do.
    static QString rowNumbersRead();
    // Makes such a table anew without them, keeping every key it holds; leaves one made so already.
    static void dropRowNumbers(Connection& connection);
    // Whether the write that carried `key` is in the set, read as it stands.
    static bool stored(Connection& connection, const QString& key);
    // The read of stored(), to go with other statements (one row, one column: 1 or 0).
    static QString storedRead(const QString& key);
    // The read of the row kept for the key `keyExpression` (a bound value, a column): one row,
    // its bill (fbill), where the key is stored. `throughFunction` where the role may not read
    // the table (the clerks'), which then asks the program's function (api.written).
    static QString keptRow(const QString& keyExpression, bool throughFunction);

    // A write transaction begins on `connection`, which is outside any transaction: makes its
    // key, and looks once for the table, and on a server for the function that keeps it.
    void begin(Connection& connection);
    // Its statements: store this transaction's key and drop the last answered one. None without
    // the table, and none where the key goes through the program's function (keepingCall).
    struct Record {
        QString sql;
        QVariantList values;
    };
    // With the keys as bound values, so that the statements' texts stay the same from one
    // transaction to the next.
    QList<Record> boundRecords() const;
    // With the keys written out (they hold only letters, digits and dashes).
    QStringList records() const;
    // Through the program's function, the key goes as a bound value with the transaction's first
    // call, after the operator's proof, so that no other session reads it in the server's list
    // of what each session runs: the call, and its values once per transaction (none where
    // they went already, or the key does not go through the function).
    static QString keepingCall();
    QVariantList takeKeepingValues();
    // The transaction's commit goes: a key that has not gone through the function by now never
    // goes (the transaction called none, and wrote nothing).
    void closing() { m_keepingDue = false; }
    // The key of the write transaction begun last; empty without the table.
    QString current() const { return m_current; }
    // Its commit was answered. A transaction whose key never went (one that called no
    // function) leaves the last answered key to be dropped by the next.
    void answered();
    // The write that stored `key` stays findable by it for a week.
    void keep(const QString& key);
    // Whether the key goes through the program's functions on `connection` (a role that may
    // not write the table), looked for first where no write has looked yet.
    bool throughFunction(Connection& connection);
    // The set gained its table meanwhile: looked for again at the next write.
    void lookAgain() { m_keeping.reset(); }

private:
    enum class Keeping { None, Rows, Function };
    static Keeping keepingIn(Connection& connection);

    std::optional<Keeping> m_keeping;
    QString m_current;
    QString m_answered;
    // When this connection last dropped the keys kept past the week; they go once a day.
    QDateTime m_pruned;
    bool m_pruning = false;
    // The key of the transaction begun last is still to go through the function; it went.
    bool m_keepingDue = false;
    bool m_keepingSent = false;
};

} // namespace db
