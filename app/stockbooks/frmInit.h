#pragma once

#include "common/stockbooks/InitialStock.h"

#include <QDialog>
#include <QSet>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace ui { class KeyedToolBar; class SpreadGrid; }

// Initial stock data (货品初始数据): every goods item with its initial quantity, price,
// amount and memo, and its warehouse where the set keeps stock per warehouse; there an item
// may have a row for each warehouse (增加仓库), its value being the rows' summed amount. Saving
// writes only the items the operator changed.
class frmInit : public QDialog {
    Q_OBJECT
public:
    explicit frmInit(QWidget* parent = nullptr);

    // Fills the grid; `codePart` keeps the items whose code contains it ("" for all).
    bool loadInitData(const QString& codePart);
    // -1 saved, 0 failed (the failure has been shown).
    int saveInitData();
    void pickItem(int index);
    void cmdXPOK_Click();
    // Esc, 关闭 and the window's close button ask first when typed rows are not saved.
    void reject() override;

    ui::SpreadGrid* fps1 = nullptr;
    QLineEdit* txt0 = nullptr;
    QLabel* Label1 = nullptr;
    ui::KeyedToolBar* Toolbar1 = nullptr;
    QPushButton* cmdXPOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited(int row, int col);
    // True when the rows may be left: nothing unsaved, saved now, or the operator lets it go.
    bool mayLeaveRows();
    InitialStock::Row rowAt(int gridRow) const;
    void fillRow(int gridRow, const InitialStock::Row& row);
    void addPlace(int gridRow);
    // The warehouse of `gridRow` chosen from the warehouses' list (F7).
    void pickWarehouse(int gridRow);
    // The warehouses to choose from; the first, empty, is none (the default warehouse).
    void takeWarehouses(const QList<QPair<qint64, QString>>& warehouses);
    QString warehouseName(qint64 id) const;
    qint64 warehouseId(const QString& name) const;

    QList<InitialStock::Row> m_loaded;
    QString m_codePart;    // the list's code filter, as last loaded
    QSet<int> m_changed;   // grid rows the operator edited since the last load or save
    QList<QPair<qint64, QString>> m_warehouses;
};
