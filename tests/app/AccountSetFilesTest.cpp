#include "MainWindowFixture.h"

#include "app/accountset/AccountSetAlone.h"
#include "app/accountset/AccountSetFiles.h"
#include "app/accountset/AccountSetTemp.h"
#include "app/accountset/frmBackupRestore.h"
#include "app/accountset/frmBackupRestore1.h"
#include "app/login/frmLogin.h"
#include "app/widgets/FilePathRow.h"
#include "billframe/store/StockPosting.h"
#include "common/mdlMain.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "platform/db/file/FileIdentity.h"
#include "platform/db/file/ResolvedPath.h"
#include "tests/support/Identities.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/SystemWords.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>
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
    const pid_t child = testing_support::forkEndingWithTest();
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

using testing_support::OtherProgram;

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// What the link at `path` holds; empty when it is no link.
QString linkTarget(const QString& path)
{
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(QFile::encodeName(path).toStdString(), ec);
    return ec ? QString() : QFile::decodeName(target.c_str());
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

class AccountSetFilesTest : public MainWindowFixture {
protected:
    QString path(const QString& name) const { return QDir(folder()).filePath(name); }

    // Another program logged in to `set`. When `saving`, it saves a bill every few
    // milliseconds, each through a connection of its own as the bill window does, and tells
    // the id of every bill it was told was saved.
    static std::unique_ptr<OtherProgram> loggedIn(const QString& set, bool saving)
    {
        return std::make_unique<OtherProgram>([set, saving](const OtherProgram::Say& say) {
            static const std::unique_ptr<db::AccountSetLock> session = db::AccountSetLock::take(set, db::AccountSetLock::Kind::Shared);
            say(session ? "logged in" : "refused");
            for (qint64 id = 900000; saving; ++id) {
                saveBill(*db::Connection::open(set), id);
                say(QByteArray::number(id));
                ::usleep(3000);
            }
        });
    }

    // The work files of this program's runs and their journals in `in` (the test's folder
    // by default); not the look-alikes.
    QStringList workFiles(const QString& in = QString()) const
    {
        static const QRegularExpression name(QStringLiteral("\\.[0-9a-f]{32}\\.pelvan-tmp(-journal|-wal|-shm)?$"));
        return QDir(in.isEmpty() ? folder() : in).entryList(QDir::Files | QDir::Hidden).filter(name);
    }
};

TEST_F(AccountSetFilesTest, BackupIsANewConsistentFileAndNeverOverwrites)
{
    PELVAN_FILE_SET_ONLY();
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
    EXPECT_TRUE(workFiles().isEmpty());
    // Proposed: the set's name and the date, beside the set. The set here lies in the program's
    // folder, which an operator only reads: there the documents folder takes the backup.
    const QFileInfo proposed(frmBackupRestore::proposedName());
    if (!db::SetName::isServer(session().stockFile())) {
        ASSERT_EQ(QFileInfo(session().stockFile()).absolutePath(), QDir(session().gAppPath).absolutePath());
        EXPECT_EQ(proposed.absolutePath(), QDir(ui::documentsFolder()).absolutePath());
        EXPECT_EQ(proposed.fileName(), QFileInfo(session().stockFile()).completeBaseName()
                                           + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".qvb"));
        Session installed = session();
        installed.gAppPath = folder() + QStringLiteral("/program");
        publishSession(installed);
        EXPECT_EQ(QFileInfo(frmBackupRestore::proposedName()).absolutePath(), QFileInfo(session().stockFile()).absolutePath());
    }
}

TEST_F(AccountSetFilesTest, BackupTakenWhileAnotherProcessSavesBills)
{
    PELVAN_FILE_SET_ONLY();
    // Backups are taken only once the other process has saved a few bills.
    const qint64 start = billCount(setPath());
    const pid_t child = testing_support::forkEndingWithTest();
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
    // On a busy computer the other process may not have saved again yet: the first copy must
    // still lag behind the set it was taken of.
    QElapsedTimer waited;
    waited.start();
    while (billCount(setPath()) <= billCount(copies.first()) && waited.elapsed() < 10000)
        std::this_thread::yield();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (const QString& copy : copies)
        EXPECT_TRUE(soundSet(copy)) << copy.toStdString();
    EXPECT_LT(billCount(copies.first()), billCount(setPath()));
}

TEST_F(AccountSetFilesTest, RestoreChecksTheSourceAndRefusesTheOpenSetHoweverSpelt)
{
    PELVAN_FILE_SET_ONLY();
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
    PELVAN_FILE_SET_ONLY();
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
    EXPECT_TRUE(workFiles().isEmpty());
}

TEST_F(AccountSetFilesTest, CompactionAndRestoreKilledAtRandomNeverHarmTheSet)
{
    PELVAN_FILE_SET_ONLY();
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
    // The next run clears what the killed ones left.
    ASSERT_TRUE(AccountSetFiles::compact(setPath()).ok);
    EXPECT_EQ(workFiles(), QStringList());
}

TEST_F(AccountSetFilesTest, RestoreAndCompactionWaitUntilEveryOtherProgramHasLeft)
{
    PELVAN_FILE_SET_ONLY();
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    const QString target = path(QStringLiteral("other.qv"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), target).ok);

    // A program saving a bill now and then, idle between saves.
    std::unique_ptr<OtherProgram> saver = loggedIn(target, true);
    ASSERT_EQ(saver->next(), QByteArray("logged in"));
    QList<QByteArray> saved{saver->next(), saver->next()};
    const QString othersThere = QStringLiteral("另一个程序正在使用此账套（已登录此账套）。此项操作需要独占账套："
                                               "请让其他使用此账套的程序退出此账套后再试。");
    AccountSetFiles::Result r = AccountSetFiles::restore(backup, target, setPath());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("恢复未完成，账套文件未作更改。") + othersThere);
    r = AccountSetFiles::compact(target);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("整理压缩未完成，账套未受影响。") + othersThere);
    saved << saver->rest();
    {
        const db::ConnectionPtr c = db::Connection::open(target);
        for (const QByteArray& id : std::as_const(saved))
            EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE finterid = ?"), {id.toLongLong()}).toInt(), 1) << id.constData();
    }
    EXPECT_TRUE(soundSet(target));

    // A program killed while logged in, idle, stands in nobody's way.
    std::unique_ptr<OtherProgram> idle = loggedIn(setPath(), false);
    ASSERT_EQ(idle->next(), QByteArray("logged in"));
    EXPECT_EQ(AccountSetFiles::compact(setPath()).message, QStringLiteral("整理压缩未完成，账套未受影响。") + othersThere);
    idle->kill();
    r = AccountSetFiles::compact(setPath());
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    r = AccountSetFiles::restore(backup, target, setPath());
    EXPECT_TRUE(r.ok) << r.message.toStdString();
}

TEST_F(AccountSetFilesTest, ThisProgramsOwnSessionKeepsOthersOutButNotItself)
{
    PELVAN_FILE_SET_ONLY();
    const std::unique_ptr<db::AccountSetLock> session = db::AccountSetLock::take(setPath(), db::AccountSetLock::Kind::Shared);
    ASSERT_TRUE(session);
    AccountSetFiles::Result r = AccountSetFiles::compact(setPath());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(soundSet(setPath()));
    const QString set = setPath();
    OtherProgram other([set](const OtherProgram::Say& say) { say(AccountSetFiles::compact(set).message.toUtf8()); });
    EXPECT_TRUE(other.next().contains("另一个程序正在使用此账套"));
}

TEST_F(AccountSetFilesTest, CopiesAndReplacementsKeepTheProtectionOfTheirOriginal)
{
    PELVAN_FILE_SET_ONLY();
    const gid_t group = testing_support::otherGroup();
    const auto protect = [](const QString& file, mode_t mode, gid_t gid) {
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), uid_t(-1), gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
    };
    protect(setPath(), 0600, group);
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    const QString shared = path(QStringLiteral("shared.qv"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), shared).ok);
    protect(shared, 0660, group);
    ASSERT_TRUE(AccountSetFiles::compact(setPath()).ok);
    ASSERT_TRUE(AccountSetFiles::restore(backup, shared, setPath()).ok);
    const QString fresh = path(QStringLiteral("fresh.qv"));
    ASSERT_TRUE(AccountSetFiles::restore(backup, fresh, setPath()).ok);

    struct Case {
        QString file;
        mode_t mode;
    };
    // The lock file of the fresh set was made before the set was.
    for (const Case& c : {Case{setPath(), 0600}, Case{backup, 0600}, Case{shared, 0660}, Case{fresh, 0600},
                          Case{db::AccountSetLock::lockFilePath(setPath()), 0600},
                          Case{db::AccountSetLock::lockFilePath(shared), 0660},
                          Case{db::AccountSetLock::lockFilePath(fresh), 0600}}) {
        const struct stat st = statOf(c.file);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.file.toStdString();
        EXPECT_EQ(st.st_gid, group) << c.file.toStdString();
    }
}

// A set left readable by everyone (as sets made before were) gives copies no other user reads:
// a backup (the carry-forward's copy is one) is its owner's alone, and a set restored under a new
// name loses what the backup gave other users.
TEST_F(AccountSetFilesTest, CopiesOfTheBooksAreNeverReadableByOtherUsers)
{
    PELVAN_FILE_SET_ONLY();
    ASSERT_EQ(::chmod(QFile::encodeName(setPath()).constData(), 0644), 0);
    const mode_t mask = ::umask(0022);
    const QString backup = path(QStringLiteral("b.qvb"));
    const bool backedUp = AccountSetFiles::backup(setPath(), backup).ok;
    const QString older = path(QStringLiteral("older.qvb"));
    const bool copied = backedUp && QFile::copy(backup, older) && ::chmod(QFile::encodeName(older).constData(), 0644) == 0;
    const QString fresh = path(QStringLiteral("fresh.qv"));
    const bool restored = copied && AccountSetFiles::restore(older, fresh, setPath()).ok;
    ::umask(mask);
    ASSERT_TRUE(restored);
    EXPECT_EQ(statOf(backup).st_mode & 07777, 0600u);
    EXPECT_EQ(statOf(fresh).st_mode & 07777, 0640u);
}

// The owner restores a set for the group; a member then compacts it, as a program of its own.
TEST_F(AccountSetFilesTest, AGroupMemberCompactsASetItsOwnerRestoredForTheGroup)
{
    PELVAN_FILE_SET_ONLY();
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run a program as another user";
    constexpr uid_t kMember = 4243;
    const gid_t group = testing_support::otherGroup();
    ASSERT_EQ(::chown(QFile::encodeName(folder()).constData(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0770), 0);
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    ASSERT_EQ(::chown(QFile::encodeName(backup).constData(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(backup).constData(), 0660), 0);
    const QString shared = path(QStringLiteral("shared.qv"));
    const mode_t mask = ::umask(0022);
    const AccountSetFiles::Result restored = AccountSetFiles::restore(backup, shared, setPath());
    ::umask(mask);
    ASSERT_TRUE(restored.ok) << restored.message.toStdString();

    OtherProgram member([&](const OtherProgram::Say& say) {
        if (!testing_support::becomeUser(kMember, group))
            return say("no identity");
        say(AccountSetFiles::compact(shared).message.toUtf8());
    });
    EXPECT_EQ(QString::fromUtf8(member.next()), QStringLiteral("账套整理压缩成功！"));
    member.kill();
    EXPECT_TRUE(soundSet(shared));
}

// A set reached through links stays one set: compaction and restore through any of them write
// the file the links lead to, the links stay links, and a program logged in through one keeps
// the set from being taken alone through its own name.
TEST_F(AccountSetFilesTest, ASetReachedThroughLinksStaysOneSet)
{
    PELVAN_FILE_SET_ONLY();
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    const qint64 backupBills = billCount(backup);
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("books")));
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("desk")));
    const QString real = path(QStringLiteral("books/账套.qv"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), real).ok);
    const QString fresh = path(QStringLiteral("books/fresh.qv"));
    struct Link {
        QString name;
        QString target;   // as the link holds it
        QString set;      // where it leads
    };
    const Link links[] = {
        {path(QStringLiteral("direct.qv")), real, real},
        {path(QStringLiteral("chain.qv")), QStringLiteral("direct.qv"), real},
        {path(QStringLiteral("desk/relative.qv")), QStringLiteral("../books/账套.qv"), real},
        {path(QStringLiteral("fresh-link.qv")), QStringLiteral("books/fresh.qv"), fresh},
    };
    for (const Link& link : links)
        ASSERT_EQ(::symlink(QFile::encodeName(link.target).constData(), QFile::encodeName(link.name).constData()), 0);

    qint64 id = 900000;
    for (const Link& link : links) {
        SCOPED_TRACE(link.name.toStdString());
        if (link.set == real) {
            {
                const std::unique_ptr<OtherProgram> other = loggedIn(link.name, false);
                ASSERT_EQ(other->next(), QByteArray("logged in"));
                EXPECT_FALSE(AccountSetFiles::compact(real).ok);
            }
            const AccountSetFiles::Result r = AccountSetFiles::compact(link.name);
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_EQ(linkTarget(link.name), link.target);
            const qint64 bills = billCount(real);
            saveBill(*db::Connection::open(link.name), ++id);
            EXPECT_EQ(billCount(real), bills + 1);
        }
        EXPECT_EQ(db::AccountSetLock::lockFilePath(link.name), db::AccountSetLock::lockFilePath(link.set));
        const AccountSetFiles::Result r = AccountSetFiles::restore(backup, link.name, setPath());
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(linkTarget(link.name), link.target);
        EXPECT_EQ(billCount(link.set), backupBills);
    }
    for (const QString& in : {folder(), path(QStringLiteral("books")), path(QStringLiteral("desk"))})
        EXPECT_EQ(workFiles(in), QStringList()) << in.toStdString();
}

// A set whose file has a second hard link, here in another folder, is neither compacted nor
// restored nor backed up through either name, nor does another program log in through either,
// whether or not a program logged in before the link was made: putting a new file in place
// would leave the other name on the old one, and programs working through the two names would
// lose each other's saves.
TEST_F(AccountSetFilesTest, ASetWithASecondHardLinkIsNeitherCompactedNorRestoredNorBackedUp)
{
    PELVAN_FILE_SET_ONLY();
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    const QString set = path(QStringLiteral("books.qv"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), set).ok);
    std::unique_ptr<OtherProgram> earlier = loggedIn(set, false);
    ASSERT_EQ(earlier->next(), QByteArray("logged in"));
    const QTemporaryDir elsewhere;
    const QString second = elsewhere.filePath(QStringLiteral("账套.qv"));
    ASSERT_EQ(::link(QFile::encodeName(set).constData(), QFile::encodeName(second).constData()), 0);
    const qint64 bills = billCount(set);
    // The program logged in before the second name was made left its lock file beside the first.
    const auto refusal = [&](const QString& name, const QString& why) -> QString {
        const QString keep = name == set
            ? QStringLiteral("请保留“%1”这个名字（此账套一直是通过它使用的），删除其他的名字。")
            : QStringLiteral("请保留一直用来使用此账套的那个名字（它旁边有同名、以“-lock”结尾的文件），删除“%1”。");
        const QString shown = QDir::toNativeSeparators(db::resolvedPath(name));
        return QStringLiteral("账套文件“%1”还有 1 个硬链接（同一文件在其他位置的名字）。%2\n").arg(shown, why) + keep.arg(shown)
            + QStringLiteral("删除之前，请先关闭所有使用此账套的程序，否则它们尚未写入账套文件的数据会丢失。"
                             "如需在其他位置打开此账套，请改用符号链接。");
    };
    const QString replacing = QStringLiteral("此项操作会以新文件替换它，而硬链接仍指向旧文件，账套会分成两个，因此没有进行。");
    const QString working = QStringLiteral("通过不同的名字使用此账套的程序互相不知道对方，会丢失彼此保存的数据，甚至损坏账套，"
                                           "因此不能通过它登录或备份。");
    const QString copy = path(QStringLiteral("copy.qvb"));

    for (const bool othersIn : {true, false}) {
        SCOPED_TRACE(othersIn ? "logged in before the second name was made" : "nobody logged in");
        if (!othersIn)
            earlier.reset();
        for (const QString& name : {set, second}) {
            EXPECT_EQ(AccountSetFiles::compact(name).message, QStringLiteral("整理压缩未完成，账套未受影响。") + refusal(name, replacing));
            EXPECT_EQ(AccountSetFiles::restore(backup, name, setPath()).message,
                      QStringLiteral("恢复未完成，账套文件未作更改。") + refusal(name, replacing));
            EXPECT_EQ(AccountSetFiles::backup(name, copy).message, QStringLiteral("备份未完成，账套未受影响。") + refusal(name, working));
            EXPECT_EQ(loggedIn(name, false)->next(), QByteArray("refused")) << name.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(copy));

    // Still one file under two names, whole, and a bill saved through one is there through the other.
    const struct stat first = statOf(set);
    const struct stat linked = statOf(second);
    EXPECT_EQ(first.st_ino, linked.st_ino);
    EXPECT_EQ(first.st_nlink, 2u);
    EXPECT_TRUE(soundSet(set));
    saveBill(*db::Connection::open(second), 900001);
    EXPECT_EQ(billCount(set), bills + 1);
    for (const QString& in : {folder(), elsewhere.path()})
        EXPECT_EQ(workFiles(in), QStringList()) << in.toStdString();

    // With one name left the set is compacted and backed up as any other.
    ASSERT_EQ(::unlink(QFile::encodeName(second).constData()), 0);
    EXPECT_TRUE(AccountSetFiles::compact(set).ok);
    EXPECT_TRUE(AccountSetFiles::backup(set, copy).ok);
}

// The system's reasons for a refused file are given in Chinese, never in its own words.
TEST_F(AccountSetFilesTest, SystemReasonsAreToldInChinese)
{
    PELVAN_FILE_SET_ONLY();
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    const QString held = path(QStringLiteral("held.qv"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), held).ok);
    const QString heldLock = db::AccountSetLock::lockFilePath(held);
    ASSERT_TRUE(QDir().mkdir(heldLock));   // a folder where the lock file belongs
    QFile plain(path(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString missingSet = path(QStringLiteral("missing/a.qv"));
    // The work file beside it gets a name longer than the system allows.
    const QString longName = path(QString(250, QLatin1Char('x')) + QStringLiteral(".qvb"));

    const QString lockRefusal = QStringLiteral("无法打开账套的锁文件“%1”：%2\n请检查账套所在文件夹及该文件的权限后再试。");
    const auto tempRefusal = [](const QString& target, const QString& reason) {
        return QStringLiteral("备份未完成，账套未受影响。无法在“%1”所在的文件夹中建立临时文件：%2\n请检查该文件夹的权限和磁盘空间后再试。")
            .arg(QDir::toNativeSeparators(db::resolvedPath(target)), reason);
    };
    const QString isFolder = QStringLiteral("它是一个文件夹，不是文件");
    const QString missingFolder = QStringLiteral("文件夹“%1”不存在。请另选保存的位置。").arg(db::resolvedPath(path(QStringLiteral("missing"))));
    struct Case {
        const char* what;
        std::function<AccountSetFiles::Result()> run;
        QString message;
    };
    const Case cases[] = {
        {"compaction with a folder for the lock file", [&] { return AccountSetFiles::compact(held); },
         QStringLiteral("整理压缩未完成，账套未受影响。") + lockRefusal.arg(heldLock, isFolder)},
        {"restore with a folder for the lock file", [&] { return AccountSetFiles::restore(backup, held, setPath()); },
         QStringLiteral("恢复未完成，账套文件未作更改。") + lockRefusal.arg(heldLock, isFolder)},
        {"restore into a missing folder", [&] { return AccountSetFiles::restore(backup, missingSet, setPath()); },
         QStringLiteral("恢复未完成，账套文件未作更改。") + missingFolder},
        {"backup into a missing folder", [&] { return AccountSetFiles::backup(setPath(), path(QStringLiteral("missing/b.qvb"))); },
         QStringLiteral("备份未完成，账套未受影响。") + missingFolder},
        {"backup under a plain file", [&] { return AccountSetFiles::backup(setPath(), path(QStringLiteral("plain.txt/b.qvb"))); },
         QStringLiteral("备份未完成，账套未受影响。无法在文件夹“%1”中保存文件：路径中的某一级不是文件夹")
             .arg(db::resolvedPath(path(QStringLiteral("plain.txt"))))},
        {"backup under a name too long", [&] { return AccountSetFiles::backup(setPath(), longName); },
         tempRefusal(longName, QStringLiteral("文件名或路径过长"))},
    };
    for (const Case& c : cases) {
        const AccountSetFiles::Result r = c.run();
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_TRUE(testing_support::withoutSystemWords(r.message)) << c.what;
    }
}

// A refused restore or backup names what the operator chose: a source that is a folder or a
// damaged set, a target that is a folder. Nothing is changed and no work file is left.
TEST_F(AccountSetFilesTest, RefusedRestoresAndBackupsNameWhatTheOperatorChose)
{
    PELVAN_FILE_SET_ONLY();
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    const QString target = path(QStringLiteral("target.qv"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), target).ok);
    const qint64 bills = billCount(target);
    const QString folderSet = path(QStringLiteral("folder.qv"));
    ASSERT_TRUE(QDir().mkdir(folderSet));
    // The first 8 KB of a set in use, as a copy cut short leaves it; the second with the
    // write-ahead log of a writer that died, which restore plays back into a work file.
    const QString damaged = path(QStringLiteral("damaged.qvb"));
    const QString damagedWithLog = path(QStringLiteral("damaged-log.qvb"));
    for (const QString& name : {damaged, damagedWithLog, QString(damagedWithLog + QStringLiteral("-wal"))}) {
        QFile cut(name);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(name.endsWith(QLatin1String("-wal")) ? QByteArray(4096, 'x') : contentOf(setPath()).left(8192));
    }
    const auto damagedSet = [](const QString& name) {
        return QStringLiteral("无法打开账套文件：%1\n文件已损坏或不是账套文件，没有打开。请选择正确的账套文件，或用备份恢复账套。\n"
                              "（数据库信息：database disk image is malformed）\n账套文件未作更改。")
            .arg(name);
    };
    const QString aFolder = QStringLiteral("：它是一个文件夹，不是文件");
    struct Case {
        const char* what;
        std::function<AccountSetFiles::Result()> run;
        QString message;
    };
    const Case cases[] = {
        {"restore from a folder", [&] { return AccountSetFiles::restore(folderSet, target, setPath()); },
         QStringLiteral("无法打开“%1”").arg(folderSet) + aFolder + QStringLiteral("。请选择正确的账套文件。\n账套文件未作更改。")},
        {"restore from a damaged set", [&] { return AccountSetFiles::restore(damaged, target, setPath()); }, damagedSet(damaged)},
        {"restore from a damaged set with a log", [&] { return AccountSetFiles::restore(damagedWithLog, target, setPath()); },
         damagedSet(damagedWithLog)},
        {"restore onto a folder", [&] { return AccountSetFiles::restore(backup, folderSet, setPath()); },
         QStringLiteral("恢复未完成，账套文件未作更改。不能保存为“%1”").arg(db::resolvedPath(folderSet)) + aFolder
             + QStringLiteral("。请另取一个文件名。")},
        {"backup onto a folder", [&] { return AccountSetFiles::backup(setPath(), folderSet); },
         QStringLiteral("备份未完成，账套未受影响。不能保存为“%1”").arg(db::resolvedPath(folderSet)) + aFolder
             + QStringLiteral("。请另取一个文件名。")},
    };
    // A second try finds what the first left and says the same.
    for (const Case& c : cases) {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const AccountSetFiles::Result r = c.run();
            EXPECT_FALSE(r.ok) << c.what;
            EXPECT_EQ(r.message, c.message) << c.what << ", attempt " << attempt;
        }
    }
    EXPECT_TRUE(soundSet(target));
    EXPECT_EQ(billCount(target), bills);
    // A source found damaged is refused before the target is taken alone, so a program logged
    // in to the target changes nothing in the answer.
    {
        const std::unique_ptr<OtherProgram> user = loggedIn(target, false);
        ASSERT_EQ(user->next(), QByteArray("logged in"));
        EXPECT_EQ(AccountSetFiles::restore(damaged, target, setPath()).message, damagedSet(damaged));
    }
    EXPECT_EQ(QDir(folderSet).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(workFiles(), QStringList());

    // The restore dialog does not offer to overwrite a folder.
    frmBackupRestore1 dialog;
    prompts.answerFile(backup);
    dialog.txt0()->browse();
    prompts.answerFile(folderSet);
    dialog.txt1()->browse();
    prompts.clear();
    dialog.cmdXPClose_Click();
    EXPECT_EQ(prompts.messages(), QStringList{cases[3].message});
}

// While another program compacts or restores a set, a log-in to it and a save in it are told
// so at once, and go through once it is done.
// A named pipe or a device is opened nowhere: restore from one or onto one, a backup onto one
// and a compaction of one are refused at once for what it is (never as a missing file), and
// no lock or work file is made beside it.
TEST_F(AccountSetFilesTest, NamedPipesAndDevicesAreRefusedForWhatTheyAre)
{
    PELVAN_FILE_SET_ONLY();
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    const QString target = path(QStringLiteral("target.qv"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), target).ok);
    const QString pipe = path(QStringLiteral("管道.qv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = path(QStringLiteral("设备.qvb"));
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(device).constData()), 0);
    const QString pipeIs = QStringLiteral("它是命名管道，不是普通文件");
    const auto cannotOpen = [](const QString& file, const QString& is) {
        return QStringLiteral("无法打开“%1”：%2。请选择正确的账套文件。").arg(file, is);
    };
    const auto cannotSave = [](const QString& file, const QString& is) {
        return QStringLiteral("不能保存为“%1”：%2。请另取一个文件名。").arg(db::resolvedPath(file), is);
    };
    struct Case {
        const char* what;
        std::function<AccountSetFiles::Result()> run;
        QString message;
    };
    const Case cases[] = {
        {"restore from a pipe", [&] { return AccountSetFiles::restore(pipe, target, setPath()); },
         cannotOpen(pipe, pipeIs) + QStringLiteral("\n账套文件未作更改。")},
        {"restore from a device", [&] { return AccountSetFiles::restore(device, target, setPath()); },
         cannotOpen(device, QStringLiteral("它是字符设备，不是普通文件")) + QStringLiteral("\n账套文件未作更改。")},
        {"restore onto a pipe", [&] { return AccountSetFiles::restore(backup, pipe, setPath()); },
         QStringLiteral("恢复未完成，账套文件未作更改。") + cannotSave(pipe, pipeIs)},
        {"backup onto a pipe", [&] { return AccountSetFiles::backup(setPath(), pipe, AccountSetFiles::Existing::Replace); },
         QStringLiteral("备份未完成，账套未受影响。") + cannotSave(pipe, pipeIs)},
        {"backup of a pipe", [&] { return AccountSetFiles::backup(pipe, path(QStringLiteral("c.qvb"))); },
         QStringLiteral("备份未完成，账套未受影响。") + cannotOpen(pipe, pipeIs)},
        {"compaction of a pipe", [&] { return AccountSetFiles::compact(pipe); },
         QStringLiteral("整理压缩未完成，账套未受影响。") + cannotOpen(db::resolvedPath(pipe), pipeIs)},
    };
    for (const Case& c : cases) {
        const AccountSetFiles::Result r = c.run();
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
    }
    for (const QString& file : {pipe, device})
        EXPECT_FALSE(QFileInfo::exists(db::AccountSetLock::lockFilePath(file))) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("c.qvb"))));
    EXPECT_EQ(workFiles(), QStringList());
    EXPECT_TRUE(soundSet(target));
}

// Two programs save bills while the set's file is renamed, or given a second name and its
// first one removed. Their saves from then on are refused and told; every bill either was told
// saved is in the file under its new name, whose stock still equals a rebuild. A save that
// committed as the name moved is not told saved but told to be looked for: only such a bill
// may be in the file untold.
TEST_F(AccountSetFilesTest, NoSaveToldDoneIsLostWhenTheSetMovesAway)
{
    PELVAN_FILE_SET_ONLY();
    const QString moved = path(QStringLiteral("moved.qv"));
    const auto rename = [&](const QString& set) {
        return std::rename(QFile::encodeName(set).constData(), QFile::encodeName(moved).constData()) == 0;
    };
    const auto linkAndRemove = [&](const QString& set) {
        return ::link(QFile::encodeName(set).constData(), QFile::encodeName(moved).constData()) == 0 && QFile::remove(set);
    };
    // The log left beside a moved set's old name would be played back into a set made under
    // that name later: each round has names of its own.
    int sets = 0;
    for (const auto& move : {std::function<bool(const QString&)>(rename), std::function<bool(const QString&)>(linkAndRemove)}) {
        for (int round = 0; round < 5; ++round) {
            const QString set = path(QStringLiteral("books%1.qv").arg(++sets));
            QFile::remove(moved);
            ASSERT_TRUE(AccountSetFiles::backup(setPath(), set).ok);
            const qint64 before = billCount(set);
            // Each saves a bill at a time through a connection of its own, as the bill window
            // does, and stops at the first refusal, as its operator would log in again. A
            // refused save names its bill; a refused log-in wrote nothing.
            const auto saving = [set](qint64 first) {
                return std::make_unique<OtherProgram>([set, first](const OtherProgram::Say& say) {
                    for (qint64 id = first;; ++id) {
                        const db::ConnectionPtr c = db::Connection::open(set);
                        if (!c) {
                            say("not opened");
                            return;
                        }
                        try {
                            saveBill(*c, id);
                            say(QByteArray::number(id));
                        } catch (const db::DbError& e) {
                            say("refused " + QByteArray::number(id) + ' ' + e.message().toUtf8().replace('\n', ' '));
                            return;
                        }
                    }
                });
            };
            const std::unique_ptr<OtherProgram> programs[] = {saving(900000), saving(800000)};
            QSet<qint64> told;
            for (const auto& program : programs) {
                for (int i = 0; i < 3 + round; ++i) {
                    const QByteArray line = program->next();
                    bool saved = false;
                    told.insert(line.toLongLong(&saved));
                    ASSERT_TRUE(saved) << line.toStdString();
                }
            }
            ASSERT_TRUE(move(set));
            static const QRegularExpression refused(QStringLiteral("^refused (\\d+) (.*)$"));
            QSet<qint64> toLookFor;
            for (const auto& program : programs) {
                QByteArray line;
                for (bool saved = true; saved;) {
                    line = program->next();
                    const qint64 id = line.toLongLong(&saved);
                    if (saved)
                        told.insert(id);
                }
                if (line == "not opened")
                    continue;
                const QRegularExpressionMatch refusal = refused.match(QString::fromUtf8(line));
                ASSERT_TRUE(refusal.hasMatch()) << line.toStdString();
                if (refusal.captured(2) == db::FileIdentity::movedWhileSaving(set))
                    toLookFor.insert(refusal.captured(1).toLongLong());
                else
                    EXPECT_EQ(refusal.captured(2), db::FileIdentity::movedAway(set));
            }
            for (const auto& program : programs)
                program->kill();
            const db::ConnectionPtr c = db::Connection::open(moved);
            QSet<qint64> stored;
            c->forEachRow(QStringLiteral("SELECT finterid FROM icstockbill WHERE finterid >= 800000"), {},
                          [&](const db::RowView& row) { stored.insert(row.integer(0)); });
            EXPECT_EQ(told - stored, QSet<qint64>()) << "round " << round;
            EXPECT_EQ((stored - told) - toLookFor, QSet<qint64>()) << "round " << round;
            EXPECT_EQ(billCount(moved), before + stored.size());
            EXPECT_TRUE(soundSet(moved));
        }
    }
}

TEST_F(AccountSetFilesTest, ALogInOrASaveThatMeetsACompactionSaysSo)
{
    PELVAN_FILE_SET_ONLY();
    const QString other = path(QStringLiteral("other.qv"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), other).ok);
    auto compacting = std::make_unique<OtherProgram>([other](const OtherProgram::Say& say) {
        static const AccountSetAlone alone(other);
        say("alone");
    });
    ASSERT_EQ(compacting->next(), QByteArray("alone"));

    frmLogin login;
    const auto logIn = [&] {
        login.txt(0)->setText(other);
        login.txt(1)->setText(QStringLiteral("管理员"));
        login.txt(2)->clear();
        login.cmdXPOK_Click();
    };
    // As the bill window opens the set to save a bill.
    const auto save = [] { return bool(mdlMain::DbScope()); };
    Session working = session();
    working.connection.filePath = other;
    publishSession(working);

    logIn();
    EXPECT_FALSE(login.loggedIn());
    EXPECT_FALSE(save());
    const QStringList told = prompts.messages();
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told.at(0), QStringLiteral("另一个程序正在整理压缩或恢复此账套，现在不能使用它。请等它完成后再试。"));
    EXPECT_TRUE(told.at(1).contains(QStringLiteral("另一个程序正在整理压缩或恢复此账套，操作没有完成。请稍候片刻再试。")))
        << told.at(1).toStdString();
    for (const QString& message : told)
        EXPECT_FALSE(message.contains(QStringLiteral("只读")) || message.contains(QStringLiteral("权限"))) << message.toStdString();

    compacting.reset();
    prompts.clear();
    EXPECT_TRUE(save());
    logIn();
    EXPECT_TRUE(login.loggedIn()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AccountSetFilesTest, RestoreReadsItsSourceWithoutChangingIt)
{
    PELVAN_FILE_SET_ONLY();
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    // A byte copy of a set that was in use is in WAL mode.
    const QString copied = path(QStringLiteral("copied.qvb"));
    db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    ASSERT_TRUE(QFile::copy(setPath(), copied));
    const QString target = path(QStringLiteral("target.qv"));
    for (const QString& source : {backup, copied}) {
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0444), 0);
        const QByteArray before = contentOf(source);
        const struct stat was = statOf(source);
        const AccountSetFiles::Result r = AccountSetFiles::restore(source, target, setPath());
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(contentOf(source), before) << source.toStdString();
        const struct stat is = statOf(source);
        EXPECT_EQ(is.st_mtim.tv_sec, was.st_mtim.tv_sec);
        EXPECT_EQ(is.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
        for (const char* suffix : {"-wal", "-shm"})
            EXPECT_FALSE(QFileInfo::exists(source + QLatin1String(suffix))) << source.toStdString() << suffix;
        EXPECT_TRUE(soundSet(target));
    }
}

TEST_F(AccountSetFilesTest, ABackupWhoseWriterDiedIsRestoredAsItWasLastCompleteAndStaysUnchanged)
{
    PELVAN_FILE_SET_ONLY();
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    const qint64 bills = billCount(setPath());
    ASSERT_GT(bills, 0);
    // A writer that deletes every bill, has part of the change spill into the file and dies
    // before it commits: the file holds a half-made change, its journal the pages it replaced.
    OtherProgram writer([backup](const OtherProgram::Say& say) {
        sqlite3* handle = nullptr;
        sqlite3_open(QFile::encodeName(backup).constData(), &handle);
        const int rc = sqlite3_exec(handle,
                                    "PRAGMA cache_size=10; BEGIN; DELETE FROM icstockbillentry; DELETE FROM icstockbill; "
                                    "CREATE TABLE filler AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                    "SELECT randomblob(1000) AS b FROM n",
                                    nullptr, nullptr, nullptr);
        say(QByteArray::number(rc));
    });
    ASSERT_EQ(writer.next(), QByteArray("0"));
    writer.kill();
    const QString journal = backup + QStringLiteral("-journal");
    ASSERT_GT(QFileInfo(journal).size(), 0);
    ASSERT_FALSE(AccountSetFiles::accountSetProblem(backup, db::Connection::OpenMode::ReadOnly).isEmpty());
    const QByteArray backupBytes = contentOf(backup);
    const QByteArray journalBytes = contentOf(journal);

    const QString target = path(QStringLiteral("target.qv"));
    const AccountSetFiles::Result r = AccountSetFiles::restore(backup, target, setPath());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(soundSet(target));
    EXPECT_EQ(billCount(target), bills);
    EXPECT_EQ(contentOf(backup), backupBytes);
    EXPECT_EQ(contentOf(journal), journalBytes);
    EXPECT_EQ(workFiles(), QStringList());
}

TEST_F(AccountSetFilesTest, LeftoversOfInterruptedRunsGoTheNextTimeAndNothingElseDoes)
{
    PELVAN_FILE_SET_ONLY();
    const QString set = setPath();
    // A run killed halfway, and one still writing.
    const auto writer = [set](const OtherProgram::Say& say) {
        const struct stat st = statOf(set);
        static AccountSetTemp temp(set, st, st.st_mode);
        db::Connection::open(set)->execute(QStringLiteral("VACUUM INTO ?"), {temp.path()});
        say(temp.path().toUtf8());
    };
    OtherProgram killed(writer);
    const QString dead = QString::fromUtf8(killed.next());
    killed.kill();
    OtherProgram running(writer);
    const QString live = QString::fromUtf8(running.next());
    ASSERT_TRUE(QFileInfo(dead).size() > 0 && QFileInfo(live).size() > 0);
    const QByteArray liveContent = contentOf(live);

    const auto make = [](const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    for (const QString& journal : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        make(dead + journal);
    const QString orphan = path(QStringLiteral("old.qv.0123456789abcdef0123456789abcdef.pelvan-tmp-journal"));
    make(orphan);
    const QStringList others{QStringLiteral("账套.qv.0123456789abcdef0123456789abcdef.tmp"), QStringLiteral("notes.pelvan-tmp"),
                             QStringLiteral("a.qv.0123456789abcdef0123456789abcde.pelvan-tmp"),
                             QStringLiteral("a.qv.0123456789ABCDEF0123456789ABCDEF.pelvan-tmp"), QStringLiteral("a.pelvan-tmp.qv")};
    for (const QString& name : others)
        make(path(name));

    ASSERT_TRUE(AccountSetFiles::compact(setPath()).ok);
    EXPECT_EQ(workFiles(), QStringList{QFileInfo(live).fileName()});
    EXPECT_EQ(contentOf(live), liveContent);
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(path(name))) << name.toStdString();

    // Once its writer is gone, the next backup into the folder clears it too.
    running.kill();
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), path(QStringLiteral("b.qvb"))).ok);
    EXPECT_EQ(workFiles(), QStringList());
}

TEST_F(AccountSetFilesTest, TheCommandsAreForAdministratorsAndWriteNothingOtherwise)
{
    PELVAN_FILE_SET_ONLY();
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
    PELVAN_FILE_SET_ONLY();
    prompts.onDialog(QStringLiteral("frmBackupRestore"), [&](QDialog& d) {
        auto& dialog = static_cast<frmBackupRestore&>(d);
        EXPECT_EQ(dialog.txt0()->path(), QDir::toNativeSeparators(frmBackupRestore::proposedName())) << "a name is proposed";
        dialog.txt0()->box()->clear();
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
        dialog.cmdXPClose_Click();
        return dialog.result();
    });
    mainWindow().run(QStringLiteral("MenuStockRestore"));
    // The set in use is refused before the operator is asked to replace it.
    EXPECT_EQ(prompts.messages(),
              (QStringList{QStringLiteral("请选择备份文件！"), QStringLiteral("请输入账套文件名！"),
                           QStringLiteral("选定的账套文件是当前登陆的文件,不能恢复!")}));
}

} // namespace
