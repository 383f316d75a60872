/*
 * Offers a first and a last costing date and accepts the dialog only once the range has passed its
 * checks. The constructor builds the controls and then fills both pickers from the current period
 * and the database. The OK handler tests the order of the dates, then the closed period, then the
 * later bills, and stops at the first one that objects. The two checks that read the database open
 * a connection scope of their own, and a failed connection or read counts as an objection, so the
 * dialog stays open.
 */
#include "app/stockbooks/frmHSDate.h"

#include "common/stockbooks/LastCostDate.h"
#include "common/stockbooks/LaterBills.h"
#include "common/stockbooks/PeriodClose.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/prompts/PromptService.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmHSDate::frmHSDate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHSDate"));
    setWindowTitle(QStringLiteral("请选择核算日期"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
    auto* frame = new QGroupBox(QStringLiteral("核算日期"), this);
    dtp1 = new ui::DatePicker(frame);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp2 = new ui::DatePicker(frame);
    dtp2->setObjectName(QStringLiteral("dtp2"));
    auto* dates = new QHBoxLayout(frame);
    dates->addWidget(dtp1);
    dates->addWidget(new QLabel(QStringLiteral("至"), frame));
    dates->addWidget(dtp2);
    cmdOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdClose = new QPushButton(QStringLiteral("关闭(&Q)"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdOK, &QPushButton::clicked, this, &frmHSDate::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    ui::DialogKeys::install(this, cmdOK);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    initDates();
}

// From the last costing date, else from the first bill, else from the start of the current
// period; to the current period's last day (today without a period).
void frmHSDate::initDates()
{
    // The period's dates go in first, so both pickers hold a usable range even when the connection
    // or the read below fails.
    const QDate periodStart = LaterBills::periodFirstDay(session());
    dtp1->setDate(periodStart.isValid() ? periodStart : QDate::currentDate());
    dtp2->setDate(periodStart.isValid() ? LaterBills::periodLastDay(session()) : QDate::currentDate());
    mdlMain::DbScope db;
    if (!db)
        return;
    try {
        QDate start = LastCostDate::read(*db);
        // Without bills min(fdate) is null, its text parses to an invalid date, and the start set
        // above stays. left(10) drops a time part: 2024-05-31T00:00:00 becomes 2024-05-31.
        if (!start.isValid())
            start = QDate::fromString(db->scalar(QStringLiteral("SELECT min(fdate) FROM icstockbill")).toString().left(10), Qt::ISODate);
        if (start.isValid())
            dtp1->setDate(start);
    } catch (const db::DbError& e) {
        ui::prompts().message(QStringLiteral("读取核算日期失败。\n") + e.message(), session().msgTitle, ui::Icon::Critical);
    }
}

void frmHSDate::cmdOK_Click()
{
    // Equal dates pass, so a single day can be costed.
    if (beginDate() > endDate()) {
        ui::prompts().message(QStringLiteral("核算起始日期不能大于截止日期!"), session().msgTitle, ui::Icon::Warning);
        return;
    }
    if (session().allKinds() && startsInClosedPeriod())
        return;
    // Asked last, because it may put a question to the operator, which is pointless for a range
    // already refused. The focus goes to the end date, the one to move.
    if (leavesOutLaterBills()) {
        dtp2->setFocus();
        return;
    }
    accept();
}

// Asked when the range ends before bills of the period; true unless the operator runs it so.
bool frmHSDate::leavesOutLaterBills()
{
    mdlMain::DbScope db;
    if (!db)
        return true;
    try {
        // An empty question means there is nothing to ask, and no prompt appears. Otherwise any
        // answer but Yes keeps the dialog open.
        const QString question = LaterBills::question(*db, endDate());
        return !question.isEmpty()
               && ui::prompts().message(question, session().msgTitle, ui::Icon::Question, ui::Buttons::YesNoDefaultNo)
                      != ui::Answer::Yes;
    } catch (const db::DbError& e) {
        ui::prompts().message(QStringLiteral("读取本期单据失败。\n") + e.message(), session().msgTitle, ui::Icon::Critical);
    }
    // Reached only after a failed read: bills that could not be looked up are treated as left out.
    return true;
}

// Told to the operator when it does.
bool frmHSDate::startsInClosedPeriod()
{
    mdlMain::DbScope db;
    if (!db)
        return true;
    try {
        // An empty refusal lets the start date through; any other text is shown as it is and
        // blocks the range.
        const QString refusal = PeriodClose::costingRefusal(*db, beginDate());
        if (refusal.isEmpty())
            return false;
        ui::prompts().message(refusal, session().msgTitle, ui::Icon::Warning);
    } catch (const db::DbError& e) {
        ui::prompts().message(QStringLiteral("读取当前期间失败。\n") + e.message(), session().msgTitle, ui::Icon::Critical);
    }
    return true;
}

QDate frmHSDate::beginDate() const
{
    return dtp1->date();
}

QDate frmHSDate::endDate() const
{
    return dtp2->date();
}
