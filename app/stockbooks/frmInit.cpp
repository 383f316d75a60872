/*
 * Edits the initial stock of goods in a grid, one row for each goods item or, in a set that keeps
 * all kinds, for each of its warehouses. Grid row n belongs to m_loaded at n - 1, and m_changed
 * holds the grid rows edited since the last load or save, so code that inserts or reloads rows
 * must keep all three in step. Edits pass through onEdited, which marks the row and derives amount
 * or price from the other. Saving gathers every row of each changed item and writes them in one
 * call. A new query or closing the window first goes through mayLeaveRows, which offers to save.
 */
#include "app/stockbooks/frmInit.h"

#include "basedata/FieldRules.h"
#include "basedata/clsBaseItem.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "common/stockbooks/WarehouseStock.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/grid/CellFormat.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/prompts/SaveQuestion.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order must match the titles and widths lists in the constructor, which are indexed by these
// values with an unused entry at 0.
enum Column { Code = 1, Name, Model, Unit, Qty, Price, Amount, Memo, Warehouse };
constexpr double kMaxValue = basedata::FieldRules::LargestGoodsValue;

void showError(const QString& text)
{
    ui::prompts().message(text, session().msgTitle, ui::Icon::Critical);
}

} // namespace

frmInit::frmInit(QWidget* parent) : QDialog(parent)
{
    const Session& s = session();
    setObjectName(QStringLiteral("frmInit"));
    setWindowTitle(s.gItemAllName + QStringLiteral("初始数据"));

    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(QStringLiteral("文件(&F)"));
    QAction* exit = file->addAction(QStringLiteral("关闭"), this, &QDialog::reject);
    exit->setObjectName(QStringLiteral("MenuFileExit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("Save"), QStringLiteral("保存"));
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    Toolbar1->setShortcut(QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    if (s.allKinds()) {
        Toolbar1->addButton(QStringLiteral("AddPlace"), QStringLiteral("增加仓库"));
        Toolbar1->setShortcut(QStringLiteral("AddPlace"), QKeySequence(Qt::CTRL | Qt::Key_N));
    }
    // saveInitData returns -1 for success, and it runs only when the key is Save, because && stops
    // at the first false part.
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("Exit"))
            reject();
        else if (key == QLatin1String("AddPlace"))
            addPlace(fps1->activeRow());
        else if (key == QLatin1String("Save") && saveInitData() == -1)
            ui::prompts().message(QStringLiteral("保存成功！"), session().msgTitle, ui::Icon::Information);
    });

    Label1 = new QLabel(s.gItemAllName + QStringLiteral("代码："), this);
    txt0 = new QLineEdit(this);
    txt0->setObjectName(QStringLiteral("txt0"));
    txt0->setToolTip(QStringLiteral("按 F7 选择%1").arg(s.gItemAllName));
    // Brings F7 and focus events of the box to eventFilter.
    txt0->installEventFilter(this);
    auto* seek = new QToolButton(this);
    seek->setObjectName(QStringLiteral("ImgSeek0"));
    seek->setText(QStringLiteral("…"));
    connect(seek, &QToolButton::clicked, this, [this] { pickItem(0); txt0->setFocus(); });
    cmdXPOK = new QPushButton(QStringLiteral("查询(&Q)"), this);
    cmdXPOK->setObjectName(QStringLiteral("cmdXPOK"));
    connect(cmdXPOK, &QPushButton::clicked, this, &frmInit::cmdXPOK_Click);
    ui::DialogKeys::install(this, cmdXPOK);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(Label1);
    filterRow->addWidget(txt0);
    filterRow->addWidget(seek);
    filterRow->addWidget(cmdXPOK);
    filterRow->addStretch();

    fps1 = new ui::SpreadGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setColumnCount(Warehouse + 1);
    fps1->setRowHeaderVisible(false);
    const QStringList titles = {QString(), s.gItemAllName + QStringLiteral("代码"), s.gItemAllName + QStringLiteral("名称"),
                                QStringLiteral("规格型号"), QStringLiteral("计量单位"), QStringLiteral("数量"), QStringLiteral("单价"),
                                QStringLiteral("金额"), QStringLiteral("备注"), QStringLiteral("仓库")};
    const double widths[] = {0, 15.83, 18.62, 9.5, 9.33, 11.33, 12.33, 11.83, 10.08, 12};
    for (int col = Code; col <= Warehouse; ++col) {
        fps1->setText(0, col, titles.at(col));
        fps1->setColumnWidth(col, widths[col]);
    }
    fps1->setColumnHidden(0, true);
    fps1->fitColumnsToContents();
    for (int col = Code; col <= Unit; ++col)
        fps1->setColumnLocked(col, true);
    // Quantity and price take the set's own decimals and the amount two, the same places rowAt
    // rounds to. No negative value is accepted in these columns.
    fps1->setColumnFormat(Qty, ui::CellFormat::number(s.intZeroNumber, 0.0, kMaxValue));
    fps1->setColumnFormat(Price, ui::CellFormat::number(s.intPriceNumber, 0.0, kMaxValue));
    fps1->setColumnFormat(Amount, ui::CellFormat::number(2, 0.0, kMaxValue));
    fps1->setColumnFormat(Memo, ui::CellFormat::text());
    // Only a set that keeps stock per warehouse places its initial stock.
    fps1->setColumnHidden(Warehouse, !s.allKinds());
    connect(fps1, &ui::SpreadGrid::edited, this, &frmInit::onEdited);
    // F7 picks the warehouse from its list, as it picks in every other look-up. Ctrl+S saves
    // from a cell still being typed into, whose editor would keep the key from the tool bar.
    connect(fps1, &ui::SpreadGrid::keyPressed, this, [this](int key, Qt::KeyboardModifiers modifiers, bool* handled) {
        if (*handled)
            return;
        if (key == Qt::Key_S && modifiers == Qt::ControlModifier) {
            *handled = true;
            Toolbar1->byKey(QStringLiteral("Save"))->trigger();
        } else if (key == Qt::Key_F7 && fps1->activeCol() == Warehouse && !fps1->isColumnHidden(Warehouse)) {
            *handled = true;
            pickWarehouse(fps1->activeRow());
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(Toolbar1);
    layout->addLayout(filterRow);
    layout->addWidget(fps1, 1);
    resize(1000, 640);
    setWindowState(windowState() | Qt::WindowMaximized);

    // Last, since it fills the grid and needs its columns and formats in place.
    loadInitData(QString());
}

// Reads everything before it touches the grid, so a failed read leaves the shown rows and the
// edits not yet saved as they were. Returns true only when the new rows are in place.
bool frmInit::loadInitData(const QString& codePart)
{
    mdlMain::DbScope db;
    if (!db)
        return false;
    QList<InitialStock::Row> rows;
    try {
        rows = InitialStock::load(*db, codePart, session().allKinds());
        // Taken before the rows are filled, because fillRow looks up each warehouse name in
        // m_warehouses.
        if (session().allKinds())
            takeWarehouses(WarehouseStock::warehouses(*db));
    } catch (const db::DbError& e) {
        showError(QStringLiteral("读取初始数据失败。\n") + e.message());
        return false;
    }
    // Holds back the grid's signals so that filling cells cannot reach onEdited and mark rows as
    // changed.
    const QSignalBlocker quiet(fps1);
    // Cut down to the heading row first, so the old rows are dropped and not reused for the new
    // data.
    fps1->setRowCount(1);
    fps1->setRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i)
        fillRow(i + 1, rows.at(i));
    // These three change together and only after a successful read. m_codePart is the filter that
    // saveInitData loads again with.
    m_loaded = rows;
    m_codePart = codePart;
    m_changed.clear();
    return true;
}

void frmInit::fillRow(int row, const InitialStock::Row& r)
{
    // The goods id travels in the cell as text beside the code.
    fps1->setCell(row, Code, ui::CellData{r.number, r.number, QString::number(r.itemId)});
    fps1->setText(row, Name, r.name);
    fps1->setText(row, Model, r.model);
    fps1->setText(row, Unit, r.unit);
    fps1->setNumber(row, Qty, r.qty);
    fps1->setNumber(row, Price, r.price);
    fps1->setNumber(row, Amount, r.amount);
    fps1->setText(row, Memo, r.memo);
    fps1->setText(row, Warehouse, warehouseName(r.warehouse));
}

// A further row of the goods of `gridRow`, below it, for another warehouse: nothing in it yet,
// at the row's price, the cursor on its 仓库.
void frmInit::addPlace(int gridRow)
{
    // Turns away the heading row and an active row that no loaded row stands behind.
    if (gridRow < 1 || gridRow > m_loaded.size())
        return;
    // The copy keeps the goods' id, code, name, model and unit; what belongs to one warehouse is
    // cleared below.
    InitialStock::Row place = m_loaded.at(gridRow - 1);
    place.qty = 0;
    place.amount = 0;
    place.memo.clear();
    place.warehouse = 0;
    // Read from the grid and not from m_loaded, so a price typed but not yet saved carries over to
    // the new row.
    place.price = db::roundHalfAway(fps1->number(gridRow, Price), session().intPriceNumber);
    const int row = gridRow + 1;
    const QSignalBlocker quiet(fps1);
    fps1->insertRow(row);
    fillRow(row, place);
    // Keeps the list in step with the grid: a row added below grid row 3 is grid row 4 and index 3
    // here.
    m_loaded.insert(row - 1, place);
    // The set holds grid rows, so those at or below the new one move down by one: with a row
    // inserted at 4, {2, 4, 6} becomes {2, 5, 7}. The new row is not marked, so adding it alone
    // raises no question about saving.
    QSet<int> shifted;
    for (int changed : std::as_const(m_changed))
        shifted.insert(changed >= row ? changed + 1 : changed);
    m_changed = shifted;
    fps1->setActiveCell(row, Warehouse);
}

// Starts from the loaded row, which supplies the id and the locked columns, and lays the editable
// cells over it, rounded to the places the set keeps. gridRow must be at least 1 and no larger
// than m_loaded.
InitialStock::Row frmInit::rowAt(int gridRow) const
{
    const Session& s = session();
    InitialStock::Row r = m_loaded.at(gridRow - 1);
    r.qty = db::roundHalfAway(fps1->number(gridRow, Qty), s.intZeroNumber);
    r.price = db::roundHalfAway(fps1->number(gridRow, Price), s.intPriceNumber);
    r.amount = db::roundHalfAway(fps1->number(gridRow, Amount), 2);
    r.memo = fps1->text(gridRow, Memo);
    // Otherwise the column is hidden, and the warehouse stays as it was loaded.
    if (session().allKinds())
        r.warehouse = warehouseId(fps1->text(gridRow, Warehouse));
    return r;
}

void frmInit::takeWarehouses(const QList<QPair<qint64, QString>>& warehouses)
{
    m_warehouses = warehouses;
    // The blank first entry lets a row show that it has no warehouse yet.
    QStringList names = {QString()};
    for (const auto& w : warehouses)
        names << w.second;
    fps1->setColumnFormat(Warehouse, ui::CellFormat::list(names));
}

QString frmInit::warehouseName(qint64 id) const
{
    for (const auto& w : m_warehouses)
        if (w.first == id)
            return w.second;
    return QString();
}

// A name that is not in the list gives 0, the value addPlace also gives a row without a warehouse.
qint64 frmInit::warehouseId(const QString& name) const
{
    for (const auto& w : m_warehouses)
        if (w.second == name)
            return w.first;
    return 0;
}

// The amount follows quantity x price only when one of them is edited; an edited amount sets
// the price instead. A stored amount is never recomputed on its own.
void frmInit::onEdited(int row, int col)
{
    if (row < 1 || row > m_loaded.size())
        return;
    // Marked before the column is looked at, so an edit of the memo or the warehouse is saved too.
    m_changed.insert(row);
    // Without this, setting the amount could come back as an edit of the amount and overwrite the
    // price just typed.
    const QSignalBlocker quiet(fps1);
    const double qty = fps1->number(row, Qty);
    if (col == Qty || col == Price) {
        // A quantity of 3 at a price of 2.5 sets the amount to 7.5.
        fps1->setNumber(row, Amount, qty * fps1->number(row, Price));
    } else if (col == Amount && qty != 0 && !fps1->text(row, Qty).isEmpty() && !fps1->text(row, Amount).isEmpty()) {
        // An amount of 10 for a quantity of 4 sets the price to 2.5. A blank or zero quantity
        // never gets here, so the price stays and nothing is divided by zero.
        fps1->setNumber(row, Price, fps1->number(row, Amount) / qty);
    }
}

// Returns -1 when the rows were stored and 0 when they were not or could not be shown again.
int frmInit::saveInitData()
{
    // Has to come before m_changed is read, because finishing the open cell may add its row.
    fps1->commitEdit();
    // An item's rows are saved together: its value is their summed amount.
    QSet<qint64> items;
    // If an item has rows 2 and 3 and only row 3 was edited, both end up in the list to save.
    for (int row : std::as_const(m_changed))
        items.insert(m_loaded.at(row - 1).itemId);
    QList<InitialStock::Row> rows;
    QList<int> changed;
    for (int row = 1; row <= m_loaded.size(); ++row) {
        if (items.contains(m_loaded.at(row - 1).itemId)) {
            changed << row;
            rows << rowAt(row);
        }
    }
    mdlMain::DbScope db;
    if (!db)
        return 0;
    try {
        InitialStock::save(*db, rows);
    } catch (const db::DbError& e) {
        showError(QStringLiteral("保存初始数据失败，账套未作任何改动。\n") + e.message());
        return 0;
    }
    if (session().allKinds() && !changed.isEmpty())
        return loadInitData(m_codePart) ? -1 : 0;   // each row at the item's unit cost, as stored
    // The grid stays as it is here, so the loaded rows take over the saved values, and later edits
    // start from them.
    for (int row : changed)
        m_loaded[row - 1] = rowAt(row);
    m_changed.clear();
    return -1;
}

namespace {

// Opens the list of the given class and hands back what was picked as a PickedItem; the picker
// itself ends with this call.
PickedItem picked(int classId)
{
    clsBaseItem picker;
    picker.ItemClassId = classId;
    picker.ShowItems(classId, QStringLiteral("fNumber"), QString(), session().connection, clsBaseItem::PickMode,
                     QLatin1String(clsBaseItem::CallerCode), 0, QString());
    return picker;
}

} // namespace

void frmInit::pickItem(int index)
{
    if (index != 0)
        return;
    // Only fills the box; the rows change when the query button is pressed.
    txt0->setText(picked(3).ItemNumber);
}

void frmInit::pickWarehouse(int gridRow)
{
    if (gridRow < 1 || gridRow > m_loaded.size())
        return;
    // An id that is not a number becomes 0, and an id not among the warehouses gives no name, so
    // the cell keeps what it had.
    const QString name = warehouseName(picked(4).ItemId.toLongLong());
    if (name.isEmpty())
        return;
    fps1->setText(gridRow, Warehouse, name);
    // Marked by hand, so that saving does not depend on the grid reporting a text set from code.
    m_changed.insert(gridRow);
}

void frmInit::cmdXPOK_Click()
{
    if (mayLeaveRows())
        loadInitData(txt0->text());
}

// Overridden so that the close button, the menu, Esc and the window's own close box all pass the
// question about unsaved rows.
void frmInit::reject()
{
    if (mayLeaveRows())
        QDialog::reject();
}

// Commits the open cell first, so that a value still being typed counts as a change. True means
// the rows may be replaced or the window closed; a save counts as done only when saveInitData
// returns -1.
bool frmInit::mayLeaveRows()
{
    fps1->commitEdit();
    return m_changed.isEmpty()
           || ui::maySetChangesAside(QStringLiteral("初始数据已经改变，是否保存？"), session().msgTitle,
                                     [this] { return saveInitData() == -1; });
}

bool frmInit::eventFilter(QObject* watched, QEvent* event)
{
    // F7 is consumed here, so the box does not see it.
    if (watched == txt0 && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F7) {
        pickItem(0);
        return true;
    }
    // Selects the old code so that typing replaces it. The event is still passed on, since the box
    // needs it to take the focus.
    if (watched == txt0 && event->type() == QEvent::FocusIn)
        txt0->selectAll();
    return QDialog::eventFilter(watched, event);
}
