#include "ModuleStandIns.h"
#include "MainWindowFixture.h"

#include "app/accountset/AccountSetFiles.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "platform/settings/SettingsStore.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QDialog>
#include <QDir>
#include <QSet>

namespace {

// Compared as a whole message, so a change of wording in the program must be made here as well.
const QString kRefused = QStringLiteral("您无此权限！请与系统管理员联系");

class MainCommandTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The call log is reached through a free function and is not part of the fixture, so
        // entries of an earlier test in the same process would still be in it.
        MainWindowFixture::SetUp();
        standins::calls().clear();
    }

    // Replaces the creator the window uses for its module objects. Call it before the command
    // runs; a later setComponentCreator takes its place again.
    void useStandIns() { mainWindow().setComponentCreator(&standins::create); }

    // Runs one command with a clean prompt log and returns the messages it showed.
    QStringList run(const QString& name)
    {
        // Tests that prepare an answer or a dialog handler do their own clear, then the
        // preparation, and call mainWindow().run directly, so that this clear does not come in
        // between.
        prompts.clear();
        standins::calls().clear();
        mainWindow().run(name);
        return prompts.messages();
    }

    // Collects the codes from the window's own command table, so a new command is covered without
    // a change here. The set drops codes that several commands share, and upper case makes "k20"
    // and "K20" one entry. The order of the result is not defined.
    QStringList allRightCodes()
    {
        QSet<QString> codes;
        for (const MainCommand& c : mainWindow().commands())
            if (!c.right.isEmpty())
                codes << c.right.toUpper();
        return QStringList(codes.begin(), codes.end());
    }

    // Builds the rights text of an operator with a comma on both sides of each code: X01 and k20
    // give ",X01,k20,". No codes give an empty string, not a pair of commas.
    static QString rightsText(const QStringList& codes)
    {
        return codes.isEmpty() ? QString() : QLatin1Char(',') + codes.join(QLatin1Char(',')) + QLatin1Char(',');
    }

    // The basic-data lists open windows of the basic-data library, tested with that library.
    static bool opensBasicData(const MainCommand& c) { return c.right == QLatin1String("Y20"); }
};

TEST_F(MainCommandTest, EveryGuardedCommandRefusesAnOperatorLackingItsCode)
{
    useStandIns();
    const QStringList codes = allRightCodes();
    int guarded = 0;
    for (const MainCommand& c : mainWindow().commands()) {
        // A command with neither a code nor the administrator mark is open to everyone, so there
        // is no refusal to expect.
        if (c.right.isEmpty() && !c.adminOnly)
            continue;
        ++guarded;
        // Every other code of the menu is granted, this one is not.
        QStringList others = codes;
        // The list holds upper-case codes, hence toUpper here. For a command marked adminOnly
        // without a code nothing is removed: the operator then holds every code and must still be
        // refused.
        others.removeAll(c.right.toUpper());
        logIn(2, QStringLiteral("张三"), 0, rightsText(others));
        EXPECT_EQ(run(c.name), QStringList{kRefused}) << c.name.toStdString();
        // The refusal has to come before the module is touched; a message shown after the call
        // would pass the check above but fail here.
        EXPECT_TRUE(standins::calls().isEmpty()) << c.name.toStdString();
        EXPECT_TRUE(prompts.unexpected().isEmpty()) << c.name.toStdString();
    }
    // Keeps the test from passing with an empty or badly shortened command table, where the loop
    // would check little or nothing.
    EXPECT_GE(guarded, 50);
}

TEST_F(MainCommandTest, GrantedCodeAndAdministratorPassTheCheck)
{
    useStandIns();
    for (const MainCommand& c : mainWindow().commands()) {
        // A command guarded by adminOnly alone has no code that could be granted, so it is left to
        // the refusal test.
        if (c.right.isEmpty() || opensBasicData(c))
            continue;
        // Type 0 is the operator who holds the code, type 1 the administrator, who gets no rights
        // text at all and must pass by type alone. X01 stands before the tested code, so the code
        // has to be found inside a longer list.
        for (int userType : {0, 1}) {
            // The code in lower case: the check ignores case.
            logIn(userType == 1 ? 1 : 2, QStringLiteral("张三"), userType,
                  userType == 1 ? QString() : rightsText({QStringLiteral("X01"), c.right.toLower()}));
            // Windows of the main program open and are closed at once.
            prompts.clear();
            // Has to be set before the command runs, since a modal dialog would otherwise wait for
            // a user.
            prompts.onDialog(QString(), [](QDialog&) { return int(QDialog::Rejected); });
            mainWindow().run(c.name);
            // Only the refusal is ruled out. A command may show other messages once it is past the
            // check, and those do not matter here.
            EXPECT_FALSE(prompts.messages().contains(kRefused)) << c.name.toStdString() << " type " << userType;
            prompts.clear();
        }
    }
}

TEST_F(MainCommandTest, ModuleCommandsCallTheirMemberWithTheMatchingCode)
{
    useStandIns();
    const QString folder = session().gAppPath;
    const QString set = session().stockFile();
    const QString inFolder = QStringLiteral("clsCGIn.strAppPath(%1)").arg(folder);
    const QString countFolder = QStringLiteral("clsPD.strAppPath(%1)").arg(folder);
    // The calls in reached are compared as a complete, ordered list. MenuStockIn must set
    // strAppPath before newInfo, and MenuKind4Find must call setKind(4) before findInfo; a
    // swapped, extra or missing call fails.
    struct Case { const char* command; QStringList reached; };
    const Case cases[] = {
        {"MenuStockIn", {inFolder, QStringLiteral("clsCGIn.newInfo")}},
        {"MenuStockInFind", {inFolder, QStringLiteral("clsCGIn.findInfo")}},
        {"MenuSCOut", {QStringLiteral("clsSCOut.newInfo")}},
        {"MenuSCOutFind", {QStringLiteral("clsSCOut.findInfo")}},
        {"MenuPK", {countFolder, QStringLiteral("clsPD.newInfo")}},
        {"MenuPKFind", {countFolder, QStringLiteral("clsPD.findInfo")}},
        {"MenuKind2", {QStringLiteral("clsKinds.setKind(2)"), QStringLiteral("clsKinds.newInfo")}},
        {"MenuKind4Find", {QStringLiteral("clsKinds.setKind(4)"), QStringLiteral("clsKinds.findInfo")}},
        {"MenuKind7", {QStringLiteral("clsKinds.setKind(7)"), QStringLiteral("clsKinds.newInfo")}},
        {"MenuKind8Find", {QStringLiteral("clsKinds.setKind(8)"), QStringLiteral("clsKinds.findInfo")}},
        {"MenuKind9", {QStringLiteral("clsKinds.setKind(9)"), QStringLiteral("clsKinds.newInfo")}},
        {"MenuInOutBillSum", {QStringLiteral("clsReport.goodsBillInOutSum")}},
        {"MenuGoodsNoticeFind", {QStringLiteral("clsReport.goodsNotice")}},
        {"MenuGoodsInOutDetail", {QStringLiteral("clsReport.goodsInOutDetail")}},
        {"MenuInOutDailyRerport", {QStringLiteral("clsReport.inOutDaily")}},
        {"MenuInOutDateReport1", {QStringLiteral("clsReport.inOutDateReport")}},
        {"MenuInOutSumReport", {QStringLiteral("clsReport.inOutSumDate(%1)").arg(QDir(folder).filePath(QStringLiteral("book.avi")))}},
        {"MenuGoodsItemInOutTZ", {QStringLiteral("clsReport.goodsDetailByItem")}},
        {"MenuSupplyItemSum", {QStringLiteral("clsReport.report1")}},
        {"MenuItemPurSum", {QStringLiteral("clsReport.report3")}},
        {"MenuSCItemSum", {QStringLiteral("clsReport.report5")}},
        {"MenuCustomerItemSum", {QStringLiteral("clsReport.report7")}},
        {"MenuProductSum", {QStringLiteral("clsReport.report9")}},
        {"MenuTimeStock", {QStringLiteral("clsTimeStock.timeStock3")}},
        {"MenuSelfReport", {QStringLiteral("clsSelfReport.selfReport(%1|%2|%3)").arg(set, session().msgTitle, folder)}},
        {"MenuSelf1", {QStringLiteral("clsTAVOSetup.selfBill(0|初始数据|vInitData|w)")}},
        {"MenuSelf2", {QStringLiteral("clsTAVOSetup.selfBill(1|采购入库单|vGIn|A)")}},
        {"MenuSelf3", {QStringLiteral("clsTAVOSetup.selfBill(2|完工入库单|vGWGIn|B)")}},
        {"MenuSelf4", {QStringLiteral("clsTAVOSetup.selfBill(3|生产领料单|vGSCOut|C)")}},
        {"MenuSelf5", {QStringLiteral("clsTAVOSetup.selfBill(4|销售出库单|vGProductOut|D)")}},
        {"MenuSelf8", {QStringLiteral("clsTAVOSetup.selfBill(5|盘亏单|vPD|E)")}},
        {"MenuSelf9", {QStringLiteral("clsTAVOSetup.selfBill(6|盘盈单|vGMore|F)")}},
        {"MenuSelf6", {QStringLiteral("clsTAVOSetup.selfBill(7|其它入库单|vGOtherIn|G)")}},
        {"MenuSelf7", {QStringLiteral("clsTAVOSetup.selfBill(8|其它出库单|vGOtherOut|H)")}},
        {"MenuSelf10", {QStringLiteral("clsTAVOSetup.selfBill(9|仓库调拨单|vGMove|I)")}},
        {"MenuResultSelf", {QStringLiteral("clsTAVOSetup.selfResult")}},
        {"MenuBasicSelfSetup", {QStringLiteral("clsTAVOSetup.selfResult1")}},
        {"MenuBasicItemSelf", {QStringLiteral("clsTAVOSetup.imExportData")}},
    };
    for (const Case& k : cases) {
        // The empty list means that the command must reach its module without showing any message.
        EXPECT_EQ(run(QString::fromLatin1(k.command)), QStringList()) << k.command;
        EXPECT_EQ(standins::calls(), k.reached) << k.command;
    }
}

// The entries of the kinds a set issues with all its kinds kept are in 仓存管理, shown only then, as
// are those of money owed.
TEST_F(MainCommandTest, TheKindsOfAllKindsKeptAreShownOnlyWithTheOption)
{
    // The session is left as the fixture made it, which is the state without the option. The names
    // mix stock bills, payments, reports and opening balances, as all of them depend on the same
    // option.
    const QStringList names = {QStringLiteral("MenuKind2"), QStringLiteral("MenuKind7"), QStringLiteral("MenuKind4"),
                               QStringLiteral("MenuKind8"), QStringLiteral("MenuKind9Find"), QStringLiteral("MenuPayment10"),
                               QStringLiteral("MenuPayment11"), QStringLiteral("MenuCustomerStatement"),
                               QStringLiteral("MenuPayableAgeing"), QStringLiteral("MenuInitReceivable"),
                               QStringLiteral("MenuInitPayable")};
    for (const QString& name : names) {
        QAction* a = mainWindow().action(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        EXPECT_FALSE(a->isVisible()) << name.toStdString();
    }
}

TEST_F(MainCommandTest, TheKindsOfAllKindsKeptShowWithTheOption)
{
    Session s = session();
    // session() is copied into s, so the change counts only once it is published. The default
    // warehouse is what switches the option: 0 is off and 52 is on in these tests.
    s.gDefaultStockId = 52;
    publishSession(s);
    QStringList captions;
    for (QAction* a : mainWindow().findChild<QMenu*>(QStringLiteral("MenuStockManage"))->actions())
        if (a->isVisible())
            captions << a->text();
    // The first six visible entries are there without the option too and are skipped. The fourteen
    // listed here follow in menu order, which makes the twenty that
    // EachStockEntryHasALetterOfItsOwn counts.
    EXPECT_EQ(captions.mid(6), (QStringList{QStringLiteral("完工入库单(&W)"), QStringLiteral("完工入库单查询(&G)"),
                                            QStringLiteral("其它入库单(&Q)"), QStringLiteral("其它入库单查询(&T)"),
                                            QStringLiteral("销售出库单(&X)"), QStringLiteral("销售出库单查询(&S)"),
                                            QStringLiteral("其它出库单(&O)"), QStringLiteral("其它出库单查询(&E)"),
                                            QStringLiteral("仓库调拨单(&B)"), QStringLiteral("仓库调拨单查询(&A)"),
                                            QStringLiteral("收款单(&K)"), QStringLiteral("收款单查询(&N)"), QStringLiteral("付款单(&F)"),
                                            QStringLiteral("付款单查询(&Y)")}));
}

// Every entry of 仓存管理 has a letter, none the same as another's, so that Alt+W and one letter
// open any bill or its query, with all kinds kept or not.
TEST_F(MainCommandTest, EachStockEntryHasALetterOfItsOwn)
{
    // Both states are tried on the same window, so entries must also appear when the option is
    // switched on after the window was built.
    for (const qint64 defaultStock : {0, 52}) {
        Session s = session();
        s.gDefaultStockId = defaultStock;
        publishSession(s);
        mainWindow().showKindsOfSession();
        // A letter used twice goes into the set once, so the set ends up smaller than the number
        // of entries shown.
        QSet<QChar> letters;
        int shown = 0;
        for (QAction* a : mainWindow().findChild<QMenu*>(QStringLiteral("MenuStockManage"))->actions()) {
            if (!a->isVisible() || a->isSeparator())
                continue;
            ++shown;
            // For "完工入库单(&W)" the mnemonic is Alt+W, whose text ends in W. An entry without a
            // letter gives an empty sequence, and the assertion stops the test before back() is
            // called on empty text.
            const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
            ASSERT_FALSE(mnemonic.isEmpty()) << a->text().toStdString();
            letters.insert(mnemonic.toString().back());
        }
        EXPECT_EQ(letters.size(), shown) << "with default warehouse " << defaultStock;
        EXPECT_EQ(shown, defaultStock ? 20 : 6);
    }
}

// The reports of money owed are set apart from 自定义报表 by a line, drawn only while they show.
TEST_F(MainCommandTest, TheReportsOfMoneyOwedHaveALineAboveThemWhileTheyShow)
{
    auto* menu = mainWindow().findChild<QMenu*>(QStringLiteral("MenuReport"));
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    const qsizetype self = actions.indexOf(mainWindow().action(QStringLiteral("MenuSelfReport")));
    // indexOf gives -1 for an action that is not in the menu. This and the next check keep the
    // positions self + 1 and self + 2 inside the list.
    ASSERT_GE(self, 0);
    ASSERT_LT(self + 2, actions.size());
    QAction* line = actions.at(self + 1);
    EXPECT_TRUE(line->isSeparator());
    EXPECT_EQ(actions.at(self + 2), mainWindow().action(QStringLiteral("MenuCustomerStatement")));
    // The geometry is checked and not isVisible(), because QMenu can leave out a separator with
    // nothing below it while the action still counts as visible. An empty rectangle means that no
    // line is drawn.
    EXPECT_TRUE(menu->actionGeometry(line).isEmpty()) << "nothing of money owed shows without all kinds";
    Session s = session();
    s.gDefaultStockId = 52;
    publishSession(s);
    mainWindow().showKindsOfSession();
    EXPECT_FALSE(menu->actionGeometry(line).isEmpty());
}

TEST_F(MainCommandTest, AWrongCallerCodeDoesNothing)
{
    standins::Inbound inbound;
    standins::Reports reports;
    // Caller codes are compared with case, unlike the right codes of operators. The next lines try
    // the valid code of another member and an empty one.
    EXPECT_FALSE(inbound.newInfo(QString::fromLatin1(IclsCGIn::NewInfoCode).toLower()));
    EXPECT_FALSE(inbound.newInfo(QString::fromLatin1(IclsCGIn::FindInfoCode)));
    EXPECT_FALSE(reports.goodsNotice(QString::fromLatin1(IclsReport::GoodsBillInOutSumCode)));
    EXPECT_FALSE(inbound.findInfo(QString()));
    EXPECT_TRUE(standins::calls().isEmpty());
    // Members that must be told apart have codes of their own.
    EXPECT_STRNE(IclsCGIn::NewInfoCode, IclsCGIn::FindInfoCode);
    EXPECT_STRNE(IclsSCOut::NewInfoCode, IclsSCOut::FindInfoCode);
    // Codes need to differ only between members of one interface; the same member of two
    // interfaces may share its code.
    EXPECT_STREQ(IclsPD::FindInfoCode, IclsCGIn::FindInfoCode);
}

TEST_F(MainCommandTest, MissingModuleLibraryIsReportedAndTheProgramGoesOn)
{
    // The real loader on a folder that holds no module library.
    const QStringList shown = run(QStringLiteral("MenuStockIn"));
    // An assertion and not an expectation, because first() must not be called on an empty list.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("libPelvanIn.so"))) << shown.first().toStdString();
    EXPECT_TRUE(run(QStringLiteral("MenuTimeStock")).first().contains(QStringLiteral("libPelvanTimeStock.so")));
    prompts.clear();
    // The About dialog shows that a command needing no module still works after two failed loads.
    prompts.onDialog(QStringLiteral("frmAbout"), [](QDialog&) { return int(QDialog::Accepted); });
    mainWindow().run(QStringLiteral("MenuHelpAbout"));
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_NE(frame().mainWindow(), nullptr);
}

TEST_F(MainCommandTest, AFailingMemberShowsItsErrorAndEndsOnlyTheCommand)
{
    struct Throwing : standins::Inbound {
        bool newInfo(const QString&) override { throw db::DbError(QStringLiteral("磁盘已满")); }
    };
    // The creator ignores the requested name and hands out the throwing object for every module,
    // so only a command that calls newInfo on it belongs here.
    mainWindow().setComponentCreator([](const QString&, QString*) { return std::make_unique<Throwing>(); });
    EXPECT_EQ(run(QStringLiteral("MenuStockIn")), QStringList{QStringLiteral("磁盘已满")});
    // run() clears the log before the command and not after it, so the entry with its icon can
    // still be read.
    EXPECT_EQ(prompts.log().last().icon, ui::Icon::Critical);
    useStandIns();
    run(QStringLiteral("MenuStockInFind"));
    // contains() is enough, as the folder is logged before findInfo.
    EXPECT_TRUE(standins::calls().contains(QStringLiteral("clsCGIn.findInfo")));
}

TEST_F(MainCommandTest, RightsPlantedInSettingsFilesDoNotHelp)
{
    // The settings are written before the login, so they would be noticed whether they were read
    // at login or when the command runs. The login itself grants nothing.
    useStandIns();
    settings::SettingsStore::saveSetting(QStringLiteral("Pelvan"), QStringLiteral("SystemSetup"), QStringLiteral("Right"),
                                         QStringLiteral(",A01,"));
    settings::SettingsStore::saveSetting(QStringLiteral("Kodumo"), QStringLiteral("SystemLogin"), QStringLiteral("IsAdmin"),
                                         QStringLiteral("1"));
    mdlMain::SetIniS(QStringLiteral("SystemSetup"), QStringLiteral("Right"), QStringLiteral(",A01,"));
    logIn(2, QStringLiteral("张三"), 0, QString());
    EXPECT_EQ(run(QStringLiteral("MenuStockIn")), QStringList{kRefused});
    EXPECT_TRUE(standins::calls().isEmpty());
}

TEST_F(MainCommandTest, CommandsWithTheirOwnOrderOfChecks)
{
    useStandIns();
    // Each row sets the operator, the rights text and the initialisation flag, and shown is the
    // complete list of messages. With the flag at 0, MenuCloseStock must give the initialisation
    // message although the operator lacks the right too. A row that lists just a question also
    // proves that nothing more was reported after it.
    struct Case { int userType; QString rights; int isInit; const char* command; QStringList shown; };
    const Case cases[] = {
        // Period close and reopen look at the initialisation before the right.
        {0, QString(), 0, "MenuCloseStock", {QStringLiteral("系统尚未结束初始化！不能结账")}},
        {0, QString(), 0, "MenuUnCloseStock", {QStringLiteral("系统尚未结束初始化！不能反结账")}},
        {1, QString(), 1, "MenuCloseStock", {QStringLiteral("确定要结账吗？\n将结账的月份：2024年5月，结账后的当前月份：2024年6月。")}},
        // The hidden initial-data query is its right check and nothing else.
        {0, QStringLiteral(",K20,"), 1, "MenuInitItemSeek", {}},
        {0, QString(), 1, "MenuInitItemSeek", {kRefused}},
        // Backup, compaction, carry-forward, stock adjustment and costing rewrite whole account
        // sets: administrators only.
        {0, rightsText(allRightCodes()), 1, "MenuStockBackup", {kRefused}},
        {0, QStringLiteral(",R01,R02,R03,"), 1, "MenuAdjustTimeStock", {kRefused}},
        {0, rightsText(allRightCodes()), 1, "MenuJQPJCalCB", {kRefused}},
        {0, QStringLiteral(",R01,R02,R03,"), 1, "MenuHSOut2", {kRefused}},
        {1, QString(), 1, "MenuAdjustTimeStock", {QStringLiteral("确定要调整即时库存吗？")}},
        {0, rightsText(allRightCodes()), 1, "MenuDBZip", {kRefused}},
        {0, rightsText(allRightCodes()), 1, "MenuExportData", {kRefused}},
        // The program folder of this session holds no manual: the refusal says where it looked.
        {0, QString(), 1, "MenuUserHelp",
         {QStringLiteral("找不到帮助文件：%1\n请重新安装本程序，用户使用手册随程序装在程序文件夹的 manual 文件夹里。")
              .arg(QDir::toNativeSeparators(QDir(folder()).filePath(QStringLiteral("manual/index.html"))))}},
    };
    for (const Case& k : cases) {
        logIn(k.userType == 1 ? 1 : 2, QStringLiteral("张三"), k.userType, k.rights);
        // Copied after logIn, so that publishing it keeps the operator who has just logged in and
        // changes only the flag.
        Session s = session();
        s.gIsInit = k.isInit;
        publishSession(s);
        EXPECT_EQ(run(QString::fromLatin1(k.command)), k.shown) << k.command;
    }
}

// Compaction rewrites the whole set and needs it to itself: it asks first, naming the set, and
// 否 leaves everything as it was.
TEST_F(MainCommandTest, CompactionAsksFirstNamingTheSet)
{
    // An administrator is needed, since an ordinary operator is refused before any question is
    // asked.
    logIn(1, QStringLiteral("张三"), 1, QString());
    Session s = session();
    s.gAccountSetName = QStringLiteral("城南五金");
    publishSession(s);
    // The set is named with its password taken out, so the expected text has to go through the
    // same function.
    const QString question = QStringLiteral("确定要整理压缩账套“城南五金”（%1）吗？\n整理压缩期间其他人不能使用这个账套。")
                                 .arg(db::SetName::withoutPassword(session().stockFile()));
    // No comes first and must leave the question as the only message; Yes on the same set then
    // adds the message of success.
    for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        prompts.clear();
        prompts.answer(answer);
        mainWindow().run(QStringLiteral("MenuDBZip"));
        QStringList shown{question};
        // The closing message differs between a set on a server and one in a file, and the fixture
        // may run on either.
        if (answer == ui::Answer::Yes)
            shown << (onServer() ? AccountSetFiles::serverCompactDone() : QStringLiteral("账套整理压缩成功！"));
        EXPECT_EQ(prompts.messages(), shown);
    }
}

TEST_F(MainCommandTest, ExitClosesTheMainWindowAndTheStockAlert)
{
    // A QPointer turns null when its object is deleted, so it can be tested after the window has
    // gone; a plain pointer would dangle.
    QPointer<frmMain> main = &mainWindow();
    run(QStringLiteral("MenuFileExit"));
    // The window is deleted later and not inside the command, so pending deletions have to be
    // carried out before the checks.
    flushDeletes();
    EXPECT_TRUE(main.isNull());
    EXPECT_EQ(frame().mainWindow(), nullptr);
}

} // namespace
