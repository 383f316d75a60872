// A program that stops in the middle of a save, and a connection that stays open but says
// nothing, hold the others up only for a limited time; the stalled save is told it was not saved,
// or, where its commit had gone out, that whether it was kept could not be learned.
#include "bench/LatencyRelay.h"
#include "billframe/store/BillActions.h"
#include "billframe/store/BillSaver.h"
#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "platform/db/server/OperatorProof.h"
#include "platform/db/server/ServerRoles.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/ClerkOperator.h"
#include "tests/support/OtherProgram.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

using testing_support::OtherProgram;

// The server ends a session silent inside a transaction after 20 s; a writer waits 10 s for its
// turn before it is told the set is busy; a save's statement runs 15 s at most, and the program
// waits 5 s more for the answer; a new connection, to ask what became of a commit, is given 10 s.
constexpr qint64 kSilentSessionEndsMs = 20000, kTurnWaitMs = 10000, kSaveAnswerMs = 20000, kReconnectMs = 10000;
// What a loaded machine adds.
constexpr qint64 kSlackMs = 4000;
// What a save takes at most beside a stall that holds nothing, or one ended, on a loaded machine.
constexpr qint64 kUsualSaveMs = 3000;
const QString kNotSaved = QStringLiteral("与数据库服务器的连接已断开，操作没有完成，没有保存任何内容。");

class StalledWriterTest : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "a server's sessions";
        // The clerks save and check receipts, each program logged in as the storeman.
        storeman = std::make_unique<testing_support::ClerkOperator>(db(), setPath());
        storeman->logInWith({11, 12});
    }

    qint64 bills() { return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(); }

    qint64 billsNumbered(const QString& number)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE fbillno = ?"), {number}).toLongLong();
    }

    // A waiting writer's look at the holders of the turn new bills take their numbers in, given
    // those its look before saw stalled; those it sees so now.
    static QString lookAtHolders(db::Connection& waiting, const QString& seenBefore)
    {
        return waiting.scalar(QStringLiteral("SELECT api.end_idle_holders(88396541616495, CAST(? AS text[]))"), {seenBefore}).toString();
    }

    // Whether the batch `between` is to stall came to it, within 10 s.
    static bool commitCame(const LatencyRelay& between)
    {
        QElapsedTimer waited;
        waited.start();
        while (!between.commitMet() && waited.elapsed() < 10000)
            QThread::msleep(10);
        return between.commitMet();
    }

    // Whether the server's session `session` is gone, or goes within moments.
    bool gone(qint64 session)
    {
        const auto there = [&] { return db().scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {session}).toInt() == 1; };
        QElapsedTimer waited;
        waited.start();
        while (there() && waited.elapsed() < 5000)
            QThread::msleep(10);
        return !there();
    }

    // Copies bytes both ways between a client over TCP on 127.0.0.1 and the shared test server's
    // socket, one client at a time, in a process of its own: stopped, it keeps every connection
    // open and forwards nothing. Says its port first.
    static std::unique_ptr<OtherProgram> relay()
    {
        const QUrlQuery options{QUrl(QString::fromUtf8(qgetenv("PELVAN_TEST_SERVER")))};
        const QByteArray serverSocket = options.queryItemValue(QStringLiteral("host")).toUtf8() + "/.s.PGSQL."
                                        + (options.hasQueryItem(QStringLiteral("port")) ? options.queryItemValue(QStringLiteral("port")).toUtf8()
                                                                                        : QByteArrayLiteral("5432"));
        return std::make_unique<OtherProgram>([serverSocket](const OtherProgram::Say& say) {
            const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0
                || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
                return;
            say(QByteArray::number(ntohs(address.sin_port)));
            for (;;) {
                const int client = ::accept(listener, nullptr, nullptr);
                const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un place{};
                place.sun_family = AF_UNIX;
                ::strncpy(place.sun_path, serverSocket.constData(), sizeof place.sun_path - 1);
                if (::connect(server, reinterpret_cast<sockaddr*>(&place), sizeof place) != 0)
                    return;
                pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
                char buffer[16384];
                for (bool open = true; open && ::poll(ends, 2, -1) > 0;)
                    for (int from = 0; from < 2 && open; ++from)
                        if (ends[from].revents) {
                            const ssize_t got = ::read(ends[from].fd, buffer, sizeof buffer);
                            open = got > 0 && ::write(ends[1 - from].fd, buffer, size_t(got)) == got;
                        }
                ::close(client);
                ::close(server);
            }
        });
    }

    // A clerk's program that saves one receipt after another for `spanMs`, logged in as the
    // storeman, and says how many it saved and how long the longest save took in ms; or, on a
    // line of its own, why it stopped.
    std::unique_ptr<OtherProgram> savingClerk(qint64 spanMs) const
    {
        const QString set = storeman->set();
        const SaveContext saving = context();
        const testing_support::ClerkOperator* const logging = storeman.get();
        return std::make_unique<OtherProgram>([set, saving, logging, spanMs](const OtherProgram::Say& say) {
            const db::ConnectionPtr c = db::Connection::open(set);
            logging->logInOn(*c);
            BillSaver saver(*c, BillLayout::read(*c, 1));
            QElapsedTimer span;
            span.start();
            qint64 longest = 0;
            int saved = 0;
            while (span.elapsed() < spanMs) {
                QElapsedTimer one;
                one.start();
                try {
                    if (!saver.insertBill(bill({{14, 1, 2}}), saving).saved()) {
                        say("refused");
                        return;
                    }
                } catch (const db::DbError& e) {
                    // On one line: the server's words follow the advice on a line of their own.
                    say("failed " + e.message().toUtf8().replace('\n', ' '));
                    return;
                }
                longest = std::max(longest, one.elapsed());
                ++saved;
            }
            say(QByteArray::number(saved) + ' ' + QByteArray::number(longest));
        });
    }

    // The bills the saving clerks `clerks` saved in all, each save expected within `boundMs`.
    static int savedWithin(const std::vector<std::unique_ptr<OtherProgram>>& clerks, qint64 boundMs)
    {
        int saved = 0;
        for (const std::unique_ptr<OtherProgram>& clerk : clerks) {
            // Two numbers, or the clerk stopped: a failure's words are no count of bills, and the
            // bills it saved before it are in the set all the same.
            const QByteArray line = clerk->next();
            const QList<QByteArray> told = line.split(' ');
            bool counted = false, timed = false;
            const int count = told.value(0).toInt(&counted);
            const qint64 longest = told.value(1).toLongLong(&timed);
            EXPECT_TRUE(told.size() == 2 && counted && timed) << line.constData();
            saved += count;
            EXPECT_LT(longest, boundMs) << "the longest save, in ms";
        }
        return saved;
    }

    std::unique_ptr<testing_support::ClerkOperator> storeman;
};

TEST_F(StalledWriterTest, AProgramStoppedInsideASaveHoldsTheOthersSavesUpOnlyUntilTheServerEndsItsSession)
{
    const qint64 before = bills();
    const QString set = storeman->set();
    const SaveContext saving = context();
    const testing_support::ClerkOperator* const logging = storeman.get();
    OtherProgram stopped([set, saving, logging](const OtherProgram::Say& say) {
        const db::ConnectionPtr c = db::Connection::open(set);
        logging->logInOn(*c);
        BillSaver saver(*c, BillLayout::read(*c, 1));
        try {
            db::Transaction tx(*c);
            const SaveResult r = saver.insertBill(bill({{13, 1, 2}}), saving);
            say(r.saved() ? "holding" : "refused");
            ::raise(SIGSTOP);
            tx.commit();
            say("committed");
        } catch (const db::DbError& e) {
            say("failed " + e.message().toUtf8());
        }
    });
    ASSERT_EQ(stopped.next(), "holding");
    QElapsedTimer held;
    held.start();

    const db::ConnectionPtr c = db::Connection::open(set);
    ASSERT_TRUE(c);
    storeman->logInOn(*c);
    BillSaver saver(*c, layout());
    int refusedBusy = 0;
    SaveResult saved;
    bool done = false;
    while (!done && held.elapsed() < kSilentSessionEndsMs + 2 * kTurnWaitMs) {
        try {
            saved = saver.insertBill(bill({{14, 1, 2}}), context());
            done = true;
        } catch (const db::DbError& e) {
            ASSERT_TRUE(e.isBusy()) << e.message().toStdString();
            ++refusedBusy;
        }
    }
    ASSERT_TRUE(done) << "the stopped program held the set's turn";
    ASSERT_TRUE(saved.saved());
    // The turn was held: the save was told the set was busy, or, where the owner may end the
    // clerks' sessions (a test beside this one may have let it), it waited while the stopped
    // program sat its 5 s.
    EXPECT_TRUE(refusedBusy >= 1 || held.elapsed() >= 4000) << held.elapsed();
    EXPECT_LT(held.elapsed(), kSilentSessionEndsMs + kSlackMs);

    // Let go on, the stopped program learns its save was undone.
    stopped.resume();
    const QByteArray told = stopped.next();
    EXPECT_TRUE(told.startsWith(QByteArray(QByteArray("failed ") + kNotSaved.toUtf8()))) << told.constData();
    EXPECT_EQ(bills(), before + 1);
    EXPECT_EQ(billsNumbered(saved.billNo), 1);
    EXPECT_EQ(StockPosting::current(db()), StockPosting::rebuild(db()));
}

// A new bill goes out with its commit, so a save whose connection falls silent waits for the
// answer, then for a new connection to ask whether the server kept it, which the silence keeps
// from it too: it gives up without saying either, and the server, which never got it, kept nothing.
TEST_F(StalledWriterTest, ASaveOverAConnectionThatFallsSilentGivesUpWithinItsLimitAndIsNotSaved)
{
    const std::unique_ptr<OtherProgram> between = relay();
    const QByteArray port = between->next();
    ASSERT_FALSE(port.isEmpty());
    const QString database = db::SetName::databaseOf(setPath());
    const QString overRelay =
        QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(db::ServerRoles::clerkRole(database), QString::fromLatin1(port), database);
    QString error;
    const db::ConnectionPtr c = db::Connection::open(overRelay, &error);
    ASSERT_TRUE(c) << error.toStdString();
    storeman->logInOn(*c);
    BillSaver saver(*c, BillLayout::read(*c, 1));
    ASSERT_TRUE(saver.insertBill(bill({{13, 1, 2}}), context()).saved());

    between->stop();
    const qint64 before = bills();
    QElapsedTimer waited;
    waited.start();
    const SaveResult lost = saver.insertBill(bill({{14, 1, 2}}), context());
    EXPECT_FALSE(lost.saved());
    EXPECT_FALSE(lost.refusal);
    EXPECT_TRUE(lost.unsettled);
    EXPECT_LT(waited.elapsed(), kSaveAnswerMs + kReconnectMs + kSlackMs);
    EXPECT_EQ(bills(), before);
    between->resume();
}

// Through the set's functions a write takes the writers' turn inside its call: a program whose
// batch stalls on the way, half of it on the server, holds nobody up, and three other programs
// save and change bills meanwhile as quickly as ever. Stalled before its call has come, it holds
// nothing; stalled after, before its commit, it holds the turn (a save its share and the turn
// for new bills' numbers, an 审核 the whole turn), and the next writer ends its session within
// a second or two, where the administrator let the owner see and end the clerks' sessions. The
// stalled one gives up on its answer, and nothing of it is in.
TEST_F(StalledWriterTest, ABatchThatStallsHalfWayHoldsUpNoOtherProgramsSaves)
{
    struct Stall {
        const char* from;   // the words of the first message held back
        bool checking;      // the stalled program checks a bill it saved; else it saves one
    };
    for (const Stall stall : {Stall{"api.save_bill", false}, Stall{"COMMIT", false}, Stall{"COMMIT", true}}) {
        SCOPED_TRACE(stall.from);
        SCOPED_TRACE(stall.checking ? "审核" : "a new bill");
        LatencyRelay between(storeman->set());
        const db::ConnectionPtr stalled = db::Connection::open(between.route(storeman->set()));
        ASSERT_TRUE(stalled);
        storeman->logInOn(*stalled);
        const BillLayout stalledLayout = BillLayout::read(*stalled, 1);
        const BillData stalledBill = bill({{13, 1, 2}});
        const SaveContext saving = context();
        const qint64 checked = stall.checking ? BillSaver(*stalled, stalledLayout).insertBill(stalledBill, saving).billId : 0;
        const qint64 before = bills();
        between.stallCommitFrom(stall.from);
        std::atomic<bool> stalledSaved{false};
        std::jthread stalling([&] {
            try {
                stalledSaved = stall.checking ? BillActions::checkBills(*stalled, testing_support::ClerkOperator::kId, {checked}).done
                                              : BillSaver(*stalled, stalledLayout).insertBill(stalledBill, saving).saved();
            } catch (const db::DbError&) {
            }
        });
        ASSERT_TRUE(commitCame(between));

        // One program changes the bill it saved, over and over; two others save new bills.
        for (int other = 0; other < 3; ++other) {
            const db::ConnectionPtr c = db::Connection::open(storeman->set());
            ASSERT_TRUE(c);
            storeman->logInOn(*c);
            BillSaver saver(*c, layout());
            QElapsedTimer saved;
            saved.start();
            const SaveResult first = saver.insertBill(bill({{14, 1, 2}}), context());
            ASSERT_TRUE(first.saved());
            EXPECT_LT(saved.elapsed(), kUsualSaveMs);
            for (int again = 0; again < 3; ++again) {
                saved.restart();
                const SaveResult r = other == 0 ? saver.updateBill(first.billId, bill({{14, 2 + again, 2}}), context())
                                                : saver.insertBill(bill({{14, 1, 2}}), context());
                EXPECT_TRUE(r.saved()) << (r.refusal ? r.refusal->text.toStdString() : std::string());
                EXPECT_LT(saved.elapsed(), kUsualSaveMs);
            }
        }
        stalling.join();
        EXPECT_FALSE(stalledSaved);
        EXPECT_EQ(bills(), before + 3 + 2 * 3);
        if (stall.checking)
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT fstatus FROM icstockbill WHERE finterid = ?"), {checked}).toInt(), 0);
    }
}

// Computers of a shop share one operator, whose oldest write keys each save drops beyond the
// last 100: a save stalled before its commit, having dropped some, holds none of the operator's
// other computers on them. Another computer of the same operator saves new bills and changes
// them meanwhile as quickly as ever, every save stored, none refused or held on the stalled
// one's keys.
TEST_F(StalledWriterTest, AStalledSaveHoldsTheSameOperatorsOtherComputersOnNoneOfItsOldKeys)
{
    // Old keys of the storeman's, past the 100 a save keeps: a week's saves of closed programs.
    for (int old = 0; old < 150; ++old) {
        const QString key = QStringLiteral("t20260101000000-00000000-0000-4000-8000-%1").arg(old, 12, 10, QLatin1Char('0'));
        db().execute(QStringLiteral("INSERT INTO tblwritekey (fkey) VALUES (?)"), {key});
        db().execute(QStringLiteral("INSERT INTO api.write_key_maker (fkey, fuserid) VALUES (?, ?)"),
                     {key, testing_support::ClerkOperator::kId});
    }
    LatencyRelay between(storeman->set());
    const db::ConnectionPtr stalled = db::Connection::open(between.route(storeman->set()));
    ASSERT_TRUE(stalled);
    storeman->logInOn(*stalled);
    const BillLayout stalledLayout = BillLayout::read(*stalled, 1);
    const qint64 before = bills();
    between.stallCommitFrom("COMMIT");
    std::jthread stalling([&] {
        try {
            BillSaver(*stalled, stalledLayout).insertBill(bill({{13, 1, 2}}), context());
        } catch (const db::DbError&) {
        }
    });
    ASSERT_TRUE(commitCame(between));

    const db::ConnectionPtr c = db::Connection::open(storeman->set());
    ASSERT_TRUE(c);
    storeman->logInOn(*c);
    BillSaver saver(*c, layout());
    qint64 changed = 0;
    for (int save = 0; save < 4; ++save) {
        SaveResult r;
        QElapsedTimer saved;
        saved.start();
        try {
            r = save % 2 == 0 ? saver.insertBill(bill({{14, 1, 2}}), context())
                              : saver.updateBill(changed, bill({{14, 1 + save, 2}}), context());
        } catch (const db::DbError& e) {
            FAIL() << "save " << save << ": " << e.message().toStdString();
        }
        ASSERT_TRUE(r.saved()) << save << ": " << (r.refusal ? r.refusal->text.toStdString() : std::string());
        EXPECT_LT(saved.elapsed(), kUsualSaveMs) << save;
        changed = r.billId;
    }
    stalling.join();
    EXPECT_EQ(bills(), before + 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM api.write_key_maker WHERE fuserid = ?"),
                          {testing_support::ClerkOperator::kId}).toInt(),
              100);
}

// A writer waiting for its turn looks at the holders once a second, inside its one transaction,
// to which the server would show the sessions' activity as its first look found it: a save
// that stalls half-way through its batch, holding the turn for new bills' numbers, after that
// look, is seen stalled at the next look all the same, and ended at the one after.
TEST_F(StalledWriterTest, AWaitingWriterSeesTheHoldersAsTheyAreAtEachLook)
{
    const db::ConnectionPtr waiting = db::Connection::open(storeman->set());
    ASSERT_TRUE(waiting);
    storeman->logInOn(*waiting);
    const db::Snapshot oneTransaction(*waiting);
    EXPECT_EQ(lookAtHolders(*waiting, QStringLiteral("{}")), QStringLiteral("{}"));

    LatencyRelay between(storeman->set());
    const db::ConnectionPtr stalled = db::Connection::open(between.route(storeman->set()));
    ASSERT_TRUE(stalled);
    storeman->logInOn(*stalled);
    const qint64 session = stalled->sessionNumber();
    const BillLayout stalledLayout = BillLayout::read(*stalled, 1);
    const BillData stalledBill = bill({{13, 1, 2}});
    const SaveContext saving = context();
    const qint64 before = bills();
    between.stallCommitFrom("COMMIT");
    std::jthread stalling([&] {
        try {
            BillSaver(*stalled, stalledLayout).insertBill(stalledBill, saving);
        } catch (const db::DbError&) {
        }
    });
    ASSERT_TRUE(commitCame(between));

    // The server has run the batch up to the commit and waits for the rest.
    const auto reading = [&] {
        return db().scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ? AND state = 'active' "
                                          "AND wait_event = 'ClientRead'"),
                           {session})
                   .toInt()
               == 1;
    };
    QElapsedTimer waited;
    waited.start();
    while (!reading() && waited.elapsed() < 20000)
        QThread::msleep(10);
    ASSERT_TRUE(reading());
    const QString seen = lookAtHolders(*waiting, QStringLiteral("{}"));
    EXPECT_TRUE(seen.contains(QString::number(session))) << seen.toStdString();
    lookAtHolders(*waiting, seen);
    EXPECT_TRUE(gone(session));
    stalling.join();
    EXPECT_EQ(bills(), before);
}

// A holder of the turn without a stamp took it by hand, or was given it that moment and stamps
// it next, after a wait that made its transaction old: a waiting writer's look only notes it,
// and ends it at the next look where it is so still.
TEST_F(StalledWriterTest, AHolderWithoutAStampIsEndedOnlyWhereTheLookBeforeSawItSo)
{
    const db::ConnectionPtr waiting = db::Connection::open(storeman->set());
    const db::ConnectionPtr byHand = db::Connection::open(storeman->set());
    ASSERT_TRUE(waiting && byHand);
    storeman->logInOn(*waiting);
    storeman->logInOn(*byHand);
    const qint64 session = byHand->sessionNumber();
    const db::Snapshot holding(*byHand);
    byHand->query(QStringLiteral("SELECT pg_sleep(5.5)"));
    byHand->query(QStringLiteral("SELECT pg_advisory_xact_lock(88396541616495)"));

    const db::Snapshot oneTransaction(*waiting);
    const QString seen = lookAtHolders(*waiting, QStringLiteral("{}"));
    EXPECT_TRUE(seen.contains(QString::number(session))) << seen.toStdString();
    EXPECT_FALSE(gone(session));
    EXPECT_EQ(lookAtHolders(*waiting, seen), QStringLiteral("{}"));
    EXPECT_TRUE(gone(session));
}

// Someone with the clerks' password at psql, logged in as an operator, holds whatever the set's
// functions let a clerk hold (the writers' turn through 作废 with no commit, the closing turn,
// the claim on the set) and sits idle in the transaction, with the session's own bound on that
// lifted: the program's next save ends those sessions once they have sat 5 s and goes through,
// where the administrator let the owner see and end the clerks' sessions. Locking bills by hand
// is refused.
TEST_F(StalledWriterTest, ASessionSittingIdleOnTheTurnHoldsTheOthersSavesUpOnlyForAMoment)
{
    // A save waits while the holder sits its 5 s, and a second more at most to notice.
    constexpr qint64 kIdleHolderMs = 5000, kNoticeMs = 1000;

    const qint64 before = bills();
    const db::ConnectionPtr checking = db::Connection::open(storeman->set());
    const db::ConnectionPtr closing = db::Connection::open(storeman->set());
    ASSERT_TRUE(checking && closing);
    for (db::Connection* c : {checking.get(), closing.get()}) {
        storeman->logInOn(*c);
        c->execute(QStringLiteral("SET idle_in_transaction_session_timeout = 0"));
    }
    EXPECT_THROW(checking->query(QStringLiteral("SELECT * FROM api.bills_refusal(ARRAY[4]::bigint[], '02', false, false, true)")),
                 db::DbError);
    EXPECT_TRUE(closing->scalar(QStringLiteral("SELECT api.claim('shared')")).toBool());
    std::optional<db::Transaction> checkingHeld(std::in_place, *checking);
    db::OperatorProof::callAll(*checking, {{QStringLiteral("SELECT fbillno FROM api.move_bills(ARRAY[4]::bigint[], 'cancel')"), {}}});
    std::optional<db::Transaction> closingHeld(std::in_place, *closing);
    db::OperatorProof::callAll(*closing, {{QStringLiteral("SELECT api.take_closing_turn()"), {}}});

    const db::ConnectionPtr c = db::Connection::open(storeman->set());
    ASSERT_TRUE(c);
    storeman->logInOn(*c);
    QElapsedTimer waited;
    waited.start();
    const SaveResult r = BillSaver(*c, layout()).insertBill(bill({{14, 1, 2}}), context());
    EXPECT_TRUE(r.saved()) << (r.refusal ? r.refusal->text.toStdString() : std::string());
    EXPECT_LT(waited.elapsed(), kIdleHolderMs + kNoticeMs + kSlackMs);
    EXPECT_EQ(bills(), before + 1);
    // The holders' sessions are gone, their work undone: the bill they cancelled is not.
    EXPECT_THROW(checkingHeld->commit(), db::DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fcancellation FROM icstockbill WHERE finterid = 4")).toInt(), 0);
}

// Someone with the clerks' password at psql, logged in as an operator, takes the writers' turn
// (by hand, the closing turn, through a save, a change of a bill, or in the very statement that
// then sleeps) and runs a statement for ten minutes, the session's own limit lifted: three
// clerks' programs go on saving all the while, each save within the bound, as the holder is ended
// 5 s after it took the turn and its work undone. A change of password with a wrong password
// takes no turn at all, and holds nobody up.
TEST_F(StalledWriterTest, ASessionRunningAStatementOnTheTurnHoldsTheOthersSavesUpOnlyForAMoment)
{
    // The holder's 5 s, a second for a waiting writer to notice, and what a loaded machine adds;
    // how long each clerk goes on saving, past the holder's end.
    constexpr qint64 kHeldMs = 5000, kNoticeMs = 1000, kSavingMs = 8000;
    enum class Way { Turn, ClosingTurn, OneStatement, Save, Change, WrongPassword };
    struct Holding {
        const char* what;
        Way way;
        bool holdsTurn;
    };
    const Holding holdings[] = {
        {"api.take_turn", Way::Turn, true},
        {"api.take_closing_turn", Way::ClosingTurn, true},
        {"api.take_turn in the statement that sleeps", Way::OneStatement, true},
        {"api.save_bill", Way::Save, true},
        {"api.change_bill", Way::Change, true},
        {"api.change_password with a wrong password", Way::WrongPassword, false},
    };
    const QString set = storeman->set();
    const SaveContext saving = context();
    const testing_support::ClerkOperator* const logging = storeman.get();
    const qint64 changed = BillSaver(db(), layout()).insertBill(bill({{13, 1, 2}}), saving).billId;
    ASSERT_GT(changed, 0);
    for (const Holding& holding : holdings) {
        SCOPED_TRACE(holding.what);
        const qint64 before = bills();
        OtherProgram holder([&](const OtherProgram::Say& say) {
            const db::ConnectionPtr c = db::Connection::open(set);
            logging->logInOn(*c);
            // The program's own wait for the answer outlasts the sleep; the server's limit is lifted.
            const db::LongWork sleeping(*c);
            c->execute(QStringLiteral("SET statement_timeout = 0"));
            QString sleep = QStringLiteral("SELECT pg_sleep(600)");
            try {
                db::Transaction tx(*c);
                BillSaver saver(*c, BillLayout::read(*c, 1));
                switch (holding.way) {
                case Way::Turn: c->query(QStringLiteral("SELECT api.take_turn(false)")); break;
                case Way::ClosingTurn: c->query(QStringLiteral("SELECT api.take_closing_turn()")); break;
                case Way::OneStatement: sleep = QStringLiteral("SELECT api.take_turn(false), pg_sleep(600)"); break;
                case Way::Save: saver.insertBill(bill({{13, 5, 2}}), saving); break;
                case Way::Change: saver.updateBill(changed, bill({{13, 7, 2}}), saving); break;
                case Way::WrongPassword:
                    c->query(QStringLiteral("SELECT api.change_password(?, '')"), {QByteArray(32, 'x')});
                    break;
                }
                say("holding");
                c->query(sleep);
                say("slept");
            } catch (const db::DbError& e) {
                say("ended " + e.message().toUtf8());
            }
        });
        ASSERT_EQ(holder.next(), "holding");
        std::vector<std::unique_ptr<OtherProgram>> clerks;
        while (clerks.size() < 3)
            clerks.push_back(savingClerk(kSavingMs));
        const int saved = savedWithin(clerks, (holding.holdsTurn ? kHeldMs + kNoticeMs : 0) + kSlackMs);
        if (holding.holdsTurn) {
            // Ended, its work undone: only the clerks' bills are in.
            EXPECT_TRUE(holder.next().startsWith("ended "));
            EXPECT_EQ(bills(), before + saved);
        }
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT sum(fqty) FROM icstockbillentry WHERE finterid = ?"), {changed}).toDouble(), 1.0);
    EXPECT_EQ(StockPosting::current(db()), StockPosting::rebuild(db()));
}

// Someone with the clerks' password at psql reads what goods cost through the clerks' views and
// sleeps for ten minutes inside that transaction, the session's own limit lifted, while the
// owner's log-in must make the views again (one of them gone): the owner, holding the writers'
// turn, does not wait on the read but ends that session, and makes the views within the log-in's
// bound; three clerks' programs go on saving all the while, each save within the usual bound.
TEST_F(StalledWriterTest, AClerksReadOfTheViewsHoldsUpNeitherTheOwnersLogInNorTheOthersSaves)
{
    // The log-in's bound; what a save takes at most beside it on a loaded machine; how long each
    // clerk goes on saving, and when the owner logs in meanwhile.
    constexpr qint64 kLogInMs = 20000, kUsualSaveMs = 3000, kSavingMs = 6000, kOwnerAfterMs = 1000;
    db().executeScript(QStringLiteral("DROP VIEW %1.vgoodsinoutdetail CASCADE").arg(db::Connection::quoteName(storeman->role())));
    ASSERT_EQ(db().query(db::ServerRoles::clerksRightsRead().sql).recordCount(), 1);
    const QString set = storeman->set();
    const testing_support::ClerkOperator* const logging = storeman.get();
    const qint64 before = bills();
    OtherProgram reader([&](const OtherProgram::Say& say) {
        const db::ConnectionPtr c = db::Connection::open(set);
        logging->logInOn(*c);
        const db::LongWork sleeping(*c);
        c->execute(QStringLiteral("SET statement_timeout = 0"));
        try {
            db::Transaction tx(*c, db::Connection::Writing::Aside);
            c->query(QStringLiteral("SELECT count(*), total(famount) FROM icstockbillentry"));
            say("reading");
            c->query(QStringLiteral("SELECT pg_sleep(600)"));
            say("slept");
        } catch (const db::DbError& e) {
            say("ended " + e.message().toUtf8().replace('\n', ' '));
        }
    });
    ASSERT_EQ(reader.next(), "reading");
    std::vector<std::unique_ptr<OtherProgram>> clerks;
    while (clerks.size() < 3)
        clerks.push_back(savingClerk(kSavingMs));
    QThread::msleep(kOwnerAfterMs);
    QElapsedTimer owner;
    owner.start();
    EXPECT_NO_THROW(db::ServerRoles::letClerksIn(db()));
    EXPECT_LT(owner.elapsed(), kLogInMs);
    EXPECT_EQ(db().query(db::ServerRoles::clerksRightsRead().sql).recordCount(), 0);
    EXPECT_TRUE(reader.next().startsWith("ended ")) << "the reader";
    const int saved = savedWithin(clerks, kUsualSaveMs + kSlackMs);
    EXPECT_EQ(bills(), before + saved);
}

} // namespace
