// 期末结账 and 期末反结账 from the main window of a clerk's program on a server set whose clerks'
// role may not write the tables a close writes: the work goes through the set's functions as
// the logged-in operator, the windows tell what they told before, and a right the administrator
// took away after the log-in is refused by the server.
#include "app/mainwindow/frmMain.h"
#include "common/Session.h"
#include "platform/ui/widgets/StatusPanels.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ClerkOperator.h"

namespace {

constexpr int kW04 = 54;   // the template's ids of the rights
constexpr int kW05 = 55;
constexpr int kE04 = 185;  // the close keeps its layers by what goods cost, which E04 shows

class ServerPeriodCommandsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "a server set's functions";
        storeman = std::make_unique<testing_support::ClerkOperator>(db(), setPath());
        storeman->mayOnlyRead({QStringLiteral("tblstockbal"), QStringLiteral("tblfifolayer"), QStringLiteral("tblsysteminfo")});
        storeman->logInWith({kW04, kW05, kE04});
        logIn(testing_support::ClerkOperator::kId, QStringLiteral("仓管员"), 0, QStringLiteral(",W04,W05,E04,"));
        Session s = session();
        s.connection.filePath = storeman->set();
        publishSession(s);
        db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1"));
    }

    QStringList run(const char* command)
    {
        prompts.clear();
        prompts.answer(ui::Answer::Yes);
        mainWindow().run(QString::fromLatin1(command));
        return prompts.messages();
    }
    qint64 rows(int month, int kind)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM tblStockBal WHERE fyear = 2024 AND fperiod = ? AND ftypeid = ?"),
                           {month, kind}).toLongLong();
    }

    std::unique_ptr<testing_support::ClerkOperator> storeman;
};

TEST_F(ServerPeriodCommandsTest, TheClerkClosesAndReopensThroughTheFunctions)
{
    EXPECT_EQ(run("MenuCloseStock"), (QStringList{QStringLiteral("确定要结账吗？\n将结账的月份：2024年5月，结账后的当前月份：2024年6月。"),
                                                  QStringLiteral("结账成功！\n已结账的月份：2024年5月，当前月份：2024年6月。")}));
    EXPECT_EQ(session().gCurrentPeriod, 6);
    EXPECT_EQ(mainWindow().stb1()->panelText(3), QStringLiteral("操作员：%1　2024年第6期").arg(session().gLoginUserName));
    EXPECT_GT(rows(5, 2), 0);
    EXPECT_EQ(rows(6, 1), rows(5, 2));

    EXPECT_EQ(run("MenuUnCloseStock"), (QStringList{QStringLiteral("确定要反结账吗？\n当前月份将从2024年6月回到2024年5月。"),
                                                    QStringLiteral("反结账成功！\n当前月份已从2024年6月回到2024年5月。")}));
    EXPECT_EQ(session().gCurrentPeriod, 5);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblStockBal WHERE fyear IS NOT NULL")).toInt(), 0);
}

// The program still offers the work, as the operator's rights were read at the log-in; the
// server reads them now.
TEST_F(ServerPeriodCommandsTest, ARightTakenAwayAfterTheLogInIsRefusedByTheServer)
{
    db().execute(QStringLiteral("DELETE FROM tblUserPrivillenge WHERE fuserid = ? AND fPrivillengeid = ?"),
                 {testing_support::ClerkOperator::kId, kW04});
    EXPECT_EQ(run("MenuCloseStock"),
              (QStringList{QStringLiteral("确定要结账吗？\n将结账的月份：2024年5月，结账后的当前月份：2024年6月。"),
                           QStringLiteral("结账失败，账套未作任何改动。\n服务器拒绝了这项操作：操作员“仓管员”没有这项工作的权限（W04）。"
                                          "请管理员在“权限设置”中授予后再做。")}));
    EXPECT_EQ(session().gCurrentPeriod, 5);
    EXPECT_EQ(rows(5, 2), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT trim(fvalue) FROM tblSystemInfo WHERE ftypeid = 5")).toString(), QStringLiteral("5"));
}

} // namespace
