#pragma once

#include <QDialog>

class CodeBox;
class QCheckBox;
class frmGoodsDetailByItemResult;
namespace ui { class DatePicker; }

// The query dialog of 库存台账: the dates, the goods code range and whether items that did not
// move in the range are left out.
class frmGoodsDetailByItemFind : public QDialog {
    Q_OBJECT
public:
    explicit frmGoodsDetailByItemFind(frmGoodsDetailByItemResult& result);

    void cmdXPOK_Click();

    ui::DatePicker* DTPicker1 = nullptr;
    ui::DatePicker* DTPicker2 = nullptr;
    CodeBox* txt[2] = {};
    QCheckBox* Check3 = nullptr;

private:
    frmGoodsDetailByItemResult& m_result;
};
