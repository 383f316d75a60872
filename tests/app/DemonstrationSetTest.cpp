#include "app/login/AccountSetCreator.h"
#include "app/login/DemonstrationSet.h"
#include "app/login/Startup.h"
#include "tests/support/OtherProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An installed program folder as the package leaves it: the shipped set read-only, in a folder
// owned by root that nobody else may write.
class ShippedSet : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(appFolder()));
        ASSERT_TRUE(writeFile(DemonstrationSet::shipped(appFolder()), "shipped set"));
        ::chmod(QFile::encodeName(DemonstrationSet::shipped(appFolder())).constData(), 0444);
        ::chmod(QFile::encodeName(appFolder()).constData(), 0755);
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    }

    QString appFolder() const { return m_dir.filePath(QStringLiteral("lib/pelvan")); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(ShippedSet, TheCopyIsTheClerksToWriteAndIsMadeOnlyOnce)
{
    const QString copy = path(QStringLiteral("data/Pelvan/演示账套.qv"));
    // A copy cut short by an earlier run is no set: it is made again whole.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
    ASSERT_TRUE(writeFile(copy + QStringLiteral(".part"), "cut"));
    ASSERT_TRUE(DemonstrationSet::copyOnce(DemonstrationSet::shipped(appFolder()), copy));
    EXPECT_EQ(contents(copy), QByteArray("shipped set"));
    EXPECT_TRUE(QFileInfo(copy).permissions() & QFileDevice::WriteOwner);
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".part")));
    // What the clerk did in the copy stays: it is never copied over again.
    ASSERT_TRUE(writeFile(copy, "the clerk's work"));
    EXPECT_TRUE(DemonstrationSet::copyOnce(DemonstrationSet::shipped(appFolder()), copy));
    EXPECT_EQ(contents(copy), QByteArray("the clerk's work"));
    EXPECT_FALSE(DemonstrationSet::copyOnce(path(QStringLiteral("no such set.qv")), path(QStringLiteral("other.qv"))));
}

// The developer's build folder is the developer's to write: the set there is used in place.
TEST_F(ShippedSet, ASetInAWritableBuildFolderOrAnyOtherSetIsLoggedInToAsNamed)
{
    if (::access(QFile::encodeName(appFolder()).constData(), W_OK) != 0)
        GTEST_SKIP() << "the folder must be writable here";
    ASSERT_TRUE(writeFile(DemonstrationSet::buildFolderMark(appFolder()), "build"));
    const QString shipped = DemonstrationSet::shipped(appFolder());
    EXPECT_EQ(DemonstrationSet::forLogIn(shipped, appFolder()), shipped);
    const QString other = path(QStringLiteral("shop.qv"));
    EXPECT_EQ(DemonstrationSet::forLogIn(other, appFolder()), other);
    EXPECT_EQ(DemonstrationSet::forLogIn(QStringLiteral("postgresql:///shop"), appFolder()), QStringLiteral("postgresql:///shop"));
}

// An installed program folder that this user may write (root may write any) is still not
// written: the user logs in to a copy of their own, and the shipped set stays as installed.
TEST_F(ShippedSet, AUserWhoCanWriteAnInstalledFolderStillLogsInToTheirOwnCopy)
{
    if (::access(QFile::encodeName(appFolder()).constData(), W_OK) != 0)
        GTEST_SKIP() << "the folder must be writable here";
    const QString shipped = DemonstrationSet::shipped(appFolder());
    const QString expected =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("演示账套.qv"));
    // A copy an earlier log-in of this test program made is not this folder's set.
    QFile::remove(expected);
    const QString got = DemonstrationSet::forLogIn(shipped, appFolder());
    ASSERT_NE(got, shipped);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(contents(got), QByteArray("shipped set"));
    EXPECT_EQ(QFileInfo(got).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                              | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    ASSERT_TRUE(QFile::remove(got));
    // Any other set is logged in to as named, in a folder without the shipped set too.
    const QString server = QStringLiteral("postgresql:///shop");
    EXPECT_EQ(DemonstrationSet::forLogIn(server, appFolder()), server);
    EXPECT_EQ(DemonstrationSet::forLogIn(server, path(QStringLiteral("no program here"))), server);
}

// Runs `work` as a clerk who is not root, with a data folder of their own; its exit code.
int asClerk(const QString& data, const std::function<bool()>& work)
{
    const uid_t clerk = 65534;
    if (!QDir().mkpath(data) || ::chown(QFile::encodeName(data).constData(), clerk, clerk) != 0)
        return -1;
    const pid_t child = testing_support::forkEndingWithTest();
    if (child == 0) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        if (::setgid(clerk) != 0 || ::setuid(clerk) != 0)
            ::_exit(2);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A clerk who is not root cannot write the installed program folder: the log-in takes their own
// copy, in their data folder, which they can write.
TEST_F(ShippedSet, AClerkWhoCannotWriteTheProgramFolderLogsInToTheirOwnCopy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to be a clerk without rights to the folder";
    const QString data = path(QStringLiteral("clerk-data"));
    const int outcome = asClerk(data, [&] {
        const QString got = DemonstrationSet::forLogIn(DemonstrationSet::shipped(appFolder()), appFolder());
        const QString expected =
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("演示账套.qv"));
        return got == expected && got.startsWith(data) && ::access(QFile::encodeName(got).constData(), W_OK) == 0
               && contents(got) == "shipped set";
    });
    EXPECT_EQ(outcome, 0) << "the clerk's log-in did not name a copy the clerk can write";
}

// 新建账套 reads the shipped set, which the clerk may only read, in a folder they cannot write.
TEST_F(ShippedSet, AClerkMakesANewSetFromTheShippedSet)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to be a clerk without rights to the folder";
    const QString shipped = DemonstrationSet::shipped(appFolder());
    ASSERT_TRUE(QFile::remove(shipped));
    ASSERT_TRUE(QFile::copy(DemonstrationSet::shipped(QCoreApplication::applicationDirPath()), shipped));
    ::chmod(QFile::encodeName(shipped).constData(), 0444);
    const QString data = path(QStringLiteral("clerk-data"));
    const QString made = data + QStringLiteral("/新账套.qv");
    const int outcome = asClerk(data, [&] { return AccountSetCreator::create(shipped, made, QString()).ok; });
    EXPECT_EQ(outcome, 0) << "the clerk could not make a new set from the shipped one";
    EXPECT_TRUE(QFileInfo::exists(made));
    EXPECT_FALSE(QFileInfo::exists(shipped + QStringLiteral("-shm")));
}

TEST(CommandLineSet, TheSetNamedAfterTheProgramIsProposedByItsFullName)
{
    const QString here = QDir::currentPath();
    struct Case {
        QStringList arguments;
        QString proposed;
    };
    const QList<Case> cases = {
        {{QStringLiteral("pelvan")}, QString()},
        {{QStringLiteral("pelvan"), QString()}, QString()},
        {{QStringLiteral("pelvan"), QStringLiteral("店/2024.qv")}, here + QStringLiteral("/店/2024.qv")},
        {{QStringLiteral("pelvan"), QStringLiteral("/home/shop/a b.qv")}, QStringLiteral("/home/shop/a b.qv")},
        {{QStringLiteral("pelvan"), QStringLiteral("postgresql://srv/shop")}, QStringLiteral("postgresql://srv/shop")},
    };
    for (const Case& c : cases) {
        mdlMain::proposeFromCommandLine(c.arguments);
        EXPECT_EQ(mdlMain::takeProposedAccountSet(), c.proposed) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
