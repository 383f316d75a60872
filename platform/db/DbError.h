#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Raised by every failing statement and by a refused open. message() (and what()) is the text
// for the operator: in Chinese what happened and what to do, then the engine's own words for
// support. The statement's SQL is kept apart in sql(), for logs and tests, never shown alone.
class DbError : public std::runtime_error {
public:
    // What the operator can do about a failure.
    enum class Kind {
        Failed,        // anything else: the engine's words follow the advice
        Busy,          // another program holds the account set: try again later
        Conflict,      // the server undid the transaction where it met another's: run it again
        Replacing,     // another program is compacting or restoring the set: try again shortly
        ReadOnly,      // the file or its folder cannot be written
        NotAccountSet, // the file is empty, damaged or not a database
        DiskFull,
        Io,            // the disk or file system failed
        Disconnected,  // the connection to the database server was lost
        OutcomeUnknown, // lost while the server committed, and whether it did could not be learned
        Denied,        // the server's user may not do this in the set
        SessionLost,   // this program lost its claim on a server set meanwhile: log in again
        TimedOut       // the server stopped a statement that outran its time limit
    };

    // A failure the program itself describes; `message` is shown as it stands.
    explicit DbError(const QString& message);
    // The same, told as `kind`.
    DbError(Kind kind, const QString& message);
    // A failure of the engine: `engineText` is its message, `code` its extended result code.
    DbError(int code, const QString& engineText, const QString& sql = QString());
    // The same, told as `kind` whatever the code says.
    DbError(Kind kind, int code, const QString& engineText, const QString& sql = QString());

    QString message() const { return m_message; }
    QString engineText() const { return m_engineText; }
    // The engine's message alone, without the details and context that follow it in
    // engineText(); empty where the engine does not tell them apart.
    QString engineMessage() const { return m_engineMessage; }
    DbError& withEngineMessage(const QString& message)
    {
        m_engineMessage = message;
        return *this;
    }
    QString sql() const { return m_sql; }
    int code() const { return m_code; }
    Kind kind() const { return m_kind; }
    bool isBusy() const { return m_kind == Kind::Busy || m_kind == Kind::Conflict; }
    // Which of the statements sent together (Connection::queryAll, commitAfter) failed, from 0;
    // -1 where none of them, or not known.
    int statement() const { return m_statement; }
    DbError& atStatement(int statement)
    {
        m_statement = statement;
        return *this;
    }

    // The advice shown for an engine failure of `kind`.
    static QString advice(Kind kind);
    static Kind kindOf(int code);

private:
    QString m_message;
    QString m_engineText;
    QString m_engineMessage;
    QString m_sql;
    int m_code = 0;
    int m_statement = -1;
    Kind m_kind = Kind::Failed;
};

} // namespace db
