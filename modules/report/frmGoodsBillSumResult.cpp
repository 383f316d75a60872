/*
 * Lists receipts and issues per item, each side with quantity, price and amount. The filter bar
 * and the query dialog both end in run(), which checks the dates, stores them as the window's
 * texts, lays out the columns and only then reads the rows. The drill-down works from the stored
 * texts and not from the pickers, so editing a date without running again does not change its
 * range.
 */
#include "modules/report/frmGoodsBillSumResult.h"

#include "modules/report/BillSumReport.h"
#include "modules/report/CodeBox.h"
#include "modules/report/ReportGrid.h"
#include "modules/report/ReportModule.h"
#include "modules/report/ReportQuery.h"
#include "modules/report/frmGoodsBillSumFind.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/db/Connection.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/prompts/PromptService.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

ReportWindowSetup billSumSetup()
{
    // Two fixed rows, because the columns of each side carry a group caption (入库 or 出库) above
    // their own.
    return {.name = QStringLiteral("frmGoodsBillSumResult"), .caption = QStringLiteral("收发单据汇总表"),
            .title = QStringLiteral("收发单据汇总表"), .lockKey = QStringLiteral("ReportA1"), .reportId = 62,
            .fixedRows = 2, .drillsDown = true};
}

// Built anew on each call, so the quantity and price formats follow the decimals that
// reportModule() holds at that moment.
QList<reportgrid::Column> billSumColumns()
{
    using ui::Align;
    const ReportModule& m = reportModule();
    const QString qty = reportgrid::quantityFormat(m.intZeroNumber);
    const QString price = reportgrid::priceFormat(m.intPriceNumber);
    QList<reportgrid::Column> columns{
        {QString(), QString(), 900, Align::General, QString(), true},
        {m.gItemAllName + QStringLiteral("代码"), QString(), 1350, Align::Left},
        {m.gItemAllName + QStringLiteral("名称"), QString(), 1395, Align::Left},
        {QStringLiteral("规格型号"), QString(), 1650, Align::Left},
        {QStringLiteral("计量单位"), QString(), 900, Align::Left},
    };
    const struct {
        QString group;
        int widths[3];
    } sides[] = {{QStringLiteral("入库"), {1155, 1215, 1380}}, {QStringLiteral("出库"), {1260, 1140, 1170}}};
    // Each side adds three columns, so with the five before them the grid has 5 + 2 × 3 = 11.
    for (const auto& side : sides) {
        columns << reportgrid::Column{side.group, QStringLiteral("数量"), side.widths[0], Align::Right, qty}
                << reportgrid::Column{side.group, QStringLiteral("单价"), side.widths[1], Align::Right, price}
                << reportgrid::Column{side.group, QStringLiteral("金额"), side.widths[2], Align::Right, reportgrid::AmountFormat};
    }
    return columns;
}

} // namespace

frmGoodsBillSumResult::frmGoodsBillSumResult(QWidget* parent) : ReportResultWindow(billSumSetup(), parent)
{
    const ReportModule& m = reportModule();
    QWidget* bar = this;
    const reportquery::DateRange range = reportquery::addDateRange(*filterBar(), bar, QStringLiteral("单据日期："));
    dtp[0] = range.begin;
    dtp[1] = range.end;
    filterBar()->addSpacing(12);
    const reportquery::CodeBoxes boxes = reportquery::addCodeBoxes(*filterBar(), bar, m.gItemAllName + QStringLiteral("代码："), 3);
    txt[0] = boxes.from;
    txt[1] = boxes.to;
    filterBar()->addSpacing(12);
    cmdXPOK = reportquery::addButton(*filterBar(), bar, QStringLiteral("cmdXPOK"), QStringLiteral("确定(&Q)"));
    cmdXPClose = reportquery::addButton(*filterBar(), bar, QStringLiteral("cmdXPClose"), QStringLiteral("关闭(&C)"));
    connect(cmdXPOK, &QPushButton::clicked, this, [this] { findInfo(); });
    connect(cmdXPClose, &QPushButton::clicked, this, &QDialog::reject);
    ui::DialogKeys::install(this, cmdXPOK);   // the bar is worked as a query dialog is
    // The range of the last run travels to the drill-down window; this window shows it in its bar.
    lblTip->setVisible(false);
    reportgrid::layout(*vsf1, billSumColumns(), reportgrid::Widths::Set);
}

// Defaulted here and not in the header, because deleting m_find needs the complete type of the
// dialog, which the header only declares.
frmGoodsBillSumResult::~frmGoodsBillSumResult() = default;

bool frmGoodsBillSumResult::findInfo()
{
    return run(dtp[0]->isoText(), dtp[1]->isoText(), CodeRange(txt[0]->text(), txt[1]->text()));
}

bool frmGoodsBillSumResult::run(const QString& beginDate, const QString& endDate, const CodeRange& codes)
{
    // Leaves before anything is touched: after a refused range the texts, the tip and the rows are
    // still those of the run before.
    if (reportquery::refusesRange(beginDate, endDate))
        return false;
    const ReportModule& m = reportModule();
    ReportTexts texts;
    texts.beginDate = texts.beginDateText = beginDate;
    texts.endDate = texts.endDateText = endDate;
    texts.itemRangeText = codes.description();
    setTexts(texts);
    lblTip->setText(QStringLiteral("起始日期：") + beginDate + QStringLiteral("截止日期： ") + endDate + QStringLiteral("\r\n")
                    + m.gItemAllName + QStringLiteral("代码：") + texts.itemRangeText);
    reportgrid::layout(*vsf1, billSumColumns());
    // Carries the same decimals the columns were just laid out with, so the values read and their
    // display formats agree.
    const billsum::Query query{beginDate, endDate, codes, m.intZeroNumber, m.intPriceNumber};
    // The reader holds the local `query` by reference, so it must not be kept or called after
    // run() returns.
    return showRows([&query](db::Connection& connection) { return billsum::read(connection, query); });
}

frmGoodsBillSumFind& frmGoodsBillSumResult::findDialog()
{
    // Made on the first call and then reused, which is what keeps its entries. The dialog is also
    // a Qt child of this window; m_find goes first and takes it off the child list, so it is
    // deleted once.
    if (!m_find)
        m_find = std::make_unique<frmGoodsBillSumFind>(*this);
    return *m_find;
}

void frmGoodsBillSumResult::filter()
{
    ui::prompts().exec(findDialog());
}

void frmGoodsBillSumResult::relationReport()
{
    // Only the dates are set; the item comes from the code in the current row.
    movementdetail::Query lines;
    lines.beginDate = texts().beginDate;
    lines.endDate = texts().endDate;
    frmGoodsInOutDetailResult::drillToItem(*this, currentDataText(billsum::Code), lines);
}
