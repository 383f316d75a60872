#pragma once

#include "modules/report/ReportGrid.h"
#include "modules/report/ReportResultWindow.h"
#include "modules/report/detail/MovementDetail.h"

#include <functional>
#include <memory>

class frmGoodsInOutDetailFind;

// 收发明细表: the bill lines of a date range, receipts and issues in their own column groups.
// Double-click, Enter and 关联单据查看 (Ctrl+S, also on a right click) open the bill of the
// current row read-only in the reports' bill viewer.
//
// The other reports drill into it through drillDown(), and only so. Each call carries all it
// depends on: the calling window (whose range texts are printed and whose tip is shown above
// the lines), the read of the lines (over the dates of the caller's last run and the exact code
// of its row, never what its pickers show now), and the caller's own layout where its lines
// have other columns. The window opens modally, in drill-down mode: without 过滤 and the
// print commands. Nothing of one caller stays behind for the next. When the lines cannot be
// read the error has been shown and nothing opens.
class frmGoodsInOutDetailResult : public ReportResultWindow {
    Q_OBJECT
public:
    enum class Caller { Own, DrillDown };

    explicit frmGoodsInOutDetailResult(Caller openedBy, QWidget* parent = nullptr);
    ~frmGoodsInOutDetailResult() override;

    // Lists the lines; on an error shows it and returns false, the grid keeping its header.
    bool fill(const movementdetail::Query& query);
    // The query dialog's run: the report's own id, texts and tip, then the lines.
    bool run(const movementdetail::Query& query);
    frmGoodsInOutDetailFind& findDialog();

    static void drillDown(ReportResultWindow& from, const std::function<ReportRows(db::Connection&)>& read,
                          const QList<reportgrid::Column>& columns = {});
    // The lines of the item `code` that `lines` selects (the caller's dates, kinds, sides and
    // bills; every kind of its two sides when it names none); nothing without a code or from
    // the 合计 row.
    static void drillToItem(ReportResultWindow& from, const QString& code, movementdetail::Query lines);

    // The bill id of the current row, or 0 on a header row, the 合计 row or an empty grid.
    qint64 takeCurrentBill() const;
    // Opens the current row's bill in the viewer and waits for it to close.
    void MenuRelationBillSeek_Click() { relationReport(); }

protected:
    void filter() override;
    void relationReport() override;

private:
    std::unique_ptr<frmGoodsInOutDetailFind> m_find;
};
