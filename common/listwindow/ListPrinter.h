#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
namespace rk { class Report; }
namespace ui {
class FlexGrid;
class StatusPanels;
}

// Prints a list window's grid through the report template of its report id (tblReportPrint):
// every visible column in screen order feeds field f1, f2, ... of one record per row below the
// titles (合计 included), and the printed widths follow the on-screen ones within the
// template's total width. Each preview or print makes a new report object, which stays until
// the next one or until the printer goes.
class ListPrinter {
public:
    ListPrinter(const ui::FlexGrid& grid, int reportId, QWidget* owner);
    ~ListPrinter();

    void setReportId(int id) { m_reportId = id; }
    int reportId() const { return m_reportId; }
    void setTitle(const QString& title) { m_title = title; }
    // Texts appended, after one blank, to report-header controls 2, 3, ... (dates, ranges).
    void setHeaderTexts(const QStringList& texts) { m_headerTexts = texts; }
    // Where to say that the report's default template was used.
    void setStatusBar(ui::StatusPanels* status, int panel = 1);

    bool preview();
    bool print();
    // The report edition of the template designer on the same row.
    void design();

    // The report as the next preview or print would make it; nullptr after an error, which
    // has been shown. Public for tests.
    rk::Report* prepare();
    rk::Report* report() const { return m_report.get(); }

private:
    const ui::FlexGrid& m_grid;
    int m_reportId;
    QWidget* m_owner;
    QString m_title;
    QStringList m_headerTexts;
    ui::StatusPanels* m_status = nullptr;
    int m_panel = 1;
    std::unique_ptr<rk::Report> m_report;
};
