/*
 * Builds the frame of a property dialog around one grid and gives the derived dialogs the rows and
 * logic they share. The constructor lays out menu, tool bar and sheet; tool bar keys then reach
 * the derived class through saveCommand and navigate. The link methods work on three rows
 * together: the kind code "1" goes with the accounting row, "2" with the basic row, so at most one
 * class row shows. addLinkRows has to run before the others, which choose from the lists it fills.
 */
#include "modules/setup/PropertySheetWindow.h"

#include "modules/setup/ClassLists.h"
#include "modules/setup/MenuCommand.h"
#include "modules/setup/PropertySheet.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/grid/SpreadGrid.h"

#include <QMenuBar>
#include <QVBoxLayout>

PropertySheetWindow::PropertySheetWindow(const QString& title, int rows, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    // CustomizeWindowHint switches off the default decorations, so only the hints named here take
    // effect.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    m_menuBar = new QMenuBar(this);
    addCommand(menu(QStringLiteral("文件(&F)")), QStringLiteral("关闭"), this, [this] { MenuFileClose_Click(); },
               QKeySequence(Qt::CTRL | Qt::Key_X));

    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->addButton(QStringLiteral("Save"), QStringLiteral("保存"));
    Toolbar1->addButton(QStringLiteral("Next"), QStringLiteral("前进"));
    Toolbar1->addButton(QStringLiteral("Back"), QStringLiteral("后退"));
    Toolbar1->addButton(QStringLiteral("First"), QStringLiteral("首页"));
    Toolbar1->addButton(QStringLiteral("End"), QStringLiteral("末页"));
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, &PropertySheetWindow::Toolbar1_ButtonClick);

    fps1 = new ui::SpreadGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    m_sheet = new PropertySheet(fps1, rows);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(Toolbar1);
    layout->addWidget(fps1);
    // The height follows the row count: 10 rows give 100 + 210 = 310 pixels.
    setFixedSize(460, 100 + rows * 21);
}

// Finds a menu by its exact title, the & mark included, and creates it on the first request, so a
// derived dialog can add commands to 文件 by asking for the same text.
QMenu* PropertySheetWindow::menu(const QString& title)
{
    for (QAction* a : m_menuBar->actions())
        if (a->text() == title && a->menu())
            return a->menu();
    return m_menuBar->addMenu(title);
}

// Next, Back, First and End go on to navigate as they are; its default does nothing.
void PropertySheetWindow::Toolbar1_ButtonClick(const QString& key)
{
    if (key == QLatin1String("Save"))
        saveCommand();
    else if (key == QLatin1String("Exit"))
        MenuFileClose_Click();
    else
        navigate(key);
}

void PropertySheetWindow::addNameRows(int captionRow, int fieldRow)
{
    m_sheet->addText(captionRow, QStringLiteral("标题"));
    m_sheet->addText(fieldRow, QStringLiteral("字段名"));
    m_sheet->setLocked(fieldRow, true);
}

// Names and codes pair by position, so each two lists must keep one order. Both class lists are
// filled at once, and a later change of kind needs no reload.
void PropertySheetWindow::addLinkRows(int kindRow, int accountingRow, int basicRow, const ClassLists& lists)
{
    m_sheet->addList(kindRow, QStringLiteral("类别"));
    m_sheet->addList(accountingRow, QStringLiteral("核算项目"));
    m_sheet->addList(basicRow, QStringLiteral("基础资料"));
    m_sheet->setList(kindRow, sheetlists::linkKindNames(), sheetlists::linkKindCodes());
    m_sheet->setList(accountingRow, lists.accounting.names, lists.accounting.ids);
    m_sheet->setList(basicRow, lists.basic.names, lists.basic.ids);
}

// With kind " 2 " and class "15" the kind is trimmed to "2", the basic row shows and chooses "15",
// and the accounting row gets an empty code instead of the class.
void PropertySheetWindow::fillLink(int kindRow, int accountingRow, int basicRow, const QString& linkKind,
                                   const QString& classId)
{
    const QString k = linkKind.trimmed();
    m_sheet->chooseCode(kindRow, k);
    showClassRow(k, accountingRow, basicRow);
    m_sheet->chooseCode(accountingRow, k == QLatin1String("1") ? classId : QString());
    m_sheet->chooseCode(basicRow, k == QLatin1String("2") ? classId : QString());
}

void PropertySheetWindow::linkKindChosen(const QString& linkKind, int accountingRow, int basicRow)
{
    showClassRow(linkKind, accountingRow, basicRow);
    if (linkKind == QLatin1String("1"))
        m_sheet->chooseFirst(accountingRow);
    else if (linkKind == QLatin1String("2"))
        m_sheet->chooseFirst(basicRow);
}

void PropertySheetWindow::showClassRow(const QString& linkKind, int accountingRow, int basicRow)
{
    const QString k = linkKind.trimmed();
    m_sheet->setShown(accountingRow, k == QLatin1String("1"));
    m_sheet->setShown(basicRow, k == QLatin1String("2"));
}

// Reads just the row the kind names, so a choice left in the hidden row does not count. Kind "1"
// with no entry chosen gives an empty text, not "0".
QString PropertySheetWindow::classCode(const QString& linkKind, int accountingRow, int basicRow) const
{
    const QString k = linkKind.trimmed();
    if (k == QLatin1String("1"))
        return m_sheet->code(accountingRow);
    if (k == QLatin1String("2"))
        return m_sheet->code(basicRow);
    return QStringLiteral("0");
}
