#pragma once

#include <QDialog>

class CodeBox;
class QCheckBox;
class frmInOutSumReportResult;
namespace ui { class DatePicker; }

// The query dialog of the older 收发存汇总表: the month of a date, goods and warehouse codes
// (kept in the settings file between uses) and six options. Its 确定 fills the result window.
class frmInOutSumReportFind : public QDialog {
    Q_OBJECT
public:
    explicit frmInOutSumReportFind(frmInOutSumReportResult& result);
    ~frmInOutSumReportFind() override;

    void cmdXPOK_Click();

    ui::DatePicker* DTPicker1 = nullptr;
    CodeBox* Te[4] = {};            // goods from, goods to, warehouse to, warehouse from
    QCheckBox* Check1 = nullptr;   // 按仓库汇总
    QCheckBox* Check2 = nullptr;   // 包含仓库调拨单
    QCheckBox* Check3 = nullptr;   // 包含库存盘点单据
    QCheckBox* Check4 = nullptr;   // 包含禁用物料
    QCheckBox* Check5 = nullptr;   // 本期未发生不显示
    QCheckBox* Check6 = nullptr;   // 余额为零不显示

private:
    frmInOutSumReportResult& m_result;
};
