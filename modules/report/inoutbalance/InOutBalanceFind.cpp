/*
 * Builds the query dialog for one of two report kinds and turns its entries into a run of the
 * result window. The constructor lays out the date, code and option controls and leaves DTPicker2
 * null for the daily report; cmdXPOK_Click() takes that null as the sign of the daily kind. It
 * reads the controls into the query, the row options and the texts, hands them to the result
 * window's run(), and closes the dialog only when that succeeds.
 */
#include "modules/report/inoutbalance/InOutBalanceFind.h"

#include "modules/report/CodeBox.h"
#include "modules/report/ReportModule.h"
#include "modules/report/ReportQuery.h"
#include "modules/report/inoutbalance/InOutBalance.h"
#include "modules/report/inoutbalance/InOutBalanceResult.h"
#include "platform/ui/input/DatePicker.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

ui::DatePicker* addDate(QHBoxLayout& row, QWidget* parent, const QString& name, const QString& isoDate)
{
    auto* picker = new ui::DatePicker(parent);
    picker->setObjectName(name);
    picker->setIsoText(isoDate);
    row.addWidget(picker);
    return picker;
}

// The numbers become object names only; the Te array is filled separately and has to agree with
// them.
void nameBoxes(const reportquery::CodeBoxes& boxes, int from, int to)
{
    boxes.from->setObjectName(QStringLiteral("Te%1").arg(from));
    boxes.to->setObjectName(QStringLiteral("Te%1").arg(to));
}

} // namespace

// The result window is both the Qt parent and the target of each run, so it must outlive the
// dialog.
InOutBalanceFind::InOutBalanceFind(InOutBalanceResult& result) : QDialog(&result), m_result(result)
{
    const bool daily = result.kind() == InOutBalanceResult::Kind::Daily;
    setObjectName(daily ? QStringLiteral("frmInOutDailyReportFind") : QStringLiteral("frmInOUtDateReportFind"));
    setWindowTitle(daily ? QStringLiteral("收发存日报表") : QStringLiteral("收发存时间段报表"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("条件"), this);
    auto* rows = new QVBoxLayout(frame);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(daily ? QStringLiteral("日期：") : QStringLiteral("日 期："), frame));
    DTPicker1 = addDate(*dates, frame, QStringLiteral("DTPicker1"), daily ? reportquery::periodToDate() : reportquery::periodStart());
    if (!daily) {
        dates->addWidget(new QLabel(QStringLiteral("至"), frame));
        DTPicker2 = addDate(*dates, frame, QStringLiteral("DTPicker2"), reportquery::periodEnd());
    }
    dates->addStretch();
    auto* goods = new QHBoxLayout;
    const reportquery::CodeBoxes goodsBoxes = reportquery::addCodeBoxes(*goods, frame, QStringLiteral("物料代码："), 3);
    nameBoxes(goodsBoxes, 0, 1);
    auto* stocks = new QHBoxLayout;
    const reportquery::CodeBoxes stockBoxes = reportquery::addCodeBoxes(*stocks, frame, QStringLiteral("仓库代码："), 4);
    // The warehouse boxes are numbered backwards, 3 for the start and 2 for the end, unlike the
    // goods boxes with 0 and 1.
    nameBoxes(stockBoxes, 3, 2);
    Te[0] = goodsBoxes.from;
    Te[1] = goodsBoxes.to;
    Te[2] = stockBoxes.to;
    Te[3] = stockBoxes.from;
    auto* options = new QGridLayout;
    const QString captions[] = {QStringLiteral("按仓库汇总"), QStringLiteral("包含仓库调拨单"), QStringLiteral("包含库存盘点单据"),
                                QStringLiteral("当日未发生不显示"), QStringLiteral("结余为零不显示")};
    // Pointers to the members let the loop create the boxes and store them. The order has to match
    // the captions, as cmdXPOK_Click() reads each option by its member.
    QCheckBox** boxes[] = {&Check1, &Check2, &Check3, &Check4, &Check5};
    for (int i = 0; i < 5; ++i) {
        *boxes[i] = new QCheckBox(captions[i], frame);
        (*boxes[i])->setObjectName(QStringLiteral("Check%1").arg(i + 1));
        // Three boxes to a row: the fifth, with i = 4, goes to row 1, column 1.
        options->addWidget(*boxes[i], i / 3, i % 3);
    }
    for (QLayout* row : std::initializer_list<QLayout*>{dates, goods, stocks, options})
        rows->addLayout(row);
    layout->addWidget(frame);
    reportquery::addDialogButtons(*layout, *this, [this] { cmdXPOK_Click(); });
    // Comes last because the size hint must take in the controls and buttons added above.
    setFixedSize(sizeHint());
}

void InOutBalanceFind::cmdXPOK_Click()
{
    const ReportModule& m = reportModule();
    const bool daily = !DTPicker2;
    // The test for daily comes first, so DTPicker2 is not dereferenced when it is null. A refused
    // range leaves the dialog open with its entries.
    if (!daily && reportquery::refusesRange(DTPicker1->isoText(), DTPicker2->isoText()))
        return;
    inoutbalance::Query query;
    query.begin = QDate::fromString(DTPicker1->isoText(), Qt::ISODate);
    // The daily report covers one day: begin and end are equal, and both are inclusive.
    query.end = daily ? query.begin : QDate::fromString(DTPicker2->isoText(), Qt::ISODate);
    query.goods = CodeRange(Te[0]->text(), Te[1]->text());
    // The start of the range is in Te[3] and its end in Te[2]; swapping them would reverse the
    // range.
    query.warehouses = CodeRange(Te[3]->text(), Te[2]->text());
    query.byWarehouse = Check1->isChecked();
    query.includeTransfers = Check2->isChecked();
    query.includeCounts = Check3->isChecked();
    // Only the daily report converts quantities to the item's default unit; the period report adds
    // them up as recorded.
    query.convertUnits = daily;
    query.quantityDecimals = m.intZeroNumber;
    inoutbalance::RowOptions options;
    // In the period report the date column stays empty, as a row there stands for the whole range.
    options.dateText = daily ? DTPicker1->isoText() : QString();
    options.hideIdle = Check4->isChecked();
    options.hideZero = Check5->isChecked();
    ReportTexts texts;
    texts.beginDate = texts.beginDateText = DTPicker1->isoText();
    texts.endDate = texts.endDateText = daily ? texts.beginDate : DTPicker2->isoText();
    texts.itemRangeText = query.goods.description();
    // The warehouse range travels in the partner field of the shared texts; headerTexts() of the
    // result window reads it from there.
    texts.partnerRangeText = query.warehouses.description();
    const QString codes = QStringLiteral("\r\n物料代码:") + texts.itemRangeText + QStringLiteral("  仓库代码:") + texts.partnerRangeText;
    const QString dates = daily ? QString(QStringLiteral("日期: ") + texts.endDateText)
                                : QString(QStringLiteral("起始日期： ") + texts.beginDateText + QStringLiteral("截止日期：") + texts.endDateText);
    // When the run fails the dialog stays open, so the entries can be changed and tried again.
    if (m_result.run(query, options, texts, dates + codes))
        accept();
}
