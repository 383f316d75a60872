// 调整即时库存, 结账, 反结账 and the weighted-average and first-in-first-out costings on a server that stops once it has committed
// their write, and is back a few seconds later: the program learns by itself that the work is
// done, tells so without asking anybody, and it is done once. With negative stock allowed and not.
#include "app/mainwindow/frmMain.h"
#include "app/stockbooks/frmFIFO.h"
#include "app/stockbooks/frmHSOutPrice.h"
#include "billframe/store/StockPosting.h"
#include "common/Session.h"
#include "common/stockbooks/LastCostDate.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/HeldCommits.h"
#include "tests/support/OwnServer.h"

#include <QPushButton>

#include <functional>

namespace {

// The first number of the parameter picks the work by its index in kWorkNames, the second is the
// value given to gYXFKC. The program works through the published session, while the checks read
// through `own`.
class StockBookFaultTest : public MainWindowFixture, public testing::WithParamInterface<std::tuple<int, int>> {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once and the test body is not run, so `server` and `own` stay
        // null without being used.
        if (!testing_support::OwnServer::serverPass())
            GTEST_SKIP() << "runs in the server pass";
        server = std::make_unique<testing_support::OwnServer>(QStringLiteral("books"));
        MainWindowFixture::SetUp();
        // The session is changed as a copy; the new file path and stock option reach the program
        // through publishSession.
        Session s = session();
        s.connection.filePath = server->set();
        s.gYXFKC = std::get<1>(GetParam());
        publishSession(s);
        // A second connection to the same set sees what was committed, not what the program's own
        // connection may still hold open.
        own = db::Connection::open(server->set());
        ASSERT_TRUE(own);
    }

    // Runs `work` with its commit's answer lost; what the operator was told.
    QStringList lostAnswer(const std::function<void()>& work)
    {
        testing_support::HeldCommits held(*server, QStringLiteral("books"));
        prompts.clear();
        // An empty string means the loss went as planned. EXPECT is used because this function
        // returns a value, which ASSERT does not allow; the messages are returned for comparison
        // either way.
        EXPECT_EQ(held.loseAnswerOf(work, 3000), "");
        return prompts.messages();
    }
    // A main-window command answered 是.
    std::function<void()> command(const QString& name)
    {
        // The answer is queued when the work runs, not when command() is called, because
        // lostAnswer() clears the prompts first. `name` is captured by value since the returned
        // function outlives this call.
        return [this, name] {
            prompts.answer(ui::Answer::Yes);
            mainWindow().run(name);
        };
    }
    // Closing is refused while a bill has fstatus 0, so the closing and reopening cases call this
    // first.
    void checkEveryBill() { own->execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1")); }
    qint64 count(const QString& sql) { return own->scalar(sql).toLongLong(); }
    QDate billDate(const char* pick)
    {
        // `pick` is the SQL aggregate, "min" or "max". Cutting to ten characters drops a time of
        // day: "2024-05-03 00:00:00" becomes "2024-05-03", which the ISO date format can parse.
        return QDate::fromString(own->scalar(QStringLiteral("SELECT %1(fdate) FROM icstockbill").arg(QLatin1String(pick))).toString().left(10),
                                 Qt::ISODate);
    }

    std::unique_ptr<testing_support::OwnServer> server;
    db::ConnectionPtr own;
};

// The order must match the case numbers in the test's switch, where Fifo, index 4, is taken by the
// default branch. A new work needs a name here, a wider range below and its own case.
const char* const kWorkNames[] = {"AdjustStock", "Close", "Reopen", "WeightedAverage", "Fifo"};

// Five works times two stock settings give ten runs; (3, 0), for example, is named
// WeightedAverageUnchecked.
INSTANTIATE_TEST_SUITE_P(Work, StockBookFaultTest, testing::Combine(testing::Range(0, 5), testing::Values(1, 0)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(kWorkNames[std::get<0>(info.param)])
                                 + (std::get<1>(info.param) == 1 ? "Checked" : "Unchecked");
                         });

TEST_P(StockBookFaultTest, WorkWhoseServerStopsAfterItCommittedIsFoundDoneOnceWithoutAsking)
{
    switch (std::get<0>(GetParam())) {
    case 0: {
        own->execute(QStringLiteral("DELETE FROM tblTimeStock"));
        const QMap<qint64, StockPosting::Level> rebuilt = StockPosting::rebuild(*own);
        EXPECT_EQ(lostAnswer(command(QStringLiteral("MenuAdjustTimeStock"))),
                  (QStringList{QStringLiteral("确定要调整即时库存吗？"), QStringLiteral("调整成功！")}));
        // The keys are compared with those of the rebuild made beforehand, so a missing or an
        // extra entry fails.
        EXPECT_EQ(StockPosting::current(*own).keys(), rebuilt.keys());
        break;
    }
    case 1:
        checkEveryBill();
        EXPECT_EQ(lostAnswer(command(QStringLiteral("MenuCloseStock"))),
                  (QStringList{QStringLiteral("确定要结账吗？\n将结账的月份：2024年5月，结账后的当前月份：2024年6月。"),
                               QStringLiteral("结账成功！\n已结账的月份：2024年5月，当前月份：2024年6月。")}));
        EXPECT_EQ(session().gCurrentPeriod, 6);
        // The count must be above 0 first, or the equality below would also hold for two empty
        // results. Rows for June written a second time would make the June count exceed May's.
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM tblStockBal WHERE fyear = 2024 AND fperiod = 6 AND ftypeid = 1")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblStockBal WHERE fyear = 2024 AND fperiod = 6 AND ftypeid = 1")),
                  count(QStringLiteral("SELECT count(*) FROM tblStockBal WHERE fyear = 2024 AND fperiod = 5 AND ftypeid = 2")));
        break;
    case 2:
        checkEveryBill();
        // The second pair of parentheses runs the close at once, with its answer intact; it only
        // prepares the June period that the reopening needs.
        command(QStringLiteral("MenuCloseStock"))();
        ASSERT_EQ(session().gCurrentPeriod, 6);
        EXPECT_EQ(lostAnswer(command(QStringLiteral("MenuUnCloseStock"))),
                  (QStringList{QStringLiteral("确定要反结账吗？\n当前月份将从2024年6月回到2024年5月。"),
                               QStringLiteral("反结账成功！\n当前月份已从2024年6月回到2024年5月。")}));
        EXPECT_EQ(session().gCurrentPeriod, 5);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblStockBal")), 0);
        break;
    case 3: {
        frmHSOutPrice dialog;
        const QStringList told = lostAnswer([&] {
            prompts.answer(ui::Answer::Yes);
            dialog.cmdXPOK_Click();
        });
        // The size is asserted before last() is called, which must not be used on an empty list.
        // One message is the question, the other the result.
        ASSERT_EQ(told.size(), 2) << told.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(told.last().startsWith(QStringLiteral("核算已经完成"))) << told.last().toStdString();
        // The range the dialog proposes ends on the current period's last day.
        EXPECT_EQ(LastCostDate::read(*own), QDate(session().gCurrentYear, session().gCurrentPeriod, 1).addMonths(1).addDays(-1));
        break;
    }
    default: {
        const QDate to = billDate("max");
        frmFIFO window(billDate("min"), to);
        // Row 0 is the heading, so the items are rows 1 to rowCount() - 1, the same range the loop
        // below walks.
        const int items = window.fps1->rowCount() - 1;
        ASSERT_GT(items, 1);
        // Command2 is pressed outside lostAnswer(), so the lost commit belongs to cmdHS_Click().
        window.Command2->click();
        // No answer is queued, because this costing starts without a question; that is why one
        // message is expected here and two in the case above.
        const QStringList told = lostAnswer([&] { window.cmdHS_Click(); });
        ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(told.first().startsWith(QStringLiteral("核算已经完成"))) << told.first().toStdString();
        for (int row = 1; row <= items; ++row)
            EXPECT_EQ(window.fps1->text(row, 2), QStringLiteral("完成")) << row;
        EXPECT_EQ(LastCostDate::read(*own), to);
        break;
    }
    }
}

} // namespace
