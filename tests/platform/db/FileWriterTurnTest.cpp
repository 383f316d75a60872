#include "platform/db/AccountSetLock.h"
#include "platform/db/DbError.h"
#include "platform/db/file/FileWriterTurn.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/OtherProgram.h"

#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <thread>
#include <unistd.h>

namespace {

using db::AccountSetLock;
using db::FileWriterTurn;
using testing_support::OtherProgram;
using namespace std::chrono_literals;

// Programs logged in to one set file (each holds its presence claim), writing rows of their
// own into a table of the test's.
class FileWriterTurnTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (onServer())
            return;
        db().execute(QStringLiteral("CREATE TABLE turns (id INTEGER PRIMARY KEY, writer INTEGER)"));
        m_presence = AccountSetLock::take(setPath(), AccountSetLock::Kind::Shared);
        ASSERT_TRUE(m_presence);
    }
    void TearDown() override
    {
        FileWriterTurn::setPatience(10s);
        AccountSetFixture::TearDown();
    }

    // Another program that writes one row as `writer` a transaction, each held for `hold`,
    // one after another without a pause, until killed.
    std::unique_ptr<OtherProgram> writing(int writer, std::chrono::milliseconds hold) const
    {
        const QString set = setPath();
        auto other = std::make_unique<OtherProgram>([set, writer, hold](const OtherProgram::Say& say) {
            static const auto presence = AccountSetLock::take(set, AccountSetLock::Kind::Shared);
            static const db::ConnectionPtr c = db::Connection::open(set);
            say("ready");
            try {
                for (;;) {
                    db::Transaction tx(*c);
                    c->execute(QStringLiteral("INSERT INTO turns (writer) VALUES (?)"), {writer});
                    std::this_thread::sleep_for(hold);
                    tx.commit();
                }
            } catch (const db::DbError& e) {
                say(e.message().toUtf8());
            }
        });
        return other;
    }

    // Another program, logged in as `operatorId`, that begins a write and keeps it.
    std::unique_ptr<OtherProgram> holding(int operatorId) const
    {
        const QString set = setPath();
        return std::make_unique<OtherProgram>([set, operatorId](const OtherProgram::Say& say) {
            static const auto presence = AccountSetLock::take(set, AccountSetLock::Kind::Shared);
            FileWriterTurn::nameWriter(operatorId);
            static const db::ConnectionPtr c = db::Connection::open(set);
            c->begin();
            c->execute(QStringLiteral("INSERT INTO turns (writer) VALUES (9)"));
            say("holding");
        });
    }

    // The most rows any other writer committed after the row `mark`, seen inside a write.
    int mostWrittenSince(db::Connection& c, qint64 mark)
    {
        return c.scalar(QStringLiteral("SELECT coalesce(max(n), 0) FROM (SELECT count(*) AS n FROM turns "
                                       "WHERE id > ? AND writer <> 0 GROUP BY writer) AS each"),
                        {mark})
            .toInt();
    }

    qint64 lastRow(db::Connection& c) { return c.scalar(QStringLiteral("SELECT coalesce(max(id), 0) FROM turns")).toLongLong(); }

    // One write of the test's own program; returns how many rows the busiest other writer
    // committed between its asking and its turn.
    int writeOwnRow(db::Connection& c)
    {
        const qint64 mark = lastRow(c);
        db::Transaction tx(c);
        const int most = mostWrittenSince(c, mark);
        c.execute(QStringLiteral("INSERT INTO turns (writer) VALUES (0)"));
        tx.commit();
        return most;
    }

private:
    std::unique_ptr<AccountSetLock> m_presence;
};

// Three programs write without a pause. A fourth asking for its turn waits behind the turns
// asked for before it, however busy the computer: each of the others' at most once (twice
// where one finished and asked again just as it asked), and a turn covers at most four writes
// asked for in a row. It is never passed over while the others go on.
TEST_F(FileWriterTurnTest, AWriterHeldUpByOthersGetsItsTurnInOrder)
{
    PELVAN_FILE_SET_ONLY();
    std::vector<std::unique_ptr<OtherProgram>> others;
    for (int writer = 1; writer <= 3; ++writer) {
        others.push_back(writing(writer, 2ms));
        ASSERT_EQ(others.back()->next(), QByteArray("ready"));
    }
    int most = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        most = std::max(most, writeOwnRow(db()));
        std::this_thread::sleep_for(3ms);
    }
    EXPECT_LE(most, 2 * 4) << "another program wrote this many times while this one waited for its turn";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM turns WHERE writer = 0")).toInt(), 20);
    EXPECT_GT(db().scalar(QStringLiteral("SELECT count(DISTINCT writer) FROM turns WHERE writer <> 0")).toInt(), 2)
        << "the others went on writing";
}

// The patience is for one holder: a write behind a line of others, each shorter than it but
// longer all together, waits them all out and goes through.
TEST_F(FileWriterTurnTest, ALineOfShortWritesIsWaitedOutHoweverLong)
{
    PELVAN_FILE_SET_ONLY();
    // Each write is a fifth of the patience, so a busy computer stretching one does not make
    // it outlast the patience on its own; eight of them in a row do.
    FileWriterTurn::setPatience(500ms);
    std::vector<std::unique_ptr<OtherProgram>> others;
    for (int writer = 1; writer <= 8; ++writer) {
        others.push_back(writing(writer, 100ms));
        ASSERT_EQ(others.back()->next(), QByteArray("ready"));
    }
    int waitedBehind = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
        ASSERT_NO_THROW(waitedBehind = std::max(waitedBehind, writeOwnRow(db()))) << attempt;
    // Each of the three waited behind most of the line, longer than the patience in all.
    EXPECT_GE(waitedBehind, 1);
    const qint64 behind = db().scalar(QStringLiteral("SELECT count(*) FROM turns WHERE writer <> 0")).toLongLong();
    EXPECT_GE(behind, 12);
    for (const auto& other : others)
        EXPECT_EQ(other->rest(), QList<QByteArray>{}) << "no other write was refused either";
}

// A program that keeps the set for longer than the patience is named in the refusal of the
// write waiting for it: the operator logged in there, and the computer. Once it ends, however
// it ends, the next write goes through.
TEST_F(FileWriterTurnTest, AHolderKeepingTheSetTooLongIsNamedInTheRefusal)
{
    PELVAN_FILE_SET_ONLY();
    FileWriterTurn::setPatience(300ms);
    const QString computer = QSysInfo::machineHostName();
    struct Case {
        int operatorId;
        QString named;
    };
    for (const Case& one : {Case{1, QStringLiteral("操作员“管理员”（计算机“%1”）").arg(computer)},
                            Case{0, QStringLiteral("计算机“%1”上的程序").arg(computer)}}) {
        SCOPED_TRACE(one.operatorId);
        const std::unique_ptr<OtherProgram> holder = holding(one.operatorId);
        ASSERT_EQ(holder->next(), QByteArray("holding"));
        try {
            db().begin();
            ADD_FAILURE() << "the write went through while another program held the set";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.kind(), db::DbError::Kind::Busy);
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("账套正被%1写入，本程序已等候它 0.3 秒仍未轮到，操作没有完成。").arg(one.named)))
                << e.message().toStdString();
        }
        EXPECT_EQ(db().transactionDepth(), 0);
        holder->kill();
        EXPECT_NO_THROW(writeOwnRow(db()));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM turns")).toInt(), 2) << "the holders' writes went with them";
}

// The connections of one program share its turn: two threads that wait for it behind another
// program both write once it is done, one after the other, and a connection's own nested
// transactions take no second turn.
TEST_F(FileWriterTurnTest, OneProgramsConnectionsNeverWaitForEachOther)
{
    PELVAN_FILE_SET_ONLY();
    int finish[2];
    ASSERT_EQ(::pipe(finish), 0);
    const QString set = setPath();
    OtherProgram holder([set, finish](const OtherProgram::Say& say) {
        static const auto presence = AccountSetLock::take(set, AccountSetLock::Kind::Shared);
        static const db::ConnectionPtr c = db::Connection::open(set);
        db::Transaction tx(*c);
        c->execute(QStringLiteral("INSERT INTO turns (writer) VALUES (9)"));
        say("holding");
        char done = 0;
        if (::read(finish[0], &done, 1) == 1)
            tx.commit();
        say("done");
    });
    ASSERT_EQ(holder.next(), QByteArray("holding"));

    std::vector<std::thread> threads;
    std::atomic<int> written{0};
    for (int writer : {1, 2}) {
        threads.emplace_back([this, writer, &written] {
            const db::ConnectionPtr c = openAnother();
            try {
                db::Transaction outer(*c);
                db::Transaction inner(*c);
                c->execute(QStringLiteral("INSERT INTO turns (writer) VALUES (?)"), {writer});
                inner.commit();
                c->execute(QStringLiteral("INSERT INTO turns (writer) VALUES (?)"), {writer});
                outer.commit();
                ++written;
            } catch (const db::DbError& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        });
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(written, 0) << "a thread wrote while another program held the set";
    ASSERT_EQ(::write(finish[1], "x", 1), 1);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(written, 2);
    EXPECT_EQ(holder.next(), QByteArray("done"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM turns")).toInt(), 5);
    ::close(finish[0]);
    ::close(finish[1]);
}

} // namespace
