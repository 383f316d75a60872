/*
 * Checks that compacting or restoring a server set respects the operators whose sessions were cut
 * off. The fixture builds a fresh server with two saving programs, and a table of works lets both
 * tests run compaction and restore through the same steps. One test waits until both programs hold
 * their claims again and expects the work to be refused; the other runs the work during the
 * interruption and expects the later saves to be refused. The tests call openShop themselves,
 * since one needs a new shop for each combination.
 */
#include "app/accountset/AccountSetFiles.h"
#include "platform/db/Connection.h"
#include "tests/support/OwnServer.h"
#include "tests/support/SavingClerks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testing_support::OwnServer;
using testing_support::SavingClerks;
using testing_support::SavingProgram;

// Two computers saving in a server set as clerks, when the server restarts or an administrator
// ends their sessions; then a third compacts or restores the set.
class ServerLostClaimsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OwnServer::serverPass())
            GTEST_SKIP() << "runs in the server pass";
    }

    // A server of the test's own with the set, a backup of it, and both computers logged in to
    // it as clerks, each having saved once.
    void openShop()
    {
        // On a repeated call the old programs go before the server they are connected to is
        // replaced.
        clerks.reset();
        server = std::make_unique<OwnServer>(QStringLiteral("shop"));
        set = server->set();
        clerks = std::make_unique<SavingClerks>(*server);
        // The owner's backup, to restore from.
        backup = QDir(dir.path()).filePath(QStringLiteral("backup.qvb"));
        // The directory lasts for the whole test, so an earlier round's backup would still be
        // there.
        QFile::remove(backup);
        const AccountSetFiles::Result made = AccountSetFiles::backup(set, backup);
        ASSERT_TRUE(made.ok) << made.message.toStdString();
        ASSERT_NO_FATAL_FAILURE(clerks->logInBoth());
    }

    // Opens a new session at each call, so none of the test's own stays open in the set while the
    // work runs.
    db::ConnectionPtr owner() const
    {
        QString error;
        db::ConnectionPtr c = db::Connection::open(set, &error);
        EXPECT_TRUE(c) << error.toStdString();
        return c;
    }

public:
    // The third computer's work, as its operator starts it.
    AccountSetFiles::Result compact() const { return AccountSetFiles::compact(set); }
    AccountSetFiles::Result restore() const
    {
        return AccountSetFiles::restore(backup, set, QDir(dir.path()).filePath(QStringLiteral("logged-in.qv")));
    }

protected:
    QTemporaryDir dir;
    std::unique_ptr<OwnServer> server;
    QString set;
    QString backup;
    std::unique_ptr<SavingClerks> clerks;
};

// The table below takes the addresses of compact and restore outside the fixture, which is why
// those two are public.
struct Work {
    const char* name;
    AccountSetFiles::Result (ServerLostClaimsTest::*run)() const;
    const char* done;
};
const Work kWorks[] = {{"compaction", &ServerLostClaimsTest::compact, "账套整理压缩成功！"},
                       {"restore", &ServerLostClaimsTest::restore, "数据恢复成功！"}};

TEST_F(ServerLostClaimsTest, ASetBothAreBackInIsNotCompactedOrRestored)
{
    ASSERT_NO_FATAL_FAILURE(openShop());
    clerks->interrupt(SavingClerks::Interruption::Restart);
    // They are back within about a second, idle as they stand.
    QElapsedTimer waited;
    waited.start();
    // Counts granted advisory locks under one objid; two or more end the wait. If five seconds
    // pass first, the loop just ends and the checks below decide.
    const auto claims = [&] {
        return owner()->scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND objid = ?"),
                               {0x50726573}).toInt();
    };
    while (claims() < 2 && waited.elapsed() < 5000)
        QThread::msleep(50);
    for (const Work& work : kWorks) {
        const AccountSetFiles::Result result = (this->*work.run)();
        EXPECT_FALSE(result.ok) << work.name << ": " << result.message.toStdString();
        for (const QString& name : {QStringLiteral("操作员“管理员”"), QStringLiteral("操作员“张三”")})
            EXPECT_TRUE(result.message.contains(name)) << work.name << ": " << result.message.toStdString();
    }
    // Two refused works must also leave both sessions able to save.
    EXPECT_EQ(clerks->first().save(), "saved");
    EXPECT_EQ(clerks->second().save(), "saved");
}

TEST_F(ServerLostClaimsTest, WorkThatGotInFirstLeavesBothUnableToSaveIntoTheSet)
{
    for (const Work& work : kWorks) {
        for (const SavingClerks::Interruption interruption : SavingClerks::kInterruptions) {
            SCOPED_TRACE(std::string(work.name) + ", " + SavingClerks::nameOf(interruption));
            ASSERT_NO_FATAL_FAILURE(openShop());
            // The work is passed in, not run afterwards, because it has to come before the
            // programs are back.
            clerks->interrupt(interruption, [&] {
                const AccountSetFiles::Result result = (this->*work.run)();
                // Only the message's first line is compared, so further lines may follow it.
                EXPECT_EQ(result.message.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(work.done));
            });
            // Counted after the work, so the comparison holds whatever rows a restore brought
            // back. An equal count at the end shows that the refused saves added none.
            const qint64 rows = owner()->scalar(QStringLiteral("SELECT count(*) FROM probe")).toLongLong();
            for (SavingProgram* program : {&clerks->first(), &clerks->second()}) {
                const QString refused = QString::fromUtf8(program->save());
                EXPECT_TRUE(refused.startsWith(QStringLiteral("这次的操作没有保存"))) << refused.toStdString();
                EXPECT_TRUE(refused.contains(QStringLiteral("请重新登录"))) << refused.toStdString();
            }
            EXPECT_EQ(owner()->scalar(QStringLiteral("SELECT count(*) FROM probe")).toLongLong(), rows);
        }
    }
}

} // namespace
