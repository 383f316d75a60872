/*
 * Shows a dialog over lookup classes and their entries, either for maintaining them all or for
 * picking one entry. A chosen class becomes `m_store`, the store reads the rows that match
 * `m_filter` into `m_rows`, and `m_rows` fills the grid. Grid and `m_rows` have to stay in step,
 * because the current entry is found by row position alone. Changes to classes or entries go to
 * the database first, and the tree or grid is then read again instead of being patched. A pick
 * leaves through `m_picked`.
 */
#include "basedata/frmOtherBase.h"

#include "basedata/BaseDataPrompts.h"
#include "basedata/ClassSetup.h"
#include "basedata/frmCodeNameEdit.h"
#include "common/Session.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "platform/ui/widgets/NewEntryKeys.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/input/SearchListKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace basedata {

namespace {

// Tree keys carry the class id after one letter, so 12 becomes "C12"; the tree's handler drops
// that letter to get the id back.
QString classKey(int id) { return QStringLiteral("C") + QString::number(id); }

} // namespace

// The widgets start without a parent and get one when they are put into the layout or splitter.
// `m_classes` exists only for Manage and `m_text` only for Pick, so the other methods test these
// pointers before use.
frmOtherBase::frmOtherBase(db::Connection& connection, Use use, int classId, QWidget* parent)
    : QDialog(parent), m_db(connection), m_use(use), m_toolBar(new ui::KeyedToolBar), m_list(new ui::FlexGrid)
{
    setObjectName(QStringLiteral("frmOtherBase"));
    buildToolBar();
    m_list->setFixedRows(1);
    m_list->setColumnCount(3);
    // Column 0 holds the entry id and stays hidden; the user sees columns 1 and 2.
    m_list->setColumnHidden(0, true);
    m_list->setText(0, 1, QStringLiteral("代码"));
    m_list->setText(0, 2, QStringLiteral("名称"));
    m_list->setColumnWidthTwips(1, 1800);
    m_list->setColumnWidthTwips(2, 3600);
    for (int col : {1, 2})
        m_list->setColumnAlign(col, ui::Align::Left);
    connect(m_list, &ui::FlexGrid::doubleClicked, this, [this](int, int) {
        if (m_use == Use::Pick)
            confirm();
        else if (currentEntry())
            editEntry(*currentEntry());
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    if (use == Use::Manage) {
        m_classes = new ui::KeyedTree;
        m_classes->setHeaderHidden(true);
        // `mid(1)` undoes `classKey`: "C12" gives 12. A key without a number gives 0.
        connect(m_classes, &ui::KeyedTree::currentKeyChanged, this, [this](const QString& key) { selectClass(key.mid(1).toInt()); });
        auto* splitter = new QSplitter;
        splitter->addWidget(m_classes);
        splitter->addWidget(m_list);
        splitter->setStretchFactor(1, 1);
        splitter->setSizes({180, 440});
        layout->addWidget(splitter, 1);
        setWindowTitle(QStringLiteral("基础资料管理"));
        resize(660, 460);
    } else {
        m_text = new QLineEdit;
        m_text->setObjectName(QStringLiteral("searchText"));
        connect(m_text, &QLineEdit::textChanged, this, &frmOtherBase::search);
        auto* bar = new QHBoxLayout;
        bar->addWidget(new QLabel(QStringLiteral("查找（代码或名称）：")));
        bar->addWidget(m_text, 1);
        layout->addLayout(bar);
        layout->addWidget(m_list, 1);
        resize(460, 420);
    }
    // In Manage this already selects the first class, so the call below is needed only for an
    // explicit id. Pick has no tree to fill and must select even when the id is 0, since that also
    // sets the title and fills the list.
    fillClasses();
    if (classId != 0 || use == Use::Pick)
        selectClass(classId);
    if (m_text) {
        // The list follows the typing: Enter in the box takes the row it offers.
        ui::SearchListKeys::attach(m_text, m_list, [this] { confirm(); }, [] { return true; });
        m_text->setFocus();   // the list follows the typing; Down goes to it
    }
}

void frmOtherBase::buildToolBar()
{
    const QList<QPair<QString, QString>> manage{
        {QStringLiteral("addClass"), QStringLiteral("新增类别")}, {QStringLiteral("renameClass"), QStringLiteral("修改类别")},
        {QStringLiteral("deleteClass"), QStringLiteral("删除类别")}, {QString(), QString()},
        {QStringLiteral("add"), QStringLiteral("新增")}, {QStringLiteral("edit"), QStringLiteral("修改")},
        {QStringLiteral("delete"), QStringLiteral("删除")}, {QString(), QString()},
        {QStringLiteral("close"), QStringLiteral("关闭")}};
    const QList<QPair<QString, QString>> pick{{QStringLiteral("ok"), QStringLiteral("确定")},
                                              {QStringLiteral("cancel"), QStringLiteral("取消")}};
    for (const auto& [key, caption] : m_use == Use::Manage ? manage : pick) {
        // A pair with an empty key stands for a separator.
        if (key.isEmpty())
            m_toolBar->addSeparatorItem();
        else
            m_toolBar->addButton(key, caption);
    }
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->setShortcuts(QStringLiteral("add"), ui::newEntryKeys());
    connect(m_toolBar, &ui::KeyedToolBar::clicked, this, &frmOtherBase::onCommand);
}

// The conditions beside the keys guard the calls: `editEntry` dereferences `m_store`, and edit and
// delete need a current row. Rows are loaded only through a store, so a current entry implies one.
// A command whose condition fails does nothing.
void frmOtherBase::onCommand(const QString& key)
{
    if (key == QLatin1String("addClass"))
        addClass();
    else if (key == QLatin1String("renameClass"))
        renameClass();
    else if (key == QLatin1String("deleteClass"))
        removeClass();
    else if (key == QLatin1String("add") && m_store)
        editEntry(ItemRecord());
    else if (key == QLatin1String("edit") && currentEntry())
        editEntry(*currentEntry());
    else if (key == QLatin1String("delete") && currentEntry())
        removeEntry(*currentEntry());
    else if (key == QLatin1String("ok"))
        confirm();
    else if (key == QLatin1String("cancel") || key == QLatin1String("close"))
        reject();
}

void frmOtherBase::fillClasses()
{
    if (!m_classes)
        return;
    QList<ItemClass> classes;
    BaseDataPrompts::attempt([&] { classes = ItemClass::ofType(m_db, QStringLiteral("1")); });
    m_classes->clearNodes();
    for (const ItemClass& itemClass : classes)
        m_classes->addNode(QString(), classKey(itemClass.id), itemClass.name);
    // Selects only when no store is open. After adding or renaming, the old store is still there
    // and the caller selects the class it wants; `removeClass` resets the store first so that this
    // line moves on to the first remaining class.
    if (!m_store && !classes.isEmpty())
        selectClass(classes.first().id);
}

void frmOtherBase::selectClass(int classId)
{
    std::optional<ItemClass> itemClass;
    BaseDataPrompts::attempt([&] { itemClass = ItemClass::load(m_db, classId); });
    // Only a class that loads and is a lookup gets a store. Otherwise the old store is dropped, so
    // the list goes empty instead of still showing the previous class.
    if (itemClass && itemClass->isLookup())
        m_store.emplace(m_db, *itemClass);
    else
        m_store.reset();
    if (m_use == Use::Pick)
        setWindowTitle((m_store ? m_store->itemClass().name : QString()) + QStringLiteral("选择"));
    if (m_classes)
        m_classes->selectKey(classKey(classId));
    fillList();
}

void frmOtherBase::search(const QString& text)
{
    m_filter = text;
    fillList();
}

void frmOtherBase::fillList()
{
    // Cleared first, so that without a store the grid ends up with just its header row.
    m_rows.clear();
    if (m_store)
        BaseDataPrompts::attempt([&] { m_rows = m_store->entries(m_filter); });
    m_list->setRowCount(1);
    m_list->beginBulk();
    // The grid splits the joined text at tabs, so a tab inside a number or name becomes a space;
    // otherwise the later columns would shift.
    for (const ItemRecord& entry : m_rows)
        m_list->appendRow(QStringList{QString::number(entry.id), entry.number, entry.name}
                              .replaceInStrings(QStringLiteral("\t"), QStringLiteral(" "))
                              .join(QLatin1Char('\t')));
    m_list->endBulk();
    if (!m_rows.isEmpty())
        m_list->setCurrentRow(1);
}

// Grid row of an entry: the header is row 0, so the entry at index 2 is in row 3. Gives -1 when
// the filter or the class leaves the entry out.
int frmOtherBase::rowOf(qint64 entryId) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == entryId)
            return i + 1;
    return -1;
}

// The inverse of `rowOf`: row 3 gives index 2, and the header or no selection gives null. The
// pointer leads into `m_rows` and is good only until the next `fillList`.
const ItemRecord* frmOtherBase::currentEntry() const
{
    const int row = m_list->currentRow();
    return row >= 1 && row <= m_rows.size() ? &m_rows.at(row - 1) : nullptr;
}

void frmOtherBase::addClass()
{
    const QString name = ui::prompts().input(QStringLiteral("请输入新类别的名称："), session().msgTitle, QString());
    int id = 0;
    if (name.isEmpty()
        || !BaseDataPrompts::attempt([&] { id = ClassSetup(m_db).addClass(name, QStringLiteral("1")); }))
        return;
    fillClasses();
    // Needed even after `fillClasses`, which keeps the open class or takes the first one, not the
    // new one.
    selectClass(id);
}

void frmOtherBase::renameClass()
{
    if (!m_store)
        return;
    const int id = m_store->itemClass().id;
    const QString name = ui::prompts().input(QStringLiteral("请输入类别的新名称："), session().msgTitle,
                                             m_store->itemClass().name);
    if (name.isEmpty() || !BaseDataPrompts::attempt([&] { ClassSetup(m_db).renameClass(id, name); }))
        return;
    fillClasses();
    // Loads the class again, so that the store and later prompts carry the new name.
    selectClass(id);
}

void frmOtherBase::removeClass()
{
    if (!m_store || !BaseDataPrompts::confirm(QStringLiteral("确定要删除类别“%1”吗？").arg(m_store->itemClass().name)))
        return;
    const int id = m_store->itemClass().id;
    if (!BaseDataPrompts::attempt([&] { ClassSetup(m_db).removeClass(id); }))
        return;
    m_store.reset();
    fillClasses();
    // When no class is left, `fillClasses` selects nothing, and this call is what empties the
    // grid.
    fillList();
}

void frmOtherBase::editEntry(const ItemRecord& entry)
{
    frmCodeNameEdit editor(*m_store, entry, this);
    if (ui::prompts().exec(editor) != QDialog::Accepted)
        return;
    fillList();
    // The saved entry may not match the filter; `rowOf` then gives -1 and the first row is taken
    // instead.
    m_list->setCurrentRow(qMax(1, rowOf(editor.savedId())));
}

void frmOtherBase::removeEntry(const ItemRecord& entry)
{
    if (!BaseDataPrompts::confirm(QStringLiteral("确定要删除“%1”吗？").arg(entry.name)))
        return;
    if (BaseDataPrompts::attempt([&] { m_store->remove(entry.id); }))
        fillList();
}

void frmOtherBase::confirm()
{
    if (!currentEntry()) {
        BaseDataPrompts::warn(QStringLiteral("请选择一个项目！"));
        return;
    }
    // Copied, so the result does not depend on `m_rows` after the dialog closes. Cancelling leaves
    // `m_picked` unset.
    m_picked = *currentEntry();
    accept();
}

} // namespace basedata
