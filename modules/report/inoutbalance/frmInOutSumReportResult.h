#pragma once

#include "modules/report/inoutbalance/PlainPrintResult.h"

#include <memory>

class frmInOutSumReportFind;
namespace inoutbalance {
struct Query;
struct RowOptions;
}

// The older 收发存汇总表: the month of a date per item, or per warehouse and item, printed as
// the grid stands. Only its own dialog's 确定 shows it, and only its own 过滤 that dialog.
class frmInOutSumReportResult : public PlainPrintResult {
    Q_OBJECT
public:
    explicit frmInOutSumReportResult(QWidget* parent = nullptr);
    ~frmInOutSumReportResult() override;

    // Lays the grid out for the query's mode and fills it with the month's rows; locked goods
    // only with `includeLocked`. On an error shows it and returns false.
    bool run(const inoutbalance::Query& query, const inoutbalance::RowOptions& options, bool includeLocked);
    frmInOutSumReportFind& findDialog();

protected:
    void filter() override;

private:
    std::unique_ptr<frmInOutSumReportFind> m_find;
};
