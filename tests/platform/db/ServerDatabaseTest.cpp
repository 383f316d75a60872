/*
 * Checks how databases are named, made, found and dropped on a server. The name rules need no
 * connection, so their test runs in either pass; the fixture's tests need the server pass and an
 * administrator's connection. Names made through the fixture are recorded, and whatever is left of
 * them is dropped after the test. Each name carries the run's tag, and the last test compares what
 * is foretold to a role with what the server then does.
 */
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/server/ServerDatabase.h"
#include "platform/db/SetName.h"
#include "tests/support/OwnServer.h"
#include "tests/support/ServerRole.h"
#include "tests/support/UniqueName.h"

#include <gtest/gtest.h>

namespace {

// Names the server keeps whole are taken as they stand; longer ones it would cut off unseen.
TEST(ServerDatabaseNameTest, NamesTheServerWouldCutShortOrThatAreBlankAreRefused)
{
    // The bound is 63 bytes in UTF-8, not characters: 年 takes three, so 21 of them just fit and
    // one more letter makes 64.
    const struct {
        QString name;
        const char* refusal;   // the start of it; "" when the name is taken
    } cases[] = {
        {QString(), "请输入新数据库的名称。"},
        {QStringLiteral("   "), "请输入新数据库的名称。"},
        {QString(63, QLatin1Char('a')), ""},
        {QString(64, QLatin1Char('a')), "数据库名“"},
        {QString(21, QChar(0x5e74)), ""},   // 63 bytes
        {QString(21, QChar(0x5e74)) + QLatin1Char('a'), "数据库名“"},
    };
    for (const auto& c : cases) {
        const QString problem = db::ServerDatabase::nameProblem(c.name);
        if (*c.refusal == '\0')
            EXPECT_EQ(problem, QString()) << c.name.toStdString();
        else
            EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.refusal))) << c.name.toStdString() << ": " << problem.toStdString();
    }
    EXPECT_TRUE(db::ServerDatabase::nameProblem(QString(64, QLatin1Char('a'))).contains(QStringLiteral("这个名称有 64 个字节")));
}

class ServerDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing_support::OwnServer::serverPass())
            GTEST_SKIP() << "runs in the server pass";
        admin = db::Connection::open(QString::fromUtf8(qgetenv("PELVAN_TEST_SERVER")));
        ASSERT_TRUE(admin);
    }

    // Runs after a skipped SetUp too, when `made` is empty and `admin` null. The look with
    // exists() passes over names the test has already dropped.
    void TearDown() override
    {
        for (const QString& name : std::as_const(made))
            if (admin && db::ServerDatabase::exists(*admin, name))
                db::ServerDatabase::drop(*admin, name);
    }

    void create(const QString& name)
    {
        // Recorded before the attempt, so a database is still cleared away if a later step throws
        // or fails.
        made << name;
        db::ServerDatabase::create(*admin, name);
    }

    static QString unique(const QString& name)
    {
        return name.arg(testing_support::runTag());
    }

    db::ConnectionPtr admin;
    QStringList made;
};

// The operator's name goes to the server quoted as a name: whatever it holds, the database
// gets exactly that name, and nothing else happens.
TEST_F(ServerDatabaseTest, ANameIsTakenExactlyAsTypedAndNeverReadAsSql)
{
    const QString canary = unique(QStringLiteral("canary_%1"));
    create(canary);
    // Read as SQL, the first name would close its quotes and drop the canary; unquoted, the third
    // would be folded to lower case. The last has 18 characters of three bytes, 54 in all, which
    // leaves the tag at most 9 of the 63.
    const QString names[] = {
        unique(QStringLiteral("x%1\"; DROP DATABASE canary_%1; --")),
        unique(QStringLiteral("O'Brien %1 年末; SELECT 1")),
        unique(QStringLiteral("Upper_Case_%1")),
        unique(QStringLiteral("%1")) + QString(21 - 3, QChar(0x5e74)),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(db::ServerDatabase::nameProblem(name), QString());
        EXPECT_FALSE(db::ServerDatabase::exists(*admin, name));
        create(name);
        EXPECT_EQ(admin->texts(QStringLiteral("SELECT datname FROM pg_database WHERE datname = ?"), {name}), QStringList{name});
        // Released at the end of each turn, before the drops below: PostgreSQL refuses a plain
        // DROP DATABASE while a session is in the database.
        const db::ConnectionPtr inside =
            db::Connection::open(db::SetName::withDatabase(admin->filePath(), name), nullptr, db::Connection::OpenMode::CreateIfMissing);
        ASSERT_TRUE(inside);
        EXPECT_EQ(inside->scalar(QStringLiteral("SELECT current_database()")).toString(), name);
    }
    EXPECT_TRUE(db::ServerDatabase::exists(*admin, canary));
    for (const QString& name : names) {
        db::ServerDatabase::drop(*admin, name);
        EXPECT_FALSE(db::ServerDatabase::exists(*admin, name));
    }
    // Looked for again because dropping quotes the name anew, apart from creating it.
    EXPECT_TRUE(db::ServerDatabase::exists(*admin, canary));
}

TEST_F(ServerDatabaseTest, OnlyARoleThatMayMakeDatabasesIsLetMakeOne)
{
    EXPECT_EQ(db::ServerDatabase::createRefusal(*admin), QString());
    const testing_support::ServerRole clerk;
    const db::ConnectionPtr asClerk = db::Connection::open(clerk.uriFor(admin->filePath()));
    ASSERT_TRUE(asClerk);
    EXPECT_EQ(db::ServerDatabase::createRefusal(*asClerk),
              QStringLiteral("数据库用户“%1”没有在服务器上建立数据库的权限（CREATEDB）。").arg(clerk.name()));
    const QString name = unique(QStringLiteral("refused_%1"));
    try {
        db::ServerDatabase::create(*asClerk, name);
        // Reached only if the server allowed it; TearDown then drops the database as the
        // administrator.
        made << name;
        ADD_FAILURE() << "the server made a database for a role without the right";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::DbError::Kind::Denied) << e.message().toStdString();
    }
    EXPECT_FALSE(db::ServerDatabase::exists(*admin, name));
}

} // namespace
