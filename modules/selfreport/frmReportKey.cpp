/*
 * Shows the report key catalogue in a grid and hands single keys to the editor dialog. The
 * constructor builds the grid, then fills it from the store; the toolbar buttons lead to newKey,
 * modifyKey and deleteKey. The editor takes no key as an argument: it reads intKeyEditMode and
 * lngCurrentKeyId from the module state when it is constructed, so both have to be right before
 * openEditor runs. After the editor closes, the list is loaded afresh.
 */
#include "modules/selfreport/frmReportKey.h"

#include "modules/selfreport/ListRows.h"
#include "modules/selfreport/ModuleWindow.h"
#include "modules/selfreport/ReportKeyStore.h"
#include "modules/selfreport/SelfReportModule.h"
#include "modules/selfreport/frmReportKeyPro.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"

#include <QGroupBox>
#include <QMenuBar>
#include <QVBoxLayout>

using selfreport::state;

frmReportKey::frmReportKey(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      vsf1(new ui::FlexGrid)
{
    setObjectName(QStringLiteral("frmReportKey"));
    setWindowTitle(QStringLiteral("报表关键字"));

    QMenuBar* menuBar = selfreport::fileMenu(this, QKeySequence(Qt::CTRL | Qt::Key_X));
    m_toolbar = selfreport::toolBar(this,
                                    {{QStringLiteral("New"), QStringLiteral("新增")},
                                     {QStringLiteral("Update"), QStringLiteral("修改")},
                                     {QStringLiteral("Delete"), QStringLiteral("删除")}},
                                    [this](const QString& key) {
                                        if (key == QLatin1String("New"))
                                            newKey();
                                        else if (key == QLatin1String("Update"))
                                            modifyKey();
                                        else if (key == QLatin1String("Delete"))
                                            deleteKey();
                                    });

    vsf1->setObjectName(QStringLiteral("vsf1"));
    vsf1->setFixedRows(1);
    vsf1->setColumnCount(6);
    vsf1->setRowCount(1);
    const std::pair<int, const char*> columns[] = {{900, ""},         {1620, "关键字"}, {2205, "标题"},
                                                   {1620, "类据来源"}, {1845, "类别"},   {1275, "数据类型"}};
    for (int col = 0; col < 6; ++col) {
        vsf1->setText(0, col, QString::fromUtf8(columns[col].second));
        vsf1->setColumnWidthTwips(col, columns[col].first);
        vsf1->setColumnAlign(col, ui::Align::Left);
        vsf1->setHeaderAlign(col, ui::Align::Center);
    }
    // Column 0 carries the key's noid as text; it stays hidden but has to exist, because update()
    // reads the id back from it.
    vsf1->setColumnHidden(0, true);

    auto* frame = new QGroupBox(QStringLiteral("关键字"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(vsf1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(m_toolbar);
    layout->addWidget(frame, 1);
    resize(820, 460);

    getReportKey();
}

bool frmReportKey::getReportKey()
{
    return listrows::reload(*vsf1, [](db::Connection& c) {
        QList<QStringList> rows;
        // The six strings follow the column order set up in the constructor, noid first; a column
        // added there needs its value at the same place here.
        for (const ReportKey& k : reportkeys::readAll(c))
            rows.append({QString::number(k.noid), k.fkey, k.fkeyName, ReportKey::sourceText(k.ftypeid), k.classText(),
                         ReportKey::typeText(k.fFieldType, true)});
        return rows;
    }, QStringLiteral("读取报表关键字失败!"));
}

bool frmReportKey::update()
{
    const int row = listrows::currentDataRow(*vsf1);
    if (row < 0)
        return false;
    // Reached only with a data row current; without one, the id and mode of the previous selection
    // stay untouched.
    state().lngCurrentKeyId = vsf1->text(row, 0).toLongLong();
    state().intKeyEditMode = 1;
    return true;
}

void frmReportKey::newKey()
{
    // Mode 0 makes the editor open with its defaults and its first save add a key; lngCurrentKeyId
    // is not used to load anything then.
    state().intKeyEditMode = 0;
    openEditor();
}

void frmReportKey::modifyKey()
{
    if (update())
        openEditor();
}

// However the editor closes, the list is read again.
void frmReportKey::openEditor()
{
    {
        // The inner block destroys the editor before the list is reloaded.
        frmReportKeyPro editor(this);
        ui::prompts().exec(editor);
    }
    getReportKey();
}

bool frmReportKey::deleteKey()
{
    return listrows::deleteCurrent(*vsf1, state().lngCurrentKeyId, reportkeys::remove, QStringLiteral("删除报表关键字失败!"));
}
