/*
 * Asks for a range of item codes and two options and runs the stock comparison in the result
 * window. The options are loaded from the settings when the dialog is built and stored when it is
 * destroyed, while the codes last only as long as the dialog. Since the result window keeps one
 * dialog for its lifetime, the options are written when that window goes and not on 确定.
 */
#include "modules/report/frmNoticeFind.h"

#include "common/mdlMain.h"
#include "modules/report/CodeBox.h"
#include "modules/report/NoticeReport.h"
#include "modules/report/ReportModule.h"
#include "modules/report/ReportQuery.h"
#include "modules/report/frmNoticeResult.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Section = QStringLiteral("ReportA02");

bool storedOption(const QString& key)
{
    // Only the text 1, blanks around it ignored, counts as ticked; an empty entry or a word such
    // as "true" reads as off.
    return mdlMain::GetIniS(Section, key, QStringLiteral("0")).trimmed() == QLatin1String("1");
}

QString optionText(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

frmNoticeFind::frmNoticeFind(frmNoticeResult& result) : QDialog(&result), m_result(result)
{
    setObjectName(QStringLiteral("frmNoticeFind"));
    setWindowTitle(QStringLiteral("物料存量比较表"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("条件"), this);
    auto* rows = new QVBoxLayout(frame);
    auto* codes = new QHBoxLayout;
    const reportquery::CodeBoxes boxes = reportquery::addCodeBoxes(*codes, frame, QStringLiteral("物料代码："), 3);
    txt[0] = boxes.from;
    txt[1] = boxes.to;
    rows->addLayout(codes);
    Check1 = new QCheckBox(QStringLiteral("按批次查询"), frame);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check2 = new QCheckBox(QStringLiteral("只显示不足与超出物料"), frame);
    Check2->setObjectName(QStringLiteral("Check2"));
    rows->addWidget(Check1);
    rows->addWidget(Check2);
    layout->addWidget(frame);
    reportquery::addDialogButtons(*layout, *this, [this] { cmdXPOK_Click(); });
    Check1->setChecked(storedOption(QStringLiteral("R03")));
    Check2->setChecked(storedOption(QStringLiteral("R04")));
    setFixedSize(sizeHint());
}

// The check boxes are child widgets, deleted by the base class after this body, so they can still
// be read here.
frmNoticeFind::~frmNoticeFind()
{
    mdlMain::SetIniS(Section, QStringLiteral("R03"), optionText(Check1));
    mdlMain::SetIniS(Section, QStringLiteral("R04"), optionText(Check2));
}

void frmNoticeFind::cmdXPOK_Click()
{
    notice::Query query;
    query.codes = CodeRange(txt[0]->text(), txt[1]->text());
    query.byBatch = Check1->isChecked();
    // The box says the opposite of the field: ticked, it leaves the normal items out. The fields
    // for short and excess items are not set here and keep the defaults of notice::Query.
    query.normalItems = !Check2->isChecked();
    query.quantityDecimals = reportModule().intZeroNumber;
    if (m_result.run(query, QStringLiteral("货品代码:") + query.codes.description()))
        accept();
}
