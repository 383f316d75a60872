#include "billframe/store/BillSaver.h"
#include "billframe/store/StockPosting.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/ui/SearchCombo.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/OwnServer.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <functional>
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
    SaveContext halfway = context();
    OtherProgram other([set, inbound, halfway](const OtherProgram::Say& say) mutable {
        static const db::ConnectionPtr c = db::Connection::open(set);
        halfway.check = [say](db::Connection& in, qint64 billId) -> SaveQuestion {
            say(in.scalar(QStringLiteral("SELECT fbillno FROM icstockbill WHERE finterid = ?"), {billId}).toString().toUtf8());
            for (;;)
                ::pause();
        };
        BillSaver(*c, BillLayout::read(*c, 1)).insertBill(inbound, halfway);
    });
    const QByteArray drawn = other.next();
    ASSERT_FALSE(drawn.isEmpty());
    other.kill();

    EXPECT_EQ(Books::of(db()), before);
    // The number the killed save had drawn goes to the next bill: none is skipped.
    const SaveResult saved = BillSaver(db(), layout()).insertBill(inbound, context());
    ASSERT_TRUE(saved.saved());
    EXPECT_EQ(saved.billNo.toUtf8(), drawn);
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
    // A new inbound bill typed into the editor: supplier 02, 100 of item 0101 at 0.5.
    void typeBill(frmMainBill& editor)
    {
        showEditor(editor);
        editor.td[1]->lineEdit()->setFocus();
        QTest::keyClicks(editor.td[1]->lineEdit(), QStringLiteral("02"));
        typeInCell(editor, 1, 1, QStringLiteral("0101"));
        typeInCell(editor, 1, 6, QStringLiteral("100"));
        typeInCell(editor, 1, 7, QStringLiteral("0.5"));
    }
    // The save check, which runs inside the save's transaction, brings `fault` on at the first save.
    void faultInFirstSave(bool& happened, const std::function<void()>& fault)
    {
        state.profile.saveCheck = [&happened, fault](db::Connection&, qint64) {
            if (!std::exchange(happened, true))
                fault();
            return SaveQuestion();
        };
    }
    // The editor still holds the bill as typed, unsaved.
    static void expectKept(frmMainBill& editor, const QString& number)
    {
        EXPECT_FALSE(editor.saveSucceeded());
        EXPECT_TRUE(editor.isChanged());
        EXPECT_EQ(editor.mode(), EditorOpening::New);
        EXPECT_EQ(editor.txtBillNo->text(), number);
        EXPECT_EQ(editor.td[1]->text(), QStringLiteral("东莞恒通五金制品厂"));
        EXPECT_EQ(editor.fps1->text(1, 2), QStringLiteral("贴片电阻"));
        EXPECT_EQ(editor.fps1->number(1, 6), 100);
        EXPECT_EQ(editor.fps1->number(1, 8), 50);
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
        EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("数据保存成功！")});
        EXPECT_TRUE(editor.saveSucceeded());
        const Books after = Books::of(own());
        EXPECT_EQ(after.bills, before.bills + 1);
        EXPECT_EQ(after.lines, before.lines + 1);
        EXPECT_EQ(after.stock.value(13).qty, before.stock.value(13).qty + 100);
        EXPECT_EQ(own().scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE fbillno = ?"), {number}).toInt(), 1);
        EXPECT_EQ(own().scalar(QStringLiteral("SELECT fbillno FROM icstockbill WHERE finterid = ?"), {editor.billId()}).toString(),
                  number);
    }

    std::unique_ptr<testing_support::OwnServer> server;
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
    const Books before = Books::of(own());
    bool stopped = false;
    faultInFirstSave(stopped, [&] { server->halt(); });
    frmMainBill editor(state);
    typeBill(editor);
    const QString number = editor.txtBillNo->text();

    editor.MenuSave_Click();
    ASSERT_TRUE(stopped);
    expectCutOff(editor, number);

    server->resume();
    EXPECT_EQ(Books::of(own()), before);
    expectSavedOnce(editor, number, before);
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
