#include "MainWindowFixture.h"

#include "app/accountset/AccountSetFiles.h"
#include "app/accountset/frmBackupRestore.h"
#include "app/accountset/frmBackupRestore1.h"
#include "app/widgets/FilePathRow.h"
#include "billframe/store/StockPosting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Whether the file is a sound account set whose current stock equals a rebuild.
::testing::AssertionResult soundSet(const QString& path)
{
    const QString problem = AccountSetFiles::accountSetProblem(path);
    if (!problem.isEmpty())
        return ::testing::AssertionFailure() << problem.toStdString();
    db::ConnectionPtr c = db::Connection::open(path);
    if (StockPosting::current(*c) != StockPosting::rebuild(*c))
        return ::testing::AssertionFailure() << "stock differs from its rebuild";
    return ::testing::AssertionSuccess();
}

qint64 billCount(const QString& path)
{
    return db::Connection::open(path)->scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong();
}

// Saves one inbound bill of one line and posts it, as a bill save does, in one transaction.
void saveBill(db::Connection& c, qint64 id)
{
    db::Transaction tx(c);
    c.execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) VALUES (?, ?, '2024-05-02', 1)"),
              {id, QStringLiteral("T%1").arg(id)});
    c.execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, famount) "
                             "VALUES (?, 1, 1, (SELECT min(fitemid) FROM icitem), 2, 3)"),
              {id});
    StockPosting::post(c, id, 1);
    tx.commit();
}

// Runs `work` over and over in a child process and kills it at a random moment.
void killDuring(const std::function<void()>& work, std::mt19937& rng, qint64 spanNs)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (;;)
            work();
    }
    QElapsedTimer clock;
    clock.start();
    const qint64 deadline = std::uniform_int_distribution<qint64>(0, spanNs)(rng);
    while (clock.nsecsElapsed() < deadline)
        std::this_thread::yield();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

class AccountSetFilesTest : public MainWindowFixture {
protected:
    QString path(const QString& name) const { return QDir(folder()).filePath(name); }
};

TEST_F(AccountSetFilesTest, BackupIsANewConsistentFileAndNeverOverwrites)
{
    const QString target = path(QStringLiteral("copy.qvb"));
    AccountSetFiles::Result r = AccountSetFiles::backup(setPath(), target);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("数据备份成功！"));
    EXPECT_TRUE(soundSet(target));
    EXPECT_EQ(billCount(target), billCount(setPath()));
    const QByteArray bytes = [&] { QFile f(target); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    r = AccountSetFiles::backup(setPath(), target);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("备份文件已经存在，备份不成功！"));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.tmp")}).isEmpty());
    EXPECT_TRUE(frmBackupRestore::proposedName().contains(QRegularExpression(QStringLiteral("^backup\\d{8}\\.qvb$"))));
}

TEST_F(AccountSetFilesTest, BackupTakenWhileAnotherProcessSavesBills)
{
    // Backups are taken only once the other process has saved a few bills.
    const qint64 start = billCount(setPath());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        db::ConnectionPtr c = db::Connection::open(setPath());
        for (qint64 id = 900000;; ++id)
            saveBill(*c, id);
    }
    while (billCount(setPath()) < start + 5)
        std::this_thread::yield();
    QStringList copies;
    for (int i = 0; i < 5; ++i) {
        copies << path(QStringLiteral("live%1.qvb").arg(i));
        const AccountSetFiles::Result r = AccountSetFiles::backup(setPath(), copies.last());
        EXPECT_TRUE(r.ok) << r.message.toStdString();
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (const QString& copy : copies)
        EXPECT_TRUE(soundSet(copy)) << copy.toStdString();
    EXPECT_LT(billCount(copies.first()), billCount(setPath()));
}

TEST_F(AccountSetFilesTest, RestoreChecksTheSourceAndRefusesTheOpenSetHoweverSpelt)
{
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    const QString notASet = path(QStringLiteral("note.qvb"));
    QFile note(notASet);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("hello");
    note.close();
    const QString other = path(QStringLiteral("other.qv"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), other).ok);
    db::Connection::open(other)->execute(QStringLiteral("DELETE FROM icstockbillentry"));
    const qint64 otherSize = QFileInfo(other).size();

    AccountSetFiles::Result r = AccountSetFiles::restore(notASet, other, setPath());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(QFileInfo(other).size(), otherSize);

    ASSERT_TRUE(QFile::link(setPath(), path(QStringLiteral("link.qv"))));
    ASSERT_EQ(::link(QFile::encodeName(setPath()).constData(), QFile::encodeName(path(QStringLiteral("hard.qv"))).constData()), 0);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(folder());
    for (const QString& spelling : {QStringLiteral("./账套.qv"), path(QStringLiteral("x/../账套.qv")), path(QStringLiteral("link.qv")),
                                    path(QStringLiteral("hard.qv"))}) {
        r = AccountSetFiles::restore(backup, spelling, setPath());
        EXPECT_EQ(r.message, QStringLiteral("选定的账套文件是当前登陆的文件,不能恢复!")) << spelling.toStdString();
    }
    QDir::setCurrent(cwd);

    // Someone working in the target keeps it.
    {
        db::ConnectionPtr user = db::Connection::open(other);
        user->query(QStringLiteral("SELECT count(*) FROM icstockbill"));
        r = AccountSetFiles::restore(backup, other, setPath());
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QStringLiteral("正在使用"))) << r.message.toStdString();
    }
    r = AccountSetFiles::restore(backup, other, setPath());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("数据恢复成功！"));
    EXPECT_TRUE(soundSet(other));
    EXPECT_EQ(billCount(other), billCount(setPath()));
    const QString fresh = path(QStringLiteral("new.qv"));
    EXPECT_TRUE(AccountSetFiles::restore(backup, fresh, setPath()).ok);
    EXPECT_TRUE(soundSet(fresh));
}

TEST_F(AccountSetFilesTest, CompactionNeedsAnExistingSetToItself)
{
    AccountSetFiles::Result r = AccountSetFiles::compact(path(QStringLiteral("missing.qv")));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("不存在")));
    {
        db::ConnectionPtr other = openAnother();
        other->query(QStringLiteral("SELECT count(*) FROM icstockbill"));
        r = AccountSetFiles::compact(setPath());
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QStringLiteral("正在使用"))) << r.message.toStdString();
    }
    const qint64 bills = billCount(setPath());
    db::Connection::open(setPath())->execute(QStringLiteral("DELETE FROM tblItemInput"));
    r = AccountSetFiles::compact(setPath());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("账套整理压缩成功！"));
    EXPECT_TRUE(soundSet(setPath()));
    EXPECT_EQ(billCount(setPath()), bills);
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.tmp")}).isEmpty());
}

TEST_F(AccountSetFilesTest, CompactionAndRestoreKilledAtRandomNeverHarmTheSet)
{
    std::mt19937 rng(2024);
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    const QString target = path(QStringLiteral("target.qv"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), target).ok);
    const qint64 bills = billCount(setPath());

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(AccountSetFiles::compact(setPath()).ok);
    const qint64 span = 2 * clock.nsecsElapsed();
    for (int i = 0; i < 20; ++i) {
        killDuring([&] { AccountSetFiles::compact(setPath()); }, rng, span);
        ASSERT_TRUE(soundSet(setPath())) << "compaction kill " << i;
        ASSERT_EQ(billCount(setPath()), bills);
    }
    for (int i = 0; i < 20; ++i) {
        killDuring([&] { AccountSetFiles::restore(backup, target, setPath()); }, rng, span);
        ASSERT_TRUE(soundSet(target)) << "restore kill " << i;
        ASSERT_EQ(billCount(target), bills);
    }
}

TEST_F(AccountSetFilesTest, TheCommandsAreForAdministratorsAndWriteNothingOtherwise)
{
    logIn(2, QStringLiteral("张三"), 0, QStringLiteral(",A01,W01,W02,"));
    mainWindow();
    const QStringList before = QDir(folder()).entryList(QDir::Files);
    for (const char* command : {"MenuStockBackup", "MenuStockRestore", "MenuDBZip", "MenuExportData"}) {
        prompts.clear();
        mainWindow().run(QString::fromLatin1(command));
        EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")}) << command;
    }
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), before);
}

TEST_F(AccountSetFilesTest, BackupAndRestoreDialogs)
{
    prompts.onDialog(QStringLiteral("frmBackupRestore"), [&](QDialog& d) {
        auto& dialog = static_cast<frmBackupRestore&>(d);
        dialog.cmdXPClose_Click();
        prompts.answerFile(path(QStringLiteral("d.qvb")));
        dialog.txt0()->browse();
        dialog.cmdXPClose_Click();
        return int(QDialog::Rejected);
    });
    mainWindow().run(QStringLiteral("MenuStockBackup"));
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("请输入要备份的文件名！"), QStringLiteral("数据备份成功！")}));
    // The backup dialog opens in the documents folder, not the program's.
    for (const ui::ScriptedPrompts::Entry& e : prompts.log())
        if (e.kind == ui::ScriptedPrompts::Kind::SaveFile)
            EXPECT_NE(e.file.startDir, session().gAppPath);
    EXPECT_TRUE(soundSet(path(QStringLiteral("d.qvb"))));

    prompts.clear();
    prompts.onDialog(QStringLiteral("frmBackupRestore1"), [&](QDialog& d) {
        auto& dialog = static_cast<frmBackupRestore1&>(d);
        dialog.cmdXPClose_Click();
        prompts.answerFile(path(QStringLiteral("d.qvb")));
        dialog.txt0()->browse();
        dialog.cmdXPClose_Click();
        prompts.answerFile(setPath());
        dialog.txt1()->browse();
        prompts.answer(ui::Answer::No);
        dialog.cmdXPClose_Click();
        prompts.answer(ui::Answer::Yes);
        dialog.cmdXPClose_Click();
        return dialog.result();
    });
    mainWindow().run(QStringLiteral("MenuStockRestore"));
    EXPECT_EQ(prompts.messages(),
              (QStringList{QStringLiteral("请选择备份文件！"), QStringLiteral("请输入账套文件名！"),
                           QStringLiteral("账套文件已经存在,是否覆盖?"), QStringLiteral("账套文件已经存在,是否覆盖?"),
                           QStringLiteral("选定的账套文件是当前登陆的文件,不能恢复!")}));
}

} // namespace
