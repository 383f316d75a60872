/*
 * Builds the main window's menu tables: the list of menus, and for each entry a MainCommand
 * holding its caption, right code, flags and the function that runs it. Small decorators such as
 * hidden or adminOnly take a command, set one field and hand it back, so they nest around entry()
 * in the tables. A run function made by module() creates nothing while the table is built; when
 * called with the frmMain it goes through callModule, which creates the component, uses it and
 * releases it. The flags are only recorded here. mainCommands joins the menus in the order
 * mainMenus lists them.
 */
#include "app/mainwindow/MainCommands.h"

#include "app/session/SessionSwitch.h"
#include "app/admin/AdminWindows.h"
#include "app/stockbooks/StockBookCommands.h"
#include "app/mainwindow/HelpKey.h"
#include "app/mainwindow/frmAbout.h"
#include "app/stockbooks/frmFIFO.h"
#include "app/stockbooks/frmHSDate.h"
#include "app/stockbooks/frmHSOutPrice.h"
#include "app/stockbooks/frmInit.h"
#include "app/mainwindow/frmMain.h"
#include "basedata/clsBaseItem.h"
#include "basedata/clsBaseSetup.h"
#include "basedata/clsOtherBase.h"
#include "basedata/frmBarcodeLabels.h"
#include "common/BillKinds.h"
#include "common/Session.h"
#include "common/owed/OwedKinds.h"
#include "common/interfaces/IclsCGIn.h"
#include "common/interfaces/IclsKinds.h"
#include "common/interfaces/IclsOwed.h"
#include "common/interfaces/IclsPD.h"
#include "common/interfaces/IclsReport.h"
#include "common/interfaces/IclsSCOut.h"
#include "common/interfaces/IclsSelfReport.h"
#include "common/interfaces/IclsTAVOSetup.h"
#include "common/interfaces/IclsTimeStock.h"
#include "platform/db/DbError.h"
#include "platform/ui/prompts/PromptService.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// These names tie the two tables together: an entry's `menu` must equal the `name` of a MainMenu
// row. Both sides use the constants, so a rename here reaches them together.
const QString kSystem = QStringLiteral("MenuSystem");
const QString kStock = QStringLiteral("MenuStockManage");
const QString kReport = QStringLiteral("MenuReport");
const QString kBasic = QStringLiteral("MenuBasic");
const QString kSetup = QStringLiteral("MenuSetup");
const QString kHigher = QStringLiteral("MenuHigher");
const QString kHelp = QStringLiteral("MenuHelp");

// The title comes from the session at the time of the call. Callers that give no icon show a
// warning; callModule asks for Critical when an exception ended the command.
void warn(const QString& text, ui::Icon icon = ui::Icon::Warning)
{
    ui::prompts().message(text, session().msgTitle, icon);
}

// Creates the module's class for this one command, calls one entry member and releases it.
// A missing library or a failing member ends the command with a message, never the program.
// A set replaced since the log-in, found by the module's first exchange, ends the command: the
// operator is told so and offered the log-in again.
template <typename Interface, typename Call>
void callModule(frmMain& main, Call call)
{
    // Creation, cast and call all sit inside the try, so a std::exception from any of them reaches
    // the handler below. By then the unwinding has destroyed the unique_ptr, so the component is
    // released before a message is shown.
    try {
        QString error;
        const QString classId = QString::fromLatin1(Interface::ClassId);
        std::unique_ptr<component::Component> object = main.createComponent(classId, &error);
        // A dynamic_cast of a null pointer gives null, so one test covers both failures: no object
        // at all, reported with `error`, and an object that lacks the interface, reported with its
        // class id.
        auto* module = dynamic_cast<Interface*>(object.get());
        if (!module) {
            warn(object ? QStringLiteral("部件 %1 不支持所需的接口").arg(classId) : error);
            return;
        }
        // The module is lent to the call by reference and dies when this function ends, so a call
        // must not keep its address.
        call(*module);
    } catch (const std::exception& e) {
        // The handler catches the base class and casts to pick out a DbError. Kind SessionLost
        // goes to sessionStands() without a message from here; any other exception shows its
        // what() text, read as UTF-8.
        const auto* refused = dynamic_cast<const db::DbError*>(&e);
        if (refused && refused->kind() == db::DbError::Kind::SessionLost)
            mdlMain::sessionStands();
        else
            warn(QString::fromUtf8(e.what()), ui::Icon::Critical);
    }
}

// Interface has to be named by the caller, while Call is deduced from the argument. The call is
// captured by value, so the finished command does not depend on the function that built its row.
template <typename Interface, typename Call>
std::function<void(frmMain&)> module(Call call)
{
    return [call](frmMain& main) { callModule<Interface>(main, call); };
}

// Rows differ only in the IclsReport member and its code, and the bool the member returns is
// dropped. The closure keeps the bare `code` pointer and reads it when the command runs, so pass a
// string that lives as long as the command, such as a static constant.
std::function<void(frmMain&)> report(bool (IclsReport::*member)(const QString&), const char* code)
{
    return module<IclsReport>([member, code](IclsReport& r) { (r.*member)(QString::fromLatin1(code)); });
}

// The [=] copies the three strings into the closure, so the temporaries that higherMenu passes may
// go once its row is built.
std::function<void(frmMain&)> selfBill(int kind, const QString& billName, const QString& view, const QString& letter)
{
    return module<IclsTAVOSetup>([=](IclsTAVOSetup& s) {
        s.selfBill(kind, billName, view, letter, QString::fromLatin1(IclsTAVOSetup::SelfBillCode));
    });
}

// A window of money owed, for customers (应收) or suppliers (应付).
std::function<void(frmMain&)> owedWindow(owed::Side side, IclsOwed::Window window)
{
    // The side is set before open(), because open() is given only the window and the code.
    return module<IclsOwed>([=](IclsOwed& m) {
        m.setSide(int(side));
        m.open(window, QString::fromLatin1(IclsOwed::OwedCode));
    });
}

void showItemList(int classId, bool clearUserRight)
{
    // UserRight is emptied before ShowItems, which works on this same object. basicMenu asks for
    // that with class ids 1 and 4; the other entries leave UserRight as the constructor set it.
    // The connection is read from the session at this point, not when the menu table was built.
    clsBaseItem list;
    if (clearUserRight)
        list.UserRight.clear();
    list.ShowItems(classId, QStringLiteral("fNumber"), QString(), session().connection, clsBaseItem::MaintainMode,
                   QString::fromLatin1(clsBaseItem::CallerCode), 0, QString());
}

// The class id and flag are copied into the command, so itemList(3) becomes a function that calls
// showItemList(3, false). It ignores the main window it is given.
std::function<void(frmMain&)> itemList(int classId, bool clearUserRight = false)
{
    return [=](frmMain&) { showItemList(classId, clearUserRight); };
}

void printBarcodeLabels(frmMain&)
{
    basedata::frmBarcodeLabels labels;
    ui::prompts().exec(labels);
}

// Serves two entries: the one named by extraClassAnchor() in the basic menu, and the hidden
// MenuJCZLSelf in the higher menu. A change here affects both.
void manageLookupLists(frmMain&)
{
    clsOtherBase lists;
    lists.ManageItems(session().connection, QString::fromLatin1(clsOtherBase::ManageCallerCode));
}

void customiseItemClasses(frmMain&)
{
    clsBaseSetup setup;
    // The connection must be in place before ShowSetup, whose only argument is the caller code.
    setup.ConnectionString = session().connection;
    setup.ShowSetup(QString::fromLatin1(clsBaseSetup::CallerCode));
}

// Makes a precheck that carries its own refusal text, so closing and reopening a period can share
// it with different words. gIsInit is read each time the command is tried, so a change of it
// counts without rebuilding the table. A value of 0 shows the refusal and returns false, which
// ends the command; any other value lets it go on.
std::function<bool()> initialisationFinished(const QString& refusal)
{
    return [refusal] {
        if (session().gIsInit != 0)
            return true;
        warn(refusal);
        return false;
    };
}

void logout(frmMain&)
{
    // The new-account-set button is offered only by the frame's own change of operator.
    mdlMain::changeOperator(false);
}

// The window is closed first. quit() then asks the event loop to end, so control still returns
// from here to the caller before the loop stops.
void exitProgram(frmMain& main)
{
    main.closeWindow();
    QCoreApplication::quit();
}

void openUserManual(frmMain& main)
{
    HelpKey::openManual(main.window(), QString());
}

// A window of the main program, modal over the main window.
template <typename Window>
void openWindow(frmMain& main)
{
    // A local object with a parent: it is destroyed at the end of this scope and drops out of
    // main's children then, so the parent does not delete it a second time.
    Window window(&main);
    ui::prompts().exec(window);
}

// The range first; the costing window opens only when it is accepted.
void costFirstInFirstOut(frmMain& main)
{
    frmHSDate range(&main);
    // Any result but Accepted, such as a cancelled dialog, returns before a costing window is
    // built.
    if (ui::prompts().exec(range) != QDialog::Accepted)
        return;
    // The dates are read from `range` after its dialog has closed, which works because the object
    // itself lives until this function returns.
    frmFIFO costing(range.beginDate(), range.endDate(), &main);
    ui::prompts().exec(costing);
}

void showAbout(frmMain& main)
{
    openWindow<frmAbout>(main);
}

// The base of the rows in these tables. It fills the five fields given and leaves the others at
// the defaults of MainCommand, so a bare entry is not hidden, has no role mark and no precheck,
// and shows no shortcut or access key. An empty `right`, written as `none` or {}, means no right
// check. `run` is taken by value and moved, which spares a second copy of the closure.
MainCommand entry(const QString& menu, const QString& name, const QString& caption, const QString& right,
                  std::function<void(frmMain&)> run)
{
    MainCommand c;
    c.menu = menu;
    c.name = name;
    c.caption = caption;
    c.right = right;
    c.run = std::move(run);
    return c;
}

// Like the decorators after it, this works on its own copy of the command and returns it. Each
// sets a different field, so their nesting order does not matter: adminOnly(hidden(x)) and
// hidden(adminOnly(x)) give the same command.
MainCommand hidden(MainCommand c)
{
    c.hidden = true;
    return c;
}

// Kept out of the menus unless the set keeps all its bill kinds (启用多仓库与全部单据): a month
// close and the reports that read the customers and warehouses.
MainCommand shownWithAllKinds(MainCommand c)
{
    c.withAllKinds = true;
    return c;
}

// For a module that starts with the bill module's start (BillModuleState), whose first read lets
// a refusal for a replaced set end the module.
MainCommand standingInFirstExchange(MainCommand c)
{
    c.standingInFirstExchange = true;
    return c;
}

MainCommand withShortcut(MainCommand c, const QKeySequence& keys)
{
    c.shortcut = keys;
    return c;
}

MainCommand adminOnly(MainCommand c)
{
    c.adminOnly = true;
    return c;
}

// May be combined with adminOnly, as for the backup; an operator must then satisfy both, since
// each flag is a check of its own.
MainCommand ownersOnServer(MainCommand c)
{
    c.ownersOnServer = true;
    return c;
}

// Used for the log-out and exit entries, which have to work even when the session has lost its
// claim.
MainCommand leavingSession(MainCommand c)
{
    c.leavesSession = true;
    return c;
}

// By the order MainCommand lays down, the precheck comes after the role checks and before the
// right check. An operator without the right is therefore told of a failed precheck first.
MainCommand afterPrecheck(MainCommand c, std::function<bool()> precheck)
{
    c.precheck = std::move(precheck);
    return c;
}

// Read nested rows from the inside out: the backup starts as a plain entry, gains Ctrl+B, becomes
// administrators' work, and is last marked for the owners' role on a server set. The restore row
// is the only one here with a right code; the others pass the empty `none`.
QList<MainCommand> systemMenu()
{
    const QString none;
    return {
        leavingSession(hidden(entry(kSystem, QStringLiteral("MenuLogout"), QStringLiteral("更换操作员"), none, logout))),
        entry(kSystem, QStringLiteral("MenuUpdatePassword"), QStringLiteral("修改密码"), none, adminwindows::changePassword),
        // Backup, compaction and carry-forward copy or rewrite the whole account set; a backup
        // reads what the clerks' role may not, the users' password verifiers.
        ownersOnServer(adminOnly(withShortcut(entry(kSystem, QStringLiteral("MenuStockBackup"), QStringLiteral("账套备份"), none,
                                                    adminwindows::backup),
                                              QKeySequence(Qt::CTRL | Qt::Key_B)))),
        hidden(withShortcut(entry(kSystem, QStringLiteral("MenuStockRestore"), QStringLiteral("账套恢复"), QStringLiteral("W11"),
                                  adminwindows::restore),
                            QKeySequence(Qt::CTRL | Qt::Key_R))),
        adminOnly(entry(kSystem, QStringLiteral("MenuDBZip"), QStringLiteral("账套整理压缩"), none, adminwindows::compact)),
        adminOnly(hidden(entry(kSystem, QStringLiteral("MenuExportData"), QStringLiteral("账套结转"), none,
                               adminwindows::carryForward))),
        leavingSession(withShortcut(entry(kSystem, QStringLiteral("MenuFileExit"), QStringLiteral("退出"), none, exitProgram),
                                    QKeySequence(Qt::CTRL | Qt::Key_Q))),
    };
}

// The entry and query of each kind a set issues with all its kinds kept, shown only then.
QList<MainCommand> allKindsMenu()
{
    // setKind must come before the member call, because newInfo and findInfo take only a code and
    // so cannot tell the module which kind is meant.
    const auto kindModule = [](int kind, bool (IclsKinds::*member)(const QString&), const char* code) {
        return module<IclsKinds>([=](IclsKinds& m) {
            m.setKind(kind);
            (m.*member)(QString::fromLatin1(code));
        });
    };
    QList<MainCommand> commands;
    // The entries follow the order of this list, not the order of the numbers. Kind 2 yields
    // MenuKind2 and MenuKind2Find. withStockLetters looks up those names, so a kind added here has
    // no access key until it gets rows there too.
    for (int kind : {2, 7, 4, 8, 9}) {
        const BillKind& k = billkinds::of(kind);
        // The right code is the kind's letter plus 01 for a new bill or 20 for the query, the same
        // endings as A01 and A20 in stockEntries.
        commands << shownWithAllKinds(entry(kStock, QStringLiteral("MenuKind%1").arg(kind), k.name, k.rightLetter + QStringLiteral("01"),
                                            kindModule(kind, &IclsKinds::newInfo, IclsKinds::NewInfoCode)))
                 << shownWithAllKinds(entry(kStock, QStringLiteral("MenuKind%1Find").arg(kind), k.name + QStringLiteral("查询"),
                                            k.rightLetter + QStringLiteral("20"),
                                            kindModule(kind, &IclsKinds::findInfo, IclsKinds::FindInfoCode)));
    }
    return commands;
}

// 收款单 and 付款单 with their queries, after the kinds a set issues with all its kinds kept.
QList<MainCommand> paymentsMenu()
{
    QList<MainCommand> commands;
    for (owed::Side side : {owed::Side::Receivable, owed::Side::Payable}) {
        // The number from paymentKind becomes part of the name, and withStockLetters knows the
        // names MenuPayment10 and MenuPayment11 with their Find forms. If those numbers change,
        // the table of letters must follow.
        const QString name = QStringLiteral("MenuPayment%1").arg(owed::paymentKind(side));
        commands << shownWithAllKinds(entry(kStock, name, owed::paymentName(side), owed::rightOf(side, owed::Work::Write),
                                            owedWindow(side, IclsOwed::Window::Payment)))
                 << shownWithAllKinds(entry(kStock, name + QStringLiteral("Find"), owed::paymentName(side) + QStringLiteral("查询"),
                                            owed::rightOf(side, owed::Work::Query),
                                            owedWindow(side, IclsOwed::Window::PaymentList)));
    }
    return commands;
}

// The statements, summaries and ageing of what customers owe and what is owed to suppliers.
QList<MainCommand> owedReportMenu()
{
    // `name` is plain ASCII and is read with fromLatin1; `caption` holds Chinese text and needs
    // fromUtf8, or it would turn into wrong characters.
    struct Report { owed::Side side; const char* name; const char* caption; IclsOwed::Window window; };
    static const Report reports[] = {
        {owed::Side::Receivable, "MenuCustomerStatement", "客户对账单", IclsOwed::Window::Statement},
        {owed::Side::Receivable, "MenuReceivableSum", "应收汇总表", IclsOwed::Window::Summary},
        {owed::Side::Receivable, "MenuReceivableAgeing", "应收账龄分析表", IclsOwed::Window::Ageing},
        {owed::Side::Payable, "MenuSupplierStatement", "供应商对账单", IclsOwed::Window::Statement},
        {owed::Side::Payable, "MenuPayableSum", "应付汇总表", IclsOwed::Window::Summary},
        {owed::Side::Payable, "MenuPayableAgeing", "应付账龄分析表", IclsOwed::Window::Ageing},
    };
    QList<MainCommand> commands;
    for (const Report& r : reports)
        commands << shownWithAllKinds(entry(kReport, QString::fromLatin1(r.name), QString::fromUtf8(r.caption), owed::reportRight(r.side),
                                            owedWindow(r.side, r.window)));
    // first() needs a list that is not empty, which the fixed table above ensures. reportMenu
    // appends this list after its own rows, so the line falls between the two groups.
    commands.first().lineAbove = true;   // set apart from 自定义报表
    return commands;
}

// Each entry of 仓存管理 has a letter of its own, so that the menu is worked by keys alone.
QList<MainCommand> withStockLetters(QList<MainCommand> commands)
{
    // The twenty letters all differ. A new row must take an unused one (I, J, L, M, V and Z are
    // left), because two entries sharing a letter in one menu make the key ambiguous.
    static const std::pair<const char*, char> letters[] = {
        {"MenuStockIn", 'R'},      {"MenuStockInFind", 'U'},  {"MenuSCOut", 'C'},        {"MenuSCOutFind", 'H'},
        {"MenuPK", 'P'},           {"MenuPKFind", 'D'},       {"MenuKind2", 'W'},        {"MenuKind2Find", 'G'},
        {"MenuKind7", 'Q'},        {"MenuKind7Find", 'T'},    {"MenuKind4", 'X'},        {"MenuKind4Find", 'S'},
        {"MenuKind8", 'O'},        {"MenuKind8Find", 'E'},    {"MenuKind9", 'B'},        {"MenuKind9Find", 'A'},
        {"MenuPayment10", 'K'},    {"MenuPayment10Find", 'N'}, {"MenuPayment11", 'F'},   {"MenuPayment11Find", 'Y'},
    };
    // Commands are matched by object name and changed in place. One that has no row in the table
    // keeps a null accessKey, and menuText then shows its caption alone; a row whose name matches
    // no command does nothing.
    for (MainCommand& c : commands)
        for (const auto& [name, letter] : letters)
            if (c.name == QLatin1String(name))
                c.accessKey = QLatin1Char(letter);
    return commands;
}

QList<MainCommand> stockEntries()
{
    // The inbound and stock-count classes are told the program folder first.
    const auto in = [](auto call) {
        // The folder is read from the session when the command runs, so the table may be built
        // before gAppPath has its final value.
        return module<IclsCGIn>([call](IclsCGIn& m) { m.setStrAppPath(session().gAppPath); call(m); });
    };
    const auto out = [](auto call) { return module<IclsSCOut>(call); };
    const auto count = [](auto call) {
        return module<IclsPD>([call](IclsPD& m) { m.setStrAppPath(session().gAppPath); call(m); });
    };
    // The standingInFirstExchange mark belongs only on rows whose module itself asks whether the
    // set still stands, since it spares the main window's own check before the command; the two
    // outbound rows go without it. The type is spelled out because a bare braced list cannot be an
    // operand of +.
    return QList<MainCommand>{
        standingInFirstExchange(entry(kStock, QStringLiteral("MenuStockIn"), QStringLiteral("入库单"), QStringLiteral("A01"),
                                      in([](IclsCGIn& m) { m.newInfo(QString::fromLatin1(IclsCGIn::NewInfoCode)); }))),
        standingInFirstExchange(entry(kStock, QStringLiteral("MenuStockInFind"), QStringLiteral("入库单查询"), QStringLiteral("A20"),
                                      in([](IclsCGIn& m) { m.findInfo(QString::fromLatin1(IclsCGIn::FindInfoCode)); }))),
        entry(kStock, QStringLiteral("MenuSCOut"), QStringLiteral("出库单"), QStringLiteral("B01"),
              out([](IclsSCOut& m) { m.newInfo(QString::fromLatin1(IclsSCOut::NewInfoCode)); })),
        entry(kStock, QStringLiteral("MenuSCOutFind"), QStringLiteral("出库单查询"), QStringLiteral("B20"),
              out([](IclsSCOut& m) { m.findInfo(QString::fromLatin1(IclsSCOut::FindInfoCode)); })),
        standingInFirstExchange(entry(kStock, QStringLiteral("MenuPK"), QStringLiteral("盘点单"), QStringLiteral("C01"),
                                      count([](IclsPD& m) { m.newInfo(QString::fromLatin1(IclsPD::NewInfoCode)); }))),
        standingInFirstExchange(entry(kStock, QStringLiteral("MenuPKFind"), QStringLiteral("盘点单查询"), QStringLiteral("C20"),
                                      count([](IclsPD& m) { m.findInfo(QString::fromLatin1(IclsPD::FindInfoCode)); }))),
    } + allKindsMenu() + paymentsMenu();
}

// Letters are given once the whole menu is joined, so the generated kind and payment rows are
// reached as well as the ones written out.
QList<MainCommand> stockMenu()
{
    return withStockLetters(stockEntries());
}

// Most rows need only a member and its code and go through report(). Rows that pass other
// arguments or use another interface spell out their own module() call. The right codes are shared
// between rows, so R01 alone opens several of these reports.
QList<MainCommand> reportMenu()
{
    const QString r01 = QStringLiteral("R01");
    const QString r04 = QStringLiteral("R04");
    return QList<MainCommand>{
        entry(kReport, QStringLiteral("MenuInOutBillSum"), QStringLiteral("收发单据汇总表"), r01,
              report(&IclsReport::goodsBillInOutSum, IclsReport::GoodsBillInOutSumCode)),
        entry(kReport, QStringLiteral("MenuGoodsNoticeFind"), QStringLiteral("存量比较表"), r01,
              report(&IclsReport::goodsNotice, IclsReport::GoodsNoticeCode)),
        entry(kReport, QStringLiteral("MenuGoodsInOutDetail"), QStringLiteral("收发明细表"), r01,
              report(&IclsReport::goodsInOutDetail, IclsReport::GoodsInOutDetailCode)),
        shownWithAllKinds(entry(kReport, QStringLiteral("MenuInOutDailyRerport"), QStringLiteral("收发存日报表"), r04,
                                report(&IclsReport::inOutDaily, IclsReport::InOutDailyCode))),
        shownWithAllKinds(entry(kReport, QStringLiteral("MenuInOutDateReport1"), QStringLiteral("收发存时间段报表"), r04,
                                report(&IclsReport::inOutDateReport, IclsReport::InOutDateReportCode))),
        entry(kReport, QStringLiteral("MenuInOutSumReport"), QStringLiteral("收发存汇总表"), r01,
              module<IclsReport>([](IclsReport& r) {
                  // The path is put together when the command runs: with gAppPath at C:/app the
                  // module is given C:/app/book.avi.
                  r.inOutSumDate(QDir(session().gAppPath).filePath(QStringLiteral("book.avi")),
                                 QString::fromLatin1(IclsReport::InOutSumDateCode));
              })),
        entry(kReport, QStringLiteral("MenuGoodsItemInOutTZ"), QStringLiteral("库存台账"), r01,
              report(&IclsReport::goodsDetailByItem, IclsReport::GoodsDetailByItemCode)),
        entry(kReport, QStringLiteral("MenuSupplyItemSum"), QStringLiteral("供应商采购汇总表"), r01,
              report(&IclsReport::report1, IclsReport::SummaryReportCode)),
        entry(kReport, QStringLiteral("MenuItemPurSum"), QStringLiteral("入库汇总表"), r01,
              report(&IclsReport::report3, IclsReport::SummaryReportCode)),
        entry(kReport, QStringLiteral("MenuSCItemSum"), QStringLiteral("出库汇总表"), r01,
              report(&IclsReport::report5, IclsReport::SummaryReportCode)),
        shownWithAllKinds(entry(kReport, QStringLiteral("MenuCustomerItemSum"), QStringLiteral("客户产品销售汇总表"), QStringLiteral("R17"),
                                report(&IclsReport::report7, IclsReport::SummaryReportCode))),
        shownWithAllKinds(entry(kReport, QStringLiteral("MenuProductSum"), QStringLiteral("产品销售汇总表"), QStringLiteral("R19"),
                                report(&IclsReport::report9, IclsReport::SummaryReportCode))),
        entry(kReport, QStringLiteral("MenuTimeStock"), QStringLiteral("即时库存"), QStringLiteral("R02"),
              module<IclsTimeStock>([](IclsTimeStock& m) { m.timeStock3(QString::fromLatin1(IclsTimeStock::TimeStock3Code)); })),
        entry(kReport, QStringLiteral("MenuSelfReport"), QStringLiteral("自定义报表"), QStringLiteral("R03"),
              module<IclsSelfReport>([](IclsSelfReport& m) {
                  // The reference saves repeated calls to session(); the module receives the
                  // connection, title and folder as they stand when the command runs.
                  const Session& s = session();
                  m.selfReport(s.connection, s.msgTitle, QString::fromLatin1(IclsSelfReport::SelfReportCode), s.gAppPath);
              })),
    } + owedReportMenu();
}

// `goodsWord` is the caption of the goods list, class id 3. The numbers given to itemList are item
// class ids, and these fixed rows use 1 to 5 and 9. The last row takes its name from
// extraClassAnchor(), so code that asks for the anchor gets the name of a row that exists; keep
// the two tied when moving it.
QList<MainCommand> basicMenu(const QString& goodsWord)
{
    const QString y20 = QStringLiteral("Y20");
    return {
        withShortcut(entry(kBasic, QStringLiteral("MenuItem"), goodsWord, y20, itemList(3)),
                     QKeySequence(Qt::CTRL | Qt::Key_W)),
        shownWithAllKinds(entry(kBasic, QStringLiteral("MenuBarcodeLabels"), QStringLiteral("打印条码标签"), y20, printBarcodeLabels)),
        // Customers and warehouses are reached through the set's classes after 部门 instead.
        hidden(entry(kBasic, QStringLiteral("MenuCustomer"), QStringLiteral("客户"), y20, itemList(1, true))),
        entry(kBasic, QStringLiteral("MenuSupply"), QStringLiteral("供应商"), y20, itemList(2)),
        hidden(entry(kBasic, QStringLiteral("MenuStockPlace"), QStringLiteral("仓库"), y20, itemList(4, true))),
        entry(kBasic, QStringLiteral("MenuEmper"), QStringLiteral("职员"), y20, itemList(9)),
        entry(kBasic, QStringLiteral("MenuDepartment"), QStringLiteral("部门"), y20, itemList(5)),
        entry(kBasic, extraClassAnchor(), QStringLiteral("其它资料"), y20, manageLookupLists),
    };
}

// `goodsWord` is put before 初始数据, so 商品 gives the caption 商品初始数据. Rows with {} for a right have no
// right check, only the role marks wrapped around them, so removing such a mark opens the command
// further. The two period commands share initialisationFinished but pass their own refusal.
QList<MainCommand> setupMenu(const QString& goodsWord)
{
    return {
        // The set's parameters, users, numbering and print layouts are set up by the owner of a
        // server set.
        ownersOnServer(entry(kSetup, QStringLiteral("MenuStockInfo"), QStringLiteral("账套参数设置"), QStringLiteral("W01"),
                             adminwindows::stockInfo)),
        entry(kSetup, QStringLiteral("MenuInitItem"), goodsWord + QStringLiteral("初始数据"), QStringLiteral("W03"), openWindow<frmInit>),
        shownWithAllKinds(entry(kSetup, QStringLiteral("MenuInitReceivable"), QStringLiteral("期初应收及信用额度"), QStringLiteral("W03"),
                                owedWindow(owed::Side::Receivable, IclsOwed::Window::Openings))),
        shownWithAllKinds(entry(kSetup, QStringLiteral("MenuInitPayable"), QStringLiteral("期初应付"), QStringLiteral("W03"),
                                owedWindow(owed::Side::Payable, IclsOwed::Window::Openings))),
        hidden(entry(kSetup, QStringLiteral("MenuInitItemSeek"), QStringLiteral("初始数据查询"), QStringLiteral("k20"),
                     [](frmMain&) {})),
        ownersOnServer(entry(kSetup, QStringLiteral("MenuUserPrivillenge"), QStringLiteral("用户及权限管理"), {}, adminwindows::users)),
        shownWithAllKinds(afterPrecheck(entry(kSetup, QStringLiteral("MenuCloseStock"), QStringLiteral("期末结账"), QStringLiteral("W04"),
                                              StockBookCommands::closeStock),
                                        initialisationFinished(QStringLiteral("系统尚未结束初始化！不能结账")))),
        shownWithAllKinds(afterPrecheck(entry(kSetup, QStringLiteral("MenuUnCloseStock"), QStringLiteral("期末反结账"), QStringLiteral("W05"),
                                              StockBookCommands::unCloseStock),
                                        initialisationFinished(QStringLiteral("系统尚未结束初始化！不能反结账")))),
        shownWithAllKinds(entry(kSetup, QStringLiteral("MenuUnCheckBill"), QStringLiteral("本月未审核的单据"), QStringLiteral("W06"),
                                StockBookCommands::showUncheckedBills)),
        ownersOnServer(entry(kSetup, QStringLiteral("MenuBillModule"), QStringLiteral("单据打印格式设计"), QStringLiteral("W02"),
                             adminwindows::billPrint)),
        ownersOnServer(entry(kSetup, QStringLiteral("MenuBillNoManage"), QStringLiteral("单据编号名称管理"), QStringLiteral("W01"),
                             adminwindows::billNumbering)),
        ownersOnServer(entry(kSetup, QStringLiteral("MenuLossBillNoSetup"), QStringLiteral("断号设置"), QStringLiteral("W01"),
                             adminwindows::lostNumbers)),
        // Stock adjustment and costing rewrite stock and prices of the whole account set.
        ownersOnServer(adminOnly(entry(kSetup, QStringLiteral("MenuAdjustTimeStock"), QStringLiteral("调整即时库存"), {},
                                       StockBookCommands::adjustTimeStock))),
        ownersOnServer(adminOnly(entry(kSetup, QStringLiteral("MenuJQPJCalCB"), QStringLiteral("加权平均法计算出库成本"), {},
                                       openWindow<frmHSOutPrice>))),
        ownersOnServer(adminOnly(entry(kSetup, QStringLiteral("MenuHSOut2"), QStringLiteral("先进先出法计算出库成本"), {},
                                       costFirstInFirstOut))),
    };
}

QList<MainCommand> higherMenu()
{
    // `kind` and `letter` are arguments for selfBill and follow a numbering of their own. The
    // digit in the name is not the kind: MenuSelf8 carries kind 5. Nor is the letter that of the
    // right codes: the outbound row has C here, while its rights in the stock menu begin with B.
    struct Layout { const char* name; const char* caption; int kind; const char* bill; const char* view; const char* letter; bool shown; };
    static const Layout layouts[] = {
        {"MenuSelf1", "初始数据自定义", 0, "初始数据", "vInitData", "w", false},
        {"MenuSelf2", "入库单自定义", 1, "采购入库单", "vGIn", "A", true},
        {"MenuSelf3", "完工入库单自定义", 2, "完工入库单", "vGWGIn", "B", false},
        {"MenuSelf4", "出库单自定义", 3, "生产领料单", "vGSCOut", "C", true},
        {"MenuSelf5", "销售出库自定义", 4, "销售出库单", "vGProductOut", "D", false},
        {"MenuSelf8", "盘点单自定义", 5, "盘亏单", "vPD", "E", true},
        {"MenuSelf9", "盘盈单自定义", 6, "盘盈单", "vGMore", "F", false},
        {"MenuSelf6", "其它入库单自定义", 7, "其它入库单", "vGOtherIn", "G", false},
        {"MenuSelf7", "其它出库单自定义", 8, "其它出库单", "vGOtherOut", "H", false},
        {"MenuSelf10", "仓库调拨单自定义", 9, "仓库调拨单", "vGMove", "I", false},
    };
    QList<MainCommand> commands;
    for (const Layout& l : layouts) {
        // The second row, for example, becomes MenuSelf2, whose run calls selfBill on the module
        // with 1, 采购入库单, vGIn and A.
        MainCommand c = entry(kHigher, QString::fromLatin1(l.name), QString::fromUtf8(l.caption), {},
                              selfBill(l.kind, QString::fromUtf8(l.bill), QString::fromLatin1(l.view), QString::fromLatin1(l.letter)));
        // The table says what is shown and the command what is hidden, hence the negation. Kinds
        // 1, 3 and 5 are shown; the other seven rows are built but kept out of sight.
        c.hidden = !l.shown;
        commands << c;
    }
    // Add further entries before the loop below: it sets adminOnly on the commands already in the
    // list, so one appended after it would miss the mark.
    commands << entry(kHigher, QStringLiteral("MenuResultSelf"), QStringLiteral("单据结果窗体自定义"), {},
                      module<IclsTAVOSetup>([](IclsTAVOSetup& s) { s.selfResult(QString::fromLatin1(IclsTAVOSetup::SelfResultCode)); }))
             << entry(kHigher, QStringLiteral("MenuBasicSelfSetup"), QStringLiteral("基础资料结果窗体自定义"), {},
                      module<IclsTAVOSetup>([](IclsTAVOSetup& s) { s.selfResult1(QString::fromLatin1(IclsTAVOSetup::SelfResultCode)); }))
             << entry(kHigher, QStringLiteral("MenuHSXMSelf"), QStringLiteral("基础资料自定义"), {}, customiseItemClasses)
             << hidden(entry(kHigher, QStringLiteral("MenuJCZLSelf"), QStringLiteral("基础资料管理"), {}, manageLookupLists))
             << entry(kHigher, QStringLiteral("MenuBasicItemSelf"), QStringLiteral("基础数据导入导出"), {},
                      module<IclsTAVOSetup>([](IclsTAVOSetup& s) { s.imExportData(QString::fromLatin1(IclsTAVOSetup::ImExportDataCode)); }));
    // The whole menu is shown to administrators only; its commands hold to that as well.
    for (MainCommand& c : commands)
        c.adminOnly = true;
    return commands;
}

// Neither entry has a right code or a role mark, so the manual and the about window are open to
// any operator.
QList<MainCommand> helpMenu()
{
    return {
        entry(kHelp, QStringLiteral("MenuUserHelp"), QStringLiteral("用户使用手册"), {}, openUserManual),
        entry(kHelp, QStringLiteral("MenuHelpAbout"), QStringLiteral("关于"), {}, showAbout),
    };
}

} // namespace

// The letter after each & opens that menu with Alt. S, W, R, B, T, D and H are all different, and
// a new menu needs another letter. The names must stay equal to the `menu` field of the entries.
QList<MainMenu> mainMenus()
{
    return {
        {kSystem, QStringLiteral("系统(&S)")},
        {kStock, QStringLiteral("仓存管理(&W)")},
        {kReport, QStringLiteral("报表(&R)")},
        {kBasic, QStringLiteral("基础资料(&B)")},
        {kSetup, QStringLiteral("系统设置(&T)")},
        {kHigher, QStringLiteral("自定义及数据导入导出(&D)")},
        {kHelp, QStringLiteral("帮助(&H)")},
    };
}

// Builds the table afresh on each call and returns it by value. `goodsWord` is fixed into the
// captions then, so a change of the word needs a new call. Classes from extraClassCommand are not
// in this list.
QList<MainCommand> mainCommands(const QString& goodsWord)
{
    return systemMenu() + stockMenu() + reportMenu() + basicMenu(goodsWord) + setupMenu(goodsWord) + higherMenu()
        + helpMenu();
}

// The index goes into the object name and the id into the command: a class with id 12 at index 0
// becomes MenuItem1_0 and opens the list of class 12. Give each class its own index, or two
// entries share one name.
MainCommand extraClassCommand(const ItemClassEntry& itemClass, int index)
{
    return entry(kBasic, QStringLiteral("MenuItem1_%1").arg(index), itemClass.name, QStringLiteral("Y20"),
                 itemList(itemClass.id));
}

// The single source of this name, so the row in basicMenu and whoever looks for it by name cannot
// differ.
QString extraClassAnchor()
{
    return QStringLiteral("MenuOtherJCZL");
}

// Qt underlines the character after & and lets it pick the entry, so 入库单 with the letter R becomes
// 入库单(&R). With a null accessKey the caption is returned unchanged, and an & inside the caption
// itself would then act as the marker.
QString menuText(const MainCommand& command)
{
    if (command.accessKey.isNull())
        return command.caption;
    return command.caption + QStringLiteral("(&") + command.accessKey + QLatin1Char(')');
}
