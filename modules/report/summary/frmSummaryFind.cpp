/*
 * Builds the query dialog of a summary from its settings and turns the entries into a
 * summary::Query. The constructor creates the widgets first and then sets the bill status and the
 * default dates, since both write to those widgets. On 确定 the date range is checked, query and
 * range texts are gathered from the same boxes, and both go to the result window's run. The dialog
 * closes only when that run succeeds, so after a failure the operator can correct the entries and
 * try again.
 */
#include "modules/report/summary/frmSummaryFind.h"

#include "common/Session.h"

#include "modules/report/CodeBox.h"
#include "modules/report/CodeRange.h"
#include "modules/report/ReportModule.h"
#include "modules/report/ReportQuery.h"
#include "modules/report/ReportTexts.h"
#include "modules/report/summary/SummarySettings.h"
#include "modules/report/summary/frmSummaryResult.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/prompts/PromptService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int GoodsClass = 3;

// The picker is passed as a reference to the pointer, so that the dialog's own member is set to
// the new widget.
void addDate(QHBoxLayout& row, QWidget* parent, const QString& label, ui::DatePicker*& picker, const char* name)
{
    row.addWidget(new QLabel(label, parent));
    picker = new ui::DatePicker(parent);
    picker->setObjectName(QLatin1String(name));
    row.addWidget(picker);
}

} // namespace

// The settings reference comes from the result window, so the window must have set its own before
// it creates this dialog.
frmSummaryFind::frmSummaryFind(frmSummaryResult& result)
    : QDialog(&result), m_result(result), m_settings(result.settings())
{
    setObjectName(m_settings.findName);
    setWindowTitle(m_settings.title);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    auto* page = new QWidget(tabs);
    auto* rows = new QVBoxLayout(page);

    auto* dates = new QGroupBox(page);
    dates->setObjectName(QStringLiteral("Frame1"));
    auto* dateRow = new QHBoxLayout(dates);
    addDate(*dateRow, dates, QStringLiteral("起始日期:"), DTPicker1, "DTPicker1");
    dateRow->addSpacing(16);
    addDate(*dateRow, dates, QStringLiteral("截止日期:"), DTPicker2, "DTPicker2");
    dateRow->addStretch();
    rows->addWidget(dates);

    auto* codes = new QGroupBox(page);
    codes->setObjectName(QStringLiteral("Frame2"));
    auto* codeRows = new QVBoxLayout(codes);
    const QString goodsLabel = m_settings.productWords ? QStringLiteral("产品代码:") : reportModule().gItemAllName + QStringLiteral("代码：");
    const struct {
        QString label;
        int classId;
        QLabel** labelOut;
    } ranges[] = {{goodsLabel, GoodsClass, &Label5}, {m_settings.partnerLabel, m_settings.partnerClass, &Label7}};
    // The first pass fills txt[0] and txt[1] with the goods range, the second txt[2] and txt[3]
    // with the partner range. buildRangeText and cmdXPOK_Click read the boxes by these positions.
    for (int i = 0; i < 2; ++i) {
        auto* row = new QHBoxLayout;
        const reportquery::CodeBoxes boxes =
            reportquery::addCodeBoxes(*row, codes, ranges[i].label, ranges[i].classId, 2 * i, QStringLiteral("至:"));
        boxes.label->setMinimumWidth(80);
        *ranges[i].labelOut = boxes.label;
        txt[2 * i] = boxes.from;
        txt[2 * i + 1] = boxes.to;
        codeRows->addLayout(row);
    }
    for (CodeBox* box : txt)
        box->setKeepOnCancel(true);
    rows->addWidget(codes);

    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel(QStringLiteral("单据状态:"), page));
    PC1 = new QComboBox(page);
    PC1->setObjectName(QStringLiteral("PC1"));
    statusRow->addWidget(PC1);
    // Without a caption Check1 stays null, which cmdXPOK_Click takes as summing per partner.
    if (!m_settings.byPartnerCaption.isEmpty()) {
        statusRow->addSpacing(24);
        Check1 = new QCheckBox(m_settings.byPartnerCaption, page);
        Check1->setObjectName(QStringLiteral("Check1"));
        statusRow->addWidget(Check1);
    }
    statusRow->addStretch();
    rows->addLayout(statusRow);
    tabs->addTab(page, QStringLiteral("条件"));
    layout->addWidget(tabs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdXPOK = reportquery::addButton(*buttons, this, QStringLiteral("cmdXPOK"), QStringLiteral("确定(&Q)"));
    cmdXPClose = reportquery::addButton(*buttons, this, QStringLiteral("cmdXPClose"), QStringLiteral("取消(&E)"));
    cmdXPOK->setDefault(true);
    ui::DialogKeys::install(this, cmdXPOK);
    connect(cmdXPOK, &QPushButton::clicked, this, &frmSummaryFind::cmdXPOK_Click);
    connect(cmdXPClose, &QPushButton::clicked, this, &frmSummaryFind::cmdXPClose_Click);
    layout->addLayout(buttons);

    initStatusCombo();
    setDefaultDates();
    // Comes last because the size hint depends on the widgets and texts added above.
    setFixedSize(sizeHint());
}

void frmSummaryFind::initStatusCombo()
{
    // The item data, not the text, decides the query: 1 restricts it to checked bills, while 10
    // merely has to differ from 1. The second entry, 全部, is preselected.
    PC1->addItem(QStringLiteral("审核"), 1);
    PC1->addItem(QStringLiteral("全部"), 10);
    PC1->setCurrentIndex(1);
}

void frmSummaryFind::setDefaultDates()
{
    const ReportModule& m = reportModule();
    QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // The sales summaries propose the session's accounting month; without one, this month.
    // Either runs to the month's last day.
    const QDate period(m.gCurrentYear, m.gCurrentPeriod, 1);
    // A year or month of 0 makes no valid QDate, so the first day of the current month then stays
    // in place.
    if (m_settings.accountingMonth && period.isValid())
        first = period;
    DTPicker1->setDate(first);
    // Adding a month and then stepping back one day finds the month's end whatever its length:
    // 2024-02-01 becomes 2024-03-01 and then 2024-02-29.
    DTPicker2->setDate(first.addMonths(1).addDays(-1));
}

// Each date fills both the field that drill-downs query with and the one shown to the operator, so
// here the two are equal.
ReportTexts frmSummaryFind::buildRangeText() const
{
    ReportTexts texts;
    texts.beginDate = texts.beginDateText = DTPicker1->isoText();
    texts.endDate = texts.endDateText = DTPicker2->isoText();
    texts.itemRangeText = CodeRange(txt[0]->text(), txt[1]->text()).description();
    texts.partnerRangeText = CodeRange(txt[2]->text(), txt[3]->text()).description();
    return texts;
}

void frmSummaryFind::cmdXPOK_Click()
{
    // A refused range ends the attempt before anything is read, and the dialog stays open with its
    // entries.
    if (reportquery::refusesRange(DTPicker1->isoText(), DTPicker2->isoText()))
        return;
    summary::Query query;
    query.kind = m_settings.kind;
    query.beginDate = DTPicker1->isoText();
    query.endDate = DTPicker2->isoText();
    query.items = CodeRange(txt[0]->text(), txt[1]->text());
    query.partners = CodeRange(txt[2]->text(), txt[3]->text());
    query.checkedOnly = PC1->currentData().toInt() == 1;
    // The box starts unticked, so a summary that offers the choice sums per item only until the
    // operator ticks it.
    query.byPartner = !Check1 || Check1->isChecked();
    query.priceDecimals = reportModule().intPriceNumber;
    // The session's rights are taken anew at each run and travel in the query, so the window's
    // later drill-downs use those of the run on screen.
    query.allKinds = session().allKinds();
    query.withCost = session().seesCost();
    if (m_result.run(query, buildRangeText()))
        accept();
}
