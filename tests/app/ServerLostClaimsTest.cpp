#include "app/accountset/AccountSetFiles.h"
#include "platform/db/Connection.h"
#include "tests/support/OwnServer.h"
#include "tests/support/SavingProgram.h"
#include "tests/support/ServerRole.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testing_support::OwnServer;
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
        first.reset();
        second.reset();
        server = std::make_unique<OwnServer>(QStringLiteral("shop"));
        set = server->set();
        server->administer(QStringLiteral("CREATE ROLE clerk LOGIN"));
        owner()->executeScript(QStringLiteral(
            "CREATE TABLE probe (who INTEGER); INSERT INTO tblUser (fuserid, fusername) VALUES (2, '张三');"
            "GRANT ALL ON ALL TABLES IN SCHEMA public TO clerk; GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO clerk"));
        clerkSet = testing_support::withRole(set, QStringLiteral("clerk"));
        // The owner's backup, to restore from.
        backup = QDir(dir.path()).filePath(QStringLiteral("backup.qvb"));
        QFile::remove(backup);
        const AccountSetFiles::Result made = AccountSetFiles::backup(set, backup);
        ASSERT_TRUE(made.ok) << made.message.toStdString();
        first = std::make_unique<SavingProgram>(clerkSet, 1);
        second = std::make_unique<SavingProgram>(clerkSet, 2);
        ASSERT_EQ(first->loggedIn(), "in");
        ASSERT_EQ(second->loggedIn(), "in");
        ASSERT_EQ(first->save(), "saved");
        ASSERT_EQ(second->save(), "saved");
    }

    db::ConnectionPtr owner() const
    {
        QString error;
        db::ConnectionPtr c = db::Connection::open(set, &error);
        EXPECT_TRUE(c) << error.toStdString();
        return c;
    }

    // The server comes and goes while both computers stand still; `meanwhile` runs before
    // they go on.
    void interrupt(bool restart, const std::function<void()>& meanwhile = {})
    {
        first->stop();
        second->stop();
        if (restart) {
            server->halt();
            server->resume();
        } else {
            server->administer(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = 'shop'"));
        }
        if (meanwhile)
            meanwhile();
        first->resume();
        second->resume();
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
    QString clerkSet;
    QString backup;
    std::unique_ptr<SavingProgram> first;
    std::unique_ptr<SavingProgram> second;
};

struct Work {
    const char* name;
    AccountSetFiles::Result (ServerLostClaimsTest::*run)() const;
    const char* done;
};
const Work kWorks[] = {{"compaction", &ServerLostClaimsTest::compact, "账套整理压缩成功！"},
                       {"restore", &ServerLostClaimsTest::restore, "数据恢复成功！"}};

TEST_F(ServerLostClaimsTest, ASetBothAreBackInIsNotCompactedOrRestored)
{
    openShop();
    interrupt(true);
    // They are back within about a second, idle as they stand.
    QElapsedTimer waited;
    waited.start();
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
    EXPECT_EQ(first->save(), "saved");
    EXPECT_EQ(second->save(), "saved");
}

TEST_F(ServerLostClaimsTest, WorkThatGotInFirstLeavesBothUnableToSaveIntoTheSet)
{
    for (const Work& work : kWorks) {
        for (const bool restart : {true, false}) {
            SCOPED_TRACE(std::string(work.name) + (restart ? ", restart" : ", sessions ended"));
            openShop();
            interrupt(restart, [&] {
                const AccountSetFiles::Result result = (this->*work.run)();
                EXPECT_EQ(result.message.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(work.done));
            });
            const qint64 rows = owner()->scalar(QStringLiteral("SELECT count(*) FROM probe")).toLongLong();
            for (SavingProgram* program : {first.get(), second.get()}) {
                const QString refused = QString::fromUtf8(program->save());
                EXPECT_TRUE(refused.startsWith(QStringLiteral("这次的操作没有保存"))) << refused.toStdString();
                EXPECT_TRUE(refused.contains(QStringLiteral("请重新登录"))) << refused.toStdString();
            }
            EXPECT_EQ(owner()->scalar(QStringLiteral("SELECT count(*) FROM probe")).toLongLong(), rows);
        }
    }
}

} // namespace
