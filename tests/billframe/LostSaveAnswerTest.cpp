// The editor's save on a server whose connection is cut while the save's last exchange, the one
// holding COMMIT, is on its way: the clerk is told what the program knows, once, and the next
// 保存 never stores the bill a second time; with the program's SQL, and through the set's
// functions once an operator logged in with them.
#include "billframe/store/BillActions.h"
#include "common/mdlMain.h"
#include "platform/db/SetName.h"
#include "tests/billframe/RelayedBillFixture.h"
#include "tests/support/ClerkOperator.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace {

using AtCommit = LatencyRelay::AtCommit;

const QString kNothingSaved = QStringLiteral("没有保存任何内容");

class LostSaveAnswerTest : public RelayedBillFixture {
protected:
    qint64 bills() { return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(); }
    double quantityOf(qint64 bill)
    {
        return db().scalar(QStringLiteral("SELECT fqty FROM icstockbillentry WHERE finterid = ?"), {bill}).toDouble();
    }
    int statusOf(qint64 bill) { return db().scalar(QStringLiteral("SELECT fstatus FROM icstockbill WHERE finterid = ?"), {bill}).toInt(); }
    int cancelledIs(qint64 bill)
    {
        return db().scalar(QStringLiteral("SELECT fcancellation FROM icstockbill WHERE finterid = ?"), {bill}).toInt();
    }

    // The storeman, with the rights to write and check 采购入库单, logged in on the program's
    // connection through the relay.
    void logInStoreman()
    {
        storeman.emplace(db(), setPath());
        storeman->logInWith({11, 12});
        const mdlMain::DbScope scope(false);
        ASSERT_TRUE(scope);
        storeman->logInOn(*scope);
    }
    // The server ends the clerks' sessions while they stand idle (a restart, an administrator):
    // the program's next work renews its session and proves the operator again on it.
    void endClerksSessions()
    {
        testing_support::serverAdministrator().query(
            QStringLiteral("SELECT count(pg_terminate_backend(pid, 10000)) FROM pg_stat_activity "
                           "WHERE datname = ? AND usename <> ? AND pid <> pg_backend_pid()"),
            {db::SetName::databaseOf(setPath()), testing_support::ownerRole()});
    }
    // `action` (审核, 作废, …) on `bill` by the storeman's program.
    ActionResult act(BillAction action, qint64 bill)
    {
        const mdlMain::DbScope scope(false);
        return BillActions(*scope, inboundProfile().billKind(), testing_support::ClerkOperator::kId).run(action, {bill});
    }
    // Waits until the batch the relay kept back and then passed on is over: answered, or met
    // with the end of its session.
    void waitForTheLateBatch(long over)
    {
        QElapsedTimer waited;
        waited.start();
        while (clerk->relay().lateOver() < over && waited.elapsed() < 20000)
            QThread::msleep(20);
        ASSERT_EQ(clerk->relay().lateOver(), over);
    }

    std::optional<testing_support::ClerkOperator> storeman;
    qint64 billsNumbered(const QString& number)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE fbillno = ?"), {number}).toLongLong();
    }
};

TEST_F(LostSaveAnswerTest, ASaveCutOffAroundItsCommitIsToldTheTruthAndStoredOnce)
{
    struct Case {
        const char* name;
        AtCommit cut;
        bool saved;   // the server kept the bill
    };
    const Case cases[] = {
        {"cut after the commit reached the server", AtCommit::Cut, true},
        {"cut before it reached the server", AtCommit::Drop, false},
    };
    for (const bool throughFunctions : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(throughFunctions ? "through the functions" : "the program's SQL");
        if (throughFunctions && !storeman) {
            storeman.emplace(db(), setPath());
            storeman->logInWith({11});
            const mdlMain::DbScope scope(false);
            ASSERT_TRUE(scope);
            storeman->logInOn(*scope);
        }
        frmMainBill editor(state);
        typeBill(editor);
        const qint64 before = bills();
        prompts.clear();
        clerk->relay().atNextCommit(c.cut);
        editor.MenuSave_Click();
        EXPECT_TRUE(clerk->relay().commitMet());
        EXPECT_EQ(editor.saveSucceeded(), c.saved);
        EXPECT_EQ(bills(), before + (c.saved ? 1 : 0));
        if (c.saved) {
            // Said saved, once.
            EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("数据保存成功！")});
            EXPECT_EQ(billsNumbered(editor.txtBillNo->text()), 1);
        } else {
            // One thing, the thing the program knows.
            ASSERT_EQ(prompts.messages().size(), 1);
            EXPECT_TRUE(prompts.messages().first().contains(QStringLiteral("没有保存任何内容"))) << prompts.messages().first().toStdString();
            EXPECT_FALSE(prompts.messages().first().contains(QStringLiteral("无法得知"))) << prompts.messages().first().toStdString();
        }

        // The clerk saves again: the bill is in the set once.
        prompts.clear();
        editor.MenuSave_Click();
        ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(bills(), before + 1);
        EXPECT_EQ(billsNumbered(editor.txtBillNo->text()), 1);
    }
}

// The received goods leave the item's stock below zero, so the save asks whether to go on; the
// server's answer, that question, is lost after the server committed the save's key alone. No
// bill is in, and the clerk is never told saved: the question is asked again, and on no nothing
// is stored, on yes the bill is stored once.
TEST_F(LostSaveAnswerTest, AQuestionAboutStockWhoseAnswerIsLostIsAskedAgainAndNeverToldSaved)
{
    logInStoreman();
    db().execute(QStringLiteral("DELETE FROM tblTimeStock WHERE fitemid = (SELECT fitemid FROM icitem WHERE fnumber = '0101')"));
    db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) SELECT fitemid, -150, -75 FROM icitem "
                                "WHERE fnumber = '0101'"));
    int asked = 0;
    bool goOn = false;
    state.profile.saveCheckOnShortagesOnly = false;
    state.profile.saveCheck = [&](db::Connection&, qint64, const QList<StockShortage>& shortages) {
        EXPECT_FALSE(shortages.isEmpty());
        return SaveQuestion([&] {
            ++asked;
            return goOn;
        });
    };
    frmMainBill editor(state);
    typeBill(editor);
    const qint64 before = bills();
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        goOn = yes;
        asked = 0;
        prompts.clear();
        clerk->relay().atNextCommit(AtCommit::Cut);
        editor.MenuSave_Click();
        EXPECT_TRUE(clerk->relay().commitMet());
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(editor.saveSucceeded(), yes);
        EXPECT_EQ(bills(), before + (yes ? 1 : 0));
        EXPECT_EQ(prompts.messages(), yes ? QStringList{QStringLiteral("数据保存成功！")} : QStringList())
            << prompts.messages().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_NE(editor.billId(), 0);
    EXPECT_EQ(billsNumbered(editor.txtBillNo->text()), 1);
}

// The program proves its operator again on a session renewed after the server ended the last
// one; the cut comes right after a save, a change and an 审核 went out on such a session, where
// the answers, the proof's with them, are all lost: each is told as it ended on the server. An
// 作废 of the checked bill, refused on the server with nothing written, is told why.
TEST_F(LostSaveAnswerTest, WorkCutOffOnASessionThatProvesItsOperatorAgainIsToldAsItEnded)
{
    logInStoreman();
    frmMainBill editor(state);
    typeBill(editor);
    const qint64 before = bills();

    endClerksSessions();
    clerk->relay().atNextCommit(AtCommit::Cut);
    editor.MenuSave_Click();
    EXPECT_TRUE(clerk->relay().commitMet());
    ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("数据保存成功！")});
    EXPECT_EQ(bills(), before + 1);
    EXPECT_EQ(billsNumbered(editor.txtBillNo->text()), 1);

    prompts.clear();
    editortyping::typeInCell(editor, 1, 6, QStringLiteral("160"));
    endClerksSessions();
    clerk->relay().atNextCommit(AtCommit::Cut);
    editor.MenuSave_Click();
    EXPECT_TRUE(clerk->relay().commitMet());
    ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("数据修改成功！")});
    EXPECT_EQ(quantityOf(editor.billId()), 160.0);

    endClerksSessions();
    clerk->relay().atNextCommit(AtCommit::Cut);
    const ActionResult checked = act(BillAction::Check, editor.billId());
    EXPECT_TRUE(clerk->relay().commitMet());
    EXPECT_TRUE(checked.done) << checked.message.toStdString();
    EXPECT_EQ(statusOf(editor.billId()), 1);
    EXPECT_EQ(bills(), before + 1);

    endClerksSessions();
    clerk->relay().atNextCommit(AtCommit::Cut);
    const ActionResult cancelled = act(BillAction::Cancel, editor.billId());
    EXPECT_TRUE(clerk->relay().commitMet());
    EXPECT_FALSE(cancelled.done);
    EXPECT_TRUE(cancelled.message.contains(QStringLiteral("的单据已经审核!操作不成功"))) << cancelled.message.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fcancellation FROM icstockbill WHERE finterid = ?"), {editor.billId()}).toInt(), 0);
    EXPECT_EQ(bills(), before + 1);
}

// The network keeps a whole batch back and hands it to the server after the program gave up on
// it, with the program's SQL and through the set's functions: a new bill's, a change's, a
// 作废's, a 反作废's and an 审核's. Before it answers, the program ends the session the batch
// was meant for, so that the batch, arriving, finds nobody to run it: it says "not saved",
// which is still true once the batch has arrived, and the clerk's next try is the one that goes
// in, once.
TEST_F(LostSaveAnswerTest, ABatchTheNetworkDeliversAfterTheProgramGaveUpNeverMakesWhatItSaidUntrue)
{
    // What the program told: saved, not saved, or anything else (that it cannot tell, say).
    enum class Told { Saved, NotSaved, Otherwise };
    const auto told = [](bool done, const QString& said) {
        return done ? Told::Saved : said.contains(kNothingSaved) ? Told::NotSaved : Told::Otherwise;
    };
    const auto toldByEditor = [&](const frmMainBill& editor) {
        return told(editor.saveSucceeded(), prompts.messages().join(QLatin1Char('\n')));
    };
    struct Write {
        const char* name;
        std::function<Told()> send;
        std::function<bool()> inTheSet;
    };
    long late = 0;
    for (const bool throughFunctions : {false, true}) {
        SCOPED_TRACE(throughFunctions ? "through the functions" : "the program's SQL");
        if (throughFunctions)
            logInStoreman();
        frmMainBill editor(state);
        typeBill(editor);
        const qint64 before = bills();
        // An action on the editor's bill, and what the program told of it.
        const auto acting = [&](BillAction action) {
            return [&, action] {
                const ActionResult result = act(action, editor.billId());
                return told(result.done, result.message);
            };
        };
        const Write writes[] = {
            {"a new bill", [&] { editor.MenuSave_Click(); return toldByEditor(editor); }, [&] { return bills() == before + 1; }},
            {"a change",
             [&] {
                 editortyping::typeInCell(editor, 1, 6, QStringLiteral("160"));
                 editor.MenuSave_Click();
                 return toldByEditor(editor);
             },
             [&] { return quantityOf(editor.billId()) == 160.0; }},
            {"作废", acting(BillAction::Cancel),
             [&] { return cancelledIs(editor.billId()) == 1; }},
            {"反作废", acting(BillAction::Uncancel),
             [&] { return cancelledIs(editor.billId()) == 0; }},
            {"审核", acting(BillAction::Check),
             [&] { return statusOf(editor.billId()) == 1; }},
        };
        for (const Write& write : writes) {
            SCOPED_TRACE(write.name);
            prompts.clear();
            clerk->relay().atNextCommit(AtCommit::Late);
            EXPECT_EQ(write.send(), Told::NotSaved) << prompts.messages().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(clerk->relay().commitMet());
            clerk->relay().deliverLate();
            waitForTheLateBatch(++late);
            EXPECT_FALSE(write.inTheSet());

            prompts.clear();
            EXPECT_EQ(write.send(), Told::Saved) << prompts.messages().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(write.inTheSet());
            EXPECT_EQ(bills(), before + 1);
            EXPECT_EQ(billsNumbered(editor.txtBillNo->text()), 1);
        }
    }
}

} // namespace
