#include "billframe/store/BillSaver.h"
#include "billframe/store/StockPosting.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/ui/input/SearchCombo.h"
#include "billframe/journal/BillQuery.h"
#include "tests/billframe/BillFixture.h"
#include "tests/billframe/JournalDriving.h"
#include "tests/support/HeldCommits.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/OwnServer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::OtherProgram;

// The running numbers, the bills and the stock: what a save that did not happen leaves alone.
struct Books {
    QList<QVariantList> counters;
    qint64 bills = 0;
    qint64 lines = 0;
    QMap<qint64, StockPosting::Level> stock;

    static Books of(db::Connection& c)
    {
        return {c.query(QStringLiteral("SELECT fTypeId, fbillno FROM tblMaxBillNo ORDER BY fTypeId")).rows(),
                c.scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(),
                c.scalar(QStringLiteral("SELECT count(*) FROM icstockbillentry")).toLongLong(), StockPosting::current(c)};
    }
    bool operator==(const Books&) const = default;
};

void PrintTo(const Books& b, std::ostream* os)
{
    *os << b.bills << " bills, " << b.lines << " lines, " << b.counters.size() << " counters";
}

class KilledSaveTest : public BillFixture {};

TEST_F(KilledSaveTest, AProgramKilledInTheMiddleOfASaveLeavesNoTraceAndOthersCarryOn)
{
    const Books before = Books::of(db());
    const QString set = setPath();
    const BillData inbound = bill({{13, 100, 0.5}, {21, 20, 1.25}});
    QString serial;
    const QString next = billnumbering::getBillNo(db(), 1, inbound.date, 0, false, serial);
    SaveContext halfway = context();
    OtherProgram other([set, inbound, halfway](const OtherProgram::Say& say) mutable {
        static const db::ConnectionPtr c = db::Connection::open(set);
        // Killed with its lines written and the stock moved.
        halfway.check = [say](db::Connection& in, qint64 billId, const QList<StockShortage>&) -> SaveQuestion {
            say(in.scalar(QStringLiteral("SELECT count(*) FROM icstockbillentry WHERE finterid = ?"), {billId}).toByteArray());
            for (;;)
                ::pause();
        };
        BillSaver(*c, BillLayout::read(*c, 1)).insertBill(inbound, halfway);
    });
    ASSERT_EQ(other.next(), "2");
    other.kill();

    EXPECT_EQ(Books::of(db()), before);
    // The number the killed save was to take goes to the next bill: none is skipped.
    const SaveResult saved = BillSaver(db(), layout()).insertBill(inbound, context());
    ASSERT_TRUE(saved.saved());
    EXPECT_EQ(saved.billNo, next);
    const Books after = Books::of(db());
    EXPECT_EQ(after.bills, before.bills + 1);
    EXPECT_EQ(after.lines, before.lines + 2);
    EXPECT_EQ(after.stock.value(13).qty, before.stock.value(13).qty + 100);
    EXPECT_EQ(after.stock.value(21).qty, before.stock.value(21).qty + 20);
}

const QString kUnsaved = QStringLiteral("单据没有保存，仍留在窗口中；数据库服务器恢复后可以再保存。");

// The editor on a set kept on a server of the test's own, which the test stops and starts.
class ServerSaveFaultTest : public BillFixture {
protected:
    void SetUp() override
    {
        if (!testing_support::OwnServer::serverPass())
            GTEST_SKIP() << "runs in the server pass";
        startServer();
        if (IsSkipped())
            return;
        BillFixture::SetUp();
    }
    // The server, and the name the editor's session reaches the set by.
    virtual void startServer()
    {
        server = std::make_unique<testing_support::OwnServer>(QStringLiteral("faults"));
        ownSet = server->set();
    }
    void adjustSession(Session& s) override
    {
        BillFixture::adjustSession(s);
        s.connection.filePath = ownSet;
    }
    db::Connection& own()
    {
        if (!ownConnection)
            ownConnection = db::Connection::open(server->set());
        return *ownConnection;
    }
    // The save check, which runs inside the save's transaction, brings `fault` on at the first save.
    void faultInFirstSave(bool& happened, const std::function<void()>& fault)
    {
        state.profile.saveCheck = [&happened, fault](db::Connection&, qint64, const QList<StockShortage>&) {
            if (!std::exchange(happened, true))
                fault();
            return SaveQuestion();
        };
    }
    // The one word after a save the connection was lost in: nothing saved, the bill kept.
    void expectCutOff(frmMainBill& editor, const QString& number)
    {
        ASSERT_EQ(prompts.messages().size(), 1) << prompts.messages().join(QLatin1Char('\n')).toStdString();
        const QString refusal = prompts.messages().first();
        EXPECT_TRUE(refusal.startsWith(db::DbError::advice(db::DbError::Kind::Disconnected))) << refusal.toStdString();
        EXPECT_TRUE(refusal.endsWith(kUnsaved)) << refusal.toStdString();
        expectKept(editor, number);
    }
    // Once the server is back the same bill saves, once, under the number it was given.
    void expectSavedOnce(frmMainBill& editor, const QString& number, const Books& before)
    {
        prompts.clear();
        editor.MenuSave_Click();
        expectReportedSaved(editor);
        expectStoredOnce(editor.billId(), number, before);
    }
    // A typed bill whose save the fault the test arranged cuts off before its commit is done:
    // refused, nothing stored; once `mend` has run, it saves, once.
    void expectUndoneThenSavedOnce(const std::function<void()>& mend)
    {
        const Books before = Books::of(own());
        frmMainBill editor(state);
        typeBill(editor);
        const QString number = editor.txtBillNo->text();
        editor.MenuSave_Click();
        expectCutOff(editor, number);
        mend();
        EXPECT_EQ(Books::of(own()), before);
        expectSavedOnce(editor, number, before);
    }
    void expectReportedSaved(frmMainBill& editor)
    {
        EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("数据保存成功！")});
        EXPECT_TRUE(editor.saveSucceeded());
    }
    // The typed bill is in the set once, as bill `billId`, and its stock went in once.
    void expectStoredOnce(qint64 billId, const QString& number, const Books& before)
    {
        const Books after = Books::of(own());
        EXPECT_EQ(after.bills, before.bills + 1);
        EXPECT_EQ(after.lines, before.lines + 1);
        EXPECT_EQ(after.stock.value(13).qty, before.stock.value(13).qty + 100);
        EXPECT_EQ(own().scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE fbillno = ?"), {number}).toInt(), 1);
        EXPECT_EQ(own().scalar(QStringLiteral("SELECT finterid FROM icstockbill WHERE fbillno = ?"), {number}).toLongLong(),
                  billId);
    }
    // Holds back the answers to the commits the server makes from now on.
    void holdDiskWaits() { held = std::make_unique<testing_support::HeldCommits>(*server, QStringLiteral("faults")); }
    // Saves a typed bill with the last step of its commit held back; `whileHeld` runs on a thread
    // of its own once it is held. Returns the number the bill was typed with.
    QString saveHeld(frmMainBill& editor, const std::function<void()>& whileHeld)
    {
        typeBill(editor);
        const QString number = editor.txtBillNo->text();
        holdDiskWaits();
        std::string failure;
        std::thread fault([&] {
            try {
                held->awaitHeld();
                whileHeld();
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
        editor.MenuSave_Click();
        fault.join();
        EXPECT_EQ(failure, "");
        return number;
    }

    std::unique_ptr<testing_support::OwnServer> server;
    std::unique_ptr<testing_support::HeldCommits> held;
    QString ownSet;
    db::ConnectionPtr ownConnection;
};

TEST_F(ServerSaveFaultTest, ASaveWhileTheServerIsDownIsRefusedAndTheBillSavesOnceItIsBack)
{
    const Books before = Books::of(own());
    frmMainBill editor(state);
    typeBill(editor);
    const QString number = editor.txtBillNo->text();
    server->halt();

    editor.MenuSave_Click();
    ASSERT_EQ(prompts.messages().size(), 1) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    const QString refusal = prompts.messages().first();
    EXPECT_TRUE(refusal.contains(QStringLiteral("连接不上数据库服务器"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(kUnsaved)) << refusal.toStdString();
    expectKept(editor, number);

    server->resume();
    expectSavedOnce(editor, number, before);
}

TEST_F(ServerSaveFaultTest, AServerStoppedInTheMiddleOfASaveStoresNothing)
{
    bool stopped = false;
    faultInFirstSave(stopped, [&] { server->halt(); });
    expectUndoneThenSavedOnce([&] {
        EXPECT_TRUE(stopped);
        server->resume();
    });
}

// The commit goes on its own after the stock check (stock may not go below zero), or together
// with the bill's writes when there is nothing to check.
class CommitFaultTest : public ServerSaveFaultTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ServerSaveFaultTest::SetUp();
        if (!IsSkipped())
            setSession([forbidden = GetParam()](Session& s) { s.gYXFKC = forbidden; });
    }
};

INSTANTIATE_TEST_SUITE_P(StockCheck, CommitFaultTest, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("Checked") : std::string("Unchecked");
                         });

TEST_P(CommitFaultTest, ASaveWhoseSessionEndsAfterTheServerCommittedItIsReportedSavedAndStoredOnce)
{
    const Books before = Books::of(own());
    frmMainBill editor(state);
    const QString number = saveHeld(editor, [&] {
        server->administer(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                          "WHERE wait_event = 'SyncRep'"));
        held->forget();
        server->administer(QStringLiteral("SELECT pg_reload_conf()"));
    });
    expectReportedSaved(editor);
    EXPECT_FALSE(editor.isChanged());
    expectStoredOnce(editor.billId(), number, before);
}

TEST_P(CommitFaultTest, ASaveWhoseSessionEndsWhileTheServerCommitsItAndUndoesItStoresNothing)
{
    // At the first save's COMMIT its session ends itself, before the commit is done.
    own().executeScript(QStringLiteral(
        "CREATE SEQUENCE cut_once; "
        "CREATE FUNCTION cut_once() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN IF nextval(''cut_once'') = 1 THEN "
        "PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(10); END IF; RETURN NULL; END'; "
        "CREATE CONSTRAINT TRIGGER cut_once AFTER INSERT ON icstockbill DEFERRABLE INITIALLY DEFERRED "
        "FOR EACH ROW EXECUTE FUNCTION cut_once()"));
    expectUndoneThenSavedOnce([] {});
}

// The window the editor waits in for the server after a save's answer was lost, while it shows:
// it says so and offers 取消; `onShown` runs once, with its 取消 button.
void watchWaitWindow(frmMainBill& editor, QString& shownText, const std::function<void(QPushButton*)>& onShown = {})
{
    auto* poll = new QTimer(&editor);
    QObject::connect(poll, &QTimer::timeout, &editor, [&editor, &shownText, onShown, poll] {
        auto* dialog = editor.findChild<QDialog*>(QStringLiteral("WaitDialog"));
        if (!dialog || !dialog->isVisible())
            return;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            shownText += label->text();
        QPushButton* cancel = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("取消"))
                cancel = button;
        EXPECT_TRUE(cancel);
        poll->stop();
        if (onShown)
            onShown(cancel);
    });
    poll->start(50);
}

// Where the server goes away once it has committed the save, and comes back after a while, the
// editor waits for it, learns that the bill is in and says it is saved: nobody is asked, and
// the bill is stored once.
TEST_P(CommitFaultTest, ASaveWhoseServerStopsAfterItCommittedIsFoundSavedOnceTheServerIsBackWithoutAsking)
{
    const Books before = Books::of(own());
    frmMainBill editor(state);
    QString waiting;
    watchWaitWindow(editor, waiting);
    std::thread back;
    const QString number = saveHeld(editor, [&] {
        held->forget();
        server->halt();
        back = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            server->resume();
        });
    });
    back.join();
    expectReportedSaved(editor);
    EXPECT_EQ(prompts.log().size(), 1) << "nobody is asked anything";
    EXPECT_TRUE(waiting.contains(QStringLiteral("正在等待服务器恢复"))) << waiting.toStdString();
    expectStoredOnce(editor.billId(), number, before);
}

// The same after a crash of the server's process in the middle of the commit: the editor waits
// through the server's recovery and finds the bill in.
TEST_P(CommitFaultTest, ASaveWhoseServerCrashesWhileItCommitsIsFoundSavedAfterTheRecovery)
{
    const Books before = Books::of(own());
    frmMainBill editor(state);
    const QString number = saveHeld(editor, [&] {
        held->forget();
        server->crash();
        server->resume();
    });
    expectReportedSaved(editor);
    EXPECT_EQ(prompts.log().size(), 1) << "nobody is asked anything";
    expectStoredOnce(editor.billId(), number, before);
}

// A clerk who stops the wait is told that it is not known yet; the bill stays. The next 保存,
// once the server is back, learns first that the bill is in, and stores nothing again.
TEST_P(CommitFaultTest, AWaitStoppedByTheClerkLeavesTheBillToTheNextSaveWhichFindsItIn)
{
    const Books before = Books::of(own());
    frmMainBill editor(state);
    QString waiting;
    watchWaitWindow(editor, waiting, [](QPushButton* cancel) { cancel->click(); });
    const QString number = saveHeld(editor, [&] {
        held->forget();
        server->halt();
    });
    ASSERT_EQ(prompts.messages().size(), 1) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    const QString unknown = prompts.messages().first();
    EXPECT_TRUE(unknown.contains(QStringLiteral("还无法查明刚才的保存是否已经完成"))) << unknown.toStdString();
    EXPECT_TRUE(unknown.contains(QStringLiteral("已经完成的不会再做一次"))) << unknown.toStdString();
    EXPECT_FALSE(editor.saveSucceeded());
    expectKept(editor, number);

    server->resume();
    prompts.clear();
    editor.MenuSave_Click();
    expectReportedSaved(editor);
    EXPECT_EQ(prompts.log().size(), 1) << "nobody is asked anything";
    expectStoredOnce(editor.billId(), number, before);
}

// 审核, 作废 and 删除 in the journal, each with the stock check on and off, whose server stops
// once it has committed them and is back a few seconds later.
class ActionCommitFaultTest : public ServerSaveFaultTest,
                              public testing::WithParamInterface<std::tuple<BillAction, int>> {
protected:
    void SetUp() override
    {
        ServerSaveFaultTest::SetUp();
        if (!IsSkipped())
            setSession([forbidden = std::get<1>(GetParam())](Session& s) { s.gYXFKC = forbidden; });
    }
    // An inbound bill of May, neither checked nor cancelled, whose goods are in stock enough
    // for it to go.
    qint64 billToAct()
    {
        return own().scalar(QStringLiteral(
            "SELECT min(b.finterid) FROM icstockbill b WHERE b.ftrantype = 1 AND b.frob = 0 AND b.fstatus = 0 "
            "AND b.fcancellation = 0 AND b.fdate BETWEEN '2024-05-01' AND '2024-05-31' AND NOT EXISTS ("
            "SELECT 1 FROM icstockbillentry e LEFT JOIN tblTimeStock t ON t.fitemid = e.fitemid "
            "WHERE e.finterid = b.finterid AND coalesce(t.fqty, 0) < e.fqty)")).toLongLong();
    }
    // Each item's quantity on `bill`.
    QMap<qint64, double> quantities(qint64 bill)
    {
        QMap<qint64, double> qty;
        for (const QVariantList& line :
             own().query(QStringLiteral("SELECT fitemid, fqty FROM icstockbillentry WHERE finterid = ?"), {bill}).rows())
            qty[line.at(0).toLongLong()] += line.at(1).toDouble();
        return qty;
    }
    // The stock of `bill`'s goods went down by its quantities `times` times.
    static void expectTakenOut(const QMap<qint64, double>& quantities, const Books& before, const Books& after, int times)
    {
        for (auto it = quantities.cbegin(); it != quantities.cend(); ++it)
            EXPECT_NEAR(after.stock.value(it.key()).qty, before.stock.value(it.key()).qty - times * it.value(), 1e-6)
                << "item " << it.key();
    }
};

INSTANTIATE_TEST_SUITE_P(
    Actions, ActionCommitFaultTest,
    testing::Combine(testing::Values(BillAction::Check, BillAction::Cancel, BillAction::Delete), testing::Values(1, 0)),
    [](const testing::TestParamInfo<std::tuple<BillAction, int>>& info) {
        const BillAction action = std::get<0>(info.param);
        const char* name = action == BillAction::Check ? "Check" : action == BillAction::Cancel ? "Cancel" : "Delete";
        return std::string(name) + (std::get<1>(info.param) == 1 ? "Checked" : "Unchecked");
    });

TEST_P(ActionCommitFaultTest, AnActionWhoseServerStopsAfterItCommittedIsFoundDoneOnceWithoutAsking)
{
    const BillAction action = std::get<0>(GetParam());
    const qint64 bill = billToAct();
    ASSERT_GT(bill, 0);
    const Books before = Books::of(own());
    const QMap<qint64, double> taken = quantities(bill);
    ASSERT_FALSE(taken.isEmpty());
    journaldriving::answerQuery(prompts, QDate(2024, 5, 1), QDate(2024, 5, 31));
    journaldriving::inJournal(prompts, [&](frmMainBillResult& journal) {
        const QList<int> rows = journaldriving::rowsOf(journal, [bill](qint64 id) { return id == bill; });
        ASSERT_FALSE(rows.isEmpty());
        journal.vsf1->setCurrentRow(rows.first());
        for (int r : rows)
            journal.vsf1->selectRow(r, true);
        if (action == BillAction::Delete)
            prompts.answer(ui::Answer::Yes);
        holdDiskWaits();
        EXPECT_EQ(held->loseAnswerOf([&] { journal.runAction(action); }, 3000), "");
    });
    openBillQuery(state, 0);

    QStringList told = prompts.messages();
    if (action == BillAction::Delete)
        EXPECT_EQ(told.takeFirst(), QStringLiteral("确定要删除所选定的单据吗?"));
    const char* done = action == BillAction::Check ? "审核成功!" : action == BillAction::Cancel ? "作废成功!" : "删除成功!";
    EXPECT_EQ(told, QStringList{QString::fromUtf8(done)}) << "nobody is asked anything";
    const Books after = Books::of(own());
    const QString stored = own().texts(QStringLiteral("SELECT fstatus || '/' || fcancellation FROM icstockbill "
                                                     "WHERE finterid = ?"), {bill}).join(QLatin1Char(' '));
    const QString expected = action == BillAction::Check ? QStringLiteral("1/0") : action == BillAction::Cancel ? QStringLiteral("0/1") : QString();
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(after.bills, before.bills - (action == BillAction::Delete ? 1 : 0));
    expectTakenOut(taken, before, after, action == BillAction::Check ? 0 : 1);
}

// The editor's session reaches the set over TCP, through a network of the test's own that the
// test cuts: no reset, no refusal, the packets are just gone.
class CutNetworkSaveTest : public ServerSaveFaultTest {
protected:
    void startServer() override
    {
        network = std::make_unique<testing_support::OwnNetwork>();
        if (!network->whyNot().isEmpty())
            GTEST_SKIP() << network->whyNot().toStdString();
        server = std::make_unique<testing_support::OwnServer>(QStringLiteral("faults"), 5432);
        ownSet = server->setOverNetwork();
    }
    void TearDown() override
    {
        ServerSaveFaultTest::TearDown();
        ownConnection.reset();
        server.reset();
        network.reset();
    }

    std::unique_ptr<testing_support::OwnNetwork> network;
};

TEST_F(CutNetworkSaveTest, ASaveCutOffEndsWithinSecondsStoresNothingAndTheBillSavesOnceTheNetworkIsBack)
{
    const Books before = Books::of(own());
    bool cut = false;
    faultInFirstSave(cut, [&] { network->cut(); });
    frmMainBill editor(state);
    typeBill(editor);
    const QString number = editor.txtBillNo->text();

    QElapsedTimer waited;
    waited.start();
    editor.MenuSave_Click();
    const qint64 took = waited.elapsed();
    ASSERT_TRUE(cut);
    // About the connect time-out, and never the system's quarter of an hour.
    EXPECT_LT(took, 16000);
    expectCutOff(editor, number);

    network->mend();
    EXPECT_EQ(Books::of(own()), before);
    expectSavedOnce(editor, number, before);
}

// Longer than a cut connection takes to be given up on: the server answers the probes.
TEST_F(CutNetworkSaveTest, ASlowStatementOnAHealthyConnectionIsWaitedFor)
{
    const db::ConnectionPtr c = db::Connection::open(ownSet);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM pg_sleep(20)")).toInt(), 1);
}

} // namespace
