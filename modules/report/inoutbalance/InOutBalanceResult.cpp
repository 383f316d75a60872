/*
 * Shows the in/out/balance figures in a grid window and connects them with the query dialog and
 * the movement detail. run() sets the report id and texts, lays out the grid for the query's mode,
 * remembers the query and fills the rows from balances() and rows(). relationReport() later uses
 * the remembered query together with the current row. The column list built here has to match the
 * Field order in number and position, because cells are placed by index.
 */
#include "modules/report/inoutbalance/InOutBalanceResult.h"

#include "modules/report/ReportGrid.h"
#include "modules/report/ReportModule.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "modules/report/inoutbalance/InOutBalance.h"
#include "modules/report/inoutbalance/InOutBalanceFind.h"
#include "platform/db/Connection.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/prompts/PromptService.h"

#include <QLabel>

namespace {

// A free function of the kind, because the constructor needs the setup for its base class before
// m_kind is set.
ReportWindowSetup setupOf(InOutBalanceResult::Kind kind)
{
    if (kind == InOutBalanceResult::Kind::Daily)
        return {.name = QStringLiteral("frmInOutDailyReportResult"), .caption = QStringLiteral("收发存日报表"),
                .title = QStringLiteral("收发存日报表"), .lockKey = QStringLiteral("ReportA4"), .reportId = 66,
                .drillsDown = true};
    return {.name = QStringLiteral("frmInOutDateReportResult"), .caption = QStringLiteral("收发存时间段报表"),
            .title = QStringLiteral("收发存时间段报表"), .lockKey = QStringLiteral("ReportA10"), .reportId = 70,
            .drillsDown = true};
}

QList<reportgrid::Column> columns(bool byWarehouse)
{
    return inOutBalanceColumns(byWarehouse, QStringLiteral("日期"),
                               {QStringLiteral("昨日结存"), QStringLiteral("今日收入"), QStringLiteral("今日发出"),
                                QStringLiteral("今日结存")});
}

} // namespace

// `figures` must hold four headings: five leading columns, four figures and three trailing ones
// make the 12 that columnCount(false) expects.
QList<reportgrid::Column> inOutBalanceColumns(bool byWarehouse, const QString& period, const QStringList& figures)
{
    using ui::Align;
    const QString qty = reportgrid::quantityFormat(reportModule().intZeroNumber);
    QList<reportgrid::Column> list{
        {period, QString(), 900, Align::General, QString(), true},
        {period, QString(), 1100, Align::General},
        {QStringLiteral("物料代码"), QString(), 1300, Align::Left},
        {QStringLiteral("物料名称"), QString(), 1800, Align::Left},
        {QStringLiteral("规格型号"), QString(), 1500, Align::Left},
    };
    for (const QString& figure : figures)
        list << reportgrid::Column{figure, QString(), 1200, Align::Right, qty};
    list << reportgrid::Column{QStringLiteral("默认计量单位"), QString(), 1300, Align::Left}
         << reportgrid::Column{QStringLiteral("最低库存"), QString(), 1100, Align::Right, qty}
         << reportgrid::Column{QStringLiteral("最高库存"), QString(), 1100, Align::Right, qty};
    if (byWarehouse) {
        // Inserted at index 2, behind the two period columns, which moves the later ones to their
        // Field positions. With the key appended at the end the list reaches 14.
        list.insert(inoutbalance::Stock, {QStringLiteral("仓库名称"), QString(), 1400, Align::Left});
        list << reportgrid::Column{QStringLiteral("仓库内码"), QString(), 900, Align::General, QString(), true};
    }
    return list;
}

InOutBalanceResult::InOutBalanceResult(Kind kind, QWidget* parent) : ReportResultWindow(setupOf(kind), parent), m_kind(kind)
{
    vsf1->setRowHeightTwips(0, 410);
    reportgrid::layout(*vsf1, columns(false), reportgrid::Widths::Set);
}

// Defined here, where InOutBalanceFind is a complete type, as the unique_ptr member needs for
// deleting it.
InOutBalanceResult::~InOutBalanceResult() = default;

bool InOutBalanceResult::run(const inoutbalance::Query& query, const inoutbalance::RowOptions& options,
                             const ReportTexts& texts, const QString& tip)
{
    const int ownId = setupOf(m_kind).reportId;
    // Per warehouse the next id is used: 67 instead of 66 for the daily report, 71 instead of 70
    // for the period report.
    setReportId(query.byWarehouse ? ownId + 1 : ownId);
    setTexts(texts);
    lblTip->setText(tip);
    // Has to be read before the layout below changes the column count. Widths are set afresh only
    // when the mode changes; a repeated run in the same mode keeps them.
    const bool widened = vsf1->columnCount() != inoutbalance::columnCount(query.byWarehouse);
    reportgrid::layout(*vsf1, columns(query.byWarehouse), widened ? reportgrid::Widths::Set : reportgrid::Widths::Keep);
    m_query = query;
    // The work holds references to the arguments of run(), so it must be finished before this call
    // returns.
    return showRows([&](db::Connection& connection) {
        return inoutbalance::rows(inoutbalance::balances(connection, query), query.byWarehouse, options);
    });
}

QStringList InOutBalanceResult::headerTexts() const
{
    const ReportTexts& t = texts();
    // The texts are told apart by position: the daily list has one date, the period list begins
    // with two.
    if (m_kind == Kind::Daily)
        return {t.endDateText, t.itemRangeText, t.partnerRangeText};
    return {t.beginDateText, t.endDateText, t.itemRangeText, t.partnerRangeText};
}

InOutBalanceFind& InOutBalanceResult::findDialog()
{
    // Created on first use and then reused, which keeps the entries. The dialog is also a Qt child
    // of this window, but the member is destroyed before the base class deletes its children, so
    // it is deleted once.
    if (!m_find)
        m_find = std::make_unique<InOutBalanceFind>(*this);
    return *m_find;
}

void InOutBalanceResult::filter()
{
    ui::prompts().exec(findDialog());
}

// The lines of the row's item that the run counted, per warehouse those of the row's warehouse.
void InOutBalanceResult::relationReport()
{
    // The key column exists only per warehouse. The mode comes from the query of the run, so
    // options changed in the dialog since then have no effect on the detail.
    const QString stockKey = m_query.byWarehouse ? currentDataText(inoutbalance::StockKey) : QString();
    frmGoodsInOutDetailResult::drillToItem(*this, currentDataText(inoutbalance::Key), inoutbalance::drillLines(m_query, stockKey));
}
