#include "modules/report/CodeBox.h"
#include "modules/report/detail/frmGoodsDetailByItemFind.h"
#include "modules/report/detail/frmGoodsDetailByItemResult.h"
#include "modules/report/detail/frmGoodsInOutDetailFind.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "modules/report/frmGoodsBillSumFind.h"
#include "modules/report/frmGoodsBillSumResult.h"
#include "modules/report/frmNoticeResult.h"
#include "modules/report/inoutbalance/InOutBalanceFind.h"
#include "modules/report/inoutbalance/InOutBalanceResult.h"
#include "modules/report/inoutbalance/ItemInOutDateFind.h"
#include "modules/report/inoutbalance/ItemInOutDateResult.h"
#include "modules/report/inoutbalance/frmInOutSumReportFind.h"
#include "modules/report/inoutbalance/frmInOutSumReportResult.h"
#include "modules/report/summary/frmSummaryFind.h"
#include "modules/report/summary/frmSummaryResult.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/modules/report/ReportFixture.h"
#include "tests/support/PressAltKey.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <functional>

namespace {

using QueryDatesTest = reporttest::ReportFixture;

// Each report's query dialog, handed to `drive` while its report window lives.
using Opener = std::function<void(const std::function<void(QDialog&)>& drive)>;

template <typename Result, typename... Args>
Opener finding(Args... args)
{
    return [=](const std::function<void(QDialog&)>& drive) {
        Result report(args...);
        drive(report.findDialog());
    };
}

// Every report's query dialog: whether it has an end date to compare the start with, the
// boxes Enter leads through from its first date (the date boxes, then the box after the last),
// and whether Enter in its last box runs it (the stock ledger by item asks for its item first).
struct QueryDialog {
    const char* name;
    Opener open;
    bool range;
    QStringList enterChain;
    bool runsByEnter;
};

const QList<QueryDialog>& queryDialogs()
{
    static const QList<QueryDialog> dialogs = {
        {"frmGoodsInOutDetailFind", finding<frmGoodsInOutDetailResult>(frmGoodsInOutDetailResult::Caller::Own), true,
         {"dtp0", "dtp1", "txt0"}, true},
        {"frmGoodsDetailByItemFind", finding<frmGoodsDetailByItemResult>(), true, {"DTPicker1", "DTPicker2", "txt0"}, false},
        {"frmGoodsBillSumFind", finding<frmGoodsBillSumResult>(), true, {"dtp0", "dtp1", "txt0"}, true},
        {"InOutBalanceFind daily", finding<InOutBalanceResult>(InOutBalanceResult::Kind::Daily), false,
         {"DTPicker1", "Te0"}, true},
        {"InOutBalanceFind by period", finding<InOutBalanceResult>(InOutBalanceResult::Kind::Period), true,
         {"DTPicker1", "DTPicker2", "Te0"}, true},
        {"ItemInOutDateFind", finding<ItemInOutDateResult>(), true, {"DTPicker1", "DTPicker2", "txt0"}, true},
        {"frmInOutSumReportFind", finding<frmInOutSumReportResult>(), false, {"DTPicker1", "Te0"}, true},
        {"frmSummaryFind inbound", finding<frmSummaryResult>(summary::Kind::Inbound), true,
         {"DTPicker1", "DTPicker2", "txt0"}, true},
        {"frmSummaryFind outbound", finding<frmSummaryResult>(summary::Kind::Outbound), true, {}, true},
        {"frmSummaryFind by supplier", finding<frmSummaryResult>(summary::Kind::SupplierPurchase), true, {}, true},
    };
    return dialogs;
}

void showActive(QDialog& find)
{
    find.show();
    find.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&find));
}

// A start typed and 确定's Alt key pressed at once, the focus still in the start: a start after
// the end is refused as the dialog refuses it, and a start that does not exist as the date box
// refuses it; the dialog stays open either way.
TEST_F(QueryDatesTest, EveryQueryDialogJudgesTheStartTypedBeforeItsAltKey)
{
    for (const QueryDialog& d : queryDialogs()) {
        const QList<std::pair<QString, QString>> typings = {
            {QStringLiteral("2024-02-30"), QStringLiteral("日期“2024-02-30”不存在，请重新输入。")},
            {QStringLiteral("2099-01-01"), d.range ? QStringLiteral("起始日期应小于或等于截止日期!") : QString()},
        };
        for (const auto& [typed, told] : typings) {
            if (told.isEmpty())
                continue;
            SCOPED_TRACE(std::string(d.name) + " " + typed.toStdString());
            prompts.clear();
            d.open([&](QDialog& find) {
                auto* start = find.findChildren<ui::DatePicker*>().value(0);
                ASSERT_TRUE(start);
                const QDate before = start->date();
                showActive(find);
                start->setFocus(Qt::TabFocusReason);
                typeText(start, typed);
                pressAltKey(Qt::Key_Q);
                EXPECT_EQ(prompts.messages(), QStringList{told});
                EXPECT_TRUE(find.isVisible()) << "the query does not run";
                if (typed == QLatin1String("2024-02-30"))
                    EXPECT_EQ(start->date(), before);
                find.hide();
            });
        }
    }
}

// A clerk types each date of a query dialog and presses Enter: the date is taken and the focus
// goes on to the next box, the end date and then the first code box, as Enter does in the code
// boxes; nothing is run yet.
TEST_F(QueryDatesTest, EnterAfterATypedDateMovesOnToTheNextBox)
{
    const QStringList typed = {QStringLiteral("20240305"), QStringLiteral("20240406")};
    for (const QueryDialog& d : queryDialogs()) {
        if (d.enterChain.isEmpty())
            continue;
        SCOPED_TRACE(d.name);
        prompts.clear();
        d.open([&](QDialog& find) {
            showActive(find);
            const qsizetype dates = d.enterChain.size() - 1;
            auto* first = find.findChild<ui::DatePicker*>(d.enterChain.first());
            ASSERT_TRUE(first);
            first->setFocus(Qt::TabFocusReason);
            for (qsizetype i = 0; i < dates; ++i) {
                auto* date = find.findChild<ui::DatePicker*>(d.enterChain.at(i));
                ASSERT_TRUE(date);
                ASSERT_EQ(QApplication::focusWidget(), date) << "Enter did not lead to " << d.enterChain.at(i).toStdString();
                typeText(date, typed.at(i));
                QTest::keyClick(date, Qt::Key_Return);
                EXPECT_EQ(date->date(), QDate::fromString(typed.at(i), QStringLiteral("yyyyMMdd")));
            }
            const QWidget* now = QApplication::focusWidget();
            EXPECT_EQ(now ? now->objectName() : QString(), d.enterChain.last());
            EXPECT_TRUE(find.isVisible()) << "Enter in a date box does not run the query";
            EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
            find.hide();
        });
    }
}

// A clerk opens a query dialog and types a date at once: it lands in the first date box. Enter
// from box to box passes over the "…" buttons, and Enter in the last box runs the query with
// the date typed.
TEST_F(QueryDatesTest, EveryQueryDialogTakesADateTypedAsItOpensAndEnterInItsLastBoxRunsIt)
{
    for (const QueryDialog& d : queryDialogs()) {
        if (!d.runsByEnter)
            continue;
        SCOPED_TRACE(d.name);
        prompts.clear();
        d.open([&](QDialog& find) {
            showActive(find);
            auto* first = find.findChildren<ui::DatePicker*>().value(0);
            ASSERT_TRUE(first);
            ASSERT_EQ(QApplication::focusWidget(), first) << "the dialog opens in its first date";
            typeText(QApplication::focusWidget(), QStringLiteral("2026-12-05"));
            for (int presses = 0; find.isVisible() && presses < 20; ++presses) {
                QWidget* at = QApplication::focusWidget();
                ASSERT_TRUE(at);
                EXPECT_FALSE(qobject_cast<QToolButton*>(at)) << "Enter led to a … button";
                QTest::keyClick(at, Qt::Key_Return);
            }
            EXPECT_EQ(first->date(), QDate(2026, 12, 5));
            EXPECT_EQ(find.result(), QDialog::Accepted) << "Enter in the last box runs the query";
            find.hide();
        });
    }
}

// The two reports whose window carries its own bar of boxes open with the keyboard in the bar's
// first box; the stock-level report, which has no date, takes a code typed as it opens. Enter
// goes from box to box and runs the report from the last.
TEST_F(QueryDatesTest, AReportWindowWithItsOwnBarOpensInItsFirstBox)
{
    {
        SCOPED_TRACE("frmGoodsBillSumResult");
        frmGoodsBillSumResult report;
        showActive(report);
        ASSERT_EQ(QApplication::focusWidget(), report.dtp[0]);
        typeText(report.dtp[0], QStringLiteral("2026-12-05"));
        for (QWidget* box : {static_cast<QWidget*>(report.dtp[0]), static_cast<QWidget*>(report.dtp[1]),
                             static_cast<QWidget*>(report.txt[0]), static_cast<QWidget*>(report.txt[1])}) {
            ASSERT_EQ(QApplication::focusWidget(), box);
            QTest::keyClick(box, Qt::Key_Return);
        }
        EXPECT_EQ(report.texts().beginDate, QStringLiteral("2026-12-05")) << "Enter in the last box runs it";
    }
    {
        SCOPED_TRACE("frmNoticeResult");
        frmNoticeResult report;
        const QSignalSpy ran(report.cmdXPOK, &QPushButton::clicked);
        showActive(report);
        ASSERT_EQ(QApplication::focusWidget(), report.txt[0]);
        for (int presses = 0; ran.isEmpty() && presses < 6; ++presses) {
            EXPECT_FALSE(qobject_cast<QToolButton*>(QApplication::focusWidget())) << "Enter led to a … button";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        EXPECT_EQ(ran.size(), 1) << "Enter in the last box runs it";
    }
}

} // namespace
