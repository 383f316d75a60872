/*
 * Supplies the window's fixed setup and opens the dialog for the filter command, without running a
 * query.
 */
#include "modules/report/inoutbalance/frmGoodsSumResult.h"

#include "modules/report/inoutbalance/frmGoodsSumFind.h"

namespace {

ReportWindowSetup goodsSumSetup()
{
    return {.name = QStringLiteral("frmGoodsSumResult"), .caption = QStringLiteral("存货收发汇总表"),
            .title = QStringLiteral("存货收发汇总表"), .lockKey = QStringLiteral("ReportA3"), .reportId = 101};
}

} // namespace

frmGoodsSumResult::frmGoodsSumResult(QWidget* parent) : PlainPrintResult(goodsSumSetup(), parent), m_find(new frmGoodsSumFind(this))
{
}

frmGoodsSumResult::~frmGoodsSumResult() = default;

void frmGoodsSumResult::filter()
{
    // show returns at once; the dialog is a Qt child of this window, which deletes it.
    m_find->show();
}
