/*
 * Builds the main frame on a fresh demo account set and checks what an operator sees and can
 * start: status bar, menus, shortcuts, launch labels, stock alert and change of operator. The
 * fixture creates its frame at the first call of frame() or mainWindow(), so a case that needs
 * special rows or session values puts them in place before that call. Cases that need another
 * operator's window or a fresh start create their own mdiMain instead. Dialogs are answered by
 * handlers given to prompts, which must be registered before the command that opens the dialog
 * runs.
 */
#include "MainWindowFixture.h"

#include "app/mainwindow/HomePage.h"
#include "app/mainwindow/LaunchLabel.h"
#include "app/login/Startup.h"
#include "app/login/frmLogin.h"
#include "app/mainwindow/frmNotice.h"
#include "common/PasswordHash.h"
#include "common/mdlMain.h"
#include "platform/db/ServerPlace.h"
#include "platform/db/SetName.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

namespace {

// Adds the rows that make the stock alert due or not, and a look into a menu by object name, to
// the logged-in fixture.
class MainWindowTest : public MainWindowFixture {
protected:
    // Inserts one item with a minimum of 5 and no stock of its own, so the alert has at least one
    // row to show. Call it before the window is built.
    void plantGoodsOutsideLimits()
    {
        db().execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname, fMinQty) VALUES (90001, 'ALERT-1', '预警货品', 5)"));
    }
    // Has no WHERE clause on purpose: limits on the demo set's own items would also keep the alert
    // filled.
    void clearAllLimits() { db().execute(QStringLiteral("UPDATE icitem SET fMinQty = NULL, fMaxQty = NULL")); }

    // Gives the object names in menu order, hidden entries included, so positions can be compared
    // whatever is visible. An unknown menu name gives an empty list.
    QStringList menuEntries(const QString& menuName)
    {
        QStringList names;
        for (QMenu* m : mainWindow().menus())
            if (m->objectName() == menuName)
                for (QAction* a : m->actions())
                    names << a->objectName();
        return names;
    }
};

// On a server set the status bar also says which server the program is on, and follows the
// connections when they reach another (a standby promoted after a failover).
TEST_F(MainWindowTest, StatusBarNamesTheSetItsFileTheOperatorThePeriodAndTheServer)
{
    ui::StatusPanels* stb1 = mainWindow().stb1();
    const bool server = db::SetName::isServer(setPath());
    // The server panel is the fourth and exists for a server set alone. Panels are numbered from
    // 1, so a file set ends at panelText(3).
    ASSERT_EQ(stb1->panelCount(), server ? 4 : 3);
    EXPECT_EQ(stb1->panelText(1), QStringLiteral("演示账套"));
    EXPECT_EQ(stb1->panelText(2), QStringLiteral("账套文件：") + setPath());
    // The operator and the period stand together, before a close and after it.
    EXPECT_EQ(stb1->panelText(3), QStringLiteral("操作员：管理员　2024年第5期"));
    EXPECT_EQ(mainWindow().windowTitle(), session().msgTitle);
    if (!server)
        return;
    // The set path can list several servers. The first one is expected to have answered, so the
    // panel must begin with its host; the remainder after the colon is left open.
    const db::SetName::Server reached = db::SetName::serversOf(setPath()).first();
    EXPECT_TRUE(stb1->panelText(4).startsWith(QStringLiteral("服务器：") + reached.host + QLatin1Char(':')))
        << stb1->panelText(4).toStdString();
    // Kept so that the place can be put back at the end, since ServerPlace is one shared instance
    // that outlives this case.
    const QString before = db::ServerPlace::instance().of(setPath());
    // A connection of some other set reports its server here, and the panel must not take it over.
    db::ServerPlace::instance().reached(QStringLiteral("postgresql://db9/another"), QStringLiteral("db9:5432"));
    EXPECT_EQ(stb1->panelText(4), QStringLiteral("服务器：") + before);
    // The same report for this set's own path must reach the panel at once, without rebuilding the
    // window.
    db::ServerPlace::instance().reached(setPath(), QStringLiteral("db2.shop.lan:5433"));
    EXPECT_EQ(stb1->panelText(4), QStringLiteral("服务器：db2.shop.lan:5433"));
    db::ServerPlace::instance().reached(setPath(), before);
    EXPECT_EQ(stb1->panelText(4), QStringLiteral("服务器：") + before);
}

TEST_F(MainWindowTest, MenuTreeCaptionsShortcutsAndHiddenEntries)
{
    // The item name goes into the session before the first mainWindow() call, so the window is
    // built with it. The MenuItem row below expects the same word as its caption.
    Session s = session();
    s.gItemAllName = QStringLiteral("物料");
    publishSession(s);
    QStringList menuCaptions;
    for (QMenu* m : mainWindow().menus())
        menuCaptions << m->title();
    // Compares the whole list, so an added, missing or moved menu fails as well as a changed
    // caption.
    EXPECT_EQ(menuCaptions, (QStringList{QStringLiteral("系统(&S)"), QStringLiteral("仓存管理(&W)"), QStringLiteral("报表(&R)"),
                                         QStringLiteral("基础资料(&B)"), QStringLiteral("系统设置(&T)"),
                                         QStringLiteral("自定义及数据导入导出(&D)"), QStringLiteral("帮助(&H)")}));

    // An empty key sequence means that the action must have no shortcut. The visible flag is the
    // action's own setting and does not depend on its menu being open.
    struct Case { const char* name; QString caption; QKeySequence keys; bool visible; };
    // Hidden commands are listed too, because they must exist and keep their keys:
    // MenuStockRestore is not visible yet holds Ctrl+R.
    const Case cases[] = {
        {"MenuLogout", QStringLiteral("更换操作员"), {}, false},
        {"MenuUpdatePassword", QStringLiteral("修改密码"), {}, true},
        {"MenuStockBackup", QStringLiteral("账套备份"), QKeySequence(QStringLiteral("Ctrl+B")), true},
        {"MenuStockRestore", QStringLiteral("账套恢复"), QKeySequence(QStringLiteral("Ctrl+R")), false},
        {"MenuExportData", QStringLiteral("账套结转"), {}, false},
        {"MenuFileExit", QStringLiteral("退出"), QKeySequence(QStringLiteral("Ctrl+Q")), true},
        {"MenuStockIn", QStringLiteral("入库单(&R)"), {}, true},
        {"MenuInOutDailyRerport", QStringLiteral("收发存日报表"), {}, false},
        {"MenuInOutDateReport1", QStringLiteral("收发存时间段报表"), {}, false},
        {"MenuCustomerItemSum", QStringLiteral("客户产品销售汇总表"), {}, false},
        {"MenuProductSum", QStringLiteral("产品销售汇总表"), {}, false},
        {"MenuTimeStock", QStringLiteral("即时库存"), {}, true},
        {"MenuItem", QStringLiteral("物料"), QKeySequence(QStringLiteral("Ctrl+W")), true},
        {"MenuCustomer", QStringLiteral("客户"), {}, false},
        {"MenuStockPlace", QStringLiteral("仓库"), {}, false},
        {"MenuOtherJCZL", QStringLiteral("其它资料"), {}, true},
        {"MenuInitItem", QStringLiteral("物料初始数据"), {}, true},
        {"MenuInitItemSeek", QStringLiteral("初始数据查询"), {}, false},
        {"MenuCloseStock", QStringLiteral("期末结账"), {}, false},
        {"MenuUnCloseStock", QStringLiteral("期末反结账"), {}, false},
        {"MenuUnCheckBill", QStringLiteral("本月未审核的单据"), {}, false},
        {"MenuSelf2", QStringLiteral("入库单自定义"), {}, true},
        {"MenuSelf8", QStringLiteral("盘点单自定义"), {}, true},
        {"MenuSelf1", QStringLiteral("初始数据自定义"), {}, false},
        {"MenuJCZLSelf", QStringLiteral("基础资料管理"), {}, false},
        {"MenuUserHelp", QStringLiteral("用户使用手册"), {}, true},
        {"MenuHelpAbout", QStringLiteral("关于"), {}, true},
    };
    for (const Case& k : cases) {
        QAction* a = mainWindow().action(QString::fromLatin1(k.name));
        // Stops the case at a missing action, since the checks after it read through the pointer.
        ASSERT_NE(a, nullptr) << k.name;
        EXPECT_EQ(a->text(), k.caption) << k.name;
        EXPECT_EQ(a->shortcut(), k.keys) << k.name;
        EXPECT_EQ(a->isVisible(), k.visible) << k.name;
    }
    // The order is part of the check and does not follow the numbers: MenuSelf8 and MenuSelf9
    // stand before MenuSelf6. Hidden entries such as MenuSelf1 count as well.
    EXPECT_EQ(menuEntries(QStringLiteral("MenuHigher")),
              (QStringList{QStringLiteral("MenuSelf1"), QStringLiteral("MenuSelf2"), QStringLiteral("MenuSelf3"),
                           QStringLiteral("MenuSelf4"), QStringLiteral("MenuSelf5"), QStringLiteral("MenuSelf8"),
                           QStringLiteral("MenuSelf9"), QStringLiteral("MenuSelf6"), QStringLiteral("MenuSelf7"),
                           QStringLiteral("MenuSelf10"), QStringLiteral("MenuResultSelf"), QStringLiteral("MenuBasicSelfSetup"),
                           QStringLiteral("MenuHSXMSelf"), QStringLiteral("MenuJCZLSelf"), QStringLiteral("MenuBasicItemSelf")}));
}

// A set that keeps all its bill kinds shows its month close and the reports that read the
// customers and warehouses; the other hidden commands stay hidden.
TEST_F(MainWindowTest, AllKindsKeptShowTheMonthCloseAndTheSalesReports)
{
    // The default stock is set before the window is built. The menu tree case above leaves it
    // alone and expects the same seven commands to be hidden.
    Session s = session();
    s.gDefaultStockId = 1;
    publishSession(s);
    for (const char* name : {"MenuInOutDailyRerport", "MenuInOutDateReport1", "MenuCustomerItemSum", "MenuProductSum",
                             "MenuCloseStock", "MenuUnCloseStock", "MenuUnCheckBill"})
        EXPECT_TRUE(mainWindow().action(QString::fromLatin1(name))->isVisible()) << name;
    // These stay hidden whatever the default stock is, so the option must not simply reveal every
    // hidden action.
    for (const char* name : {"MenuStockRestore", "MenuExportData", "MenuInitItemSeek", "MenuJCZLSelf"})
        EXPECT_FALSE(mainWindow().action(QString::fromLatin1(name))->isVisible()) << name;
}

// 客户 and 仓库 stand in 基础资料 after 部门, among the classes the set names, once each, with the
// option on or off: the fixed entries of their own stay hidden.
TEST_F(MainWindowTest, CustomersAndWarehousesStandOnceAfterTheDepartments)
{
    // Runs both settings against one window: the first pass builds it and the second finds it
    // already there.
    for (const qint64 defaultStock : {0, 1}) {
        SCOPED_TRACE(defaultStock);
        Session s = session();
        s.gDefaultStockId = defaultStock;
        publishSession(s);
        // Applies the newly published session to the existing window. Without this call the second
        // pass would rely on a window built for the first setting.
        mainWindow().showKindsOfSession();
        // Collects visible captions only, so a fixed entry with the same caption does not count
        // while it is hidden, and a count of 2 would mean that it had come back.
        QStringList shown;
        for (QMenu* m : mainWindow().menus())
            if (m->objectName() == QLatin1String("MenuBasic"))
                for (QAction* a : m->actions())
                    if (a->isVisible())
                        shown << a->text();
        EXPECT_EQ(shown.count(QStringLiteral("客户")), 1) << shown.join(u',').toStdString();
        EXPECT_EQ(shown.count(QStringLiteral("仓库")), 1) << shown.join(u',').toStdString();
        // The expected sequence is 部门, then 客户, then 仓库, though other classes may stand between
        // them.
        EXPECT_GT(shown.indexOf(QStringLiteral("客户")), shown.indexOf(QStringLiteral("部门")));
        EXPECT_GT(shown.indexOf(QStringLiteral("仓库")), shown.indexOf(QStringLiteral("客户")));
    }
}

// 账套恢复 stays out of the menus but opens with its keys.
TEST_F(MainWindowTest, AHiddenCommandStillAnswersItsShortcut)
{
    bool opened = false;
    // Answers the dialog with a rejection, so nothing is restored; the flag alone proves that it
    // was opened.
    prompts.onDialog(QStringLiteral("frmBackupRestore1"), [&](QDialog&) {
        opened = true;
        return int(QDialog::Rejected);
    });
    frmMain& main = mainWindow();
    main.show();
    main.activateWindow();
    // Window shortcuts are matched only in the active window, so the key must not be sent before
    // activation has happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // keyClick returns after the key was handled, so the flag can be read straight away.
    QTest::keyClick(&main, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(opened);
}

TEST_F(MainWindowTest, CustomisationMenuIsShownToAdministratorsOnly)
{
    // Returns false when the menu is not found, so the check for the administrator also proves
    // that the menu exists.
    const auto higherVisible = [this] {
        for (QMenu* m : mainWindow().menus())
            if (m->objectName() == QLatin1String("MenuHigher"))
                return m->menuAction()->isVisible();
        return false;
    };
    EXPECT_TRUE(higherVisible());
    // User type 0 marks the ordinary operator here, against type 1 in the fixture's log-in. The
    // rights given do not bring the menu back.
    logIn(2, QStringLiteral("张三"), 0, QStringLiteral(",A01,W01,"));
    // A second frame is built under the new session, because the fixture's frame was already built
    // for the administrator. As a local it is gone before TearDown ends the session.
    mdiMain ordinary;
    for (QMenu* m : ordinary.mainWindow()->menus())
        if (m->objectName() == QLatin1String("MenuHigher"))
            EXPECT_FALSE(m->menuAction()->isVisible());
}

TEST_F(MainWindowTest, EveryFurtherItemClassGetsAnEntryAndTheAlertStillFills)
{
    // All rows of this case are inserted before the first mainWindow() call, so the window reads
    // them while it is built.
    plantGoodsOutsideLimits();
    // Twelve user classes, more than the ten entries the old menu held.
    for (int id = 20; id < 32; ++id)
        db().execute(QStringLiteral("INSERT INTO tblItemClass (fitemclassid, fitemname, fitemtype) VALUES (?, ?, '0')"),
                     {id, QStringLiteral("类别%1").arg(id)});
    // This row and the next must get no entry: class 6 is left out although its type is '0' like
    // the others, and class 40 has type '1'.
    db().execute(QStringLiteral("INSERT INTO tblItemClass (fitemclassid, fitemname, fitemtype) VALUES (6, '六', '0')"));
    db().execute(QStringLiteral("INSERT INTO tblItemClass (fitemclassid, fitemname, fitemtype) VALUES (40, '查找', '1')"));

    // Three classes come first and the ids 20 to 31 follow, which makes 15 entries, numbered
    // MenuItem1_0 to MenuItem1_14.
    QList<int> expected = {1, 4, 7};
    for (int id = 20; id < 32; ++id)
        expected << id;
    EXPECT_EQ(mainWindow().extraClassIds(), expected);
    const QStringList entries = menuEntries(QStringLiteral("MenuBasic"));
    const int anchor = int(entries.indexOf(QStringLiteral("MenuOtherJCZL")));
    // The class entries are placed in front of MenuOtherJCZL, which must remain last in the menu.
    ASSERT_EQ(anchor, entries.size() - 1);
    // Counting back 15 places from the anchor must land on the first class entry, so the entries
    // form one unbroken block. The last of them, index 14, belongs to id 31.
    EXPECT_EQ(entries.at(anchor - expected.size()), QStringLiteral("MenuItem1_0"));
    EXPECT_EQ(mainWindow().action(QStringLiteral("MenuItem1_0"))->text(), QStringLiteral("客户"));
    EXPECT_EQ(mainWindow().action(QStringLiteral("MenuItem1_14"))->text(), QStringLiteral("类别31"));
    EXPECT_TRUE(mainWindow().action(QStringLiteral("MenuItem1_14"))->isVisible());
    EXPECT_GE(mainWindow().noticeCount(), 1);
    ASSERT_NE(mainWindow().notice(), nullptr);
    // The grid has one row more than there are alerts: one alert gives two rows.
    EXPECT_EQ(mainWindow().notice()->fps1()->rowCount(), mainWindow().noticeCount() + 1);
}

TEST_F(MainWindowTest, LaunchLabelsRunTheirMenuCommands)
{
    // Pairs a label of the home page with the menu action that its click must run. A text label
    // and its picture can share one command, as lbl_0 and img_0 do.
    struct Case { const char* label; const char* command; };
    const Case cases[] = {
        {"lbl_0", "MenuTimeStock"}, {"img_0", "MenuTimeStock"}, {"lbl_1", "MenuStockIn"}, {"img_1", "MenuStockIn"},
        {"lbl_2", "MenuSCOut"}, {"img_2", "MenuSCOut"}, {"lbl_3", "MenuPK"}, {"img_3", "MenuPK"},
        {"lblFind_0", "MenuStockInFind"}, {"lblFind_1", "MenuSCOutFind"}, {"lblFind_2", "MenuPKFind"},
        {"lbl2_0", "MenuInOutBillSum"}, {"lbl2_1", "MenuGoodsNoticeFind"}, {"lbl2_2", "MenuGoodsInOutDetail"},
        {"lbl2_3", "MenuSupplyItemSum"}, {"lbl2_4", "MenuInOutSumReport"}, {"lbl2_5", "MenuGoodsItemInOutTZ"},
        {"lbl2_6", "MenuItemPurSum"}, {"lbl2_7", "MenuSCItemSum"},
        {"lbl3_0", "MenuItem"}, {"lbl3_2", "MenuSupply"}, {"lbl3_4", "MenuEmper"}, {"lbl3_5", "MenuDepartment"},
        {"lbl3_6", "MenuStockInfo"}, {"lbl3_7", "MenuBillModule"}, {"lbl3_8", "MenuUpdatePassword"},
    };
    HomePage* home = mainWindow().homePage();
    const QList<LaunchLabel*> all = home->findChildren<LaunchLabel*>();
    // The table must cover the page completely, so a label added to the page without a row here
    // fails.
    EXPECT_EQ(all.size(), int(std::size(cases)));
    EXPECT_EQ(home->findChild<QLabel*>(QStringLiteral("lbl3_0"))->text(), session().gItemAllName);
    // An operator without rights sees each guarded label refused with its own command's check.
    logIn(2, QStringLiteral("张三"), 0, QString());
    for (const Case& k : cases) {
        auto* label = home->findChild<LaunchLabel*>(QString::fromLatin1(k.label));
        ASSERT_NE(label, nullptr) << k.label;
        EXPECT_EQ(label->command(), QString::fromLatin1(k.command)) << k.label;
        ASSERT_NE(mainWindow().action(label->command()), nullptr) << k.label;
        // Clears the messages of the label before, so that the list compared below holds this
        // click alone.
        prompts.clear();
        // Changing the own password needs no right: its dialog opens.
        const bool open = QString::fromLatin1(k.command) == QLatin1String("MenuUpdatePassword");
        if (open)
            prompts.onDialog(QStringLiteral("frmChangePassword"), [](QDialog&) { return int(QDialog::Rejected); });
        label->click();
        // Exactly one refusal is expected for a guarded command, and no message at all for the
        // password change.
        EXPECT_EQ(prompts.messages(), open ? QStringList() : QStringList{QStringLiteral("您无此权限！请与系统管理员联系")})
            << k.label;
        EXPECT_TRUE(prompts.unexpected().isEmpty()) << k.label;
    }
}

TEST_F(MainWindowTest, ClosedMainWindowLeavesTheFrameWithItsOwnSystemMenu)
{
    // Makes the alert due, so that the main window has a notice whose end can be watched below.
    plantGoodsOutsideLimits();
    QStringList shown;
    // While the main window is open, the frame's menu bar carries that window's seven menus.
    for (QAction* a : frame().menuBar()->actions())
        shown << a->text();
    EXPECT_EQ(shown.first(), QStringLiteral("系统(&S)"));
    EXPECT_EQ(shown.size(), 7);
    // A QPointer turns null when its object is destroyed, so it can be asked safely after the
    // window is gone.
    QPointer<frmNotice> notice = mainWindow().notice();
    ASSERT_FALSE(notice.isNull());

    mainWindow().closeWindow();
    // Deferred deletions run from the event loop, which this case does not enter, so they are
    // delivered by hand before the checks.
    flushDeletes();
    EXPECT_EQ(frame().mainWindow(), nullptr);
    EXPECT_TRUE(notice.isNull());
    // With the main window gone, one menu of the frame's own remains, offering a change of
    // operator and the exit.
    const QList<QAction*> own = frame().menuBar()->actions();
    ASSERT_EQ(own.size(), 1);
    QStringList entries;
    for (QAction* a : own.first()->menu()->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("更换操作员"), QStringLiteral("退出")}));
}

TEST_F(MainWindowTest, StockAlertShowsAtStartOnlyWhenEnabledAndNotEmpty)
{
    // Pairs the stored setting and the state of the limits with whether the alert must appear. An
    // empty stored value stands for a missing setting.
    struct Case { QString stored; bool outside; bool shown; };
    // The order matters: the limits are cleared for the last row and not planted again, so rows
    // with goods outside their limits must come before it.
    const Case cases[] = {
        {QString(), true, true},   // missing: "1" is written and used
        {QStringLiteral("1"), true, true},
        {QStringLiteral("0"), true, false},
        {QStringLiteral("1"), false, false},
    };
    plantGoodsOutsideLimits();
    for (const Case& k : cases) {
        if (!k.outside)
            clearAllLimits();
        mdlMain::SetIniS(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA"), k.stored);
        // A new frame for each row, so the setting and the limits are read afresh.
        mdiMain main;
        // A handler is registered only where the dialog is expected, so a row that should stay
        // quiet has no answer prepared.
        if (k.shown)
            prompts.onDialog(QStringLiteral("frmNotice"), [](QDialog& d) {
                EXPECT_EQ(d.windowTitle(), QStringLiteral("库存预警"));
                return int(QDialog::Accepted);
            });
        EXPECT_EQ(main.mainWindow()->showNoticeAtStart(), k.shown) << k.stored.toStdString();
        // The fallback "x" would come back if nothing were stored, so reading "1" after the empty
        // row proves that the default was written.
        EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA"), QStringLiteral("x")),
                  k.stored.isEmpty() ? QStringLiteral("1") : k.stored);
        // The count follows the limits and not the setting: the row with "0" still has alerts,
        // they are just not shown at the start.
        EXPECT_EQ(main.mainWindow()->noticeCount() > 0, k.outside);
    }
}

TEST_F(MainWindowTest, ChangeOfOperatorLogsInAgainAndShowsTheAlertWhenDue)
{
    plantGoodsOutsideLimits();
    db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = 100"));
    // A server set lets no one in with no password.
    db().execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fusername = '管理员'"), {password::hash(QStringLiteral("pw"))});
    const QString before = session().gLoginUserName;
    // Prepares the answer to the next log-in dialog and must be called before the change of
    // operator. With true it fills in set, operator and password and presses the button's own
    // slot; with false it cancels.
    const auto login = [this](bool succeed) {
        prompts.onDialog(QStringLiteral("frmLogin"), [this, succeed](QDialog& d) {
            auto& form = static_cast<frmLogin&>(d);
            EXPECT_TRUE(form.cmdNewStock()->isHidden());
            if (!succeed)
                return int(QDialog::Rejected);
            form.txt(0)->setText(setPath());
            form.txt(1)->setText(QStringLiteral("管理员"));
            form.txt(2)->setText(QStringLiteral("pw"));
            form.cmdXPOK_Click();
            // Hands back what the form itself decided, so a refused log-in is not reported as a
            // success.
            return form.result();
        });
    };
    // A cancelled change leaves the running session alone.
    Session running = session();
    // A name that differs from the one logged in later, so the session shows whether it was kept
    // or replaced.
    running.gLoginUserName = QStringLiteral("旧操作员");
    publishSession(running);
    login(false);
    mdlMain::changeOperator(false);
    EXPECT_EQ(session().gLoginUserName, QStringLiteral("旧操作员"));
    // The fixture's frame was never asked for in this case, so no frame exists until a log-in
    // succeeds.
    EXPECT_EQ(mdlMain::mainFrame(), nullptr);

    login(true);
    // The planted goods make the alert due as soon as the new frame starts, so its dialog needs an
    // answer beforehand.
    prompts.onDialog(QStringLiteral("frmNotice"), [](QDialog&) { return int(QDialog::Accepted); });
    mdlMain::changeOperator(false);
    EXPECT_EQ(session().gLoginUserName, before);
    ASSERT_NE(mdlMain::mainFrame(), nullptr);
    EXPECT_GE(mdlMain::mainFrame()->mainWindow()->noticeCount(), 1);
    EXPECT_EQ(mdlMain::loginMode(), mdlMain::LoginMode::Running);

    // A further change replaces the running frame, from the main window's own entry.
    QPointer<mdiMain> first = mdlMain::mainFrame();
    // Switches the alert off, so the next change of operator opens the log-in dialog alone.
    mdlMain::SetIniS(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA"), QStringLiteral("0"));
    login(true);
    // The command runs inside the very frame that it replaces. The old frame goes away through a
    // deferred deletion, which the next line delivers.
    first->mainWindow()->run(QStringLiteral("MenuLogout"));
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(mdlMain::mainFrame(), nullptr);
    EXPECT_TRUE(mdlMain::mainFrame()->isVisible());
    // This frame was made by the change of operator and is not held by the fixture, so it is
    // deleted here, before TearDown ends the session.
    delete mdlMain::mainFrame();
}

// Two actions on one key in one window trigger neither ("Ambiguous shortcut overload"), so every
// key of the frame, its main window and the main window's sub window belongs to one action.
TEST_F(MainWindowTest, NoTwoActionsOfTheFrameShareAKeyInOneContext)
{
    // Names the area in which a key must be unique. Window and application shortcuts compete
    // across the whole window and share one name; narrower ones compete only within their owner,
    // so its address in hex tells them apart.
    const auto contextOf = [](Qt::ShortcutContext context, const QObject* owner) {
        const bool window = context == Qt::WindowShortcut || context == Qt::ApplicationShortcut;
        return window ? QStringLiteral("window") : QString::number(quintptr(owner), 16);
    };
    // Maps an area and a key, such as "window Ctrl+W", to the names of all who claim it. More than
    // one name is a clash.
    QMap<QString, QStringList> owners;
    for (QAction* a : frame().findChildren<QAction*>()) {
        if (!a->isEnabled() || !a->isVisible())
            continue;   // such actions take no key
        // value(0) gives null for an action attached to nothing, where at(0) would fail on the
        // empty list.
        const QObject* owner = a->associatedObjects().value(0);
        for (const QKeySequence& key : a->shortcuts())
            owners[contextOf(a->shortcutContext(), owner) + QLatin1Char(' ') + key.toString()]
                << (a->objectName().isEmpty() ? a->text() : a->objectName());
    }
    // QShortcut objects take keys without being actions, so they are entered in the same map.
    for (QShortcut* s : frame().findChildren<QShortcut*>())
        if (s->isEnabled())
            owners[contextOf(s->context(), s->parent()) + QLatin1Char(' ') + s->key().toString()] << s->objectName();
    // Makes sure that the collection found the known key; an empty map would pass the loop below
    // without checking anything.
    ASSERT_TRUE(owners.contains(QStringLiteral("window Ctrl+W")));
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it->size(), 1) << it.key().toStdString() << ": " << it->join(QStringLiteral(", ")).toStdString();
}

// The goods list's key works from the home page at once, without opening its menu first.
TEST_F(MainWindowTest, CtrlWOpensTheGoodsListFromTheHomePage)
{
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    // A counter instead of a flag, so a key that opened the list twice would fail too.
    int opened = 0;
    prompts.onDialog(QStringLiteral("frmItemList"), [&](QDialog&) {
        ++opened;
        return int(QDialog::Rejected);
    });
    // The key goes to the frame and not to the main window inside it, as it does for an operator
    // who has just started.
    QTest::keyClick(&frame(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(MainWindowTest, ScreenshotOfTheMainWindowForReview)
{
    plantGoodsOutsideLimits();
    // A fixed size keeps the picture comparable between runs, and the width is checked against it
    // below.
    frame().resize(1200, 780);
    flushDeletes();
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    // Also succeeds when the folder already exists, so repeated runs overwrite the pictures.
    QDir().mkpath(folder);
    const QImage main = frame().grab().toImage();
    EXPECT_EQ(main.width(), 1200);
    EXPECT_TRUE(main.save(QDir(folder).filePath(QStringLiteral("main-window.png"))));
    frmNotice* notice = mainWindow().notice();
    ASSERT_NE(notice, nullptr);
    // Fits the notice to its contents before it is drawn, since its size was not set by showing it
    // as a dialog.
    notice->adjustSize();
    EXPECT_TRUE(notice->grab().save(QDir(folder).filePath(QStringLiteral("stock-alert.png"))));
}

} // namespace
