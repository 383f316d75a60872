#pragma once

#include "modules/report/ReportGrid.h"
#include "modules/report/ReportResultWindow.h"
#include "modules/report/inoutbalance/InOutBalance.h"

#include <memory>

class InOutBalanceFind;

// The grid of an in/out/balance report: `period` heads the two leading columns, `figures` the
// opening, receipts, issues and closing.
QList<reportgrid::Column> inOutBalanceColumns(bool byWarehouse, const QString& period, const QStringList& figures);

// The result window of 收发存日报表 and 收发存时间段报表: one row per item, or per warehouse and
// item, with the query dialog behind 过滤 and the drill-down into the item's lines of the run's
// dates. Printed through the report's template, per warehouse with a template of its own.
class InOutBalanceResult : public ReportResultWindow {
    Q_OBJECT
public:
    enum class Kind { Daily, Period };

    explicit InOutBalanceResult(Kind kind, QWidget* parent = nullptr);
    ~InOutBalanceResult() override;

    Kind kind() const { return m_kind; }
    // Lays the grid out for the query's mode and fills it; keeps the run's dates and texts for
    // printing and drilling down. On an error shows it and returns false.
    bool run(const inoutbalance::Query& query, const inoutbalance::RowOptions& options, const ReportTexts& texts,
             const QString& tip);
    InOutBalanceFind& findDialog();
    void MenuRelationReport_Click() { relationReport(); }

protected:
    QStringList headerTexts() const override;
    void filter() override;
    void relationReport() override;

private:
    Kind m_kind;
    inoutbalance::Query m_query;   // of the rows shown
    std::unique_ptr<InOutBalanceFind> m_find;
};
