/*
 * Shows a list of bills in a grid and opens the current one in the bill viewer. fill() writes the
 * rows, with each bill's id in a hidden column; takeCurrentBill() reads that id back, and
 * showCurrentBill() passes it on for the menu, the toolbar-free double click and the Enter key
 * alike. Checking is not done here: both 审核 entries only emit checkRequested, and whoever is
 * connected to it does the work.
 */
#include "app/stockbooks/frmUnCheckBill.h"

#include "billframe/editor/frmMainBill1.h"
#include "platform/ui/grid/EnterOpensRow.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"

#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// The grid's column order, shared by the titles and widths in the constructor and by the cells
// fill() joins; a column added or moved here has to change in all three.
enum Column { Id = 0, RowType, Kind, KindName, Number, Date, Columns };

} // namespace

frmUnCheckBill::frmUnCheckBill(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUnCheckBill"));
    setWindowTitle(QStringLiteral("本月未审核的单据"));

    auto* menuBar = new QMenuBar(this);
    QAction* closeAction = menuBar->addMenu(QStringLiteral("文件(&F)"))->addAction(QStringLiteral("关闭"), this, &QDialog::close);
    closeAction->setObjectName(QStringLiteral("MenuFileClose"));
    closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    QMenu* billMenu = menuBar->addMenu(QStringLiteral("单据信息(&B)"));
    QAction* seek = billMenu->addAction(QStringLiteral("单据信息查看"), this, &frmUnCheckBill::showCurrentBill);
    seek->setObjectName(QStringLiteral("MenuSeekBill"));
    seek->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Connected straight to the signal, so choosing the entry emits checkRequested just as the
    // toolbar's button does.
    QAction* check = billMenu->addAction(QStringLiteral("审核"), this, &frmUnCheckBill::checkRequested);
    check->setObjectName(QStringLiteral("MenuCheck"));

    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("Check"), QStringLiteral("审核"));
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("Check"))
            Q_EMIT checkRequested();
        else if (key == QLatin1String("Exit"))
            close();
    });

    auto* banner = new QLabel(QStringLiteral("本月未审核的单据"), this);
    QFont bannerFont(QStringLiteral("宋体"), 15);
    bannerFont.setBold(true);
    banner->setFont(bannerFont);

    vsf1 = new ui::FlexGrid(this);
    vsf1->setObjectName(QStringLiteral("vsf1"));
    vsf1->setFixedRows(1);
    vsf1->setColumnCount(Columns);
    vsf1->setRowCount(1);
    // One title and one width per column, in Column order; the loop below reads both up to
    // Columns, so neither may be shorter. The three blank titles belong to the columns hidden
    // below.
    const QStringList titles = {QString(), QString(), QString(), QStringLiteral("单据类型"), QStringLiteral("编号"), QStringLiteral("日期")};
    const int widths[] = {555, 375, 435, 1710, 2055, 1710};
    for (int col = 0; col < Columns; ++col) {
        vsf1->setText(0, col, titles.at(col));
        vsf1->setColumnWidthTwips(col, widths[col]);
        vsf1->setHeaderAlign(col, ui::Align::Center);
    }
    // Hidden, yet still filled for each row: takeCurrentBill() finds the bill's id in the Id cell.
    for (int col : {Id, RowType, Kind})
        vsf1->setColumnHidden(col, true);
    vsf1->setColumnAlign(KindName, ui::Align::Left);
    vsf1->setColumnAlign(Number, ui::Align::Left);
    vsf1->setColumnAlign(Date, ui::Align::Center);
    vsf1->setMinRowHeightTwips(330);
    vsf1->setRowHeightTwips(0, 410);
    vsf1->setFixedBackground(QColor(174, 198, 230));
    connect(vsf1, &ui::FlexGrid::doubleClicked, this, [this] { showCurrentBill(); });
    ui::enterOpensRow(*vsf1, this, [this] { showCurrentBill(); });
    // The right-click menu is the menu bar's own 单据信息 menu. It belongs to the dialog's menu bar,
    // so the captured pointer lasts as long as the dialog.
    connect(vsf1, &ui::FlexGrid::contextMenuRequested, this, [billMenu](QPoint at) { billMenu->exec(at); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(Toolbar1);
    layout->addWidget(banner);
    layout->addWidget(vsf1, 1);
    layout->addWidget(new QStatusBar(this));
    resize(900, 600);
}

void frmUnCheckBill::fill(const QList<PeriodClose::OpenBill>& bills)
{
    m_bills = bills;
    vsf1->beginBulk();
    // Cutting back to the header row drops the earlier list before the new rows are appended.
    vsf1->setRowCount(1);
    for (const PeriodClose::OpenBill& bill : bills) {
        // Only the first ten characters are parsed, so "2024-03-05 00:00:00" shows as 2024-03-05.
        // Text that gives no valid date is shown unchanged rather than as a blank.
        const QDate date = QDate::fromString(bill.date.left(10), Qt::ISODate);
        const int row = vsf1->appendRow(QStringList{QString::number(bill.id), QStringLiteral("1"), QString::number(bill.kind),
                                                    bill.kindName, bill.number,
                                                    date.isValid() ? date.toString(Qt::ISODate) : bill.date}
                                            .join(QLatin1Char('\t')));
        vsf1->setRowBackground(row, QColor(255, 255, 240));
        vsf1->setRowBorder(row, ui::RowBorder{QColor(162, 162, 162), true, true, true, true});
    }
    vsf1->endBulk();
    // With three bills the rows are 0 for the header and 1 to 3, so row 3 becomes current. An
    // empty list is skipped, as the last row would then be the header.
    if (!bills.isEmpty())
        vsf1->setCurrentRow(vsf1->rowCount() - 1);
}

qint64 frmUnCheckBill::takeCurrentBill() const
{
    const int row = vsf1->currentRow();
    // Rejects the header and any index outside the grid, a negative one included, so 0 can stand
    // for "no bill".
    if (row < vsf1->fixedRows() || row >= vsf1->rowCount())
        return 0;
    return vsf1->text(row, Id).toLongLong();
}

void frmUnCheckBill::showCurrentBill()
{
    if (const qint64 id = takeCurrentBill())
        frmMainBill1::showBill(id, this);
}
