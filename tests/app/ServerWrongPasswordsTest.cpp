// Guessing a password on a server set: the server counts each user's wrong passwords in a row
// and, after the first four, checks none of that user's passwords for a pause that grows; the
// count survives a rollback and no clerk can reset it; the right password still logs in once the
// pause is over; the administrator sees the count in 用户管理.
#include "MainWindowFixture.h"

#include "app/login/LoginCheck.h"
#include "app/users/frmUser.h"
#include "common/PasswordHash.h"
#include "platform/db/DbError.h"
#include "platform/db/server/OperatorProof.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/support/ClerkOperator.h"

#include <QMap>

namespace {

using testing_support::ClerkOperator;

class ServerWrongPasswordsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (!onServer())
            return;
        clerk = std::make_unique<ClerkOperator>(db(), setPath());
        rightKey = password::key(ClerkOperator::password(),
                                 db().scalar(QStringLiteral("SELECT api.key_salt(?)"), {ClerkOperator::kId}).toString());
        ASSERT_EQ(rightKey.size(), 32);
    }

    // Whether the proof of `key` logs the operator in on the clerks' connection.
    bool logsIn(const QByteArray& key) { return clerk->connection()->scalar(logIn, {ClerkOperator::kId, proofOf(key)}).toBool(); }

    QByteArray proofOf(const QByteArray& key)
    {
        return db::OperatorProof::proofOf(*clerk->connection(), QStringLiteral("log-in %1").arg(ClerkOperator::kId), key);
    }

    // The wrong passwords in a row the server counts for the operator, and the pause left.
    std::pair<int, int> counted()
    {
        const QVariantList row = db().query(QStringLiteral("SELECT failures, pause_seconds FROM api.failed_log_ins() WHERE fuserid = ?"),
                                            {ClerkOperator::kId}).rows().value(0);
        return {row.value(0).toInt(), row.value(1).toInt()};
    }

    // As if `seconds` had passed since the operator's last wrong password: the owner moves the
    // moment its counter keeps back.
    void passTime(int seconds)
    {
        db().scalar(QStringLiteral("SELECT setval('api.failed_log_ins_%1', last_value - ?) FROM api.failed_log_ins_%1")
                        .arg(ClerkOperator::kId),
                    {qint64(seconds) * 1000});
    }

    const QString logIn = QStringLiteral("SELECT api.log_in(?, ?)");
    std::unique_ptr<ClerkOperator> clerk;
    QByteArray rightKey;
    const QByteArray wrongKey = QByteArray(32, 'g');
};

// A hundred wrong proofs in a row: the first fifteen are checked only as each pause ends (here
// passed by moving the counter's clock), the eighty-five after them and the right proof sent
// among them fall in the fifteenth pause and are not checked at all. The pauses a guesser waits
// out for a hundred checked guesses come to 0 × 9 + 1 + 2 + 4 + 8 + 16 + 30 × 85 = 2,581 s,
// where the operator with the right password waits none.
TEST_F(ServerWrongPasswordsTest, GuessesInARowArePausedWhileTheRightPasswordLogsInAfterThePause)
{
    if (!onServer())
        GTEST_SKIP() << "a server set's log-ins";
    EXPECT_TRUE(logsIn(rightKey));
    EXPECT_EQ(counted(), std::make_pair(0, 0));
    const int pauses[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 30};
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(logsIn(wrongKey));
        EXPECT_EQ(counted().first, i + 1);
        EXPECT_EQ(counted().second, pauses[i]);
        passTime(60);
    }
    passTime(-60);
    for (int i = 0; i < 85; ++i)
        EXPECT_FALSE(logsIn(wrongKey));
    EXPECT_FALSE(logsIn(rightKey)) << "checked during the pause";
    EXPECT_EQ(counted().first, 15);
    EXPECT_GT(counted().second, 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT sum(api.pause_after(f)) FROM generate_series(0, 99) AS f")).toInt(), 2581);

    // The operator at the program's log-in is told why, and to wait.
    const LoginCheck::Outcome paused = LoginCheck::run(clerk->set(), ClerkOperator::name(), ClerkOperator::password(), Session(),
                                                       QDate(2024, 5, 20));
    EXPECT_FALSE(paused.ok);
    EXPECT_TRUE(paused.message.startsWith(QStringLiteral("密码不正确，或者没有核对：这个用户的密码已连续输错 15 次，服务器暂停核对它的密码，还有 ")))
        << paused.message.toStdString();

    passTime(31);
    const LoginCheck::Outcome after = LoginCheck::run(clerk->set(), ClerkOperator::name(), ClerkOperator::password(), Session(),
                                                      QDate(2024, 5, 20));
    EXPECT_TRUE(after.ok) << after.message.toStdString();
    EXPECT_EQ(counted(), std::make_pair(0, 0));
}

// A wrong proof sent inside a transaction, a savepoint or a block that is rolled back is counted
// all the same; and nothing a clerk may run resets, reads or drops the count.
TEST_F(ServerWrongPasswordsTest, NoRollbackAndNoClerkResetsTheCount)
{
    if (!onServer())
        GTEST_SKIP() << "a server set's log-ins";
    db::Connection& c = *clerk->connection();
    const QString guess = QStringLiteral("api.log_in(%1, '\\x%2'::bytea)").arg(ClerkOperator::kId).arg(QLatin1String(proofOf(wrongKey).toHex()));
    c.executeScript(QStringLiteral("BEGIN; SELECT %1; ROLLBACK").arg(guess));
    c.executeScript(QStringLiteral("BEGIN; SAVEPOINT guess; SELECT %1; ROLLBACK TO SAVEPOINT guess; ROLLBACK").arg(guess));
    c.executeScript(QStringLiteral("DO $$BEGIN PERFORM %1; RAISE EXCEPTION 'undone'; EXCEPTION WHEN raise_exception THEN NULL; END$$")
                        .arg(guess));
    // The answer read, then the statement failed: its transaction is undone.
    EXPECT_THROW(c.scalar(QStringLiteral("SELECT CASE WHEN api.log_in(?, ?) THEN 1 / (random() * 0)::integer "
                                         "ELSE 2 / (random() * 0)::integer END"),
                          {ClerkOperator::kId, proofOf(wrongKey)}),
                 db::DbError);
    EXPECT_EQ(counted().first, 4);

    const QString counter = QStringLiteral("api.failed_log_ins_%1").arg(ClerkOperator::kId);
    const QString resets[] = {
        QStringLiteral("SELECT setval('%1', 0)").arg(counter),
        QStringLiteral("SELECT last_value FROM %1").arg(counter),
        QStringLiteral("ALTER SEQUENCE %1 RESTART").arg(counter),
        QStringLiteral("DROP SEQUENCE %1").arg(counter),
        QStringLiteral("SELECT api.counted_check(%1, '', '', 'log-in %1')").arg(ClerkOperator::kId),
        QStringLiteral("SELECT api.failure_state('%1')").arg(counter),
        QStringLiteral("SELECT api.make_failure_counter(%1)").arg(ClerkOperator::kId + 1000),
    };
    for (const QString& reset : resets) {
        SCOPED_TRACE(reset.toStdString());
        EXPECT_THROW(c.scalar(reset), db::DbError);
    }
    EXPECT_EQ(counted().first, 4);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'failed_log_ins_%1'")
                              .arg(ClerkOperator::kId + 1000)).toInt(), 0);
    EXPECT_TRUE(logsIn(rightKey));
    EXPECT_EQ(counted().first, 0);
}

// 用户管理 shows each user's wrong passwords in a row on a server set, and no such column on a
// file set, which counts none.
TEST_F(ServerWrongPasswordsTest, TheUsersWindowShowsTheAdministratorTheCount)
{
    if (onServer())
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(logsIn(wrongKey));
    frmUser window;
    ui::FlexGrid* grid = window.vsf1();
    EXPECT_EQ(grid->text(0, 4), QStringLiteral("连续输错密码"));
    EXPECT_EQ(grid->isColumnHidden(4), !onServer());
    QMap<QString, QString> shown;
    for (int row = 1; row < grid->rowCount(); ++row)
        shown[grid->text(row, 1)] = grid->text(row, 4);
    EXPECT_EQ(shown.value(QStringLiteral("管理员")), QStringLiteral("0"));
    if (onServer())
        EXPECT_EQ(shown.value(ClerkOperator::name()), QStringLiteral("3"));
}

} // namespace
