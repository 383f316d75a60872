/*
 * Shows the stock summary in a grid window, and can show a sales-order summary in the same grid.
 * For the stock summary, run lays out the columns, has the rows read and packed on another thread,
 * then fills the grid in one go and keeps the matching drill-down query for relationReport. While
 * it works, m_running makes closeEvent refuse to close the window. showSalesOrders reads its
 * records directly and adds rows one by one, with its own totals. Both lay the grid out again
 * first, since their columns and number of header rows differ.
 */
#include "modules/report/inoutbalance/ItemInOutDateResult.h"

#include "common/Session.h"
#include "common/listwindow/GridWidths.h"
#include "common/mdlMain.h"
#include "modules/report/ReportGrid.h"
#include "modules/report/ReportModule.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "modules/report/frmstatus.h"
#include "modules/report/BackgroundQuery.h"
#include "modules/report/inoutbalance/InOutSummary.h"
#include "modules/report/inoutbalance/ItemInOutDateFind.h"
#include "modules/report/inoutbalance/SaleOrderSum.h"
#include "platform/db/DbError.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/PackedRows.h"
#include "platform/ui/prompts/PromptService.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

// Two fixed rows, because the quantity, price and amount columns have a group heading above their
// own.
ReportWindowSetup summarySetup()
{
    return {.name = QStringLiteral("ItemInOutDateResult"), .caption = QStringLiteral("收发存汇总表"),
            .title = QStringLiteral("收发存汇总表"), .lockKey = QStringLiteral("ReportA7"), .reportId = 68, .fixedRows = 2,
            .drillsDown = true, .widthKey = QStringLiteral("RItemInOutDateResult")};
}

// The order must match inoutsummary::Column, since rows arrive as cells by position and
// relationReport reads a cell by that enum. There are 8 leading columns, 4 groups of 3 and 5
// closing ones: 25, equal to ColumnCount.
QList<reportgrid::Column> summaryColumns()
{
    using ui::Align;
    const ReportModule& m = reportModule();
    const QString qty = reportgrid::quantityFormat(m.intZeroNumber);
    const QString price = reportgrid::priceFormat(m.intPriceNumber);
    const QString amount = QStringLiteral("#,###0.00");
    QList<reportgrid::Column> columns{
        {QStringLiteral("级次"), QString(), 700, Align::Center},
        {QStringLiteral("会计期间"), QString(), 900, Align::Left, QString(), true},
        {m.gItemAllName + QStringLiteral("代码"), QString(), 1300, Align::Left},
        {m.gItemAllName + QStringLiteral("名称"), QString(), 1800, Align::Left},
        {QStringLiteral("规格型号"), QString(), 1300, Align::Left},
        {QStringLiteral("仓库代码"), QString(), 900, Align::Left, QString(), true},
        {QStringLiteral("仓库名称"), QString(), 900, Align::Left, QString(), true},
        {QStringLiteral("计量单位"), QString(), 900, Align::Left},
    };
    // Each group adds three columns in the order of the enum: opening is 8 to 10, receipts 11 to
    // 13, issues 14 to 16, closing 17 to 19.
    for (const QString& group : {QStringLiteral("期初结存"), QStringLiteral("本期收入"), QStringLiteral("本期发出"),
                                 QStringLiteral("期末结存")}) {
        columns << reportgrid::Column{group, QStringLiteral("数量"), 1000, Align::Right, qty}
                << reportgrid::Column{group, QStringLiteral("单价"), 1000, Align::Right, price}
                << reportgrid::Column{group, QStringLiteral("金额"), 1200, Align::Right, amount};
    }
    columns << reportgrid::Column{QStringLiteral("最低库存"), QString(), 1000, Align::Right, qty}
            << reportgrid::Column{QStringLiteral("最高库存"), QString(), 1000, Align::Right, qty}
            << reportgrid::Column{QStringLiteral("年*100+月"), QString(), 900, Align::Left, QString(), true}
            << reportgrid::Column{QStringLiteral("物料代码"), QString(), 900, Align::Left, QString(), true}
            << reportgrid::Column{QStringLiteral("仓库代码"), QString(), 900, Align::Left, QString(), true};
    return columns;
}

// The item columns keep their places whether or not `byItem` is set, so the quantity is at index 6
// and the amount at 8 in both modes, as showSalesOrders relies on.
QList<reportgrid::Column> salesOrderColumns(bool byItem)
{
    using ui::Align;
    const QString qty = reportgrid::quantityFormat(reportModule().intZeroNumber);
    return {
        {QStringLiteral("级次"), QString(), 500, Align::General},
        {QStringLiteral("客户代码"), QString(), 1300, Align::Left},
        {QStringLiteral("客户名称"), QString(), 1800, Align::Left},
        {QStringLiteral("物料代码"), QString(), 1300, Align::Left, QString(), !byItem},
        {QStringLiteral("物料名称"), QString(), 1800, Align::Left, QString(), !byItem},
        {QStringLiteral("规格型号"), QString(), 1300, Align::Left, QString(), !byItem},
        {QStringLiteral("订单数量"), QString(), 1100, Align::Right, qty},
        {QStringLiteral("计量单位"), QString(), 900, Align::Left},
        {QStringLiteral("金额"), QString(), 1200, Align::Right, QStringLiteral("#,###0.00")},
        {QStringLiteral("出库数"), QString(), 1100, Align::Right, qty},
        {QStringLiteral("未出库"), QString(), 1100, Align::Right, qty},
    };
}

// A colour setting holds a colour number: red in the low byte, then green, then blue.
QColor colourNumber(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    // For example 255 gives pure red and 65280 pure green. Text that is not a decimal number gives
    // an invalid colour, which the caller takes as no colouring.
    return ok ? QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF)) : QColor();
}

// Replaces the grid's data rows with `rows`, which are moved from and must not be used afterwards.
// Cutting the row count to the fixed rows drops the former data and keeps the headings.
void fill(ui::FlexGrid& grid, ui::PackedRows&& rows, frmstatus& status)
{
    status.setText(QStringLiteral("正在生成报表..."));
    grid.setRowCount(grid.fixedRows());
    grid.beginBulk();
    reportgrid::appendRows(grid, std::move(rows));
    grid.endBulk();
    reportgrid::showFilled(grid);
}

} // namespace

ItemInOutDateResult::ItemInOutDateResult(QWidget* parent) : ReportResultWindow(summarySetup(), parent)
{
    reportgrid::layout(*vsf1, summaryColumns(), reportgrid::Widths::Set);
}

// Defined here, where ItemInOutDateFind is a complete type, as destroying the dialog held by
// m_find needs.
ItemInOutDateResult::~ItemInOutDateResult() = default;

// Returns false after showing the database error. The read fills `rows` and `widths` through
// references to locals, and both are used straight after backgroundquery::run returns, so the
// reading has to be over by then.
bool ItemInOutDateResult::run(const inoutsummary::Query& query, const ReportTexts& texts, const QString& tip)
{
    setTexts(texts);
    lblTip->setText(tip);
    // showSalesOrders leaves the grid with one fixed row, so the second is restored before the
    // layout.
    vsf1->setFixedRows(2);
    reportgrid::layout(*vsf1, summaryColumns());
    frmstatus status(this);
    status.move(QGuiApplication::primaryScreen()->availableGeometry().center() - status.rect().center());
    status.show();
    // Lets the status window paint before the reading starts.
    ui::prompts().pumpEvents();
    // Set from here to both ways out, so that a close request delivered meanwhile is ignored
    // instead of destroying the window under this call.
    m_running = true;
    // Made ready for the grid on the reading thread: the grid takes them whole.
    ui::PackedRows rows(vsf1->columnCount());
    try {
        // The widths the operator left come with the goods' categories.
        QList<db::Recordset> widths;
        // widthKey() is evaluated here, on the calling thread, and its result copied into the
        // lambda. The lambda itself must not touch the grid or other widgets, since it runs on the
        // reading thread.
        backgroundquery::run([&, key = widthKey()](db::Connection& connection) {
            inoutsummary::read(connection, query, {gridwidths::reading(key, 1)}, widths,
                               [&rows](QByteArray&& cells, inoutsummary::RowKind kind, bool hidden) {
                                   // Subtotals and the 合计 row get the same look; only item rows
                                   // differ. Hidden rows are appended too, marked as such.
                                   rows.append(std::move(cells), reportgrid::rowLook(kind != inoutsummary::RowKind::Item, hidden));
                               });
        });
        // One statement was sent alongside, so its answer is the first and only one.
        setStoredWidths(widths.at(0));
    } catch (const db::DbError& e) {
        m_running = false;
        // Closed before the message, so the status window does not stand beside it.
        status.close();
        ui::prompts().message(e.message(), reportModule().msgTitle, ui::Icon::Warning);
        return false;
    }
    fill(*vsf1, std::move(rows), status);
    // Replaced only after a successful read, so drilling down uses the dates and check state of
    // the rows on show.
    m_lines = inoutsummary::drillLines(query);
    m_running = false;
    return true;
}

bool ItemInOutDateResult::showSalesOrders(const saleordersum::Filter& filter, bool byItem, bool subtotals, int lowest,
                                          int highest)
{
    // This list has a single heading row; the total check below counts on it.
    vsf1->setFixedRows(1);
    reportgrid::layout(*vsf1, salesOrderColumns(byItem), reportgrid::Widths::Set);
    QList<saleordersum::Record> records;
    try {
        mdlMain::DbScope scope;
        // Without a usable scope nothing is queried and the caller gets false.
        if (!scope)
            return false;
        records = saleordersum::sp_GS_saleOrderSum(*scope, filter, byItem);
    } catch (const db::DbError& e) {
        ui::prompts().message(e.message(), reportModule().msgTitle, ui::Icon::Warning);
        return false;
    }
    const QColor subtotalColour = colourNumber(session().gColor2);
    double qty = 0;
    double amount = 0;
    for (const saleordersum::Record& r : records) {
        const bool detail = !r.subtotal;
        // The level limits, both inclusive, apply to subtotals alone; detail rows are listed
        // whatever their level.
        if (!detail && (!subtotals || r.level < lowest || r.level > highest))
            continue;
        // A subtotal's number loses its last two characters before the label: "AB12" becomes
        // "AB(小计)". It must have at least two.
        const QString code = detail ? r.customerNumber : r.customerNumber.chopped(2) + QStringLiteral("(小计)");
        const int row = reportgrid::appendDataRow(
            *vsf1, {QString::number(r.level), code, r.customerName, r.itemNumber, r.itemName, r.model,
                    reportgrid::cellNumber(r.qty), r.unitName, reportgrid::cellNumber(r.amountTax), QString(), QString()});
        // Only detail rows are summed, since a subtotal repeats amounts already counted: details
        // of 3 and 5 with a subtotal of 8 total 8, not 16.
        if (detail) {
            qty += r.qty;
            amount += r.amountTax;
        } else if (subtotalColour.isValid()) {
            vsf1->setRowBackground(row, subtotalColour);
        }
    }
    // One row is the heading, so more than one means there is data to total.
    if (vsf1->rowCount() > 1) {
        // Starts as one empty text per column, so the indexes set below must stay within the 11
        // columns.
        QStringList total(salesOrderColumns(byItem).size());
        total[1] = reportgrid::TotalLabel;
        total[6] = reportgrid::cellNumber(qty);
        total[8] = reportgrid::cellNumber(amount);
        total[9] = total[10] = QStringLiteral("0");
        reportgrid::appendTotalRow(*vsf1, total);
    }
    return true;
}

QStringList ItemInOutDateResult::headerTexts() const
{
    return {texts().itemRangeText, texts().partnerRangeText};
}

ItemInOutDateFind& ItemInOutDateResult::findDialog()
{
    // Made on first use and then kept, so the entries survive from one filter to the next. The
    // window is also its Qt parent, but m_find is destroyed before the base class deletes
    // children, so it is deleted once.
    if (!m_find)
        m_find = std::make_unique<ItemInOutDateFind>(*this);
    return *m_find;
}

void ItemInOutDateResult::filter()
{
    ui::prompts().exec(findDialog());
}

// Item rows only: a subtotal and the 合计 row have no item code.
void ItemInOutDateResult::relationReport()
{
    // The key comes from the ItemKey column, not the displayed code; m_lines supplies the dates,
    // kinds and check state.
    frmGoodsInOutDetailResult::drillToItem(*this, currentDataText(inoutsummary::ItemKey), m_lines);
}

// The window stays while its summary is being built.
void ItemInOutDateResult::closeEvent(QCloseEvent* event)
{
    if (m_running)
        event->ignore();
    else
        ReportResultWindow::closeEvent(event);
}
