#include "platform/db/AccountSetLock.h"
#include "platform/db/Connection.h"
#include "platform/db/file/ResolvedPath.h"
#include "tests/support/Identities.h"
#include "tests/support/OtherProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using db::AccountSetLock;
using testing_support::OtherProgram;
using Kind = AccountSetLock::Kind;

class AccountSetLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        set = dir.filePath(QStringLiteral("账套.qv"));
        ASSERT_TRUE(db::Connection::open(set, nullptr, db::Connection::OpenMode::CreateIfMissing));
    }

    // What another program gets when it asks for a claim of `kind`: "ok", or the refusal.
    QByteArray otherAsks(Kind kind) const
    {
        const QString path = set;
        OtherProgram other([path, kind](const OtherProgram::Say& say) {
            QString refusal;
            say(AccountSetLock::take(path, kind, &refusal) ? QByteArray("ok") : refusal.toUtf8());
        });
        return other.next();
    }

    QTemporaryDir dir;
    QString set;
};

TEST_F(AccountSetLockTest, ALoggedInProgramKeepsOthersFromTakingTheSetAlone)
{
    const QString path = set;
    auto other = std::make_unique<OtherProgram>([path](const OtherProgram::Say& say) {
        static std::unique_ptr<AccountSetLock> session = AccountSetLock::take(path, Kind::Shared);
        say(session ? "logged in" : "refused");
    });
    ASSERT_EQ(other->next(), QByteArray("logged in"));

    QString refusal;
    EXPECT_FALSE(AccountSetLock::take(set, Kind::Exclusive, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("另一个程序正在使用此账套"))) << refusal.toStdString();
    std::unique_ptr<AccountSetLock> mine = AccountSetLock::take(set, Kind::Shared);
    ASSERT_TRUE(mine);   // two programs work side by side as before
    EXPECT_FALSE(AccountSetLock::take(set, Kind::Exclusive));

    // A program that dies lets go at once.
    other->kill();
    std::unique_ptr<AccountSetLock> alone = AccountSetLock::take(set, Kind::Exclusive, &refusal);
    ASSERT_TRUE(alone) << refusal.toStdString();
    const QByteArray refused = otherAsks(Kind::Shared);
    EXPECT_TRUE(refused.contains("另一个程序正在整理压缩或恢复此账套")) << refused.constData();
    EXPECT_NE(otherAsks(Kind::Exclusive), QByteArray("ok"));

    // The end of the exclusive claim leaves this program's session claim in force.
    alone.reset();
    EXPECT_EQ(otherAsks(Kind::Shared), QByteArray("ok"));
    EXPECT_NE(otherAsks(Kind::Exclusive), QByteArray("ok"));
    mine.reset();
    EXPECT_EQ(otherAsks(Kind::Exclusive), QByteArray("ok"));
}

TEST_F(AccountSetLockTest, EverySpellingOfTheSetMeetsOneLockFileWithTheSetsProtection)
{
    ASSERT_EQ(::chmod(QFile::encodeName(set).constData(), 0660), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // A link, a chain of links, a relative link from another folder, and a link to a set not
    // made yet.
    const QList<std::pair<QString, QString>> links{{QStringLiteral("link.qv"), set},
                                                   {QStringLiteral("chain.qv"), QStringLiteral("link.qv")},
                                                   {QStringLiteral("sub/rel.qv"), QStringLiteral("../chain.qv")},
                                                   {QStringLiteral("later-link.qv"), QStringLiteral("later.qv")}};
    for (const auto& [name, target] : links)
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(dir.filePath(name)).constData()), 0);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString lockFile = AccountSetLock::lockFilePath(set);
    for (const QString& spelling : {QStringLiteral("./账套.qv"), QStringLiteral("link.qv"), QStringLiteral("chain.qv"),
                                    QStringLiteral("sub/rel.qv"), dir.filePath(QStringLiteral("x/../账套.qv"))})
        EXPECT_EQ(AccountSetLock::lockFilePath(spelling), lockFile) << spelling.toStdString();
    QDir::setCurrent(cwd);
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    EXPECT_EQ(lockFile, QFileInfo(set).canonicalFilePath() + QStringLiteral("-lock"));
    EXPECT_EQ(AccountSetLock::lockFilePath(dir.filePath(QStringLiteral("later-link.qv"))), folder + QStringLiteral("/later.qv-lock"));

    const mode_t mask = ::umask(0077);
    std::unique_ptr<AccountSetLock> claim = AccountSetLock::take(dir.filePath(QStringLiteral("sub/rel.qv")), Kind::Shared);
    ::umask(mask);
    ASSERT_TRUE(claim);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(lockFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_EQ(otherAsks(Kind::Exclusive).contains("另一个程序正在使用此账套"), true);
    claim.reset();
    EXPECT_TRUE(QFileInfo::exists(lockFile));   // never removed: a removed lock file locks nothing
}

// A set answers to one name. While its file has other hard links, no claim of either kind is
// given through any name, a symbolic link included, and no lock file is made for the other
// names; a claim held from before the links stays. A symbolic link to the file with one name
// claims the set itself.
TEST_F(AccountSetLockTest, AFileWithOtherHardLinksIsClaimedThroughNoName)
{
    const std::unique_ptr<AccountSetLock> before = AccountSetLock::take(set, Kind::Shared);
    ASSERT_TRUE(before);
    const QTemporaryDir elsewhere;
    const QString second = elsewhere.filePath(QStringLiteral("第二.qv"));
    const QString third = dir.filePath(QStringLiteral("third.qv"));
    const QString symbolic = dir.filePath(QStringLiteral("symbolic.qv"));
    for (const QString& name : {second, third})
        ASSERT_EQ(::link(QFile::encodeName(set).constData(), QFile::encodeName(name).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(set).constData(), QFile::encodeName(symbolic).constData()), 0);

    const QString why[] = {
        QStringLiteral("通过不同的名字使用此账套的程序互相不知道对方，会丢失彼此保存的数据，甚至损坏账套，因此不能通过它登录或备份。"),
        QStringLiteral("此项操作会以新文件替换它，而硬链接仍指向旧文件，账套会分成两个，因此没有进行。"),
    };
    struct Case {
        QString name;
        QString named;   // the file the refusal names: where the name leads
    };
    for (const Case& c : {Case{set, set}, Case{second, second}, Case{third, third}, Case{symbolic, set}}) {
        for (const Kind kind : {Kind::Shared, Kind::Exclusive}) {
            QString refusal;
            EXPECT_FALSE(AccountSetLock::take(c.name, kind, &refusal)) << c.name.toStdString();
            // The name worked through so far has its lock file beside it: that one is to stay.
            const QString keep = c.named == set
                ? QStringLiteral("请保留“%1”这个名字（此账套一直是通过它使用的），删除其他的名字。")
                : QStringLiteral("请保留一直用来使用此账套的那个名字（它旁边有同名、以“-lock”结尾的文件），删除“%1”。");
            EXPECT_EQ(refusal, QStringLiteral("账套文件“%1”还有 2 个硬链接（同一文件在其他位置的名字）。").arg(db::resolvedPath(c.named))
                                   + why[kind == Kind::Exclusive] + QLatin1Char('\n') + keep.arg(db::resolvedPath(c.named))
                                   + QStringLiteral("删除之前，请先关闭所有使用此账套的程序，否则它们尚未写入账套文件的数据会丢失。"
                                                    "如需在其他位置打开此账套，请改用符号链接。"))
                << c.name.toStdString();
        }
    }
    for (const QString& name : {second, third})
        EXPECT_FALSE(QFileInfo::exists(AccountSetLock::lockFilePath(name))) << name.toStdString();
    EXPECT_NE(otherAsks(Kind::Shared), QByteArray("ok"));

    for (const QString& name : {second, third})
        ASSERT_EQ(::unlink(QFile::encodeName(name).constData()), 0);
    QString refusal;
    EXPECT_TRUE(AccountSetLock::take(symbolic, Kind::Shared, &refusal)) << refusal.toStdString();
    EXPECT_EQ(AccountSetLock::lockFilePath(symbolic), AccountSetLock::lockFilePath(set));
    EXPECT_EQ(otherAsks(Kind::Shared), QByteArray("ok"));
}

// A lock file made before its set, or while the set was protected otherwise, takes the set's
// protection at the next claim, so that the claim needing to write it is not refused.
TEST_F(AccountSetLockTest, TheLockFileFollowsTheSetsProtection)
{
    const gid_t group = testing_support::otherGroup();
    struct Case {
        const char* name;
        mode_t atFirstClaim;   // 0: the set is not there yet
        mode_t later;
    };
    const Case cases[] = {
        {"made-after-its-lock.qv", 0, 0660},
        {"read-only-at-first.qv", 0440, 0660},
        {"made-private.qv", 0660, 0600},
    };
    const mode_t mask = ::umask(0022);
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        const QByteArray name = QFile::encodeName(path);
        if (c.atFirstClaim != 0) {
            ASSERT_TRUE(db::Connection::open(path, nullptr, db::Connection::OpenMode::CreateIfMissing));
            ASSERT_EQ(::chmod(name.constData(), c.atFirstClaim), 0);
        }
        ASSERT_TRUE(AccountSetLock::take(path, Kind::Shared)) << c.name;
        if (c.atFirstClaim == 0)
            ASSERT_TRUE(db::Connection::open(path, nullptr, db::Connection::OpenMode::CreateIfMissing));
        ASSERT_EQ(::chown(name.constData(), uid_t(-1), group), 0);
        ASSERT_EQ(::chmod(name.constData(), c.later), 0);
        QString refusal;
        EXPECT_TRUE(AccountSetLock::take(path, Kind::Exclusive, &refusal)) << c.name << ": " << refusal.toStdString();
        struct stat lock {};
        ASSERT_EQ(::stat(QFile::encodeName(AccountSetLock::lockFilePath(path)).constData(), &lock), 0);
        EXPECT_EQ(lock.st_mode & 07777, c.later) << c.name;
        EXPECT_EQ(lock.st_gid, group) << c.name;
    }
    ::umask(mask);
}

// Another user of the set's group, as a second program: it takes the set alone once the lock
// file has the set's protection, and is told what stands in its way when it may not write it.
TEST_F(AccountSetLockTest, AGroupMemberClaimsTheSetAsTheLockFileAllows)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run a program as another user";
    constexpr uid_t kMember = 4243;
    const gid_t group = testing_support::otherGroup();
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0770), 0);
    const QString path = dir.filePath(QStringLiteral("shared.qv"));
    const QByteArray name = QFile::encodeName(path);
    const mode_t mask = ::umask(0022);
    // The owner's program claims the set before it is made, then logs in to it.
    ASSERT_TRUE(AccountSetLock::take(path, Kind::Shared));
    ASSERT_TRUE(db::Connection::open(path, nullptr, db::Connection::OpenMode::CreateIfMissing));
    ::umask(mask);
    ASSERT_EQ(::chown(name.constData(), uid_t(-1), group), 0);
    const QString lockFile = AccountSetLock::lockFilePath(path);
    const auto memberAsks = [&](Kind kind) {
        OtherProgram member([&](const OtherProgram::Say& say) {
            if (!testing_support::becomeUser(kMember, group))
                return say("no identity");
            QString refusal;
            // One line to tell, however many the refusal has.
            say(AccountSetLock::take(path, kind, &refusal) ? QByteArray("ok") : refusal.toUtf8().replace('\n', ' '));
        });
        return QString::fromUtf8(member.next());
    };

    ASSERT_EQ(::chmod(name.constData(), 0660), 0);
    ASSERT_TRUE(AccountSetLock::take(path, Kind::Shared));
    EXPECT_EQ(memberAsks(Kind::Exclusive), QStringLiteral("ok"));

    // A set the group may only read: so may its lock file.
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);
    ASSERT_TRUE(AccountSetLock::take(path, Kind::Shared));
    EXPECT_EQ(memberAsks(Kind::Shared), QStringLiteral("ok"));
    const QString refusal = memberAsks(Kind::Exclusive);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("账套的锁文件“%1”不能写入：没有权限").arg(lockFile))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("请检查该文件及账套所在文件夹的权限"))) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral("另一个程序"))) << refusal.toStdString();
}

} // namespace
