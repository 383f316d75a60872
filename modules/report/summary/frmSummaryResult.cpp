/*
 * Shows one summary in a grid, prints it through the template that fits the run and opens the
 * lines behind an item row. The find dialog calls run, which reads the rows, lays out the columns
 * and only then stores the texts, query and template id. The drill-down works from that stored
 * state, not from the dialog, whose entries may have changed since. Columns are built from
 * summary::roles, so a role's place in that list is also its column number.
 */
#include "modules/report/summary/frmSummaryResult.h"

#include "modules/report/detail/MovementDetail.h"
#include "modules/report/ReportGrid.h"
#include "modules/report/ReportModule.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "modules/report/summary/SalesLines.h"
#include "modules/report/summary/SummarySettings.h"
#include "modules/report/summary/frmSummaryFind.h"
#include "platform/db/Connection.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/prompts/PromptService.h"

#include <QLabel>

namespace {

// Two decimals for amounts, profit and also the sales price; only 单价 follows the module's price
// decimals.
const QString SummaryAmountFormat = QStringLiteral("#,###0.00");

// The report id given here is that of the run per partner; run replaces it when the rows are
// summed per item only.
ReportWindowSetup windowSetup(const SummarySettings& s)
{
    return {.name = s.resultName, .caption = s.title, .title = s.title, .lockKey = QStringLiteral("ReportA711"),
            .reportId = s.reportId, .drillsDown = true, .widthKey = QStringLiteral("R") + s.resultName,
            .printWidths = s.salesDrillDown ? rk::WidthMode::AsGrid : rk::WidthMode::ScaleToTemplate};
}

// In a run per item only the partner column is hidden rather than left out, so the columns keep
// their positions in summary::roles.
reportgrid::Column column(summary::Role role, const SummarySettings& s, bool byPartner)
{
    using summary::Role;
    using ui::Align;
    const ReportModule& m = reportModule();
    const QString goods = s.productWords ? QStringLiteral("产品") : m.gItemAllName;
    switch (role) {
    case Role::Key: return {QStringLiteral("flevel"), QString(), 900, Align::General, QString(), true};
    case Role::Partner: return {s.partnerHeader, QString(), 3300, Align::Left, QString(), !byPartner};
    case Role::Code: return {goods + QStringLiteral("代码"), QString(), 1300, Align::Left};
    case Role::Name: return {goods + QStringLiteral("名称"), QString(), 1800, Align::Left};
    case Role::Model: return {QStringLiteral("规格型号"), QString(), 1500, Align::Left};
    case Role::Unit: return {QStringLiteral("计量单位"), QString(), 900, Align::Left};
    case Role::Qty: return {QStringLiteral("数量"), QString(), 1100, Align::Right, reportgrid::quantityFormat(m.intZeroNumber)};
    case Role::Price: return {QStringLiteral("单价"), QString(), 1100, Align::Right, reportgrid::priceFormat(m.intPriceNumber)};
    case Role::Amount: return {QStringLiteral("金额"), QString(), 1300, Align::Right, SummaryAmountFormat};
    case Role::SalesPrice: return {QStringLiteral("销售单价"), QString(), 1100, Align::Right, SummaryAmountFormat};
    case Role::SalesAmount: return {QStringLiteral("销售金额"), QString(), 1300, Align::Right, SummaryAmountFormat};
    // The drill-down's key, out of sight and so not exported.
    case Role::PartnerKey: return {s.partnerHeader + QStringLiteral("代码"), QString(), 900, Align::General, QString(), true};
    case Role::Profit: break;
    }
    // Profit leaves the switch by break, so that the function ends in a return for whatever value
    // it is given.
    return {QStringLiteral("毛利润"), QString(), 1300, Align::Right, SummaryAmountFormat};
}

QList<reportgrid::Column> columns(const SummarySettings& s, bool byPartner)
{
    QList<reportgrid::Column> list;
    for (summary::Role role : summary::roles(s.kind))
        list << column(role, s, byPartner);
    return list;
}

} // namespace

// The settings are looked up twice because the base class is constructed before m_settings is
// bound.
frmSummaryResult::frmSummaryResult(summary::Kind kind, QWidget* parent)
    : ReportResultWindow(windowSetup(summarySettings(kind)), parent), m_settings(summarySettings(kind))
{
    lblTip->setMinimumWidth(520);
    // Gives the grid its columns before the first run, in the layout per partner.
    reportgrid::layout(*vsf1, columns(m_settings, true), reportgrid::Widths::Set);
}

// Defined here, where frmSummaryFind is a complete type, because the unique_ptr needs that to
// delete the dialog.
frmSummaryResult::~frmSummaryResult() = default;

QString frmSummaryResult::tipText(const ReportTexts& texts) const
{
    const QString goods = m_settings.productWords ? QStringLiteral("物料代码:") : reportModule().gItemAllName + QStringLiteral("代码:");
    return QStringLiteral("起始日期：") + texts.beginDateText + QStringLiteral(" 截止日期：") + texts.endDateText
           + QLatin1Char('\n') + goods + texts.itemRangeText + QStringLiteral("  ") + m_settings.partnerLabel
           + texts.partnerRangeText;
}

bool frmSummaryResult::run(const summary::Query& query, const ReportTexts& texts)
{
    // A summary without an item-only template counts as per partner whatever the query says. For
    // the outbound summary, whose itemOnlyReportId is 0, the partner column is therefore shown
    // even if byPartner is false.
    const bool byPartner = query.byPartner || m_settings.itemOnlyReportId == 0;
    // The read comes before the layout: if it throws, the layout is not reached and the grid keeps
    // the columns that match its old rows.
    const bool done = showRows([&](db::Connection& connection) {
        ReportRows rows = summary::read(connection, query);
        reportgrid::layout(*vsf1, columns(m_settings, byPartner));
        return rows;
    });
    if (!done)
        return false;
    // Texts, query and template id change together and only after success, because relationReport
    // combines the dates of the texts with the filters of the query. Setting one of them earlier
    // would let a failed run mix with the rows still on screen.
    setTexts(texts);
    m_query = query;
    // For the inbound summary this picks 102 for a run per partner and 110 for a run per item.
    setReportId(byPartner ? m_settings.reportId : m_settings.itemOnlyReportId);
    lblTip->setText(tipText(texts));
    return true;
}

QStringList frmSummaryResult::headerTexts() const
{
    return {texts().beginDateText, texts().endDateText, texts().itemRangeText, texts().partnerRangeText};
}

frmSummaryFind& frmSummaryResult::findDialog()
{
    // Created on first use and then kept, so that a later 过滤 finds the earlier entries still in
    // the boxes.
    if (!m_find)
        m_find = std::make_unique<frmSummaryFind>(*this);
    return *m_find;
}

void frmSummaryResult::filter()
{
    // The result of the dialog is not needed here, since its 确定 has already called run on this
    // window.
    ui::prompts().exec(findDialog());
}

void frmSummaryResult::relationReport()
{
    // Subtotal and 合计 rows have no item.
    const QString code = currentDataText(0);
    if (code.isEmpty())
        return;
    const ReportModule& m = reportModule();
    // The partner's code is read from the hidden column, as the visible partner column is not the
    // key. Its number is the role's index in the list that laid out the grid.
    const int partnerColumn = int(summary::roles(m_settings.kind).indexOf(summary::Role::PartnerKey));
    const BillFilter bills = summary::rowBills(m_query, currentDataText(partnerColumn));
    if (m_settings.salesDrillDown) {
        const saleslines::Query query{texts().beginDate, texts().endDate, code, m.intPriceNumber, bills, m_query.withCost};
        // The lambda holds the local query by reference, so it must have been called by the time
        // this function returns; storing it for later would leave it dangling. The same holds for
        // the movement drill-down below.
        frmGoodsInOutDetailResult::drillDown(
            *this, [&query](db::Connection& c) { return saleslines::read(c, query); },
            saleslines::columns(m.gItemAllName, m.intZeroNumber, m.intPriceNumber));
        return;
    }
    movementdetail::Query query;
    query.beginDate = texts().beginDate;
    query.endDate = texts().endDate;
    query.exactCode = code;
    // Taken from the stored query, so the lines come from the same bill kinds as the summed row.
    query.kinds = summary::billKinds(m_query);
    query.bills = bills;
    query.priceDecimals = m.intPriceNumber;
    frmGoodsInOutDetailResult::drillDown(*this, [&query](db::Connection& c) { return movementdetail::read(c, query); });
}
