/*
 * Declares the customisation dialog, which pairs a class tree with a field grid and keeps the
 * selected class and its fields in memory between commands.
 */
#pragma once

#include "basedata/ClassField.h"

#include <QDialog>

namespace ui {
class FlexGrid;
class KeyedToolBar;
class KeyedTree;
}

namespace basedata {

// Customises the accounting-item classes: the operator's own classes and every class's fields.
class frmBaseSetup : public QDialog {
    Q_OBJECT
public:
    // The connection is kept by reference and must outlive the dialog.
    explicit frmBaseSetup(db::Connection& connection, QWidget* parent = nullptr);

    ui::KeyedToolBar* toolBar() const { return m_toolBar; }
    ui::KeyedTree* classTree() const { return m_classes; }
    ui::FlexGrid* fieldList() const { return m_fields; }

    void selectClass(int classId);
    int rowOf(int interId) const;

private:
    void onCommand(const QString& key);
    void fillClasses();
    void fillFields();
    const ClassField* currentField() const;
    void addClass();
    void renameClass();
    void removeClass();
    void addField();
    void renameField();
    void removeField();

    db::Connection& m_db;
    // Empty while no class is selected; the commands on a class or its fields then do nothing.
    std::optional<ItemClass> m_class;
    QList<ClassField> m_rows;
    ui::KeyedToolBar* m_toolBar;
    ui::KeyedTree* m_classes;
    ui::FlexGrid* m_fields;
};

} // namespace basedata
