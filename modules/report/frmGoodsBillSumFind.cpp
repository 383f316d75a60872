/*
 * Asks for a date range and a pair of item codes and passes them as entered to the result window
 * it belongs to, which checks and reads. 确定 closes the dialog only when that run succeeds; after a
 * refused range or a failed read it stays open with its entries.
 */
#include "modules/report/frmGoodsBillSumFind.h"

#include "modules/report/CodeBox.h"
#include "modules/report/CodeRange.h"
#include "modules/report/ReportQuery.h"
#include "modules/report/frmGoodsBillSumResult.h"
#include "platform/ui/input/DatePicker.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

frmGoodsBillSumFind::frmGoodsBillSumFind(frmGoodsBillSumResult& result) : QDialog(&result), m_result(result)
{
    setObjectName(QStringLiteral("frmGoodsBillSumFind"));
    setWindowTitle(QStringLiteral("收发单据汇总表"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("条件"), this);
    auto* rows = new QVBoxLayout(frame);
    auto* dates = new QHBoxLayout;
    const reportquery::DateRange range = reportquery::addDateRange(*dates, frame, QStringLiteral("单据日期："));
    dtp[0] = range.begin;
    dtp[1] = range.end;
    dates->addStretch();
    auto* codes = new QHBoxLayout;
    const reportquery::CodeBoxes boxes = reportquery::addCodeBoxes(*codes, frame, QStringLiteral("货品代码："), 3);
    txt[0] = boxes.from;
    txt[1] = boxes.to;
    rows->addLayout(dates);
    rows->addLayout(codes);
    layout->addWidget(frame);
    reportquery::addDialogButtons(*layout, *this, [this] { cmdXPOK_Click(); });
    // Taken after the rows and buttons are in, so that the size hint covers them all.
    setFixedSize(sizeHint());
}

void frmGoodsBillSumFind::cmdXPOK_Click()
{
    if (m_result.run(dtp[0]->isoText(), dtp[1]->isoText(), CodeRange(txt[0]->text(), txt[1]->text())))
        accept();
}
