#pragma once

#include <QDialog>

class QLineEdit;
namespace db { class Connection; }
namespace ui { class FlexGrid; }

// The batch picker (批次号): the batches of one item with their stock. A click on a batch
// chooses it and closes the window; pickedBatch() is empty when none was chosen.
class frmBatchno : public QDialog {
    Q_OBJECT
public:
    explicit frmBatchno(const QString& itemId, QWidget* parent = nullptr);

    // Fills the list from the current stock of the item; false when the account set cannot
    // be opened (the list keeps its header only).
    bool getBatchNoInfo();
    bool fill(db::Connection& connection);
    QString pickedBatch() const { return m_picked; }
    ui::FlexGrid* grid() const { return m_grid; }
    QLineEdit* searchBox() const { return m_search; }

    void txtSearch_Change(const QString& text);
    void vsf1_Click();

private:
    QString m_itemId;
    QString m_picked;
    QLineEdit* m_search;
    ui::FlexGrid* m_grid;
};
