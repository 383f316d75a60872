/*
 * Shows the goods that a bill takes below zero, either as a question about going on with the save
 * or as a plain refusal. check collects the shortages over the save's connection and returns a
 * question that builds the dialog only when it is called, while refuse shows the dialog at once.
 * Both use the same constructor, where an empty refusal text brings up the Continue button.
 * Accepting the dialog is the one answer that the question turns into true.
 */
#include "billframe/editor/frmTip.h"

#include "billframe/BillModuleState.h"
#include "platform/ui/grid/Align.h"
#include "platform/ui/grid/DisplayFormat.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/prompts/PromptService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSet>
#include <algorithm>

namespace {

// An item short in a warehouse is listed there alone: its company-wide row, which the same bills
// took below zero, would name it twice.
QList<StockPosting::Shortage> listedOnce(const QList<StockPosting::Shortage>& items)
{
    // Two passes, because a company-wide row may come before the warehouse rows of the same item.
    // With item 7 listed once without a warehouse and once for warehouse A, only the row for A is
    // kept; an item without a warehouse row keeps its company-wide one.
    QSet<qint64> inWarehouses;
    for (const StockPosting::Shortage& s : items)
        if (!s.warehouse.isEmpty())
            inWarehouses.insert(s.itemId);
    QList<StockPosting::Shortage> once;
    for (const StockPosting::Shortage& s : items)
        if (!s.warehouse.isEmpty() || !inWarehouses.contains(s.itemId))
            once << s;
    return once;
}

} // namespace

frmTip::frmTip(const QList<StockPosting::Shortage>& shortages, const QString& refusal, int quantityDecimals, QWidget* parent)
    : QDialog(parent)
{
    const QList<StockPosting::Shortage> items = listedOnce(shortages);
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("负库存提示"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    lblNote = new QLabel(refusal.isEmpty() ? QStringLiteral("继续：保存单据，下列货品的库存将小于零。关闭：返回单据，不保存。")
                                             : refusal,
                           this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    layout->addWidget(lblNote);
    fps1 = new ui::FlexGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    const QStringList headings = {QStringLiteral("货品代码"), QStringLiteral("货品名称"), QStringLiteral("规格型号"),
                                  QStringLiteral("计量单位"), QStringLiteral("出库数"), QStringLiteral("出库后库存"),
                                  QStringLiteral("出库前库存"), QStringLiteral("仓库")};
    // Column 0 is hidden and the texts start at column 1, so eight headings need nine columns.
    fps1->setColumnCount(int(headings.size()) + 1);
    fps1->setColumnHidden(0, true);
    // Row 0 holds the headings, which is why item i goes to row i + 1.
    fps1->setRowCount(1 + int(items.size()));
    for (int col = 1; col <= int(headings.size()); ++col)
        fps1->setText(0, col, headings.at(col - 1));
    for (int col = 1; col <= 4; ++col)   // codes look like numbers but read as text
        fps1->setColumnAlign(col, ui::Align::Left);
    const auto number = [quantityDecimals](double value) { return ui::DisplayFormat::fixed(value, quantityDecimals); };
    for (int i = 0; i < int(items.size()); ++i) {
        const StockPosting::Shortage& item = items.at(i);
        const QStringList cells = {item.number, item.name, item.model, item.unit, number(item.billQty),
                                   number(item.stockAfter), number(item.stockBefore()), item.warehouse};
        for (int col = 1; col <= int(cells.size()); ++col)
            fps1->setText(i + 1, col, cells.at(col - 1));
    }
    // The warehouse's column shows where the set keeps stock per warehouse; an item's company-wide
    // row leaves it empty.
    fps1->setColumnHidden(int(headings.size()), std::none_of(items.cbegin(), items.cend(), [](const StockPosting::Shortage& s) {
                              return !s.warehouse.isEmpty();
                          }));
    fps1->setColumnAlign(int(headings.size()), ui::Align::Left);
    layout->addWidget(fps1);
    auto* buttons = new QHBoxLayout;
    cmdContinue = new QPushButton(QStringLiteral("继续(&J)"), this);
    cmdClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    cmdContinue->setVisible(refusal.isEmpty());
    cmdClose->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cmdContinue);
    buttons->addWidget(cmdClose);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(cmdContinue, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Wide enough for every column, the warehouse's too, and a scroll bar for a long list.
    const QTableView* list = fps1->view();
    // The header's length, the frame on both sides and the scroll bar make up the list's width.
    // With 800 for the list and margins of 11 on each side the window becomes 822 wide; below 750
    // it does not go.
    const int listWidth = list->horizontalHeader()->length() + 2 * list->frameWidth() +
                          list->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout->contentsMargins();
    resize(std::max(750, listWidth + margins.left() + margins.right()), 370);
    cmdClose->setFocus();
}

// Enter closes like Esc unless Continue itself has the focus: continuing is never the default.
void frmTip::keyPressEvent(QKeyEvent* event)
{
    // A focused Continue button handles Enter itself, so the key gets here only when the focus is
    // elsewhere.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

SaveQuestion frmTip::check(const BillModuleState& state, db::Connection& connection, qint64 billId,
                           const QList<StockPosting::Shortage>& inWarehouses)
{
    // With gYXFKC at 1 nothing is asked. The empty question is also the answer when no item falls
    // below zero.
    if (state.gYXFKC == 1)
        return {};
    const QList<StockPosting::Shortage> items =
        StockPosting::belowZero(connection, StockPosting::taken(connection, {billId}, state.profile.stockSign())) + inWarehouses;
    if (items.isEmpty())
        return {};
    // Items and decimals are captured by value, because the question can be called after this
    // method has returned.
    return [items, decimals = state.intZeroNumber] {
        frmTip tip(items, QString(), decimals);
        return ui::prompts().exec(tip) == QDialog::Accepted;
    };
}

void frmTip::refuse(const BillModuleState& state, const QList<StockPosting::Shortage>& items, const QString& undone)
{
    // The word in undone fills both places marked %1. The dialog's result is not read, as a
    // refusal hides Continue.
    frmTip tip(items,
               QStringLiteral("单据未%1：%1后下列货品的库存将小于零，本账套不允许负库存。请先补足这些货品的库存。")
                   .arg(undone),
               state.intZeroNumber);
    ui::prompts().exec(tip);
}
