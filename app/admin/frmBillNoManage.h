#pragma once

#include <QDialog>

namespace ui { class SpreadGrid; }

// "单据编号管理": number pattern, last running number, digits and shown name of the bill
// kinds the modules issue.
class frmBillNoManage : public QDialog {
    Q_OBJECT
public:
    explicit frmBillNoManage(QWidget* parent = nullptr);

    ui::SpreadGrid* fps1() const { return m_grid; }
    bool loadBillNumbering();
    void cmdXPOK_Click();

private:
    ui::SpreadGrid* m_grid;
};
