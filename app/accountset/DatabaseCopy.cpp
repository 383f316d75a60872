/*
 * Copies a server set into a newly created database on the same server and turns every db::DbError
 * on the way into a result with a message. make claims and opens the set, checks the name, creates
 * the database and lets fill copy into it within one transaction. If fill fails, the new database
 * is dropped before the failure is reported.
 */
#include "app/accountset/DatabaseCopy.h"

#include "app/accountset/SetCopy.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/server/ServerDatabase.h"
#include "platform/db/server/ServerPasswords.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/SetName.h"

namespace DatabaseCopy {

namespace {

const QString kNotDone = QStringLiteral("账套结转未进行，账套未作更改。\n");

// Turns a failed open into a db::DbError, so that make handles it in the same catch as a failing
// statement.
db::ConnectionPtr openSet(const QString& uri, db::Connection::OpenMode mode)
{
    QString error;
    db::ConnectionPtr c = db::Connection::open(uri, &error, mode);
    if (!c)
        throw db::DbError(error);
    return c;
}

// Copies the set `set` into the new, empty database at `copyUri`, and lets the copy's clerks in.
void fill(db::Connection& set, const QString& copyUri)
{
    const db::ConnectionPtr copy = openSet(copyUri, db::Connection::OpenMode::CreateIfMissing);
    db::Transaction tx(*copy);
    SetCopy(set, *copy).run();
    db::ServerRoles::letClerksIn(*copy);
    tx.commit();
}

// Drops the half-made database; what to tell when even that fails.
QString dropped(db::Connection& set, const QString& name)
{
    // The caller is already reporting a failure, so a failing drop becomes further text for that
    // message instead of a second exception.
    try {
        db::ServerDatabase::drop(set, name);
        return {};
    } catch (const db::DbError& e) {
        return QStringLiteral("\n新建的数据库“%1”没能删除，请数据库管理员删除它：%2").arg(name, e.message());
    }
}

} // namespace

QString proposedName(db::Connection& c, int year)
{
    const QString database = c.scalar(QStringLiteral("SELECT current_database()")).toString();
    // A database Books and the year 2024 give books_2024backup.
    return QStringLiteral("%1_%2backup").arg(database).arg(year).toLower();
}

QString refusal(db::Connection& c, const QString& name)
{
    // The name's form is checked before the server is asked whether such a database exists.
    if (const QString problem = db::ServerDatabase::nameProblem(name); !problem.isEmpty())
        return problem;
    if (db::ServerDatabase::exists(c, name))
        return QStringLiteral("服务器上已经有数据库“%1”，不能用它保存结转前的账套（已有的数据库不会被替换）。请另取一个数据库名。")
            .arg(name);
    return {};
}

AccountSetFiles::Result make(const QString& uri, const QString& name)
{
    const QString copyUri = db::SetName::withDatabase(uri, name);
    try {
        const std::unique_ptr<db::AccountSetLock> claim = db::AccountSetLock::takeOrThrow(uri, db::AccountSetLock::Kind::Shared);
        const db::ConnectionPtr set = openSet(uri, db::Connection::OpenMode::ExistingFile);
        // The name is checked again although the dialog did so, since a database may have taken it
        // in the meantime.
        if (const QString refused = refusal(*set, name); !refused.isEmpty())
            return {false, kNotDone + refused, ui::Icon::Warning};
        // The same role on the same server: a password typed at the log-in opens the copy too.
        if (const QString password = db::ServerPasswords::forSet(uri); !password.isEmpty())
            db::ServerPasswords::remember(copyUri, password);
        db::ServerDatabase::create(*set, name);
        // This inner try begins only after create has succeeded, so the drop cannot hit a database
        // that was there before. By the time it is caught, fill has let go of its own connection
        // to the copy.
        try {
            fill(*set, copyUri);
        } catch (const db::DbError& e) {
            return {false, kNotDone + e.message() + dropped(*set, name), ui::Icon::Warning};
        }
    } catch (const db::DbError& e) {
        return {false, kNotDone + e.message(), ui::Icon::Warning};
    }
    return {true,
            QStringLiteral("结转前的完整账套已复制到服务器上的数据库“%1”。要查看以前的数据，请在登录时输入账套：\n%2").arg(name, copyUri),
            ui::Icon::Information};
}

} // namespace DatabaseCopy
