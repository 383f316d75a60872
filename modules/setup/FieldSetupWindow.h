#pragma once

#include "common/FieldDescriptions.h"

#include <QDialog>
#include <QList>
#include <QSet>

class QMenu;
namespace db { class Connection; }
namespace ui { class KeyedToolBar; class KeyedTree; class SpreadGrid; }

// The frame both list setups share: the type's view fields in a tree on the left, one grid
// row per chosen field on the right (field name in column 1, title in column 2), commands to
// add, delete and move rows, and a save that replaces the type's stored rows at once.
// Edits live in the grid until 保存; closing drops them without a question.
class FieldSetupWindow : public QDialog {
    Q_OBJECT
public:
    int typeId() const { return m_typeId; }
    // Number of data rows of the grid.
    int rowCount() const;

    // Fills the tree and the grid from the account set; false (after telling why) on failure.
    bool load();
    // Checks and stores the grid; false when nothing was stored.
    bool save();

    void MenuInsertField_Click();
    void MenuEditDel_Click();
    void MenuMovePrevious_Click();
    void MenuMoveLast_Click();
    void MenuClose_Click() { reject(); }

    ui::KeyedTree* tv1 = nullptr;
    ui::SpreadGrid* fps1 = nullptr;
    ui::KeyedToolBar* Toolbar1 = nullptr;

protected:
    static constexpr int FieldCol = 1;
    static constexpr int TitleCol = 2;

    FieldSetupWindow(int typeId, const QString& objectName, int columns, QWidget* parent);

    // Reads the stored rows into the grid.
    virtual void loadRows(db::Connection& connection) = 0;
    // Fills the new last row for a field added from the tree.
    virtual void fillNewRow(int row) = 0;
    // Writes the grid's rows in one transaction; throws db::DbError.
    virtual void store(db::Connection& connection) = 0;
    // Appends an empty row with its field name and title; returns it.
    int appendRow(const QString& field, const QString& title);

private:
    void buildMenus();
    void moveRow(int offset);

    int m_typeId;
    QMenu* m_optionMenu = nullptr;
    QList<FieldDescription> m_fields;   // the tree's field nodes in order
    QSet<QString> m_used;               // field names standing in the grid
};
