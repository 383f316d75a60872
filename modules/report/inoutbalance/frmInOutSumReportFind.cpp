/*
 * Collects the conditions of a one-month stock summary and passes them to the result window. The
 * constructor builds the controls and fills the code boxes from the settings file; the destructor
 * writes them back, so the codes outlive the dialog while the date and check boxes start from
 * their defaults whenever it is built. The confirm handler widens the date to its whole month and
 * closes the dialog only when the result window's run succeeds.
 */
#include "modules/report/inoutbalance/frmInOutSumReportFind.h"

#include "common/mdlMain.h"
#include "modules/report/CodeBox.h"
#include "modules/report/ReportModule.h"
#include "modules/report/ReportQuery.h"
#include "modules/report/inoutbalance/InOutBalance.h"
#include "modules/report/inoutbalance/frmInOutSumReportResult.h"
#include "platform/ui/input/DatePicker.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString IniSection = QStringLiteral("ReportA07");
// The boxes' keys in the settings file; the warehouse boxes are kept crosswise, to before from.
const char* const IniKeys[4] = {"R01", "R02", "R03", "R04"};

// Returns the two new boxes through the reference parameters, so the caller chooses which slot
// holds which end of the range.
QGroupBox* codeFrame(QWidget* parent, const QString& title, int classId, CodeBox*& from, CodeBox*& to)
{
    auto* frame = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(frame);
    const reportquery::CodeBoxes boxes = reportquery::addCodeBoxes(*row, frame, QString(), classId);
    from = boxes.from;
    to = boxes.to;
    return frame;
}

QCheckBox* addCheck(QGridLayout& grid, QWidget* parent, const QString& caption, int index, int row, int col)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QStringLiteral("Check%1").arg(index));
    grid.addWidget(box, row, col);
    return box;
}

} // namespace

frmInOutSumReportFind::frmInOutSumReportFind(frmInOutSumReportResult& result) : QDialog(&result), m_result(result)
{
    setObjectName(QStringLiteral("frmInOutSumReportFind"));
    setWindowTitle(QStringLiteral("收发存汇总表"));
    auto* layout = new QVBoxLayout(this);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("日期："), this));
    DTPicker1 = new ui::DatePicker(this);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setIsoText(reportquery::periodStart());
    dateRow->addWidget(DTPicker1);
    dateRow->addStretch();
    layout->addLayout(dateRow);
    layout->addWidget(codeFrame(this, QStringLiteral("物料代码"), 3, Te[0], Te[1]));
    // From goes to Te[3] and to goes to Te[2]; cmdXPOK_Click builds the warehouse range in that
    // same order, so the two places must change together.
    layout->addWidget(codeFrame(this, QStringLiteral("仓库代码"), 4, Te[3], Te[2]));
    // Runs after both frames, since they create the four boxes.
    for (int i = 0; i < 4; ++i) {
        Te[i]->setObjectName(QStringLiteral("Te%1").arg(i));
        Te[i]->setText(mdlMain::GetIniS(IniSection, QLatin1String(IniKeys[i]), QString()));
    }
    auto* sort = new QGroupBox(QStringLiteral("排序"), this);
    auto* sortGrid = new QGridLayout(sort);
    Check1 = addCheck(*sortGrid, sort, QStringLiteral("按仓库汇总"), 1, 0, 0);
    Check2 = addCheck(*sortGrid, sort, QStringLiteral("包含仓库调拨单"), 2, 0, 1);
    Check3 = addCheck(*sortGrid, sort, QStringLiteral("包含库存盘点单据"), 3, 0, 2);
    auto* conditions = new QGroupBox(QStringLiteral("条件"), this);
    auto* conditionGrid = new QGridLayout(conditions);
    Check4 = addCheck(*conditionGrid, conditions, QStringLiteral("包含禁用物料"), 4, 0, 0);
    Check4->setChecked(true);
    Check5 = addCheck(*conditionGrid, conditions, QStringLiteral("本期未发生不显示"), 5, 0, 1);
    Check6 = addCheck(*conditionGrid, conditions, QStringLiteral("余额为零不显示"), 6, 0, 2);
    layout->addWidget(sort);
    layout->addWidget(conditions);
    reportquery::addDialogButtons(*layout, *this, [this] { cmdXPOK_Click(); });
    // Comes last because the size hint counts only what the layout already holds.
    setFixedSize(sizeHint());
}

frmInOutSumReportFind::~frmInOutSumReportFind()
{
    // Saves the codes however the dialog was closed, a cancelled one included. The boxes are child
    // widgets, which the base class destructor deletes only after this body has run.
    for (int i = 0; i < 4; ++i)
        mdlMain::SetIniS(IniSection, QLatin1String(IniKeys[i]), Te[i]->text());
}

// The month of the date, counted as the daily and by-period reports count.
void frmInOutSumReportFind::cmdXPOK_Click()
{
    const QDate date = QDate::fromString(DTPicker1->isoText(), Qt::ISODate);
    inoutbalance::Query query;
    // 2024-02-15 gives 2024-02-01 to 2024-02-29: a month on and a day back finds the last day
    // whatever the month's length.
    query.begin = QDate(date.year(), date.month(), 1);
    query.end = query.begin.addMonths(1).addDays(-1);
    query.goods = CodeRange(Te[0]->text(), Te[1]->text());
    query.warehouses = CodeRange(Te[3]->text(), Te[2]->text());
    query.byWarehouse = Check1->isChecked();
    query.includeTransfers = Check2->isChecked();
    query.includeCounts = Check3->isChecked();
    query.convertUnits = true;
    query.quantityDecimals = reportModule().intZeroNumber;
    inoutbalance::RowOptions options;
    options.dateText = QStringLiteral("%1年%2月").arg(date.year()).arg(date.month());
    options.hideIdle = Check5->isChecked();
    options.hideZero = Check6->isChecked();
    // On failure the dialog stays open with its entries, so they can be changed and run again.
    if (m_result.run(query, options, Check4->isChecked()))
        accept();
}
