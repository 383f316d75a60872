/*
 * Shows the items of one class beside their category tree, either to maintain them or to pick from
 * them. m_filter holds the category and the search text; the tree and the search bar change it and
 * fillList() turns it into m_ids, whose order ties list rows to items. Toolbar buttons arrive in
 * onCommand() as keys, and the commands reload a record from the store by id before they use it.
 * After a change is stored, the tree is rebuilt if categories were involved and the list is filled
 * again. Picking ends in confirm(), which leaves the result in picked() or chosen().
 */
#include "basedata/frmItemList.h"

#include "basedata/BaseDataPrompts.h"
#include "basedata/ItemListSource.h"
#include "basedata/frmCustomerPrices.h"
#include "basedata/frmItemEdit.h"
#include "common/Session.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexModel.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/NewEntryKeys.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/input/SearchListKeys.h"
#include "platform/ui/grid/SpreadGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace basedata {

namespace {

// The root's key is what nodeKey(0) gives, so category 0 means the whole class. Node keys are "D"
// plus the id: 12 becomes "D12", and mid(1) gets the 12 back.
const QString rootKey = QStringLiteral("D0");
QString nodeKey(qint64 id) { return QStringLiteral("D") + QString::number(id); }

// Numbering starts at 1 because column 0 of the grid carries no data here. ChosenColumns equals
// the last column, 3, so the grid is made with ChosenColumns + 1 = 4 columns.
enum ChosenColumn { ChosenNumber = 1, ChosenName, ChosenQty, ChosenColumns = ChosenQty };

} // namespace

// The order of the steps matters: the filter is set before the search bar, which shows it, and the
// list's columns are set up before it is filled. setUpKeys() comes after the filling because it
// looks at m_ids to place the focus.
frmItemList::frmItemList(db::Connection& connection, const ItemClass& itemClass, Use use, const QString& seekField,
                         const QString& filter, QWidget* parent)
    : QDialog(parent), m_store(connection, itemClass), m_use(use)
{
    setObjectName(QStringLiteral("frmItemList"));
    setWindowTitle(itemClass.name + (use == Use::Maintain ? QStringLiteral("资料") : QStringLiteral("选择")));
    m_filter.seekField = seekField;
    m_filter.text = filter.trimmed();
    // Locked items are listed only for maintenance, where they can be unlocked; they are not
    // offered for picking.
    m_filter.withLocked = use == Use::Maintain;

    m_toolBar = new ui::KeyedToolBar(this);
    buildToolBar();
    m_tree = new ui::KeyedTree;
    m_tree->setHeaderHidden(true);
    m_list = new ui::FlexGrid;
    m_list->setMultiSelect(use != Use::PickOne);

    auto* splitter = new QSplitter;
    splitter->addWidget(m_tree);
    splitter->addWidget(m_list);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 620});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addWidget(buildSearchBar());
    layout->addWidget(splitter, 1);
    // Only this use creates m_chosen. It stays null in the others, so code they can reach has to
    // test it, as chosen() does.
    if (use == Use::PickMany) {
        buildChosenGrid();
        layout->addWidget(new QLabel(QStringLiteral("已选%1（按选入顺序，数量可修改）：").arg(itemClass.name)));
        layout->addWidget(m_chosen);
        layout->addWidget(keyHint());
    }

    connect(m_tree, &ui::KeyedTree::currentKeyChanged, this, &frmItemList::onCategoryChanged);
    // Enter or a double click on a category moves on to the list, unless the list has nothing
    // below its heading.
    connect(m_tree, &ui::KeyedTree::activated, this, [this] {
        if (m_list->rowCount() > m_list->fixedRows())
            m_list->setFocus();
    });
    connect(m_list, &ui::FlexGrid::doubleClicked, this, [this](int row, int) { onDoubleClick(row); });
    fillTree();
    setUpList();
    fillList();
    setUpKeys();
    resize(860, use == Use::PickMany ? 620 : 520);
}

// Worked without the mouse: the list takes the arrows and Enter, the search text hands Down
// to the list; Esc cancels as in every dialog.
void frmItemList::setUpKeys()
{
    // Picking many goes through the command so that the whole selection is taken; the other uses
    // act on the current row alone, to open it or to pick it.
    const auto pick = [this] {
        if (m_use == Use::PickMany)
            onCommand(QStringLiteral("choose"));
        else
            onDoubleClick(m_list->currentRow());
    };
    // Picking, Enter in the search box takes the row the list offers once it shows what was
    // typed; maintaining, it goes to the list, where Enter opens an entry.
    const auto listsTyped = [this] {
        // True while the list still matches the search bar. After typing "A1" over an older search
        // it is false until search() has put "A1" into m_filter; blanks around the text make no
        // difference, since both sides are trimmed.
        return m_text->text().trimmed() == m_filter.text
               && m_seek->currentData().toString().compare(m_filter.seekField, Qt::CaseInsensitive) == 0;
    };
    ui::SearchListKeys::attach(m_text, m_list, pick, m_use == Use::Maintain ? std::function<bool()>() : listsTyped);
    const std::pair<const char*, QKeySequence> keys[] = {
        {"ok", QKeySequence(Qt::CTRL | Qt::Key_Return)}, {"choose", QKeySequence(Qt::CTRL | Qt::Key_I)}};
    for (const auto& [key, sequence] : keys)
        m_toolBar->setShortcut(QLatin1String(key), sequence);
    m_toolBar->setShortcuts(QStringLiteral("add"), ui::newEntryKeys());
    setTabOrder(m_text, m_list);
    // A list kept up opens in the list, where Enter edits and Ctrl+N adds; a pick with nothing
    // chosen yet opens in the search text, so that typing finds.
    if (m_use == Use::Maintain || !m_ids.isEmpty())
        m_list->setFocus();
    else
        m_text->setFocus();
}

void frmItemList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A later show keeps the widths the columns have by then, including those the user has set.
    if (!m_shown) {
        m_list->sizeColumnsToTexts();
        m_list->fitColumnsToContents();   // items added later widen a column they would be cut in
    }
    m_shown = true;
}

void frmItemList::buildToolBar()
{
    // An entry with an empty key becomes a separator. The other keys must match the branches of
    // onCommand(), which ignores a key it does not know.
    const QList<QPair<QString, QString>> maintain{
        {QStringLiteral("add"), QStringLiteral("新增")}, {QStringLiteral("edit"), QStringLiteral("修改")},
        {QStringLiteral("delete"), QStringLiteral("删除")}, {QString(), QString()},
        {QStringLiteral("addCategory"), QStringLiteral("新增分类")},
        {QStringLiteral("editCategory"), QStringLiteral("修改分类")},
        {QStringLiteral("deleteCategory"), QStringLiteral("删除分类")}, {QString(), QString()},
        {QStringLiteral("lock"), QStringLiteral("锁定")}, {QStringLiteral("unlock"), QStringLiteral("解锁")},
        {QString(), QString()}, {QStringLiteral("close"), QStringLiteral("关闭")}};
    // A customer has a price list of its own, opened from the list of customers.
    QList<QPair<QString, QString>> maintainList = maintain;
    // Inserting at size() - 1 puts the button just before the last entry, so "close" has to remain
    // last in the list above.
    if (m_store.itemClass().id == ItemClass::Customers)
        maintainList.insert(maintainList.size() - 1, {QStringLiteral("prices"), QStringLiteral("价格表")});
    QList<QPair<QString, QString>> pick{{QStringLiteral("ok"), QStringLiteral("确定")},
                                        {QStringLiteral("cancel"), QStringLiteral("取消")}};
    // The choosing commands and a separator go in front of 确定 and 取消.
    if (m_use == Use::PickMany)
        pick = QList<QPair<QString, QString>>{{QStringLiteral("choose"), QStringLiteral("选入")},
                                              {QStringLiteral("unchoose"), QStringLiteral("移出")},
                                              {QString(), QString()}} + pick;
    for (const auto& [key, caption] : m_use == Use::Maintain ? maintainList : pick) {
        if (key.isEmpty())
            m_toolBar->addSeparatorItem();
        else
            m_toolBar->addButton(key, caption);
    }
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_toolBar, &ui::KeyedToolBar::clicked, this, &frmItemList::onCommand);
}

QWidget* frmItemList::buildSearchBar()
{
    auto* bar = new QWidget;
    m_seek = new QComboBox;
    m_seek->setObjectName(QStringLiteral("seekField"));
    m_seek->addItem(m_store.codeCaption(), QStringLiteral("fNumber"));
    m_seek->addItem(m_store.nameCaption(), QStringLiteral("fName"));
    // Any seek field other than fName, an empty one included, starts the box on the code.
    m_seek->setCurrentIndex(m_filter.seekField.compare(QLatin1String("fName"), Qt::CaseInsensitive) == 0 ? 1 : 0);
    m_text = new QLineEdit(m_filter.text);
    m_text->setObjectName(QStringLiteral("searchText"));
    auto* find = new QPushButton(QStringLiteral("查找"));
    // Push buttons in a dialog are auto-default, so Enter pressed in another widget could trigger
    // this one; Enter in the search text already has its own connection below.
    find->setAutoDefault(false);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // Alt+F takes the keyboard to the search text from anywhere in the window.
    auto* caption = new QLabel(QStringLiteral("查找(&F)："));
    caption->setBuddy(m_text);
    layout->addWidget(caption);
    layout->addWidget(m_seek);
    layout->addWidget(m_text, 1);
    layout->addWidget(find);
    const auto run = [this] { search(m_seek->currentData().toString(), m_text->text()); };
    connect(find, &QPushButton::clicked, this, run);
    connect(m_text, &QLineEdit::returnPressed, this, run);
    return bar;
}

void frmItemList::buildChosenGrid()
{
    m_chosen = new ui::SpreadGrid;
    m_chosen->setObjectName(QStringLiteral("chosen"));
    m_chosen->setColumnCount(ChosenColumns + 1);
    // Row 0 holds the headings; chosen goods start at row 1, which is why the loops over this grid
    // start there.
    m_chosen->setRowCount(1);
    const QStringList headings{QString(), m_store.codeCaption(), m_store.nameCaption(), QStringLiteral("数量")};
    for (int col = ChosenNumber; col <= ChosenColumns; ++col)
        m_chosen->setText(0, col, headings.at(col));
    // Code and name come from the item and cannot be typed over; the quantity is the one column
    // left open.
    m_chosen->setColumnLocked(ChosenNumber, true);
    m_chosen->setColumnLocked(ChosenName, true);
    ui::CellFormat qty;
    qty.kind = ui::CellKind::Number;
    qty.decimals = session().intZeroNumber;
    // Rules out negative quantities.
    qty.min = 0;
    m_chosen->setColumnFormat(ChosenQty, qty);
    m_chosen->setColumnWidth(ChosenNumber, 14);
    m_chosen->setColumnWidth(ChosenName, 30);
    m_chosen->setColumnWidth(ChosenQty, 12);
    m_chosen->setMinimumHeight(150);
}

// The keys of choosing, on the window's bottom line where the clerk sees them without a mouse.
QLabel* frmItemList::keyHint() const
{
    auto* hint = new QLabel(QStringLiteral("在列表中按 Enter 选入%1，按 Ctrl+Enter 确定，按 Shift+Tab 转到分类")
                                .arg(m_store.itemClass().name));
    hint->setObjectName(QStringLiteral("keyHint"));
    return hint;
}

void frmItemList::onCommand(const QString& key)
{
    if (key == QLatin1String("add"))
        addRecord(false);
    else if (key == QLatin1String("addCategory"))
        addRecord(true);
    else if (key == QLatin1String("edit") || key == QLatin1String("delete")) {
        // The record is read afresh, so an item deleted in the meantime, or a cursor on no item,
        // leaves the command without effect.
        if (const std::optional<ItemRecord> record = currentRecord())
            key == QLatin1String("edit") ? edit(*record) : remove(*record);
    } else if (key == QLatin1String("editCategory"))
        editCategory();
    else if (key == QLatin1String("deleteCategory"))
        removeCategory();
    else if (key == QLatin1String("lock") || key == QLatin1String("unlock"))
        lockSelected(key == QLatin1String("lock"));
    else if (key == QLatin1String("choose"))
        for (int row : rowsToChoose())
            choose(row);
    else if (key == QLatin1String("unchoose"))
        unchoose();
    else if (key == QLatin1String("prices"))
        openPriceList();
    else if (key == QLatin1String("ok"))
        confirm();
    else if (key == QLatin1String("cancel") || key == QLatin1String("close"))
        reject();
}

void frmItemList::openPriceList()
{
    const std::optional<ItemRecord> customer = currentRecord();
    // The list can also give a record that is a category, which has no prices; it gets the same
    // message as no record at all.
    if (!customer || !customer->detail) {
        BaseDataPrompts::warn(QStringLiteral("请选择一个客户，再打开价格表。"));
        return;
    }
    frmCustomerPrices prices(m_store.connection(), customer->id, customer->name, this);
    ui::prompts().exec(prices);
}

void frmItemList::fillTree()
{
    m_tree->clearNodes();
    m_tree->addNode(QString(), rootKey, m_store.itemClass().name);
    QList<ItemRecord> categories;
    BaseDataPrompts::attempt([&] { categories = m_store.categories(); });
    // Categories come parents first, so every parent node exists before its children.
    for (const ItemRecord& category : categories)
        m_tree->addNode(nodeKey(category.parentId), nodeKey(category.id),
                        category.number.isEmpty() ? category.name : category.number + QLatin1Char(' ') + category.name);
    m_tree->expandToDepth(0);
    // Puts the selection back on the category shown. onCategoryChanged() sees the same id and does
    // nothing, so callers that need fresh rows call fillList() themselves.
    m_tree->selectKey(nodeKey(m_filter.categoryId));
}

// Columns are sized to their texts when the window first shows and keep those widths
// through later searches, growing only where a text would be cut.
void frmItemList::setUpList()
{
    const QList<ClassField>& fields = m_store.fields();
    m_list->setFixedRows(1);
    // Column 0 is hidden and field i sits in column i + 1. With 5 fields, maintenance has 7
    // columns, the status in column 6, and picking has 6.
    m_list->setColumnCount(int(fields.size()) + (m_use == Use::Maintain ? 2 : 1));
    m_list->setColumnHidden(0, true);
    for (int i = 0; i < fields.size(); ++i) {
        m_list->setText(0, i + 1, fields.at(i).caption);
        m_list->setColumnAlign(i + 1, fields.at(i).kind() == ClassField::Kind::Number ? ui::Align::Right
                                                                                      : ui::Align::Left);
    }
    if (m_use == Use::Maintain)
        m_list->setText(0, m_list->columnCount() - 1, QStringLiteral("状态"));
}

// Only the ids are read here; the list reads the items of the rows it shows.
void frmItemList::fillList()
{
    // Cleared first, so that a failed query leaves an empty list and not ids from the previous
    // filter.
    m_ids.clear();
    BaseDataPrompts::attempt([&] { m_ids = m_store.itemIds(m_filter); });
    // The row source gets the same ids in the same order as m_ids; rowOf() and idAt() depend on
    // that match.
    m_list->model()->setRowSource(std::make_shared<ItemListSource>(m_store, m_ids, m_use == Use::Maintain));
    if (!m_ids.isEmpty())
        m_list->setCurrentRow(m_list->fixedRows());
}

void frmItemList::search(const QString& seekField, const QString& text)
{
    // Only the seek field and the text change; the category stays in the filter.
    m_filter.seekField = seekField;
    m_filter.text = text.trimmed();
    fillList();
}

// The list follows the tree's current node however it got there: a click, the arrows, a typed
// name. Rebuilding the tree puts back the node already shown, which needs no new list.
void frmItemList::onCategoryChanged(const QString& key)
{
    // An empty key means that no node is current, and the list keeps what it shows.
    if (key.isEmpty())
        return;
    const qint64 categoryId = key.mid(1).toLongLong();
    if (categoryId != m_filter.categoryId)
        showCategory(categoryId);
}

void frmItemList::showCategory(qint64 categoryId)
{
    // Only the filter and the list change here; the tree's selection is left alone.
    m_filter.categoryId = categoryId;
    fillList();
}

// Inverse of idAt(). With one heading row and m_ids {40, 41}, item 41 is in row 2 and idAt(2)
// gives 41, while idAt(0) and idAt(3) give 0.
int frmItemList::rowOf(qint64 itemId) const
{
    const qsizetype at = m_ids.indexOf(itemId);
    return at < 0 ? -1 : int(at) + m_list->fixedRows();
}

qint64 frmItemList::idAt(int row) const
{
    const int at = row - m_list->fixedRows();
    return at >= 0 && at < m_ids.size() ? m_ids.at(at) : 0;
}

std::optional<ItemRecord> frmItemList::recordAt(int row)
{
    std::optional<ItemRecord> record;
    // Id 0 skips the store; a failed load also ends in an empty result, so callers have one case
    // to test.
    if (const qint64 id = idAt(row))
        BaseDataPrompts::attempt([&] { record = m_store.load(id); });
    return record;
}

std::optional<ItemRecord> frmItemList::currentRecord()
{
    return recordAt(m_list->currentRow());
}

QList<qint64> frmItemList::selectedIds() const
{
    QList<qint64> ids;
    for (int row : rowsToChoose())
        if (const qint64 id = idAt(row))
            ids << id;
    return ids;
}

// Ctrl with the arrows, Home or End moves the cursor without the selection: the row the cursor
// stands on then is the one meant.
QList<int> frmItemList::rowsToChoose() const
{
    // With rows 2 to 4 selected and the cursor moved to row 7 by Ctrl, the result is just row 7;
    // with the cursor on row 3 it is all three. Without a cursor on an item row the selection is
    // returned as it is, possibly empty.
    const int current = m_list->currentRow();
    if (current < m_list->fixedRows() || m_list->isRowSelected(current))
        return m_list->selectedRows();
    return {current};
}

qint64 frmItemList::selectedCategory() const
{
    const QString key = m_tree->selectedKey();
    // No selection and the root node both give 0, the value for no category.
    return key.isEmpty() ? 0 : key.mid(1).toLongLong();
}

void frmItemList::addRecord(bool category)
{
    ItemRecord record;
    record.detail = !category;
    // A new item or category starts under the node selected in the tree; for an item the editor
    // still lets the user change that.
    record.parentId = selectedCategory();
    frmItemEdit editor(m_store, record, this);
    if (ui::prompts().exec(editor) != QDialog::Accepted)
        return;
    if (category)
        fillTree();
    fillList();
    // The new record may fall outside the present filter; rowOf() then gives -1 and the cursor
    // goes to row 1, the first below the heading.
    m_list->setCurrentRow(qMax(1, rowOf(editor.savedId())));
}

void frmItemList::edit(const ItemRecord& record)
{
    frmItemEdit editor(m_store, record, this);
    if (ui::prompts().exec(editor) != QDialog::Accepted)
        return;
    // A category's name or code appears in the tree too, so the tree is rebuilt; an item's change
    // touches only the list.
    if (!record.detail)
        fillTree();
    fillList();
    m_list->setCurrentRow(qMax(1, rowOf(record.id)));
}

std::optional<ItemRecord> frmItemList::chosenCategory()
{
    const qint64 id = selectedCategory();
    std::optional<ItemRecord> category;
    // The root is the class itself and not a stored category, so it ends in the warning just like
    // an empty selection.
    if (id != 0)
        category = m_store.load(id);
    if (!category)
        BaseDataPrompts::warn(QStringLiteral("请先在左边选择一个分类！"));
    return category;
}

void frmItemList::editCategory()
{
    if (const std::optional<ItemRecord> category = chosenCategory())
        edit(*category);
}

void frmItemList::remove(const ItemRecord& record)
{
    if (!BaseDataPrompts::confirm(QStringLiteral("确定要删除“%1”吗？").arg(record.name)))
        return;
    // After a failed or refused removal, tree and list stay as they were.
    if (!BaseDataPrompts::attempt([&] { m_store.remove(record.id); }))
        return;
    if (!record.detail) {
        // Back to the root before the tree is rebuilt, because fillTree() selects the filter's
        // category and the removed one no longer has a node.
        m_filter.categoryId = 0;
        fillTree();
    }
    fillList();
}

void frmItemList::removeCategory()
{
    if (const std::optional<ItemRecord> category = chosenCategory())
        remove(*category);
}

void frmItemList::lockSelected(bool locked)
{
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty() || !BaseDataPrompts::attempt([&] { m_store.setLocked(ids, locked); }))
        return;
    // Remembered as a row number, since filling the list moves the cursor to the first item.
    // Maintenance lists locked items too, so locking does not drop the row from the list.
    const int current = m_list->currentRow();
    fillList();
    m_list->setCurrentRow(qMax(1, current));
}

void frmItemList::choose(int row)
{
    const QString id = QString::number(idAt(row));
    // An item already chosen is left alone and keeps the quantity typed for it; choosing it again
    // neither adds a row nor raises the number.
    for (int r = 1; r < m_chosen->rowCount(); ++r)
        if (m_chosen->id(r, ChosenNumber) == id)
            return;
    const std::optional<ItemRecord> record = recordAt(row);
    if (!record)
        return;
    // The old row count is the index of the new last row, which keeps the goods in the order they
    // were chosen.
    const int r = m_chosen->rowCount();
    m_chosen->setRowCount(r + 1);
    m_chosen->setText(r, ChosenNumber, record->number);
    // The id travels with the code cell; the duplicate check above and chosen() read it from
    // there.
    m_chosen->setId(r, ChosenNumber, QString::number(record->id));
    m_chosen->setText(r, ChosenName, record->name);
    m_chosen->setNumber(r, ChosenQty, 1);
}

void frmItemList::unchoose()
{
    const int row = m_chosen->activeRow();
    // Row 0 is the heading and must not be removed.
    if (row >= 1 && row < m_chosen->rowCount())
        m_chosen->removeRow(row);
}

QList<PickedGood> frmItemList::chosen() const
{
    QList<PickedGood> goods;
    // The other uses have no chosen grid and get an empty list.
    if (!m_chosen)
        return goods;
    for (int r = 1; r < m_chosen->rowCount(); ++r)
        goods << PickedGood{m_chosen->id(r, ChosenNumber).toLongLong(), m_chosen->number(r, ChosenQty)};
    return goods;
}

void frmItemList::onDoubleClick(int row)
{
    // A double click on the heading finds no record and does nothing.
    const std::optional<ItemRecord> record = recordAt(row);
    if (!record)
        return;
    if (m_use == Use::Maintain)
        edit(*record);
    else if (m_use == Use::PickOne)
        confirm();
    else
        choose(row);
}

void frmItemList::confirm()
{
    if (m_use == Use::PickMany) {
        // A quantity still being typed is not yet in the cell; it has to be committed before
        // chosen() reads the grid.
        m_chosen->commitEdit();
        // With nothing chosen so far, OK takes the selected rows, or the cursor's row, with
        // quantity 1 each. Goods chosen earlier are never added to in this way.
        if (chosen().isEmpty())
            for (int row : rowsToChoose())
                choose(row);
        // Still empty when no row was meant or none of the records could be loaded; the dialog
        // then stays open.
        if (chosen().isEmpty()) {
            BaseDataPrompts::warn(QStringLiteral("请选择%1！").arg(m_store.itemClass().name));
            return;
        }
        accept();
        return;
    }
    // Read from the store at this moment, so picked() holds the item as stored when OK was
    // pressed, and stays empty if it is gone.
    m_picked = currentRecord();
    if (!m_picked) {
        BaseDataPrompts::warn(QStringLiteral("请选择一个%1！").arg(m_store.itemClass().name));
        return;
    }
    accept();
}

} // namespace basedata
