/*
 * Lists the single receipt and issue lines of a period, either for the window's own query dialog
 * or as a drill-down from another report. run() sets the texts and calls fill(), which reads on a
 * background thread into compact rows and gives them to the grid when complete. drillToItem() and
 * drillDown() instead open a second, modal instance that takes its rows from a reader function and
 * its texts from the calling window.
 */
#include "modules/report/detail/frmGoodsInOutDetailResult.h"

#include "modules/report/BackgroundQuery.h"
#include "modules/report/ReportGrid.h"
#include "modules/report/ReportModule.h"
#include "modules/report/detail/ReportBillViewer.h"
#include "modules/report/detail/frmGoodsInOutDetailFind.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/grid/CompactRows.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexModel.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/prompts/PromptService.h"

#include <QAction>
#include <QLabel>

namespace {

// Shown while the background read runs; the second text is the message of the error that a
// cancelled read throws.
const QString ReadingText = QStringLiteral("正在查询收发明细表，请稍候……\n查询的时间太长时，可以按“取消”停止它。");
const QString CancelledText = QStringLiteral("已按“取消”，收发明细表的查询停止了，没有列出明细。可以缩小日期范围或代码范围后重新查询。");

ReportWindowSetup detailSetup()
{
    ReportWindowSetup setup{.name = QStringLiteral("frmGoodsInOutDetailResult"), .caption = QStringLiteral("收发明细表"),
                            .title = QStringLiteral("收发明细表"), .lockKey = QStringLiteral("ReportA2"), .reportId = 63,
                            .fixedRows = 2, .drillsDown = true};
    setup.relationMenuTitle = QStringLiteral("关联单据(&V)");
    setup.relationCaption = QStringLiteral("关联单据查看");
    setup.relationKey = Qt::Key_S;
    return setup;
}

// Sixteen columns: a hidden one, seven that describe the line, and four each for receipts and
// issues. The cells of a line are shown by position, so a change of order here needs the same
// change where the rows are made.
QList<reportgrid::Column> detailColumns()
{
    using ui::Align;
    const ReportModule& m = reportModule();
    const QString qty = reportgrid::quantityFormat(m.intZeroNumber);
    const QString price = reportgrid::priceFormat(m.intPriceNumber);
    const QString amount = reportgrid::AmountFormat;
    QList<reportgrid::Column> columns{
        {QString(), QString(), 900, Align::General, QString(), true},
        // Wide enough for a whole date, number (LL2612050001) and kind name.
        {QStringLiteral("日期"), QString(), 1150, Align::Center},
        {QStringLiteral("单据编号"), QString(), 1600, Align::Left},
        {QStringLiteral("单据类型"), QString(), 1250, Align::Center},
        {m.gItemAllName + QStringLiteral("代码"), QString(), 1305, Align::Left},
        {m.gItemAllName + QStringLiteral("名称"), QString(), 1515, Align::Left},
        {QStringLiteral("规格型号"), QString(), 1590, Align::Left},
        {QStringLiteral("备注"), QString(), 900, Align::Left},
    };
    // A 合计 of 12,345,678.90 at 12,345.68 shows whole.
    for (const QString& group : {QStringLiteral("入库"), QStringLiteral("出库")}) {
        columns << reportgrid::Column{group, QStringLiteral("计量单位"), 900, Align::Left}
                << reportgrid::Column{group, QStringLiteral("数量"), 1200, Align::Right, qty}
                << reportgrid::Column{group, QStringLiteral("单价"), 1150, Align::Right, price}
                << reportgrid::Column{group, QStringLiteral("金额"), 1500, Align::Right, amount};
    }
    return columns;
}

} // namespace

frmGoodsInOutDetailResult::frmGoodsInOutDetailResult(Caller openedBy, QWidget* parent)
    : ReportResultWindow(detailSetup(), parent)
{
    lblTip->setVisible(true);
    reportgrid::layout(*vsf1, detailColumns(), reportgrid::Widths::Set);
    // A drill-down gets its rows from its caller, so the commands that query or print are hidden.
    // The positions count the tool bar's items with their separators and have to follow any change
    // to that bar.
    if (openedBy == Caller::DrillDown) {
        for (const char* name : {"MenuPreview", "MenuPrint", "MenuPrintModle", "MenuA001"})
            menu(QLatin1String(name))->setVisible(false);
        // 过滤 with its separator, 预览, 打印 and theirs: a drill-down has neither query nor template.
        for (int position : {1, 2, 3, 4, 5})
            Toolbar1->at(position)->setVisible(false);
    }
}

frmGoodsInOutDetailResult::~frmGoodsInOutDetailResult() = default;

bool frmGoodsInOutDetailResult::fill(const movementdetail::Query& query)
{
    reportgrid::layout(*vsf1, detailColumns());
    // The lines are read on a thread and a connection of their own, the window painting
    // meanwhile; the grid takes them once they are all in.
    return streamRows([this, &query](db::Connection&, ui::FlexGrid& grid) {
        // Kept compactly as they come: a bill's cells once for its lines, an item's once for all
        // of its; the grid makes a page's texts when it shows them.
        using Repeats = ui::CompactRows::Repeats;
        // The three repeat rules belong, in this order, to the bill, goods and line parts that the
        // sink appends below; both lists must keep the same order.
        auto rows = std::make_shared<ui::CompactRows>(
            std::vector<Repeats>{Repeats::AsRowBefore, Repeats::Anywhere, Repeats::Never});
        std::vector<ui::FlexRow> unread;
        QStringList total;
        movementdetail::RowSink sink;
        sink.dataRow = [&rows](QByteArrayView bill, QByteArrayView goods, QByteArrayView line) {
            rows->append({bill, goods, line});
        };
        // Held back until the data rows are in the grid, so that it can be appended as the last
        // row.
        sink.totalRow = [&total](const QStringList& cells) { total = cells; };
        if (!backgroundquery::runCancellable(this, ReadingText,
                                             [&](db::Connection& connection) {
                                                 movementdetail::read(connection, query, sink);
                                                 // Made while still in the background task, and after
                                                 // the read, since the number of rows is not known
                                                 // before.
                                                 unread = ui::FlexModel::unreadRows(rows->count());
                                             }))
            throw db::DbError(CancelledText);
        // Both are moved into the grid and must not be used after this line.
        reportgrid::showRows(grid, std::move(rows), std::move(unread));
        if (!total.isEmpty())
            reportgrid::appendTotalRow(grid, total);
    });
}

// The texts and the tip line are set before the read, so they already describe the new query while
// it runs, and still do if it fails or is cancelled.
bool frmGoodsInOutDetailResult::run(const movementdetail::Query& query)
{
    ReportTexts texts;
    texts.beginDate = texts.beginDateText = query.beginDate;
    texts.endDate = texts.endDateText = query.endDate;
    texts.itemRangeText = query.codes.description();
    texts.partnerRangeText = CodeRange().description();
    setTexts(texts);
    lblTip->setText(QStringLiteral("起始日期: ") + query.beginDate + QStringLiteral("  截止日期: ") + query.endDate
                    + QStringLiteral("\r\n") + reportModule().gItemAllName + QStringLiteral("代码:") + texts.itemRangeText);
    return fill(query);
}

// Opens the lines behind one item row of another report. The query is taken by value, so narrowing
// it to the item's code leaves the caller's own untouched. A row without a code and the total row
// stand for no single item and open nothing.
void frmGoodsInOutDetailResult::drillToItem(ReportResultWindow& from, const QString& code, movementdetail::Query lines)
{
    if (code.isEmpty() || code == reportgrid::TotalLabel)
        return;
    lines.exactCode = code;
    // A line of a kind on neither side would show without figures.
    if (!lines.kinds)
        lines.kinds = lines.receiptKinds + lines.issueKinds;
    lines.priceDecimals = reportModule().intPriceNumber;
    drillDown(from, [&lines](db::Connection& c) { return movementdetail::read(c, lines); });
}

// Built on first use and kept with the window, so its conditions survive from one opening to the
// next.
frmGoodsInOutDetailFind& frmGoodsInOutDetailResult::findDialog()
{
    if (!m_find)
        m_find = std::make_unique<frmGoodsInOutDetailFind>(*this);
    return *m_find;
}

// The detail window lives on the stack and is gone when its modal loop ends, so nothing may keep a
// pointer to it. Rows are read before it is shown, and a failed read returns without opening it.
// An empty column list keeps the layout from the constructor.
void frmGoodsInOutDetailResult::drillDown(ReportResultWindow& from, const std::function<ReportRows(db::Connection&)>& read,
                                          const QList<reportgrid::Column>& columns)
{
    frmGoodsInOutDetailResult detail(Caller::DrillDown, &from);
    if (!columns.isEmpty()) {
        // Widths of another layout are kept apart from those of the window's own.
        detail.setWidthKey(detail.widthKey() + QString::number(columns.size()));
        reportgrid::layout(*detail.vsf1, columns, reportgrid::Widths::Set);
    }
    if (!detail.showRows(read))
        return;
    // The rows come from the calling report's range, so its texts and tip line are taken over
    // instead of being built from a query.
    detail.setTexts(from.texts());
    detail.lblTip->setText(from.lblTip->text());
    ui::prompts().exec(detail);
}

void frmGoodsInOutDetailResult::filter()
{
    ui::prompts().exec(findDialog());
}

qint64 frmGoodsInOutDetailResult::takeCurrentBill() const
{
    return reportbills::currentBill(*vsf1);
}

// The bill is that of the grid's current row, so what opens depends on where the cursor stands.
void frmGoodsInOutDetailResult::relationReport()
{
    reportbills::showBill(takeCurrentBill(), this);
}
