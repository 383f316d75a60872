/*
 * Defines a report from a name, an SQL text and a template, with the key list shown beside them.
 * Construction builds the widgets, loads the keys and, when intReportEditMode is 1, the report
 * named by lngCurrentReportId. The template has two sources: a path in txt1 wins, otherwise the
 * bytes in m_template count; both the designer button and a successful save move the file's bytes
 * into m_template and empty the box. Saving passes the field checks, the template choice and a
 * trial of the SQL before anything is stored, and a first save turns the window to modifying that
 * report.
 */
#include "modules/selfreport/frmReportPro.h"

#include "common/windows/frmUserDesign.h"
#include "modules/selfreport/KeySubstitution.h"
#include "modules/selfreport/ListRows.h"
#include "modules/selfreport/ModuleWindow.h"
#include "modules/selfreport/ReportKeyStore.h"
#include "modules/selfreport/ReportRun.h"
#include "modules/selfreport/SelfReportModule.h"
#include "modules/selfreport/SelfReportStore.h"
#include "modules/selfreport/TemplateFit.h"
#include "platform/db/DbError.h"
#include "platform/os/SystemReason.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

using selfreport::state;
using selfreport::tell;

namespace {

// nullopt means the file could not be opened and the operator has been told, so callers just stop;
// an empty file gives an empty array instead.
std::optional<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        selfreport::failed(QStringLiteral("读取报表文件失败，请检查文件是否存在并可读取!"), path + QLatin1Char('\n') + os::systemReason(file));
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

frmReportPro::frmReportPro(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      vsf1(new ui::FlexGrid)
{
    setObjectName(QStringLiteral("frmReportPro"));
    setWindowTitle(QStringLiteral("自定义报表向导"));

    QMenuBar* menuBar = selfreport::fileMenu(this, QKeySequence(Qt::CTRL | Qt::Key_F));
    m_toolbar = selfreport::toolBar(this, {{QStringLiteral("Save"), QStringLiteral("保存")}}, [this](const QString& key) {
        if (key == QLatin1String("Save"))
            save();
    });

    auto* body = new QHBoxLayout;
    body->addWidget(buildKeyFrame(), 2);
    body->addWidget(buildReportFrame(), 3);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(m_toolbar);
    layout->addLayout(body, 1);
    resize(900, 560);

    loadKeyList();
    const bool modify = state().intReportEditMode == 1;
    if (modify)
        getReportInfo();
    showModifyControls(modify);
    // A new report starts with the generic template in the box, when that file exists. When
    // modifying, the box stays empty, which makes chosenTemplate keep the stored template.
    if (!modify && QFileInfo::exists(genericTemplatePath()))
        txt1->setText(genericTemplatePath());
}

QString frmReportPro::genericTemplatePath()
{
    return QDir(state().appPath).filePath(QStringLiteral("templates/") + rk::DefaultTemplates::userReportFileName());
}

QWidget* frmReportPro::buildKeyFrame()
{
    auto* frame = new QGroupBox(QStringLiteral("关键字"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    vsf1->setObjectName(QStringLiteral("vsf1"));
    vsf1->setFixedRows(1);
    vsf1->setColumnCount(4);
    vsf1->setRowCount(1);
    const std::pair<int, const char*> columns[] = {{0, ""}, {1500, "关键字"}, {1500, "标题"}, {1000, "数据类型"}};
    for (int col = 0; col < 4; ++col) {
        vsf1->setText(0, col, QString::fromUtf8(columns[col].second));
        vsf1->setColumnWidthTwips(col, columns[col].first);
    }
    vsf1->setColumnHidden(0, true);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(vsf1);
    return frame;
}

// Creates the widgets behind the members, so it has to run before getReportInfo and
// showModifyControls use them.
QWidget* frmReportPro::buildReportFrame()
{
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame2"));
    Label1 = new QLabel(QStringLiteral("请选择报表文件:"), frame);
    txt1 = new QLineEdit(frame);
    txt1->setObjectName(QStringLiteral("txt1"));
    FlatButton1 = new QPushButton(QStringLiteral("文件(&F)"), frame);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    // Push buttons in a QDialog are auto-default; without this, Enter in a line edit could press
    // the button.
    FlatButton1->setAutoDefault(false);
    connect(FlatButton1, &QPushButton::clicked, this, &frmReportPro::FlatButton1_Click);
    txtReportName = new QLineEdit(frame);
    txtReportName->setObjectName(QStringLiteral("txtReportName"));
    cmdModule = new QPushButton(QStringLiteral("报表页面设计"), frame);
    cmdModule->setObjectName(QStringLiteral("cmdModule"));
    cmdModule->setAutoDefault(false);
    connect(cmdModule, &QPushButton::clicked, this, &frmReportPro::cmdModule_Click);

    auto* sqlFrame = new QGroupBox(QStringLiteral("SQL语句"), frame);
    sqlFrame->setObjectName(QStringLiteral("Frame3"));
    txtSql = new QPlainTextEdit(sqlFrame);
    txtSql->setObjectName(QStringLiteral("txtSql"));
    auto* sqlLayout = new QVBoxLayout(sqlFrame);
    sqlLayout->addWidget(txtSql);

    auto* grid = new QGridLayout(frame);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txt1, 0, 1);
    grid->addWidget(FlatButton1, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("报表名称:"), frame), 1, 0);
    grid->addWidget(txtReportName, 1, 1);
    grid->addWidget(cmdModule, 1, 2);
    grid->addWidget(sqlFrame, 2, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    return frame;
}

// The file chooser stays in both modes: a modified report may take another template file.
void frmReportPro::showModifyControls(bool modify)
{
    cmdModule->setVisible(modify);
}

bool frmReportPro::loadKeyList()
{
    return listrows::reload(*vsf1, [](db::Connection& c) {
        QList<QStringList> rows;
        for (const ReportKey& k : reportkeys::readAll(c))
            rows.append({QString::number(k.noid), k.fkey, k.fkeyName, ReportKey::typeText(k.fFieldType, false)});
        return rows;
    }, QStringLiteral("读取报表关键字失败!"));
}

bool frmReportPro::getReportInfo()
{
    selfreport::DbScope scope;
    if (!scope)
        return false;
    try {
        // A report that is not found leaves the fields and m_template empty and still returns
        // true; false is kept for a failed connection or read.
        if (const auto report = selfreports::read(*scope, state().lngCurrentReportId)) {
            txtReportName->setText(report->name);
            txtSql->setPlainText(report->sql);
            m_template = report->templateBytes;
        }
    } catch (const db::DbError& e) {
        selfreport::failed(QStringLiteral("读取报表失败!"), e.message());
        return false;
    }
    return true;
}

void frmReportPro::FlatButton1_Click()
{
    ui::FileRequest request;
    request.title = QStringLiteral("请选择报表文件");
    request.filter = QStringLiteral("报表模板文件(*.grf)|*.grf");
    // Starting on a file chooses it: the one in the box, else the generic user-report template.
    const QString current = txt1->text().trimmed();
    // A path in the box is used without checking that its file exists; the generic template is
    // offered only when it does, and the templates folder is the last resort.
    request.startDir = !current.isEmpty() ? current
                       : QFileInfo::exists(genericTemplatePath()) ? genericTemplatePath()
                                                                  : QDir(state().appPath).filePath(QStringLiteral("templates"));
    const QString path = ui::prompts().openFile(request);
    if (!path.isEmpty())
        txt1->setText(path);
}

// The designer edits a copy of the template held here, through its work file; what it saves
// comes back into this window and reaches the account set with the next 保存.
void frmReportPro::cmdModule_Click()
{
    if (!txt1->text().trimmed().isEmpty()) {
        const std::optional<QByteArray> chosen = readWholeFile(txt1->text().trimmed());
        if (!chosen)
            return;
        m_template = *chosen;
        // The box has to be emptied because chosenTemplate prefers it: left filled, the next save
        // would read the file again and lose the design.
        txt1->clear();
    }
    const QString workFile = frmUserDesign::workFilePath(frmUserDesign::Edition::UserReport);
    QDir().mkpath(QFileInfo(workFile).absolutePath());
    QSaveFile out(workFile);
    // The steps run in this order and stop at the first failure. QSaveFile replaces the work file
    // only in commit(), so a failed write leaves the earlier one in place, and the designer is not
    // opened on it.
    if (!out.open(QIODevice::WriteOnly) || out.write(m_template) != m_template.size() || !out.commit()) {
        selfreport::failed(QStringLiteral("无法写入模板工作文件，不能设计报表页面!"), workFile + QLatin1Char('\n') + os::systemReason(out));
        return;
    }
    frmUserDesign::design(frmUserDesign::Edition::UserReport, 0, this);
    // Read only after design() has returned. If the work file cannot be opened, m_template keeps
    // the bytes that were handed to the designer.
    QFile in(workFile);
    if (in.open(QIODevice::ReadOnly))
        m_template = in.readAll();
}

bool frmReportPro::checked()
{
    // Blankness is judged on trimmed text, but write stores the name and SQL as typed, surrounding
    // spaces included.
    if (txtReportName->text().trimmed().isEmpty()) {
        tell(QStringLiteral("请输入报表名称!"), ui::Icon::Warning);
        txtReportName->setFocus();
        return false;
    }
    if (txtSql->toPlainText().trimmed().isEmpty()) {
        tell(QStringLiteral("请输入SQL语句!"), ui::Icon::Warning);
        txtSql->setFocus();
        return false;
    }
    return true;
}

bool frmReportPro::save()
{
    // Add becomes modify only after write has succeeded and put the new id in lngCurrentReportId,
    // so a second save rewrites the same report. Other mode values store nothing and show no
    // message.
    switch (state().intReportEditMode) {
    case 0:
        if (!write(true))
            return false;
        state().intReportEditMode = 1;
        showModifyControls(true);
        tell(QStringLiteral("报表保存成功!"), ui::Icon::Information);
        return true;
    case 1:
        if (!write(false))
            return false;
        tell(QStringLiteral("报表修改成功!"), ui::Icon::Information);
        return true;
    default:
        return false;
    }
}

// A file named in the box is read now, not when it was chosen; with none, a modified report
// keeps the template held here.
std::optional<QByteArray> frmReportPro::chosenTemplate()
{
    const QString path = txt1->text().trimmed();
    if (!path.isEmpty())
        return readWholeFile(path);
    // Only a report being modified can fall back on the held template; a new one has to name a
    // file.
    if (state().intReportEditMode == 1)
        return m_template;
    tell(QStringLiteral("请选择报表文件!"), ui::Icon::Warning);
    txt1->setFocus();
    return std::nullopt;
}

// A text that may not run as a report is refused. One the database refuses as a run with
// nothing typed would send it, or whose template would show none of its columns, is saved
// only when the operator says so.
bool frmReportPro::sqlCanRun(db::Connection& c, const QByteArray& templateBytes)
{
    QString doubt;
    try {
        // The trial puts empty values in for the catalogue's keys, as no real ones have been
        // entered at this point.
        const reportrun::Shape shape =
            reportrun::shapeOf(c, keysubstitution::withEmptyValues(reportkeys::readAll(c), txtSql->toPlainText()));
        // A refusal ends the save without a question, while the doubts raised below can be
        // overruled by the operator.
        if (!shape.refusal.isEmpty()) {
            tell(shape.refusal, ui::Icon::Warning);
            txtSql->setFocus();
            return false;
        }
        if (templatefit::showsNoneOf(templateBytes, shape.columns))
            doubt = templatefit::noneShownText();
    } catch (const db::DbError& e) {
        // An error while reading the keys lands here as well as one from the trial, and becomes a
        // question rather than a failed save.
        doubt = reportrun::trialFaultText(e, c);
    }
    return doubt.isEmpty()
        || tell(doubt + QStringLiteral("\n\n仍然保存吗?"), ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes;
}

// Adds the report (afterwards the window modifies the report just added) or rewrites it.
bool frmReportPro::write(bool add)
{
    if (!checked())
        return false;
    const std::optional<QByteArray> bytes = chosenTemplate();
    if (!bytes)
        return false;
    // The field checks and the file read come before the connection, so an incomplete form costs
    // no database work. The order in the condition below matters too: scope may be dereferenced
    // only after it has tested true.
    selfreport::DbScope scope;
    if (!scope || !sqlCanRun(*scope, *bytes))
        return false;
    try {
        // For an add, the id passed in is whatever the state held; the id that insert returns
        // replaces it.
        const selfreports::Definition report{state().lngCurrentReportId, txtReportName->text(), txtSql->toPlainText(), *bytes};
        if (add)
            state().lngCurrentReportId = selfreports::insert(*scope, report);
        else
            selfreports::update(*scope, report);
    } catch (const db::DbError& e) {
        selfreport::failed(QStringLiteral("保存报表失败!"), e.message());
        return false;
    }
    // Reached only after a successful store. From here the next save and the designer work from
    // m_template, and later changes to the file on disk no longer matter; after a failure the box
    // still names the file for another try.
    m_template = *bytes;
    txt1->clear();
    return true;
}
