/*
 * Shows the stock ledger of one goods item at a time and steps through the items that the last
 * query selected. run() reads the item ids, keeps them with the query's dates and shows the first;
 * the tool bar and the item picker then move m_index, and showItem() builds the ledger for it over
 * the same dates. No ledger is kept, so going back to an item reads it again. The query dialog
 * calls run() on this window, which creates and owns that dialog.
 */
#include "modules/report/detail/frmGoodsDetailByItemResult.h"

#include "basedata/clsBaseItem.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "modules/report/CodeRange.h"
#include "modules/report/ReportGrid.h"
#include "modules/report/ReportModule.h"
#include "modules/report/detail/ReportBillViewer.h"
#include "modules/report/detail/StockLedger.h"
#include "modules/report/detail/frmGoodsDetailByItemFind.h"
#include "platform/db/DbError.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/prompts/PromptService.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

ReportWindowSetup ledgerSetup()
{
    ReportWindowSetup setup{.name = QStringLiteral("frmGoodsDetailByItemResult"), .caption = QStringLiteral("库存台账"),
                            .title = QStringLiteral("库存台账"), .lockKey = QStringLiteral("ReportA100"), .reportId = 74,
                            .fixedRows = 2, .drillsDown = true};
    setup.relationMenuTitle = QStringLiteral("关联报表(&V)");
    setup.widthKey = QStringLiteral("RfrmGoodsDetailByItemResult");
    // The template's first field is the bill id.
    setup.printsKeyColumn = true;
    return setup;
}

// The order has to stay that of stockledger::Column, as the ledger's rows are appended as they
// come: ten single columns, three groups of three and the memo make its 20. A hidden column keeps
// its place for the same reason. The number formats are read from the report settings on every
// call.
QList<reportgrid::Column> ledgerColumns()
{
    using ui::Align;
    const ReportModule& m = reportModule();
    const QString qty = reportgrid::quantityFormat(m.intZeroNumber);
    const QString price = reportgrid::priceFormat(m.intPriceNumber);
    QList<reportgrid::Column> columns{
        // The bill id stays out of sight: the bill viewer and drill-downs read it.
        {QStringLiteral("finterid"), QString(), 900, Align::General, QString(), true},
        {QStringLiteral("fPeriod"), QString(), 900, Align::General, QString(), true},
        {QStringLiteral("fItemId"), QString(), 900, Align::General, QString(), true},
        {QStringLiteral("会计期间"), QString(), 900, Align::General, QString(), true},
        {QStringLiteral("日期"), QString(), 1150, Align::Center},
        {QStringLiteral("凭证字"), QString(), 900, Align::General, QString(), true},
        {QStringLiteral("类型"), QString(), 1300, Align::Left},
        {QStringLiteral("摘要"), QString(), 2200, Align::Left},
        {QStringLiteral("单据编号"), QString(), 1500, Align::Left},
        {QStringLiteral("计量单位"), QString(), 900, Align::Left},
    };
    // Counted from 0, this puts the receipts at columns 10 to 12, the issues at 13 to 15 and the
    // balance at 16 to 18, as InQty to BalanceAmount have them.
    for (const QString& group : {QStringLiteral("收入"), QStringLiteral("发出"), QStringLiteral("结余")}) {
        columns << reportgrid::Column{group, QStringLiteral("数量"), 1000, Align::Right, qty}
                << reportgrid::Column{group, QStringLiteral("单价"), 1000, Align::Right, price}
                << reportgrid::Column{group, QStringLiteral("金额"), 1150, Align::Right, reportgrid::AmountFormat};
    }
    columns << reportgrid::Column{QStringLiteral("备注"), QString(), 1500, Align::Left};
    return columns;
}

void warn(const QString& text)
{
    ui::prompts().message(text, reportModule().msgTitle, ui::Icon::Warning);
}

} // namespace

frmGoodsDetailByItemResult::frmGoodsDetailByItemResult(QWidget* parent) : ReportResultWindow(ledgerSetup(), parent)
{
    // The stepping tool bar takes the place of the report's usual one.
    Toolbar1->hide();
    Toolbar2 = new ui::KeyedToolBar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->addButton(QStringLiteral("Filter"), QStringLiteral("过滤"));
    Toolbar2->addSeparatorItem();
    Toolbar2->addButton(QStringLiteral("Skip"), QStringLiteral("跳转"));
    Toolbar2->addSeparatorItem();
    Toolbar2->addButton(QStringLiteral("First"), QStringLiteral("首页"));
    Toolbar2->addButton(QStringLiteral("Back"), QStringLiteral("后退"));
    Toolbar2->addButton(QStringLiteral("Next"), QStringLiteral("前进"));
    Toolbar2->addButton(QStringLiteral("End"), QStringLiteral("末页"));
    Toolbar2->addSeparatorItem();
    Toolbar2->addButton(QStringLiteral("Preview"), QStringLiteral("预览"));
    Toolbar2->addButton(QStringLiteral("Print"), QStringLiteral("打印"));
    Toolbar2->addSeparatorItem();
    Toolbar2->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    connect(Toolbar2, &ui::KeyedToolBar::clicked, this, &frmGoodsDetailByItemResult::onStep);
    // Index 0 puts the bar above everything else in the window. The cast is unchecked and relies
    // on the base window's layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, Toolbar2);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setFont(QFont(QStringLiteral("宋体"), 10));
    // Room to grow, or the wrapping label breaks its one line of code, name and model.
    Label2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    filterBar()->addWidget(Label2, 1);
    lblTip->hide();
    reportgrid::layout(*vsf1, ledgerColumns(), reportgrid::Widths::Set);
    // With no items yet, index 0 counts as both the first and the last, so all four stepping
    // buttons start disabled.
    setSteps();
}

// Defined here, where frmGoodsDetailByItemFind is a complete type, because the unique_ptr in the
// header has to be able to delete it.
frmGoodsDetailByItemResult::~frmGoodsDetailByItemResult() = default;

// Handles the stepping keys itself and leaves the others, such as Filter, Preview, Print and Exit,
// to the base window. The targets need no check here, since showItem() refuses an index outside
// the list: End on an empty list asks for -1.
void frmGoodsDetailByItemResult::onStep(const QString& key)
{
    if (key == QLatin1String("First"))
        showItem(0);
    else if (key == QLatin1String("Back"))
        showItem(m_index - 1);
    else if (key == QLatin1String("Next"))
        showItem(m_index + 1);
    else if (key == QLatin1String("End"))
        showItem(int(m_items.size()) - 1);
    else if (key == QLatin1String("Skip"))
        skipToItem();
    else
        onToolbar(key);
}

// The ids are read into a local list first, so a failed read leaves the former items, dates and
// ledger in place and the user can go on stepping through them. The members change once the read
// has succeeded.
bool frmGoodsDetailByItemResult::run(const stockledger::ItemQuery& query)
{
    QList<qint64> items;
    try {
        mdlMain::DbScope scope;
        if (!scope)
            return false;
        items = stockledger::items(*scope, query);
    } catch (const db::DbError& e) {
        // A partial list would step through some of the items as if they were all.
        ui::prompts().message(e.message(), reportModule().msgTitle, ui::Icon::Critical);
        return false;
    }
    // An empty selection is no error, but the former ledger must not stay under the new query: the
    // list, the item line and the grid's data rows are cleared, with the header rows kept, before
    // the message appears.
    if (items.isEmpty()) {
        m_items.clear();
        m_index = 0;
        setSteps();
        Label2->clear();
        vsf1->setRowCount(vsf1->fixedRows());
        warn(QStringLiteral("没有符合条件的数据!"));
        return false;
    }
    m_items = items;
    m_begin = query.begin;
    m_end = query.end;
    // The report prints these texts, so they are set from the query that selected the items. They
    // hold for all its items; what differs from item to item is the line in Label2.
    ReportTexts texts;
    texts.beginDate = texts.beginDateText = m_begin.toString(Qt::ISODate);
    texts.endDate = texts.endDateText = m_end.toString(Qt::ISODate);
    texts.itemRangeText = CodeRange(query.from, query.to).description();
    texts.partnerRangeText = CodeRange().description();
    setTexts(texts);
    reportgrid::layout(*vsf1, ledgerColumns());
    return showItem(0);
}

// Matches the buttons to m_index and has to run after either the index or the list changes. With
// three items, index 0 leaves Next and End enabled, index 1 all four, and index 2 First and Back.
void frmGoodsDetailByItemResult::setSteps()
{
    const bool atFirst = m_index <= 0;
    const bool atLast = m_index >= int(m_items.size()) - 1;
    for (const char* key : {"First", "Back"})
        Toolbar2->byKey(QLatin1String(key))->setEnabled(!atFirst);
    for (const char* key : {"Next", "End"})
        Toolbar2->byKey(QLatin1String(key))->setEnabled(!atLast);
}

bool frmGoodsDetailByItemResult::showItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return false;
    // Set before the read because the lambda below finds the item through m_index. It is not set
    // back when the read fails, so the buttons then count from the item that was asked for.
    m_index = index;
    setSteps();
    const ReportModule& m = reportModule();
    return streamRows([this, &m](db::Connection& connection, ui::FlexGrid& grid) {
        const stockledger::Ledger ledger =
            stockledger::build(connection, m_items.at(m_index), m_begin, m_end, m.intPriceNumber);
        if (ledger.item.found)
            Label2->setText(m.gItemAllName + QStringLiteral("代码：") + ledger.item.number + QStringLiteral("，") + m.gItemAllName
                            + QStringLiteral("名称：") + ledger.item.name + QStringLiteral("，规格型号：") + ledger.item.model);
        for (qsizetype i = 0; i < ledger.rows.size(); ++i) {
            // The first row is the opening balance and the last one the range's totals, and both
            // are styled as total rows. Five bill lines make seven rows: 0 and 6 are edges, 1 to 5
            // are data.
            const bool edge = i == 0 || i == ledger.rows.size() - 1;
            edge ? reportgrid::appendTotalRow(grid, ledger.rows.at(i)) : reportgrid::appendDataRow(grid, ledger.rows.at(i));
        }
    });
}

// Lets the user pick an item from the base data and goes to its place in the current list. The
// list itself is not widened: an item that the query did not select is refused with a message.
void frmGoodsDetailByItemResult::skipToItem()
{
    clsBaseItem picker;
    picker.ShowItems(3, QStringLiteral("fNumber"), QString(), session().connection, clsBaseItem::PickMode,
                     QString::fromLatin1(clsBaseItem::CallerCode), 0, QString());
    bool ok = false;
    const qint64 id = picker.ItemId.toLongLong(&ok);
    // A text that is no number, the empty one included, gives -1 just as an id missing from the
    // list does, so both end in the same warning.
    const int at = ok ? int(m_items.indexOf(id)) : -1;
    if (at < 0) {
        warn(QStringLiteral("当前") + reportModule().gItemAllName + QStringLiteral("不在选定的范围内!"));
        return;
    }
    showItem(at);
}

qint64 frmGoodsDetailByItemResult::takeCurrentBill() const
{
    return reportbills::currentBill(*vsf1);
}

void frmGoodsDetailByItemResult::relationReport()
{
    reportbills::showBill(takeCurrentBill(), this);
}

void frmGoodsDetailByItemResult::finishReport(rk::Report& report)
{
    // Header control 4 carries the item line instead of a range.
    report.setHeaderText(4, Label2->text());
}

// Created on first use and then kept, so the dialog opens again with the entries of the last time.
frmGoodsDetailByItemFind& frmGoodsDetailByItemResult::findDialog()
{
    if (!m_find)
        m_find = std::make_unique<frmGoodsDetailByItemFind>(*this);
    return *m_find;
}

void frmGoodsDetailByItemResult::filter()
{
    ui::prompts().exec(findDialog());
}
