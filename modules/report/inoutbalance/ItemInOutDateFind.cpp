/*
 * Builds the condition dialog of the stock summary and turns its entries into a query. The
 * constructor lays out the inputs, some of them hidden with fixed choices; cmdXPOK_Click checks
 * the dates, fills an inoutsummary::Query and the header texts, and hands both to the result
 * window, which does the reading and showing. find1 takes the same inputs to the sales-order
 * summary instead. The dialog closes only after a successful run, so a failed one leaves the
 * entries ready for another try.
 */
#include "modules/report/inoutbalance/ItemInOutDateFind.h"

#include "common/Session.h"
#include "modules/report/CodeBox.h"
#include "modules/report/ReportModule.h"
#include "modules/report/ReportQuery.h"
#include "modules/report/inoutbalance/InOutSummary.h"
#include "modules/report/inoutbalance/ItemInOutDateResult.h"
#include "modules/report/inoutbalance/SaleOrderSum.h"
#include "platform/ui/input/CodeCombo.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/prompts/PromptService.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Each entry is a pair: the text shown, then the code it stands for, which callers read back with
// currentCell(1). `chosen` is the position in the list, not a code: in the bill status list,
// position 2 is the entry with code 10.
ui::CodeCombo* addCombo(QHBoxLayout& row, QWidget* parent, const QString& label, const QString& name,
                        const QList<QStringList>& entries, int chosen)
{
    row.addWidget(new QLabel(label, parent));
    auto* combo = new ui::CodeCombo(parent);
    combo->setObjectName(name);
    for (const QStringList& entry : entries)
        combo->addRow(entry);
    combo->setCurrentIndex(chosen);
    row.addWidget(combo);
    return combo;
}

} // namespace

// The result window is the dialog's parent and is also kept as a reference, so it must outlive the
// dialog.
ItemInOutDateFind::ItemInOutDateFind(ItemInOutDateResult& result) : QDialog(&result), m_result(result)
{
    const ReportModule& m = reportModule();
    setObjectName(QStringLiteral("ItemInOutDateFind"));
    setWindowTitle(QStringLiteral("收发存汇总表"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("条件"), this);
    auto* rows = new QVBoxLayout(frame);
    auto* dates = new QHBoxLayout;
    const reportquery::DateRange range = reportquery::addDateRange(*dates, frame, QStringLiteral("起始日期:"));
    DTPicker1 = range.begin;
    DTPicker2 = range.end;
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker2->setObjectName(QStringLiteral("DTPicker2"));
    dates->addStretch();
    auto* codes = new QHBoxLayout;
    const reportquery::CodeBoxes boxes = reportquery::addCodeBoxes(*codes, frame, m.gItemAllName + QStringLiteral("代码："), 3);
    txt[0] = boxes.from;
    txt[1] = boxes.to;
    // stockBox stays null unless the session keeps all kinds, so every use of it needs a null
    // check.
    if (session().allKinds())
        stockBox = reportquery::addStockBox(*codes, frame);
    auto* lists = new QHBoxLayout;
    // The codes must equal the values of inoutsummary::Status, as they go into the query as plain
    // numbers. The default is position 2, code 10, AllStates.
    PC[1] = addCombo(*lists, frame, QStringLiteral("单据状态:"), QStringLiteral("PC1"),
                     {{QStringLiteral("未审核"), QStringLiteral("0")}, {QStringLiteral("审核"), QStringLiteral("1")},
                      {QStringLiteral("全部"), QStringLiteral("10")}}, 2);
    lists->addSpacing(12);
    // The codes are those of inoutsummary::Display, listed here from the fullest choice down, so
    // position 0 is code 10, DetailAndSubtotals.
    PC[0] = addCombo(*lists, frame, QStringLiteral("显示列表："), QStringLiteral("PC0"),
                     {{QStringLiteral("明细+小计"), QStringLiteral("10")}, {QStringLiteral("只显示明细"), QStringLiteral("1")},
                      {QStringLiteral("只显示小计"), QStringLiteral("0")}}, 0);
    lists->addStretch();
    auto* options = new QHBoxLayout;
    // Check1 is in no layout and stays hidden and ticked, yet it is still read: it sets
    // query.subtotals and the subtotals argument in find1.
    Check1 = new QCheckBox(QStringLiteral("分级汇总"), frame);
    Check1->setChecked(true);
    Check1->setVisible(false);
    Check2 = new QCheckBox(QStringLiteral("无发生额不显示"), frame);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check4 = new QCheckBox(QStringLiteral("余额为零不显示"), frame);
    Check4->setObjectName(QStringLiteral("Check4"));
    QList<QStringList> levels;
    for (int level = 1; level <= 10; ++level)
        levels << QStringList{QString::number(level), QString::number(level)};
    auto* hiddenLists = new QHBoxLayout;
    // Positions count from 0, so 0 and 9 choose levels 1 and 10, the whole span find1 passes on.
    levelFrom = addCombo(*hiddenLists, frame, QStringLiteral("汇总级别"), QStringLiteral("PC3"), levels, 0);
    levelTo = addCombo(*hiddenLists, frame, QStringLiteral("至"), QStringLiteral("PC4"), levels, 9);
    // Every entry of this layout is a label or a combo, so widget() is not null here. A stretch or
    // spacing added to it would return null and break the loop.
    for (int i = 0; i < hiddenLists->count(); ++i)
        hiddenLists->itemAt(i)->widget()->setVisible(false);
    // Deleting the layout frees only its items. The labels and combos are children of `frame` and
    // live on, so levelFrom and levelTo stay valid.
    delete hiddenLists;
    options->addWidget(Check2);
    options->addWidget(Check4);
    options->addStretch();
    for (QHBoxLayout* row : {dates, codes, lists, options})
        rows->addLayout(row);
    layout->addWidget(frame);
    reportquery::addDialogButtons(*layout, *this, [this] { cmdXPOK_Click(); });
    // Taken last, since the size hint must cover every row and the buttons.
    setFixedSize(sizeHint());
}

// Collects the entries into a query and runs it in the result window. A refused date range returns
// before anything is built and leaves the dialog open.
void ItemInOutDateFind::cmdXPOK_Click()
{
    const ReportModule& m = reportModule();
    const QString begin = DTPicker1->isoText();
    const QString end = DTPicker2->isoText();
    if (reportquery::refusesRange(begin, end))
        return;
    inoutsummary::Query query;
    query.begin = QDate::fromString(begin, Qt::ISODate);
    query.end = QDate::fromString(end, Qt::ISODate);
    query.goods = CodeRange(txt[0]->text(), txt[1]->text());
    query.status = PC[1]->currentCell(1).toInt();
    query.display = PC[0]->currentCell(1).toInt();
    query.hideIdle = Check2->isChecked();
    query.hideZero = Check4->isChecked();
    query.subtotals = Check1->isChecked();
    query.quantityDecimals = m.intZeroNumber;
    // Without a stock box the warehouse stays empty, which the query takes as the whole company.
    if (stockBox)
        query.warehouse = stockBox->text().trimmed();
    ReportTexts texts;
    texts.beginDate = texts.beginDateText = begin;
    texts.endDate = texts.endDateText = end;
    texts.itemRangeText = query.goods.description();
    // The partner text carries the date range in this report; the result window prints it as the
    // second header line, below the goods range.
    texts.partnerRangeText = QStringLiteral("日期：") + begin + QStringLiteral("至") + end;
    QString tip = m.gItemAllName + QStringLiteral("代码:") + texts.itemRangeText + QStringLiteral("  ") + texts.partnerRangeText;
    if (!query.warehouse.isEmpty())
        tip += QStringLiteral("  仓库代码:") + query.warehouse;
    // The run pumps events while it works, so without this a second press of 确定 could start
    // another run inside the first.
    setEnabled(false);
    const bool ok = m_result.run(query, texts, tip);
    setEnabled(true);
    if (ok)
        accept();
}

// Returns what showSalesOrders returns. The levels come from the hidden combos, so subtotals of
// levels 1 to 10 are asked for unless those are changed in code.
bool ItemInOutDateFind::find1(int intType)
{
    saleordersum::Filter filter;
    filter.goods = CodeRange(txt[0]->text(), txt[1]->text());
    filter.status = PC[1]->currentCell(1).toInt();
    return m_result.showSalesOrders(filter, intType == 1, Check1->isChecked(), levelFrom->currentCell(1).toInt(),
                                    levelTo->currentCell(1).toInt());
}
