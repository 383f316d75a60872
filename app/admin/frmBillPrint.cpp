/*
 * Lists the stored bill print templates in a grid and runs design, export or replace on the chosen
 * row. The menus, the toolbar, a double click and the context menu lead to the same click
 * handlers. Each handler finds a row and takes the bill kind from its hidden column 0. Export and
 * replace share templateFileCommand, which asks for a file and then runs the work named in a
 * TemplateFile.
 */
#include "app/admin/frmBillPrint.h"

#include "app/stockbooks/AccountSetWork.h"
#include "app/widgets/MenuItem.h"
#include "app/admin/BillTemplateFiles.h"
#include "common/windows/frmUserDesign.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QMenu>

namespace {

// The shown text and the file pattern are divided by a bar. The save and the open dialog both use
// this filter.
const QString kFilter = QStringLiteral("单据打印模板文件(*.grf)|*.grf");

} // namespace

frmBillPrint::frmBillPrint(QWidget* parent)
    : AdminListWindow(QStringLiteral("frmBillPrint"), QStringLiteral("打印格式设计"), parent)
{
    QMenu* file = addMenu(QStringLiteral("MenuFile"), QStringLiteral("文件(&F)"));
    connect(addMenuItem(file, QStringLiteral("MenuFileExit"), QStringLiteral("退出"), QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &QDialog::reject);
    QMenu* templates = addMenu(QStringLiteral("MenuModule"), QStringLiteral("模板(&M)"));
    connect(addMenuItem(templates, QStringLiteral("MenuExportModule"), QStringLiteral("导出模板文件"),
                    QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &frmBillPrint::MenuExportModule_Click);
    connect(addMenuItem(templates, QStringLiteral("MenuReplaceModule"), QStringLiteral("替换模板文件"),
                    QKeySequence(Qt::CTRL | Qt::Key_R)),
            &QAction::triggered, this, &frmBillPrint::MenuReplaceModule_Click);
    connect(addMenuItem(templates, QStringLiteral("MenuDesign"), QStringLiteral("模板设计")), &QAction::triggered, this,
            &frmBillPrint::MenuDesign_Click);

    Toolbar1()->addButton(QStringLiteral("Design"), QStringLiteral("设计"));
    Toolbar1()->addSeparatorItem();
    Toolbar1()->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    // The key is the one given to addButton above, so a key renamed there must be renamed here
    // too. Other keys do nothing.
    connect(Toolbar1(), &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("Design"))
            MenuDesign_Click();
        else if (key == QLatin1String("Exit"))
            reject();
    });

    ui::FlexGrid* grid = vsf1();
    grid->setColumnCount(3);
    grid->setText(0, 0, QStringLiteral("类别ID"));
    grid->setText(0, 1, QStringLiteral("单据名称"));
    grid->setText(0, 2, QStringLiteral("文件名称"));
    grid->setColumnWidthTwips(1, 3645);
    grid->setColumnWidthTwips(2, 3045);
    // The kind stays in each row as text although the column is hidden. The handlers turn it back
    // into a number to tell which template is meant.
    grid->setColumnHidden(0, true);
    connect(grid, &ui::FlexGrid::doubleClicked, this, [this] { MenuDesign_Click(); });
    connect(grid, &ui::FlexGrid::contextMenuRequested, this, [templates](QPoint at) { templates->popup(at); });
    stb1()->setPanelCount(1);
    stb1()->setPanelText(1, QStringLiteral("打印格式设计"));
    // Comes after the column setup, because the rows are appended to those columns.
    getBillPrintModule();
}

bool frmBillPrint::getBillPrintModule()
{
    // Row 0 holds the headings, so cutting the grid to one row empties the list and a repeated
    // call does not double it.
    vsf1()->setRowCount(1);
    return onAccountSet(
        QStringLiteral("读取打印模板失败。"),
        [this](db::Connection& c) {
            // The values follow the column order. The kind must come first, since the handlers
            // read column 0 as the kind.
            for (const BillTemplateFiles::Entry& e : BillTemplateFiles::list(c))
                appendListRow({QString::number(e.kind), e.billName, e.fileName});
        },
        ui::Icon::Warning);
}

int frmBillPrint::chosenRow()
{
    // With heading rows only there is nothing to choose, and -1 is returned without a message. The
    // message below needs a list with rows but no current one.
    if (vsf1()->rowCount() <= vsf1()->fixedRows())
        return -1;
    const int row = currentDataRow();
    if (row < 0)
        ui::prompts().message(QStringLiteral("请选择要导出的模板文件!"), session().msgTitle, ui::Icon::Warning);
    return row;
}

void frmBillPrint::MenuDesign_Click()
{
    const int row = chosenRow();
    if (row >= 0)
        frmUserDesign::design(frmUserDesign::Edition::Bill, vsf1()->text(row, 0).toInt(), this);
}

void frmBillPrint::MenuExportModule_Click()
{
    const int row = chosenRow();
    if (row >= 0)
        templateFileCommand(row, TemplateFile{QStringLiteral("导出模板文件"), true, QStringLiteral("模板导出失败。"),
                                              QStringLiteral("模板导出成功!"), &BillTemplateFiles::exportTo});
}

void frmBillPrint::MenuReplaceModule_Click()
{
    const int row = currentDataRow();
    // Without a current row nothing happens and no message appears.
    if (row >= 0)
        templateFileCommand(row, TemplateFile{QStringLiteral("替换模板文件"), false,
                                              QStringLiteral("模板文件替换失败，原模板保持不变。"),
                                              QStringLiteral("模板文件替换成功!"), &BillTemplateFiles::replaceFrom});
}

void frmBillPrint::templateFileCommand(int row, const TemplateFile& command)
{
    ui::FileRequest request;
    request.title = command.title;
    request.filter = kFilter;
    request.suggestedName = vsf1()->text(row, 2);
    // The file is chosen before onAccountSet is entered, so no account set work waits on an open
    // dialog. Cancelling gives an empty path and ends the command quietly.
    const QString path = command.saving ? ui::prompts().saveExport(request) : ui::prompts().openFile(request);
    if (path.isEmpty())
        return;
    const int kind = vsf1()->text(row, 0).toInt();
    // Filled inside the call below. The work can stop in two ways: onAccountSet returns false,
    // having been given the failure text, or the work returns a reason, which is shown under that
    // text. An empty reason means success.
    QString error;
    if (!onAccountSet(command.failure, [&](db::Connection& c) { error = command.work(c, kind, path); }, ui::Icon::Warning))
        return;
    if (!error.isEmpty()) {
        ui::prompts().message(command.failure + QLatin1Char('\n') + error, session().msgTitle, ui::Icon::Warning);
        return;
    }
    ui::prompts().message(command.success, session().msgTitle, ui::Icon::Information);
}
