/*
 * Builds the common frame of the list windows and gives derived classes the means to fill it. A
 * derived constructor adds its menus through addMenu, sets up the grid's columns and then adds
 * rows through appendListRow. The grid starts with its heading row alone, and currentDataRow keeps
 * that row from being taken for data.
 */
#include "app/widgets/AdminListWindow.h"

#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

const QColor kHeading(174, 198, 230);
const QColor kRow(255, 255, 240);
const QColor kBorder(162, 162, 162);

} // namespace

// The child widgets are made in the initializer list, so they exist before a derived constructor's
// body uses them.
AdminListWindow::AdminListWindow(const QString& objectName, const QString& heading, QWidget* parent)
    : QDialog(parent), m_menuBar(new QMenuBar(this)), m_toolbar(new ui::KeyedToolBar(this)),
      m_grid(new ui::FlexGrid(this)), m_status(new ui::StatusPanels(this))
{
    setObjectName(objectName);
    setWindowTitle(heading);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto* banner = new QLabel(heading, this);
    banner->setObjectName(QStringLiteral("lblTitle"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(15.75);
    font.setBold(true);
    banner->setFont(font);
    banner->setContentsMargins(12, 8, 12, 8);
    // The white set in the palette shows only because the label fills its own background.
    banner->setAutoFillBackground(true);
    QPalette palette = banner->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255));
    banner->setPalette(palette);

    m_grid->setObjectName(QStringLiteral("vsf1"));
    m_grid->setFixedRows(1);
    m_grid->setRowCount(1);
    m_grid->setRowHeightTwips(0, 410);
    m_grid->setFixedBackground(kHeading);
    m_status->setObjectName(QStringLiteral("stb1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolbar);
    layout->addWidget(banner);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);
    resize(1000, 640);
    setWindowState(Qt::WindowMaximized);
}

QMenu* AdminListWindow::addMenu(const QString& objectName, const QString& caption)
{
    QMenu* menu = m_menuBar->addMenu(caption);
    menu->setObjectName(objectName);
    return menu;
}

// Searches the whole window by object name, so it finds entries named through addMenuItem; the
// result is null when no action has the name.
QAction* AdminListWindow::menuAction(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

// With one fixed row and a row count of 3, rows 1 and 2 pass, while 0 and 3 give -1.
int AdminListWindow::currentDataRow() const
{
    const int row = m_grid->currentRow();
    return row >= m_grid->fixedRows() && row < m_grid->rowCount() ? row : -1;
}

// The cells are joined with tabs in column order, so `cells` must follow the columns the derived
// window set up.
int AdminListWindow::appendListRow(const QStringList& cells)
{
    const int row = m_grid->appendRow(cells.join(QLatin1Char('\t')));
    m_grid->setRowBorder(row, ui::RowBorder{kBorder, true, true, true, true, false, false});
    m_grid->setRowBackground(row, kRow);
    m_grid->setCurrentRow(row);
    return row;
}
