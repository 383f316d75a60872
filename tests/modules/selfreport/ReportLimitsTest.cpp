// What a user report may take of the program and the server: its rows are capped, its
// temporary files on the server limited where the server lets the role limit them, and its
// query ends within seconds of its program's end.
#include "SelfReportFixture.h"

#include "modules/selfreport/ReportRun.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/ServerRole.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// The numbers 1 to `count`, one a row, on either engine.
QString numbers(int count)
{
    return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) select i from n").arg(count);
}

class ReportLimitsTest : public SelfReportFixture {
protected:
    // The report's outcome: its rows as a count, or the refusal.
    static QString outcome(db::Connection& c, const QString& sql)
    {
        try {
            return QString::number(reportrun::run(c, sql).recordCount());
        } catch (const db::DbError& e) {
            return e.message();
        }
    }
};

TEST_F(ReportLimitsTest, AReportOfMoreRowsThanTheLimitStopsSayingHowManyItHasAndHowToNarrowIt)
{
    EXPECT_EQ(outcome(db(), numbers(100000)), QStringLiteral("100000"));
    EXPECT_EQ(outcome(db(), numbers(100003)),
              QStringLiteral("这个报表有 100003 行，超过了自定义报表最多 100000 行的限度，没有显示。"
                             "请缩小查询条件的范围（例如更短的日期范围、一个仓库或一类货品）后再运行；"
                             "报表本身不带条件时，请报表的作者在SQL语句中加上条件或按类汇总。"));
    // The connection reads as before.
    EXPECT_EQ(outcome(db(), numbers(3)), QStringLiteral("3"));
}

// Setting the limit is for superusers, and for the roles the server's administrator lets set
// it; a role that may not runs its reports without a word.
TEST_F(ReportLimitsTest, AReportsTemporaryFilesAreLimitedWhereTheServerLetsTheRoleLimitThem)
{
    if (!onServer())
        GTEST_SKIP() << "a server's temporary files";
    const QString sql = QStringLiteral("select current_setting('temp_file_limit') as limit_");
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted ? "granted" : "not granted");
        testing_support::ServerRole clerk;
        clerk.letInto(setPath());
        if (granted)
            testing_support::serverAdministrator().executeScript(
                QStringLiteral("GRANT SET ON PARAMETER temp_file_limit TO %1").arg(db::Connection::quoteName(clerk.name())));
        const db::ConnectionPtr c = db::Connection::open(clerk.uriFor(setPath()));
        ASSERT_TRUE(c);
        try {
            EXPECT_EQ(reportrun::run(*c, sql).rows().value(0).value(0).toString(), granted ? QStringLiteral("1GB") : QStringLiteral("-1"));
        } catch (const db::DbError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        // The limit was the report's alone.
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT current_setting('temp_file_limit')")).toString(), QStringLiteral("-1"));
        if (granted)
            testing_support::serverAdministrator().executeScript(
                QStringLiteral("REVOKE SET ON PARAMETER temp_file_limit FROM %1").arg(db::Connection::quoteName(clerk.name())));
    }
}

// A program killed while its report runs, as a crash or a switched-off computer would end it:
// the server ends the report's query within seconds, rather than at its ten-minute limit.
TEST_F(ReportLimitsTest, TheServerEndsTheReportOfAProgramThatIsGoneWithinSeconds)
{
    if (!onServer())
        GTEST_SKIP() << "a server's sessions";
    const QString longReport = QStringLiteral("select count(*) as n from generate_series(1, 100000) as a, generate_series(1, 100000) as b "
                                              "where a + b = 3");
    const QString set = setPath();
    testing_support::OtherProgram program([&](const testing_support::OtherProgram::Say& say) {
        const db::ConnectionPtr c = db::Connection::open(set);
        say("running");
        say(outcome(*c, longReport).toUtf8());
    });
    ASSERT_EQ(program.next(), "running");
    // The report's query, running for a while: the check before it, which reads the same
    // text, takes a moment.
    const auto running = [this] {
        return db().scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                          "AND state = 'active' AND query LIKE '%generate_series(1, 100000)%' "
                                          "AND query_start < now() - interval '500 milliseconds' AND pid <> pg_backend_pid()")).toInt();
    };
    QElapsedTimer waited;
    waited.start();
    while (running() == 0 && waited.elapsed() < 30000)
        QThread::msleep(20);
    ASSERT_EQ(running(), 1) << "the report never ran: " << program.next().toStdString();
    program.kill();
    waited.restart();
    while (running() > 0 && waited.elapsed() < 30000)
        QThread::msleep(100);
    EXPECT_EQ(running(), 0);
    EXPECT_LT(waited.elapsed(), 10000);
}

} // namespace
