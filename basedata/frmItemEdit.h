#pragma once

#include "basedata/ItemStore.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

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
    // Esc, 取消 and the window's close button ask first when the typing is not saved.
    void reject() override;

private:
    bool store();
    // What the editors hold, to tell typing from what the window opened with.
    QStringList typed() const;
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
    QStringList m_opened;   // typed() as the window opened
    QString m_what;         // the class's name, or its category's
    qint64 m_savedId = 0;
};

} // namespace basedata
