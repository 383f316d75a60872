#pragma once

#include <QDialog>
#include <QMap>

class CodeBox;
class QCheckBox;
class frmGoodsInOutDetailResult;
namespace ui {
class CodeCombo;
class DatePicker;
}

// The query dialog of 收发明细表: dates, goods codes, the bill kinds (inbound, outbound and
// stock-count bills, and the kinds a set that keeps all its kinds adds, named as the account
// set names them) and the check state.
class frmGoodsInOutDetailFind : public QDialog {
    Q_OBJECT
public:
    explicit frmGoodsInOutDetailFind(frmGoodsInOutDetailResult& result);

    void cmdXPOK_Click();

    ui::DatePicker* dtp1[2] = {};
    CodeBox* txt[2] = {};
    CodeBox* stockBox = nullptr;   // the warehouse, where the set keeps all its kinds
    QCheckBox* chkIn = nullptr;      // kind 1
    QCheckBox* chkOut = nullptr;     // kind 3
    QCheckBox* chkCount = nullptr;   // kind 5
    QMap<int, QCheckBox*> chkKinds;  // the kinds only a set that keeps all its kinds has, by kind
    ui::CodeCombo* PC = nullptr;

private:
    void loadBillTypeCaptions();

    frmGoodsInOutDetailResult& m_result;
};
