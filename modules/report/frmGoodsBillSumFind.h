#pragma once

#include <QDialog>

class CodeBox;
class frmGoodsBillSumResult;
namespace ui { class DatePicker; }

// The query dialog of 收发单据汇总表 behind the window's 过滤: its 确定 runs the summary into
// the window; it keeps its entries for the next 过滤 while the window is open.
class frmGoodsBillSumFind : public QDialog {
    Q_OBJECT
public:
    explicit frmGoodsBillSumFind(frmGoodsBillSumResult& result);

    void cmdXPOK_Click();

    ui::DatePicker* dtp[2] = {};
    CodeBox* txt[2] = {};

private:
    frmGoodsBillSumResult& m_result;
};
