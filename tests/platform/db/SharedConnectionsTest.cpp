// The program's connections to a set: one is kept for the session and lent to each piece of
// work; a file's until the set's name leads to another file.
#include "platform/db/ConflictRetry.h"
#include "platform/db/ConnectionHolder.h"
#include "platform/db/DbError.h"
#include "platform/db/file/StaleLog.h"
#include "platform/db/server/SharedConnections.h"
#include "tests/support/AccountSetFixture.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <thread>

namespace {

class SharedConnectionsTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        // The counts below are this test's own: nothing an earlier test left kept.
        db::SharedConnections::closeAll();
        AccountSetFixture::SetUp();
        db().execute(QStringLiteral("CREATE TABLE shared_rows (id INTEGER PRIMARY KEY, name TEXT)"));
        db().execute(QStringLiteral("CREATE VIEW shared_view AS SELECT id FROM shared_rows"));
    }

    db::ConnectionPtr borrow()
    {
        QString error;
        db::ConnectionPtr c = db::SharedConnections::borrow(setPath(), &error);
        EXPECT_TRUE(c) << error.toStdString();
        return c;
    }

    int rows() { return db().scalar(QStringLiteral("SELECT count(*) FROM shared_rows")).toInt(); }
};

TEST_F(SharedConnectionsTest, ASetsConnectionOutlivesEachPieceOfWork)
{
    db::Connection* first = nullptr;
    qint64 session = 0;
    {
        const db::ConnectionPtr c = borrow();
        ASSERT_TRUE(c);
        first = c.get();
        session = c->sessionNumber();
    }
    const db::ConnectionPtr again = borrow();
    ASSERT_TRUE(again);
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(again->sessionNumber(), session);
    EXPECT_EQ(db::SharedConnections::kept(), 1);

    // Through a module's holder as well: its outermost release gives the connection back.
    db::ConnectionHolder holder;
    ASSERT_TRUE(holder.acquire(setPath()));
    EXPECT_EQ(holder.get(), again.get());
    holder.release();
    EXPECT_FALSE(holder.isOpen());

    // A thread of its own works on a connection of its own.
    db::Connection* elsewhere = nullptr;
    std::thread([&] {
        const db::ConnectionPtr c = db::SharedConnections::borrow(setPath());
        elsewhere = c.get();
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM shared_rows")).toInt(), 0);
    }).join();
    EXPECT_NE(elsewhere, again.get());

    // Work kept apart runs on a connection of its own, kept from one thread's run to the next's on
    // a server; a file opens one for each run, whose address may or may not come round again.
    db::Connection* apart[2] = {};
    for (db::Connection*& seen : apart)
        std::thread([&] {
            const db::ConnectionPtr c = db::SharedConnections::borrowApart(setPath());
            seen = c.get();
            EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM shared_rows")).toInt(), 0);
        }).join();
    EXPECT_NE(apart[0], again.get());
    if (onServer())
        EXPECT_EQ(apart[0], apart[1]);

    db::SharedConnections::closeAll();
    EXPECT_EQ(db::SharedConnections::kept(), 0);
    // Still borrowed: it works on until its borrower lets go.
    EXPECT_EQ(again->scalar(QStringLiteral("SELECT count(*) FROM shared_rows")).toInt(), 0);
}

TEST_F(SharedConnectionsTest, WorkNestedInAnothersSharesItsTransactionAndWhatTheLastLeavesOpenIsUndone)
{
    {
        const db::ConnectionPtr outer = borrow();
        ASSERT_TRUE(outer);
        db::Transaction tx(*outer);
        outer->execute(QStringLiteral("INSERT INTO shared_rows (id) VALUES (1)"));
        if (onServer()) {
            // A routine the work calls borrows the same connection and writes inside its transaction.
            const db::ConnectionPtr inner = borrow();
            EXPECT_EQ(inner->transactionDepth(), 1);
            inner->execute(QStringLiteral("INSERT INTO shared_rows (id) VALUES (2)"));
        }
        tx.commit();
    }
    EXPECT_EQ(rows(), onServer() ? 2 : 1);

    {
        const db::ConnectionPtr left = borrow();
        ASSERT_TRUE(left);
        left->begin();
        left->execute(QStringLiteral("INSERT INTO shared_rows (id) VALUES (3)"));
    }   // given back inside its transaction, as a closed connection would be
    const db::ConnectionPtr next = borrow();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->transactionDepth(), 0);
    EXPECT_EQ(next->scalar(QStringLiteral("SELECT count(*) FROM shared_rows WHERE id = 3")).toInt(), 0);
    EXPECT_EQ(rows(), onServer() ? 2 : 1);
}

TEST_F(SharedConnectionsTest, AConnectionTheServerEndedIsOpenedAfreshForTheNextPieceOfWork)
{
    if (!onServer())
        GTEST_SKIP() << "a file's connection is never ended by another";
    qint64 session = 0;
    {
        const db::ConnectionPtr c = borrow();
        ASSERT_TRUE(c);
        session = c->sessionNumber();
    }
    db().scalar(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {session});
    const db::ConnectionPtr c = borrow();
    ASSERT_TRUE(c);
    EXPECT_NE(c->sessionNumber(), session);
    db::Transaction tx(*c);
    c->execute(QStringLiteral("INSERT INTO shared_rows (id) VALUES (1)"));
    tx.commit();
    EXPECT_EQ(rows(), 1);
}

// A file's kept connection serves while the set's name leads to its file. Once another file is
// under the name (restored, compacted, or the set moved and another put there), the next piece
// of work reads that file; and the file moved away still holds what was saved before.
TEST_F(SharedConnectionsTest, AFilesKeptConnectionGivesWayToTheFileNowUnderItsName)
{
    PELVAN_FILE_SET_ONLY();
    const QString moved = QDir(folder()).filePath(QStringLiteral("moved.qv"));
    const QString other = QDir(folder()).filePath(QStringLiteral("other.qv"));
    ASSERT_TRUE(QFile::copy(setPath(), other));
    {
        const db::ConnectionPtr c = borrow();
        db::Transaction tx(*c);
        c->execute(QStringLiteral("INSERT INTO shared_rows (id, name) VALUES (1, 'saved')"));
        tx.commit();
    }
    ASSERT_TRUE(QFile::rename(setPath(), moved));
    db::StaleLog::placeUnder(setPath(), [&] { ASSERT_TRUE(QFile::rename(other, setPath())); });
    {
        const db::ConnectionPtr c = borrow();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM shared_rows")).toInt(), 0);
    }
    db::SharedConnections::closeAll();
    EXPECT_EQ(db::Connection::open(moved)->scalar(QStringLiteral("SELECT name FROM shared_rows")).toString(),
              QStringLiteral("saved"));
}

// A kept connection prepared its statements on the tables as they were; a view made anew since,
// by this program or another, is read as it is now by the next piece of work, inside a
// transaction or not.
TEST_F(SharedConnectionsTest, StatementsPreparedBeforeAViewWasMadeAnewReadItAsItIsNow)
{
    const QString read = QStringLiteral("SELECT * FROM shared_view WHERE id = ?");
    const auto remade = [&](const QString& columns) {
        const db::ConnectionPtr other = openAnother();
        other->execute(QStringLiteral("DROP VIEW shared_view"));
        other->execute(QStringLiteral("CREATE VIEW shared_view AS SELECT %1 FROM shared_rows").arg(columns));
    };
    {
        const db::ConnectionPtr c = borrow();
        ASSERT_TRUE(c);
        c->execute(QStringLiteral("INSERT INTO shared_rows (id, name) VALUES (1, 'one')"));
        EXPECT_EQ(c->query(read, {1}).fieldCount(), 1);
    }

    remade(QStringLiteral("id, name"));
    {
        const db::ConnectionPtr c = borrow();
        const db::Recordset outside = c->query(read, {1});
        ASSERT_EQ(outside.fieldCount(), 2);
        EXPECT_EQ(outside.text(QStringLiteral("name")), QStringLiteral("one"));
    }

    remade(QStringLiteral("name, id"));
    const db::ConnectionPtr c = borrow();
    QString name;
    db::rerunOnConflict(*c, [&] {
        db::Transaction tx(*c);
        c->execute(QStringLiteral("UPDATE shared_rows SET name = 'uno' WHERE id = 1"));
        name = c->query(read, {1}).row(0).at(0).toString();
        tx.commit();
    });
    EXPECT_EQ(name, QStringLiteral("uno"));
}

// A session runs more distinct statements than its connection keeps prepared: the cache is
// emptied now and then, never under a batch that uses it; and a statement the server would not
// prepare is prepared again once it can be.
TEST_F(SharedConnectionsTest, ALongSessionsStatementsStayPreparedWhileABatchNeedsThem)
{
    const db::ConnectionPtr c = borrow();
    ASSERT_TRUE(c);
    for (int n = 0; n < 200; ++n) {
        QList<db::Connection::Statement> batch;
        for (int k = 0; k < 3; ++k)
            batch << db::Connection::Statement{QStringLiteral("SELECT %1 + ?").arg(n * 3 + k), {1}};
        const QList<db::Recordset> read = c->queryAll(batch);
        ASSERT_EQ(read.size(), 3);
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(read.at(k).row(0).at(0).toInt(), n * 3 + k + 1) << n;
    }

    const QList<db::Connection::Statement> later = {{QStringLiteral("SELECT 1 + ?"), {1}},
                                                     {QStringLiteral("SELECT count(*) FROM later_rows"), {}}};
    EXPECT_THROW(c->queryAll(later), db::DbError);
    c->execute(QStringLiteral("CREATE TABLE later_rows (id INTEGER PRIMARY KEY)"));
    const QList<db::Recordset> read = c->queryAll(later);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(1).row(0).at(0).toInt(), 0);
}

// Work run on another thread (a log-in's) hands the connection it opened to the window's thread,
// which keeps it for the session's work: no new connection, and the other thread keeps none.
TEST_F(SharedConnectionsTest, AConnectionHandedOverFromAnotherThreadIsKeptHere)
{
    db::SharedConnections::closeAll();
    db::ConnectionPtr handed;
    const db::Connection* opened = nullptr;
    std::thread([&] {
        {
            const db::ConnectionPtr c = db::SharedConnections::borrow(setPath());
            opened = c.get();
            // Still borrowed, it is nobody's to hand over.
            EXPECT_EQ(db::SharedConnections::handOver(setPath()), nullptr);
        }
        handed = db::SharedConnections::handOver(setPath());
        EXPECT_EQ(db::SharedConnections::kept(), 0);
    }).join();
    ASSERT_TRUE(handed);
    db::SharedConnections::adopt(setPath(), std::move(handed));
    EXPECT_EQ(db::SharedConnections::kept(), 1);
    EXPECT_EQ(db::SharedConnections::borrow(setPath()).get(), opened);
}

TEST_F(SharedConnectionsTest, WorkKeptApartThatStartsWhileAnotherRunsGetsAConnectionOfItsOwn)
{
    if (!onServer())
        GTEST_SKIP() << "a server set's kept connections";
    std::atomic<int> started{0};
    qint64 sessions[2] = {};
    db::Connection* used[2] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            const db::ConnectionPtr c = db::SharedConnections::borrowApart(setPath());
            used[t] = c.get();
            // Each works in a transaction of its own while the other does.
            db::Transaction reading(*c);
            sessions[t] = c->sessionNumber();
            ++started;
            while (started < 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM shared_rows")).toInt(), 0);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_NE(used[0], used[1]);
    EXPECT_NE(sessions[0], sessions[1]);
    // Once both have let go, the kept one is lent again.
    const db::ConnectionPtr again = db::SharedConnections::borrowApart(setPath());
    EXPECT_TRUE(again->sessionNumber() == sessions[0] || again->sessionNumber() == sessions[1]);
}

} // namespace
