/*
 * Opens report windows and query dialogs on behalf of callers outside the module. A member that
 * takes a serial number compares it with its report's code first and creates no window when they
 * differ. From there a report takes one of two paths: a heap window that stays open after the
 * member returns and frees itself on closing, or a dialog run to its end inside the call. Every
 * member returns false, whether or not a report opened.
 */
#include "modules/report/clsReport.h"

#include "common/interfaces/CallerCode.h"
#include "modules/report/NoticeReport.h"
#include "modules/report/ReportModule.h"
#include "modules/report/frmGoodsBillSumResult.h"
#include "modules/report/detail/frmGoodsInOutDetailFind.h"
#include "modules/report/detail/frmGoodsDetailByItemFind.h"
#include "modules/report/detail/frmGoodsDetailByItemResult.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "modules/report/frmNoticeResult.h"
#include "modules/report/inoutbalance/InOutBalanceFind.h"
#include "modules/report/inoutbalance/InOutBalanceResult.h"
#include "modules/report/inoutbalance/ItemInOutDateFind.h"
#include "modules/report/inoutbalance/ItemInOutDateResult.h"
#include "modules/report/inoutbalance/frmGoodsSumFind.h"
#include "modules/report/summary/frmSummaryFind.h"
#include "modules/report/summary/frmSummaryResult.h"
#include "platform/ui/prompts/PromptService.h"

#include <QDialog>

namespace {

// The query dialog first; a successful query leaves the window open after the member returns.
template <typename Window>
bool openThroughDialog(Window* window)
{
    // The window outlives this call, so closing it is what frees it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog belongs to the window, which must therefore exist first. A cancelled dialog
    // leaves a window that was never shown and so never closes, hence the explicit delete.
    if (ui::prompts().exec(window->findDialog()) == QDialog::Accepted)
        window->show();
    else
        delete window;
    return false;
}

bool openSummary(const QString& strSerialNo, summary::Kind kind)
{
    // The && stops at a wrong code, so the window is constructed only after a match.
    return callercode::matches(strSerialNo, IclsReport::SummaryReportCode) && openThroughDialog(new frmSummaryResult(kind));
}

template <typename Window>
bool showModal(const QString& strSerialNo, const char* code)
{
    if (!callercode::matches(strSerialNo, code))
        return false;
    // A local is enough here: exec returns once the window is finished, and it must not get
    // WA_DeleteOnClose, which would delete a stack object.
    Window window;
    ui::prompts().exec(window);
    return false;
}

} // namespace

clsReport::clsReport()
{
    reportModule().refresh();
}

bool clsReport::inOutDaily(const QString& strSerialNo)
{
    return callercode::matches(strSerialNo, InOutDailyCode)
           && openThroughDialog(new InOutBalanceResult(InOutBalanceResult::Kind::Daily));
}

bool clsReport::inOutDateReport(const QString& strSerialNo)
{
    return callercode::matches(strSerialNo, InOutDateReportCode)
           && openThroughDialog(new InOutBalanceResult(InOutBalanceResult::Kind::Period));
}

bool clsReport::inOutSum()
{
    return openThroughDialog(new ItemInOutDateResult);
}

bool clsReport::goodsInOutSum()
{
    // No serial number is taken, so the dialog opens unconditionally.
    frmGoodsSumFind dialog;
    ui::prompts().exec(dialog);
    return false;
}

bool clsReport::goodsBillInOutSum(const QString& strSerialNo)
{
    return showModal<frmGoodsBillSumResult>(strSerialNo, GoodsBillInOutSumCode);
}

bool clsReport::goodsNotice(const QString& strSerialNo)
{
    return showModal<frmNoticeResult>(strSerialNo, GoodsNoticeCode);
}

bool clsReport::goodsNotice2()
{
    auto* window = new frmNoticeResult;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // No query dialog is shown: apart from batch grouping and the module's decimals the query
    // keeps its defaults, and its code range also supplies the description text.
    notice::Query query;
    query.byBatch = true;
    query.quantityDecimals = reportModule().intZeroNumber;
    // A failed run leaves the window unshown, so it is deleted here, as openThroughDialog does
    // after a cancel.
    if (window->run(query, QStringLiteral("货品代码:") + query.codes.description()))
        window->show();
    else
        delete window;
    return false;
}

bool clsReport::goodsInOutDetail(const QString& strSerialNo)
{
    return callercode::matches(strSerialNo, GoodsInOutDetailCode)
           && openThroughDialog(new frmGoodsInOutDetailResult(frmGoodsInOutDetailResult::Caller::Own));
}

// The progress window draws itself: the animation the caller names is kept, not needed.
bool clsReport::inOutSumDate(const QString& strPath, const QString& strSerialNo)
{
    if (!callercode::matches(strSerialNo, InOutSumDateCode))
        return false;
    // Stored only after the code matched, so a refused call leaves the module's path unchanged.
    reportModule().gAviPath = strPath;
    return openThroughDialog(new ItemInOutDateResult);
}

bool clsReport::goodsDetailByItem(const QString& strSerialNo)
{
    return callercode::matches(strSerialNo, GoodsDetailByItemCode) && openThroughDialog(new frmGoodsDetailByItemResult);
}

bool clsReport::report1(const QString& strSerialNo)
{
    return openSummary(strSerialNo, summary::Kind::SupplierPurchase);
}

bool clsReport::report3(const QString& strSerialNo)
{
    return openSummary(strSerialNo, summary::Kind::Inbound);
}

bool clsReport::report5(const QString& strSerialNo)
{
    return openSummary(strSerialNo, summary::Kind::Outbound);
}

bool clsReport::report7(const QString& strSerialNo)
{
    return openSummary(strSerialNo, summary::Kind::CustomerSales);
}

bool clsReport::report9(const QString& strSerialNo)
{
    return openSummary(strSerialNo, summary::Kind::ProductSales);
}
