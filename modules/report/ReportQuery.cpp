/*
 * Builds the controls a report query is asked with and works out the dates it proposes. The add
 * functions put widgets into the caller's row under fixed object names and hand back those the
 * caller reads or connects later. The three period functions all start from firstOfPeriod, which
 * reads the session at each call, so they agree on the month.
 */
#include "modules/report/ReportQuery.h"

#include "modules/report/CodeBox.h"
#include "modules/report/ReportModule.h"
#include "common/Session.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/prompts/DateRangeRefusal.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/prompts/PromptService.h"

#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace reportquery {

namespace {

CodeBox* addCodeBox(QHBoxLayout& row, QWidget* parent, int classId, int index)
{
    auto* box = new CodeBox(classId, parent);
    box->setObjectName(QStringLiteral("txt%1").arg(index));
    box->seekButton()->setObjectName(QStringLiteral("ImgSeek%1").arg(index));
    box->setMinimumWidth(110);
    row.addWidget(box);
    row.addWidget(box->seekButton());
    return box;
}

} // namespace

CodeBoxes addCodeBoxes(QHBoxLayout& row, QWidget* parent, const QString& label, int classId, int firstIndex,
                       const QString& between)
{
    CodeBoxes boxes;
    boxes.label = new QLabel(label, parent);
    row.addWidget(boxes.label);
    boxes.from = addCodeBox(row, parent, classId, firstIndex);
    row.addWidget(new QLabel(between, parent));
    // The second box takes the next index: a firstIndex of 2 names the boxes txt2 and txt3, so
    // another pair in the same window has to start at 4 to keep the names apart.
    boxes.to = addCodeBox(row, parent, classId, firstIndex + 1);
    return boxes;
}

DateRange addDateRange(QHBoxLayout& row, QWidget* parent, const QString& label)
{
    row.addWidget(new QLabel(label, parent));
    DateRange range{new ui::DatePicker(parent), new ui::DatePicker(parent)};
    range.begin->setObjectName(QStringLiteral("dtp0"));
    range.end->setObjectName(QStringLiteral("dtp1"));
    range.begin->setIsoText(periodStart());
    range.end->setIsoText(periodEnd());
    row.addWidget(range.begin);
    row.addWidget(new QLabel(QStringLiteral("至"), parent));
    row.addWidget(range.end);
    return range;
}

QPushButton* addButton(QHBoxLayout& row, QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // QDialog makes its push buttons auto-default, so Enter would click whichever has the focus;
    // this turns that off.
    button->setAutoDefault(false);
    row.addWidget(button);
    return button;
}

void addDialogButtons(QBoxLayout& layout, QDialog& dialog, const std::function<void()>& ok)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* confirm = addButton(*buttons, &dialog, QStringLiteral("cmdXPOK"), QStringLiteral("确定(&Q)"));
    // The click only runs `ok`; closing the dialog after a good query is left to it. The
    // connection keeps its own copy of `ok`, so whatever that captures by reference must outlive
    // the dialog's use.
    QObject::connect(confirm, &QPushButton::clicked, &dialog, ok);
    QObject::connect(addButton(*buttons, &dialog, QStringLiteral("cmdXPClose"), QStringLiteral("取消(&E)")),
                     &QPushButton::clicked, &dialog, &QDialog::reject);
    layout.addLayout(buttons);
    ui::DialogKeys::install(&dialog, confirm);
}

bool refusesRange(const QString& beginDate, const QString& endDate)
{
    return ui::refusesReversedRange(QDate::fromString(beginDate, Qt::ISODate), QDate::fromString(endDate, Qt::ISODate),
                                    reportModule().msgTitle);
}

namespace {

QDate firstOfPeriod()
{
    const Session& s = session();
    const QDate today = QDate::currentDate();
    // A year or period of 0, or a period of 13, gives an invalid QDate, and the first of today's
    // month is taken instead.
    QDate first(s.gCurrentYear, s.gCurrentPeriod, 1);
    if (!first.isValid())
        first = QDate(today.year(), today.month(), 1);
    // A set begun in 2024-05 lifts a period of 2024-03 to 2024-05-01; an invalid start leaves the
    // period unchanged.
    if (const QDate began(s.gStartYear, s.gStartPeriod, 1); began.isValid() && first < began)
        first = began;
    return first;
}

} // namespace

QString periodStart()
{
    return firstOfPeriod().toString(Qt::ISODate);
}

QString periodEnd()
{
    // One month on and one day back finds the last day whatever the month's length: 2024-02-01
    // goes to 2024-03-01, then to 2024-02-29.
    return firstOfPeriod().addMonths(1).addDays(-1).toString(Qt::ISODate);
}

QString periodToDate()
{
    const QDate today = QDate::currentDate();
    // On 2024-05-10 a period of 2024-06 gives 2024-06-30, but a period of 2024-03 gives today,
    // although that lies past its end.
    return today >= firstOfPeriod() ? today.toString(Qt::ISODate) : periodEnd();
}

CodeBox* addStockBox(QHBoxLayout& row, QWidget* parent)
{
    row.addSpacing(12);
    row.addWidget(new QLabel(QStringLiteral("仓库代码："), parent));
    auto* box = new CodeBox(4, parent);
    box->setObjectName(QStringLiteral("txtStock"));
    box->setToolTip(QStringLiteral("空：全部仓库"));
    box->seekButton()->setObjectName(QStringLiteral("ImgSeekStock"));
    row.addWidget(box);
    row.addWidget(box->seekButton());
    return box;
}

} // namespace reportquery
