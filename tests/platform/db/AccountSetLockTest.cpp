#include "platform/db/AccountSetLock.h"
#include "platform/db/Connection.h"
#include "tests/support/OtherProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
    ASSERT_TRUE(QFile::link(set, dir.filePath(QStringLiteral("link.qv"))));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString lockFile = AccountSetLock::lockFilePath(set);
    for (const QString& spelling : {QStringLiteral("./账套.qv"), QStringLiteral("link.qv"), dir.filePath(QStringLiteral("x/../账套.qv"))})
        EXPECT_EQ(AccountSetLock::lockFilePath(spelling), lockFile) << spelling.toStdString();
    QDir::setCurrent(cwd);
    EXPECT_EQ(lockFile, QFileInfo(set).canonicalFilePath() + QStringLiteral("-lock"));

    const mode_t mask = ::umask(0077);
    std::unique_ptr<AccountSetLock> claim = AccountSetLock::take(dir.filePath(QStringLiteral("link.qv")), Kind::Shared);
    ::umask(mask);
    ASSERT_TRUE(claim);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(lockFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_EQ(otherAsks(Kind::Exclusive).contains("另一个程序正在使用此账套"), true);
    claim.reset();
    EXPECT_TRUE(QFileInfo::exists(lockFile));   // never removed: a removed lock file locks nothing
}

} // namespace
