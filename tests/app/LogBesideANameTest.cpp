#include "app/accountset/AccountSetFiles.h"
#include "app/login/AccountSetCreator.h"
#include "platform/db/AccountSetLock.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/OtherProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

using testing_support::OtherProgram;

class LogBesideANameTest : public testing_support::AccountSetFixture {
protected:
    QString path(const QString& name) const { return QDir(folder()).filePath(name); }

    static qint64 count(const QString& set, const char* sql)
    {
        return db::Connection::open(set)->scalar(QString::fromLatin1(sql)).toLongLong();
    }

    // A program logged in to the set `name` that saves a change which stays in the set's log
    // (its automatic checkpoints are off): the table left_behind, which no other set here has.
    // Then, when `movedTo` is given, the set is renamed away. The program keeps running until
    // the caller kills it; its log and the log's index stay beside `name` either way.
    static std::unique_ptr<OtherProgram> changeOnlyInTheLog(const QString& name, const QString& movedTo)
    {
        auto program = std::make_unique<OtherProgram>([name, movedTo](const OtherProgram::Say& say) {
            static const std::unique_ptr<db::AccountSetLock> session =
                db::AccountSetLock::take(name, db::AccountSetLock::Kind::Shared);
            sqlite3* handle = nullptr;
            sqlite3_open(QFile::encodeName(name).constData(), &handle);
            const int rc = sqlite3_exec(handle,
                                        "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                                        "CREATE TABLE left_behind (x); INSERT INTO left_behind VALUES (1)",
                                        nullptr, nullptr, nullptr);
            const bool moved =
                movedTo.isEmpty() || std::rename(QFile::encodeName(name).constData(), QFile::encodeName(movedTo).constData()) == 0;
            say(session && rc == SQLITE_OK && moved ? "saved" : "failed");
        });
        EXPECT_EQ(program->next(), QByteArray("saved"));
        EXPECT_GT(QFileInfo(name + QStringLiteral("-wal")).size(), 0);
        EXPECT_TRUE(QFileInfo::exists(name + QStringLiteral("-shm")));
        return program;
    }

    // Whether the set at `name`, opened as a log-in opens it, passes the integrity check and
    // holds the log's change exactly when `withLogsChange`.
    static ::testing::AssertionResult soundSet(const QString& name, bool withLogsChange)
    {
        const QString problem = AccountSetFiles::accountSetProblem(name);
        if (!problem.isEmpty())
            return ::testing::AssertionFailure() << problem.toStdString();
        if (db::Connection::open(name)->tableExists(QStringLiteral("left_behind")) != withLogsChange)
            return ::testing::AssertionFailure() << (withLogsChange ? "the set's own log was lost" : "a stale log was played in");
        return ::testing::AssertionSuccess();
    }
};

// Every way that puts a file under a set's name, where the log of the set that had the name
// before lies beside it: renamed away (its program killed after the move), or still there and
// replaced. The file put there never reads that log. A compaction rewrites the set itself: its
// own log is part of it and stays in it.
TEST_F(LogBesideANameTest, EveryWayThatPutsAFileUnderANameLeavesNoOldLogBesideIt)
{
    PELVAN_FILE_SET_ONLY();
    // A second user, whom a new set made from this one does not keep.
    db().execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (9, 'clerk', '', 0)"));
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    const qint64 bills = count(setPath(), "SELECT count(*) FROM icstockbill");
    const qint64 users = count(setPath(), "SELECT count(*) FROM tblUser");
    ASSERT_GT(bills, 0);
    ASSERT_EQ(users, 2);

    using Way = std::function<AccountSetFiles::Result(const QString&)>;
    const Way newSet = [&](const QString& name) {
        const AccountSetCreator::Result r = AccountSetCreator::create(setPath(), name, QString());
        return AccountSetFiles::Result{r.ok, r.message, r.icon};
    };
    const Way restore = [&](const QString& name) { return AccountSetFiles::restore(backup, name, setPath()); };
    const Way backUp = [&](const QString& name) { return AccountSetFiles::backup(setPath(), name); };
    const Way replacingBackUp = [&](const QString& name) {
        return AccountSetFiles::backup(setPath(), name, AccountSetFiles::Existing::Replace);
    };
    const Way compact = [](const QString& name) { return AccountSetFiles::compact(name); };
    struct Case {
        const char* way;
        Way run;
        bool renamedAway;   // else the set stays under its name and its log is its own
        qint64 bills;       // in the set under the name afterwards
        qint64 users;
        bool withLogsChange;
    };
    const Case cases[] = {
        {"new set", newSet, true, 0, 1, false},
        {"restore", restore, true, bills, users, false},
        {"restore over", restore, false, bills, users, false},
        {"backup", backUp, true, bills, users, false},
        {"carry-forward copy over", replacingBackUp, false, bills, users, false},
        {"compaction", compact, false, bills, users, true},
    };
    int round = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.way);
        const QString name = path(QStringLiteral("w%1.qv").arg(++round));
        const QString moved = path(QStringLiteral("moved%1.qv").arg(round));
        ASSERT_TRUE(AccountSetFiles::backup(setPath(), name).ok);
        changeOnlyInTheLog(name, k.renamedAway ? moved : QString())->kill();

        const AccountSetFiles::Result r = k.run(name);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_TRUE(soundSet(name, k.withLogsChange));
        EXPECT_EQ(count(name, "SELECT count(*) FROM icstockbill"), k.bills);
        EXPECT_EQ(count(name, "SELECT count(*) FROM tblUser"), k.users);
        // The set renamed away keeps what it saved: its log went with its program, not with it.
        if (k.renamedAway)
            EXPECT_TRUE(QFileInfo::exists(moved));
    }
}

// A backup of a set on a server is a file set too, and its file goes under its name the same way.
TEST_F(LogBesideANameTest, ABackupOfAServerSetLeavesNoOldLogBesideItsFile)
{
    if (!onServer())
        GTEST_SKIP() << "backs up a set kept on a server";
    const QString name = path(QStringLiteral("w1.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), name).ok);
    changeOnlyInTheLog(name, path(QStringLiteral("moved.qvb")))->kill();

    const AccountSetFiles::Result r = AccountSetFiles::backup(setPath(), name);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(soundSet(name, false));
    EXPECT_EQ(count(name, "SELECT count(*) FROM icstockbill"), db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong());
}

// While the program of the set renamed away still runs, its log beside the old name may be in
// use: nothing is put under the name, and the refusal names the log and says what to do. Once
// that program has ended, the name is free as soon as its log can go.
TEST_F(LogBesideANameTest, ALogStillInUseBesideANameKeepsEveryFileAway)
{
    PELVAN_FILE_SET_ONLY();
    const QString backup = path(QStringLiteral("b.qvb"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), backup).ok);
    const QString name = path(QStringLiteral("w7.qv"));
    ASSERT_TRUE(AccountSetFiles::backup(setPath(), name).ok);
    std::unique_ptr<OtherProgram> program = changeOnlyInTheLog(name, path(QStringLiteral("w7-old.qv")));
    const QString wal = name + QStringLiteral("-wal");
    const QString shm = name + QStringLiteral("-shm");
    const QByteArray walBytes = [&] {
        QFile f(wal);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    const QString refusal = QStringLiteral("“%1”旁边有日志文件“%2”、“%3”，另一个程序仍在使用它们（它登录的账套原来用的是这个名字，"
                                           "后来被改名或移走了）。账套文件放在这个名字下会读入这些日志而损坏，因此没有进行。\n"
                                           "请关闭所有使用该账套的程序后再试，届时这些日志文件会被删除；或者另选一个文件名。")
                                .arg(name, wal, shm);
    struct Case {
        const char* way;
        std::function<QString()> run;   // the refusal told
        QString expected;
    };
    const Case cases[] = {
        {"new set", [&] { return AccountSetCreator::create(setPath(), name, QString()).message; }, refusal},
        {"restore", [&] { return AccountSetFiles::restore(backup, name, setPath()).message; },
         QStringLiteral("恢复未完成，账套文件未作更改。") + refusal},
        {"backup", [&] { return AccountSetFiles::backup(setPath(), name).message; },
         QStringLiteral("备份未完成，账套未受影响。") + refusal},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.way);
        EXPECT_EQ(k.run(), k.expected);
        EXPECT_FALSE(QFileInfo::exists(name));
        QFile f(wal);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), walBytes);
        EXPECT_TRUE(QFileInfo::exists(shm));
    }
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.pelvan-tmp*"), QStringLiteral("*.tmp*")}, QDir::Files), QStringList());

    // A log that cannot be removed keeps the file away too, and says which it is.
    program->kill();
    ASSERT_TRUE(QFile::remove(wal));
    ASSERT_TRUE(QDir().mkpath(wal + QStringLiteral("/x")));
    EXPECT_EQ(AccountSetCreator::create(setPath(), name, QString()).message,
              QStringLiteral("无法删除旧的日志文件“%1”：它是一个文件夹，不是文件\n它不属于任何账套，留在那里会损坏放在这个名字下的账套。"
                             "请删除该文件后再试。")
                  .arg(wal));
    EXPECT_FALSE(QFileInfo::exists(name));
    ASSERT_TRUE(QDir(wal).removeRecursively());

    const AccountSetCreator::Result made = AccountSetCreator::create(setPath(), name, QString());
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    EXPECT_TRUE(soundSet(name, false));
    EXPECT_EQ(count(name, "SELECT count(*) FROM icstockbill"), 0);
}

} // namespace
