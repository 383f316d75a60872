#include "modules/report/detail/frmGoodsDetailByItemFind.h"
#include "modules/report/detail/frmGoodsDetailByItemResult.h"
#include "modules/report/detail/frmGoodsInOutDetailFind.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "modules/report/frmGoodsBillSumFind.h"
#include "modules/report/frmGoodsBillSumResult.h"
#include "modules/report/inoutbalance/InOutBalanceFind.h"
#include "modules/report/inoutbalance/InOutBalanceResult.h"
#include "modules/report/inoutbalance/ItemInOutDateFind.h"
#include "modules/report/inoutbalance/ItemInOutDateResult.h"
#include "modules/report/inoutbalance/frmInOutSumReportFind.h"
#include "modules/report/inoutbalance/frmInOutSumReportResult.h"
#include "modules/report/summary/frmSummaryFind.h"
#include "modules/report/summary/frmSummaryResult.h"
#include "platform/ui/DatePicker.h"
#include "tests/modules/report/ReportFixture.h"
#include "tests/support/PressAltKey.h"
#include "tests/support/TypeText.h"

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

// A start typed and 确定's Alt key pressed at once, the focus still in the start: a start after
// the end is refused as the dialog refuses it, and a start that does not exist as the date box
// refuses it; the dialog stays open either way.
TEST_F(QueryDatesTest, EveryQueryDialogJudgesTheStartTypedBeforeItsAltKey)
{
    const struct {
        const char* dialog;
        Opener open;
        bool range;   // with an end to compare the start with
    } dialogs[] = {
        {"frmGoodsInOutDetailFind", finding<frmGoodsInOutDetailResult>(frmGoodsInOutDetailResult::Caller::Own), true},
        {"frmGoodsDetailByItemFind", finding<frmGoodsDetailByItemResult>(), true},
        {"frmGoodsBillSumFind", finding<frmGoodsBillSumResult>(), true},
        {"InOutBalanceFind daily", finding<InOutBalanceResult>(InOutBalanceResult::Kind::Daily), false},
        {"InOutBalanceFind by period", finding<InOutBalanceResult>(InOutBalanceResult::Kind::Period), true},
        {"ItemInOutDateFind", finding<ItemInOutDateResult>(), true},
        {"frmInOutSumReportFind", finding<frmInOutSumReportResult>(), false},
        {"frmSummaryFind", finding<frmSummaryResult>(summary::Kind::Inbound), true},
    };
    for (const auto& d : dialogs) {
        const QList<std::pair<QString, QString>> typings = {
            {QStringLiteral("2024-02-30"), QStringLiteral("日期“2024-02-30”不存在，请重新输入。")},
            {QStringLiteral("2099-01-01"), d.range ? QStringLiteral("起始日期应小于或等于截止日期!") : QString()},
        };
        for (const auto& [typed, told] : typings) {
            if (told.isEmpty())
                continue;
            SCOPED_TRACE(std::string(d.dialog) + " " + typed.toStdString());
            prompts.clear();
            d.open([&](QDialog& find) {
                auto* start = find.findChildren<ui::DatePicker*>().value(0);
                ASSERT_TRUE(start);
                const QDate before = start->date();
                find.show();
                find.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&find));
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

} // namespace
