/*
 * Guides the operator through exporting a class of basic data to a workbook or importing one.
 * Navigation decides the path: export runs while its page is being left, whereas import loads the
 * workbook on leaving the import page, lets the operator arrange columns against fields, and runs
 * once the progress page shows. Between those steps the members m_importClass, m_importMode,
 * m_buffer, m_fields and m_importable carry the choices. Long work keeps handling window events,
 * so m_running, the reading strip and disabled buttons hold off a second action meanwhile.
 */
#include "modules/setup/frmInOutport.h"

#include "common/Session.h"
#include "common/mdlMain.h"
#include "modules/setup/BasicDataExport.h"
#include "modules/setup/BasicDataImport.h"
#include "modules/setup/WorkbookReading.h"
#include "modules/setup/frmErrorMessage.h"
#include "platform/db/DbError.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/ProgressBar.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/input/ReadOnlyLook.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Columns of fps2. moveSheetColumn runs from the first to the last of them, so a new column
// belongs between these ends.
enum SheetCol { UseFlag, Heading, ColumnNo };
enum FieldCol { Caption, MayBeEmpty };

const QString FileFilter = QStringLiteral("Excel文件|*.xlsx");

void say(const QString& text, ui::Icon icon)
{
    ui::prompts().message(text, session().msgTitle, icon);
}

QLabel* pageTitle(const QString& text, QWidget* page)
{
    auto* label = new QLabel(text, page);
    QFont font = label->font();
    font.setPointSize(font.pointSize() + 3);
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A file box with its picker button.
QHBoxLayout* fileRow(QLineEdit*& box, QPushButton*& button, QWidget* page)
{
    // Both arguments are references to the caller's members, which point to the new widgets only
    // after this call; the pages therefore connect the button afterwards.
    box = new QLineEdit(page);
    button = new QPushButton(QStringLiteral(">"), page);
    button->setFixedWidth(32);
    auto* row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addWidget(button);
    return row;
}

// The class is kept whole as the entry's data. With an empty list there is no data and the result
// is a default-constructed class.
basedata::ItemClass chosenClass(const QComboBox* list)
{
    return list->currentData().value<basedata::ItemClass>();
}

} // namespace

frmInOutport::frmInOutport(QWidget* parent)
    : ui::WizardFrame(parent), m_errors(new frmErrorMessage(this)), m_reading(new WorkbookReading(this))
{
    setObjectName(QStringLiteral("frmInOutport"));
    setWindowTitle(QStringLiteral("基础数据导入导出向导"));
    // The builders create the widget members as they run, and loadClassList below needs PC0 and
    // PC1, so the pages come first.
    for (QWidget* page : {welcomePage(), choicePage(), exportPage(), importPage(), mappingPage(), progressPage()})
        addPage(page);
    // Under the pages, above the buttons.
    if (auto* frame = qobject_cast<QVBoxLayout*>(layout()))
        frame->insertWidget(1, m_reading);
    connect(this, &ui::WizardFrame::navigating, this, &frmInOutport::GWizNav_Navigate);
    connect(this, &ui::WizardFrame::pageShown, this, &frmInOutport::onPageShown);
    setFixedSize(720, 520);
    showPage(Welcome);
    loadClassList();
}

frmInOutport::~frmInOutport() = default;

QWidget* frmInOutport::welcomePage()
{
    auto* page = new QWidget(this);
    auto* text = new QLabel(QStringLiteral("本向导把一类基础资料（货品、供应商、客户等）连同分类导出到 Excel 文件，"
                                           "或把 Excel 文件中的数据导入账套。\n\n导入的文件第一行是列标题，"
                                           "其下每行一个项目或分类；导出的文件不必调整即可导入。\n\n请单击“下一步”继续。"),
                            page);
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(QStringLiteral("欢迎使用基础数据导入导出向导"), page));
    layout->addSpacing(16);
    layout->addWidget(text);
    layout->addStretch(1);
    return page;
}

QWidget* frmInOutport::choicePage()
{
    auto* page = new QWidget(this);
    auto* frame = new QGroupBox(QStringLiteral("操作类型"), page);
    optOut = new QRadioButton(QStringLiteral("导出"), frame);
    optIn = new QRadioButton(QStringLiteral("导入"), frame);
    optOut->setChecked(true);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(optOut);
    inner->addWidget(optIn);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(QStringLiteral("选择操作"), page));
    layout->addWidget(frame);
    layout->addStretch(1);
    return page;
}

QWidget* frmInOutport::exportPage()
{
    auto* page = new QWidget(this);
    PC0 = new QComboBox(page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(QStringLiteral("基础数据导出"), page));
    layout->addWidget(new QLabel(QStringLiteral("选择将导出的数据："), page));
    layout->addWidget(PC0);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("引出文件的保存位置："), page));
    layout->addLayout(fileRow(txtOutFileName, cmdOutButton, page));
    layout->addStretch(1);
    connect(cmdOutButton, &QPushButton::clicked, this, &frmInOutport::cmdOutButton_Click);
    return page;
}

QWidget* frmInOutport::importPage()
{
    auto* page = new QWidget(this);
    PC1 = new QComboBox(page);
    auto* frame = new QGroupBox(QStringLiteral("导入模式"), page);
    // Radio buttons with one parent exclude each other, so the frame keeps these two apart from 导出
    // and 导入.
    OptImportMode1 = new QRadioButton(QStringLiteral("追加"), frame);
    OptImportMode2 = new QRadioButton(QStringLiteral("覆盖"), frame);
    OptImportMode1->setChecked(true);
    auto* modes = new QHBoxLayout(frame);
    modes->addWidget(OptImportMode1);
    modes->addWidget(OptImportMode2);
    modes->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(QStringLiteral("基础数据导入"), page));
    layout->addWidget(new QLabel(QStringLiteral("选择将导入的数据："), page));
    layout->addWidget(PC1);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("引入文件的保存位置："), page));
    layout->addLayout(fileRow(txtInFileName, cmdInButton, page));
    ui::setReadOnlyLook(*txtInFileName);
    layout->addSpacing(12);
    layout->addWidget(frame);
    layout->addStretch(1);
    connect(cmdInButton, &QPushButton::clicked, this, &frmInOutport::cmdInButton_Click);
    return page;
}

QWidget* frmInOutport::mappingPage()
{
    auto* page = new QWidget(this);
    PC2 = new QComboBox(page);
    // activated fires for a choice by the operator and not when code fills the list. loadSheetList
    // can therefore fill PC2 without starting a read, and leaveImportPage calls PC_Click itself.
    connect(PC2, &QComboBox::activated, this, [this](int) { PC_Click(); });
    fps2 = new ui::FlexGrid(page);
    fps2->setObjectName(QStringLiteral("fps2"));
    fps2->setColumnCount(3);
    fps2->setFixedRows(1);
    fps2->setText(0, UseFlag, QStringLiteral("使用"));
    fps2->setText(0, Heading, QStringLiteral("文件中的列"));
    fps2->setText(0, ColumnNo, QStringLiteral("列号"));
    fps2->setColumnHidden(UseFlag, true);
    fps2->setColumnWidthTwips(Heading, 2400);
    fps2->setColumnWidthTwips(ColumnNo, 700);
    fps3 = new ui::FlexGrid(page);
    fps3->setObjectName(QStringLiteral("fps3"));
    fps3->setColumnCount(2);
    fps3->setFixedRows(1);
    fps3->setText(0, Caption, QStringLiteral("字段"));
    fps3->setText(0, MayBeEmpty, QStringLiteral("可为空"));
    fps3->setColumnWidthTwips(Caption, 2400);
    fps3->setColumnWidthTwips(MayBeEmpty, 900);
    cmdUp = new QPushButton(QStringLiteral("上移"), page);
    cmdDown = new QPushButton(QStringLiteral("下移"), page);
    connect(cmdUp, &QPushButton::clicked, this, &frmInOutport::cmdUp_Click);
    connect(cmdDown, &QPushButton::clicked, this, &frmInOutport::cmdDown_Click);
    Label8 = new QLabel(page);

    auto* sheetRow = new QHBoxLayout;
    sheetRow->addWidget(new QLabel(QStringLiteral("工作表："), page));
    sheetRow->addWidget(PC2, 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(cmdUp);
    moves->addWidget(cmdDown);
    moves->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("文件的列（按顺序对应右边的字段）"), page));
    left->addWidget(fps2, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(Label8);
    right->addWidget(fps3, 1);
    auto* grids = new QHBoxLayout;
    grids->addLayout(left, 1);
    grids->addLayout(moves);
    grids->addLayout(right, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(QStringLiteral("基础数据引入向导"), page));
    layout->addLayout(sheetRow);
    layout->addLayout(grids, 1);
    return page;
}

QWidget* frmInOutport::progressPage()
{
    auto* page = new QWidget(this);
    Label7 = new QLabel(QStringLiteral("正在导出数据..."), page);
    Label7->setWordWrap(true);
    ProgressBar1 = new ui::ProgressBar(page);
    cmdError = new QPushButton(QStringLiteral("错误描述"), page);
    // Appears once an import has refused rows or left notes; from then on it stays visible, as the
    // log keeps its entries too.
    cmdError->setVisible(false);
    connect(cmdError, &QPushButton::clicked, this, &frmInOutport::cmdError_Click);
    auto* errorRow = new QHBoxLayout;
    errorRow->addStretch(1);
    errorRow->addWidget(cmdError);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(QStringLiteral("执行情况"), page));
    layout->addSpacing(12);
    layout->addWidget(Label7);
    layout->addWidget(ProgressBar1);
    layout->addLayout(errorRow);
    layout->addStretch(1);
    return page;
}

// Closing during a read only asks it to stop and leaves the wizard open, since the read is still
// being waited for further up the call stack. During an import the request is ignored.
void frmInOutport::reject()
{
    // A read in progress is stopped first; an import finishes its rows before the wizard may close.
    if (m_reading->isRunning())
        m_reading->stop();
    else if (!m_running)
        ui::WizardFrame::reject();
}

bool frmInOutport::loadClassList()
{
    mdlMain::DbScope db;
    if (!db)
        return false;
    try {
        // Both lists get the same classes, so export and import each keep a choice of their own.
        for (const basedata::ItemClass& c : basedata::ItemClass::ofType(*db, QStringLiteral("0"))) {
            PC0->addItem(c.name, QVariant::fromValue(c));
            PC1->addItem(c.name, QVariant::fromValue(c));
        }
    } catch (const db::DbError& e) {
        say(QStringLiteral("读取基础资料类别失败：%1").arg(e.message()), ui::Icon::Critical);
        return false;
    }
    return true;
}

bool frmInOutport::loadClassFields()
{
    // Grid and list are emptied before the database is opened, so a failure leaves no fields of
    // the class chosen before. PC_Click then finds m_fields empty and blocks the import.
    fps3->setRowCount(1);
    m_fields.clear();
    mdlMain::DbScope db;
    if (!db)
        return false;
    try {
        m_fields = exchangefields::forImport(*db, m_importClass);
    } catch (const db::DbError& e) {
        say(QStringLiteral("读取“%1”的字段失败：%2").arg(m_importClass.name, e.message()), ui::Icon::Critical);
        return false;
    }
    fps3->beginBulk();
    // The rows follow the order of m_fields, which is the order the sheet columns are matched
    // against.
    for (const ExchangeField& field : m_fields) {
        const int row = fps3->appendRow(QString());
        fps3->setText(row, Caption, field.caption);
        fps3->setText(row, MayBeEmpty, field.mayBeEmpty ? QStringLiteral("是") : QStringLiteral("否"));
    }
    fps3->endBulk();
    return true;
}

// Runs a read with the current page and the buttons disabled: the window goes on handling events,
// and a click could otherwise start a second read or leave the page. Returns false when the
// operator stopped it; whether the read itself succeeded is for the caller to find out.
bool frmInOutport::readWorkbook(const QString& what, const std::function<void(const sheet::XlsxReader::Progress&)>& read)
{
    QWidget* shown = page(currentPage());
    shown->setEnabled(false);
    setNavigationEnabled(false);
    nextButton()->setEnabled(false);
    const bool finished = m_reading->run(what, read);
    shown->setEnabled(true);
    setNavigationEnabled(true);
    // Next is enabled here whatever was read; on the mapping page PC_Click then sets it by
    // m_importable.
    nextButton()->setEnabled(true);
    return finished;
}

// Returns false both for a stopped read and for a file that cannot be opened, but only the second
// brings a message. On success m_reader stays ready for PC_Click to take single sheets from it.
bool frmInOutport::loadSheetList()
{
    PC2->clear();
    QString cause;
    bool opened = false;
    const QString path = txtInFileName->text().trimmed();
    if (!readWorkbook(QStringLiteral("正在读取工作簿…"), [&](const sheet::XlsxReader::Progress& progress) {
            // Runs on the reading thread; opened and cause are looked at only after readWorkbook
            // has returned.
            opened = m_reader.open(path, &cause, progress);
        }))
        return false;
    if (!opened) {
        say(QStringLiteral("无法读取文件“%1”：%2。\n请选择 Excel 工作簿（.xlsx）文件。").arg(txtInFileName->text(), cause),
            ui::Icon::Warning);
        return false;
    }
    PC2->addItems(m_reader.sheetNames());
    return true;
}

// Loads the sheet chosen in PC2 and rebuilds both grids. The import is blocked first and allowed
// again only by a sheet read whole, so each other outcome, no sheet, a stop or an error, leaves an
// empty buffer and Next disabled.
void frmInOutport::PC_Click()
{
    fps2->setRowCount(1);
    m_buffer = sheet::SheetTable();
    m_importable = false;
    QString cause;
    std::optional<sheet::SheetTable> loaded;
    const QString name = PC2->currentText();
    if (PC2->count() == 0) {
        say(QStringLiteral("文件“%1”中没有工作表。").arg(txtInFileName->text()), ui::Icon::Warning);
    } else if (!readWorkbook(QStringLiteral("正在读取工作表“%1”…").arg(name), [&](const sheet::XlsxReader::Progress& progress) {
                   loaded = m_reader.sheet(name, &cause, progress);
               })) {
        // Stopped by the operator: nothing to arrange until a sheet is read whole.
    } else if (loaded) {
        m_buffer = std::move(*loaded);
        m_importable = true;
    } else {
        say(QStringLiteral("无法读取工作表“%1”：%2。\n请选择其它工作表或文件。").arg(PC2->currentText(), cause),
            ui::Icon::Warning);
    }
    // Runs after a failure too: the empty buffer then lists no columns, while the fields still
    // show.
    listSheetColumns();
    loadClassFields();
    if (m_importable && m_fields.isEmpty()) {
        say(QStringLiteral("“%1”没有代码和名称字段，不能导入。").arg(m_importClass.name), ui::Icon::Warning);
        m_importable = false;
    }
    // When called from leaveImportPage the wizard is still on the import page; onPageShown sets
    // the button on arrival.
    if (currentPage() == Mapping)
        nextButton()->setEnabled(m_importable);
}

// Takes the headings from the sheet's first row. A column without a heading is left out but still
// counts: with headings in the first and third columns only, the numbers listed are 1 and 3.
void frmInOutport::listSheetColumns()
{
    fps2->beginBulk();
    for (int col = 0; col < m_buffer.columnCount(); ++col) {
        const QString heading = m_buffer.cell(0, col).trimmed();
        if (heading.isEmpty())
            continue;
        const int row = fps2->appendRow(QString());
        fps2->setText(row, UseFlag, QStringLiteral("1"));
        fps2->setText(row, Heading, heading);
        // Shown counting from 1; listedColumns takes the 1 off again.
        fps2->setText(row, ColumnNo, QString::number(col + 1));
    }
    fps2->endBulk();
    if (fps2->rowCount() > 1)
        fps2->setCurrentRow(1);
}

// Gives the zero-based sheet columns in the order of the grid, not of the file. If the operator
// moved column 3 above column 1, the result is 2, 0.
QList<int> frmInOutport::listedColumns() const
{
    QList<int> columns;
    for (int row = 1; row < fps2->rowCount(); ++row) {
        if (fps2->text(row, UseFlag) == QLatin1String("1") && !fps2->text(row, Heading).isEmpty())
            columns << fps2->text(row, ColumnNo).toInt() - 1;
    }
    return columns;
}

// Swaps the current row with its neighbour, step -1 for up and 1 for down. At either end nothing
// happens, and the heading row never takes part.
void frmInOutport::moveSheetColumn(int step)
{
    const int row = fps2->currentRow();
    const int other = row + step;
    if (row < 1 || other < 1 || other >= fps2->rowCount())
        return;
    // All cells change places, the hidden flag and the number included, because listedColumns
    // reads the column from them.
    for (int col = UseFlag; col <= ColumnNo; ++col) {
        const QString text = fps2->text(row, col);
        fps2->setText(row, col, fps2->text(other, col));
        fps2->setText(other, col, text);
    }
    // The selection follows the moved row, so repeated clicks carry the same column further.
    fps2->setCurrentRow(other);
}

void frmInOutport::cmdUp_Click()
{
    moveSheetColumn(-1);
}

void frmInOutport::cmdDown_Click()
{
    moveSheetColumn(1);
}

void frmInOutport::cmdOutButton_Click()
{
    ui::FileRequest request;
    request.filter = FileFilter;
    request.suggestedName = ui::datedFileName(PC0->currentText(), QStringLiteral("xlsx"));
    const QString path = ui::prompts().saveExport(request);
    // An empty path from the picker leaves the box as it was; any other gets its suffix here
    // already, so the box shows the name that will be written.
    if (!path.isEmpty())
        txtOutFileName->setText(sheet::XlsxWriter::withSuffix(path));
}

void frmInOutport::cmdInButton_Click()
{
    ui::FileRequest request;
    request.filter = FileFilter;
    const QString path = ui::prompts().openFile(request);
    if (!path.isEmpty())
        txtInFileName->setText(path);
}

void frmInOutport::cmdError_Click()
{
    ui::prompts().exec(*m_errors);
}

// Writes *target only where the path branches or must skip pages; elsewhere the value passed in
// stands. Choice, for instance, redirects only for an import.
void frmInOutport::GWizNav_Navigate(Direction direction, int leaving, int* target, bool* cancel)
{
    const bool next = direction == Direction::Next;
    switch (leaving) {
    case Choice:
        if (next && optIn->isChecked())
            *target = ImportPage;
        break;
    case ExportPage:
        leaveExportPage(direction, target, cancel);
        break;
    case ImportPage:
        if (!next)
            *target = Choice;
        leaveImportPage(direction, target, cancel);
        break;
    case Mapping:
        // The import is only noted here; onPageShown starts it once the progress page is there to
        // show its counts.
        if (next)
            m_importPending = true;
        else
            *target = ImportPage;
        break;
    case ProgressPage:
        // Back leads to the page the work was started from, told by the radio button on the choice
        // page.
        if (!next)
            *target = optOut->isChecked() ? ExportPage : Mapping;
        break;
    default:
        break;
    }
}

// Going back needs no check. On Next an empty file name keeps the wizard on the page, while a
// failed export does not: the target is already set, and the progress page tells the outcome.
void frmInOutport::leaveExportPage(Direction direction, int* target, bool* cancel)
{
    if (direction != Direction::Next)
        return;
    if (txtOutFileName->text().trimmed().isEmpty()) {
        say(QStringLiteral("请输入引出文件名称!"), ui::Icon::Warning);
        txtOutFileName->setFocus();
        *cancel = true;
        return;
    }
    *target = ProgressPage;
    exportBasicInfo(chosenClass(PC0).id);
}

void frmInOutport::leaveImportPage(Direction direction, int* target, bool* cancel)
{
    // 0 means overwrite and 1 append; runImport translates them back.
    m_importMode = OptImportMode2->isChecked() ? 0 : 1;
    // Must be set before PC_Click below, whose loadClassFields reads the fields of this class.
    m_importClass = chosenClass(PC1);
    if (direction != Direction::Next)
        return;
    if (txtInFileName->text().trimmed().isEmpty()) {
        say(QStringLiteral("请输入引入文件的名称！"), ui::Icon::Warning);
        txtInFileName->setFocus();
        *cancel = true;
        return;
    }
    // An unreadable file keeps the wizard here, so that another can be chosen.
    if (!loadSheetList()) {
        *cancel = true;
        return;
    }
    Label8->setText(m_importClass.name + QStringLiteral("的字段"));
    // Reads the sheet PC2 currently shows. If that fails the wizard still moves on, because
    // another sheet can be chosen on the mapping page.
    PC_Click();
    *target = Mapping;
}

void frmInOutport::onPageShown(int page)
{
    if (page == Mapping)
        nextButton()->setEnabled(m_importable);
    if (page == ProgressPage && m_importPending) {
        // Cleared before the run, which handles window events; showing the page again does not
        // start a second import.
        m_importPending = false;
        runImport();
    }
}

// Builds the table in memory first and writes the file afterwards. The class is loaded afresh by
// its id, and one that is no longer found leaves the table empty, which ends in the same message
// as a class without fields.
bool frmInOutport::exportBasicInfo(int classId)
{
    Label7->setText(QStringLiteral("正在导出数据..."));
    ProgressBar1->setBusy(true);
    const QString path = sheet::XlsxWriter::withSuffix(txtOutFileName->text().trimmed());
    // The completed name goes back into the box, so the operator sees the file that is really
    // written.
    txtOutFileName->setText(path);
    sheet::SheetTable table;
    {
        // The block ends the database scope before the file is written.
        mdlMain::DbScope db;
        if (!db)
            return false;
        try {
            const std::optional<basedata::ItemClass> itemClass = basedata::ItemClass::load(*db, classId);
            if (itemClass)
                table = basicexport::build(*db, *itemClass);
        } catch (const db::DbError& e) {
            ProgressBar1->setBusy(false);
            Label7->setText(QStringLiteral("导出失败"));
            say(QStringLiteral("读取要导出的数据失败：%1").arg(e.message()), ui::Icon::Critical);
            return false;
        }
    }
    ProgressBar1->setBusy(false);
    QString cause;
    // first() is reached only when there is a row, so an empty table does not break it.
    if (table.rowCount() == 0 || table.rows().first().isEmpty()) {
        Label7->setText(QStringLiteral("导出失败"));
        say(QStringLiteral("“%1”没有代码和名称字段，不能导出。").arg(PC0->currentText()), ui::Icon::Warning);
        return false;
    }
    if (!sheet::XlsxWriter::write(path, {table}, &cause)) {
        Label7->setText(QStringLiteral("导出失败"));
        say(QStringLiteral("无法写入文件“%1”：%2。\n请换一个文件夹或文件名再导出。").arg(path, cause), ui::Icon::Critical);
        return false;
    }
    // A range of 1 at value 1 shows a full bar, since the export has no step count of its own.
    ProgressBar1->setMaximumValue(1);
    ProgressBar1->setCurrentValue(1);
    // The heading row is not data: a table of 121 rows counts as 120.
    Label7->setText(QStringLiteral("导出完成,共导出%1条数据").arg(table.rowCount() - 1));
    return true;
}

// Next is not among these buttons; readWorkbook handles it separately.
void frmInOutport::setNavigationEnabled(bool enabled)
{
    for (QPushButton* button : {backButton(), cancelButton(), finishButton()})
        button->setEnabled(enabled);
    // Enabling all three would open Back on the first pages as well, so it is set again from the
    // page number.
    if (enabled)
        backButton()->setEnabled(currentPage() > 1);
}

// Imports m_buffer with the columns as arranged and reports on the progress page. Rows saved
// before a database error stay saved, and the message says how many, so the operator can go on
// with the rest.
void frmInOutport::runImport()
{
    // The heading row is taken off: 51 rows give 50, and an empty buffer gives 0 instead of -1.
    const int rows = std::max(0, m_buffer.rowCount() - 1);
    Label7->setText(QStringLiteral("共%1条数据").arg(rows));
    ProgressBar1->setMaximumValue(std::max(rows, 1));
    ProgressBar1->setCurrentValue(0);
    // Lets the page be drawn before the work starts.
    ui::prompts().pumpEvents();
    ui::BusyCursor busy;
    // Set before the import handles events again, so that reject ignores a close request in the
    // middle of the rows.
    m_running = true;
    setNavigationEnabled(false);
    // The columns in the operator's order and the number of fields go in together: the nth listed
    // column belongs to the nth field.
    const QList<int> feeding = BasicDataImport::positional(listedColumns(), int(m_fields.size()));
    const BasicDataImport::Mode mode = m_importMode == 0 ? BasicDataImport::Mode::Overwrite : BasicDataImport::Mode::Append;
    QElapsedTimer sinceShown;
    sinceShown.start();
    const auto show = [&](const BasicDataImport::Result& r) {
        Label7->setText(QStringLiteral("共%1条信息，其中%2条正确，%3条失败").arg(r.rows).arg(r.correct).arg(r.failed));
        ProgressBar1->setCurrentValue(r.correct + r.failed);
        ui::prompts().pumpEvents();
        sinceShown.restart();
    };
    {
        mdlMain::DbScope db;
        if (db) {
            // Declared outside the try block, because the handler below still asks it for the
            // saved and unsettled rows.
            BasicDataImport import(*db, m_importClass, m_fields, mode);
            try {
                const BasicDataImport::Result result = import.run(m_buffer, feeding, [&](const BasicDataImport::Result& r) {
                    // Redrawing for each row would slow the import. A report 40 ms after the last
                    // drawing is skipped, one after 110 ms is shown and restarts the clock.
                    if (sinceShown.elapsed() >= 100)
                        show(r);
                });
                // Shown without the time limit, since the last reports may have been skipped.
                show(result);
                for (const BasicDataImport::RowError& e : result.errors)
                    m_errors->addEntry(QStringLiteral("行号：%1  %2").arg(e.row).arg(e.reason));
                // These rows were imported but need checking, so they share the log with the
                // refused ones under a different wording.
                for (const BasicDataImport::RowError& e : result.notes)
                    m_errors->addEntry(QStringLiteral("行号：%1  已导入，请核对：%2").arg(e.row).arg(e.reason));
                // Fills the bar even if correct and failed rows together come to less than its
                // range.
                ProgressBar1->setCurrentValue(std::max(rows, 1));
                Label7->setText(QStringLiteral("导入完成，其中%1条正确，%2条失败").arg(result.correct).arg(result.failed));
                if (result.failed > 0 || !result.notes.isEmpty())
                    cmdError->setVisible(true);
            } catch (const db::DbError& e) {
                Label7->setText(QStringLiteral("导入中断，已保存%1条数据").arg(import.savedRows()));
                // Where the last batch's outcome is not known, its rows are neither saved nor not.
                const QString unsettled =
                    import.unsettledRows() == 0
                        ? QString()
                        : QStringLiteral("最后送出的%1条数据无法得知是否已经保存，请查看资料后再导入其余的行；").arg(import.unsettledRows());
                say(QStringLiteral("导入因账套出错而中断：%1\n已保存%2条数据，%3其余的没有导入。")
                        .arg(e.message()).arg(import.savedRows()).arg(unsettled),
                    ui::Icon::Critical);
            }
        }
    }
    // Reached as well when no database was opened or the import broke off, so the wizard can be
    // closed again.
    m_running = false;
    setNavigationEnabled(true);
}
