/*
 * Collects a caption, a kind, a linked class and a required flag, and writes them as one new field
 * of the class given by id. The kind drives the linked-class box: each change of kind refills it
 * through offerClasses(), or leaves it empty and disabled. save() reads the editors, writes
 * through ClassSetup and closes the dialog only when that succeeds; the caller can then read the
 * id that addField returned from savedId().
 */
#include "basedata/frmFieldEdit.h"

#include "basedata/BaseDataPrompts.h"
#include "basedata/ClassSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace basedata {

frmFieldEdit::frmFieldEdit(db::Connection& connection, int classId, QWidget* parent)
    : QDialog(parent), m_db(connection), m_classId(classId), m_caption(new QLineEdit), m_kind(new QComboBox),
      m_linkedClass(new QComboBox), m_required(new QCheckBox(QStringLiteral("必须填写")))
{
    setObjectName(QStringLiteral("frmFieldEdit"));
    setWindowTitle(QStringLiteral("新增字段"));
    m_caption->setObjectName(QStringLiteral("caption"));
    m_kind->setObjectName(QStringLiteral("kind"));
    m_linkedClass->setObjectName(QStringLiteral("linkedClass"));
    m_required->setObjectName(QStringLiteral("required"));
    const QList<QPair<QString, ClassField::Kind>> kinds{
        {QStringLiteral("文本"), ClassField::Kind::Text}, {QStringLiteral("数字"), ClassField::Kind::Number},
        {QStringLiteral("日期"), ClassField::Kind::Date}, {QStringLiteral("核算项目"), ClassField::Kind::Item},
        {QStringLiteral("基础资料"), ClassField::Kind::Lookup}};
    // Filled before the signal below is connected, because the first entry added already moves the
    // current index. offerClasses() is then called once by hand to match that first entry.
    for (const auto& [caption, kind] : kinds)
        m_kind->addItem(caption, int(kind));
    connect(m_kind, &QComboBox::currentIndexChanged, this, &frmFieldEdit::offerClasses);
    offerClasses();

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("save"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &frmFieldEdit::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("字段名称："), m_caption);
    form->addRow(QStringLiteral("字段类型："), m_kind);
    form->addRow(QStringLiteral("取值类别："), m_linkedClass);
    form->addRow(QString(), m_required);
    form->addRow(buttons);
    setMinimumWidth(320);
}

void frmFieldEdit::offerClasses()
{
    const auto kind = ClassField::Kind(m_kind->currentData().toInt());
    // Emptied for unlinked kinds as well, so that save() finds no current data there and passes 0
    // as the linked class.
    m_linkedClass->clear();
    const bool linked = kind == ClassField::Kind::Item || kind == ClassField::Kind::Lookup;
    m_linkedClass->setEnabled(linked);
    if (!linked)
        return;
    QList<ItemClass> classes;
    // When the read fails, classes stays empty and the box offers nothing to link to.
    BaseDataPrompts::attempt([&] {
        classes = ItemClass::ofType(m_db, kind == ClassField::Kind::Item ? QStringLiteral("0") : QStringLiteral("1"));
    });
    for (const ItemClass& itemClass : classes)
        m_linkedClass->addItem(itemClass.name, itemClass.id);
}

void frmFieldEdit::save()
{
    const auto kind = ClassField::Kind(m_kind->currentData().toInt());
    // accept() runs only when the attempt succeeds; otherwise the dialog stays open with the
    // typing intact and m_savedId still 0.
    if (BaseDataPrompts::attempt([&] {
            m_savedId = ClassSetup(m_db).addField(m_classId, m_caption->text(), kind,
                                                  m_linkedClass->currentData().toInt(), m_required->isChecked());
        }))
        accept();
}

} // namespace basedata
