#pragma once

#include "modules/report/ReportGrid.h"
#include "modules/report/ReportResultWindow.h"

#include <functional>
#include <memory>

class frmGoodsInOutDetailFind;
namespace movementdetail { struct Query; }

// 收发明细表: the bill lines of a date range, receipts and issues in their own column groups.
// The summaries drill into it; a drill-down opens it without its print commands.
class frmGoodsInOutDetailResult : public ReportResultWindow {
    Q_OBJECT
public:
    enum class Caller { Own, DrillDown };

    explicit frmGoodsInOutDetailResult(Caller caller, QWidget* parent = nullptr);
    ~frmGoodsInOutDetailResult() override;

    // Lists the lines; on an error shows it and returns false, the grid keeping its header.
    bool fill(const movementdetail::Query& query);
    // The query dialog's run: the report's own id, texts and tip, then the lines.
    bool run(const movementdetail::Query& query);
    frmGoodsInOutDetailFind& findDialog();

    // A summary's drill-down: the window, without print commands and under the summary's tip,
    // lists what `read` returns, in `columns` when they differ from the window's own layout.
    static void drillDown(ReportResultWindow& from, const std::function<ReportRows(db::Connection&)>& read,
                          const QList<reportgrid::Column>& columns = {});
    // The lines of the item `code` between the two dates (ISO, both inclusive); nothing without
    // a code or from the 合计 row.
    static void drillToItem(ReportResultWindow& from, const QString& code, const QString& beginDate, const QString& endDate);

protected:
    void filter() override;

private:
    std::unique_ptr<frmGoodsInOutDetailFind> m_find;
};
