// The bill editor's lines grid: cell checks, look-ups, prices and totals, row commands and pickers.
#include "billframe/editor/frmMainBill.h"

#include "basedata/clsBaseItem.h"
#include "basedata/clsOtherBase.h"
#include "billframe/BillModuleState.h"
#include "billframe/editor/BillGrids.h"
#include "billframe/editor/HeadLookup.h"
#include "billframe/editor/LookupLists.h"
#include "billframe/editor/LookupSearch.h"
#include "billframe/editor/PickedGoods.h"
#include "billframe/editor/CountLines.h"
#include "billframe/editor/SaleLinePrices.h"
#include "billframe/store/BillData.h"
#include "common/Session.h"
#include "common/listwindow/FrozenColumns.h"
#include "common/windows/frmBatchno.h"
#include "common/mdlMain.h"
#include "common/mdlStock.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/input/ListPopup.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/input/SearchCombo.h"
#include "platform/ui/grid/SpreadGrid.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Background of the row the cursor is in; paintRow puts white back when the cursor leaves it.
const QColor kActiveRow(188, 244, 254);
// Popup widths in twips, 1440 to the inch: about 5.7 inches for goods and 2.5 for other lists.
constexpr int kGoodsPopupTwips = 8265;
constexpr int kOtherPopupTwips = 3645;

} // namespace

// Sets up the path from typing to list: fps1_EditChange starts the timer, refreshPopup asks the
// search, and its answer reaches showTypedList. The cell checks hang on leavingCell, which runs
// fps1_LeaveCell.
void frmMainBill::connectGrid()
{
    m_popupRefresh = new QTimer(this);
    m_popupRefresh->setSingleShot(true);
    // A single-shot timer of 0 ms fires once the pending events are dealt with. Several keys typed
    // in a burst restart it and so lead to one question, asked with the text as it then stands.
    m_popupRefresh->setInterval(0);
    connect(m_popupRefresh, &QTimer::timeout, this, &frmMainBill::refreshPopup);
    m_search = new LookupSearch(this);
    connect(m_search, &LookupSearch::answered, this, &frmMainBill::showTypedList);
    connect(m_search, &LookupSearch::failed, this,
            [this](const QString& message) { ui::prompts().message(message, m_state.msgTitle, ui::Icon::Critical); });
    connect(fps1, &ui::SpreadGrid::leavingCell, this, &frmMainBill::fps1_LeaveCell);
    connect(fps1, &ui::SpreadGrid::editing, this, &frmMainBill::fps1_EditChange);
    connect(fps1, &ui::SpreadGrid::edited, this, &frmMainBill::fps1_Edited);
    connect(fps1, &ui::SpreadGrid::focusEntered, this, &frmMainBill::fps1_GotFocus);
    connect(fps1, &ui::SpreadGrid::focusLeft, this, &frmMainBill::fps1_LostFocus);
    connect(fps1, &ui::SpreadGrid::keyPressed, this, [this](int key, Qt::KeyboardModifiers, bool* handled) {
        fps1_KeyDown(key, handled);
    });
    connect(fps1, &ui::SpreadGrid::tipRequested, this, &frmMainBill::fps1_TextTipFetch);
    connect(fps1, &ui::SpreadGrid::dropDownPressed, this, [this](int, int col) { pickGridValue(col); });
}

bool frmMainBill::isLookupColumn(int col) const
{
    // A lookup class of 0 marks a column without a look-up. Column 0 is ruled out first, because
    // the roles use 0 for a column the layout does not have.
    return col > 0 && m_layout.columns.value(col).lookupClass != 0;
}

// The text of the cell as typed so far: the grid only knows it once the edit is committed.
QString frmMainBill::typedText(int row, int col) const
{
    // The cell's editor is found through the keyboard focus; when the focus is elsewhere, the
    // committed text is the answer.
    if (fps1->isEditing())
        if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && fps1->isAncestorOf(edit))
            return edit->text();
    return fps1->text(row, col);
}

void frmMainBill::paintRow(int row, bool active)
{
    // Row 0 and rows past the end are passed over, so callers may name row + 1 without checking
    // that it exists.
    if (row > 0 && row < fps1->rowCount())
        fps1->setRowBackground(row, active ? kActiveRow : QColor(Qt::white));
}

void frmMainBill::setButtonEnabled(int position, bool enabled)
{
    if (QAction* button = Toolbar1->at(position))
        button->setEnabled(enabled);
}

// The tool bar buttons and the menu entries for row commands are separate actions, so both sets
// have to be switched here to stay in step.
void frmMainBill::setRowCommandsEnabled(bool enabled)
{
    setButtonEnabled(btnInsertRow, enabled);
    setButtonEnabled(btnDeleteRow, enabled);
    for (const char* name : {"MenuInsertRow", "MenuDelRow", "MenuCopyRow"})
        menu(QLatin1String(name))->setEnabled(enabled);
}

// Decides whether the cursor may leave a cell and settles the cell's contents on the way. The
// list's choice goes into the cell first, then an emptied cell is cleaned, and last the code is
// looked up. Setting cancel keeps the cursor in place. commitActiveCell also calls it directly,
// without a real move.
void frmMainBill::fps1_LeaveCell(int row, int col, int newRow, int newCol, bool* cancel)
{
    if (newRow == -1 || newCol == -1 || fps1->isReadOnly())
        return;
    // The mark is cleared as it is read, so one refused quantity holds the cursor for a single
    // attempt to leave.
    if (std::exchange(m_quantityRefused, false)) {
        *cancel = true;
        return;
    }
    const ColumnRoles& roles = m_layout.roles;
    const bool lookup = isLookupColumn(col);
    const int quantity = quantityColumn();
    // True when Enter is leaving the goods cell for a cell of the same row that lies before the
    // quantity. With goods in column 1 and quantity in column 5, a move to column 2 qualifies and
    // leaveLookupCell redirects it to 5.
    const bool toQuantity = std::exchange(m_enterOnGoods, false) && col == roles.itemCode && newRow == row
                            && quantity > col && newCol < quantity;
    // This has to be learnt before the list is dropped: a list still on its way means that askSet
    // must work out the first entry itself.
    const bool listPending = dropPopupRefresh(row, col);
    m_checked.reset();
    // The rows above the target must all have goods, the row being left included when the move
    // goes down. This keeps the lines without gaps: with row 2 blank, a move to row 3 is refused.
    for (int r = 1; roles.itemCode != 0 && r < newRow; ++r) {
        if (fps1->text(r, roles.itemCode).trimmed().isEmpty()) {
            *cancel = true;
            if (lookup)
                fps1->setText(row, col, fps1->code(row, col));
            return;
        }
    }
    // Three cases: the list had not arrived, so askSet fetches its first entry along with the
    // look-up; the list is open, so its selected entry, or the first if none is selected, is
    // taken; otherwise the typed text stands.
    if (lookup && listPending)
        m_checked = askSet(row, col, true);
    else if (lookup && cmbEntry->isVisible() && cmbEntry->rowCount() > 0)
        fps1->setText(row, col, cmbEntry->cell(std::max(cmbEntry->selectedRow(), 0), 0));
    const bool batchTarget = roles.batch != 0 && newCol == roles.batch;
    if (newRow != row || newCol != col)
        setButtonEnabled(btnView, isLookupColumn(newCol) || batchTarget);
    if (newRow != row) {
        paintRow(row, false);
        paintRow(newRow, true);
    }
    cmbEntry->hide();
    const QString text = fps1->text(row, col);
    // A blank cell gets a fresh CellData, so that no code or id of the former entry stays behind
    // the empty text.
    if (text.trimmed().isEmpty()) {
        fps1->setCell(row, col, ui::CellData{});
        if (col == roles.itemCode)
            clearItemCells(row, false);
    }
    // A code refused just before holds the cursor once more without repeating the message. The
    // memory is cleared here, so the next attempt looks the code up again.
    if (!text.isEmpty() && text.compare(m_lastRejected, Qt::CaseInsensitive) == 0) {
        m_lastRejected.clear();
        *cancel = true;
        return;
    }
    // The grid grows as the cursor nears its end: with 21 rows, entering row 10 makes 20 == 20 and
    // adds a row.
    if (fps1->rowCount() - 1 == newRow + 10) {
        fps1->setRowCount(fps1->rowCount() + 1);
        fps1->setRowHeight(fps1->rowCount() - 1, rowHeight);
    }
    // A lookup cell may show a name while its code is kept beside it. On entering, the code
    // replaces the text, so that the operator edits what the look-up understands.
    if (isLookupColumn(newCol)) {
        setButtonEnabled(btnView, true);
        if (!fps1->code(newRow, newCol).isEmpty())
            fps1->setText(newRow, newCol, fps1->code(newRow, newCol));
    }
    if (lookup && !text.trimmed().isEmpty() && !leaveLookupCell(row, col, toQuantity))
        *cancel = true;
    // The totals are redone even when the move was cancelled here, because the look-up may already
    // have changed the cells.
    updateTotals();
}

// The cell a line's quantity is typed in: on a count typed as counted, the count.
int frmMainBill::quantityColumn() const
{
    return m_countLines && m_countLines->active() ? m_countLines->countColumn() : m_layout.roles.qty;
}

// Looks the typed code up; false when it names no entry (the operator stays in the cell).
// Goods typed by hand and left by Enter go on to the line's quantity (`toQuantity`).
bool frmMainBill::leaveLookupCell(int row, int col, bool toQuantity)
{
    const BillColumn column = m_layout.columns.value(col);
    const QString text = fps1->text(row, col);
    // A reference, so it shows what askSet writes into m_state.found further down.
    const FoundItem& found = m_state.found;
    // The answer fetched in fps1_LeaveCell is reused when it belongs to the text now in the cell,
    // which saves a second exchange with the database.
    const CheckedCode checked = m_checked && m_checked->number == text.trimmed() ? *m_checked : askSet(row, col, false);
    m_checked.reset();
    // A failed look-up says nothing about the code, so the operator is let go with the text as it
    // stands.
    if (checked.failed)
        return true;
    if (checked.known && checked.byBarcode && scansGoods(col)) {
        takeScannedGoods(row, col, checked.stockCost);
        return true;
    }
    if (checked.known && column.lookupClass == mdlStock::GoodsClass) {
        fillFoundGoods(row, col, checked.stockCost);
        if (toQuantity)
            fps1->redirectMove(row, quantityColumn());
        return true;
    }
    if (checked.known) {
        // The cell now shows the name, with the number as its code and the id beside it; goods
        // show their number instead.
        fps1->setCell(row, col, ui::CellData{found.fname, found.fnumber, found.fitemid});
        return true;
    }
    if (scansGoods(col)) {
        refuseUnknownScan(row, col, text);
        return false;
    }
    // The text stays for correcting, but without a code or id, so that the refused entry cannot
    // pass for a known one.
    fps1->setCode(row, col, QString());
    fps1->setId(row, col, QString());
    m_lastRejected = text;
    if (col == m_layout.roles.itemCode)
        clearItemCells(row, true);
    ui::prompts().message(column.caption + QStringLiteral("录入错误!"), m_state.msgTitle, ui::Icon::Critical);
    m_cellAccepted = false;
    return false;
}

// A price of 0 counts as empty, so a look-up may replace it. The layout must have a price column;
// both callers test that first.
bool frmMainBill::priceIsEmpty(int row) const
{
    const int col = m_layout.roles.price;
    return fps1->text(row, col).trimmed().isEmpty() || fps1->number(row, col) == 0;
}

// Whether a chosen goods item brings its purchase price into the line; row 0 is a fresh row.
bool frmMainBill::takesPurchasePrice(int row) const
{
    // Row 0 is tested before the cell is read, so for a fresh row the price cell is not looked at.
    return m_layout.roles.price != 0 && m_state.profile.linePrice == BillProfile::LinePrice::PurchasePrice
        && m_state.gFPrice1 == 1 && (row == 0 || priceIsEmpty(row));
}

// Whether a goods item looked up in `row` brings its stock unit cost into the line: the kind
// prices its lines so, and the cell does not keep its own price.
bool frmMainBill::takesStockCost(int row) const
{
    // Under StockCostWhenEmpty a line already priced at 12.5 gives false and keeps its price,
    // while an empty or zero one gives true. Rules other than this one and PurchasePrice give true
    // whatever the cell holds.
    const BillProfile::LinePrice rule = m_state.profile.linePrice;
    if (m_layout.roles.price == 0 || rule == BillProfile::LinePrice::PurchasePrice)
        return false;
    return rule != BillProfile::LinePrice::StockCostWhenEmpty || priceIsEmpty(row);
}

// Everything leaving a lookup cell needs from the set, in one exchange: the code the popup
// for the typed text would have put in (its first entry, or the text itself when it lists
// none) when `withList`, that code looked up, and a goods item's stock unit cost.
frmMainBill::CheckedCode frmMainBill::askSet(int row, int col, bool withList)
{
    const BillColumn column = m_layout.columns.value(col);
    const int kind = column.linkKind.toInt();
    const QString typed = fps1->text(row, col);
    CheckedCode checked;
    checked.number = typed.trimmed();
    mdlMain::DbScope scope(false);
    if (!scope) {
        checked.failed = true;
        return checked;
    }
    try {
        const lookuplists::CodeAnswer answer = lookuplists::checkCode(*scope, kind, column.lookupClass, typed, withList,
                                                                      takesStockCost(row), m_state.found);
        if (!answer.listed.isEmpty()) {
            // The entry is read back from the cell because leaveLookupCell compares this number
            // with the cell's text. If 10 was typed and the list begins with 1001, both now hold
            // 1001.
            fps1->setText(row, col, answer.listed);
            checked.number = fps1->text(row, col).trimmed();
        }
        checked.known = answer.known;
        checked.byBarcode = answer.byBarcode;
        checked.stockCost = answer.stockCost;
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
        // The number is kept in step on failure as well, so leaveLookupCell recognises this answer
        // and does not ask and report a second time.
        checked.number = fps1->text(row, col).trimmed();
        checked.failed = true;
    }
    return checked;
}

// Spreads the goods found last over the line. It reads m_state.found, so it must follow a
// successful look-up with no other in between. Target columns the layout lacks have role 0 and are
// skipped.
void frmMainBill::fillFoundGoods(int row, int col, std::optional<double> stockCost)
{
    const FoundItem& found = m_state.found;
    const ColumnRoles& roles = m_layout.roles;
    fps1->setCell(row, col, ui::CellData{found.fnumber, found.fnumber, found.fitemid});
    const std::pair<int, QString> derived[] = {
        {roles.itemName, found.fname}, {roles.model, found.fmodel}, {roles.unit, found.fUnit}};
    for (const auto& [target, value] : derived)
        if (target != 0)
            fps1->setText(row, target, value);
    // The price is noted beforehand to tell whether the look-up altered it. The purchase price
    // goes first; a stock cost is used when one came with the answer.
    const QString price = roles.price != 0 ? fps1->text(row, roles.price) : QString();
    if (takesPurchasePrice(row))
        fps1->setText(row, roles.price, found.fInPrice);
    else if (stockCost)
        fps1->setNumber(row, roles.price, *stockCost);
    // A price the look-up changed is a change to the bill, though nothing was typed.
    if (roles.price != 0 && fps1->text(row, roles.price) != price)
        m_isChanged = true;
    // These seven texts pair by position with itemField 0 to 6. Place 7 is filled separately, as
    // that cell also needs a code and an id.
    const QString fields[] = {found.fA1, found.fB1, found.fC1, found.fD1, found.fE1, found.fF1, found.fG1};
    for (int i = 0; i < 7; ++i)
        if (roles.itemField[i] != 0)
            fps1->setText(row, roles.itemField[i], fields[i]);
    if (const int h = roles.itemField[7]; h != 0)
        fps1->setCell(row, h, ui::CellData{found.fHName1, found.fHNumber1, found.fH1});
    offerSellingPrice(row);
    // The book quantity is fetched for the goods id in m_state.found, so this must run while that
    // still holds this line's goods.
    bookCountedGoods(row);
}

// The cells a row takes from its goods item; a rejected code also loses the price and the
// goods fields, an emptied one keeps them.
void frmMainBill::clearItemCells(int row, bool rejected)
{
    const ColumnRoles& roles = m_layout.roles;
    for (int col : {roles.itemName, roles.model, roles.unit})
        if (col != 0)
            fps1->setText(row, col, QString());
    if (roles.unit != 0)
        fps1->setCode(row, roles.unit, QString());
    if (!rejected)
        return;
    if (roles.price != 0)
        fps1->setText(row, roles.price, QString());
    // A rejected code also empties the last four columns of the layout: with a column count of 20,
    // columns 16 to 19.
    const int count = m_layout.gridColumnCount();
    for (int col = count - 4; col <= count - 1; ++col)
        fps1->setCell(row, col, ui::CellData{});
    for (int col : roles.itemField)
        if (col != 0)
            fps1->setCell(row, col, ui::CellData{});
}

void frmMainBill::fps1_EditChange(int row, int col)
{
    m_isChanged = true;
    // The committed text and the text being typed are both handed over here, since they differ
    // until the edit is committed.
    m_scanPace.typed(row, col, fps1->text(row, col), typedText(row, col));
    const ColumnRoles& roles = m_layout.roles;
    for (int numeric : {roles.qty, roles.price, roles.amount, roles.role7, roles.rate, roles.role10})
        if (numeric != 0 && col == numeric)
            return;
    const BillColumn column = m_layout.columns.value(col);
    if (column.linkKind.isEmpty() || column.linkKind == QLatin1String("0"))
        return;
    // The timer carries no arguments, so the cell is remembered for refreshPopup, which asks
    // nothing if the typing has moved elsewhere by then.
    m_refreshRow = row;
    m_refreshCol = col;
    m_popupRefresh->start();
}

// A cell no longer being typed into wants no list.
bool frmMainBill::typingInto(int row, int col) const
{
    return fps1->isEditing() && fps1->activeRow() == row && fps1->activeCol() == col;
}

// The list of what the cell holds as typed so far.
LookupSearch::Request frmMainBill::typedRequest(int row, int col) const
{
    // The request carries the typed text along, which lets showTypedList recognise an answer that
    // has been overtaken by further typing.
    const BillColumn column = m_layout.columns.value(col);
    return {row, col, column.linkKind.toInt(), column.lookupClass, typedText(row, col), m_state.intZeroNumber,
            m_state.intPriceNumber, session().seesCost()};
}

void frmMainBill::refreshPopup()
{
    if (typingInto(m_refreshRow, m_refreshCol))
        m_search->ask(typedRequest(m_refreshRow, m_refreshCol));
}

// A list that comes back for what the cell no longer holds is passed over: the one for the
// newest typing is on its way.
void frmMainBill::showTypedList(const LookupSearch::Request& request, const QList<QStringList>& rows)
{
    if (typingInto(request.row, request.col) && typedText(request.row, request.col) == request.text)
        showItemPopup(request.col, request.row, request.linkKind, request.classId, rows);
}

// Forgets a list not shown yet; whether one was waiting for the cell.
bool frmMainBill::dropPopupRefresh(int row, int col)
{
    // A list can be pending at two stages: the timer has not fired, or the question is out. Both
    // are read before stopPopupRefresh wipes them.
    const bool pending = (m_popupRefresh->isActive() && m_refreshRow == row && m_refreshCol == col)
        || m_search->outstanding(row, col);
    stopPopupRefresh();
    return pending;
}

void frmMainBill::stopPopupRefresh()
{
    m_popupRefresh->stop();
    m_search->forget();
}

void frmMainBill::fps1_Change(int row, int col)
{
    // Cells changed while a bill is loading are not the clerk's edits and must not mark the bill
    // as changed.
    if (m_loading)
        return;
    m_isChanged = true;
    // The price is derived from the amount first, so that the steps after it and the totals work
    // with the new price.
    setSumCell(row, col);
    if (m_salePrices)
        m_salePrices->edited(row, col);
    if (m_countLines)
        m_countLines->edited(row, col);
    updateTotals();
}

// A typed amount gives the unit price; the amount formula then keeps quantity × price.
void frmMainBill::setSumCell(int row, int col)
{
    const ColumnRoles& roles = m_layout.roles;
    if (roles.amount == 0 || col != roles.amount || roles.qty == 0 || roles.price == 0)
        return;
    const QString qty = fps1->text(row, roles.qty).trimmed();
    const QString amount = fps1->text(row, roles.amount).trimmed();
    // Without a quantity there is nothing to divide by, and the price stays as it is.
    if (qty.isEmpty() || fps1->number(row, roles.qty) == 0 || amount.isEmpty())
        return;
    // An amount of 50 typed on a quantity of 4 gives a price of 12.5.
    fps1->setNumber(row, roles.price, fps1->number(row, roles.amount) / fps1->number(row, roles.qty));
}

void frmMainBill::updateTotals()
{
    BillGrids::updateTotals(*fps1, *fps2, m_layout);
}

void frmMainBill::fps1_GotFocus()
{
    const int col = fps1->activeCol();
    paintRow(fps1->activeRow(), true);
    if (!fps1->isReadOnly())
        setRowCommandsEnabled(true);
    const bool batch = m_layout.roles.batch != 0 && col == m_layout.roles.batch;
    setButtonEnabled(btnView, batch || isLookupColumn(col));
    // A cell being edited is left alone, since putting its code back would overwrite the typing.
    if (isLookupColumn(col) && !fps1->isEditing() && !fps1->code(fps1->activeRow(), col).isEmpty())
        fps1->setText(fps1->activeRow(), col, fps1->code(fps1->activeRow(), col));
}

void frmMainBill::fps1_LostFocus(QWidget* newFocus)
{
    paintRow(fps1->activeRow(), false);
    // When the focus goes into the list itself, the list stays open so that an entry can be chosen
    // from it.
    if (!newFocus || !cmbEntry->isAncestorOf(newFocus)) {
        stopPopupRefresh();
        cmbEntry->hide();
    }
}

// F7 opens the column's picker; while the popup shows, the arrow keys move in it, and Esc
// takes it away with the typing it was listing.
void frmMainBill::fps1_KeyDown(int key, bool* handled)
{
    m_scanPace.keyPressed(key);
    // Noted before the move that Enter causes; fps1_LeaveCell reads it once. Any other key resets
    // it, so arrows and Tab do not jump to the quantity.
    m_enterOnGoods = (key == Qt::Key_Return || key == Qt::Key_Enter) && fps1->activeCol() == m_layout.roles.itemCode;
    const bool listKey = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    // The list keys move in the list of what is typed so far, fetched now if it is not in.
    if (listKey && dropPopupRefresh(fps1->activeRow(), fps1->activeCol()))
        m_search->answerNow(typedRequest(fps1->activeRow(), fps1->activeCol()));
    // Without a visible list the key is not marked as handled here and is left to the grid.
    if (listKey && cmbEntry->isVisible())
        *handled = cmbEntry->handleKey(key);
    if (key == Qt::Key_Escape) {
        stopPopupRefresh();
        cmbEntry->hide();
    }
    if (key != Qt::Key_F7)
        return;
    pickGridValue(fps1->activeCol());
    *handled = true;
}

void frmMainBill::fps1_TextTipFetch(int, int col, QString* text, bool* show)
{
    if (!isLookupColumn(col))
        return;
    *text = QStringLiteral("请按下拉按钮、F7或点击工具栏中的查看按钮进行选择(可通过代码或名称实现模糊查询)");
    *show = true;
}

// The row commands first commit the cell being edited through the leave check.
void frmMainBill::commitActiveCell()
{
    // The edit is committed first because the leave check reads the cell's text, which lacks the
    // typing until then. The target given is in the same row, so no row is repainted.
    fps1->commitEdit();
    bool cancel = false;
    const int row = fps1->activeRow();
    fps1_LeaveCell(row, fps1->activeCol(), row, m_layout.roles.itemName, &cancel);
}

void frmMainBill::MenuInsertRow_Click()
{
    if (fps1->isReadOnly()
        || ui::prompts().message(QStringLiteral("确定要插入吗?"), m_state.msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
            != ui::Answer::Yes)
        return;
    commitActiveCell();
    const int row = fps1->activeRow();
    fps1->insertRow(row);
    fps1->setRowHeight(row, rowHeight);
    m_isChanged = true;
    // The new row takes the place of the active one, whose line moves down to row + 1, so the
    // highlight is moved back up.
    paintRow(row, true);
    paintRow(row + 1, false);
    updateTotals();
}

void frmMainBill::MenuDelRow_Click()
{
    if (fps1->isReadOnly()
        || ui::prompts().message(QStringLiteral("确定要删除吗?"), m_state.msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
            != ui::Answer::Yes)
        return;
    // The row is about to go, so its edit is merely ended and its code is not looked up.
    fps1->commitEdit();
    const int row = fps1->activeRow();
    const int col = fps1->activeCol();
    fps1->removeRow(row);
    // Another line has moved up under the cursor, and its lookup cell has to show the code, as it
    // does when entered normally.
    if (isLookupColumn(col))
        fps1->setText(row, col, fps1->code(row, col));
    m_isChanged = true;
    paintRow(row, true);
    paintRow(row + 1, false);
    updateTotals();
}

void frmMainBill::MenuCopyRow_Click()
{
    if (fps1->isReadOnly())
        return;
    commitActiveCell();
    const int row = fps1->activeRow();
    const int col = fps1->activeCol();
    fps1->insertRow(row);
    fps1->setRowHeight(row, rowHeight);
    // After the insert the source line is at row + 1. Column 0 is left out, so the new line does
    // not take over the id kept there.
    for (int c = 1; c < fps1->columnCount(); ++c)
        fps1->setCell(row, c, fps1->cell(row + 1, c));
    m_isChanged = true;
    setSumCell(row, col);
    if (isLookupColumn(col))
        fps1->setText(row, col, fps1->code(row, col));
    paintRow(row, true);
    paintRow(row + 1, false);
    updateTotals();
}

void frmMainBill::MenuLockCols_Click()
{
    const std::optional<int> count = frozencolumns::ask(lockCols, m_state.msgTitle);
    // A cancelled question changes nothing, and the count must leave columns to scroll: with 10
    // columns, 0 to 8 are accepted.
    if (!count || *count < 0 || *count >= fps1->columnCount() - 1)
        return;
    // Both grids get the same count, so that the totals stay under their columns while scrolling.
    fps1->setFrozenColumns(*count);
    fps2->setFrozenColumns(*count);
    lockCols = QString::number(*count);
}

// ---- popup item list and pickers -------------------------------------------------------

void frmMainBill::showItemPopup(int col, int row, int linkKind, int classId, const QList<QStringList>& rows)
{
    cmbEntry->setHeadings(lookuplists::popupHeadings(linkKind, classId));
    cmbEntry->setRows(rows);
    const bool goods = linkKind == 1 && classId == mdlStock::GoodsClass;
    cmbEntry->showBelow(fps1->cellRect(row, col, this), goods ? kGoodsPopupTwips : kOtherPopupTwips);
    // Column first, then row: 3,7 means column 3 of row 7. cmbEntry_ItemChosen splits it in this
    // order.
    m_popupCell = QStringLiteral("%1,%2").arg(col).arg(row);
}

// The chosen code goes into the cell; the leave check looks it up when the cell is left.
void frmMainBill::cmbEntry_ItemChosen(int row)
{
    if (row < 0 || m_popupCell.isEmpty())
        return;
    const QString code = cmbEntry->cell(row, 0);
    const int col = m_popupCell.section(QLatin1Char(','), 0, 0).toInt();
    const int gridRow = m_popupCell.section(QLatin1Char(','), 1, 1).toInt();
    fps1->setText(gridRow, col, code);
    fps1->setCode(gridRow, col, code);
    fps1->setFocus();
    // Returning to the cell is not an attempt to leave it, so the move is made without the leave
    // check.
    fps1->setActiveCell(gridRow, col, ui::Notify::No);
    cmbEntry->hide();
}

// Serves the View button: the head field in focus opens its own picker, otherwise the grid opens
// that of its active column. With the focus elsewhere nothing happens.
void frmMainBill::pickForActiveControl()
{
    QWidget* focus = QApplication::focusWidget();
    for (HeadLookup* lookup : std::as_const(m_lookups))
        if (focus && lookup->box()->isAncestorOf(focus)) {
            lookup->pickHeaderValue();
            return;
        }
    if (focus && (focus == fps1 || fps1->isAncestorOf(focus)))
        pickGridValue(fps1->activeCol());
}

void frmMainBill::pickBatch()
{
    const int row = fps1->activeRow();
    // Batches are picked for a particular goods item, so a line without a goods id opens no
    // picker; a blank answer keeps the batch already in the cell.
    const QString itemId = fps1->id(row, m_layout.roles.itemCode);
    if (itemId.trimmed().isEmpty())
        return;
    frmBatchno picker(itemId, this);
    ui::prompts().exec(picker);
    if (!picker.pickedBatch().trimmed().isEmpty()) {
        fps1->setText(row, m_layout.roles.batch, picker.pickedBatch());
        m_isChanged = true;
    }
}

void frmMainBill::pickGridValue(int col)
{
    if (col <= 0 || fps1->isReadOnly())
        return;
    // The edit is committed first so that the picker starts from what has just been typed.
    fps1->commitEdit();
    stopPopupRefresh();
    cmbEntry->hide();   // the picker takes over the search the list was showing
    // The batch column is dealt with before the test of the lookup class, so it needs no class of
    // its own.
    if (col == m_layout.roles.batch) {
        pickBatch();
        return;
    }
    const BillColumn column = m_layout.columns.value(col);
    const int kind = column.linkKind.toInt();
    if (column.lookupClass == 0 || (kind != 1 && kind != 2))
        return;
    const int row = fps1->activeRow();
    const db::ConnectionString connection = session().connection;
    QString id, number;
    if (kind == 1) {
        m_baseItem->ShowItems(column.lookupClass, m_state.gSeekItem, fps1->text(row, col), connection,
                              clsBaseItem::PickMode, QLatin1String(clsBaseItem::CallerCode), 1, QString());
        id = m_baseItem->ItemId;
        number = m_baseItem->ItemNumber;
        // The picker object is kept between uses, so its result is emptied to keep this choice
        // from being taken for that of a later pick.
        m_baseItem->ItemId = m_baseItem->ItemNumber = m_baseItem->ItemName = QString();
    } else {
        m_otherBase->PickItem(1, column.lookupClass, connection, QLatin1String(clsOtherBase::PickCallerCode));
        id = m_otherBase->ItemId;
        number = m_otherBase->ItemNumber;
        m_otherBase->ItemId = m_otherBase->ItemNumber = m_otherBase->ItemName = QString();
    }
    // Goods are not taken from the id itself: -1 signals that the picked goods are to be read from
    // the database by importPickedItems, and other values leave the line alone.
    if (kind == 1 && column.lookupClass == mdlStock::GoodsClass) {
        if (id == QLatin1String("-1"))
            importPickedItems();
        return;
    }
    if (!id.isEmpty()) {
        fps1->setCell(row, col, ui::CellData{number, number, id});
        m_isChanged = true;
    }
}

// The goods picked at once fill the active row and new rows under it.
void frmMainBill::importPickedItems()
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return;
    cmbEntry->hide();
    QList<PickedGood> goods;
    try {
        // The goods are read completely before a row is touched, so a failure leaves the lines as
        // they were.
        goods = pickedgoods::read(*scope, m_state.gLoginUserId);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
        return;
    }
    const int first = fps1->activeRow();
    for (int n = 0; n < goods.size(); ++n) {
        // The first item overwrites the active row and the others are inserted below it. Three
        // goods at row 5 fill rows 5 to 7, and the former row 6 becomes row 8.
        if (n > 0) {
            fps1->insertRow(first + n);
            fps1->setRowHeight(first + n, rowHeight);
        }
        fillPickedRow(first + n, goods.at(n));
    }
    if (goods.isEmpty())
        return;
    m_isChanged = true;
    setSumCell(first, fps1->activeCol());
    updateTotals();
    // What the clerk fills next is the quantity of the first good picked; without a quantity
    // to type the cursor goes on under the picked lines.
    const int qty = m_layout.roles.qty;
    if (qty != 0 && !fps1->isColumnHidden(qty) && !fps1->isLocked(first, qty))
        fps1->setActiveCell(first, qty, ui::Notify::No);
    else
        fps1->setActiveCell(first + int(goods.size()), m_layout.roles.itemCode, ui::Notify::No);
    paintRow(first, false);   // a move without the leave check leaves the painting to us
    paintRow(fps1->activeRow(), true);
}

void frmMainBill::fillPickedRow(int row, const PickedGood& good)
{
    const ColumnRoles& roles = m_layout.roles;
    // A missing id is stored as 0 rather than left empty.
    if (roles.itemCode != 0)
        fps1->setCell(row, roles.itemCode, ui::CellData{good.number, good.number, good.itemId.isEmpty() ? QStringLiteral("0") : good.itemId});
    const std::pair<int, QString> texts[] = {{roles.itemName, good.name}, {roles.model, good.model}, {roles.unit, good.unit}};
    for (const auto& [col, text] : texts)
        if (col != 0)
            fps1->setText(row, col, text);
    if (roles.qty != 0)
        fps1->setNumber(row, roles.qty, good.qty);
    // The unit cost is stock amount over stock quantity: 300 over 120 gives 2.5. A quantity of 0
    // leaves the price alone. Row 0 in the test below means that a purchase price replaces the one
    // the row had.
    const bool stockCost = m_state.profile.linePrice != BillProfile::LinePrice::PurchasePrice;
    if (takesPurchasePrice(0))
        fps1->setNumber(row, roles.price, good.inPrice);
    else if (roles.price != 0 && stockCost && good.stockQty != 0)
        fps1->setNumber(row, roles.price, good.stockAmount / good.stockQty);
    for (size_t i = 0; i < good.fields.size(); ++i)
        if (roles.itemField[i] != 0)
            fps1->setText(row, roles.itemField[i], good.fields[i]);
    if (const int h = roles.itemField[7]; h != 0)
        fps1->setCell(row, h, ui::CellData{good.hName, good.hNumber, good.hId});
}

// Adds pushed lines below those already entered and fills in the head fields that came with them.
// A null value means not supplied and keeps the field, whereas an empty but non-null one
// overwrites it.
void frmMainBill::appendLines(const BillData& pushed)
{
    for (int i = 0; i < m_lookups.size(); ++i)
        if (!pushed.lookupIds.value(i).isNull())
            m_lookups[i]->setEntry(pushed.lookupIds.value(i), pushed.lookupNumbers.value(i), pushed.lookupTexts.value(i));
    // The texts are shifted by one against the fields: text 0 belongs to teB 1, and teB 0 is left
    // untouched.
    for (int i = 1; i < teB.size(); ++i)
        if (!pushed.fieldTexts.value(i - 1).isNull())
            teB[i]->setText(pushed.fieldTexts.value(i - 1));
    // Finds the first free row: an empty grid gives row 1, and a last line in row 3 with goods
    // gives row 4.
    int row = std::max(fps1->lastDataRow(), 1);
    if (!fps1->text(row, m_layout.roles.itemCode).trimmed().isEmpty())
        ++row;
    for (const BillLine& line : pushed.lines) {
        for (auto it = line.cells.cbegin(); it != line.cells.cend(); ++it)
            fps1->setCell(row, it.key(), ui::CellData{it->text, it->code, it->id});
        ++row;
        // Keeps spare rows below the lines: at row 8 with 12 rows, 13 >= 12 holds, and the grid
        // grows until it has 14.
        while (row + 5 >= fps1->rowCount()) {
            fps1->setRowCount(fps1->rowCount() + 1);
            fps1->setRowHeight(fps1->rowCount() - 1, rowHeight);
        }
    }
    m_isChanged = true;
    updateTotals();
}
