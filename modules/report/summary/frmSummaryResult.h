#pragma once

#include "modules/report/ReportResultWindow.h"
#include "modules/report/summary/SummaryReport.h"

#include <memory>

class frmSummaryFind;
struct SummarySettings;

// The result window of the purchase, issue and sales summaries, configured by the summary's
// settings: its grid is laid out by each run, it prints through the run's template and drills
// from an item row into the lines behind it over the run's dates.
class frmSummaryResult : public ReportResultWindow {
    Q_OBJECT
public:
    explicit frmSummaryResult(summary::Kind kind, QWidget* parent = nullptr);
    ~frmSummaryResult() override;

    const SummarySettings& settings() const { return m_settings; }
    // Runs the summary; on success the grid, the tip, the texts and the template id are the
    // run's. A failed run is shown and leaves the window as it was.
    bool run(const summary::Query& query, const ReportTexts& texts);
    frmSummaryFind& findDialog();
    // 关联报表查看: the lines of the current row's item.
    void MenuRelationReport_Click() { relationReport(); }

protected:
    QStringList headerTexts() const override;
    void filter() override;
    void relationReport() override;

private:
    QString tipText(const ReportTexts& texts) const;

    const SummarySettings& m_settings;
    summary::Query m_query;   // of the last run, which the drill-down narrows to a row
    std::unique_ptr<frmSummaryFind> m_find;
};
