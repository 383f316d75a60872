#pragma once

#include "modules/report/ReportResultWindow.h"

#include <memory>

class CodeBox;
class QPushButton;
class frmGoodsBillSumFind;
struct CodeRange;
namespace ui { class DatePicker; }

// 收发单据汇总表: the window with its filter bar (dates and goods codes), the query dialog
// behind 过滤, and the drill-down into the lines of a row's item.
class frmGoodsBillSumResult : public ReportResultWindow {
    Q_OBJECT
public:
    explicit frmGoodsBillSumResult(QWidget* parent = nullptr);
    ~frmGoodsBillSumResult() override;

    // The filter bar's 确定.
    bool findInfo();
    // Runs the summary into the grid and keeps the dates and ranges of the run for printing
    // and drill-downs. On an error shows it and returns false.
    bool run(const QString& beginDate, const QString& endDate, const CodeRange& codes);
    // 关联报表查看: the lines behind the current row, over the dates of the last run.
    void MenuRelationReport_Click() { relationReport(); }
    frmGoodsBillSumFind& findDialog();

    ui::DatePicker* dtp[2] = {};
    CodeBox* txt[2] = {};
    QPushButton* cmdXPOK = nullptr;
    QPushButton* cmdXPClose = nullptr;

protected:
    void filter() override;
    void relationReport() override;

private:
    std::unique_ptr<frmGoodsBillSumFind> m_find;
};
