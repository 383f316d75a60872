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
// amount and memo. Saving writes only the rows the operator changed.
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

    ui::SpreadGrid* fps1 = nullptr;
    QLineEdit* txt0 = nullptr;
    QLabel* Label1 = nullptr;
    ui::KeyedToolBar* Toolbar1 = nullptr;
    QPushButton* cmdXPOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited(int row, int col);
    InitialStock::Row rowAt(int gridRow) const;

    QList<InitialStock::Row> m_loaded;
    QSet<int> m_changed;   // grid rows the operator edited since the last load or save
};
