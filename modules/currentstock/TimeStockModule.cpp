/*
 * Gives the current-stock windows their grid options from the session, the report id of a layout
 * and one message for failed queries.
 */
#include "modules/currentstock/TimeStockModule.h"

#include "common/Session.h"
#include "platform/ui/prompts/PromptService.h"

namespace timestock {

TimeStockGrid::Options gridOptions(bool roundPrice)
{
    const Session& s = session();
    // Filled by position, so the order must follow the fields of Options.
    return {s.gItemAllName, s.intZeroNumber, s.intPriceNumber, roundPrice, s.seesCost()};
}

int reportId(TimeStockGrid::Layout layout)
{
    return layout == TimeStockGrid::Layout::PerItem ? ReportId : PerWarehouseReportId;
}

void showQueryError(const std::exception& e)
{
    ui::prompts().message(QStringLiteral("查询即时库存失败，列表保持原样。请检查查询条件后重试。\n") + QString::fromUtf8(e.what()),
                          session().msgTitle, ui::Icon::Critical);
}

} // namespace timestock
