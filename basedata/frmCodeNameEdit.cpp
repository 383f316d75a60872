/*
 * Edits the code and name of one lookup entry and saves them through the SubTypeStore it was
 * given. The Save button and the question asked on leaving both go through store(), which records
 * the saved id. The dialog ends as accepted exactly when something was saved.
 */
#include "basedata/frmCodeNameEdit.h"

#include "basedata/BaseDataPrompts.h"
#include "platform/db/TextBounds.h"
#include "platform/ui/input/EnterMovesFocus.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace basedata {

frmCodeNameEdit::frmCodeNameEdit(SubTypeStore& store, const ItemRecord& entry, QWidget* parent)
    : QDialog(parent), m_store(store), m_entry(entry), m_number(new QLineEdit(entry.number)),
      m_name(new QLineEdit(entry.name))
{
    setObjectName(QStringLiteral("frmCodeNameEdit"));
    // Id 0 marks an entry that is not stored yet, and the title then says "add" instead of
    // "change".
    setWindowTitle((entry.id == 0 ? QStringLiteral("新增") : QStringLiteral("修改")) + store.itemClass().name);
    m_number->setObjectName(QStringLiteral("fnumber"));
    m_name->setObjectName(QStringLiteral("fname"));
    for (QLineEdit* box : {m_number, m_name})
        box->setMaxLength(db::TextBounds::kChars);

    auto* buttons = new QDialogButtonBox;
    QPushButton* saveButton = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    saveButton->setObjectName(QStringLiteral("save"));
    ui::EnterMovesFocus::install(this, {m_number, m_name}, saveButton);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &frmCodeNameEdit::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("代码 *："), m_number);
    form->addRow(QStringLiteral("名称 *："), m_name);
    form->addRow(buttons);
    setMinimumWidth(320);
}

void frmCodeNameEdit::save()
{
    if (store())
        accept();
}

void frmCodeNameEdit::reject()
{
    // Compares with the entry as it was opened, so typing that was undone by hand raises no
    // question.
    const bool typed = m_number->text() != m_entry.number || m_name->text() != m_entry.name;
    if (typed && !BaseDataPrompts::mayLeave(m_store.itemClass().name, [this] { return store(); }))
        return;
    // Saving from the leave question sets m_savedId, so the dialog is accepted and the caller
    // learns of the change; discarded typing ends as a plain rejection.
    m_savedId != 0 ? accept() : QDialog::reject();
}

bool frmCodeNameEdit::store()
{
    // Edits a copy that carries the id and other fields along. If the save fails, m_entry is still
    // the original that reject() compares with.
    ItemRecord entry = m_entry;
    entry.number = m_number->text();
    entry.name = m_name->text();
    return BaseDataPrompts::attempt([&] { m_savedId = m_store.save(entry); });
}

} // namespace basedata
