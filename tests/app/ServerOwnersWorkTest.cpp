// The work on a whole server set that its owner keeps (costing, the stock's adjustment, users and
// rights, parameters, numbering, print layouts, backup): an administrator logged in through the
// clerks' role is told up front whose work it is, and none of it starts; through the owner's
// role it opens as on a file.
#include "app/mainwindow/frmMain.h"
#include "common/Session.h"
#include "platform/db/SetName.h"
#include "platform/db/server/ServerRoles.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ClerkOperator.h"

#include <QDialog>

namespace {

class ServerOwnersWorkTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "the roles of a server set";
        clerk = std::make_unique<testing_support::ClerkOperator>(db(), setPath());
    }

    // The main window's command `name` run by the administrator through the role of `set`:
    // what the operator was told, and the windows that opened (each closed at once).
    QStringList run(const QString& set, const char* name, QStringList* opened)
    {
        Session s = session();
        s.connection.filePath = set;
        publishSession(s);
        prompts.clear();
        for (const char* window : {"frmBackupRestore", "frmStockInfo", "frmUser", "frmBillPrint", "frmBillNoManage",
                                   "frmLossBillNo", "frmHSOutPrice", "frmHSDate"})
            prompts.onDialog(QString::fromLatin1(window), [opened, window](QDialog&) {
                *opened << QString::fromLatin1(window);
                return int(QDialog::Rejected);
            });
        prompts.answer(ui::Answer::No);
        mainWindow().run(QString::fromLatin1(name));
        const QStringList told = prompts.messages();
        prompts.clear();
        return told;
    }

    std::unique_ptr<testing_support::ClerkOperator> clerk;
};

TEST_F(ServerOwnersWorkTest, TheClerksRoleIsToldWhoseWorkItIsAndTheOwnersRoleDoesIt)
{
    const QString owner = testing_support::ownerRole();
    const QString clerks = db::ServerRoles::clerkRole(db::SetName::databaseOf(setPath()));
    const QString refusal = QStringLiteral("“%1”是服务器上账套的管理工作，只有账套数据库的所有者“%2”可以进行；现在连接服务器的数据库用户是“%3”。"
                                           "请用数据库用户“%2”登陆此账套后再做（在登陆窗口的“服务器”中把数据库用户改为“%2”）。");
    struct Case {
        const char* command;
        const char* caption;
        QStringList ownerSees;      // the windows the owner's role opens, or
        QString ownerIsAsked;       // what it is asked first
    };
    const Case cases[] = {
        {"MenuStockBackup", "账套备份", {QStringLiteral("frmBackupRestore")}, {}},
        {"MenuStockInfo", "账套参数设置", {QStringLiteral("frmStockInfo")}, {}},
        {"MenuUserPrivillenge", "用户及权限管理", {QStringLiteral("frmUser")}, {}},
        {"MenuBillModule", "单据打印格式设计", {QStringLiteral("frmBillPrint")}, {}},
        {"MenuBillNoManage", "单据编号名称管理", {QStringLiteral("frmBillNoManage")}, {}},
        {"MenuLossBillNoSetup", "断号设置", {QStringLiteral("frmLossBillNo")}, {}},
        {"MenuAdjustTimeStock", "调整即时库存", {}, QStringLiteral("确定要调整即时库存吗？")},
        {"MenuJQPJCalCB", "加权平均法计算出库成本", {QStringLiteral("frmHSOutPrice")}, {}},
        {"MenuHSOut2", "先进先出法计算出库成本", {QStringLiteral("frmHSDate")}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        QStringList opened;
        EXPECT_EQ(run(clerk->set(), k.command, &opened), QStringList{refusal.arg(QString::fromUtf8(k.caption), owner, clerks)});
        EXPECT_EQ(opened, QStringList());

        const QStringList told = run(setPath(), k.command, &opened);
        EXPECT_EQ(opened, k.ownerSees);
        EXPECT_EQ(told, k.ownerIsAsked.isEmpty() ? QStringList() : QStringList{k.ownerIsAsked});
    }
}

// Work every operator does with his own rights stays open to the clerks' role.
TEST_F(ServerOwnersWorkTest, AClerksOwnPasswordIsNoOwnersWork)
{
    QStringList opened;
    prompts.onDialog(QStringLiteral("frmChangePassword"), [&opened](QDialog&) {
        opened << QStringLiteral("frmChangePassword");
        return int(QDialog::Rejected);
    });
    Session s = session();
    s.connection.filePath = clerk->set();
    publishSession(s);
    mainWindow().run(QStringLiteral("MenuUpdatePassword"));
    EXPECT_EQ(prompts.messages(), QStringList());
    EXPECT_EQ(opened, QStringList{QStringLiteral("frmChangePassword")});
}

} // namespace
