// How long the server lets the program's statements run, by the work they do.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FailureOf.h"

namespace {

// These tests read a server's time limits back with SHOW and let one run out. Leaving SetUp
// through GTEST_SKIP also skips the test body, so nothing below runs on a file.
class StatementLimitTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "a server's limits";
    }

    // SHOW takes no bound parameters, so the setting's name is put into the text. The answer comes
    // in the server's own units, such as 10min.
    QString shown(const char* setting) { return db().scalar(QStringLiteral("SHOW %1").arg(QLatin1String(setting))).toString(); }
};

TEST_F(StatementLimitTest, WritesAreShortReadsAndReportsLongAndLongWorkLongerAlsoAfterTheConnectionIsRenewed)
{
    EXPECT_EQ(shown("idle_in_transaction_session_timeout"), QStringLiteral("20s"));
    EXPECT_EQ(shown("statement_timeout"), QStringLiteral("10min"));
    {
        db::Transaction write(db());
        EXPECT_EQ(shown("statement_timeout"), QStringLiteral("15s"));
    }
    {
        // The longer limit wins over a write's: the transaction opened inside this scope still
        // shows 1h, not 15s.
        const db::LongWork costing(db());
        EXPECT_EQ(shown("statement_timeout"), QStringLiteral("1h"));
        db::Transaction write(db());
        EXPECT_EQ(shown("statement_timeout"), QStringLiteral("1h"));
        // Committed before the session is ended, so no open transaction is lost with it.
        write.commit();
        // A session the server ended is opened again with the limit of the work under way.
        testing_support::serverAdministrator().scalar(QStringLiteral("SELECT pg_terminate_backend(?, 5000)"), {db().sessionNumber()});
        EXPECT_EQ(shown("statement_timeout"), QStringLiteral("1h"));
    }
    EXPECT_EQ(shown("statement_timeout"), QStringLiteral("10min"));
}

TEST_F(StatementLimitTest, AStatementStoppedAtItsLimitIsToldAsSuchAndNothingIsKept)
{
    const qint64 before = db().scalar(QStringLiteral("SELECT count(*) FROM tblStock")).toLongLong();
    // With an empty table the equal counts at the end would prove nothing.
    ASSERT_GT(before, 0);
    const db::DbError stopped = testing_support::failureOf([&] {
        db::Transaction write(db());
        db().execute(QStringLiteral("DELETE FROM tblStock"));
        // SET LOCAL lasts only until the transaction ends. It comes after the DELETE, so the
        // two-second sleep is what meets the 100 ms limit; the error leaves before the commit, and
        // the deleted rows must be back.
        db().execute(QStringLiteral("SET LOCAL statement_timeout = '100ms'"));
        db().scalar(QStringLiteral("SELECT pg_sleep(2)"));
        write.commit();
    });
    EXPECT_EQ(stopped.kind(), db::DbError::Kind::TimedOut);
    EXPECT_TRUE(stopped.message().startsWith(QStringLiteral("数据库服务器在限定的时间内没有做完这一步，已经中止，操作没有完成，没有保存任何内容。")))
        << stopped.message().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblStock")).toLongLong(), before);
}

} // namespace
