#include "app/stockbooks/frmFIFO.h"
#include "app/stockbooks/frmHSDate.h"
#include "app/stockbooks/frmHSOutPrice.h"
#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/LastCostDate.h"
#include "common/Session.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/widgets/ProgressBar.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/ui/grid/TipLabel.h"
#include "tests/support/InjectedFault.h"
#include "tests/support/LoggedInFixture.h"
#include "tests/support/PressAltKey.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

class CostingWindowsTest : public testing_support::LoggedInFixture {
protected:
    // Both costing runs are the owner's work.
    bool ownersWork() const override { return true; }
    QDate firstBill() { return QDate::fromString(db().scalar(QStringLiteral("SELECT min(fdate) FROM icstockbill")).toString().left(10), Qt::ISODate); }
    QDate lastBill() { return QDate::fromString(db().scalar(QStringLiteral("SELECT max(fdate) FROM icstockbill")).toString().left(10), Qt::ISODate); }
    // What a press of `button` exports, read back from the file.
    std::optional<sheet::SheetTable> exported(QPushButton* button, const QString& fileName)
    {
        const QString path = QDir(folder()).filePath(fileName);
        prompts.answerFile(path);
        button->click();
        sheet::XlsxReader reader;
        if (!reader.open(path))
            return std::nullopt;
        return reader.sheet(reader.sheetNames().value(0));
    }
    // A bill of one line dated today; a red one where an inbound or outbound line goes back.
    void addBill(qint64 id, int kind, qint64 item, double qty, double amount)
    {
        db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, fyear, fperiod, ftrantype, fstatus, "
                                    "fcancellation, frob, fOperator) VALUES (?, ?, ?, 2024, 1, ?, 1, 0, ?, 1)"),
                     {id, QStringLiteral("T%1").arg(id), QDate::currentDate().toString(Qt::ISODate), kind, kind != 5 && qty < 0});
        db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount, funitid) "
                                    "VALUES (?, 1, 1, ?, ?, ?, ?, 3)"),
                     {id, item, qty, amount / qty, amount});
    }
};

// With no period in the session the first run proposes today; the next starts where the last
// one ended.
TEST_F(CostingWindowsTest, WeightedAverageDialogStartsFromTheLastRun)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    {
        frmHSOutPrice first;
        EXPECT_EQ(first.fps1->text(1, 1), QStringLiteral("您没有做过出库核算！"));
        EXPECT_EQ(first.fps1->text(2, 2), QString());
        EXPECT_EQ(first.fps1->text(3, 2), today);
        prompts.answer(ui::Answer::Yes);
        EXPECT_TRUE(first.cmdXPOK_Click());
        EXPECT_EQ(prompts.lastMessage(), QStringLiteral("核算成功！"));
        EXPECT_EQ(first.fps1->text(1, 1), QStringLiteral("最近一次核算日期：")) << "the run is shown at once";
        EXPECT_EQ(first.fps1->text(1, 2), today);
    }
    EXPECT_EQ(LastCostDate::read(db()), QDate::currentDate());
    frmHSOutPrice second;
    EXPECT_EQ(second.fps1->text(1, 2), today);
    EXPECT_EQ(second.fps1->text(2, 2), today);

    second.fps1->setText(3, 2, QStringLiteral("2024-02-30"));
    prompts.answer(ui::Answer::Yes);
    EXPECT_FALSE(second.cmdXPOK_Click());
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("不是有效的日期")));
}

// An item issued with nothing received, and one whose receipt is valued below nothing, are
// named, with what the operator can do about them.
TEST_F(CostingWindowsTest, WeightedAverageNamesTheItemsItLeavesAsTheyWere)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    addBill(900001, 3, 999999, 2, 6);
    addBill(900002, 1, 999998, 2, -10);
    addBill(900003, 3, 999998, 1, 4);
    frmHSOutPrice dialog;
    dialog.fps1->setText(3, 2, today);   // the bills are dated today, after the set's period
    prompts.answer(ui::Answer::Yes);
    EXPECT_TRUE(dialog.cmdXPOK_Click());
    const QString told = prompts.lastMessage();
    EXPECT_TRUE(told.contains(QStringLiteral("另有2个%1无法按加权平均计算单价，其出库单价保持原样").arg(session().gItemAllName)))
        << told.toStdString();
    EXPECT_EQ(dialog.SSTab1->currentIndex(), 1) << "the list is shown";
    ASSERT_EQ(dialog.fpsUnpriced->rowCount(), 3);
    EXPECT_EQ(dialog.fpsUnpriced->text(1, 1), QStringLiteral("999998"));
    EXPECT_EQ(dialog.fpsUnpriced->text(1, 3), QStringLiteral("平均单价为 -5.00，小于零，请先修正单据T900002（%1）的金额").arg(today));
    EXPECT_EQ(dialog.fpsUnpriced->text(2, 1), QStringLiteral("999999"));
    EXPECT_EQ(dialog.fpsUnpriced->text(2, 3), QStringLiteral("期初数量加入库数量为 0，没有可供平均的库存"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT famount FROM icstockbillentry WHERE finterid = 900001")).toDouble(), 6);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT famount FROM icstockbillentry WHERE finterid = 900003")).toDouble(), 4);

    const std::optional<sheet::SheetTable> sheet = exported(dialog.cmdExport, QStringLiteral("unpriced.xlsx"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->cell(2, 2), dialog.fpsUnpriced->text(2, 3));
}

// A range that starts after it ends is refused before anything is written, and a range with
// nothing issued is not called a success.
TEST_F(CostingWindowsTest, WeightedAverageRefusesWhatItCannotCost)
{
    frmHSOutPrice dialog;
    const QDate last = LastCostDate::read(db());
    dialog.fps1->setText(2, 2, QStringLiteral("2026-12-31"));
    dialog.fps1->setText(3, 2, QStringLiteral("2026-12-14"));
    prompts.answer(ui::Answer::Yes);
    EXPECT_FALSE(dialog.cmdXPOK_Click());
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("核算起始日期不能大于截止日期!"));
    EXPECT_EQ(LastCostDate::read(db()), last);

    dialog.fps1->setText(2, 2, QStringLiteral("1990-01-01"));
    dialog.fps1->setText(3, 2, QStringLiteral("1990-01-31"));
    prompts.answer(ui::Answer::Yes);
    EXPECT_TRUE(dialog.cmdXPOK_Click());
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("1990-01-01至1990-01-31没有出库单据，没有单价需要核算。"));
}

TEST_F(CostingWindowsTest, TheDateDialogRefusesAStartAfterTheEnd)
{
    frmHSDate dates;
    EXPECT_EQ(dates.beginDate(), firstBill()) << "no costing yet: from the first bill";
    dates.dtp1->setDate(QDate(2024, 3, 2));
    dates.dtp2->setDate(QDate(2024, 3, 1));
    dates.cmdOK_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("核算起始日期不能大于截止日期!"));
    EXPECT_EQ(dates.result(), QDialog::Rejected);
    dates.dtp2->setDate(QDate(2024, 3, 2));
    dates.cmdOK_Click();
    EXPECT_EQ(dates.result(), QDialog::Accepted);
}

// A clerk types the start, presses Enter, types the end and presses Enter again: the first
// Enter goes on to the end, the second, in the dialog's last box, runs 确定 with both dates.
// An end that does not exist, or lies before the start, keeps the dialog open.
TEST_F(CostingWindowsTest, TheDateDialogIsFilledAndConfirmedByEnter)
{
    const struct {
        QString end;
        QStringList told;
        bool accepted;
    } cases[] = {
        {QStringLiteral("20240406"), {}, true},
        {QStringLiteral("20240230"), {QStringLiteral("日期“2024-02-30”不存在，请重新输入。")}, false},
        {QStringLiteral("20240304"), {QStringLiteral("核算起始日期不能大于截止日期!")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end.toStdString());
        prompts.clear();
        frmHSDate dates;
        dates.show();
        dates.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dates));
        ASSERT_EQ(QApplication::focusWidget(), dates.dtp1);
        typeText(dates.dtp1, QStringLiteral("20240305"));
        QTest::keyClick(dates.dtp1, Qt::Key_Return);
        EXPECT_EQ(dates.beginDate(), QDate(2024, 3, 5));
        ASSERT_EQ(QApplication::focusWidget(), dates.dtp2) << "Enter in the start goes on to the end";
        EXPECT_TRUE(dates.isVisible());
        typeText(dates.dtp2, c.end);
        QTest::keyClick(dates.dtp2, Qt::Key_Return);
        EXPECT_EQ(prompts.messages(), c.told);
        EXPECT_EQ(dates.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dates.isVisible(), !c.accepted);
        if (c.accepted)
            EXPECT_EQ(dates.endDate(), QDate(2024, 4, 6));
    }
}

// While the set keeps all its kinds, a FIFO range may not start in a closed month: with the set
// started in January and now in March, the last day of February is refused, naming it, and the
// first of March is taken. Kept out, the option leaves the range as it was.
TEST_F(CostingWindowsTest, TheDateDialogRefusesAStartInAClosedMonthWhileAllKindsAreKept)
{
    for (const auto& [row, value] : {std::pair{1, 2024}, {2, 1}, {4, 2024}, {5, 3}})
        db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = ?"), {QString::number(value), row});
    const struct {
        qint64 defaultStock;
        QDate begin;
        bool accepted;
    } cases[] = {
        {1, QDate(2024, 2, 29), false},
        {1, QDate(2024, 3, 1), true},
        {0, QDate(2024, 2, 29), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.begin.toString(Qt::ISODate).toStdString());
        Session s = session();
        s.gDefaultStockId = c.defaultStock;
        publishSession(s);
        prompts.clear();
        frmHSDate dates;
        dates.dtp1->setDate(c.begin);
        dates.dtp2->setDate(QDate(2024, 3, 31));
        dates.cmdOK_Click();
        EXPECT_EQ(dates.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected);
        if (c.accepted)
            EXPECT_TRUE(prompts.messages().isEmpty());
        else
            EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("2024年第2期已经结账，不能重新核算该期间的出库成本！\n"
                                                                    "请把核算的起始日期改在以后的期间，或先反结账。")});
    }
}

// The dialog opens with the year of its start selected, and a clerk types year, month and day
// one after the other. The date is judged when the typing ends: one that does not exist is
// refused, the start keeps its date and the dialog stays open.
TEST_F(CostingWindowsTest, TheDateDialogJudgesADateTypedSectionBySectionWhenTheTypingEnds)
{
    struct Case {
        QString typed;
        Qt::Key end;
        QString refused;   // empty: taken
    };
    const QList<Case> cases = {
        {QStringLiteral("20240230"), Qt::Key_Return, QStringLiteral("2024-02-30")},
        {QStringLiteral("20240230"), Qt::Key_Tab, QStringLiteral("2024-02-30")},
        {QStringLiteral("20230229"), Qt::Key_Return, QStringLiteral("2023-02-29")},
        {QStringLiteral("20240229"), Qt::Key_Tab, QString()},
    };
    for (const Case& c : cases) {
        prompts.clear();
        frmHSDate dates;
        dates.show();
        dates.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dates));
        const QDate before = dates.beginDate();
        ASSERT_EQ(QApplication::focusWidget(), dates.dtp1);
        ASSERT_EQ(dates.dtp1->currentSection(), QDateTimeEdit::YearSection);
        QTest::keyClicks(dates.dtp1, c.typed.left(4));
        QTest::keyClicks(dates.dtp1, c.typed.mid(4, 2));
        QTest::keyClicks(dates.dtp1, c.typed.mid(6));
        QTest::keyClick(dates.dtp1, c.end);
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(prompts.messages().isEmpty()) << c.typed.toStdString();
            EXPECT_EQ(dates.beginDate(), QDate::fromString(c.typed, QStringLiteral("yyyyMMdd")));
            continue;
        }
        EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("日期“%1”不存在，请重新输入。").arg(c.refused)});
        EXPECT_EQ(dates.beginDate(), before) << c.typed.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), dates.dtp1) << c.typed.toStdString();
        EXPECT_TRUE(dates.isVisible()) << "the dialog does not go on with the refused date";
    }
}

// A start typed and the dialog's Alt key pressed at once, the focus still in the start: the
// costing dialogs judge the start shown, not the one the box had before the typing.
TEST_F(CostingWindowsTest, TheCostingDialogsRunOnTheStartTypedBeforeTheirAltKey)
{
    struct Case {
        const char* dialog;
        QString typed;
        QStringList told;
        bool taken;   // the run went on with the date typed
    };
    const QString afterTheEnd = QStringLiteral("核算起始日期不能大于截止日期!");
    const Case cases[] = {
        {"frmHSDate", QStringLiteral("2027-06-30"), {afterTheEnd}, false},
        {"frmHSDate", QStringLiteral("2024-02-30"), {QStringLiteral("日期“2024-02-30”不存在，请重新输入。")}, false},
        {"frmHSDate", QStringLiteral("2026-01-01"), {}, true},
        {"frmHSOutPrice", QStringLiteral("2027-06-30"), {QStringLiteral("确定要核算吗？"), afterTheEnd}, false},
        {"frmHSOutPrice", QStringLiteral("1990-01-01"), {QStringLiteral("确定要核算吗？"),
                                                          QStringLiteral("1990-01-01至1990-01-31没有出库单据，没有单价需要核算。")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.typed.toStdString());
        prompts.clear();
        std::unique_ptr<QDialog> dialog;
        std::function<bool()> ran;
        if (QLatin1String(c.dialog) == QLatin1String("frmHSDate")) {
            auto* dates = new frmHSDate;
            dialog.reset(dates);
            dates->dtp1->setDate(QDate(2025, 12, 1));
            dates->dtp2->setDate(QDate(2026, 12, 14));
            dates->dtp1->setFocus(Qt::TabFocusReason);
            ran = [dates, typed = c.typed] { return dates->beginDate().toString(Qt::ISODate) == typed; };
        } else {
            auto* costing = new frmHSOutPrice;
            dialog.reset(costing);
            costing->fps1->setText(3, 2, c.typed.startsWith(QLatin1String("1990")) ? QStringLiteral("1990-01-31")
                                                                                   : QStringLiteral("2026-12-14"));
            costing->fps1->setFocus(Qt::TabFocusReason);
            costing->fps1->setActiveCell(2, 2);
            prompts.answer(ui::Answer::Yes);
        }
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        const Qt::Key altKey = QLatin1String(c.dialog) == QLatin1String("frmHSDate") ? Qt::Key_O : Qt::Key_H;
        typeText(QApplication::focusWidget(), c.typed);
        pressAltKey(altKey);
        EXPECT_EQ(prompts.messages(), c.told);
        if (QLatin1String(c.dialog) == QLatin1String("frmHSDate"))
            EXPECT_EQ(dialog->result() == QDialog::Accepted, c.taken);
        if (c.taken && ran)   // the weighted average names the range it ran on
            EXPECT_TRUE(ran()) << "the run took the date typed";
    }
}

// A start that does not exist, typed into the costing dialog, is refused where it is typed, on
// Enter as on 核算's Alt key, before the dialog asks whether to cost: with no run before it and
// after one. The start keeps what it showed.
TEST_F(CostingWindowsTest, TheWeightedAverageDialogRefusesADayThatDoesNotExistAsItIsTyped)
{
    const QDate lastRun(2026, 11, 30);
    for (const bool ranBefore : {false, true}) {
        for (const bool byEnter : {true, false}) {
            SCOPED_TRACE(std::string(ranBefore ? "after a run" : "no run before") + (byEnter ? ", Enter" : ", Alt+H"));
            if (ranBefore)
                LastCostDate::write(db(), lastRun);
            prompts.clear();
            frmHSOutPrice dialog;
            dialog.show();
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            const QString before = dialog.fps1->text(2, 2);
            EXPECT_EQ(before, ranBefore ? lastRun.toString(Qt::ISODate) : QString());
            ASSERT_EQ(std::pair(dialog.fps1->activeRow(), dialog.fps1->activeCol()), std::pair(2, 2));
            typeText(QApplication::focusWidget(), QStringLiteral("2024-02-30"));
            if (byEnter)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                pressAltKey(Qt::Key_H);
            EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("日期“2024-02-30”不存在，请重新输入。")});
            EXPECT_EQ(std::pair(dialog.fps1->activeRow(), dialog.fps1->activeCol()), std::pair(2, 2)) << "it stays";
            dialog.fps1->view()->cancelEdit();
            EXPECT_EQ(dialog.fps1->text(2, 2), before);
        }
    }
}

TEST_F(CostingWindowsTest, WithoutBillsTheDateDialogProposesThePeriodWhole)
{
    db().execute(QStringLiteral("DELETE FROM icstockbillentry"));
    db().execute(QStringLiteral("DELETE FROM icstockbill"));
    Session s = session();
    s.gCurrentYear = 2024;
    s.gCurrentPeriod = 3;
    publishSession(s);
    frmHSDate dates;
    EXPECT_EQ(dates.beginDate(), QDate(2024, 3, 1));
    EXPECT_EQ(dates.endDate(), QDate(2024, 3, 31));
}

// Both costing dialogs propose the period whole, to its last day. A range that ends before
// bills of the period says how many it leaves out and asks; 否 (the default) runs nothing. A
// cancelled bill, and one of the next period, are not counted.
TEST_F(CostingWindowsTest, ARangeEndingBeforeBillsOfThePeriodSaysWhatItLeavesOut)
{
    db().execute(QStringLiteral("DELETE FROM icstockbillentry"));
    db().execute(QStringLiteral("DELETE FROM icstockbill"));
    // The set's own period, logged in to: bills on its 3rd, 19th, 20th, a cancelled one on its
    // 25th, and one on the 2nd of the next month.
    const auto row = [this](int id) {
        return db().scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {id}).toString().toInt();
    };
    Session s = session();
    s.gCurrentYear = row(4);
    s.gCurrentPeriod = row(5);
    publishSession(s);
    const QDate first(s.gCurrentYear, s.gCurrentPeriod, 1);
    ASSERT_TRUE(first.isValid());
    const QDate last = first.addMonths(1).addDays(-1);
    const struct { int id; QDate date; int cancelled; } bills[] = {
        {1, first.addDays(2), 0}, {2, first.addDays(19), 0}, {3, first.addDays(18), 0}, {4, first.addDays(24), 1},
        {5, first.addMonths(1).addDays(1), 0}};
    for (const auto& b : bills)
        db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, fyear, fperiod, ftrantype, fstatus, "
                                    "fcancellation, frob, fOperator) VALUES (?, ?, ?, ?, ?, 1, 1, ?, 0, 1)"),
                     {b.id, QStringLiteral("T%1").arg(b.id), b.date.toString(Qt::ISODate), b.date.year(), b.date.month(),
                      b.cancelled});
    const QDate end = first.addDays(17);
    const QString question = QStringLiteral("本期还有 2 张单据的日期在截止日期 %1 之后（最晚 %2），这次核算不包括它们。\n"
                                            "一般核算到本期最后一天（%3）。是否仍按截止日期 %1 核算？")
                                 .arg(end.toString(Qt::ISODate), first.addDays(19).toString(Qt::ISODate), last.toString(Qt::ISODate));

    frmHSDate dates;
    EXPECT_EQ(dates.endDate(), last);
    dates.cmdOK_Click();
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dates.result(), QDialog::Accepted) << "the whole period leaves nothing out";

    frmHSDate shorter;
    shorter.dtp2->setDate(end);
    prompts.clear();
    prompts.answer(ui::Answer::No);
    shorter.cmdOK_Click();
    EXPECT_EQ(prompts.messages(), QStringList{question});
    EXPECT_NE(shorter.result(), QDialog::Accepted);
    prompts.clear();
    prompts.answer(ui::Answer::Yes);
    shorter.cmdOK_Click();
    EXPECT_EQ(shorter.result(), QDialog::Accepted);

    const QDate lastRun = LastCostDate::read(db());
    frmHSOutPrice average;
    EXPECT_EQ(average.fps1->text(3, 2), last.toString(Qt::ISODate));
    average.fps1->setText(3, 2, end.toString(Qt::ISODate));
    prompts.clear();
    prompts.answer(ui::Answer::Yes);
    prompts.answer(ui::Answer::No);
    EXPECT_FALSE(average.cmdXPOK_Click());
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("确定要核算吗？"), question}));
    EXPECT_EQ(LastCostDate::read(db()), lastRun) << "nothing was run";
}

TEST_F(CostingWindowsTest, TheFifoWindowCostsTheTickedItemsThenRebuildsOnce)
{
    frmFIFO window(firstBill(), lastBill());
    const int items = window.fps1->rowCount() - 1;
    ASSERT_GT(items, 1);
    EXPECT_EQ(window.fps1->text(0, 3), session().gItemAllName + QStringLiteral("代码"));
    EXPECT_EQ(window.fps1->text(0, 4), session().gItemAllName + QStringLiteral("名称"));
    EXPECT_EQ(window.findChild<QTabWidget*>(), nullptr) << "the list is framed, not on an empty tab";
    window.Command2->click();
    window.Command4->click();
    window.cmdHS_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("请选择需核算的物料!"));

    window.Command4->click();
    prompts.clear();
    window.cmdHS_Click();
    EXPECT_TRUE(window.Label1->text().startsWith(QStringLiteral("提示：共计核算%1个物料").arg(items)));
    EXPECT_TRUE(window.Label1->text().endsWith(QStringLiteral("请重新调整即时库存！")));
    int done = 0;
    for (int row = 1; row <= items; ++row)
        done += window.fps1->text(row, 2) == QStringLiteral("完成");
    EXPECT_EQ(window.pb->value(), items) << "the bar shows the run's end";
    EXPECT_EQ(window.Label1->styleSheet().isEmpty(), done == items) << "red only when an item failed";
    EXPECT_TRUE(window.cmdHS->isEnabled());
    EXPECT_FALSE(window.isRunning());
    // The rebuild reports its two statements as steps of 2; the bar reports steps of the items.
    int rebuilds = 0;
    QPair<int, int> previous{-1, -1};
    for (const auto& step : prompts.progressLog()) {
        rebuilds += step == qMakePair(0, 2) && previous != step;
        previous = step;
    }
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(LastCostDate::read(db()), lastBill());
}

// More items fail than a message box could list: each row keeps its own reason, the one under
// the cursor is shown whole below the list, and the export carries every reason.
TEST_F(CostingWindowsTest, TheFifoWindowKeepsEveryReasonInItsRow)
{
    const QList<FifoCosting::Item> issued = FifoCosting::issuedItems(db(), firstBill(), lastBill());
    ASSERT_GT(issued.size(), 2);
    const int failing = std::min(12, int(issued.size()) - 1);
    for (int i = 0; i < failing; ++i)
        db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, fprice, famount, fmemory) VALUES (?, -1000000, 0, 0, '')"),
                     {issued.at(i).id});
    frmFIFO window(firstBill(), lastBill());
    window.Command2->click();
    window.cmdHS_Click();
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("共%1个物料，%2个物料核算失败").arg(issued.size()).arg(failing)))
        << prompts.lastMessage().toStdString();
    for (int row = 1; row <= failing; ++row) {
        EXPECT_EQ(window.fps1->text(row, 2), QStringLiteral("失败")) << row;
        EXPECT_TRUE(window.fps1->text(row, 6).contains(QRegularExpression(QStringLiteral("小于零，单据\\S+（\\d{4}-\\d{2}-\\d{2}）出库"))))
            << window.fps1->text(row, 6).toStdString();
    }
    EXPECT_EQ(window.fps1->text(failing + 1, 2), QStringLiteral("完成"));
    EXPECT_TRUE(window.Label1->styleSheet().contains(QStringLiteral("255,0,0")));
    EXPECT_EQ(window.pb->value(), window.pb->maximum()) << "the bar shows the run's end, failures and all";

    const int last = failing;
    window.fps1->setActiveCell(last, 3);
    const QString shown = window.txtOutcome->toPlainText();
    EXPECT_TRUE(shown.startsWith(issued.at(last - 1).number + QLatin1Char(' ') + issued.at(last - 1).name)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(window.fps1->text(last, 6))) << "the whole reason";

    // The reason comes up also over the row the pointer rests on.
    ui::TipStyle atOnce;
    atOnce.delayMs = 0;
    window.fps1->setTipStyle(atOnce);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The pointer comes from elsewhere: a move to where a run before left it is no move.
    QTest::mouseMove(window.fps1->view()->viewport(), window.fps1->view()->gridCellRect(last, 1).center());
    QTest::mouseMove(window.fps1->view()->viewport(), window.fps1->view()->gridCellRect(last, 6).center());
    QCoreApplication::processEvents();   // the zero delay fires on the next pass
    const auto* tip = window.fps1->view()->findChild<ui::TipLabel*>();
    ASSERT_TRUE(tip && tip->isVisible());
    EXPECT_EQ(tip->text(), window.fps1->text(last, 6));

    const std::optional<sheet::SheetTable> sheet = exported(window.cmdExport, QStringLiteral("costing.xlsx"));
    ASSERT_TRUE(sheet);
    int reasons = 0;
    for (int r = 1; r < sheet->rowCount(); ++r)
        reasons += sheet->cell(r, 1) == QStringLiteral("失败") && sheet->cell(r, 5) == window.fps1->text(r, 6);
    EXPECT_EQ(reasons, failing);
}

// A line the set refuses to write fails its item alone, whichever engine: the row says so and
// what to do, the other items are priced, and the bar ends full.
TEST_F(CostingWindowsTest, TheFifoWindowFailsAnItemWhoseLineCannotBeWrittenAlone)
{
    const QList<FifoCosting::Item> issued = FifoCosting::issuedItems(db(), firstBill(), lastBill());
    ASSERT_GT(issued.size(), 2);
    const qint64 item = issued.at(1).id;
    const qint64 bill = db().scalar(QStringLiteral("SELECT max(e.finterid) FROM icstockbillentry AS e JOIN icstockbill AS h "
                                                   "ON h.finterid = e.finterid WHERE h.ftrantype = 3 AND e.fitemid = ?"),
                                    {item})
                            .toLongLong();
    const testing_support::InjectedFault fault(db(), QStringLiteral("icstockbillentry"), QStringLiteral("UPDATE"),
                                               QStringLiteral("OLD.finterid = %1 AND OLD.fitemid = %2").arg(bill).arg(item));
    frmFIFO window(firstBill(), lastBill());
    window.Command2->click();
    window.cmdHS_Click();
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("共%1个物料，1个物料核算失败").arg(issued.size())))
        << prompts.lastMessage().toStdString();
    EXPECT_EQ(window.fps1->text(2, 2), QStringLiteral("失败"));
    EXPECT_TRUE(window.fps1->text(2, 6).startsWith(QStringLiteral("保存时出错，单据保持原样，请重新核算：")))
        << window.fps1->text(2, 6).toStdString();
    for (int row = 1; row <= int(issued.size()); ++row)
        if (row != 2)
            EXPECT_NE(window.fps1->text(row, 2), QStringLiteral("失败")) << row;
    EXPECT_EQ(window.pb->value(), window.pb->maximum());
    EXPECT_EQ(LastCostDate::read(db()), lastBill()) << "the others were priced";
}

// After a run that leaves goods unpriced the window shows them. Tab leaves their list for the
// export, and the keys of any tab widget go back to 核算单价, where Tab reaches the dates.
TEST_F(CostingWindowsTest, TheWeightedAverageWindowIsWorkedByKeyboard)
{
    addBill(900001, 3, 999999, 2, 6);
    frmHSOutPrice dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    prompts.answer(ui::Answer::Yes);
    ASSERT_TRUE(dialog.cmdXPOK_Click());
    ASSERT_EQ(dialog.SSTab1->currentIndex(), 1);
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), k, m); };

    dialog.fpsUnpriced->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.cmdExport) << "Tab leaves the list";
    dialog.fpsUnpriced->setFocus(Qt::TabFocusReason);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int tab;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_PageDown, Qt::ControlModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 0},
    };
    for (const auto& step : steps) {
        key(step.key, step.modifiers);
        EXPECT_EQ(dialog.SSTab1->currentIndex(), step.tab) << int(step.key) << " " << int(step.modifiers);
    }
    ASSERT_TRUE(dialog.fps1->isAncestorOf(QApplication::focusWidget()));
    ASSERT_TRUE(dialog.fps1->setActiveCell(1, 2, ui::Notify::No));   // the last run's date, shown only
    key(Qt::Key_Tab);
    EXPECT_EQ(std::pair(dialog.fps1->activeRow(), dialog.fps1->activeCol()), std::pair(2, 2)) << "the start";
    key(Qt::Key_Tab);
    EXPECT_EQ(std::pair(dialog.fps1->activeRow(), dialog.fps1->activeCol()), std::pair(3, 2)) << "the end";
}

// The costing dialog opens in its start date; Enter goes on to the end, and Enter in the end
// asks whether to cost.
TEST_F(CostingWindowsTest, TheWeightedAverageDialogIsFilledAndConfirmedByEnter)
{
    frmHSOutPrice dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(dialog.fps1->isAncestorOf(QApplication::focusWidget())) << "the dialog opens in its dates";
    EXPECT_EQ(std::pair(dialog.fps1->activeRow(), dialog.fps1->activeCol()), std::pair(2, 2)) << "the start";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(std::pair(dialog.fps1->activeRow(), dialog.fps1->activeCol()), std::pair(3, 2)) << "the end";
    EXPECT_TRUE(prompts.messages().isEmpty());
    prompts.answer(ui::Answer::No);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("确定要核算吗？")});
}

// Cents that goods sent back leave with no units are priced around, and told beside the item:
// 5 of the 10 @ 2 go out at 10.00, the other 5 back to the supplier for 10.10.
TEST_F(CostingWindowsTest, TheFifoWindowShowsANoteBesideWhatItPriced)
{
    const QDate today = QDate::currentDate();
    addBill(900011, 1, 999997, 10, 20);
    addBill(900012, 3, 999997, 5, 50);
    addBill(900013, 1, 999997, -5, -10.10);
    frmFIFO window(today, today);
    ASSERT_EQ(window.fps1->rowCount(), 2) << "only the item issued today";
    window.Command2->click();
    window.cmdHS_Click();
    EXPECT_EQ(window.fps1->text(1, 2), QStringLiteral("完成"));
    EXPECT_EQ(window.fps1->text(1, 6), QStringLiteral("截至%1库存数量为零，金额为 -0.10，是单据T900013（%1）的金额与其货品的成本之差，"
                                                      "将计入以后入库的货品。").arg(today.toString(Qt::ISODate)));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT famount FROM icstockbillentry WHERE finterid = 900012")).toDouble(), 10);
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("1个物料核算完成，但截至%1库存数量为零而金额不为零").arg(today.toString(Qt::ISODate))))
        << prompts.lastMessage().toStdString();
    EXPECT_TRUE(window.Label1->styleSheet().isEmpty()) << "a note is no failure";
}

// An item counted short with nothing issued is listed, and its loss written off at cost: 4 of
// the 10 @ 2, booked at 3 a unit.
TEST_F(CostingWindowsTest, TheFifoWindowCostsAnItemOnlyCountedShort)
{
    const QDate today = QDate::currentDate();
    addBill(900021, 1, 999996, 10, 20);
    addBill(900022, 5, 999996, -4, -12);
    frmFIFO window(today, today);
    ASSERT_EQ(window.fps1->rowCount(), 2) << "only the item counted short today";
    window.Command2->click();
    window.cmdHS_Click();
    EXPECT_EQ(window.fps1->text(1, 2), QStringLiteral("完成"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT famount FROM icstockbillentry WHERE finterid = 900022")).toDouble(), -8);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fPrice FROM icstockbillentry WHERE finterid = 900022")).toDouble(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT famount FROM tblTimeStock WHERE fitemid = 999996")).toDouble(), 12);
}

} // namespace
