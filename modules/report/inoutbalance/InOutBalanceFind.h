#pragma once

#include <QDialog>

class CodeBox;
class InOutBalanceResult;
class QCheckBox;
namespace ui { class DatePicker; }

// The query dialog of 收发存日报表 (one day) and 收发存时间段报表 (a date range): goods and
// warehouse codes and the five options. Its 确定 runs the report into the result window; it
// keeps its entries for the next 过滤 while the window is open.
class InOutBalanceFind : public QDialog {
    Q_OBJECT
public:
    explicit InOutBalanceFind(InOutBalanceResult& result);

    void cmdXPOK_Click();

    ui::DatePicker* DTPicker1 = nullptr;
    ui::DatePicker* DTPicker2 = nullptr;   // the range's end; none in the daily report
    CodeBox* Te[4] = {};                   // goods from, goods to, warehouse to, warehouse from
    QCheckBox* Check1 = nullptr;           // 按仓库汇总
    QCheckBox* Check2 = nullptr;           // 包含仓库调拨单
    QCheckBox* Check3 = nullptr;           // 包含库存盘点单据
    QCheckBox* Check4 = nullptr;           // 当日未发生不显示
    QCheckBox* Check5 = nullptr;           // 结余为零不显示

private:
    InOutBalanceResult& m_result;
};
