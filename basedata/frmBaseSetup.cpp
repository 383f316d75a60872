/*
 * Shows the item classes in a tree and the fields of the selected class in a grid, with toolbar
 * commands to add, rename and delete either. The toolbar sends a command key to onCommand, which
 * calls the matching method. A change goes through ClassSetup or the field editor, and on success
 * the lists are read again from the database instead of being patched. m_class holds the selected
 * class and m_rows its fields; grid row n shows m_rows[n - 1], because row 0 is the heading.
 */
#include "basedata/frmBaseSetup.h"

#include "basedata/BaseDataPrompts.h"
#include "basedata/ClassSetup.h"
#include "basedata/frmFieldEdit.h"
#include "common/Session.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "platform/ui/prompts/PromptService.h"

#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace basedata {

namespace {

// Builds the tree key of a class, so id 12 becomes "C12"; the handler in the constructor drops the
// first character to get the id back.
QString classKey(int id) { return QStringLiteral("C") + QString::number(id); }

// Text, and any kind without a case of its own, falls through to the caption after the switch.
QString kindText(const ClassField& field)
{
    switch (field.kind()) {
    case ClassField::Kind::Number: return QStringLiteral("数字");
    case ClassField::Kind::Date: return QStringLiteral("日期");
    case ClassField::Kind::Item: return QStringLiteral("核算项目");
    case ClassField::Kind::Lookup: return QStringLiteral("基础资料");
    case ClassField::Kind::Text: break;
    }
    return QStringLiteral("文本");
}

} // namespace

frmBaseSetup::frmBaseSetup(db::Connection& connection, QWidget* parent)
    : QDialog(parent), m_db(connection), m_toolBar(new ui::KeyedToolBar), m_classes(new ui::KeyedTree),
      m_fields(new ui::FlexGrid)
{
    setObjectName(QStringLiteral("frmBaseSetup"));
    setWindowTitle(QStringLiteral("基础资料自定义"));
    const QList<QPair<QString, QString>> commands{
        {QStringLiteral("addClass"), QStringLiteral("新增类别")}, {QStringLiteral("renameClass"), QStringLiteral("修改类别")},
        {QStringLiteral("deleteClass"), QStringLiteral("删除类别")}, {QString(), QString()},
        {QStringLiteral("addField"), QStringLiteral("新增字段")}, {QStringLiteral("renameField"), QStringLiteral("修改字段")},
        {QStringLiteral("deleteField"), QStringLiteral("删除字段")}, {QString(), QString()},
        {QStringLiteral("close"), QStringLiteral("关闭")}};
    for (const auto& [key, caption] : commands) {
        // A pair with an empty key stands for a separator between the button groups.
        if (key.isEmpty())
            m_toolBar->addSeparatorItem();
        else
            m_toolBar->addButton(key, caption);
    }
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_toolBar, &ui::KeyedToolBar::clicked, this, &frmBaseSetup::onCommand);

    m_classes->setHeaderHidden(true);
    // The arrow keys move through the classes as clicks do, so the field list always shows the
    // class the tree marks.
    connect(m_classes, &ui::KeyedTree::currentKeyChanged, this, [this](const QString& key) {
        // selectClass() itself moves the tree's current key, which leads back here; the id
        // comparison ends that loop, as m_class already holds the new class by then.
        const int classId = key.mid(1).toInt();
        if (!key.isEmpty() && (!m_class || m_class->id != classId))
            selectClass(classId);
    });
    const QStringList headings{QString(), QStringLiteral("字段名称"), QStringLiteral("字段"), QStringLiteral("类型"),
                               QStringLiteral("取值类别"), QStringLiteral("必填"), QStringLiteral("来源")};
    // Widths are in twips, 1440 to the inch, so 1800 is 1.25 inches. The first entry belongs to
    // the hidden column and is not used.
    const QList<int> widths{0, 1800, 1200, 1000, 1200, 700, 900};
    m_fields->setFixedRows(1);
    m_fields->setColumnCount(int(headings.size()));
    // The hidden first column carries the field's interId, the first value fillFields() puts in
    // each row.
    m_fields->setColumnHidden(0, true);
    for (int col = 1; col < headings.size(); ++col) {
        m_fields->setText(0, col, headings.at(col));
        m_fields->setColumnWidthTwips(col, widths.at(col));
        m_fields->setColumnAlign(col, ui::Align::Left);
    }

    auto* splitter = new QSplitter;
    splitter->addWidget(m_classes);
    splitter->addWidget(m_fields);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 560});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addWidget(splitter, 1);
    resize(780, 460);
    fillClasses();
}

void frmBaseSetup::onCommand(const QString& key)
{
    if (key == QLatin1String("addClass"))
        addClass();
    else if (key == QLatin1String("renameClass"))
        renameClass();
    else if (key == QLatin1String("deleteClass"))
        removeClass();
    else if (key == QLatin1String("addField"))
        addField();
    else if (key == QLatin1String("renameField"))
        renameField();
    else if (key == QLatin1String("deleteField"))
        removeField();
    else if (key == QLatin1String("close"))
        reject();
}

void frmBaseSetup::fillClasses()
{
    QList<ItemClass> classes;
    BaseDataPrompts::attempt([&] { classes = ItemClass::ofType(m_db, QStringLiteral("0")); });
    {
        // Emptying and refilling the tree can move its current key; with signals blocked, the
        // handler does not load classes halfway through. The block ends before selectClass() runs.
        const QSignalBlocker quiet(m_classes);
        m_classes->clearNodes();
        for (const ItemClass& itemClass : classes)
            m_classes->addNode(QString(), classKey(itemClass.id),
                               itemClass.name + (itemClass.isBuiltIn() ? QStringLiteral("（系统）") : QString()));
    }
    // Keeps the selection across a refill if the class is still listed, and otherwise falls back
    // to the first class.
    const bool keep = m_class && std::any_of(classes.begin(), classes.end(),
                                             [&](const ItemClass& c) { return c.id == m_class->id; });
    if (keep)
        selectClass(m_class->id);
    else if (!classes.isEmpty())
        selectClass(classes.first().id);
}

void frmBaseSetup::selectClass(int classId)
{
    // m_class is loaded before the tree key moves; in the other order the key handler would still
    // see the old class and call this method a second time.
    BaseDataPrompts::attempt([&] { m_class = ItemClass::load(m_db, classId); });
    m_classes->selectKey(classKey(classId));
    fillFields();
}

void frmBaseSetup::fillFields()
{
    // Cleared first, so a failed read shows an empty list and not the fields of the class selected
    // before.
    m_rows.clear();
    if (m_class)
        BaseDataPrompts::attempt([&] { m_rows = ClassField::ofClass(m_db, *m_class); });
    // Keeps the heading row and drops the rest.
    m_fields->setRowCount(1);
    for (const ClassField& field : m_rows) {
        QString linked;
        // For a linked field the name of its value class is looked up; if that class is missing or
        // the read fails, the cell stays empty and the row is still added.
        if (field.isLinked())
            BaseDataPrompts::attempt([&] {
                if (const std::optional<ItemClass> c = ItemClass::load(m_db, field.valueClassId))
                    linked = c->name;
            });
        const bool custom = ClassSetup::isCustomField(*m_class, field.fieldName);
        // The row is passed as one tab-separated string, so a tab inside a caption would push the
        // later cells one column to the right; tabs are turned into spaces first.
        m_fields->appendRow(QStringList{QString::number(field.interId), field.caption, field.fieldName, kindText(field),
                                        linked, field.required ? QStringLiteral("是") : QString(),
                                        custom ? QStringLiteral("自定义") : QStringLiteral("系统")}
                                .replaceInStrings(QStringLiteral("\t"), QStringLiteral(" "))
                                .join(QLatin1Char('\t')));
    }
    if (!m_rows.isEmpty())
        m_fields->setCurrentRow(1);
}

// Returns the grid row, one more than the index in m_rows: the field at index 2 is in row 3. An
// unknown id gives -1.
int frmBaseSetup::rowOf(int interId) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).interId == interId)
            return i + 1;
    return -1;
}

// Gives null when the heading or no row is current. The pointer leads into m_rows and is valid
// until fillFields() next refills it.
const ClassField* frmBaseSetup::currentField() const
{
    const int row = m_fields->currentRow();
    return row >= 1 && row <= m_rows.size() ? &m_rows.at(row - 1) : nullptr;
}

void frmBaseSetup::addClass()
{
    const QString name = ui::prompts().input(QStringLiteral("请输入新类别的名称："), session().msgTitle, QString());
    int id = 0;
    // The class is added under type "0", the type fillClasses() lists, so it appears in the tree.
    // A cancelled or empty name adds nothing.
    if (name.isEmpty() || !BaseDataPrompts::attempt([&] { id = ClassSetup(m_db).addClass(name, QStringLiteral("0")); }))
        return;
    m_class.reset();
    fillClasses();
    selectClass(id);
}

void frmBaseSetup::renameClass()
{
    if (!m_class)
        return;
    const int id = m_class->id;
    const QString name = ui::prompts().input(QStringLiteral("请输入类别的新名称："), session().msgTitle, m_class->name);
    // The refill reloads the class under the same id, so it stays selected and m_class takes the
    // new name.
    if (!name.isEmpty() && BaseDataPrompts::attempt([&] { ClassSetup(m_db).renameClass(id, name); }))
        fillClasses();
}

void frmBaseSetup::removeClass()
{
    if (!m_class || !BaseDataPrompts::confirm(QStringLiteral("确定要删除类别“%1”吗？").arg(m_class->name)))
        return;
    const int id = m_class->id;
    if (BaseDataPrompts::attempt([&] { ClassSetup(m_db).removeClass(id); })) {
        // Forgets the deleted class, so the refill selects the first remaining one.
        m_class.reset();
        fillClasses();
    }
}

void frmBaseSetup::addField()
{
    if (!m_class)
        return;
    frmFieldEdit editor(m_db, m_class->id, this);
    if (ui::prompts().exec(editor) != QDialog::Accepted)
        return;
    fillFields();
    // rowOf() gives -1 if the saved field is not in the list; qMax then selects row 1, not an
    // invalid row.
    m_fields->setCurrentRow(qMax(1, rowOf(editor.savedId())));
}

void frmBaseSetup::renameField()
{
    const ClassField* field = currentField();
    if (!field)
        return;
    // Copied because the pointer leads into m_rows; the ids and caption then stay those of the
    // chosen field while the modal prompt is open.
    const ClassField chosen = *field;
    const QString caption = ui::prompts().input(QStringLiteral("请输入字段的新名称："), session().msgTitle, chosen.caption);
    if (!caption.isEmpty()
        && BaseDataPrompts::attempt([&] { ClassSetup(m_db).renameField(chosen.classId, chosen.interId, caption); }))
        fillFields();
}

void frmBaseSetup::removeField()
{
    const ClassField* field = currentField();
    if (!field)
        return;
    // A copy again, so the field removed is the one named in the question.
    const ClassField chosen = *field;
    if (BaseDataPrompts::confirm(QStringLiteral("确定要删除字段“%1”吗？该字段的内容将一并删除。").arg(chosen.caption))
        && BaseDataPrompts::attempt([&] { ClassSetup(m_db).removeField(chosen.classId, chosen.interId); }))
        fillFields();
}

} // namespace basedata
