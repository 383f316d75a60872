#pragma once

#include "basedata/ItemStore.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QFormLayout;

namespace basedata {

// Adds or changes one item or category of a class; the editors follow the class's fields and
// are named after them ("fnumber", "fmodel", ...; the category box is "fparentid").
class frmItemEdit : public QDialog {
    Q_OBJECT
public:
    frmItemEdit(ItemStore& store, const ItemRecord& record, QWidget* parent = nullptr);

    qint64 savedId() const { return m_savedId; }
    void save();

private:
    void addParentBox();
    void addEditor(const ClassField& field);
    QComboBox* linkedBox(const ClassField& field);
    QString editorText(const QString& fieldName) const;
    ItemRecord gathered() const;
    // Takes the operator back to the box of a refused field.
    void returnTo(const QString& fieldName);

    ItemStore& m_store;
    ItemRecord m_record;
    QFormLayout* m_form;
    QHash<QString, QWidget*> m_editors;   // lower-case field name -> editor
    QComboBox* m_parent = nullptr;
    qint64 m_savedId = 0;
};

} // namespace basedata
