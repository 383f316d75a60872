/*
 * Exercises the movement detail list, the stock ledger and the bill viewer reached from their
 * rows, over three goods and a few bills set up for each test. Queries go in through a find dialog
 * or directly through run(), and the tests then read the grid, step through goods, open bills or
 * print. Expected row numbers follow from the grid's shape: two header rows, then lines in date
 * order, then a total row, with the ledger putting an opening balance before its lines. Some tests
 * add many lines or large figures to check cancelling, responsiveness and column widths.
 */
#include "basedata/frmItemList.h"
#include "billframe/editor/frmMainBill1.h"
#include "modules/report/clsReport.h"
#include "modules/report/frmGoodsBillSumResult.h"
#include "modules/report/detail/frmGoodsDetailByItemFind.h"
#include "modules/report/detail/frmGoodsDetailByItemResult.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "modules/report/detail/StockLedger.h"
#include "platform/report/Report.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/grid/GridUnits.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "modules/report/CodeBox.h"
#include "tests/modules/report/ReportFixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTimer>
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using reporttest::Line;

// Goods 01, 010 and 02 (ids 901 to 903, also in the goods list of the pickers) and a few bills.
class DetailWindowsTest : public reporttest::ReportFixture {
protected:
    void SetUp() override
    {
        // The base comes first, since everything below writes through the database connection it
        // provides.
        ReportFixture::SetUp();
        const struct {
            int id;
            const char* code;
        } goods[] = {{901, "01"}, {902, "010"}, {903, "02"}};
        for (const auto& g : goods) {
            addItem(g.id, QLatin1String(g.code));
            // Works whether or not the id already has a row in tblItem: an existing row is updated
            // to the same code, name, class and parent.
            db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail) "
                                        "VALUES (?, ?, ?, 3, 0, 1) ON CONFLICT (fitemid) DO UPDATE SET fnumber = excluded.fnumber, "
                                        "fname = excluded.fname, fitemclassid = 3, fparentid = 0, fisdetail = 1"),
                         {g.id, QString::fromLatin1(g.code), QString(QStringLiteral("物料") + QLatin1String(g.code))});
        }
        // Item 901 starts with 2 pieces worth 20. The bills then receive 4 in January and issue 1
        // in February, so its balance goes 2, 6, 5. Item 902 moves only in January and 903 only in
        // March.
        db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount) VALUES (901, 2, 20)"));
        addBill(1, 1, QStringLiteral("2026-01-05"), {{901, 4, 2.5, 10}, {902, 3, 3, 9}});
        addBill(2, 3, QStringLiteral("2026-02-10"), {{901, 1, 2.5, 2.5}});
        addBill(3, 1, QStringLiteral("2026-03-01"), {{903, 5, 1, 5}});
    }

    // `count` receipts of goods 01 on 2026-04-01, a hundred lines a bill: enough that reading
    // them keeps a thread busy for a while.
    void addManyLines(int count)
    {
        // A table of the numbers 1 to count, made by the database itself, so that each insert
        // below is one statement however many rows it writes.
        const QString numbers = QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                               "SELECT i FROM n) AS n").arg(count);
        db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, fcancellation) "
                                    "SELECT 1000 + i, 'M' || i, '2026-04-01', 1, 0 FROM %1 WHERE i <= %2")
                         .arg(numbers).arg(count / 100));
        db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount) "
                                    "SELECT 1001 + (i - 1) / 100, (i - 1) % 100 + 1, (i - 1) % 100 + 1, 901, 1, 2, 2 FROM %1")
                         .arg(numbers));
    }
    // SetUp() puts no bill in April, so this range lists just the lines of addManyLines().
    static movementdetail::Query april()
    {
        return {.beginDate = QStringLiteral("2026-04-01"), .endDate = QStringLiteral("2026-04-30")};
    }
    // The 合计 row is included, and as it has no item code its entry ends in a blank: "合计 ".
    static QStringList listed(const ui::FlexGrid& grid, int codeColumn)
    {
        QStringList rows;
        for (int r = grid.fixedRows(); r < grid.rowCount(); ++r)
            rows << grid.text(r, 1) + QLatin1Char(' ') + grid.text(r, codeColumn);
        return rows;
    }
    // Runs 库存台账 through its command and dialog; the window is left open.
    frmGoodsDetailByItemResult* runLedger(const QString& begin, const QString& end, const QString& from = {})
    {
        // The handler fills in the dialog and returns the result that cmdXPOK_Click() set. An
        // empty `from` leaves the lower code open. The window outlives the temporary clsReport
        // below and is looked up among the visible top-level widgets; nullptr means that none came
        // up.
        prompts.onDialog(QStringLiteral("frmGoodsDetailByItemFind"), [&](QDialog& d) {
            auto& find = static_cast<frmGoodsDetailByItemFind&>(d);
            find.DTPicker1->setIsoText(begin);
            find.DTPicker2->setIsoText(end);
            find.txt[0]->setText(from);
            find.cmdXPOK_Click();
            return d.result();
        });
        clsReport().goodsDetailByItem(QString::fromLatin1(IclsReport::GoodsDetailByItemCode));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmGoodsDetailByItemResult") && w->isVisible())
                return static_cast<frmGoodsDetailByItemResult*>(w);
        return nullptr;
    }
    static QString steps(const frmGoodsDetailByItemResult& w)
    {
        QString s;
        // One digit for each button in this order, 1 when enabled: "0011" is the first item, where
        // First and Back are off, and "1100" the last.
        for (const char* key : {"First", "Back", "Next", "End"})
            s += w.Toolbar2->byKey(QLatin1String(key))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // The bill number the viewer shows when the row command runs on `row`, or "" when none opens.
    QString openedFrom(ReportResultWindow& w, int row, const std::function<void()>& command)
    {
        QString shown;
        // The number is copied while the viewer is open, and the viewer is then rejected so that
        // the command can return.
        prompts.onDialog(QStringLiteral("frmMainBill1"), [&](QDialog& d) {
            shown = static_cast<frmMainBill1&>(d).txtBillNo->text();
            return int(QDialog::Rejected);
        });
        w.vsf1->setCurrentRow(row);
        command();
        // When no viewer opened, its handler is still waiting and would answer a later viewer in
        // the same test, so it is dropped here.
        if (shown.isEmpty())
            prompts.clear();   // the handler nobody asked for
        return shown;
    }
};

// A drill-down shows the exact item over the caller's run, without query or print commands,
// and its rows open their bills.
TEST_F(DetailWindowsTest, ADrillDownListsTheExactItemAndItsRowsOpenTheirBills)
{
    frmGoodsBillSumResult sum;
    sum.dtp[0]->setIsoText(QStringLiteral("2026-01-01"));
    sum.dtp[1]->setIsoText(QStringLiteral("2026-12-31"));
    sum.cmdXPOK->click();
    sum.dtp[0]->setIsoText(QStringLiteral("2026-02-01"));   // the pickers move on; the run's dates stay
    for (int r = 2; r < sum.vsf1->rowCount(); ++r)
        if (sum.vsf1->text(r, 1) == QLatin1String("01"))
            sum.vsf1->setCurrentRow(r);
    QStringList rows;
    QString opened;
    // This handler runs inside the summary's command, and openedFrom() in turn answers a viewer
    // opened from the drill-down, so two dialogs are nested while it works.
    prompts.onDialog(QStringLiteral("frmGoodsInOutDetailResult"), [&](QDialog& d) {
        auto& detail = static_cast<frmGoodsInOutDetailResult&>(d);
        rows = listed(*detail.vsf1, 4);
        EXPECT_FALSE(detail.Toolbar1->byKey(QStringLiteral("Filter"))->isVisible());
        EXPECT_FALSE(detail.Toolbar1->byKey(QStringLiteral("Print"))->isVisible());
        EXPECT_FALSE(detail.menu(QStringLiteral("MenuPrint"))->isVisible());
        EXPECT_EQ(detail.texts().endDateText, QStringLiteral("2026-12-31"));
        EXPECT_EQ(detail.menu(QStringLiteral("MenuRelationReport"))->text(), QStringLiteral("关联单据查看"));
        // Row 3 is the second line below the two headers, the issue of 02-10, which is bill 2 and
        // has the number B0002.
        opened = openedFrom(detail, 3, [&] { detail.MenuRelationBillSeek_Click(); });
        return int(QDialog::Rejected);
    });
    sum.MenuRelationReport_Click();
    EXPECT_EQ(rows, (QStringList{"2026-01-05 01", "2026-02-10 01", "合计 "}));
    EXPECT_EQ(opened, QStringLiteral("B0002"));
}

TEST_F(DetailWindowsTest, RowsOpenTheirBillAndHeaderAndTotalRowsOpenNothing)
{
    frmGoodsInOutDetailResult detail(frmGoodsInOutDetailResult::Caller::Own);
    detail.MenuRelationBillSeek_Click();   // an empty grid
    movementdetail::Query query{.beginDate = QStringLiteral("2026-01-01"), .endDate = QStringLiteral("2026-12-31")};
    ASSERT_TRUE(detail.run(query));
    // Rows 2 and 3 are the two lines of bill 1, row 4 is bill 2, row 5 is bill 3, and the total
    // comes last in row 6.
    const int total = detail.vsf1->rowCount() - 1;
    EXPECT_EQ(openedFrom(detail, 2, [&] { detail.MenuRelationBillSeek_Click(); }), QStringLiteral("B0001"));
    // Emits the grid's signal directly to show that a double click takes the same way to the bill
    // as the menu command.
    EXPECT_EQ(openedFrom(detail, 4, [&] { detail.vsf1->doubleClicked(4, 1); }), QStringLiteral("B0002"));
    EXPECT_EQ(openedFrom(detail, total, [&] { detail.MenuRelationBillSeek_Click(); }), QString());
    // The call above left the total row current. That row belongs to no bill, and 0 stands for
    // none.
    EXPECT_EQ(detail.takeCurrentBill(), 0);

    frmGoodsDetailByItemResult* ledger = runLedger(QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
    ASSERT_NE(ledger, nullptr);
    // In the ledger the opening balance takes row 2, so the January receipt is in row 3 and the
    // February issue in row 4.
    EXPECT_EQ(openedFrom(*ledger, 2, [&] { ledger->MenuRelationReport_Click(); }), QString()) << "期初余额";
    EXPECT_EQ(openedFrom(*ledger, 4, [&] { ledger->MenuRelationReport_Click(); }), QStringLiteral("B0002"));
    EXPECT_EQ(openedFrom(*ledger, ledger->vsf1->rowCount() - 1, [&] { ledger->MenuRelationReport_Click(); }), QString());
    ledger->close();
}

TEST_F(DetailWindowsTest, LedgerStepsThroughItsItemsAndJumpsOnlyWithinThem)
{
    frmGoodsDetailByItemResult* w = runLedger(QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"));
    ASSERT_NE(w, nullptr);
    // Item 903 is listed although its only bill is in March: goods that do not move in the range
    // still have a ledger page. The order is that of the codes as text: 01, 010, 02.
    EXPECT_EQ(w->items(), (QList<qint64>{901, 902, 903}));
    EXPECT_TRUE(w->Label2->text().contains(QStringLiteral("货品代码：01，货品名称：物料01")));
    w->setWindowState(Qt::WindowNoState);
    w->resize(1100, 600);
    QApplication::processEvents();
    EXPECT_GE(w->Label2->contentsRect().width(), w->Label2->fontMetrics().horizontalAdvance(w->Label2->text()))
        << "the item's line is not wrapped";
    // The empty key checks the state on opening, without pressing anything. The walk then reaches
    // both ends and the middle, and comes to the first item once by Back and once by First.
    const struct {
        const char* key;
        int index;
        const char* steps;
    } cases[] = {{"", 0, "0011"}, {"Next", 1, "1111"}, {"End", 2, "1100"}, {"Back", 1, "1111"},
                 {"Back", 0, "0011"}, {"End", 2, "1100"}, {"First", 0, "0011"}};
    for (const auto& c : cases) {
        if (*c.key)
            w->Toolbar2->byKey(QLatin1String(c.key))->trigger();
        EXPECT_EQ(w->index(), c.index) << c.key;
        EXPECT_EQ(steps(*w), QLatin1String(c.steps)) << c.key;
        // Row 2 is the opening balance, which carries the item id as well, so the check holds for
        // goods without any movement.
        EXPECT_EQ(w->vsf1->text(2, stockledger::ItemId), QString::number(w->items().at(c.index))) << c.key;
    }
    prompts.onDialog(QStringLiteral("frmItemList"), [](QDialog& d) {
        auto& list = static_cast<basedata::frmItemList&>(d);
        // Chooses item 903 while the ledger stands at the first one, so the jump has to move the
        // index from 0 to 2.
        list.list()->setCurrentRow(list.rowOf(903));
        list.confirm();
        return d.result();
    });
    w->Toolbar2->byKey(QStringLiteral("Skip"))->trigger();
    EXPECT_EQ(w->index(), 2);
    EXPECT_TRUE(w->Label2->text().contains(QStringLiteral("代码：02，")));
    // Leaving the picker without a choice ends in the message about the range, and the ledger
    // stays on the item it was showing.
    prompts.onDialog(QStringLiteral("frmItemList"), [](QDialog& d) { return int(QDialog::Rejected); });
    w->Toolbar2->byKey(QStringLiteral("Skip"))->trigger();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("当前货品不在选定的范围内!"));
    EXPECT_EQ(w->index(), 2);
    w->close();
}

TEST_F(DetailWindowsTest, LedgerQueriesThatSelectNothingSayWhy)
{
    // Each case is empty for a different reason: the dates are reversed, code 03 lies beyond the
    // last one, 02, or no goods move in April while only moved goods are asked for.
    const struct {
        const char* begin;
        const char* end;
        const char* from;
        bool movedOnly;
        const char* message;
    } cases[] = {
        {"2026-02-01", "2026-01-01", "", false, "起始日期应小于或等于截止日期!"},
        {"2026-01-01", "2026-01-31", "03", false, "没有符合条件的数据!"},
        {"2026-04-01", "2026-04-30", "", true, "没有符合条件的数据!"},
    };
    for (const auto& c : cases) {
        frmGoodsDetailByItemResult w;
        frmGoodsDetailByItemFind& find = w.findDialog();
        find.DTPicker1->setIsoText(QLatin1String(c.begin));
        find.DTPicker2->setIsoText(QLatin1String(c.end));
        find.txt[0]->setText(QLatin1String(c.from));
        find.Check3->setChecked(c.movedOnly);
        find.cmdXPOK_Click();
        EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8(c.message)) << c.message;
        EXPECT_NE(find.result(), QDialog::Accepted);
        EXPECT_FALSE(w.hasDataRows());
    }
}

// First pages of 收发明细表 and 库存台账 from the default templates, with the dates of the run
// even after the dialog's pickers have moved on.
TEST_F(DetailWindowsTest, FirstPagesPrintWithTheDatesOfTheRun)
{
    frmGoodsInOutDetailResult detail(frmGoodsInOutDetailResult::Caller::Own);
    movementdetail::Query query{.beginDate = QStringLiteral("2026-01-01"), .endDate = QStringLiteral("2026-03-31")};
    ASSERT_TRUE(detail.run(query));
    frmGoodsDetailByItemResult* ledger = runLedger(QStringLiteral("2026-02-01"), QStringLiteral("2026-03-31"));
    ASSERT_NE(ledger, nullptr);
    ledger->findDialog().DTPicker1->setIsoText(QStringLiteral("2026-03-15"));
    // Stepping away and back makes the ledger read item 901 again after its picker has moved. The
    // balance must be 6, as of 02-01; taken from the picker's 03-15 it would be 5, because the
    // issue of 1 in February would already be counted.
    ledger->Toolbar2->byKey(QStringLiteral("Next"))->trigger();
    ledger->Toolbar2->byKey(QStringLiteral("First"))->trigger();
    EXPECT_EQ(ledger->vsf1->text(2, stockledger::BalanceQty), QStringLiteral("6")) << "2 to begin with, 4 received in January";
    const struct {
        ReportResultWindow* window;
        const char* name;
        QStringList texts;
    } cases[] = {
        {&detail, "report-63", {"收发明细表", "2026-03-31", "入库", "B0001", "合计", "管理员"}},
        {ledger, "report-74", {"库存台账", "2026-02-01", "货品代码：01", "期初余额", "本期合计", "B0002"}},
    };
    for (const auto& c : cases)
        expectFirstPage(*c.window, QLatin1String(c.name), c.texts);

    // The bill id, out of sight on screen, is the template's first field and is printed nowhere
    // either: the page begins each line with its date, and each field stays under its heading.
    const std::unique_ptr<rk::Report> report = ledger->createReport();
    // The page texts are there to read only once the pages have been generated.
    report->generate();
    const QStringList texts = report->pageTexts(1);
    EXPECT_FALSE(texts.contains(QStringLiteral("单据内码"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("日期"))) << texts.join(QLatin1Char('|')).toStdString();
    // The last row is the total, so the one before it is the last bill line, here the issue of
    // 02-10 in row 3.
    const int bill = ledger->vsf1->rowCount() - 2;
    const qsizetype at = texts.indexOf(ledger->vsf1->text(bill, stockledger::Date));
    ASSERT_GE(at, 0) << texts.join(QLatin1Char('|')).toStdString();
    // The text printed right after the date must begin like the bill's kind. If the hidden id were
    // printed between them, or the fields had shifted, another text would stand here.
    EXPECT_TRUE(texts.value(at + 1).startsWith(ledger->vsf1->text(bill, stockledger::Kind).left(2))) << texts.value(at + 1).toStdString();
    ledger->close();
}

// The lines are read on a thread of their own: the window's thread goes on with its timers
// (and its painting) all the while, and takes the lines once they are in.
TEST_F(DetailWindowsTest, TheWindowsThreadStaysFreeWhileTheLinesAreRead)
{
    constexpr int Lines = 300000;
    addManyLines(Lines);
    frmGoodsInOutDetailResult detail(frmGoodsInOutDetailResult::Caller::Own);
    detail.show();
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticking;
    ticking.setInterval(20);
    // restart() returns the milliseconds since the last tick and starts counting anew, so the
    // longest stretch without a tick is kept. The captured variables are declared before the timer
    // and so outlive it.
    QObject::connect(&ticking, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticking.start();
    // run() returns only when the lines are in the grid, so the ticks counted come from events
    // handled while it is still running.
    ASSERT_TRUE(detail.run(april()));
    // Counts the stretch after the last tick too. Had the thread been held throughout, no tick
    // would have come and this alone would make the gap as long as the whole run.
    longestGap = std::max(longestGap, sinceTick.elapsed());
    const qint64 took = clock.elapsed();
    ticking.stop();
    // A short run says little with ticks 20 ms apart. With a run of 2,000 ms, the longest gap has
    // to stay below 1,000.
    ASSERT_GT(took, 500) << "too few lines to tell";
    EXPECT_LT(longestGap, took / 2) << "the window's thread was held " << longestGap << " ms of " << took;
    ASSERT_EQ(detail.vsf1->rowCount(), 2 + Lines + 1);
    EXPECT_EQ(detail.vsf1->text(2, movementdetail::BillNo), QStringLiteral("M1"));
    const int total = detail.vsf1->rowCount() - 1;
    EXPECT_EQ(detail.vsf1->text(total, movementdetail::Date), QStringLiteral("合计"));
    // 300,000 lines of 1 piece at 2 give 300,000 pieces and an amount of 600,000; the total's
    // price is the amount divided by the quantity, 2.
    EXPECT_EQ(detail.vsf1->text(total, movementdetail::InQty), QStringLiteral("300000"));
    EXPECT_EQ(detail.vsf1->text(total, movementdetail::InAmount), QStringLiteral("600000"));
    EXPECT_EQ(detail.vsf1->text(total, movementdetail::InPrice), QStringLiteral("2"));
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.lastMessage().toStdString();
}

// 取消 in the window that shows after a moment stops the read: the grid keeps its header, the
// window says so, and the next run lists the lines.
TEST_F(DetailWindowsTest, CancelStopsTheReadAndTheNextRunListsTheLines)
{
    constexpr int Lines = 300000;
    addManyLines(Lines);
    frmGoodsInOutDetailResult detail(frmGoodsInOutDetailResult::Caller::Own);
    detail.show();
    bool cancelled = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = detail.findChild<QDialog*>(QStringLiteral("WaitDialog"));
        // The wait window does not appear at once, so the timer keeps looking until it is visible.
        // The flag is set before the click, so a later tick cannot press the button again.
        if (cancelled || !dialog || !dialog->isVisible())
            return;
        cancelled = true;
        dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    watch.start();
    const bool listed = detail.run(april());
    watch.stop();
    // If the read ended before the wait window appeared, nothing was cancelled and the checks
    // below would mean nothing, so the test stops here.
    ASSERT_TRUE(cancelled) << "no window offered 取消";
    EXPECT_FALSE(listed);
    EXPECT_EQ(detail.vsf1->rowCount(), 2);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("已按“取消”"))) << prompts.lastMessage().toStdString();

    // The timer is stopped by now, so this run is left to finish, and the full count shows that
    // the cancelled one left nothing behind.
    ASSERT_TRUE(detail.run(april()));
    EXPECT_EQ(detail.vsf1->rowCount(), 2 + Lines + 1);
}

// At the window's first widths a bill number and a total in the ten millions show whole.
TEST_F(DetailWindowsTest, BillNumbersAndLargeTotalsShowWholeAtTheFirstWidths)
{
    // 7,000,000 + 5,345,678.90 received and issued: 12,345,678.90 on 1,000 at 12,345.68.
    addBill(10, 1, QStringLiteral("2026-05-03"), {{901, 600, 11666.67, 7000000}, {902, 400, 13364.197, 5345678.9}});
    // The same lines as an issue, so the outgoing columns get equally large figures. The total's
    // price is 12,345,678.90 divided by 1,000, shown rounded as 12,345.68.
    addBill(11, 3, QStringLiteral("2026-05-04"), {{901, 600, 11666.67, 7000000}, {902, 400, 13364.197, 5345678.9}});
    db().execute(QStringLiteral("UPDATE icstockbill SET fbillno = 'LL2612050001' WHERE finterid = 10"));
    frmGoodsInOutDetailResult detail(frmGoodsInOutDetailResult::Caller::Own);
    detail.show();
    ASSERT_TRUE(detail.run({.beginDate = QStringLiteral("2026-05-01"), .endDate = QStringLiteral("2026-05-31")}));
    const ui::FlexGrid& grid = *detail.vsf1;
    const int total = grid.rowCount() - 1;
    ASSERT_EQ(grid.displayText(total, movementdetail::InAmount), QStringLiteral("12,345,678.9"));
    ASSERT_EQ(grid.displayText(total, movementdetail::OutPrice), QStringLiteral("12,345.68"));
    ASSERT_EQ(grid.displayText(2, movementdetail::BillNo), QStringLiteral("LL2612050001"));
    const QFontMetrics cells(grid.view()->font());
    // Pixels a column must have beyond the bare width of the text, as a cell does not draw right
    // up to its edges.
    constexpr int CellMargins = 6;
    for (int r = grid.fixedRows(); r < grid.rowCount(); ++r)
        for (int c = movementdetail::Date; c < movementdetail::ColumnCount; ++c)
            EXPECT_GE(grid.view()->columnWidth(c), cells.horizontalAdvance(grid.displayText(r, c)) + CellMargins)
                << "row " << r << " column " << c << ": " << grid.displayText(r, c).toStdString();
}

// On a large set the window opens at its first row, and every figure shows whole, the 合计
// row's too, far below the rows in view: 1,200 lines of 1,000 at 10,886,051.11 add up to
// 1,200,000 and 13,063,261,332.
TEST_F(DetailWindowsTest, LargeSetsOpenAtTheirFirstRowWithTheTotalsWhole)
{
    constexpr int Lines = 1200;
    {
        db::Transaction tx(db());
        QList<Line> lines;
        // Quantity times price gives the amount exactly: 1,000 times 10,886.05111 is
        // 10,886,051.11. All lines are alike, so the total is simply 1,200 times one of them.
        for (int i = 0; i < Lines; ++i)
            lines.push_back({901, 1000, 10886.05111, 10886051.11});
        addBill(20, 1, QStringLiteral("2026-06-02"), lines);
        tx.commit();
    }
    frmGoodsInOutDetailResult detail(frmGoodsInOutDetailResult::Caller::Own);
    detail.resize(1000, 600);
    detail.show();
    ASSERT_TRUE(detail.run({.beginDate = QStringLiteral("2026-06-01"), .endDate = QStringLiteral("2026-06-30")}));
    QApplication::processEvents();
    const ui::FlexGrid& grid = *detail.vsf1;
    ASSERT_EQ(grid.rowCount(), 2 + Lines + 1);
    const int total = grid.rowCount() - 1;
    EXPECT_EQ(grid.displayText(total, movementdetail::InAmount), QStringLiteral("13,063,261,332"));
    EXPECT_EQ(grid.displayText(total, movementdetail::InQty), QStringLiteral("1,200,000"));
    EXPECT_EQ(grid.displayText(2, movementdetail::InAmount), QStringLiteral("10,886,051.11"));
    const QFontMetrics cells(grid.view()->font());
    constexpr int CellMargins = 6;
    // The first row and the total are enough, as the lines between repeat the first one's figures.
    // The total is the widest and lies outside the view when the window opens.
    for (int r : {grid.fixedRows(), total})
        for (int c = movementdetail::Date; c < movementdetail::ColumnCount; ++c)
            EXPECT_GE(grid.view()->columnWidth(c), cells.horizontalAdvance(grid.displayText(r, c)) + CellMargins)
                << "row " << r << " column " << c << ": " << grid.displayText(r, c).toStdString();
    EXPECT_EQ(grid.currentRow(), grid.fixedRows());
    EXPECT_EQ(grid.topRow(), grid.fixedRows());
}

// The reports' edition of the bill viewer keeps every head label 50 twips before its field,
// however often it is resized.
TEST_F(DetailWindowsTest, ReportBillViewerKeepsLabelsBesideTheirFields)
{
    frmMainBill1 viewer(db(), 1);
    ASSERT_TRUE(viewer.isLoaded());
    viewer.setEdition(frmMainBill1::Edition::Report);
    viewer.show();
    // Converted with the same screen resolution as the grid units use; at 96 dpi 50 twips are a
    // little over 3 pixels.
    const int gap = ui::GridUnits::twipsToPixels(50, ui::GridUnits::screenDpi());
    QList<int> widths;
    // The width 1400 comes twice, with a narrower one in between, so the field widths at positions
    // 1 and 3 can be compared for drift.
    for (int width : {900, 1400, 1100, 1400}) {
        viewer.resize(width, 700);
        QApplication::processEvents();
        ASSERT_FALSE(viewer.td.isEmpty());
        for (QComboBox* field : viewer.td) {
            // A label is found by name: "lblA" followed by the field's object name without its
            // first two characters. Renaming either one breaks the pairing.
            const auto* label = viewer.findChild<QLabel*>(QStringLiteral("lblA") + field->objectName().mid(2));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(field->x(), label->x() + label->width() + gap) << width;
        }
        const auto* dateLabel = viewer.findChild<QLabel*>(QStringLiteral("Label3"));
        EXPECT_EQ(dateLabel->x() + dateLabel->width() + gap, viewer.thdate->x()) << width;
        const auto* numberLabel = viewer.findChild<QLabel*>(QStringLiteral("Label4"));
        EXPECT_EQ(numberLabel->x() + numberLabel->width() + gap, viewer.txtBillNo->x()) << width;
        widths << viewer.td.first()->width();
    }
    EXPECT_EQ(widths.at(1), widths.at(3)) << "no narrowing from one resize to the next";
    // Shows that the fields do grow with the window; fields of a fixed width would also pass the
    // comparison above.
    EXPECT_GT(widths.at(1), widths.at(0));
}

} // namespace
