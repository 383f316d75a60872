#pragma once

#include <QDialog>

class CodeBox;
class ItemInOutDateResult;
class QCheckBox;
namespace ui {
class CodeCombo;
class DatePicker;
}

// The query dialog of 收发存汇总表: the date range, goods codes, bill status, what to list and
// which rows to leave out. Its 确定 builds the summary into the result window; it keeps its
// entries for the next 过滤 while the window is open.
class ItemInOutDateFind : public QDialog {
    Q_OBJECT
public:
    explicit ItemInOutDateFind(ItemInOutDateResult& result);

    void cmdXPOK_Click();
    // The sales-order summary into the result window, per customer, with the items when
    // `intType` is 1; nothing in the program calls it. False after a shown error.
    bool find1(int intType);

    ui::DatePicker* DTPicker1 = nullptr;
    ui::DatePicker* DTPicker2 = nullptr;
    CodeBox* txt[2] = {};
    CodeBox* stockBox = nullptr;   // the warehouse, where the set keeps all its kinds
    ui::CodeCombo* PC[2] = {};      // 显示列表, 单据状态
    QCheckBox* Check1 = nullptr;   // 分级汇总: not shown, always ticked
    QCheckBox* Check2 = nullptr;   // 无发生额不显示
    QCheckBox* Check4 = nullptr;   // 余额为零不显示
    ui::CodeCombo* levelFrom = nullptr;   // 汇总级别 and 至: not shown, levels 1 to 10
    ui::CodeCombo* levelTo = nullptr;

private:
    ItemInOutDateResult& m_result;
};
