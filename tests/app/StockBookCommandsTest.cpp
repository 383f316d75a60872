/*
 * Runs the main window's stock commands by name and checks both what the operator is asked and
 * told and what the database and session hold afterwards. An answer is queued in the fixture's
 * prompts before a command runs, and the messages are read back from there. The closing test is
 * one chain of a refusal, a close from May to June 2024 and a reopening, so its steps depend on
 * the state left by the one before and can't be reordered.
 */
#include "app/mainwindow/frmMain.h"
#include "common/Session.h"
#include "platform/ui/widgets/StatusPanels.h"
#include "tests/app/MainWindowFixture.h"

namespace {

class StockBookCommandsTest : public MainWindowFixture {
protected:
    QStringList run(const QString& name)
    {
        prompts.clear();
        mainWindow().run(name);
        return prompts.messages();
    }
    int stockRows() { return db().scalar(QStringLiteral("SELECT count(*) FROM tblTimeStock")).toInt(); }
};

TEST_F(StockBookCommandsTest, AdjustingTheStockAsksThenRebuildsWithProgress)
{
    // Emptying the table makes the row count a witness: it stays 0 after No and rises above 0 once
    // the rebuild has run.
    db().execute(QStringLiteral("DELETE FROM tblTimeStock"));
    prompts.clear();
    prompts.answer(ui::Answer::No);
    mainWindow().run(QStringLiteral("MenuAdjustTimeStock"));
    EXPECT_EQ(stockRows(), 0);

    prompts.clear();
    prompts.answer(ui::Answer::Yes);
    mainWindow().run(QStringLiteral("MenuAdjustTimeStock"));
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("确定要调整即时库存吗？"), QStringLiteral("调整成功！")}));
    EXPECT_GT(stockRows(), 0);
    ASSERT_FALSE(prompts.progressLog().isEmpty());
    EXPECT_EQ(prompts.progressLog().last(), qMakePair(1, 2));
}

TEST_F(StockBookCommandsTest, CloseAndReopenMoveTheSessionOnlyAfterTheCommit)
{
    prompts.answer(ui::Answer::Yes);
    // A single bill with fstatus 0 is enough to refuse the close. The next statement dates the
    // bills in May 2024, the period being closed.
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 0 WHERE finterid = (SELECT min(finterid) FROM icstockbill)"));
    db().execute(QStringLiteral("UPDATE icstockbill SET fdate = '2024-05-03'"));
    mainWindow().run(QStringLiteral("MenuCloseStock"));
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("当前期间存在未审核的单据!不能结账")));
    EXPECT_EQ(session().gCurrentPeriod, 5);

    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1"));
    prompts.clear();
    prompts.answer(ui::Answer::Yes);
    mainWindow().run(QStringLiteral("MenuCloseStock"));
    // Both texts name the month closed and the month that becomes current.
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("确定要结账吗？\n将结账的月份：2024年5月，结账后的当前月份：2024年6月。"),
                                               QStringLiteral("结账成功！\n已结账的月份：2024年5月，当前月份：2024年6月。")}));
    EXPECT_EQ(session().gCurrentPeriod, 6);
    // The status bar has to follow the session, so panel 3 is read after both moves.
    EXPECT_EQ(mainWindow().stb1()->panelText(3), QStringLiteral("操作员：%1　2024年第6期").arg(session().gLoginUserName));

    prompts.clear();
    prompts.answer(ui::Answer::Yes);
    mainWindow().run(QStringLiteral("MenuUnCloseStock"));
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("确定要反结账吗？\n当前月份将从2024年6月回到2024年5月。"),
                                               QStringLiteral("反结账成功！\n当前月份已从2024年6月回到2024年5月。")}));
    EXPECT_EQ(session().gCurrentPeriod, 5);
    EXPECT_EQ(mainWindow().stb1()->panelText(3), QStringLiteral("操作员：%1　2024年第5期").arg(session().gLoginUserName));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblStockBal")).toInt(), 0);
}

} // namespace
