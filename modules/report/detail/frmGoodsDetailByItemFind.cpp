/*
 * Collects the dates, the goods code range and the moved-only choice of the stock ledger and
 * passes them to the result window as one ItemQuery. The constructor fills the dates with the
 * report period, and OK refuses a bad date range before it builds the query. The dialog closes
 * when the window's run succeeds; otherwise it stays open with its entries, so that they can be
 * changed and tried again.
 */
#include "modules/report/detail/frmGoodsDetailByItemFind.h"

#include "modules/report/CodeBox.h"
#include "modules/report/ReportModule.h"
#include "modules/report/ReportQuery.h"
#include "modules/report/detail/StockLedger.h"
#include "modules/report/detail/frmGoodsDetailByItemResult.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/prompts/PromptService.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmGoodsDetailByItemFind::frmGoodsDetailByItemFind(frmGoodsDetailByItemResult& result) : QDialog(&result), m_result(result)
{
    setObjectName(QStringLiteral("frmGoodsDetailByItemFind"));
    setWindowTitle(QStringLiteral("库存台账"));
    auto* layout = new QVBoxLayout(this);
    auto* dates = new QHBoxLayout;
    DTPicker1 = new ui::DatePicker(this);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setIsoText(reportquery::periodStart());
    DTPicker2 = new ui::DatePicker(this);
    DTPicker2->setObjectName(QStringLiteral("DTPicker2"));
    DTPicker2->setIsoText(reportquery::periodEnd());
    dates->addWidget(new QLabel(QStringLiteral("起始日期:"), this));
    dates->addWidget(DTPicker1);
    dates->addSpacing(16);
    dates->addWidget(new QLabel(QStringLiteral("截止日期:"), this));
    dates->addWidget(DTPicker2);
    dates->addStretch();
    auto* codes = new QHBoxLayout;
    const reportquery::CodeBoxes boxes =
        reportquery::addCodeBoxes(*codes, this, reportModule().gItemAllName + QStringLiteral("代码："), 3);
    txt[0] = boxes.from;
    txt[1] = boxes.to;
    Check3 = new QCheckBox(QStringLiteral("本期未发生不显示"), this);
    Check3->setObjectName(QStringLiteral("Check3"));
    layout->addLayout(dates);
    layout->addLayout(codes);
    layout->addWidget(Check3);
    reportquery::addDialogButtons(*layout, *this, [this] { cmdXPOK_Click(); });
    // Comes after the last widget and the buttons, since the size hint is taken from the finished
    // layout and the size is frozen from here on.
    setFixedSize(sizeHint());
}

void frmGoodsDetailByItemFind::cmdXPOK_Click()
{
    if (reportquery::refusesRange(DTPicker1->isoText(), DTPicker2->isoText()))
        return;
    stockledger::ItemQuery query;
    query.from = txt[0]->text();
    query.to = txt[1]->text();
    query.movedOnly = Check3->isChecked();
    query.begin = DTPicker1->date();
    query.end = DTPicker2->date();
    // run() returns false for an empty selection too, not just for an error, and the dialog then
    // stays open.
    if (m_result.run(query))
        accept();
}
