/*
 * Opens the current-stock windows for callers of the interface: a condition dialog leading to a
 * modeless result list, a per-warehouse list to pick items from, or a browsing window behind a
 * caller code.
 */
#include "modules/currentstock/clsTimeStock.h"

#include "common/interfaces/CallerCode.h"
#include "modules/currentstock/frmTimeStock2.h"
#include "modules/currentstock/frmTimeStockFind.h"
#include "modules/currentstock/frmTimeStockResult.h"
#include "platform/ui/prompts/PromptService.h"

bool clsTimeStock::timeStock()
{
    // The result list outlives the call: its OK leaves it open, and it owns the dialog.
    auto* result = new frmTimeStockResult(frmTimeStockResult::Mode::Query);
    result->setAttribute(Qt::WA_DeleteOnClose);
    if (ui::prompts().exec(result->findDialog()) == QDialog::Accepted)
        result->show();
    else
        delete result;
    return false;
}

bool clsTimeStock::timeStock2(const QList<Condition>& conditions, int intType)
{
    QList<QueryConditions::Row> rows;
    for (const Condition& c : conditions)
        rows.append({c.conjunction, c.column, c.column, c.kind, c.op, c.value});
    frmTimeStockResult result(frmTimeStockResult::Mode::PushDown);
    result.findDialog().IntType = intType;
    m_fItemId = 0;
    if (result.fillPerWarehouse(rows)) {
        ui::prompts().exec(result);
        // -1 tells the caller that items were pushed down; 0, set before the query, stands for a
        // failed fill or a window closed without pushing. The return value is false either way.
        m_fItemId = result.pushedDown() ? -1 : 0;
    }
    return false;
}

bool clsTimeStock::timeStock3(const QString& strSerial)
{
    if (!callercode::matches(strSerial, TimeStock3Code))
        return false;
    frmTimeStock2 window;
    ui::prompts().exec(window);
    return false;
}
