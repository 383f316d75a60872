/*
 * Makes a new, empty account set, either as a file copied from a template or in a server database.
 * create picks the way by the form of the target path. Both ways end up in clearAccountSet, which
 * empties the books and sets the administrator's password. Helpers report trouble by throwing
 * DbError, and the two create functions turn it into a Result with a message. A file set is
 * prepared under a temporary name and gets its real name as the last step.
 */
#include "app/login/AccountSetCreator.h"

#include "common/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/file/FileIdentity.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/SetName.h"
#include "platform/db/file/StaleLog.h"
#include "platform/os/SystemReason.h"
#include "schema/AccountSetBuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

AccountSetCreator::Result failed(const QString& message)
{
    return {false, message, ui::Icon::Critical};
}

AccountSetCreator::Result made()
{
    return {true, QStringLiteral("账套新建成功！"), ui::Icon::Information};
}

void removeDatabaseFiles(const QString& path)
{
    // The empty suffix stands for the database file itself; the other two are the files SQLite
    // keeps beside it in WAL mode. Removing one that does not exist does no harm.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

// Makes `path` empty and readable by its owner alone, before the set's books go into it: they
// hold the users' password verifiers and what the goods cost.
void makeOwnersAlone(const QString& path)
{
    // NewOnly refuses a file that already exists. The permissions are set while the file is still
    // empty, and VACUUM INTO accepts an existing file as long as it is empty.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw db::DbError(QStringLiteral("无法建立文件“%1”：%2").arg(path, os::systemReason(file)));
}

db::ConnectionPtr opened(const QString& uri)
{
    QString error;
    db::ConnectionPtr c = db::Connection::open(uri, &error);
    if (!c)
        throw db::DbError(error);
    return c;
}

// Only the owner of the database builds a set in it: the tables are the owner's.
QString ownerRefusal(const QString& uri)
{
    // The connection is a temporary that lives until the end of this statement, so it is released
    // before the building starts. An empty result means no refusal.
    return db::ServerRoles::ownerRefusal(*opened(uri), QStringLiteral("新建账套"));
}

} // namespace

void AccountSetCreator::clearAccountSet(db::Connection& c, const QString& adminPassword)
{
    static const char* const statements[] = {
        "DELETE FROM icstockbill",
        "DELETE FROM icstockbillEntry",
        "DELETE FROM tblItem WHERE fitemclassid <> 7",
        "DELETE FROM tblSupply",
        "DELETE FROM tblOrganization",
        "DELETE FROM icitem",
        "DELETE FROM tblStock",
        "DELETE FROM tblDepartment",
        "DELETE FROM tblEmp",
        "DELETE FROM tblSystemInfo WHERE ftypeid IN (1,2,3,4,5,15,100)",
        "DELETE FROM tblTimeStock",
        "DELETE FROM tblUser WHERE fuserid <> 1",
        // Grants of removed users and freed numbers would collide with the reset counters.
        "DELETE FROM tblUserPrivillenge WHERE fuserid <> 1",
        "UPDATE tblMaxBillNo SET fbillno = 0",
        "DELETE FROM tblBillNoAdd",
        "DELETE FROM tblStockBal",
    };
    // One transaction spans the deletions and the new password, and commit is the last step, so a
    // failed statement does not leave a half-emptied set committed.
    db::Transaction tx(c);
    for (const char* sql : statements)
        c.execute(QString::fromLatin1(sql));
    // Money owed, where the template set keeps it.
    for (const char* table : {"tblPaymentEntry", "tblPayment", "tblOwedBal", "tblCreditLimit"})
        if (c.tableExists(QLatin1String(table)))
            c.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // User 1 is the one account the statements above keep. The verifier is made with this set's
    // connection, so it belongs to this set.
    c.execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fuserid = 1"), {password::forSet(c, adminPassword)});
    tx.commit();
}

AccountSetCreator::Result AccountSetCreator::createOnServer(const QString& uri, const QString& adminPassword)
{
    try {
        // Asked before anything is built, so a refusal leaves the database as it was.
        if (const QString refused = ownerRefusal(uri); !refused.isEmpty())
            return failed(refused);
        QString error;
        if (!schema::buildAccountSet(uri, &error))
            return failed(error);
        const db::ConnectionPtr c = opened(uri);
        clearAccountSet(*c, adminPassword);
        // Comes last, so clerks are let in only after the set has been emptied and the
        // administrator's password is in place.
        db::ServerRoles::letClerksIn(*c);
    } catch (const db::DbError& e) {
        return failed(e.message());
    }
    return made();
}

AccountSetCreator::Result AccountSetCreator::create(const QString& templatePath, const QString& targetPath,
                                                    const QString& adminPassword)
{
    // A server target is built from the schema, so the template path is not used or checked for
    // it.
    if (db::SetName::isServer(targetPath))
        return createOnServer(targetPath, adminPassword);
    Result r;
    if (!QFileInfo(templatePath).isFile()) {
        r.message = QStringLiteral("模板文件不存在,请重新安装系统或将系统自带的模板文件拷贝安装目录下面!");
        return r;
    }
    // Checked before the existence test, so a target that is something other than a regular file
    // gets its own message.
    if (const QString what = db::FileIdentity::of(targetPath).notRegular(); !what.isEmpty()) {
        r.message = QStringLiteral("不能新建账套“%1”：%2。新建账套不成功，请另取一个文件名。").arg(targetPath, what);
        return r;
    }
    if (QFileInfo::exists(targetPath)) {
        r.message = QStringLiteral("文件已经存在！新建账套不成功");
        return r;
    }
    // The temporary file lies in the target's folder, so the rename stays within one volume. For
    // "a.db" the name is "a.db.", 32 hex digits and ".tmp", which keeps two runs from sharing a
    // file.
    const QString temp = targetPath + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    try {
        {
            // VACUUM INTO reads a consistent copy even while someone works in the template. It
            // is only read: an installed template lies where the clerk cannot write.
            QString error;
            db::ConnectionPtr source = db::Connection::open(templatePath, &error, db::Connection::OpenMode::ReadOnly);
            if (!source)
                throw db::DbError(error);
            // Must come before VACUUM INTO, which would otherwise create the file with default
            // permissions.
            makeOwnersAlone(temp);
            source->execute(QStringLiteral("VACUUM INTO ?"), {temp});
        }
        {
            QString error;
            db::ConnectionPtr copy = db::Connection::open(temp, &error);
            if (!copy)
                throw db::DbError(error);
            clearAccountSet(*copy, adminPassword);
            // Moves what is still in the write-ahead log into the database file, because only that
            // file is renamed. The block then ends and releases the connection before the rename,
            // which Windows would refuse for an open file.
            copy->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        db::StaleLog::placeUnder(targetPath, [&] {
            // QFile::rename does not overwrite, so a file that has appeared under the target name
            // since the check above is kept and the call fails.
            if (!QFile::rename(temp, targetPath))
                throw db::DbError(QStringLiteral("数据库正在使用，请关闭所有数据窗口，重新开始备份"));
        });
    } catch (const db::DbError& e) {
        // Clears away the partly made copy with its side files, so a failed attempt leaves none of
        // the books behind.
        removeDatabaseFiles(temp);
        return failed(e.message());
    }
    return made();
}
