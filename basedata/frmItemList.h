#pragma once

#include "basedata/ItemStore.h"
#include "basedata/PickList.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace ui {
class FlexGrid;
class KeyedToolBar;
class KeyedTree;
class SpreadGrid;
}

namespace basedata {

// The list of one accounting-item class: a category tree beside a list whose columns are
// the class's fields. It maintains the class, or picks one item, or picks several goods
// with a quantity each (in the order they were chosen).
class frmItemList : public QDialog {
    Q_OBJECT
public:
    enum class Use { Maintain, PickOne, PickMany };

    frmItemList(db::Connection& connection, const ItemClass& itemClass, Use use, const QString& seekField,
                const QString& filter, QWidget* parent = nullptr);

    ui::KeyedToolBar* toolBar() const { return m_toolBar; }
    ui::KeyedTree* tree() const { return m_tree; }
    ui::FlexGrid* list() const { return m_list; }
    ui::SpreadGrid* chosenGrid() const { return m_chosen; }   // PickMany only

    void search(const QString& seekField, const QString& text);
    void showCategory(qint64 categoryId);
    int rowOf(qint64 itemId) const;              // list row of an item, -1 when not listed
    void choose(int row);                        // PickMany: the good of a list row joins the chosen
    void confirm();                              // the OK button

    std::optional<ItemRecord> picked() const { return m_picked; }
    QList<PickedGood> chosen() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar();
    void setUpKeys();
    QWidget* buildSearchBar();
    void buildChosenGrid();
    QLabel* keyHint() const;
    void onCommand(const QString& key);
    void openPriceList();
    void fillTree();
    void setUpList();
    void fillList();
    void onCategoryChanged(const QString& key);
    qint64 idAt(int row) const;                  // 0 for a row that lists no item
    // The item of a list row as it is stored now; nothing when it is gone.
    std::optional<ItemRecord> recordAt(int row);
    std::optional<ItemRecord> currentRecord();
    QList<qint64> selectedIds() const;
    QList<int> rowsToChoose() const;             // the selected rows, or the cursor's row
    qint64 selectedCategory() const;
    // The category chosen in the tree, or a warning and nothing.
    std::optional<ItemRecord> chosenCategory();
    void addRecord(bool category);
    void edit(const ItemRecord& record);
    void editCategory();
    void remove(const ItemRecord& record);
    void removeCategory();
    void lockSelected(bool locked);
    void unchoose();
    void onDoubleClick(int row);

    ItemStore m_store;
    Use m_use;
    ItemStore::Filter m_filter;
    QList<qint64> m_ids;                         // the listed items in list order
    std::optional<ItemRecord> m_picked;
    ui::KeyedToolBar* m_toolBar = nullptr;
    ui::KeyedTree* m_tree = nullptr;
    ui::FlexGrid* m_list = nullptr;
    ui::SpreadGrid* m_chosen = nullptr;
    QComboBox* m_seek = nullptr;
    QLineEdit* m_text = nullptr;
    bool m_shown = false;
};

} // namespace basedata
