#pragma once

#include "basedata/SubTypeStore.h"

#include <QDialog>
#include <optional>

class QLineEdit;

namespace ui {
class FlexGrid;
class KeyedToolBar;
class KeyedTree;
}

namespace basedata {

// The lookup classes and their entries: all classes maintained together, or one entry of one
// class picked.
class frmOtherBase : public QDialog {
    Q_OBJECT
public:
    enum class Use { Manage, Pick };

    // `classId` is the class to pick from; Manage starts on the first class.
    frmOtherBase(db::Connection& connection, Use use, int classId = 0, QWidget* parent = nullptr);

    ui::KeyedToolBar* toolBar() const { return m_toolBar; }
    ui::KeyedTree* classTree() const { return m_classes; }
    ui::FlexGrid* list() const { return m_list; }

    void selectClass(int classId);
    void search(const QString& text);
    int rowOf(qint64 entryId) const;
    void confirm();
    std::optional<ItemRecord> picked() const { return m_picked; }

private:
    void buildToolBar();
    void onCommand(const QString& key);
    void fillClasses();
    void fillList();
    const ItemRecord* currentEntry() const;
    void addClass();
    void renameClass();
    void removeClass();
    void editEntry(const ItemRecord& entry);
    void removeEntry(const ItemRecord& entry);

    db::Connection& m_db;
    Use m_use;
    std::optional<SubTypeStore> m_store;
    QString m_filter;
    QList<ItemRecord> m_rows;
    std::optional<ItemRecord> m_picked;
    ui::KeyedToolBar* m_toolBar;
    ui::KeyedTree* m_classes = nullptr;
    ui::FlexGrid* m_list;
    QLineEdit* m_text = nullptr;
};

} // namespace basedata
