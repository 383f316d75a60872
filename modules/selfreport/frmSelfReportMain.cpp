/*
 * Shows the user-defined reports in a grid and starts the windows that run or edit one, or that
 * list the report keys. The constructor builds the controls and ends by filling the list. The
 * windows opened here receive only their parent as an argument: the chosen report's id and the
 * edit mode go into the shared selfreport::state(), which is set before each window is
 * constructed. After an edit the list is read again, so the grid follows what is stored.
 */
#include "modules/selfreport/frmSelfReportMain.h"

#include "modules/selfreport/ListRows.h"
#include "modules/selfreport/ModuleWindow.h"
#include "modules/selfreport/SelfReportModule.h"
#include "modules/selfreport/SelfReportStore.h"
#include "modules/selfreport/frmReportFind.h"
#include "modules/selfreport/frmReportKey.h"
#include "modules/selfreport/frmReportPro.h"
#include "platform/ui/grid/FlexGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using selfreport::state;

frmSelfReportMain::frmSelfReportMain(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      vsf1(new ui::FlexGrid)
{
    setObjectName(QStringLiteral("frmSelfReportMain"));
    setWindowTitle(QStringLiteral("自定义报表"));

    vsf1->setObjectName(QStringLiteral("vsf1"));
    vsf1->setFixedRows(1);
    // Column 0 carries the report's id as text and column 1 its name; the loop below hides every
    // column but the name. Selection reads the id back from the hidden column, so its position
    // must match the rows getReport builds.
    vsf1->setColumnCount(5);
    vsf1->setRowCount(1);
    const QStringList headers = {QString(), QStringLiteral("报表名称"), QStringLiteral("模板名称"), QStringLiteral("SQL"), QString()};
    for (int col = 0; col < headers.size(); ++col) {
        vsf1->setText(0, col, headers.at(col));
        vsf1->setColumnHidden(col, col != 1);
    }
    vsf1->setColumnWidthTwips(1, 8700);
    // A double click on the heading row is ignored; without this test it would open whichever
    // report happens to be current.
    connect(vsf1, &ui::FlexGrid::doubleClicked, this, [this](int row, int) {
        if (row >= vsf1->fixedRows())
            cmdXPOK_Click();
    });

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    tabs->addTab(vsf1, QStringLiteral("自定义报表"));

    cmdXPOK = selfreport::button(QStringLiteral("cmdXPOK"), QStringLiteral("打开(&O)"), this);
    // The order is tied to the connects below by index: cmd[0] adds, cmd[1] modifies, cmd[2]
    // deletes, cmd[3] shows the keys. A caption moved here must have its connect moved too.
    const char* captions[] = {"新增(&N)", "修改(&U)", "删除(&D)", "关键字(&K)"};
    for (int i = 0; i < int(cmd.size()); ++i)
        cmd[i] = selfreport::button(QStringLiteral("cmd%1").arg(i), QString::fromUtf8(captions[i]), this);
    cmdXPClose = selfreport::button(QStringLiteral("cmdXPClose"), QStringLiteral("关闭(&E)"), this);
    connect(cmdXPOK, &QPushButton::clicked, this, &frmSelfReportMain::cmdXPOK_Click);
    connect(cmd[0], &QPushButton::clicked, this, &frmSelfReportMain::newReport);
    connect(cmd[1], &QPushButton::clicked, this, &frmSelfReportMain::modifyReport);
    connect(cmd[2], &QPushButton::clicked, this, &frmSelfReportMain::deleteReport);
    connect(cmd[3], &QPushButton::clicked, this, &frmSelfReportMain::showKeys);
    connect(cmdXPClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdXPOK);
    for (QPushButton* b : cmd)
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdXPClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    setFixedSize(640, 440);

    getReport();
}

bool frmSelfReportMain::getReport()
{
    return listrows::reload(*vsf1, [](db::Connection& c) {
        QList<QStringList> rows;
        // Each row supplies two cells, so only columns 0 and 1 are filled from the query.
        for (const selfreports::ListEntry& r : selfreports::readList(c))
            rows.append({QString::number(r.noid), r.name});
        return rows;
    }, QStringLiteral("读取自定义报表失败!"));
}

bool frmSelfReportMain::selectReport()
{
    const int row = listrows::currentDataRow(*vsf1);
    if (row < 0)
        return false;
    // From here on the id lives in the shared state, not in the grid.
    state().lngCurrentReportId = vsf1->text(row, 0).toLongLong();
    return true;
}

void frmSelfReportMain::cmdXPOK_Click()
{
    if (!selectReport())
        return;
    frmReportFind window(this);
    ui::prompts().exec(window);
}

void frmSelfReportMain::newReport()
{
    openEditor(0);
}

void frmSelfReportMain::modifyReport()
{
    if (selectReport())
        openEditor(1);
}

// The list is read again when the editor closes, on the row it was on.
void frmSelfReportMain::openEditor(int mode)
{
    state().intReportEditMode = mode;
    // Remembered before the editor opens, because reading the list again replaces the rows.
    const int row = vsf1->currentRow();
    {
        // The inner block destroys the editor before the list is read again.
        frmReportPro editor(this);
        ui::prompts().exec(editor);
    }
    getReport();
    // The row is restored by position, not by report id, and only if it still lies among the data
    // rows; an empty list leaves the selection alone.
    if (row >= vsf1->fixedRows() && row < vsf1->rowCount())
        vsf1->setCurrentRow(row);
}

bool frmSelfReportMain::deleteReport()
{
    return listrows::deleteCurrent(*vsf1, state().lngCurrentReportId, selfreports::remove, QStringLiteral("删除报表失败!"));
}

void frmSelfReportMain::showKeys()
{
    state().intKeyEditMode = 0;
    frmReportKey keys(this);
    ui::prompts().exec(keys);
}
