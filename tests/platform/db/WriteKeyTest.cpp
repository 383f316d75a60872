// The key each write stores with its rows, on a file and on a server alike: it is in the set
// exactly when the write is, and a connection leaves no more than its last answered key behind.
#include "platform/db/Connection.h"
#include "platform/db/WriteKeys.h"
#include "tests/support/AccountSetFixture.h"

namespace {

class WriteKeyTest : public testing_support::AccountSetFixture {
protected:
    // One write of a row into a table of little weight; committed or rolled back.
    static QString write(db::Connection& c, int item, bool commit)
    {
        db::Transaction tx(c);
        c.execute(QStringLiteral("INSERT INTO tblFifoRestart (fitemid, fbegindate, fenddate) VALUES (?, '2024-01-01', '2024-01-31')"),
                  {item});
        const QString key = c.writeKey();
        if (commit)
            tx.commit();
        return key;
    }
    // The keys of writes left in the set; a server also keeps the keys it was asked about and
    // found absent, spent (fbill -1), so that their writes can no longer arrive.
    int keysLeft() { return db().scalar(QStringLiteral("SELECT count(*) FROM tblWriteKey WHERE fbill IS NULL OR fbill <> -1")).toInt(); }
    int spentKeys() { return db().scalar(QStringLiteral("SELECT count(*) FROM tblWriteKey WHERE fbill = -1")).toInt(); }
};

TEST_F(WriteKeyTest, AWritesKeyIsInTheSetExactlyWhenTheWriteIs)
{
    const QString first = write(db(), 1, true);
    const QString undone = write(db(), 2, false);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(undone.isEmpty());
    EXPECT_NE(first, undone);
    EXPECT_TRUE(db().holdsWrite(first));
    EXPECT_FALSE(db().holdsWrite(undone));
    EXPECT_EQ(keysLeft(), 1);
    EXPECT_EQ(spentKeys(), onServer() ? 1 : 0);

    // Another program's key is its own: both stand, and each reads the other's.
    const db::ConnectionPtr other = openAnother();
    const QString theirs = write(*other, 3, true);
    EXPECT_TRUE(db().holdsWrite(theirs));
    EXPECT_TRUE(other->holdsWrite(first));
    EXPECT_EQ(keysLeft(), 2);
}

TEST_F(WriteKeyTest, AConnectionDropsItsLastAnsweredKeyWithItsNextWrite)
{
    const QString first = write(db(), 1, true);
    const QString undone = write(db(), 2, false);
    // The write that was undone dropped nothing: the first key is still the one to drop.
    EXPECT_TRUE(db().holdsWrite(first));
    const QString third = write(db(), 3, true);
    EXPECT_FALSE(db().holdsWrite(first));
    EXPECT_TRUE(db().holdsWrite(third));
    EXPECT_EQ(keysLeft(), 1);
}

// A server's program keeps the connection that holds its claims, which would still take the
// table for there: its sets lose no table under it.
TEST_F(WriteKeyTest, ASetWithoutThePlaceForKeysWritesWithoutThem)
{
    PELVAN_FILE_SET_ONLY();
    db().execute(QStringLiteral("DROP TABLE tblWriteKey"));
    const db::ConnectionPtr c = openAnother();
    ASSERT_FALSE(c->tableExists(db::WriteKeys::table()));
    EXPECT_EQ(write(*c, 1, true), QString());
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM tblFifoRestart")).toInt(), 1);

    // Once the set gains the table, the next write stores its key.
    db().execute(db::WriteKeys::tableDefinition());
    c->lookForWriteKeys();
    const QString key = write(*c, 2, true);
    ASSERT_FALSE(key.isEmpty());
    EXPECT_TRUE(c->holdsWrite(key));
}

} // namespace
