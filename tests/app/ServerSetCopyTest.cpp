/*
 * Moves whole account sets between a file and a server database and checks that nothing is lost,
 * that a refused or killed job leaves the server set whole, and that claims on the set keep the
 * right programs out. A test typically copies the built template into the fixture's folder,
 * changes rows by SQL, runs restore, backup or compact against the server set, then reopens the
 * databases to compare. Claims are tested with a second program that must report back before the
 * test acts. Marker texts written into a single row show which contents the server holds
 * afterwards.
 */
#include "app/accountset/AccountSetFiles.h"
#include "app/accountset/frmBackupRestore1.h"
#include "app/widgets/frmServerSet.h"
#include "app/widgets/FilePathRow.h"
#include "basedata/ClassSetup.h"
#include "basedata/ClassView.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/SetRows.h"

#include <QDir>
#include <QSysInfo>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <algorithm>
#include <unistd.h>

using testing_support::AccountSetFixture;
using testing_support::OtherProgram;
using testing_support::differences;

// Moving books between a file and a server: these tests need a server and stand aside
// on a run that keeps its sets in files.
class ServerSetCopyTest : public AccountSetFixture {
protected:
    // GTEST_SKIP in SetUp keeps the test body from running, so no test below has to check for a
    // server itself.
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "needs the sets on a server";
    }

    QString path(const QString& name) const { return QDir(folder()).filePath(name); }

    // A file set holding what the program does not make itself: an operator's accounting-item
    // class with a field, a column the bill designer added, decimals that do not add up
    // exactly, NULLs and an empty text.
    QString fileSetWithExtras()
    {
        // QFile::copy refuses to overwrite, so a test can call this once per folder. It also
        // carries the template's permissions over, so the owner's write permission is set before
        // the file is opened for changes.
        const QString file = path(QStringLiteral("books.qv"));
        EXPECT_TRUE(QFile::copy(testing_support::builtTemplatePath(), file));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const db::ConnectionPtr c = db::Connection::open(file);
        basedata::ClassSetup setup(*c);
        m_classId = setup.addClass(QStringLiteral("项目"), QStringLiteral("0"));
        setup.addField(m_classId, QStringLiteral("预算"), basedata::ClassField::Kind::Number, 0, false);
        c->execute(QStringLiteral("ALTER TABLE icstockbill ADD COLUMN fMainSelfA1 REAL"));
        // In doubles 0.1 + 0.2 is 0.30000000000000004, not 0.3, so a copy that rounds values on
        // the way shows up as a difference.
        c->execute(QStringLiteral("UPDATE icstockbill SET fMainSelfA1 = 0.1 + 0.2, fnote = '' "
                                  "WHERE finterid = (SELECT min(finterid) FROM icstockbill)"));
        c->execute(QStringLiteral("UPDATE tblItem SET fNBNumber = NULL WHERE fitemid = (SELECT max(fitemid) FROM tblItem)"));
        // The numbers are given explicitly and out of order, 41 before 7. The highest, 41, is what
        // later numbering on the server has to continue from.
        c->execute(QStringLiteral("INSERT INTO tblOutInfo (noid, fqty, famount, fuserid) VALUES (41, 2.5, 0.1 + 0.2, 1), (7, -2.5, NULL, 1)"));
        return file;
    }

    qint64 count(db::Connection& c, const QString& table)
    {
        // A table name cannot be a bound parameter, so it is put into the SQL text unquoted and
        // has to be a plain identifier. A view name works as well.
        return c.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
    }

    // Stays 0 until fileSetWithExtras() has added the class; a test needs that call first before
    // it can ask for the name of the class's view.
    int m_classId = 0;
};

// Goes from file to server and back to file, comparing after each leg, so a loss can be pinned to
// the restore or to the backup.
TEST_F(ServerSetCopyTest, AFileSetMovedOntoTheServerAndBackedUpAgainKeepsEveryRow)
{
    const QString file = fileSetWithExtras();
    const AccountSetFiles::Result restored = AccountSetFiles::restore(file, setPath(), path(QStringLiteral("other.qv")));
    ASSERT_TRUE(restored.ok) << restored.message.toStdString();
    EXPECT_EQ(restored.message, QStringLiteral("数据恢复成功！"));
    const db::ConnectionPtr source = db::Connection::open(file);
    const db::ConnectionPtr server = db::Connection::open(setPath());
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // differences themselves.
    EXPECT_EQ(differences(*source, *server), QStringList());
    // max() passes over NULL, and the added column is filled in one row only, so this reads
    // exactly that row's value.
    EXPECT_DOUBLE_EQ(server->scalar(QStringLiteral("SELECT max(fMainSelfA1) FROM icstockbill")).toDouble(), 0.1 + 0.2);

    // Rows written later number on after the copied ones.
    server->execute(QStringLiteral("INSERT INTO tblOutInfo (fqty, fuserid) VALUES (1, 1)"));
    // The insert gives no noid, so the server picks it: 41 is the highest copied number and the
    // next must be 42. A counter not moved past the copied rows would hand out a number already
    // taken or a lower one.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT max(noid) FROM tblOutInfo")).toLongLong(), 42);

    const QString backup = path(QStringLiteral("back.qvb"));
    const AccountSetFiles::Result backedUp = AccountSetFiles::backup(setPath(), backup);
    ASSERT_TRUE(backedUp.ok) << backedUp.message.toStdString();
    EXPECT_EQ(AccountSetFiles::accountSetProblem(backup), QString());
    const db::ConnectionPtr copy = db::Connection::open(backup);
    // The backup is compared with the server, not with the first file, because the server has
    // gained a row since the restore.
    EXPECT_EQ(differences(*server, *copy), QStringList());
    // The operator's class view reads in the file as on the server.
    const QString view = basedata::classview::viewName(m_classId);
    EXPECT_EQ(count(*copy, view), count(*server, view));
}

TEST_F(ServerSetCopyTest, ARestoreThatCannotFinishLeavesTheServerSetAsItWas)
{
    // The marker differs from what the restore would bring in, so finding it later shows that the
    // old contents are still there.
    db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '服务器上的' WHERE ftypeid = 15"));
    // Opens a new connection at each call, so it sees what is committed in the database and not
    // the state of an earlier session.
    const auto unchanged = [&] {
        return db::Connection::open(setPath())->scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 15")).toString();
    };
    // `what` names the file and labels failures, `sql` spoils the copy, and `said` is the text the
    // refusal has to contain.
    struct Case { const char* what; const char* sql; const char* said; };
    const Case cases[] = {
        // A text where the server keeps numbers: the table is named.
        {"junk", "UPDATE tblItem SET fitemclassid = 'abc' WHERE fitemid = (SELECT min(fitemid) FROM tblItem)", "tblItem"},
        {"version", "UPDATE tblSystemInfo SET fvalue = '4.0' WHERE ftypeid = 18", "数据版本为4.0"},
    };
    for (const Case& k : cases) {
        // Each case gets its own file, junk.qv and version.qv, since QFile::copy would fail on a
        // name already in use.
        const QString file = path(QString::fromLatin1(k.what) + QStringLiteral(".qv"));
        ASSERT_TRUE(QFile::copy(testing_support::builtTemplatePath(), file));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        db::Connection::open(file)->execute(QString::fromLatin1(k.sql));
        const AccountSetFiles::Result r = AccountSetFiles::restore(file, setPath(), path(QStringLiteral("other.qv")));
        EXPECT_FALSE(r.ok) << k.what;
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("恢复未完成，服务器上的账套未作更改。"))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(k.said))) << r.message.toStdString();
        // Checked after every case, so the next one starts from a set known to be unchanged.
        EXPECT_EQ(unchanged(), QStringLiteral("服务器上的")) << k.what;
    }
}

// A damaged backup is refused before the server set is touched, and the refusal says that
// the server set, not a file, is unchanged.
TEST_F(ServerSetCopyTest, ADamagedBackupIsRefusedAndTheServerSetIsSaidToBeUnchanged)
{
    db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '服务器上的' WHERE ftypeid = 15"));
    // The first 8 KB of a set, as a copy cut short leaves it; the second with the write-ahead
    // log of a writer that died.
    const QString damaged = path(QStringLiteral("damaged.qvb"));
    const QString damagedWithLog = path(QStringLiteral("damaged-log.qvb"));
    // The explicit QString gives all three list elements one type, even where joining strings with
    // + yields a builder expression.
    for (const QString& name : {damaged, damagedWithLog, QString(damagedWithLog + QStringLiteral("-wal"))}) {
        // Both files are local to the loop body, so each is flushed and closed before the restores
        // below read it.
        QFile cut(name);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        QFile whole(testing_support::builtTemplatePath());
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        // Both sets get the template's first 8192 bytes; the name ending in -wal gets 4096 bytes
        // of 'x', which is no valid log.
        cut.write(name.endsWith(QLatin1String("-wal")) ? QByteArray(4096, 'x') : whole.read(8192));
    }
    for (const QString& source : {damaged, damagedWithLog}) {
        const AccountSetFiles::Result r = AccountSetFiles::restore(source, setPath(), path(QStringLiteral("other.qv")));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(source)) << r.message.toStdString();
        EXPECT_TRUE(r.message.endsWith(QStringLiteral("\n服务器上的账套未作更改。"))) << r.message.toStdString();
        // The wording for a file target must not appear, since the target here is the server set.
        EXPECT_FALSE(r.message.contains(QStringLiteral("账套文件未作更改"))) << r.message.toStdString();
    }
    EXPECT_EQ(db::Connection::open(setPath())->scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 15")).toString(),
              QStringLiteral("服务器上的"));
}

TEST_F(ServerSetCopyTest, RestoreAndCompactionWaitForTheSetToThemselvesButABackupDoesNot)
{
    const QString file = path(QStringLiteral("books.qv"));
    ASSERT_TRUE(QFile::copy(testing_support::builtTemplatePath(), file));
    const QString set = setPath();
    // The other program's claim and open transaction are static, so they outlive the function that
    // made them and last until the program is killed.
    OtherProgram other([set](const OtherProgram::Say& say) {
        static const std::unique_ptr<db::AccountSetLock> session = db::AccountSetLock::take(set, db::AccountSetLock::Kind::Shared);
        // A save under way: its rows are not in a backup taken meanwhile.
        static const db::ConnectionPtr c = db::Connection::open(set);
        c->begin();
        c->execute(QStringLiteral("INSERT INTO tblOutInfo (fqty, fuserid) VALUES (99, 1)"));
        say(session ? "logged in" : "refused");
    });
    // Waiting for this word ensures that the claim is held and the row written, but not committed,
    // before anything is tried here.
    ASSERT_EQ(other.next(), QByteArray("logged in"));
    // The elements of a braced list are evaluated in order, so the restore and then the compaction
    // have both run before the first check.
    for (const AccountSetFiles::Result& r : {AccountSetFiles::restore(file, set, path(QStringLiteral("other.qv"))),
                                             AccountSetFiles::compact(set)}) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QStringLiteral("正在使用"))) << r.message.toStdString();
    }
    const QString backup = path(QStringLiteral("back.qvb"));
    const AccountSetFiles::Result r = AccountSetFiles::backup(set, backup);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The row with 99 was never committed, so a backup that reads only committed data counts 0.
    EXPECT_EQ(db::Connection::open(backup)->scalar(QStringLiteral("SELECT count(*) FROM tblOutInfo WHERE fqty = 99")).toInt(), 0);
    other.kill();
    // The server lets go of the ended program's claim once it notices the connection gone.
    QElapsedTimer waited;
    waited.start();
    // The claim taken in the condition is a temporary and is released at once, leaving the set
    // free for compact. After 10 seconds the loop gives up, and compact's own message then tells
    // what is in the way.
    while (!db::AccountSetLock::take(set, db::AccountSetLock::Kind::Exclusive) && waited.elapsed() < 10000)
        QThread::msleep(50);
    const AccountSetFiles::Result compacted = AccountSetFiles::compact(set);
    EXPECT_TRUE(compacted.ok) << compacted.message.toStdString();
}

TEST_F(ServerSetCopyTest, TheRestoreDialogNamesTheServerSetAndAsksBeforeReplacingItsContents)
{
    const QString file = fileSetWithExtras();
    const db::SetName::ServerParts server = db::SetName::partsOf(setPath());
    // The handler is registered before the button is clicked, because the click opens the dialog
    // and the handler has to fill it in and accept it.
    prompts.onDialog(QStringLiteral("frmServerSet"), [&](QDialog& d) {
        auto& dialog = static_cast<frmServerSet&>(d);
        dialog.field(0)->setText(server.host);
        dialog.field(1)->setText(server.port);
        dialog.field(2)->setText(server.database);
        dialog.field(3)->setText(server.role);
        dialog.accept();
        return dialog.result();
    });
    frmBackupRestore1 dialog;
    // The file answer has to be waiting before browse() asks for it.
    prompts.answerFile(file);
    dialog.txt0()->browse();
    dialog.serverButton()->click();
    const QString target = dialog.txt1()->path();
    ASSERT_TRUE(db::SetName::isServer(target)) << target.toStdString();
    const QString view = basedata::classview::viewName(m_classId);
    const QString question = QStringLiteral("恢复将用备份文件的内容替换服务器上数据库“%1”中的全部内容（其中原有的账套数据都将删除）。是否继续?")
                                 .arg(db::SetName::databaseOf(setPath()));
    // Refused first: the view of the operator's class comes only with the file, so its absence on
    // the server shows that nothing was restored.
    prompts.answer(ui::Answer::No);
    dialog.cmdXPClose_Click();
    EXPECT_FALSE(db::Connection::open(target)->tableExists(view));
    prompts.answer(ui::Answer::Yes);
    dialog.cmdXPClose_Click();
    // One question per click and a single success message: the click answered with No ended
    // without a further message.
    EXPECT_EQ(prompts.messages(), (QStringList{question, question, QStringLiteral("数据恢复成功！")}));
    EXPECT_EQ(dialog.restoredFile(), target);
    // Opened through the fixture's own name for the set, which shows that the name built from the
    // dialog's four fields leads to the same database.
    EXPECT_TRUE(db::Connection::open(setPath())->tableExists(view));
}

// Programs on other computers are named where they keep this one out: the operator logged in
// there and the computer, from the claims they hold. A costing run keeps out only another run.
TEST_F(ServerSetCopyTest, ARefusalNamesWhoIsLoggedInAndFromWhichComputer)
{
    const QString set = setPath();
    // The other program holds two claims at once: a shared one carrying the operator's name and
    // one for the costing run. Both are static, so they last as long as the program does.
    OtherProgram other([set](const OtherProgram::Say& say) {
        static const std::unique_ptr<db::AccountSetLock> session = db::AccountSetLock::take(set, db::AccountSetLock::Kind::Shared);
        session->nameHolder(1);
        static const std::unique_ptr<db::AccountSetLock> costing = db::AccountSetLock::take(set, db::AccountSetLock::Kind::Costing);
        say(costing ? "costing" : "refused");
    });
    ASSERT_EQ(other.next(), QByteArray("costing"));
    // The closing bracket is left off, so the checks leave open what follows the computer name.
    // Both programs run on this machine, so its own host name is the one expected.
    const QString who = QStringLiteral("操作员“管理员”（计算机“%1”").arg(QSysInfo::machineHostName());

    const AccountSetFiles::Result compacted = AccountSetFiles::compact(set);
    EXPECT_FALSE(compacted.ok);
    EXPECT_TRUE(compacted.message.contains(who)) << compacted.message.toStdString();
    EXPECT_TRUE(compacted.message.contains(QStringLiteral("请让他们退出此账套后再试"))) << compacted.message.toStdString();

    QString refusal;
    // Only the kind of claim decides here: a second costing claim is refused with a reason, while
    // the shared one below is granted beside the same holder.
    EXPECT_FALSE(db::AccountSetLock::take(set, db::AccountSetLock::Kind::Costing, &refusal));
    EXPECT_TRUE(refusal.startsWith(who)) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("正在核算此账套的出库成本"))) << refusal.toStdString();
    EXPECT_TRUE(db::AccountSetLock::take(set, db::AccountSetLock::Kind::Shared)) << "working beside a run is no conflict";
}

// A restore onto the server set is one transaction and a backup reads one moment of it: a
// program killed in the middle of either leaves the set as it was or wholly restored, the
// backup's name free or holding a whole set, and nothing of its claims behind.
TEST_F(ServerSetCopyTest, RestoresAndBackupsKilledAtRandomLeaveTheSetWholeAndFree)
{
    const QString file = fileSetWithExtras();
    // Two different markers in the same row tell afterwards whether the server holds the file's
    // contents or its own.
    db::Connection::open(file)->execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '文件里的' WHERE ftypeid = 15"));
    db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '服务器上的' WHERE ftypeid = 15"));
    const db::ConnectionPtr source = db::Connection::open(file);
    const QString set = setPath();
    const QString backup = path(QStringLiteral("back.qvb"));
    const QString other = path(QStringLiteral("other.qv"));
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // Even rounds kill a restore, odd rounds a backup. The delay before the kill grows by 15
        // ms a round, from none in round 0 to 105 ms in round 7, so the kills fall at different
        // points of the work.
        const bool restoring = round % 2 == 0;
        OtherProgram killed([=](const OtherProgram::Say& say) {
            say("started");
            if (restoring)
                AccountSetFiles::restore(file, set, other);
            else
                AccountSetFiles::backup(set, backup, AccountSetFiles::Existing::Replace);
            // Nobody waits for this word: a job that ends before the kill is a valid outcome too.
            say("finished");
        });
        // The delay counts from here, so the time needed to start the program is not part of it.
        ASSERT_EQ(killed.next(), QByteArray("started"));
        ::usleep(useconds_t(15000 * round));
        killed.kill();

        const db::ConnectionPtr server = db::Connection::open(set);
        const QString name = server->scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 15")).toString();
        // With the file's marker present, every row has to match the file; otherwise the old
        // marker must still stand. Once a restore has gone through, later rounds begin with the
        // file's contents and stay in the first branch.
        if (name == QStringLiteral("文件里的"))
            EXPECT_EQ(differences(*source, *server), QStringList());
        else
            EXPECT_EQ(name, QStringLiteral("服务器上的"));
        // A backup killed early may leave no file at all, which is accepted; a file under that
        // name has to be a complete set.
        if (QFileInfo::exists(backup))
            EXPECT_EQ(AccountSetFiles::accountSetProblem(backup), QString());
        QElapsedTimer waited;
        waited.start();
        while (!db::AccountSetLock::take(set, db::AccountSetLock::Kind::Exclusive) && waited.elapsed() < 10000)
            QThread::msleep(50);
        // The loop also ends on timeout, so the claim is taken once more to tell the two endings
        // apart.
        EXPECT_TRUE(db::AccountSetLock::take(set, db::AccountSetLock::Kind::Exclusive)) << "the killed program's claim is gone";
    }
    // After all the kills an undisturbed restore must still succeed, so nothing left behind by
    // them blocks or spoils it.
    const AccountSetFiles::Result restored = AccountSetFiles::restore(file, set, other);
    EXPECT_TRUE(restored.ok) << restored.message.toStdString();
    EXPECT_EQ(differences(*source, *db::Connection::open(set)), QStringList());
}
