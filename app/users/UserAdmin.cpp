#include "app/users/UserAdmin.h"

#include "common/FunctionCall.h"
#include "common/PasswordHash.h"
#include "common/SetWrites.h"
#include "platform/db/Connection.h"
#include "platform/db/server/OperatorProof.h"
#include "platform/db/server/ServerRoles.h"

#include <QHash>

#include <optional>

namespace UserAdmin {

namespace {

// Each user's wrong passwords in a row, as a server set's log-ins count them (users with none
// left out); empty on a file set and where the set's functions cannot be called.
QHash<int, int> failedLogIns(db::Connection& c)
{
    QHash<int, int> counts;
    if (!c.isServer() || !db::ServerRoles::mayCall(c, QStringLiteral("failed_log_ins")))
        return counts;
    for (const QVariantList& row : c.query(QStringLiteral("SELECT fuserid, failures FROM api.failed_log_ins()")).rows())
        counts.insert(row.at(0).toInt(), row.at(1).toInt());
    return counts;
}

} // namespace

QList<User> listUsers(db::Connection& c)
{
    const QHash<int, int> failed = failedLogIns(c);
    QList<User> users;
    const db::Recordset rs = c.query(QStringLiteral("SELECT fuserid, fusername, fusertype FROM tblUser ORDER BY fuserid"));
    for (const QVariantList& row : rs.rows())
        users << User{row.at(0).toInt(), row.at(1).toString(), row.at(2).toInt(), failed.value(row.at(0).toInt())};
    return users;
}

int addUser(db::Connection& c, const QString& name, const QString& password, int type)
{
    const QString trimmed = name.trimmed();
    // Hashing takes a moment; it is done before the write lock is taken.
    const QString stored = password::forSet(c, password.trimmed());
    db::Transaction tx(c);
    if (c.scalar(QStringLiteral("SELECT count(*) FROM tblUser WHERE fusername = ?"), {trimmed}).toInt() > 0)
        return 0;
    const QVariant last = c.scalar(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'tblUser'"));
    int id = 2;
    if (last.isValid()) {
        id = last.toInt() + 1;
        c.execute(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = ? WHERE ftablename = 'tblUser'"), {id});
    } else {
        c.execute(QStringLiteral("INSERT INTO tblMaxNum (ftablename, fmaxnum) VALUES ('tblUser', ?)"), {id});
    }
    c.execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (?, ?, ?, ?)"),
              {id, trimmed, stored, type});
    tx.commit();
    return id;
}

QString usedBy(db::Connection& c, int userId)
{
    static const struct { const char* table; const char* refusal; } uses[] = {
        {"icstockbill", "该用户在库存单据中已经使用,不能删除"},
        {"icorderbill", "该用户在订单中已经使用,不能删除"},
        {"icnoticebill", "该用户在通知单中已经使用,不能删除"},
        {"icsale", "该用户在发票中已经使用,不能删除"},
    };
    for (const auto& use : uses) {
        const QString table = QString::fromLatin1(use.table);
        // Orders, notices and invoices exist only in account sets that keep them.
        if (!c.tableExists(table))
            continue;
        const int count = c.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE foperator = ? OR fchecker = ?")
                                       .arg(db::Connection::quoteName(table)),
                                   {userId, userId})
                              .toInt();
        if (count > 0)
            return QString::fromUtf8(use.refusal);
    }
    return {};
}

void deleteUser(db::Connection& c, int userId)
{
    db::Transaction tx(c);
    c.execute(QStringLiteral("DELETE FROM tblUserPrivillenge WHERE fuserid = ?"), {userId});
    c.execute(QStringLiteral("DELETE FROM tblUser WHERE fuserid = ?"), {userId});
    tx.commit();
}

void clearPassword(db::Connection& c, int userId)
{
    c.execute(QStringLiteral("UPDATE tblUser SET fpassword = '' WHERE fuserid = ?"), {userId});
}

namespace {

// On a server set logged in through its functions: the operator's own password, proved and
// replaced by api.change_password, without the verifier ever being read here, and without the
// old key, the new one or the new key's image crossing (OperatorProof, password::forSet). Returns the new
// verifier; empty, with nothing written, where `oldPassword` is not the present one.
std::optional<QString> changeThroughFunctions(db::Connection& c, int userId, const QString& oldPassword, const QString& newPassword)
{
    const QVariant salt = c.scalar(QStringLiteral("SELECT api.key_salt(?)"), {userId});
    if (salt.isNull())
        return std::nullopt;
    const QByteArray oldKey = salt.toString().isEmpty() ? QByteArray() : password::key(oldPassword, salt.toString());
    if (!salt.toString().isEmpty() && oldKey.isEmpty())
        return std::nullopt;
    const QString next = password::forSet(c, newPassword);
    const QString nextSalt = password::saltOf(next);
    const QByteArray proof = db::OperatorProof::proofOf(c, QStringLiteral("password %1").arg(userId), oldKey);
    db::Transaction tx(c);
    const QList<db::Recordset> answers =
        FunctionCall::runCommitting(c, tx, {{QStringLiteral("SELECT CASE WHEN api.change_password(?, ?) THEN 1 ELSE 0 END"), {proof, next}}});
    // Kept, its answer lost: the verifier stored now has the new one's salt exactly where the
    // old password was right.
    if (answers.isEmpty())
        return c.scalar(QStringLiteral("SELECT api.key_salt(?)"), {userId}).toString() == nextSalt
                   ? std::optional<QString>(next)
                   : std::nullopt;
    if (answers.first().rows().value(0).value(0).toInt() != 1)
        return std::nullopt;
    return next;
}

// The same in the set's table, where the program checks the present password itself.
std::optional<QString> changeInTable(db::Connection& c, int userId, const QString& oldPassword, const QString& newPassword)
{
    const QVariant stored =
        c.scalar(QStringLiteral("SELECT ifnull(fpassword, '') FROM tblUser WHERE fuserid = ?"), {userId});
    if (!stored.isValid() || !password::verify(oldPassword, stored.toString()))
        return std::nullopt;
    const QString next = password::forSet(c, newPassword);
    // One update in place: the user's row is never absent, whatever fails.
    db::Transaction tx(c);
    c.execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fuserid = ?"), {next, userId});
    tx.commit();
    return next;
}

} // namespace

bool changePassword(db::Connection& c, int userId, const QString& oldPassword, const QString& newPassword)
{
    const QString oldText = oldPassword.trimmed();
    const QString newText = newPassword.trimmed();
    return SetWrites::of(c).run<bool>([&] { return changeInTable(c, userId, oldText, newText).has_value(); }, [&] {
        const std::optional<QString> next = changeThroughFunctions(c, userId, oldText, newText);
        // The program's sessions with the set go on as this user, with the new password.
        if (next)
            db::OperatorProof::renew(c.filePath(), userId, password::key(newText, password::saltOf(*next)));
        return next.has_value();
    });
}

QString typeName(int type)
{
    return type == 1 ? QStringLiteral("系统管理员") : QStringLiteral("普通用户");
}

} // namespace UserAdmin
