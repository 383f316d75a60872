/*
 * Builds an edit form from the fields of an item class, fills it from a record and saves the
 * result through the caller's ItemStore. The constructor makes one editor per field, keyed by
 * lower-case field name, and then takes a snapshot of their contents. gathered() lays the editor
 * contents over a copy of the record, and store() saves that and sends the focus back to a refused
 * field. Both ways out, save() and reject(), go through store() when there is something to write,
 * and end in Accepted once a record has been saved.
 */
#include "basedata/frmItemEdit.h"

#include "basedata/BaseDataPrompts.h"
#include "basedata/Refusal.h"
#include "basedata/SubTypeStore.h"
#include "platform/ui/input/EnterMovesFocus.h"
#include "platform/db/TextBounds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace basedata {

// The store is kept by reference and must outlive the dialog; the record is copied, so the
// caller's own stays as it was.
frmItemEdit::frmItemEdit(ItemStore& store, const ItemRecord& record, QWidget* parent)
    : QDialog(parent), m_store(store), m_record(record), m_form(new QFormLayout)
{
    setObjectName(QStringLiteral("frmItemEdit"));
    m_what = record.detail ? store.itemClass().name : store.itemClass().name + QStringLiteral("分类");
    setWindowTitle((record.id == 0 ? QStringLiteral("新增") : QStringLiteral("修改")) + m_what);

    // A category shows only its code and name; its other values pass through gathered() unchanged.
    for (const ClassField& field : store.fields())
        if (record.detail || field.isCodeOrName())
            addEditor(field);
    if (record.detail)
        addParentBox();

    auto* buttons = new QDialogButtonBox;
    QPushButton* saveButton = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    saveButton->setObjectName(QStringLiteral("save"));
    // Collected from the finished form, so the focus order follows the rows, with the category box
    // last when there is one. An editor added after this point would be left out of the Enter
    // chain.
    QList<QWidget*> boxes;
    for (int row = 0; row < m_form->rowCount(); ++row)
        if (QLayoutItem* item = m_form->itemAt(row, QFormLayout::FieldRole); item && item->widget())
            boxes << item->widget();
    ui::EnterMovesFocus::install(this, boxes, saveButton);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &frmItemEdit::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(buttons);
    setMinimumWidth(380);
    // Taken last, once each editor holds its opening value; reject() compares against it to see
    // whether anything was typed.
    m_opened = typed();
}

void frmItemEdit::addParentBox()
{
    m_parent = new QComboBox;
    m_parent->setObjectName(QStringLiteral("fparentid"));
    // Data 0 stands for no category, the same value a record without a parent carries in parentId.
    m_parent->addItem(QStringLiteral("（无）"), 0);
    QList<ItemRecord> categories;
    BaseDataPrompts::attempt([&] { categories = m_store.categories(); });
    for (const ItemRecord& category : categories)
        m_parent->addItem(category.number + QLatin1Char(' ') + category.name, category.id);
    m_parent->setCurrentIndex(qMax(0, m_parent->findData(m_record.parentId)));
    m_form->addRow(QStringLiteral("所属分类："), m_parent);
}

// Box of the entries a linked field may take, each shown as number and name with the entry's id as
// data. The blank first entry has data 0, which editorText() turns into an empty string, so a link
// can be cleared.
QComboBox* frmItemEdit::linkedBox(const ClassField& field)
{
    auto* box = new QComboBox;
    box->addItem(QString(), 0);
    QList<ItemRecord> entries;
    BaseDataPrompts::attempt([&] {
        // When the linked class does not exist, entries stays empty and only the blank entry and
        // the record's present value are offered.
        const std::optional<ItemClass> linked = ItemClass::load(m_store.connection(), field.valueClassId);
        if (!linked)
            return;
        ItemStore::Filter offered;
        offered.withLocked = false;
        entries = field.kind() == ClassField::Kind::Item ? ItemStore(m_store.connection(), *linked).items(offered)
                                                         : SubTypeStore(m_store.connection(), *linked).entries();
    });
    for (const ItemRecord& entry : entries)
        box->addItem(entry.number + QLatin1Char(' ') + entry.name, entry.id);
    const QString current = m_record.value(field.fieldName);
    if (!current.isEmpty() && box->findData(current.toLongLong()) < 0)   // a locked entry still shows
        box->addItem(m_record.shown(field.fieldName), current.toLongLong());
    // An empty value converts to 0 and so lands on the blank entry.
    box->setCurrentIndex(qMax(0, box->findData(current.toLongLong())));
    return box;
}

void frmItemEdit::addEditor(const ClassField& field)
{
    QWidget* editor = nullptr;
    if (field.isLinked()) {
        editor = linkedBox(field);
    } else {
        auto* edit = new QLineEdit;
        edit->setMaxLength(db::TextBounds::kChars);
        // Code and name are members of the record itself, while the other fields are read by name
        // through value(). gathered() makes the same split on the way back.
        if (field.fieldName.compare(QLatin1String("fnumber"), Qt::CaseInsensitive) == 0)
            edit->setText(m_record.number);
        else if (field.fieldName.compare(QLatin1String("fname"), Qt::CaseInsensitive) == 0)
            edit->setText(m_record.name);
        else
            edit->setText(m_record.value(field.fieldName));
        if (field.kind() == ClassField::Kind::Date)
            edit->setPlaceholderText(QStringLiteral("年-月-日"));
        editor = edit;
    }
    editor->setObjectName(field.fieldName);
    m_editors.insert(field.fieldName.toLower(), editor);
    m_form->addRow(field.caption + (field.required ? QStringLiteral(" *：") : QStringLiteral("：")), editor);
}

// The text to store for a field, whichever editor it has: the chosen id for a box, the typed text
// for a line. A box on its blank entry and a field without an editor both give an empty string.
QString frmItemEdit::editorText(const QString& fieldName) const
{
    QWidget* editor = m_editors.value(fieldName.toLower());
    if (auto* box = qobject_cast<QComboBox*>(editor))
        return box->currentData().toLongLong() == 0 ? QString() : box->currentData().toString();
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        return edit->text();
    return {};
}

ItemRecord frmItemEdit::gathered() const
{
    // Starting from the opened record keeps its id, its detail flag and the values of fields that
    // have no editor.
    ItemRecord record = m_record;
    record.number = editorText(QStringLiteral("fnumber"));
    record.name = editorText(QStringLiteral("fname"));
    for (const ClassField& field : m_store.fields())
        if (!field.isCodeOrName() && m_editors.contains(field.fieldName.toLower()))
            record.setValue(field.fieldName, editorText(field.fieldName));
    if (m_parent)
        record.parentId = m_parent->currentData().toLongLong();
    return record;
}

QStringList frmItemEdit::typed() const
{
    QStringList texts;
    // The hash has no meaningful order, but it is not changed after the constructor, so two calls
    // list the editors in the same sequence and can be compared.
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it)
        texts << editorText(it.key());
    if (m_parent)
        texts << m_parent->currentData().toString();
    return texts;
}

void frmItemEdit::save()
{
    if (store())
        accept();
}

void frmItemEdit::reject()
{
    // Unchanged contents leave without a question. Otherwise mayLeave() is handed store() so that
    // it can save, and a false answer keeps the dialog open.
    if (typed() != m_opened && !BaseDataPrompts::mayLeave(m_what, [this] { return store(); }))
        return;
    // If the question led to a save, m_savedId is set and the dialog ends as Accepted; callers
    // such as frmItemList refresh only on that result.
    m_savedId != 0 ? accept() : QDialog::reject();
}

bool frmItemEdit::store()
{
    const ItemRecord record = gathered();
    // m_savedId is assigned only when the save returns normally, so it stays 0 after a refusal.
    return BaseDataPrompts::attempt([&] { m_savedId = m_store.save(record); },
                                    [this](const Refusal& refusal) { returnTo(refusal.field()); });
}

void frmItemEdit::returnTo(const QString& fieldName)
{
    // A category's form has no parent box and a refusal may name a field without an editor; both
    // give null here and the focus stays where it is.
    QWidget* box = fieldName.compare(QLatin1String("fparentid"), Qt::CaseInsensitive) == 0
        ? m_parent : m_editors.value(fieldName.toLower());
    if (!box)
        return;
    box->setFocus(Qt::OtherFocusReason);
    // Selecting the text lets the next keystroke replace the refused value.
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->selectAll();
}

} // namespace basedata
