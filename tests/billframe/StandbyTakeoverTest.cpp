// A set on a primary server with a streaming standby, and two clerks' programs on computers of
// their own saving bills through a URI that names both servers. The primary's first process is
// killed and the standby promoted: every bill a program reported saved is on the new primary, or
// the program named it to its clerk; once the old primary is started again, every program
// refuses it, to log in or to save.
#include "bench/LatencyRelay.h"
#include "billframe/store/BillSaver.h"
#include "platform/db/DbError.h"
#include "platform/db/LostSaves.h"
#include "platform/db/SetName.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/HeldCommits.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/OwnServer.h"
#include "tests/support/SavingClerks.h"
#include "tests/support/StandbyServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::HeldCommits;
using testing_support::OtherProgram;
using testing_support::OwnServer;
using testing_support::SavingClerks;
using testing_support::StandbyServer;

struct Bills : BillFixture {
    using BillFixture::bill;
};

const QString kKind = QStringLiteral("外购入库单");
const QString kDatabase = QStringLiteral("takeover");
const QString kOlderCopy = QStringLiteral("上的账套是较旧的副本");

QByteArray oneLine(const QString& text)
{
    return text.toUtf8().replace('\n', ' ');
}

// A clerk's program on a computer of its own, saving an inbound bill each time it is asked, and
// telling its clerk what the bill editor would, line by line: "lost <number>" for each bill it
// names as lost, then "saved <id> <number> <key>", "unsettled" or "failed <why>". Asked to log in
// anew, it says "in" or "refused <why>". Given the data folder of a `computer`, it shares that
// computer with the other programs given it.
class BillClerk {
public:
    BillClerk(const QString& set, qint64 item, const QString& computer = QString())
    {
        if (::pipe(m_ask) != 0)
            return;
        const int ask = m_ask[0];
        m_program = std::make_unique<OtherProgram>([set, item, ask, computer](const OtherProgram::Say& say) {
            const QTemporaryDir own;
            qputenv("XDG_DATA_HOME", (computer.isEmpty() ? own.path() : computer).toUtf8());
            db::LostSaves::setTeller([say](const QString&, const QList<db::SavedBill>& lost) {
                for (const db::SavedBill& bill : lost)
                    say("lost " + bill.number.toUtf8());
            });
            // As the log-in opens the set.
            const auto logIn = [set](QString* why) {
                return db::Connection::open(set, why, db::Connection::OpenMode::ExistingFile, QStringLiteral("tblSystemInfo"));
            };
            QString why;
            const db::ConnectionPtr c = logIn(&why);
            if (!c)
                return say("refused " + oneLine(why));
            say("in");
            BillSaver saver(*c, BillLayout::read(*c, 1));
            char request = 0;
            while (::read(ask, &request, 1) == 1) {
                if (request == 'l') {
                    const db::ConnectionPtr again = logIn(&why);
                    say(again ? QByteArray("in") : "refused " + oneLine(why));
                } else if (request == 'a') {
                    say(writeApart(set));
                } else {
                    say(saveOne(*c, saver, item));
                }
            }
        });
        ::close(m_ask[0]);
        m_in = m_program->next();
    }
    ~BillClerk()
    {
        m_program.reset();
        ::close(m_ask[1]);
    }
    BillClerk(const BillClerk&) = delete;
    BillClerk& operator=(const BillClerk&) = delete;

    QByteArray loggedIn() const { return m_in; }
    void askToSave() { ask('s'); }
    // What it said of the save asked last: the bills named lost, then the save's own word.
    QByteArray saveTold()
    {
        for (QByteArray line = m_program->next();; line = m_program->next()) {
            if (!line.startsWith("lost "))
                return line;
            lost << line.mid(5);
        }
    }
    QByteArray save()
    {
        askToSave();
        return record(saveTold());
    }
    // Saves until the program reports a save saved (while the standby takes over), a few times at most.
    QByteArray saveOnceAnswered()
    {
        QByteArray told;
        for (int attempt = 0; attempt < 20 && !told.startsWith("saved "); ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            told = save();
        }
        return told;
    }
    QByteArray logInAgain()
    {
        ask('l');
        return m_program->next();
    }
    QByteArray writeApart()
    {
        ask('a');
        return m_program->next();
    }
    QByteArray record(const QByteArray& told)
    {
        if (told.startsWith("saved "))
            saved << told.mid(6);
        return told;
    }

    QList<QByteArray> saved;   // "<id> <number> <key>"
    QList<QByteArray> lost;    // numbers

private:
    static QByteArray saveOne(db::Connection& c, BillSaver& saver, qint64 item)
    {
        try {
            SaveContext context;
            context.kind = 1;
            context.userId = 1;
            context.year = 2024;
            context.period = 5;
            const BillData bill = Bills::bill({{item, 1, 2}});
            const SaveResult result = saver.insertBill(bill, context);
            if (result.unsettled)
                return "unsettled";
            if (!result.saved())
                return "failed " + oneLine(result.refusal->text);
            // What the bill editor does once it has told its clerk the bill is saved.
            c.rememberSaved({c.writeKey(), kKind, result.billNo, bill.date, result.billId});
            return "saved " + QByteArray::number(result.billId) + ' ' + result.billNo.toUtf8() + ' ' + c.writeKey().toUtf8();
        } catch (const db::DbError& e) {
            return "failed " + oneLine(e.message());
        }
    }

    // A write on a connection of its own, opened as work apart from the log-in's opens one: no
    // table is looked for first.
    static QByteArray writeApart(const QString& set)
    {
        QString why;
        const db::ConnectionPtr apart = db::Connection::open(set, &why);
        if (!apart)
            return "refused " + oneLine(why);
        try {
            apart->execute(QStringLiteral("INSERT INTO probe (who) VALUES (1)"));
            return "written";
        } catch (const db::DbError& e) {
            return "failed " + oneLine(e.message());
        }
    }

    void ask(char request)
    {
        if (::write(m_ask[1], &request, 1) != 1)
            ADD_FAILURE() << "the clerk's program has ended";
    }

    int m_ask[2] = {-1, -1};
    std::unique_ptr<OtherProgram> m_program;
    QByteArray m_in;
};

enum class Replication { Asynchronous, Synchronous };

class StandbyTakeoverTest : public testing::TestWithParam<Replication> {
protected:
    void SetUp() override
    {
        if (!OwnServer::serverPass())
            GTEST_SKIP() << "runs in the server pass";
        const int primaryPort = OwnServer::freePort();
        primary = std::make_unique<OwnServer>(kDatabase, primaryPort);
        SavingClerks clerksRole(*primary);
        const int standbyPort = OwnServer::freePort();
        standby = std::make_unique<StandbyServer>(*primary, primaryPort, standbyPort);
        if (GetParam() == Replication::Synchronous) {
            primary->administer(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = '*'"));
            primary->administer(QStringLiteral("SELECT pg_reload_conf()"));
        }
        set = QStringLiteral("postgresql://clerk@127.0.0.1:%1,127.0.0.1:%2/%3?target_session_attrs=read-write")
                  .arg(primaryPort)
                  .arg(standbyPort)
                  .arg(kDatabase);
        first = std::make_unique<BillClerk>(set, 13);
        second = std::make_unique<BillClerk>(set, 14);
        ASSERT_EQ(first->loggedIn(), "in");
        ASSERT_EQ(second->loggedIn(), "in");
    }

    bool asynchronous() const { return GetParam() == Replication::Asynchronous; }

    // Each program saves `count` bills, every one reported saved.
    void saveEach(int count)
    {
        for (int i = 0; i < count; ++i)
            for (BillClerk* clerk : {first.get(), second.get()}) {
                const QByteArray told = clerk->save();
                ASSERT_TRUE(told.startsWith("saved ")) << clerk->saved.size() << ": " << told.constData();
            }
    }

    // With asynchronous replication the standby stops receiving: what the primary commits from
    // now on is lost with it.
    void lastSavesNeverReachTheStandby()
    {
        if (asynchronous())
            standby->cut();
    }

    // Every bill reported saved is on the new primary, under its number, or named to its clerk;
    // only the saves reported after `cutAt` saves of each are named.
    void expectEverySaveAccountedFor(qsizetype cutAt)
    {
        const db::ConnectionPtr now = db::Connection::open(standby->uriOf(kDatabase));
        ASSERT_TRUE(now);
        QSet<QString> keys;
        for (const QString& key : now->texts(QStringLiteral("SELECT fkey FROM tblWriteKey")))
            keys << key;
        for (BillClerk* clerk : {first.get(), second.get()}) {
            QList<QByteArray> named;
            for (qsizetype i = 0; i < clerk->saved.size(); ++i) {
                const QList<QByteArray> save = clerk->saved.at(i).split(' ');
                const QString number = now->scalar(QStringLiteral("SELECT fbillno FROM icstockbill WHERE finterid = ?"),
                                                   {save.at(0).toLongLong()}).toString();
                const bool there = keys.contains(QString::fromUtf8(save.at(2))) && number == QString::fromUtf8(save.at(1));
                if (!there)
                    named << save.at(1);
                const bool afterCut = asynchronous() && i >= cutAt && i < cutAt + 1;
                EXPECT_NE(there, afterCut) << save.at(1).toStdString();
            }
            EXPECT_EQ(clerk->lost, named);
        }
    }

    // The old primary is started again; once the new primary's sessions end (its network blinks),
    // each program reaches the old one first, and refuses it, to save, to log in and to write on a
    // connection opened apart; nothing is written there.
    void expectOldPrimaryRefused()
    {
        for (int attempt = 0;; ++attempt) {
            try {
                primary->resume();
                break;
            } catch (const std::runtime_error&) {
                // Its sessions outlive the killed process a moment.
                ASSERT_LT(attempt, 50) << "the old primary did not start again";
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        standby->administer(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '%1'").arg(kDatabase));
        for (BillClerk* clerk : {first.get(), second.get()}) {
            const QByteArray saved = clerk->save();
            EXPECT_TRUE(saved.startsWith("failed ") && saved.contains(kOlderCopy.toUtf8())) << saved.toStdString();
            const QByteArray in = clerk->logInAgain();
            EXPECT_TRUE(in.startsWith("refused ") && in.contains(kOlderCopy.toUtf8())) << in.toStdString();
            const QByteArray apart = clerk->writeApart();
            EXPECT_TRUE(apart.startsWith("failed ") && apart.contains(kOlderCopy.toUtf8())) << apart.toStdString();
        }
        // Looked at from a computer that has never seen the set, which the old primary does not refuse.
        const QTemporaryDir elsewhere;
        const QByteArray own = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", elsewhere.path().toUtf8());
        const db::ConnectionPtr old = db::Connection::open(primary->set());
        EXPECT_EQ(old ? old->scalar(QStringLiteral("SELECT count(*) FROM probe")).toInt() : -1, 0);
        qputenv("XDG_DATA_HOME", own);
    }

    // The set's name with the primary reached through `relay`, the standby as it is.
    QString behind(const LatencyRelay& relay) const
    {
        return QStringLiteral("postgresql://clerk@127.0.0.1:%1,127.0.0.1:%2/%3?target_session_attrs=read-write")
            .arg(relay.port())
            .arg(db::SetName::serversOf(set).at(1).port)
            .arg(kDatabase);
    }

    QString set;
    std::unique_ptr<OwnServer> primary;
    std::unique_ptr<StandbyServer> standby;
    std::unique_ptr<BillClerk> first;
    std::unique_ptr<BillClerk> second;
};

TEST_P(StandbyTakeoverTest, EverySaveReportedSavedIsOnTheNewPrimaryOrNamedToItsClerk)
{
    saveEach(2);
    lastSavesNeverReachTheStandby();
    saveEach(1);
    primary->killPostmaster();
    standby->promote();
    for (BillClerk* clerk : {first.get(), second.get()})
        ASSERT_TRUE(clerk->saveOnceAnswered().startsWith("saved "));
    expectEverySaveAccountedFor(2);
    expectOldPrimaryRefused();
}

// The first program's save has committed on the primary, whose answer is held back, when the
// standby is promoted and the primary killed.
TEST_P(StandbyTakeoverTest, EverySaveIsAccountedForWhenTheStandbyTakesOverInTheMiddleOfACommit)
{
    saveEach(2);
    lastSavesNeverReachTheStandby();
    saveEach(1);
    HeldCommits held(*primary, kDatabase);
    first->askToSave();
    held.awaitHeld();
    standby->promote();
    primary->killPostmaster();
    const QByteArray inFlight = first->record(first->saveTold());
    // Reported saved only where the standby had it when it took over.
    if (asynchronous())
        EXPECT_FALSE(inFlight.startsWith("saved ")) << inFlight.toStdString();
    for (BillClerk* clerk : {first.get(), second.get()})
        ASSERT_TRUE(clerk->saveOnceAnswered().startsWith("saved "));
    expectEverySaveAccountedFor(2);
    expectOldPrimaryRefused();
}

// Two programs on one computer each saved a bill the standby never got: each program names its
// own to its clerk, whose editor may hold it.
TEST_P(StandbyTakeoverTest, TwoProgramsOnOneComputerEachNameTheirOwnLostSaves)
{
    const QTemporaryDir computer;
    BillClerk one(set, 13, computer.path());
    BillClerk other(set, 14, computer.path());
    ASSERT_EQ(one.loggedIn(), "in");
    ASSERT_EQ(other.loggedIn(), "in");
    lastSavesNeverReachTheStandby();
    for (BillClerk* clerk : {&one, &other})
        ASSERT_TRUE(clerk->save().startsWith("saved "));
    primary->killPostmaster();
    standby->promote();
    for (BillClerk* clerk : {&one, &other}) {
        ASSERT_TRUE(clerk->saveOnceAnswered().startsWith("saved "));
        const QList<QByteArray> lost = asynchronous() ? QList<QByteArray>{clerk->saved.first().split(' ').at(1)} : QList<QByteArray>{};
        EXPECT_EQ(clerk->lost, lost);
    }
}

// The primary is reached through a proxy, which takes each connection and, the primary dead,
// hangs up on it: the program passes it for the standby at its next save, names the saves the
// standby never got, and knocks at the proxy a few times only, never again and again.
TEST_P(StandbyTakeoverTest, ADeadPrimaryBehindAProxyIsPassedForTheStandbyAndItsLostSavesAreNamed)
{
    LatencyRelay proxy(primary->set());
    BillClerk clerk(behind(proxy), 15);
    ASSERT_EQ(clerk.loggedIn(), "in");
    ASSERT_TRUE(clerk.save().startsWith("saved "));
    lastSavesNeverReachTheStandby();
    ASSERT_TRUE(clerk.save().startsWith("saved "));
    const long knocked = proxy.connections();
    primary->killPostmaster();
    standby->promote();
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(clerk.saveOnceAnswered().startsWith("saved "));
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_LE(proxy.connections() - knocked, 4);
    const QList<QByteArray> lost = asynchronous() ? QList<QByteArray>{clerk.saved.at(1).split(' ').at(1)} : QList<QByteArray>{};
    EXPECT_EQ(clerk.lost, lost);
}

// A program whose first server falls silent under a save in flight (a dead machine behind a
// router that keeps the connection open) while the standby takes over: the save ends within
// the bound the README gives, 15 s for the statements and 5 s for their answer, the standby
// reached included; nothing of it reached a server, so it is told not saved and the bill stays
// in its editor; the next save goes to the new primary at once. The bound is the same whatever
// the replication: it runs once.
TEST_P(StandbyTakeoverTest, ASaveWhoseServerFallsSilentEndsWithinItsBoundAndTheNextGoesToTheNewPrimary)
{
    if (!asynchronous())
        GTEST_SKIP() << "the same as with asynchronous replication";
    constexpr qint64 kSaveBoundMs = 20000, kSlackMs = 3000;
    LatencyRelay relay(primary->set());
    BillClerk clerk(behind(relay), 15);
    ASSERT_EQ(clerk.loggedIn(), "in");
    ASSERT_TRUE(clerk.save().startsWith("saved "));
    standby->catchUp(*primary);
    relay.hold(true);
    primary->killPostmaster();
    standby->promote();
    QElapsedTimer took;
    took.start();
    clerk.askToSave();
    const QByteArray told = clerk.record(clerk.saveTold());
    EXPECT_LT(took.elapsed(), kSaveBoundMs + kSlackMs);
    EXPECT_TRUE(told.startsWith("failed ")) << told.toStdString();
    took.restart();
    ASSERT_TRUE(clerk.save().startsWith("saved "));
    EXPECT_LT(took.elapsed(), 2000);
    EXPECT_TRUE(clerk.lost.isEmpty());
    // Both bills reported saved are on the new primary, once each.
    const db::ConnectionPtr now = db::Connection::open(standby->uriOf(kDatabase));
    ASSERT_TRUE(now);
    for (const QByteArray& save : clerk.saved)
        EXPECT_EQ(now->scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE fbillno = ?"), {QString::fromUtf8(save.split(' ').at(1))}).toInt(), 1);
    relay.hold(false);
}

INSTANTIATE_TEST_SUITE_P(Replications, StandbyTakeoverTest, testing::Values(Replication::Asynchronous, Replication::Synchronous),
                         [](const testing::TestParamInfo<Replication>& info) {
                             return info.param == Replication::Asynchronous ? "Asynchronous" : "Synchronous";
                         });

} // namespace
