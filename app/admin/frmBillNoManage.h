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
    // Esc, 关闭 and the window's close button ask first when typed changes are not saved.
    void reject() override;

private:
    // True when saved; a refusal or failure has been shown.
    bool saveNumbering();

    ui::SpreadGrid* m_grid;
    bool m_changed = false;   // edited since the last load or save
};
