#pragma once

#include "modules/report/ReportResultWindow.h"
#include "modules/report/detail/MovementDetail.h"

#include <memory>

class ItemInOutDateFind;
namespace inoutsummary { struct Query; }
namespace saleordersum { struct Filter; }

// 收发存汇总表: quantities, prices and amounts per goods item with category subtotals and a 合计
// row, the query dialog behind 过滤, and the drill-down into an item's lines of the run's dates.
class ItemInOutDateResult : public ReportResultWindow {
    Q_OBJECT
public:
    explicit ItemInOutDateResult(QWidget* parent = nullptr);
    ~ItemInOutDateResult() override;

    // Builds the summary aside while a progress window shows, then fills the grid; keeps the
    // run's texts for printing. On an error shows it and returns false.
    bool run(const inoutsummary::Query& query, const ReportTexts& texts, const QString& tip);
    // The sales-order summary in a layout of its own: one header row, customers, the items
    // with `byItem`, subtotal rows of the levels from `lowest` to `highest` when `subtotals`.
    bool showSalesOrders(const saleordersum::Filter& filter, bool byItem, bool subtotals, int lowest, int highest);
    ItemInOutDateFind& findDialog();
    void MenuRelationReport_Click() { relationReport(); }

protected:
    QStringList headerTexts() const override;
    void filter() override;
    void relationReport() override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<ItemInOutDateFind> m_find;
    bool m_running = false;
    movementdetail::Query m_lines;   // behind the last run's item rows
};
